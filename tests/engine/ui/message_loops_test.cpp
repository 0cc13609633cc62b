/*
 * Runs the blocking message and caption loops on the headless platform's virtual clock and judges
 * them by what they leave behind: sounds, presented frames, palette uploads and the returned text
 * pointer. A test scripts its key presses first, because the loop does not return until the text
 * is done, and looks at the records afterwards. The fixture routes the sound and redraw hooks into
 * the globals Sounds and Resets, which SetUp clears for each test. The caption tests build on the
 * same fixture and add a known palette, so that dimming and the glow ramp can be computed exactly.
 */
#include "engine/ui/message_loops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/ui/message_window.h"
#include "engine/ui/window_list.h"
#include "state/game_state.h"
#include "tests/support/palette_values.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

using platform::headless::PaletteUploads;
using platform::headless::Presents;
using platform::headless::VirtualNow;

// Lies below the 200 that Ink looks for and outside the values Glow accepts, so the bare scene
// never counts as text.
constexpr uint8_t kScene = 5;

const uint8_t* Bytes(const char* text) {
  return reinterpret_cast<const uint8_t*>(text);
}

struct Sound {
  int32_t n;
  uint8_t allow_dup;
  uint32_t time;
  uint32_t layer;  // the layer that owned the input when the sound played
};
std::vector<Sound> Sounds;
// Stores the clock and the input layer at the moment of the call, since both have moved on by the
// time the loop returns and the test can look.
bool RecordSound(int32_t n, uint8_t allow_dup, uint8_t /*load_only*/, int32_t attenuation) {
  EXPECT_EQ(attenuation, 0);
  Sounds.push_back({n, allow_dup, VirtualNow(), GetControlLayer()});
  return true;
}

std::vector<int32_t> SoundNumbers() {
  std::vector<int32_t> numbers;
  for (const Sound& s : Sounds) numbers.push_back(s.n);
  return numbers;
}

int Resets = 0;
void CountReset() {
  ++Resets;
}

// The scene: a flat back buffer.
void FlatScene() {
  LockSurface(1);
  // Goes row by row because the pitch of a locked surface may be wider than the 640 visible bytes.
  // A lock that yields no pixels paints nothing, and the unlock still follows.
  for (int y = 0; y < 480 && LockedBits != nullptr; ++y)
    std::memset(LockedBits + y * LockedPitch, kScene, 640);
  UnlockSurface();
}

// Glyph ink (text colours are 210 and above) in the 8 x 16 cell at (x, y) of a page.
bool Ink(const Page& page, int x, int y) {
  for (int r = y; r < y + 16; ++r) {
    for (int c = x; c < x + 8; ++c) {
      if (PageAt(page, c, r) >= 200) return true;
    }
  }
  return false;
}

class MessageLoopTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs without fonts or a
    // window.
    ASSERT_TRUE(InitTestFonts());
    ASSERT_TRUE(MessageWindow.Create());
    Hooks.play_se = RecordSound;
    Hooks.reset_disp_work = CountReset;
    RenderCallback = FlatScene;
    Sounds.clear();
    Resets = 0;
    SetGameMode(1);
    // Layer 0x10 is the owner that the tests expect to find again once a message returns; while
    // one types, the owner is 0x12.
    ResetControlLayer(0x10);
  }
  void TearDown() override {
    RenderCallback = NullHandler;
    CloseAllWindows();
    MessageWindow.Destroy();
    UiTest::TearDown();
  }
  // Replaces the whole flag word, so an option that is not named is off.
  static void SetFlags(uint32_t flags) { CurrentState.SetU32(GameState::kSystemFlags, flags); }
};

TEST_F(MessageLoopTest, AutoPagesTypeAGlyphEveryFourFramesAndWaitOneHundredEightyTicks) {
  SetFlags(0);
  // The literal is split after \x02 because a hex escape swallows every hex digit that follows,
  // and C is one. The text is A, B, 2, C and the zero, five bytes, so the returned pointer must
  // stand on "next".
  const uint8_t* text = Bytes(
      "AB\x02"
      "C\0next");
  EXPECT_EQ(RunMessage(text), text + 5);
  ASSERT_EQ(SoundNumbers(), (std::vector<int32_t>{5, 5, 5})) << "a timed page turn is silent";
  EXPECT_EQ(GetControlLayer(), 0x10u);
  EXPECT_TRUE(IsWindowOpen(&MessageWindow));
  // A typing step is four frames of timer B, 85 ms (each read of the virtual clock costs it a
  // millisecond). The wait begins one step after B; the page turns at the first step 2880 ms or
  // more after that, and C is typed on the step after the turn.
  const uint32_t step = Sounds[1].time - Sounds[0].time;
  EXPECT_GE(step, 85u);
  EXPECT_LT(step, 102u);
  // One step passes before the wait begins and one between the turn and C, hence the two steps on
  // top of 2880 = 180 x 16. The turn itself falls on a step, which adds less than one more. With a
  // step of 85 ms the gap lies from 3050 up to 3135 ms.
  EXPECT_GE(Sounds[2].time - Sounds[1].time, 2880u + 2 * step);
  EXPECT_LT(Sounds[2].time - Sounds[1].time, 2880u + 3 * step);
}

TEST_F(MessageLoopTest, KeyPagesTypeAGlyphEachFrameAndWaitForTheKey) {
  SetFlags(SystemFlag::kMessageKeys);
  ASSERT_TRUE(Script(Press(2000, "return")));
  const uint8_t* text = Bytes(
      "ABC\x02"
      "D");
  EXPECT_EQ(RunMessage(text), text + 6);
  ASSERT_EQ(SoundNumbers(), (std::vector<int32_t>{5, 5, 5, 0, 5}));
  // Compares just the three glyphs before the page wait: at least one 17 ms frame apart and less
  // than two. The gap to the fourth sound depends on the scripted key.
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_GE(Sounds[i].time - Sounds[i - 1].time, 17u);
    EXPECT_LT(Sounds[i].time - Sounds[i - 1].time, 34u);
  }
  EXPECT_GE(Sounds[3].time, 2000u) << "the page turned on the key";
  for (const Sound& s : Sounds) EXPECT_EQ(s.allow_dup, 0);
}

TEST_F(MessageLoopTest, SoundsFollowTheVisibleGlyphsOfEachFrameAndTheKeyTurns) {
  struct Case {
    uint32_t flags;
    const char* text;
    std::vector<int32_t> sounds;
  };
  const Case cases[] = {
      {SystemFlag::kMessageKeys, "A B", {5, 5}},
      // Auto pages ignore the key (pressed during the wait).
      {0,
       "A\x02"
       "B",
       {5, 5}},
      {SystemFlag::kMessageKeys,
       "A\x81\x40"
       "B",
       {5, 5}},
      // The fast option types a page a frame; the frame that reaches the end is silent.
      {SystemFlag::kMessageKeys | SystemFlag::kFastMessages,
       "ABC\x02"
       "D",
       {5, 0}},
      {SystemFlag::kMessageKeys | SystemFlag::kInstantText,
       "ABC\x02"
       "D",
       {5, 0}},
      // Without key pages neither fast flag counts.
      {SystemFlag::kFastMessages, "AB", {5, 5}},
  };
  for (const Case& c : cases) {
    SetFlags(c.flags);
    Sounds.clear();
    platform::headless::ClearRecords();
    ASSERT_TRUE(Script(Press(1000, "return")));
    RunMessage(Bytes(c.text));
    EXPECT_EQ(SoundNumbers(), c.sounds) << c.text << " flags " << c.flags;
    // A case without a page wait returns long before the key press at 1000 ms. Moving the clock on
    // puts that press in the past, so it cannot reach the next case.
    platform::headless::AdvanceClock(1500);
    MessageWindow.ClearStatus();
    CloseWindow(&MessageWindow);
  }
}

TEST_F(MessageLoopTest, TheMessageOwnsTheInputWhileItTypesAndClosesThePlaceNameBox) {
  SetFlags(SystemFlag::kMessageKeys);
  PlaceNameBox.Setup({.x = 240, .y = 80, .columns = 16, .rows = 1});
  OpenWindow(&PlaceNameBox, 0);
  PlaceNameCountdown = 50;
  RunMessage(Bytes("AB"));
  EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
  EXPECT_EQ(PlaceNameCountdown, 0u);
  ASSERT_EQ(SoundNumbers(), (std::vector<int32_t>{5, 5}));
  for (const Sound& s : Sounds) EXPECT_EQ(s.layer, 0x12u) << "the message layer";
  EXPECT_EQ(GetControlLayer(), 0x10u);

  // Zeroed first, so that the 10 found afterwards was written by CloseMessage.
  TalkCooldown = 0;
  CloseMessage();
  EXPECT_EQ(TalkCooldown, 10u);
  EXPECT_FALSE(IsWindowOpen(&MessageWindow));
  EXPECT_EQ(GetControlLayer(), 0x10u);
}

TEST_F(MessageLoopTest, AFirstLineShownNowStaysAboveEveryPageUntilTheWindowCloses) {
  SetFlags(SystemFlag::kMessageKeys);
  PlaceNameBox.Setup({.x = 240, .y = 80, .columns = 16, .rows = 1});
  OpenWindow(&PlaceNameBox, 0);
  PlaceNameCountdown = 50;
  ShowMessageNow(Bytes("NAME"));
  EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
  EXPECT_EQ(PlaceNameCountdown, 0u);
  EXPECT_TRUE(IsWindowOpen(&MessageWindow));
  EXPECT_TRUE(Ink(SurfacePage(0), 120, 38)) << "shown at once";

  // One press for each of the two page waits. C ends the text without a wait, so RunMessage
  // returns with it still on the screen.
  ASSERT_TRUE(Script(Presses(Press(500, "return"), Press(1000, "return"))));
  RunMessage(
      Bytes("A\x02"
            "B\x02"
            "C"));
  const Page shown = SurfacePage(0);
  EXPECT_TRUE(Ink(shown, 120, 38)) << "the name";
  EXPECT_TRUE(Ink(shown, 120, 58)) << "C on the second line";

  ASSERT_TRUE(Script(Press(300, "return")));
  TalkCooldown = 0;
  WaitKeyAndCloseMessage();
  EXPECT_EQ(TalkCooldown, 10u);
  EXPECT_FALSE(IsWindowOpen(&MessageWindow));
  EXPECT_EQ(MessageWindow.status, 0);
  EXPECT_EQ(Resets, 1) << "the field redraws in full";
  // Both pages are checked at the box's top-left corner, since a box left on the hidden page would
  // come back with the next flip.
  for (int page = 0; page < 2; ++page) {
    EXPECT_EQ(PageAt(SurfacePage(page), 96, 24), kScene) << "no box on page " << page;
  }

  // The next message opens the box anew.
  platform::headless::ClearRecords();
  CloseMessage();
  // The box is already closed when CloseMessage is called, yet more frames than the 8 of an
  // opening and the 4 of a closing must appear.
  EXPECT_GT(Presents().size(), 8u + 4u) << "opening and closing animations";
}

TEST_F(MessageLoopTest, LinesShownNowStepThroughASequence) {
  // Each line is three letters and a zero, so the pointer moves by 4 and then to 8, ready to be
  // passed straight back in.
  const uint8_t* text = Bytes("ONE\0TWO\0");
  const uint8_t* next = ShowMessageLineNow(text);
  EXPECT_EQ(next, text + 4);
  EXPECT_EQ(ShowMessageLineNow(next), text + 8);
  EXPECT_NE(MessageWindow.status & MsgWnd::kFirstLineUsed, 0);
}

TEST_F(MessageLoopTest, ClearingWithTheChimeEmptiesTheWholeBox) {
  SetFlags(SystemFlag::kMessageKeys);
  ShowMessageNow(Bytes("NAME"));
  RunMessage(Bytes("AB"));
  ClearMessageWithChime();
  // Must stop the test when nothing was recorded, as back() on an empty vector is undefined.
  ASSERT_FALSE(Sounds.empty());
  EXPECT_EQ(Sounds.back().n, 0);
  EXPECT_EQ(Sounds.back().allow_dup, 1);
  const Page shown = SurfacePage(0);
  EXPECT_FALSE(Ink(shown, 120, 38));
  EXPECT_FALSE(Ink(shown, 120, 58));
  EXPECT_TRUE(IsWindowOpen(&MessageWindow));
}

// Captions.

bool Glow(uint8_t p) {
  // Takes the brighter part of the ramp in entries 112 to 127. Entry 117 is grey 255 * 5 / 16 =
  // 79; the darker entries 112 to 116 are left out.
  return (p >= 117 && p <= 127) || p == 255;
}

// The lowest and highest row with glow pixels in rows [top, bottom) of a page (-1 when none).
std::pair<int, int> GlowRows(const Page& page, int top, int bottom) {
  int low = -1;
  int high = -1;
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < 640; ++x) {
      // One glowing pixel settles a row. The first such row fixes low, while high is overwritten
      // until the last.
      if (!Glow(PageAt(page, x, y))) continue;
      if (low < 0) low = y;
      high = y;
      break;
    }
  }
  return {low, high};
}

// Line k of a caption lies in rows 24 + 24k .. 47 + 24k.
bool LineComplete(const Page& page, int k) {
  return GlowRows(page, 24 + 24 * k, 48 + 24 * k) == std::pair{24 + 24 * k, 47 + 24 * k};
}
bool LineEmpty(const Page& page, int k) {
  return GlowRows(page, 24 * k + 24, 24 * k + 48).first < 0;
}

class CaptionScrollTest : public MessageLoopTest {
 protected:
  void SetUp() override {
    MessageLoopTest::SetUp();
    // These components are multiples of 16, so every level / 16 gives an exact value. Entries 112
    // to 127 get another colour, which shows whether the ramp's entries are given back at the end.
    for (int i = 0; i < 256; ++i) BasePalette[i] = {160, 80, 240, 0};
    for (int i = 112; i < 128; ++i) BasePalette[i] = {200, 100, 50, 0};
    ResetWorkPalette();
    platform::headless::ClearRecords();
  }
  static Rgb3 Uploaded(const platform::headless::PaletteRecord& record, int entry) {
    // The entries of a record start at its first changed colour, so the index is relative to that;
    // entry must not lie below first.
    return Of(record.entries[entry - record.first]);
  }
};

TEST_F(CaptionScrollTest, DimsGlowsEachLineInThirtyTwoBandsWaitsWipesAndBrightens) {
  ASSERT_TRUE(Script(Press(6000, "return")));
  const uint8_t* text = Bytes("\x88\x9F\x01\x88\x9F\0next");
  EXPECT_EQ(ShowCaptionScroll(text), text + 6);

  // Palette: nine dimming steps, the ramp, ten brightening steps back to the scene colours.
  const auto& uploads = PaletteUploads();
  ASSERT_EQ(uploads.size(), 9u + 1u + 10u);
  // Levels 16 down to 8 are uploads 0 to 8. At level 8 the colour is 80, 40, 120, and entry 128
  // must still hold that when the ramp is uploaded.
  for (int level = 16; level >= 8; --level) {
    const auto& record = uploads[16 - level];
    EXPECT_EQ(Uploaded(record, 16), (Rgb3{160 * level / 16, 80 * level / 16, 240 * level / 16}));
  }
  for (int k = 0; k < 16; ++k) {
    const int v = 255 * k / 16;
    EXPECT_EQ(Uploaded(uploads[9], 112 + k), (Rgb3{v, v, v})) << k;
  }
  EXPECT_EQ(Uploaded(uploads[9], 128), (Rgb3{80, 40, 120}));
  for (int level = 7; level <= 16; ++level) {
    const auto& record = uploads[10 + level - 7];
    EXPECT_EQ(Uploaded(record, 207), (Rgb3{160 * level / 16, 80 * level / 16, 240 * level / 16}));
  }
  EXPECT_EQ(Uploaded(uploads.back(), 112), (Rgb3{200, 100, 50})) << "the scene's own colours";
  EXPECT_EQ(Of(BasePalette[127]), (Rgb3{200, 100, 50}));

  // Frames: the scene twice, then each line's bands 51 ms apart, each band reaching eight rows
  // further down.
  const auto& frames = Presents();
  ASSERT_GT(frames.size(), 2u + 64u + 24u);
  for (int line = 0; line < 2; ++line) {
    for (int band = 0; band < 32; ++band) {
      const size_t i = 2 + 32 * line + band;
      const int high = GlowRows(frames[i].pixels, 24 + 24 * line, 48 + 24 * line).second;
      EXPECT_LE(high, 16 + 24 * line + band + 7) << line << " " << band;
      if (band > 0) {
        EXPECT_GE(frames[i].time_ms - frames[i - 1].time_ms, 51u);
        EXPECT_LT(frames[i].time_ms - frames[i - 1].time_ms, 68u);
      }
    }
    EXPECT_TRUE(LineComplete(frames[2 + 32 * line + 31].pixels, line)) << line;
  }
  EXPECT_TRUE(LineEmpty(frames[2 + 31].pixels, 1));

  // The wipe puts back one more row of every line a frame, after the key.
  const size_t wipe = frames.size() - 24;
  EXPECT_GE(frames[wipe].time_ms, 6000u);
  for (int s = 0; s < 24; ++s) {
    const Page& page = frames[wipe + s].pixels;
    for (int line = 0; line < 2; ++line) {
      EXPECT_EQ(GlowRows(page, 24 + 24 * line, 48 + 24 * line).first,
                s == 23 ? -1 : 24 + 24 * line + s + 1)
          << s << " " << line;
    }
  }
  EXPECT_EQ(PageAt(frames.back().pixels, 40, 30), kScene);
}

TEST_F(CaptionScrollTest, AKeyDuringTheFirstLineShowsTheRestOfEveryLineAtOnceThenWaits) {
  // A line needs 32 bands of at least 51 ms, 1632 ms or more, so the key at 800 ms falls inside
  // the first one. The second key ends the wait.
  ASSERT_TRUE(Script(Presses(Press(800, "return"), Press(3000, "return"))));
  ShowCaptionScroll(Bytes("\x88\x9F\x01\x88\x9F\x01\x88\x9F"));
  const auto& frames = Presents();
  size_t first_complete = 2;
  while (first_complete < frames.size() && !LineComplete(frames[first_complete].pixels, 0)) {
    ++first_complete;
  }
  ASSERT_LT(first_complete, frames.size());
  const size_t slow_bands = first_complete - 2;
  EXPECT_GT(slow_bands, 1u);
  EXPECT_LT(slow_bands, 31u) << "the key cut the first line short";
  for (int k = 0; k < 3; ++k) {
    const Page& page = frames[first_complete + k].pixels;
    EXPECT_TRUE(LineComplete(page, k)) << k;
    if (k < 2) {
      EXPECT_TRUE(LineEmpty(page, k + 1)) << k;
    }
    if (k > 0) {
      EXPECT_GE(frames[first_complete + k].time_ms - frames[first_complete + k - 1].time_ms, 17u);
      EXPECT_LT(frames[first_complete + k].time_ms - frames[first_complete + k - 1].time_ms, 34u);
    }
  }
  EXPECT_GE(frames[frames.size() - 24].time_ms, 3000u) << "the wipe waits for the next key";
}

TEST_F(CaptionScrollTest, NineteenLinesOfNinetyNineBytesAreKept) {
  // The 98 bytes of 0x10 take no room: A, the 99th byte, is looked for in the first cell at x =
  // 32, and B would stand at 40.
  std::string text(98, '\x10');
  text += "AB";
  for (int k = 1; k < 20; ++k) text += "\x01x";
  ASSERT_TRUE(Script({{500, "key-down return"},
                      {900, "key-up return"},
                      {1500, "key-down return"},
                      {1540, "key-up return"}}));
  const uint8_t* after = ShowCaptionScroll(Bytes(text.c_str()));
  // The returned pointer is behind the whole text, including the bytes and the twentieth line that
  // were dropped.
  EXPECT_EQ(after, Bytes(text.c_str()) + text.size() + 1);
  // The wipe takes the last 24 frames, so the 25th from the end is the last one with the full
  // caption.
  const Page& shown = Presents()[Presents().size() - 25].pixels;
  EXPECT_TRUE(Ink(shown, 32, 16)) << "the 99th byte";
  EXPECT_FALSE(Ink(shown, 40, 16)) << "the 100th byte";
  EXPECT_TRUE(Ink(shown, 32, 16 + 24 * 18)) << "the 19th line";
}

}  // namespace
}  // namespace zr3
