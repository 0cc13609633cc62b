#include "engine/bad_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/draw_hex.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/text_renderer.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

constexpr uint8_t kBackground = 3;

// Glyph g has 16 (kept, the copy is opaque) on its diagonal and 64 + g elsewhere.
uint8_t GlyphPixel(int g, int x, int y) {
  return x == y ? 16 : static_cast<uint8_t>(64 + g);
}

class BadEntryTest : public ::testing::Test {
  SavedEngineGlobals saved_engine_globals_;

 protected:
  void SetUp() override {
    ForgetLastBadEntry();
    ASSERT_TRUE(StartHeadless());
    Settings.Flip = 1;
    ASSERT_TRUE(InitDraw());
    for (int g = 0; g < 64; ++g) {
      for (int p = 0; p < 64; ++p) font_[g * 64 + p] = GlyphPixel(g, p % 8, p / 8);
    }
    MiniFont = font_.data();
    LockSurface(1);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) LockedBits[y * LockedPitch + x] = kBackground;
    }
    UnlockSurface();
    platform::headless::ClearRecords();
  }
  void TearDown() override {
    // Fonts hold memory blocks, whose running total the work-area log tests read.
    GothicFont.Free();
    MinchoFont.Free();
    MiniFont = nullptr;
    ForgetLastBadEntry();
    ReleaseDraw();
    platform::StopBackend();
  }

  std::array<uint8_t, 4096> font_{};
};

// Checks that cell row `row` of a frame shows the characters of `text` from cell column
// `column`, and that the cell after them is untouched.
void ExpectCells(const std::vector<uint8_t>& frame, int row, const std::string& text,
                 int column = 0) {
  for (size_t c = 0; c <= text.size(); ++c) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const uint8_t got = frame[(row * 8 + y) * 640 + (column + c) * 8 + x];
        const uint8_t want = c < text.size() ? GlyphPixel(text[c] - 0x20, x, y) : kBackground;
        ASSERT_EQ(got, want) << "cell row " << row << " column " << c << " pixel " << x << "," << y;
      }
    }
  }
}

TEST_F(BadEntryTest, ShowsFiveHexNumbersWaitsForAClickAndPresentsAgain) {
  std::string error;
  ASSERT_TRUE(
      platform::headless::LoadInputScript("200 mouse-down left\n201 mouse-up left\n", &error))
      << error;
  ASSERT_LT(platform::headless::VirtualNow(), 200u);  // the virtual clock starts at 0
  ShowBadEntry(0x9010, 0x12345, 0xABCDEF, "damaged compressed data");

  const auto& presents = platform::headless::Presents();
  ASSERT_EQ(presents.size(), 2u);
  EXPECT_LT(presents[0].time_ms, 200u);
  EXPECT_GE(presents[1].time_ms, 200u);
  for (const auto& frame : presents) {
    ExpectCells(frame.pixels, 28, "");
    ExpectCells(frame.pixels, 29, "9010");
    ExpectCells(frame.pixels, 30, "0009");
    ExpectCells(frame.pixels, 31, "0011");
    ExpectCells(frame.pixels, 32, "2345");
    ExpectCells(frame.pixels, 33, "CDEF");
    ExpectCells(frame.pixels, 34, "");
  }
}

TEST_F(BadEntryTest, WithoutADisplayReturnsAtOnce) {
  ReleaseDraw();
  ShowBadEntry(0x5003, 0x10, 0x7, "no such entry");  // would wait for a click forever
  EXPECT_TRUE(platform::headless::Presents().empty());
}

// The box explains itself in the top band when the fonts are up.
TEST_F(BadEntryTest, TheTopBandNamesTheFileWhenTheFontsAreUp) {
  platform::UseFakeGlyphs(true);
  ASSERT_TRUE(InitFonts());
  std::string error;
  ASSERT_TRUE(
      platform::headless::LoadInputScript("200 mouse-down left\n201 mouse-up left\n", &error));
  ShowBadEntry(0x2005, 0x100, 0x20, "no such entry");
  const auto& frame = platform::headless::Presents().at(0).pixels;
  for (int line = 0; line < 2; ++line) {
    int drawn = 0;
    for (int y = line * 16; y < line * 16 + 16; ++y) {
      for (int x = 0; x < 640; ++x) drawn += frame[y * 640 + x] != kBackground ? 1 : 0;
    }
    EXPECT_GT(drawn, 0) << "line " << line;
  }
  ExpectCells(frame, 29, "2005");
}

// A retry that fails the same way stops the game with a failing exit status instead of showing
// the box for ever; a read of the entry in between, or another entry, shows it again.
TEST_F(BadEntryTest, TheSameEntryFailingAgainStopsTheGame) {
  std::string error;
  ASSERT_TRUE(platform::headless::LoadInputScript(
      "100 mouse-down left\n101 mouse-up left\n300 mouse-down left\n301 mouse-up left\n"
      "500 mouse-down left\n501 mouse-up left\n",
      &error));
  ShowBadEntry(0x1001, 0, 0, "no such entry");
  ForgetBadEntry(0x1001);
  ShowBadEntry(0x1001, 0, 0, "no such entry");
  ShowBadEntry(0x1002, 0, 0, "no such entry");
  EXPECT_EQ(platform::headless::Presents().size(), 6u);
  EXPECT_EQ(ProgramExitStatus, 0);
  try {
    ShowBadEntry(0x1002, 0, 0, "no such entry");
    ADD_FAILURE() << "the game went on";
  } catch (const ControlCode& code) {
    EXPECT_EQ(code.code, kQuitProgram);
  }
  EXPECT_EQ(ProgramExitStatus, 1);
  EXPECT_EQ(platform::headless::Presents().size(), 6u) << "no box the second time";
}

// The window closed while the box waits for its click: during start-up the run never started
// and ends with a failing exit status; in a game that had started, the quit is a quit.
TEST_F(BadEntryTest, AQuitWhileTheBoxWaitsFailsTheRunOnlyDuringStartUp) {
  SavedGlobal<bool> saved(StartUpFinished);
  for (const bool started : {false, true}) {
    SCOPED_TRACE(started);
    StartUpFinished = started;
    ProgramExitStatus = 0;
    ForgetLastBadEntry();
    std::string error;
    ASSERT_TRUE(platform::headless::LoadInputScript("100 quit\n", &error));
    try {
      ShowBadEntry(0x9004, 0x20, 0x40, "lies outside the archive");
      ADD_FAILURE() << "the box ended without a click";
    } catch (const ControlCode& code) {
      EXPECT_EQ(code.code, kQuitProgram);
    }
    EXPECT_EQ(ProgramExitStatus, started ? 0 : 1);
  }
}

TEST_F(BadEntryTest, DrawHex8DrawsTheLowDigitsMostSignificantFirst) {
  DrawHex8(0, 29, 0x902B, 4);
  DrawHex8(3, 2, 0x1234, 2);
  DrawHex8(0, 5, 0xFEDCBA98, 8);
  DrawHex8(78, 10, 0xAB, 4);  // the last two digits fall off the screen
  DrawHex8(0, 60, 0x1, 1);    // below the screen: nothing
  BltSurface(0, 1);
  const auto& frame = platform::headless::Presents().back().pixels;
  ExpectCells(frame, 29, "902B");
  ExpectCells(frame, 2, "34", 3);
  ExpectCells(frame, 5, "FEDCBA98");
  EXPECT_EQ(frame[(10 * 8 + 1) * 640 + 78 * 8], GlyphPixel('0' - 0x20, 0, 1));
  EXPECT_EQ(frame[(10 * 8 + 1) * 640 + 79 * 8], GlyphPixel('0' - 0x20, 0, 1));
}

}  // namespace
}  // namespace zr3
