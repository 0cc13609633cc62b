// The program's entry run inside the test's own process: the title frame, the music back ends of
// the logo and the title, what the settings screen stores, the command-line switches, and the
// shut-down.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "app/resources.h"
#include "app/title_menu.h"
#include "cutscene/demo_player.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/font.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/field_hooks.h"
#include "platform/config_store.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "sound/wave_bgm.h"
#include "state/game_state.h"
#include "tests/support/child_process.h"
#include "tests/support/engine_globals.h"
#include "tests/support/game_data.h"
#include "tests/support/headless_backend.h"
#include "tests/support/item_tables.h"
#include "tests/support/program_run.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

using platform::headless::Presents;

constexpr const char* kSettingsKey = "SOFTWARE\\DOVMAR\\ZR3_WIN";
constexpr const char* kSettingNames[] = {"BGM",      "BgmVolume",   "BgmVolumeCD", "SE",
                                         "SEVolume", "DirectSound", "DirectInput", "Joystick",
                                         "Video",    "Frame",       "Flip",        "Surface"};

std::optional<uint32_t> StoredSetting(const char* name) {
  const std::optional<platform::StoredValue> value = platform::ReadValue(kSettingsKey, name);
  if (!value || value->type != platform::ValueType::Dword || value->bytes.size() != 4) {
    return std::nullopt;
  }
  const auto& b = value->bytes;
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void StoreSetting(const char* name, uint32_t v) {
  ASSERT_TRUE(
      platform::WriteValue(kSettingsKey, name,
                           {platform::ValueType::Dword,
                            {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                             static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)}}));
}

// What each PlayBgm met: the track, the mode of the music back end and whether that was the WAV
// stream player. The track banner is shown at every play, so its hook records them.
struct MusicPlay {
  int32_t track;
  int32_t mode;
  bool wave_player;
};
std::vector<MusicPlay> Plays;
void RecordPlay(int32_t track) {
  Plays.push_back({track, BgmMode, CurrentBgm.load() == &WaveBgmPlayer});
}

// The title menu is up well before this.
constexpr uint32_t kAtTitle = 10000;

class GameMainTest : public TempDirTest {
  SavedEngineGlobals saved_engine_;
  SavedGlobal<SelectMenu*> saved_active_{ActiveWindow};
  SavedContentTables saved_tables_;  // the start-up reads them

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The debug log goes to the current directory.
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    platform::UseFakeGlyphs(true);
    platform::SetProgramDirectory(dir_);
    // The settings go to a file of the test's own, empty at first, instead of the headless
    // backend's store in memory, which lasts as long as the process.
    platform::SetConfigFile(At("config.txt"));
    InstallGameHooks();
    StartTrackBannerHook = RecordPlay;
    Plays.clear();
  }
  void TearDown() override {
    platform::SetConfigFile("");
    platform::StopBackend();
    ASSERT_EQ(chdir("/"), 0);
    TempDirTest::TearDown();
  }

  // Runs the program on the data with the script (its closing quit a minute later) and the
  // command line; the exit status.
  int Run(const std::string& script, const std::string& command_line,
          const tools::StartUpContent& content = tools::MinimalStartUpContent()) {
    EXPECT_TRUE(testing::WriteGameData(dir_, content));
    platform::BackendOptions options;
    options.kept_presents = 2;
    EXPECT_TRUE(StartHeadless(options));
    std::string error;
    EXPECT_TRUE(platform::headless::LoadInputScript(script + "60000 key-up f1\n", &error)) << error;
    return RunGame(command_line);
  }

  std::vector<std::string> LogPieces() const { return testing::LogPieces(At("ZR3TXT.LOG")); }

  // The pieces from the first from to the first to after it.
  std::vector<std::string> Between(const std::string& from, const std::string& to) const {
    const std::vector<std::string> pieces = LogPieces();
    auto begin = std::find(pieces.begin(), pieces.end(), from);
    auto end = std::find(begin, pieces.end(), to);
    return {begin, end};
  }
};

// The title picture: 24 colours (64..87) in 40-pixel squares, each colour distinct.
tools::StartUpContent WithTitlePicture() {
  tools::StartUpContent content = tools::MinimalStartUpContent();
  tools::PictureData& title = content.frames[0];
  title.width = 640;
  title.height = 480;
  title.pixels.resize(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) title.pixels[y * 640 + x] = 64 + (x / 40 + y / 40) % 24;
  }
  for (int i = 0; i < 256; ++i) title.SetColour(i, i, 3 * i % 256, 255 - i);
  return content;
}

TEST_F(GameMainTest, TheTitleFrameIsThePictureAtFullBrightnessWithTheMenuOverIt) {
  EXPECT_EQ(Run("", "", WithTitlePicture()), 0);
  ASSERT_FALSE(Presents().empty());
  const platform::headless::PresentRecord& frame = Presents().back();
  // The menu: its frame from (216, 132), 208 pixels wide; its four rows of text from y 150, 20
  // pixels apart.
  auto in_menu = [](int x, int y) { return x >= 216 && x < 424 && y >= 132 && y < 240; };
  std::array<int, 4> row_ink{};
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const uint8_t picture = 64 + (x / 40 + y / 40) % 24;
      const uint8_t shown = frame.pixels[y * 640 + x];
      if (!in_menu(x, y)) {
        ASSERT_EQ(shown, picture) << "at " << x << ", " << y;
      } else if (y >= 150 && y < 230 && shown != picture) {
        ++row_ink[(y - 150) / 20];
      }
    }
  }
  for (int row = 0; row < 4; ++row) EXPECT_GT(row_ink[row], 200) << "the text of row " << row;
  for (int i = 64; i < 88; ++i) {
    EXPECT_EQ(frame.palette[i].red, i) << i;
    EXPECT_EQ(frame.palette[i].green, 3 * i % 256) << i;
    EXPECT_EQ(frame.palette[i].blue, 255 - i) << i;
  }
}

TEST_F(GameMainTest, TheLogoPlaysWithTheWavPlayerAndTheTitleWithTheConfiguredOne) {
  struct Case {
    uint32_t bgm;
    bool logo_wave;      // the WAV stream player started for the logo
    int32_t title_mode;  // the back end that plays the title music
  };
  // Each case in a process of its own: the program starts once per process.
  const Case cases[] = {{3, true, 3}, {0, false, 0}, {1, true, 1}};
  for (const Case& c : cases) {
    const int status = InChild([&] {
      StoreSetting("BGM", c.bgm);
      Run("", "/LOG");
      const std::vector<std::string> logo = Between("InitBgm for LOGO\n", "LogoStart\n");
      const std::vector<std::string> game = Between("InitBgm for GAME\n", "LoadSE\n");
      bool ok = (std::count(logo.begin(), logo.end(), "InitWave\n") == 1) == c.logo_wave;
      ok = ok && std::count(game.begin(), game.end(), "InitWave\n") == (c.title_mode == 1);
      ok = ok && !Plays.empty() && Plays.front().track == 1 && Plays.front().mode == c.title_mode &&
           Plays.front().wave_player == (c.title_mode == 1);
      return ok ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << "BGM " << c.bgm;
  }
}

// The settings screen: the sound effects switched off, the music volume two steps down, then the
// screen left with cancel, which stores all twelve settings.
TEST_F(GameMainTest, WhatTheSettingsScreenChangedIsStoredWhenItIsLeft) {
  const std::string keys = testing::Keys({"down", "down", "return",  // the settings screen
                                          "down", "return", "down", "return",  // "使用しない"
                                          "down", "return", "return",  // the music volume's slider
                                          "left", "left", "return", "escape", "escape",  // level 7
                                          "escape"},
                                         kAtTitle);
  EXPECT_EQ(Run(keys, ""), 0);
  EXPECT_EQ(StoredSetting("SE"), 0u);
  EXPECT_EQ(StoredSetting("BgmVolume"), 7u);
  for (const char* name : kSettingNames) EXPECT_TRUE(StoredSetting(name).has_value()) << name;
  EXPECT_EQ(StoredSetting("BGM"), 1u);
  EXPECT_EQ(StoredSetting("SEVolume"), 9u);
  // Back in the title menu the title music plays again.
  ASSERT_EQ(Plays.size(), 2u);
  EXPECT_EQ(Plays[1].track, 1);
}

TEST_F(GameMainTest, SoundOffSilencesTheRunAndStoresNothingUnlessTheSettingsScreenIsLeft) {
  struct Case {
    std::string keys;
    uint32_t stored_bgm;  // after the run
    uint32_t stored_se;
  };
  const Case cases[] = {
      {"", 3, 1},
      {testing::Keys({"down", "down", "return", "escape"}, kAtTitle), 0, 0},
  };
  for (const Case& c : cases) {
    const int status = InChild([&] {
      StoreSetting("BGM", 3);
      StoreSetting("SE", 1);
      Run(c.keys, "-/SOUND_OFF-");
      const bool silent = !Plays.empty() && Plays.front().mode == 0 && Settings.SE == 0;
      return silent && StoredSetting("BGM") == c.stored_bgm && StoredSetting("SE") == c.stored_se
                 ? 0
                 : 1;
    });
    EXPECT_EQ(status, 0) << "keys: " << c.keys;
  }
}

// The switches are found anywhere in the command line, case-sensitively.
TEST_F(GameMainTest, TheLogOpensOnlyForAnUpperCaseLogSwitch) {
  struct Case {
    const char* command_line;
    bool log;
    uint8_t hardware;
  };
  const Case cases[] = {
      {"x/LOGy", true, 1}, {"/log", false, 1}, {"/NO_HARDER", false, 0}, {"/no_hard", false, 1}};
  for (const Case& c : cases) {
    const int status = InChild([&] {
      Run("", c.command_line);
      const bool logged = std::ifstream(At("ZR3TXT.LOG")).good();
      return logged == c.log && HardwareFlag == c.hardware ? 0 : 1;
    });
    EXPECT_EQ(status, 0) << c.command_line;
    std::remove(At("ZR3TXT.LOG").c_str());
  }
}

// A new game leaves the title for its first map after the opening; the run ends there when the
// input does (the program's quit passes through the field).
TEST_F(GameMainTest, NewGameEntersTheFieldAfterTheOpening) {
  const std::string keys = testing::Keys({"down", "return"}, kAtTitle);
  EXPECT_EQ(Run(keys, "/LOG"), 0);
  ASSERT_EQ(Plays.size(), 1u);
  EXPECT_EQ(Plays[0].track, 1);
  const std::vector<std::string> pieces = LogPieces();
  EXPECT_EQ(std::count(pieces.begin(), pieces.end(), "ZR3_DT07.DAT"), 1) << "the opening";
  EXPECT_EQ(GameMode, 1u);
}

// The shut-down leaves nothing behind that a second run in the same process trips over: it
// starts up through the archives' tables again, reaches the title and enters a new game. (The
// minimal data set has no first map: its read fails once in each run, which shows the box and
// goes on.)
TEST_F(GameMainTest, ASecondRunInTheSameProcessStartsAfresh) {
  const std::string keys = testing::Keys({"down", "return"}, kAtTitle);
  ASSERT_EQ(Run(keys, ""), 0);
  platform::StopBackend();
  SavedGlobal<int> exit_status(ProgramExitStatus);
  ProgramExitStatus = 1;  // as a run that a failing data entry stopped leaves it
  ASSERT_EQ(Run(keys, "/LOG"), 0);
  EXPECT_EQ(testing::MissingInOrder(
                LogPieces(), {"InitOk\n", "LoadSE\n", "ZR3_DT07.DAT", "\n<FreeResources>\n"}),
            "");
  EXPECT_EQ(GameMode, 1u);
  ASSERT_EQ(Plays.size(), 2u);
  EXPECT_EQ(Plays[1].track, 1);
}

TEST(TitleMenu, AnAnswerOutsideTheMenuEndsTheLoopAtOnceWithoutTheFade) {
  ASSERT_TRUE(StartHeadless());
  for (int choice : {-2, -1, 4, 255}) {
    const uint32_t before = platform::headless::VirtualNow();
    EXPECT_FALSE(OnTitleChoice(choice)) << choice;
    EXPECT_EQ(platform::headless::VirtualNow(), before) << choice;
  }
  EXPECT_TRUE(Presents().empty());
  EXPECT_TRUE(platform::headless::PaletteUploads().empty());
  platform::StopBackend();
}

void FakeRenderer() {}

// What "InitEtc" leaves for the game: the fonts up, the world block table read, no overlay chip
// (every attribute byte 1), no snapshot to go back to, an empty map cache, the arrow pointer and
// the empty renderer.
TEST(InitEtc, LeavesTheFontsUpAndEveryTableAndHookAtItsStart) {
  const SavedEngineGlobals saved_engine;
  const SavedGlobal<uint8_t> saved_snapshot(RamSnapshotValid);
  const SavedGlobal<std::array<MapCacheSlot, kMapCacheSlots>> saved_cache(MapCacheSlots);
  const int32_t shape = GetCursorShape();
  const TempDir data;
  tools::StartUpContent content = tools::MinimalStartUpContent();
  for (size_t i = 0; i < content.world_block_table.size(); ++i) {
    content.world_block_table[i] = static_cast<uint8_t>(i % 251);
  }
  ASSERT_TRUE(tools::WriteStartUpData(data.path(), content));
  platform::SetProgramDirectory(data.path());
  ASSERT_TRUE(StartHeadless());
  platform::UseFakeGlyphs(true);
  ASSERT_TRUE(AllocWorkAreas());
  LoadArchiveIndexes();
  const std::span<uint8_t> overlay = WorkAreaBytes(WorkArea::OvlChipWork);
  std::fill(overlay.begin(), overlay.end(), 0);
  RenderCallback = FakeRenderer;
  RamSnapshotValid = 1;
  MapCacheSlots.fill({0x0100, 50});
  SetCursorShape(0);

  EXPECT_TRUE(InitEtc());
  EXPECT_EQ(overlay.size(), 16896u);
  EXPECT_TRUE(std::all_of(overlay.begin(), overlay.end(), [](uint8_t b) { return b == 1; }));
  EXPECT_EQ(RenderCallback, NullHandler);
  EXPECT_EQ(RamSnapshotValid, 0);
  for (const MapCacheSlot& slot : MapCacheSlots) {
    EXPECT_EQ(slot.id, -1);
    EXPECT_EQ(slot.age, 0);
  }
  EXPECT_EQ(GetCursorShape(), 8);
  EXPECT_TRUE(
      std::equal(content.world_block_table.begin(), content.world_block_table.end(), MapTable));
  EXPECT_TRUE(GothicFont.Initialised());
  EXPECT_TRUE(MinchoFont.Initialised());

  FreeResources();
  SetCursorShape(shape);
  platform::StopBackend();
}

// A quit that arrives while the music is released (which waits and pumps) is dropped: every
// release step still runs.
TEST(FreeResources, RunsEveryStepThroughAQuitThatArrivesMeanwhile) {
  const SavedEngineGlobals saved_engine;
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(AllocWorkAreas());
  ASSERT_TRUE(InitDraw());
  ASSERT_TRUE(InitDirectSound());
  SoundAvailable = 1;
  ASSERT_TRUE(InitBgm(1));
  platform::headless::InjectEvent({.type = platform::EventType::Quit});
  EXPECT_NO_THROW(FreeResources());
  EXPECT_EQ(BgmMode, 0);
  EXPECT_FALSE(SoundDevice);
  EXPECT_FALSE(platform::DisplayIsOpen());
  for (int k = 0; k < kWorkAreaCount; ++k) {
    EXPECT_FALSE(WorkAreaBlock(static_cast<WorkArea>(k)).Allocated()) << k;
  }
  platform::StopBackend();
}

}  // namespace
}  // namespace zr3
