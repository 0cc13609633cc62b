// PlayDemo and its callers: the script is opened and loaded, and the callers' steps around the
// playing still run.
#include "cutscene/demo_player.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "platform/clock.h"
#include "platform/system.h"
#include "platform/text_encoding.h"
#include "tests/support/log_traces.h"
#include "tests/support/recording_bgm.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/bitmap_writer.h"
#include "tools/cutscene_script_writer.h"

namespace zr3 {
namespace {

class DemoPlayerTest : public UiTest {
  SavedDirectories saved_directories_;
  SavedGlobal<uint8_t> log_enabled_{LogEnabled};
  SavedGlobal<SettingsRecord> settings_{Settings};

 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(Script({}));
  }
};

// Every pixel of the back buffer and of the shown page is 0.
bool BothPagesCleared() {
  auto zero = [](const Page& page) {
    return std::all_of(page.begin(), page.end(), [](uint8_t p) { return p == 0; });
  };
  return zero(SurfacePage(1)) && zero(SurfacePage(0));
}

TEST_F(DemoPlayerTest, TheLogoFindsNothingToPlayAndLeavesBothPagesCleared) {
  SetGameMode(5);
  FillSurface(1, [](int, int) { return 90; });
  EXPECT_TRUE(PlayDemoDt10());
  EXPECT_EQ(GetGameMode(), 0u);
  EXPECT_TRUE(BothPagesCleared());
}

TEST_F(DemoPlayerTest, TheOpeningFadesTheTitleOutAndEndsInTheFieldMode) {
  SetGameMode(5);
  FillSurface(1, [](int, int) { return 90; });
  BasePalette.fill({200, 150, 100, 0});
  WorkPalette = BasePalette;
  const uint32_t start = platform::headless::VirtualNow();
  EXPECT_TRUE(PlayDemoDt07());
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_TRUE(BothPagesCleared());
  // 10 and 60 units of 16 ms before the palette fades to black, then the player's closing wait.
  EXPECT_GE(platform::headless::VirtualNow() - start, (10u + 60u + 60u) * 16u);
  EXPECT_EQ(WorkPalette[100].red, 0) << "faded to black";
  EXPECT_EQ(WorkPalette[100].green, 0);
}

// The script the player looks for follows the music mode (".M" for the sequencer); the debug
// log names it and the archive, then says that the script could not be read.
TEST_F(DemoPlayerTest, AMissingScriptIsTracedAndReportedAsNothingPlayed) {
  const TempDir temp_dir;
  const std::string& dir = temp_dir.path();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  platform::SetProgramDirectory(dir);
  LogEnabled = 1;
  OpenDebugLog();
  for (uint32_t bgm : {1u, 2u}) {
    Settings.Bgm = bgm;
    EXPECT_FALSE(PlayDemo("ZR3_DT07", 2, 0, 0, 0));
    EXPECT_EQ(GetGameMode(), 3u);
  }
  CloseDebugLog();
  std::ifstream in(dir + "ZR3TXT.LOG", std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  const std::string failed = platform::Utf8ToCp932("スクリプト読み込み失敗\n").value();
  const std::string expected = platform::ProgramDirectory() + "ZR3_DT07.W" + '\0' + "\n" + '\0' +
                               "ZR3_DT07.DAT" + '\0' + "\n" + '\0' + failed + '\0';
  EXPECT_NE(log.find(expected), std::string::npos);
  EXPECT_NE(log.find(platform::ProgramDirectory() + "ZR3_DT07.M" + '\0'), std::string::npos);
}

class DemoScriptFileTest : public DemoPlayerTest {
 protected:
  void SetUp() override {
    DemoPlayerTest::SetUp();
    dir_ = temp_dir_.path();
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    platform::SetProgramDirectory(dir_);
    Settings.Bgm = 1;
  }
  void TearDown() override {
    DemoPlayerTest::TearDown();
    CloseDebugLog();
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir_ + name, std::ios::binary) << text;
  }
  TempDir temp_dir_;
  std::string dir_;
};

// The game gives archive 0 the program directory; archive 1 keeps the script's own.
TEST_F(DemoScriptFileTest, TheScriptIsReadFromItsFileWithTheGivenDirectories) {
  tools::CutsceneScriptWriter w;
  w.Device(0, "CD", "cd\\", 0).Device(1, "HD", "pics\\", 0).Add("Last", {120});
  Write("zr3_dt08.w", w.Text());
  DemoPlayer player;
  ASSERT_TRUE(player.Open(false, 0, 4));
  ASSERT_TRUE(player.LoadScript(platform::ProgramDirectory() + "ZR3_DT08.W",
                                {platform::ProgramDirectory(), {}, {}}));
  EXPECT_EQ(player.archive_dirs[0], platform::ProgramDirectory());
  EXPECT_EQ(player.archive_dirs[1], "pics\\");
  EXPECT_EQ(player.device_labels[1], "HD");
  EXPECT_EQ(player.end_frame, 120u);
  EXPECT_FALSE(player.LoadScript("ZR3_DT09.W")) << "missing";
  EXPECT_FALSE(player.LoadScript("../ZR3_DT08.W")) << "outside the program directory";
}

TEST_F(DemoScriptFileTest, ALoadedScriptIsTracedAndADamagedOneSaysWhyOnce) {
  LogEnabled = 1;
  OpenDebugLog();
  // Played from inside its loop range, the looped scene ends only when a key skips it.
  Write("ZR3_DT08.W", "Seek(1500)\r\nLast(2100)\r\n");
  ASSERT_TRUE(Script(Press(200, "return")));
  EXPECT_TRUE(PlayDemo("ZR3_DT08", 119, 1460, 2090, 20));
  EXPECT_FALSE(GlobalDemoPlayer.IsOpen());
  Write("ZR3_DT08.W", "Object(300)\r\n");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(PlayDemo("ZR3_DT08", 119, 1460, 2090, 20));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: cut-scene script " + platform::ProgramDirectory() +
                "ZR3_DT08.W: Object track 300 (0 to 239)\n");
  CloseDebugLog();
  const std::string failed = platform::Utf8ToCp932("スクリプト読み込み失敗\n").value();
  EXPECT_EQ(
      LogTraces(dir_ + "ZR3TXT.LOG", {"Script", "スクリプト", failed.substr(0, 4)}),
      (std::vector<std::string>{"Script load OK\n", "Script SetLoop\n", "Script end\n", failed}));
}

// A caller's script: from frame base a marker whose white pixel lies at column frame - base, a
// palette track holding entry 10 at red 200 (dimmed by the skip's fade), a cue in slot 0 that
// starts the music one frame after the first frame played, and one in slot 15 whose start lies
// after its end, which stops it one frame later.
constexpr int kMarkedEntry = 10;
constexpr int kMarkedRed = 200;

std::string CallerScript(int base, int first, int last) {
  constexpr int kFrames = 700;
  tools::CutsceneScriptWriter w;
  w.Add("Seek", {first}).Add("Last", {last});
  w.Add("Object", {0}).Add("View", {base}).Add("Delete", {base + kFrames});
  w.Add("Load", {base, 0, 0, 3, std::string("r")});
  w.Add("ClipTo", {0, kFrames, 0, 0, 1, 1, kFrames, 0, kFrames + 1, 1});
  w.Add("Object", {1}).Add("View", {base}).Add("Delete", {base + kFrames});
  w.Add("Load", {base, kMarkedEntry * 1000 + kMarkedEntry, 0, 10, std::string("pal.bmp")});
  w.Add("Play", {0, first + 1, first + 1, 0, std::string("m")});
  w.Add("Play", {15, first + 3, first + 2, 0, std::string("s")});
  return w.Text();
}

// Entry 10's red in the frames of a skip's fade over frames: the level rises by 64 / frames (a
// float) a frame, each frame dims the entry to (64 - level) / 64, and the frame that takes the
// level past 64 is black and the last.
std::vector<int> SkipFadeReds(int frames) {
  const float step = 64.0f / static_cast<float>(frames);
  std::vector<int> reds;
  float level = step;
  while (level <= 64) {
    reds.push_back(kMarkedRed * (64 - static_cast<int>(level)) / 64);
    level += step;
  }
  reds.push_back(0);
  return reds;
}

// The frames a scene shows from first on, with the loop's seek back at its end.
std::vector<int> FramesFrom(int first, size_t count, int loop_start, int loop_end) {
  std::vector<int> frames;
  for (int f = first; frames.size() < count;) {
    frames.push_back(f);
    if (++f >= loop_end) f = loop_start;
  }
  return frames;
}

// The music calls with the virtual time of each.
class TimedBgm : public RecordingBgm {
 public:
  bool Play(int32_t track) override {
    times.push_back(platform::NowMs());
    return RecordingBgm::Play(track);
  }
  void FadeOut(int32_t next_track, int32_t ms) override {
    times.push_back(platform::NowMs());
    RecordingBgm::FadeOut(next_track, ms);
  }
  void Stop() override {
    times.push_back(platform::NowMs());
    RecordingBgm::Stop();
  }
  void WaitFade() override {
    times.push_back(platform::NowMs());
    RecordingBgm::WaitFade();
  }
  std::vector<uint32_t> times;
};

// The three callers, each with the left mouse button (which confirms) clicked every 150 ms all
// through: the logo plays "ZR3_DT10" with music 3 and skips with a fade of 5 frames, the opening
// "ZR3_DT07" with music 2 after fading the title music, and never skips, the looped scene
// "ZR3_DT08" with music 119, seeking from 2089 back to 1460, and skips with a fade of 20 frames.
// Later clicks do nothing more. Each forgets the loaders' caches first, and ends fading the music
// out and waiting 60 units of 16 ms before the fade's end.
TEST_F(DemoScriptFileTest, EachCallerPlaysItsCutSceneWithItsMusicLoopAndSkip) {
  TimedBgm bgm;
  const CurrentBgmAs current(bgm);
  CurrentState.SetU32(GameState::kSystemFlags, 0x02);  // music on
  std::vector<platform::PaletteEntry> colours(256, {7, 7, 7, 0});
  colours[kMarkedEntry] = {kMarkedRed, kMarkedRed, kMarkedRed, 0};
  const uint8_t pixel = 0;
  const std::vector<uint8_t> palette = tools::BuildBitmap8(1, 1, std::span(&pixel, 1), colours);
  Write("pal.bmp", std::string(palette.begin(), palette.end()));
  using Music = std::vector<std::string>;
  const Music skipped_logo = {"play 3", "stop", "fade -1 700", "fade -1 1000", "wait"};
  const Music opening = {"fade -1 1000", "wait", "play 2", "stop", "fade -1 1000", "wait"};
  const Music skipped_loop = {"play 119", "stop", "fade -1 700", "fade -1 1000", "wait"};
  ScriptLines clicks;
  for (uint32_t at = 100; at < 9000; at += 150) {
    clicks.push_back({at, "mouse-down left"});
    clicks.push_back({at + 40, "mouse-up left"});
  }
  SavedGlobal<int32_t> chip_set(LoadedChipSet);
  constexpr int kNoLoop = 1 << 30;
  struct Case {
    bool (*play)();
    const char* script;
    int base, first, last, loop_start, loop_end;
    int skip_fade;  // 0: a key does not skip
    const Music& music;
    uint32_t mode;
  };
  const Case cases[] = {
      {PlayDemoDt10, "ZR3_DT10.W", 0, 0, 40, 0, kNoLoop, 5, skipped_logo, 0},
      {PlayDemoDt07, "ZR3_DT07.W", 0, 0, 30, 0, kNoLoop, 0, opening, 1},
      {PlayDemoDt08, "ZR3_DT08.W", 1451, 2080, 3000, 1460, 2090, 20, skipped_loop, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Write(c.script, CallerScript(c.base, c.first, c.last));
    bgm.calls.clear();
    bgm.times.clear();
    platform::headless::ClearRecords();
    ASSERT_TRUE(Script(clicks));
    LoadedChipSet = 7;
    const uint32_t start = platform::NowMs();
    EXPECT_TRUE(c.play());
    EXPECT_EQ(LoadedChipSet, -1);
    std::vector<int> frames, reds;
    for (const platform::headless::PresentRecord& p : platform::headless::Presents()) {
      const auto white = std::find(p.pixels.begin(), p.pixels.begin() + 640, 255);
      if (white == p.pixels.begin() + 640) continue;
      frames.push_back(c.base + static_cast<int>(white - p.pixels.begin()));
      reds.push_back(p.palette[kMarkedEntry].red);
    }
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames, FramesFrom(c.first, frames.size(), c.loop_start, c.loop_end));
    if (c.skip_fade == 0) {
      EXPECT_EQ(frames.size(), static_cast<size_t>(c.last - c.first));
      EXPECT_EQ(reds, std::vector<int>(frames.size(), kMarkedRed)) << "no fade";
    } else {
      const std::vector<int> fade = SkipFadeReds(c.skip_fade);
      ASSERT_GT(reds.size(), fade.size());
      EXPECT_EQ(std::vector<int>(reds.end() - static_cast<ptrdiff_t>(fade.size()), reds.end()),
                fade);
      EXPECT_EQ(reds[reds.size() - fade.size() - 1], kMarkedRed);
    }
    EXPECT_EQ(bgm.calls, c.music);
    ASSERT_EQ(bgm.times.size(), c.music.size());
    const uint32_t end_wait = bgm.times.back() - bgm.times[bgm.times.size() - 2];
    EXPECT_GE(end_wait, 960u);
    EXPECT_LT(end_wait, 980u);
    if (c.play == PlayDemoDt07) {
      // 10 units before the title music fades, 60 more before the screen fades to black.
      EXPECT_GE(bgm.times[0] - start, 160u);
      EXPECT_LT(bgm.times[0] - start, 180u);
      const auto& uploads = platform::headless::PaletteUploads();
      const auto fade = std::find_if(uploads.begin(), uploads.end(),
                                     [&](const auto& u) { return u.time_ms >= bgm.times[0]; });
      ASSERT_NE(fade, uploads.end());
      EXPECT_GE(fade->time_ms - bgm.times[0], 960u);
      EXPECT_LT(fade->time_ms - bgm.times[0], 980u);
    }
    EXPECT_EQ(GetGameMode(), c.mode);
    EXPECT_EQ(GlobalDemoPlayer.full_screen, 1u) << "opened with the game's full-screen flag";
  }
}

}  // namespace
}  // namespace zr3
