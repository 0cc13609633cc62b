// Playing a cut-scene on the virtual clock: the frames presented and when, late frames, cues,
// the end, the loop, the skip fade, objects by frame, switching away, pausing, palette tracks,
// and PlayDemo's skipping rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cutscene/demo_player.h"
#include "engine/log.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "tests/support/log_traces.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/bitmap_writer.h"
#include "tools/cutscene_script_writer.h"

namespace zr3 {
namespace {

using tools::CutsceneScriptWriter;
using Steps = std::vector<uint16_t>;

// A marker: a solid rectangle on track 0 whose clip rectangle is pixel (k, 0) at frame k, so
// that each presented frame names itself by where its white pixel lies.
CutsceneScriptWriter Marker(int frames) {
  CutsceneScriptWriter w;
  w.Add("Object", {0}).Add("View", {0}).Add("Delete", {frames});
  w.Add("Load", {0, 0, 0, 3, std::string("r")});
  w.Add("ClipTo", {0, frames, 0, 0, 1, 1, frames, 0, frames + 1, 1});
  return w;
}

// The frame each present showed (-1 when it shows no marker).
std::vector<int> PresentedFrames() {
  std::vector<int> frames;
  for (const platform::headless::PresentRecord& p : platform::headless::Presents()) {
    int at = -1;
    for (int x = 0; x < 640 && at < 0; ++x)
      if (p.pixels[x] == 255) at = x;
    frames.push_back(at);
  }
  return frames;
}

// When frame n is due after a clock start: 67, 134 and 200 ms into each 200-ms period.
uint32_t DueMs(uint32_t n) {
  return 200 * (n / 3) + 67 * (n % 3);
}

class DemoPlaybackTest : public UiTest {
 protected:
  void Load(const CutsceneScriptWriter& w) {
    ASSERT_TRUE(player_.Open(false, platform::kShownSurface, 4));
    const std::string text = w.Text();
    ASSERT_TRUE(player_.LoadScriptBytes(std::vector<uint8_t>(text.begin(), text.end()), "test"));
  }
  Steps Play(int steps) {
    Steps bits;
    for (int i = 0; i < steps; ++i) bits.push_back(player_.Step());
    return bits;
  }
  DemoPlayer player_;
};

TEST_F(DemoPlaybackTest, FramesAreShownAtFifteenASecondTheFirst67MsAfterTheStart) {
  Load(Marker(40));
  player_.Start();
  const uint32_t start = player_.start_tick;
  Play(7);
  const auto& presents = platform::headless::Presents();
  ASSERT_EQ(PresentedFrames(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  for (uint32_t n = 0; n < 7; ++n) {
    const uint32_t due = start + DueMs(n + 1);
    EXPECT_GE(presents[n].time_ms, due) << n;
    EXPECT_LT(presents[n].time_ms, due + 8) << n;
  }
  EXPECT_EQ(DueMs(3), 200u);
}

// A frame later than its time is not drawn, except every 16th; the frame still advances. Two
// seconds late, 30 frames are due: frames 0 and 16 are drawn all the same, 29 is on time again.
TEST_F(DemoPlaybackTest, LateFramesAreNotDrawnButEverySixteenthIs) {
  Load(Marker(60));
  player_.Start();
  platform::SleepMs(2000);
  Play(32);
  EXPECT_EQ(player_.frame, 32u);
  EXPECT_EQ(PresentedFrames(), (std::vector<int>{0, 16, 29, 30, 31}));
}

// Slot 0 starts the music at 5; slot 1, whose start lies after its end, stops it at its end 8;
// slot 2 would start at 8 but slot 3's stop at 8 comes later in the order and replaces it; at 14
// slot 5's start replaces slot 4's stop.
TEST_F(DemoPlaybackTest, CuesStartOnceStopOnlyWhenTheirStartLiesAfterTheirEndAndLaterSlotsWin) {
  CutsceneScriptWriter w = Marker(30);
  w.Add("Play", {0, 5, 20, 0, std::string("a")}).Add("Play", {1, 9, 8, 0, std::string("b")});
  w.Add("Play", {2, 8, 8, 0, std::string("c")}).Add("Play", {3, 12, 8, 0, std::string("d")});
  w.Add("Play", {4, 15, 14, 0, std::string("e")}).Add("Play", {5, 14, 20, 0, std::string("f")});
  Load(w);
  player_.Start();
  const Steps bits = Play(22);
  Steps expected(22, 0);
  expected[5] = kDemoCueStart;
  expected[8] = kDemoCueStop;
  expected[14] = kDemoCueStart;
  EXPECT_EQ(bits, expected);
  EXPECT_EQ(player_.cue_state[2], 1u) << "its start was taken, though not reported";
}

TEST_F(DemoPlaybackTest, TheEndComesWithTheStepThatReachesTheLastFrame) {
  CutsceneScriptWriter w = Marker(30);
  w.Add("Last", {12});
  Load(w);
  player_.Start();
  Steps expected(12, 0);
  expected[11] = kDemoCueEnd;
  EXPECT_EQ(Play(12), expected);
  EXPECT_EQ(player_.frame, 12u);

  DemoPlayer fresh;
  ASSERT_TRUE(fresh.Open(false, 0, 4));
  EXPECT_EQ(fresh.end_frame, 1800u) << "without \"Last\" the end is after frame 1799";
}

// With the loop 5 to 9, frame 9 is never shown: the player seeks back to 5 and the clock starts
// there again.
TEST_F(DemoPlaybackTest, TheLoopSeeksBackToItsStartBeforeItsEndIsShown) {
  Load(Marker(30));
  player_.SetLoop(5, 9);
  player_.Start();
  Play(15);
  EXPECT_EQ(PresentedFrames(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8, 5, 6}));
  const auto& presents = platform::headless::Presents();
  EXPECT_GE(presents[9].time_ms - presents[8].time_ms, 67u) << "the clock restarted at 5";
}

// A drawn frame first clears the view track's clip rectangle at that frame to colour 0, and the
// whole drawing surface on frames outside the view track's range; the rest keeps what it held.
TEST_F(DemoPlaybackTest, TheViewTrackBoundsTheBackgroundFillOnItsOwnFrames) {
  CutsceneScriptWriter w;
  w.Add("Object", {3}).Add("View", {1}).Add("Delete", {3});
  w.Add("Load", {1, 0, 0, 4, std::string("v")});
  w.Add("ClipTo", {0, 2, 100, 50, 300, 200, 140, 70, 340, 220});
  Load(w);
  player_.Start();
  const platform::Rect expected[] = {
      {0, 0, 640, 480}, {100, 50, 300, 200}, {120, 60, 320, 210}, {0, 0, 640, 480}};
  for (const platform::Rect& r : expected) {
    SCOPED_TRACE(player_.frame);
    FillSurface(4, [](int, int) { return 9; });
    platform::headless::ClearRecords();
    player_.Step();
    ASSERT_EQ(platform::headless::Presents().size(), 1u);
    const Page& shown = platform::headless::Presents().back().pixels;
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        ASSERT_EQ(PageAt(shown, x, y), inside ? 0 : 9) << x << "," << y;
      }
    }
  }
}

// After a skip the fade rises by 64 / frames each step and the end comes when it passes 64.
TEST_F(DemoPlaybackTest, TheSkipFadeEndsWhenItsLevelPasses64) {
  for (auto [frames, end_step] :
       {std::pair{0, 2}, std::pair{1, 2}, std::pair{4, 5}, std::pair{16, 17}}) {
    SCOPED_TRACE(frames);
    DemoPlayer player;
    ASSERT_TRUE(player.Open(false, 0, 4));
    player.Start();
    player.SetFadeOut(frames);
    int step = 0;
    while (++step < 40 && (player.Step() & kDemoCueEnd) == 0) {
    }
    EXPECT_EQ(step, end_step);
    EXPECT_EQ(player.fade_level, 64.0f);
    player.Close();
  }
}

// An object exists from its slot's start frame until its track's end; a seek, switching away and
// back follow the same frames.
TEST_F(DemoPlaybackTest, ObjectsAreCreatedAtTheirStartAndDeletedAtTheTrackEnd) {
  CutsceneScriptWriter w = Marker(30);
  w.Add("Object", {1}).Add("View", {2}).Add("Delete", {6});
  w.Add("Load", {3, 0, 0, 3, std::string("r")});
  Load(w);
  player_.Start();
  const DemoObjectSlot& slot = player_.tracks[1]->slots[0];
  std::vector<bool> present;
  for (int frame = 0; frame < 8; ++frame) {
    player_.Step();
    present.push_back(slot.object != nullptr);
  }
  EXPECT_EQ(present, (std::vector<bool>{false, false, false, true, true, true, false, false}));

  player_.Seek(4);
  EXPECT_NE(slot.object, nullptr);
  EXPECT_EQ(player_.frame, 4u);
  player_.OnActivateApp(0);
  EXPECT_EQ(slot.object, nullptr);
  EXPECT_EQ(player_.tracks[0]->slots[0].object, nullptr);
  EXPECT_EQ(player_.Step(), 0);
  EXPECT_EQ(player_.frame, 4u) << "nothing advances while switched away";
  player_.OnActivateApp(1);
  EXPECT_NE(slot.object, nullptr);
  EXPECT_EQ(player_.active, -1);
  player_.Seek(1);
  EXPECT_EQ(slot.object, nullptr);
  player_.Seek(6);
  EXPECT_EQ(slot.object, nullptr) << "the track's end frame holds no object";
}

// A "Load" track draws its one object whatever its number values say.
TEST_F(DemoPlaybackTest, ALoadTrackDrawsItsOneObjectWhateverItsNumbers) {
  CutsceneScriptWriter w = Marker(10);
  w.Add("NumberTo", {0, 10, 0, 10});
  Load(w);
  player_.Start();
  Play(5);
  EXPECT_EQ(PresentedFrames(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(DemoPlaybackTest, APauseStopsTheClockWithoutLosingTime) {
  Load(Marker(30));
  player_.Start();
  Play(2);
  const uint32_t start = player_.start_tick;
  const uint32_t paused_at = platform::NowMs();
  player_.Pause();
  platform::SleepMs(1000);
  EXPECT_EQ(player_.Step(), 0);
  EXPECT_EQ(player_.frame, 2u);
  player_.Resume();
  const uint32_t moved = player_.start_tick - start;
  EXPECT_GE(moved, 1000u);
  EXPECT_LE(moved, platform::NowMs() - paused_at);
  Play(1);
  const auto& presents = platform::headless::Presents();
  EXPECT_LT(presents.back().time_ms - presents[1].time_ms, 1000u + 80u);
}

// Palette tracks: power 64 leaves the colours, above it they rise (toward white when the units
// digit is 0, else by 4 x (power - 64) x the digit's factor for red, green and blue), below it
// they fall likewise; the fade dims them; entries 0 and 255 are never sent.
TEST_F(DemoPlaybackTest, ApplyPowerFollowsTheModeDigits) {
  struct Case {
    uint16_t mode;
    int power;
    platform::PaletteEntry colour, expected;
  };
  const Case cases[] = {
      {0, 127, {100, 0, 255, 0}, {251, 251, 251, 0}},
      {0, 0, {100, 50, 255, 0}, {0, 0, 0, 0}},
      {0, 64, {100, 50, 255, 0}, {100, 50, 255, 0}},
      {0, 32, {100, 51, 255, 0}, {50, 25, 127, 0}},
      {0, 96, {100, 0, 255, 0}, {175, 127, 251, 0}},     // (c x 31 + 32 x 255) / 64
      {6661, 96, {0, 100, 200, 0}, {255, 255, 255, 0}},  // + 32 x 10.0 x 4 = 1280
      {6660, 96, {0, 100, 200, 0}, {127, 175, 224, 0}},  // units digit 0: toward white
      {1, 96, {100, 0, 200, 0}, {228, 128, 255, 0}},
      {1, 32, {100, 200, 127, 0}, {0, 72, 0, 0}},
      {2341, 70, {10, 10, 10, 0}, {46, 70, 130, 0}},
      {7771, 80, {100, 100, 100, 0}, {148, 148, 148, 0}},
      {1111, 127, {10, 20, 30, 0}, {10, 20, 30, 0}},  // factor 0
      {9, 200, {0, 0, 0, 0}, {252, 252, 252, 0}},     // cut to 127: 0 + 63 x 4 x 1.0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " at " + std::to_string(c.power));
    DemoTrack track(10, 0, 9);
    track.param = 10020;
    track.mode = c.mode;
    DemoPalette palette{};
    palette[15] = palette[21] = {9, 9, 9, 0};
    for (int i = 10; i <= 20; ++i) palette[i] = c.colour;
    platform::SetPalette(0, std::vector<platform::PaletteEntry>(256));
    EXPECT_TRUE(track.ApplyPower(c.power, palette, 0));
    std::vector<platform::PaletteEntry> shown(256);
    platform::GetPalette(0, shown);
    const platform::PaletteEntry& e = c.expected;
    for (int i : {10, 20}) {
      EXPECT_EQ(shown[i].red, e.red) << i;
      EXPECT_EQ(shown[i].green, e.green) << i;
      EXPECT_EQ(shown[i].blue, e.blue) << i;
    }
    EXPECT_EQ(shown[21].red, 0) << "outside the range";
    EXPECT_EQ(shown[9].red, 0);
  }
}

TEST_F(DemoPlaybackTest, ApplyPowerSendsOnlyChangesOrAFadeAndNeverEntries0And255) {
  DemoTrack track(10, 0, 9);
  track.param = 255;  // entries 0 to 255
  DemoPalette palette;
  palette.fill({200, 100, 40, 0});
  platform::SetPalette(0, std::vector<platform::PaletteEntry>(256));
  platform::headless::ClearRecords();
  track.ApplyPower(64, palette, 0);
  track.ApplyPower(64, palette, 0);
  EXPECT_EQ(platform::headless::PaletteUploads().size(), 1u) << "the same power once";
  track.ApplyPower(64, palette, 32);
  track.ApplyPower(64, palette, 32);
  EXPECT_EQ(platform::headless::PaletteUploads().size(), 3u) << "a fade every time";
  std::vector<platform::PaletteEntry> shown(256);
  platform::GetPalette(0, shown);
  EXPECT_EQ(shown[0].red, 0);
  EXPECT_EQ(shown[255].red, 0);
  EXPECT_EQ(shown[1].red, 100);
  EXPECT_EQ(shown[254].green, 50);
  EXPECT_EQ(shown[254].blue, 20);

  DemoTrack wide(10, 0, 9);
  wide.param = 300999;  // first 300, last 999: nothing inside the 256 entries
  EXPECT_TRUE(wide.ApplyPower(10, palette, 0));
}

class DemoFilesTest : public DemoPlaybackTest {
 protected:
  void SetUp() override {
    DemoPlaybackTest::SetUp();
    dir_ = temp_dir_.path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    platform::SetProgramDirectory(dir_);
    Settings.Bgm = 1;
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void WriteScript(const std::string& name, const CutsceneScriptWriter& w) {
    const std::string text = w.Text();
    Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  TempDir temp_dir_;
  std::string dir_;
};

// A palette track takes entries 10 to 20 of its picture's colour table when it is reached and
// sends them at each drawn frame with the track's power: black at 0, half at 32.
TEST_F(DemoFilesTest, APaletteTrackLoadsItsColoursAndFadesThemByPower) {
  std::vector<platform::PaletteEntry> colours(256, {7, 7, 7, 0});
  for (int i = 10; i <= 20; ++i) colours[i] = {200, 100, 50, 0};
  const uint8_t pixel = 0;
  Write("pal.bmp", tools::BuildBitmap8(1, 1, std::span(&pixel, 1), colours));
  CutsceneScriptWriter w = Marker(20);
  w.Add("Object", {1}).Add("View", {2}).Add("Delete", {10});
  w.Add("Load", {2, 10020, 0, 10, std::string("pal.bmp")});
  w.Add("PowerTo", {0, 2, 0, 32});
  Load(w);
  player_.Start();
  platform::SetPalette(0, std::vector<platform::PaletteEntry>(256));
  std::vector<platform::PaletteEntry> shown(256);
  Play(3);  // frames 0 and 1 come before the track, frame 2 loads it at power 0
  platform::GetPalette(0, shown);
  EXPECT_EQ(player_.palette[10].red, 200);
  EXPECT_EQ(player_.palette[21].red, 0) << "outside the range";
  EXPECT_EQ(shown[10].red, 0);
  Play(2);
  platform::GetPalette(0, shown);
  EXPECT_EQ(shown[10].red, 100);
  EXPECT_EQ(shown[20].green, 50);
  EXPECT_EQ(shown[21].red, 0);
}

// "LoadBat" pictures with "St": drawing frees every picture before the previous one.
TEST_F(DemoFilesTest, AStreamedPictureSequenceKeepsAtMostTwoPictures) {
  for (int j = 0; j < 5; ++j) {
    const std::vector<uint8_t> pixels(16, static_cast<uint8_t>(100 + j));
    Write("p" + std::to_string(j) + ".bmp",
          tools::BuildBitmap8(4, 4, pixels, std::vector<platform::PaletteEntry>(256)));
  }
  CutsceneScriptWriter w;
  w.Add("Object", {0}).Add("View", {0}).Add("Delete", {20}).Add("St", {1});
  w.Add("LoadBat", {0, 0, std::string("p%d.bmp"), 0, 4}, tools::CutsceneForm::TextOnly);
  w.Add("NumberTo", {0, 8, 0, 4});
  Load(w);
  player_.Start();
  const DemoTrack& track = *player_.tracks[0];
  size_t most = 0;
  for (int frame = 0; frame < 10; ++frame) {
    player_.Step();
    size_t held = 0;
    for (const DemoObjectSlot& slot : track.slots) held += slot.object != nullptr;
    most = std::max(most, held);
  }
  EXPECT_EQ(most, 2u);
  EXPECT_NE(track.slots[4].object, nullptr);
  EXPECT_NE(track.slots[3].object, nullptr);
  EXPECT_EQ(PageAt(SurfacePage(0), 0, 0), 104) << "the last picture shown";
}

// PlayDemo skips on confirm or cancel only when a fade length is given, and a looped scene only
// inside its loop; the fade ends the scene, and a second key changes nothing. A key held from
// 380 ms is seen before the step of frame 6 (frame 5 is shown at 400 ms); the skip comes after
// that step, and a fade of 5 frames (64 / 5 a step) reaches 64 after frame 11 and passes it
// with frame 12. In the loop 10 to 20 a key at 300 ms (frame 4) is ignored and one at 1000 ms
// skips after frame 15; the fade of 20 frames then takes 20 or 21 more.
TEST_F(DemoFilesTest, PlayDemoSkipsOnAKeyAsItsCallerAllows) {
  WriteScript("SKIP.W", [] {
    CutsceneScriptWriter w = Marker(60);
    w.Add("Last", {60}).Add("Play", {0, 2, 50, 0, std::string("m")});
    return w;
  }());
  LogEnabled = 1;
  OpenDebugLog();
  struct Case {
    int32_t loop_start, loop_end, fade;
    ScriptLines keys;
    int first_count, last_count;  // frames shown
  };
  const Case cases[] = {
      {0, 0, 5, Presses(Press(380, "return"), Press(600, "escape")), 13, 13},
      {0, 0, 0, Press(380, "return"), 60, 60},
      {10, 20, 20, Presses(Press(300, "return"), Press(1000, "escape")), 36, 37},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fade);
    platform::headless::ClearRecords();
    ASSERT_TRUE(Script(c.keys));
    EXPECT_TRUE(PlayDemo("SKIP", 3, c.loop_start, c.loop_end, c.fade));
    std::vector<int> shown;
    for (int f : PresentedFrames())
      if (f >= 0) shown.push_back(f);
    EXPECT_GE(static_cast<int>(shown.size()), c.first_count);
    EXPECT_LE(static_cast<int>(shown.size()), c.last_count);
    if (c.fade == 5) {
      EXPECT_EQ(shown.back(), 12);
    } else if (c.fade == 0) {
      EXPECT_EQ(shown.back(), 59);
    }
  }
  CloseDebugLog();
  EXPECT_EQ(
      LogTraces(dir_ + "ZR3TXT.LOG", {"Stop", "Script end", "BGM"}),
      (std::vector<std::string>{"BGM start\n", "Stop Script\n", "Script end\n", "BGM start\n",
                                "Script end\n", "BGM start\n", "Stop Script\n", "Script end\n"}));
}

// A lost display makes the program repaint when it comes back; the cut-scene then plays again
// from its start.
TEST_F(DemoFilesTest, ALostDisplayPlaysTheCutSceneAgainFromItsStart) {
  WriteScript("LOST.W", [] {
    CutsceneScriptWriter w = Marker(20);
    w.Add("Last", {20});
    return w;
  }());
  LogEnabled = 1;
  OpenDebugLog();
  const uint32_t start = platform::headless::VirtualNow();
  ASSERT_TRUE(Script({{500, "lose-display"}, {700, "regain-display"}}));
  EXPECT_TRUE(PlayDemo("LOST", 3, 0, 0, 5));
  CloseDebugLog();
  std::vector<int> shown;
  for (int f : PresentedFrames())
    if (f >= 0) shown.push_back(f);
  ASSERT_GE(shown.size(), 21u);
  EXPECT_EQ(std::vector<int>(shown.end() - 20, shown.end()), [] {
    std::vector<int> all;
    for (int f = 0; f < 20; ++f) all.push_back(f);
    return all;
  }());
  EXPECT_EQ(LogTraces(dir_ + "ZR3TXT.LOG", {"Restart", "Script"}),
            (std::vector<std::string>{"Script load OK\n", "Restart!!\n", "Script load OK\n",
                                      "Script end\n"}));
  // The display comes back at 700 ms; the player waits 60 units of 16 ms before it opens again,
  // and its first frame comes 67 ms after its start.
  const std::vector<int> frames = PresentedFrames();
  const auto first_run = std::find(frames.begin(), frames.end(), 0);
  ASSERT_NE(first_run, frames.end());
  const size_t restart = std::find(first_run + 1, frames.end(), 0) - frames.begin();
  ASSERT_LT(restart, frames.size());
  const uint32_t after = platform::headless::Presents()[restart].time_ms - (start + 700);
  EXPECT_GE(after, 960u + 67u);
  EXPECT_LT(after, 960u + 67u + 20u);
}

}  // namespace
}  // namespace zr3
