#include "engine/wipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/headless/headless.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/palette_values.h"

namespace zr3 {
namespace {

using platform::headless::Presents;

constexpr uint8_t kPicture = 200;
constexpr uint8_t kScene = 50;

// The delay of a cell in each pattern's table.
int Delay(int p, int c, int r) {
  switch (p) {
    case 0:
      return 13 + c;
    case 1:
      return 27 + r;
    case 2:
      return 48 - c;
    case 3:
      return 48 - r;
    default:
      return 47;
  }
}

// What a cell of the play view shows after a wipe step.
enum class Cell { Covered, Dithered, Scene, Other };

// The frame picture is all 200; dither icon 96 + j lets the picture through at pixel j of its
// top row only, so a dithered cell tells its step.
void SetUpPictureAndIcons() {
  const uint32_t size[2] = {640, 480};
  std::memcpy(ScreenPicture, size, 8);
  std::memset(ScreenPicture + 8, kPicture, 640 * 480);
  for (int j = 0; j < 16; ++j) {
    uint8_t* icon = IconSheet + (96 + j) * 256;
    std::memset(icon, 16, 256);
    icon[j] = 1;
  }
}

void PaintScene() {
  LockSurface(1);
  for (int y = 0; y < 480; ++y) std::memset(LockedBits + y * LockedPitch, kScene, 640);
  UnlockSurface();
}

// Reads the cell at column c, row r of the play view from a 640-wide page; dither_step is the
// icon offset a dithered cell shows.
Cell Classify(const uint8_t* page, int pitch, int c, int r, int* dither_step) {
  int picture = 0;
  int last = -1;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const uint8_t v = page[(16 + 16 * r + y) * pitch + 32 + 16 * c + x];
      if (v == kPicture) {
        ++picture;
        last = y * 16 + x;
      } else if (v != kScene) {
        return Cell::Other;
      }
    }
  }
  if (picture == 256) return Cell::Covered;
  if (picture == 0) return Cell::Scene;
  if (picture == 1 && last < 16) {
    *dither_step = last;
    return Cell::Dithered;
  }
  return Cell::Other;
}

// Every cell of a page against the delay table at step s.
::testing::AssertionResult CellsFollowTheDelays(const uint8_t* page, int pitch, int p, int s) {
  for (int r = 0; r < 22; ++r) {
    for (int c = 0; c < 36; ++c) {
      const int v = (Delay(p, c, r) + s) & 0xFF;
      int step = -1;
      const Cell cell = Classify(page, pitch, c, r, &step);
      const bool ok = v < 48   ? cell == Cell::Covered
                      : v < 64 ? cell == Cell::Dithered && step == v - 48
                               : cell == Cell::Scene;
      if (!ok) {
        return ::testing::AssertionFailure()
               << "pattern " << p << " step " << s << ": cell " << c << ", " << r << " with v " << v
               << " shows state " << static_cast<int>(cell);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

constexpr uint8_t kStale = 99;  // the back buffer before a wipe that draws no cells

// Every cell of a page at step s of pattern p in a coloured wipe: fill where the delay + s is
// below 48, else the rendered scene; when the step draws no cells, the page as it was.
::testing::AssertionResult CellsFilledByTheDelays(const uint8_t* page, int p, int s, int fill,
                                                  bool drawn) {
  for (int r = 0; r < 22; ++r) {
    for (int c = 0; c < 36; ++c) {
      const int v = (Delay(p, c, r) + s) & 0xFF;
      const int want = !drawn ? kStale : v < 48 ? fill : kScene;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          const uint8_t got = page[(16 + 16 * r + y) * 640 + 32 + 16 * c + x];
          if (got != want) {
            return ::testing::AssertionFailure()
                   << "pattern " << p << " step " << s << ": cell " << c << ", " << r << " shows "
                   << +got << ", not " << want;
          }
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

class WipeTest : public ::testing::Test {
  SavedEngineGlobals saved_engine_;

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    Settings.Flip = 1;
    Settings.Frame = 0;
    HardwareFlag = 1;
    ASSERT_TRUE(InitDraw());
    SetUpPictureAndIcons();
    for (int i = 0; i < 256; ++i) {
      BasePalette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 77, 0};
    }
    ResetWorkPalette();
    SetGameMode(1);
    ViewMode = 0;
    RenderCallback = PaintScene;
    platform::headless::ClearRecords();
  }
  void TearDown() override {
    RenderCallback = NullHandler;
    ReleaseDraw();
    FreeWorkAreas();
    platform::StopBackend();
  }
};

TEST_F(WipeTest, EachStepCoversDithersOrShowsEachCellByItsDelay) {
  for (int p = 0; p < 9; ++p) {
    BuildWipePattern(p);
    for (int s : {-1, 0, 5, 16, 20, 30, 36, 45, 52, 60}) {
      PaintScene();
      DrawWipeStep(s);
      auto lock = platform::Lock(1);
      ASSERT_TRUE(lock.has_value());
      EXPECT_TRUE(CellsFollowTheDelays(lock->bits, lock->pitch, p, s));
      // Outside the play view nothing is touched.
      EXPECT_EQ(lock->bits[15 * lock->pitch + 100], kScene);
      EXPECT_EQ(lock->bits[368 * lock->pitch + 100], kScene);
      EXPECT_EQ(lock->bits[100 * lock->pitch + 31], kScene);
      EXPECT_EQ(lock->bits[100 * lock->pitch + 608], kScene);
      platform::Unlock(1);
    }
  }
}

TEST_F(WipeTest, ColouredModesFillCoveredCellsAndGameMode4DrawsNoCells) {
  BuildWipePattern(0);
  struct Case {
    uint32_t view_mode;
    uint8_t fill;
  };
  const Case cases[] = {{0x10, 0}, {0x20, 255}, {0x30, 0}, {0x40, 0}, {0x60, 255}, {0x80, 47}};
  for (const Case& c : cases) {
    ViewMode = c.view_mode;
    PaintScene();
    DrawWipeStep(30);  // columns 0..4 have v < 48; the rest is left, dithered or not
    auto lock = platform::Lock(1);
    ASSERT_TRUE(lock.has_value());
    EXPECT_EQ(lock->bits[20 * lock->pitch + 32], c.fill) << "view mode " << c.view_mode;
    EXPECT_EQ(lock->bits[367 * lock->pitch + 32 + 16 * 5 - 1], c.fill);
    EXPECT_EQ(lock->bits[20 * lock->pitch + 32 + 16 * 5], kScene);
    platform::Unlock(1);
  }
  ViewMode = 0;
  SetGameMode(4);
  PaintScene();
  DrawWipeStep(0);
  auto lock = platform::Lock(1);
  ASSERT_TRUE(lock.has_value());
  EXPECT_EQ(lock->bits[20 * lock->pitch + 32], kScene);
  platform::Unlock(1);
}

TEST_F(WipeTest, WipeInOfPattern0UncoversRightToLeftOverItsStepsAndRestoresThePalette) {
  WipeIn(0, 80);
  ASSERT_EQ(Presents().size(), 54u);
  for (int k = 0; k < 54; ++k) {
    EXPECT_TRUE(CellsFollowTheDelays(Presents()[k].pixels.data(), 640, 0, k));
  }
  EXPECT_EQ(PaletteLevel, 16);
  for (int i = 16; i < 208; ++i) {
    EXPECT_EQ(WorkPalette[i].red, BasePalette[i].red) << i;
    EXPECT_EQ(WorkPalette[i].green, BasePalette[i].green) << i;
  }
  // The first upload shows the scene colours fully tinted to black.
  const auto& first = platform::headless::PaletteUploads().front();
  EXPECT_EQ(first.entries.at(20 - first.first).green, 0);
  EXPECT_EQ(first.entries.at(100 - first.first).green, 255 - 100);  // 96..111 are left alone
}

TEST_F(WipeTest, WipeOutClosesInTheOppositeOrderPacedByItsTableAndEndsCovered) {
  struct Case {
    int mode;
    int cell_pattern;  // patterns 0..3 close with bit 1 flipped
    int steps;
    uint32_t step_ms;  // frames per step + 1, times 17
  };
  const Case cases[] = {{8, 8, 18, 51}, {0, 2, 52, 34}, {3, 1, 38, 34}};
  for (const Case& c : cases) {
    ResetWorkPalette();
    PaletteLevel = 16;
    platform::headless::ClearRecords();
    WipeOut(c.mode, 80);
    ASSERT_EQ(Presents().size(), static_cast<size_t>(c.steps + 2)) << "mode " << c.mode;
    for (int k = 0; k <= c.steps; ++k) {
      EXPECT_TRUE(
          CellsFollowTheDelays(Presents()[k].pixels.data(), 640, c.cell_pattern, c.steps - k));
    }
    EXPECT_TRUE(CellsFollowTheDelays(Presents().back().pixels.data(), 640, c.cell_pattern, -1));
    for (int k = 1; k <= c.steps; ++k) {
      EXPECT_GE(Presents()[k].time_ms - Presents()[k - 1].time_ms, c.step_ms)
          << "mode " << c.mode << " step " << k;
    }
    EXPECT_EQ(PaletteLevel, 0);
    EXPECT_EQ(WorkPalette[20].green, 0);
    EXPECT_EQ(WorkPalette[20].blue, 0);
  }
}

// Coloured wipes cover cells with one colour, step by step, and draw none inside their loop when
// all three colour bits are set; the palette ends tinted: a wipe-in at f = 0 (the base colours,
// or with 0x40 the grey picture scaled by the wipe colour), a wipe-out at f = 1 (colour A,
// without the reserved 96..111 unless 0x40 is set).
TEST_F(WipeTest, ColouredWipesFillTheCellsOfEachStepAndLeaveTheirTint) {
  CurrentState.SetU8(GameState::kWipeColour, 255);
  CurrentState.SetU8(GameState::kWipeColour + 1, 128);
  CurrentState.SetU8(GameState::kWipeColour + 2, 0);
  // Entry 20 is (20, 235, 77): luminance (59 x 20 + 11 x 235 + 30 x 77) / 100 = 60, grey
  // (255, 128, 0) x 60 / 256 = (59, 30, 0); entry 100 (100, 155, 77): 99, grey (98, 49, 0).
  BuildLumaTable();
  const Rgb3 base20{20, 235, 77}, base100{100, 155, 77};
  const Rgb3 grey20{59, 30, 0}, grey100{98, 49, 0};
  const Rgb3 black{0, 0, 0}, white{255, 255, 255};
  struct Case {
    void (*wipe)(int, int);
    int mode;
    int frames;
    int cell_pattern;  // patterns 0..3 close with bit 1 flipped
    int fill;
    bool loop_draws;
    Rgb3 entry20, entry100;
    int level;
  };
  const Case cases[] = {
      {WipeIn, 0x10, 3, 0, 0, true, base20, base100, 16},
      {WipeIn, 0x21, 3, 1, 255, true, base20, base100, 16},
      {WipeIn, 0x40, 2, 0, 0, true, grey20, grey100, 16},
      {WipeIn, 0x70, 2, 0, 0, false, grey20, grey100, 16},
      {WipeOut, 0x10, 3, 2, 0, true, black, base100, 0},
      {WipeOut, 0x21, 3, 3, 255, true, white, base100, 0},
      {WipeOut, 0x60, 2, 2, 255, true, white, white, 0},
      {WipeOut, 0x70, 2, 2, 0, false, white, white, 0},
  };
  for (const Case& c : cases) {
    const bool in = c.wipe == WipeIn;
    SCOPED_TRACE(testing::Message() << (in ? "WipeIn" : "WipeOut") << " mode " << c.mode);
    ResetWorkPalette();
    LockSurface(1);
    for (int y = 0; y < 480; ++y) std::memset(LockedBits + y * LockedPitch, kStale, 640);
    UnlockSurface();
    platform::headless::ClearRecords();
    c.wipe(c.mode, c.frames);

    const int n = c.frames;
    ASSERT_EQ(Presents().size(), static_cast<size_t>(n + 2));
    for (int k = 0; k <= n; ++k) {
      EXPECT_TRUE(CellsFilledByTheDelays(Presents()[k].pixels.data(), c.cell_pattern,
                                         in ? k : n - k, c.fill, c.loop_draws));
    }
    EXPECT_TRUE(CellsFilledByTheDelays(Presents().back().pixels.data(), c.cell_pattern,
                                       in ? n + 1 : -1, c.fill, true));

    EXPECT_EQ(Of(WorkPalette[20]), c.entry20);
    EXPECT_EQ(Of(WorkPalette[100]), c.entry100);
    EXPECT_EQ(Of(WorkPalette[15]), Of(BasePalette[15]));
    const auto& last = platform::headless::PaletteUploads().back();
    EXPECT_EQ(Of(last.entries.at(20 - last.first)), c.entry20);
    EXPECT_EQ(PaletteLevel, c.level);
  }
}

// Every row of the pattern table: its steps (a wipe presents each step, then once more) and its
// frames per step, which pace each step for that many frames plus one of 17 ms.
TEST_F(WipeTest, EachPatternTakesItsOwnStepsAndFramesPerStep) {
  const struct {
    int steps;
    int frames_per_step;
  } patterns[] = {{52, 1}, {38, 1}, {52, 1}, {38, 1}, {18, 2}, {18, 2}, {18, 2}, {18, 2}, {18, 2}};
  for (int p = 0; p < 9; ++p) {
    SCOPED_TRACE(testing::Message() << "pattern " << p);
    platform::headless::ClearRecords();
    WipeIn(p, 80);
    ASSERT_EQ(Presents().size(), static_cast<size_t>(patterns[p].steps + 2));
    const uint32_t step_ms = (patterns[p].frames_per_step + 1) * 17;
    for (int k = 1; k <= patterns[p].steps; ++k) {
      const uint32_t took = Presents()[k].time_ms - Presents()[k - 1].time_ms;
      EXPECT_GE(took, step_ms) << "step " << k;
      EXPECT_LT(took, step_ms + 17) << "step " << k;
    }
  }
}

TEST_F(WipeTest, StepCountsComeFromThePatternOrFromFramesInColouredModes) {
  struct Case {
    bool in;
    int mode;
    int frames;
    size_t presents;
  };
  const Case cases[] = {
      {true, 0, 80, 54},  {true, 1, 80, 40},   {true, 4, 80, 20},   {true, 15, 80, 20},
      {true, 0x10, 5, 7}, {true, 0x10, 0, 3},  {true, 0x70, 3, 5},  {false, 0, 80, 54},
      {false, 3, 80, 40}, {false, 0x20, 1, 3}, {false, 0x20, 0, 3}, {false, 0x4F, 2, 4},
  };
  for (const Case& c : cases) {
    platform::headless::ClearRecords();
    (c.in ? WipeIn : WipeOut)(c.mode, c.frames);
    EXPECT_EQ(Presents().size(), c.presents)
        << (c.in ? "WipeIn" : "WipeOut") << " mode " << c.mode << " frames " << c.frames;
    EXPECT_EQ(ViewMode, static_cast<uint32_t>(c.mode & 0xF0));
  }
}

}  // namespace
}  // namespace zr3
