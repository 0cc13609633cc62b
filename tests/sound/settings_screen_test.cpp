/*
 * Runs the settings menus against scripted keys and checks what they leave behind: the Settings
 * record, the values in the configuration store, the music back end and the last window used. A
 * test sets the settings and device flags in force, installs a key script, and then calls a menu,
 * which returns once the script has closed it. A player in the test's own body notes what is done
 * to the old back end, and a hook collects in Plays the tracks started in the new one. Settle runs
 * between two scripts in the same test.
 */
#include "sound/settings_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/window_list.h"
#include "platform/config_store.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"
#include "tests/support/saved_globals.h"
#include "tests/support/sound_globals.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {
namespace {

// A music player that plays track 5, or nothing, and notes being stopped and released.
class PlayingPlayer : public BgmPlayer {
 public:
  // A track of -1 means that nothing is playing, and the mode menu then starts no track after a
  // change.
  explicit PlayingPlayer(int32_t track) { current_track_ = track; }
  void Stop() override { stopped = true; }
  void Release() override { released = true; }
  void SetVolume(int32_t level) override { volume = level; }
  bool stopped = false;
  bool released = false;
  int32_t volume = -1;  // the last level set
};

// The tracks that PlayBgm started, with the music mode each met.
struct Play {
  int32_t track;
  int32_t mode;
};
std::vector<Play> Plays;

// Gives nullopt for a missing value and for one that is not four bytes long. That equals no
// number, so an unwritten setting fails a check even when 0 is expected.
std::optional<uint32_t> Stored(const char* name) {
  const std::optional<platform::StoredValue> value =
      platform::ReadValue("SOFTWARE\\DOVMAR\\ZR3_WIN", name);
  if (!value || value->bytes.size() != 4) return std::nullopt;
  const auto& b = value->bytes;
  // The bytes are stored lowest first: 09 00 00 00 gives 9. The top byte is widened to unsigned
  // before the shift because an int could not hold a value from 0x80 up moved by 24 bits.
  return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// The twelve stored settings with their defaults.
struct StoredSetting {
  const char* name;
  uint32_t SettingsRecord::*field;
  uint32_t default_value;
};
// These are the values InitSettings is expected to give. The test that leaves with cancel repeats
// them, so a changed default has to be entered in both places.
const StoredSetting kStoredSettings[] = {
    {"BGM", &SettingsRecord::Bgm, 1},
    {"BgmVolume", &SettingsRecord::BgmVolume, 9},
    {"BgmVolumeCD", &SettingsRecord::BgmVolumeCD, 9},
    {"SE", &SettingsRecord::SE, 1},
    {"SEVolume", &SettingsRecord::SEVolume, 9},
    {"DirectSound", &SettingsRecord::DirectSound, 1},
    {"DirectInput", &SettingsRecord::DirectInput, 1},
    {"Joystick", &SettingsRecord::Joystick, 0},
    {"Video", &SettingsRecord::Video, 1},
    {"Frame", &SettingsRecord::Frame, 0},
    {"Flip", &SettingsRecord::Flip, 1},
    {"Surface", &SettingsRecord::Surface, 1},
};

// Lets the last key of a script be released before the next script replaces it.
void Settle() {
  platform::headless::AdvanceClock(100);
}

class SettingsScreenTest : public UiTest {
  SavedSoundGlobals saved_sound_;
  SavedGlobal<uint8_t> joystick_available_{JoystickAvailable};

 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    InitSettings();
    CurrentState.SetU32(GameState::kSystemFlags, 0x2);  // music on
    StartTrackBannerHook = [](int32_t track) { Plays.push_back({track, BgmMode}); };
    Plays.clear();
    SoundAvailable = 1;
    MidiAvailable = 1;
    JoystickAvailable = 1;
  }
  void TearDown() override {
    // The key that closed the last menu is let go: the keyboard's state outlives the backend.
    Settle();
    CloseAllWindows();
    // Tests point CurrentBgm at a player in their own body, which no longer exists here, so the
    // pointer is reset before the sound is shut down.
    CurrentBgm = &NullBgmPlayer;
    BgmMode = 0;
    ShutDownSound();
    UiTest::TearDown();
  }
};

// Each entry of the screen, in its order, opens the menu of its own setting; the change made
// there is stored when the screen is left.
TEST_F(SettingsScreenTest, EachEntryOpensItsOwnMenuAndLeavingStoresTheChange) {
  struct Case {
    const char* entry;
    ScriptLines keys;
    uint32_t SettingsRecord::*field;
    uint32_t value;
  };
  // The number of downs before the first return picks the entry, from 0 for BGM to 4 for joystick.
  // In the volume case two downs and return open the list, down and return open the effects'
  // slider, left goes from 9 to 8, return confirms, and three escapes leave slider, list and
  // screen. In the drawing case the second return accepts the skip and the third the present mode,
  // which stays 1.
  const Case cases[] = {
      {"BGM", Keys({"return", "up", "return", "escape"}), &SettingsRecord::Bgm, 0},
      {"SE", Keys({"down", "return", "down", "return", "escape"}), &SettingsRecord::SE, 0},
      {"volume",
       Keys({"down", "down", "return", "down", "return", "left", "return", "escape", "escape",
             "escape"}),
       &SettingsRecord::SEVolume, 8},
      {"drawing", Keys({"down", "down", "down", "return", "down", "return", "return", "escape"}),
       &SettingsRecord::Frame, 1},
      {"joystick", Keys({"down", "down", "down", "down", "return", "up", "return", "escape"}),
       &SettingsRecord::Joystick, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    InitSettings();
    PlayingPlayer wave(-1);
    CurrentBgm = &wave;
    BgmMode = 1;
    ASSERT_TRUE(Script(c.keys));
    SettingsScreen();
    for (const StoredSetting& setting : kStoredSettings) {
      const uint32_t expected = setting.field == c.field ? c.value : setting.default_value;
      EXPECT_EQ(Settings.*setting.field, expected) << setting.name;
      EXPECT_EQ(Stored(setting.name), expected) << setting.name;
    }
    // ActiveWindow still points at the last menu after it has closed, which is why its position
    // can be checked here. The five rows are the five entries of the cases.
    ASSERT_NE(ActiveWindow, nullptr);
    EXPECT_EQ(ActiveWindow->x, 240) << "the screen's own menu ran last";
    EXPECT_EQ(ActiveWindow->y, 280);
    EXPECT_EQ(ActiveWindow->visible_rows, 5);
    CloseAllWindows();
    // wave ends with this pass of the loop, so CurrentBgm must let go of it before the clock moves
    // again in Settle.
    CurrentBgm = &NullBgmPlayer;
    Settle();
  }
}

TEST_F(SettingsScreenTest, LeavingWithCancelWritesAllTwelveSettingsEvenWhenNothingChanged) {
  const char* names[] = {"BGM",      "BgmVolume",   "BgmVolumeCD", "SE",
                         "SEVolume", "DirectSound", "DirectInput", "Joystick",
                         "Video",    "Frame",       "Flip",        "Surface"};
  const uint32_t defaults[] = {1, 9, 9, 1, 9, 1, 1, 0, 1, 0, 1, 1};
  ASSERT_TRUE(Script(Press(200, "escape")));
  SettingsScreen();
  for (size_t i = 0; i < std::size(names); ++i)
    EXPECT_EQ(Stored(names[i]), defaults[i]) << names[i];
  EXPECT_FALSE(IsWindowOpen(ActiveWindow)) << "the screen closes";
}

// "BGM CDDA" chosen while track 5 plays: the WAV player stops and is released, the CD player
// starts and is asked for track 5.
TEST_F(SettingsScreenTest, AnotherMusicModeGoesOnWithTheSameTrackInTheNewBackEnd) {
  PlayingPlayer wave(5);
  CurrentBgm = &wave;
  BgmMode = 1;
  ASSERT_TRUE(Script(
      Presses(Press(200, "down"), Press(400, "down"), Press(600, "down"), Press(800, "return"))));
  BgmModeMenu(false);
  EXPECT_TRUE(wave.stopped);
  EXPECT_TRUE(wave.released);
  EXPECT_EQ(Settings.Bgm, 4u);
  EXPECT_EQ(BgmMode, 4);
  ASSERT_EQ(Plays.size(), 1u);
  EXPECT_EQ(Plays[0].track, 5);
  // The hook saw mode 4, so BgmMode had changed before the track was started. An old value of 1
  // would mean that the track was asked for while the WAV mode was still set.
  EXPECT_EQ(Plays[0].mode, 4);
  EXPECT_EQ(ActiveWindow->x, 424);
  EXPECT_EQ(ActiveWindow->y, 280);
}

TEST_F(SettingsScreenTest, WithNoTrackPlayingTheNewBackEndStartsSilent) {
  PlayingPlayer wave(-1);
  CurrentBgm = &wave;
  BgmMode = 1;
  ASSERT_TRUE(Script(Presses(Press(200, "up"), Press(400, "return"))));  // "Ｏ Ｆ Ｆ"
  BgmModeMenu(true);
  EXPECT_TRUE(wave.released);
  EXPECT_EQ(Settings.Bgm, 0u);
  EXPECT_TRUE(Plays.empty());
  EXPECT_EQ(ActiveWindow->x, 312) << "opened from the system menu";
  EXPECT_EQ(ActiveWindow->y, 32);
}

TEST_F(SettingsScreenTest,
       TheCurrentModeOrCancelChangesNothingAndModesWithoutTheirDeviceAreRefused) {
  struct Case {
    uint32_t mode;
    uint8_t sound;
    uint8_t midi;
    ScriptLines keys;
  };
  // A refused return leaves the menu open on the same row. In the fifth case down reaches mode 2,
  // which is refused without its device, the next down reaches 3, refused as well, and escape
  // closes the list. The last case has MIDI only, and five downs lead from 0 to 5, which needs the
  // sound device.
  const Case cases[] = {
      {5, 1, 1, Press(200, "return")},  // the last mode, scrolled into view
      {2, 1, 1, Presses(Press(200, "down"), Press(400, "escape"))},
      {0, 0, 0, Presses(Press(200, "down"), Press(400, "return"), Press(600, "escape"))},  // WAV
      {1, 1, 1, Press(200, "escape")},
      {1, 0, 0,
       Presses(Press(200, "down"), Press(400, "return"), Press(600, "down"), Press(800, "return"),
               Press(1000, "escape"))},  // MIDI, MIDI stream
      {0, 0, 1,
       Presses(Keys({"down", "down", "down", "down", "down", "return", "escape"}))},  // ADPCM
  };
  for (const Case& c : cases) {
    PlayingPlayer player(3);
    CurrentBgm = &player;
    BgmMode = static_cast<int32_t>(c.mode);
    Settings.Bgm = c.mode;
    SoundAvailable = c.sound;
    MidiAvailable = c.midi;
    ASSERT_TRUE(Script(c.keys));
    BgmModeMenu(false);
    EXPECT_EQ(Settings.Bgm, c.mode) << c.mode;
    EXPECT_FALSE(player.released) << c.mode;
    EXPECT_TRUE(Plays.empty()) << c.mode;
    CloseAllWindows();
    Settle();
  }
}

TEST_F(SettingsScreenTest, TheSliderStoresAndAppliesEachConfirmedLevelFromOneToNine) {
  Settings.SEVolume = 5;
  // Up goes to the leftmost position; then right to the rightmost.
  ASSERT_TRUE(Script(Presses(Press(200, "up"), Press(400, "return"), Press(600, "down"),
                             Press(800, "return"), Press(1000, "left"), Press(1200, "escape"))));
  uint32_t levels_seen = 0;
  // Up and return confirm level 1 first, down and return then confirm 9, and left moves to 8,
  // which escape drops. The argument 2 selects the effects' slider.
  VolumeSliders(2, false);
  Settle();
  levels_seen = Settings.SEVolume;
  EXPECT_EQ(levels_seen, 9u) << "the last confirmed level; the move after it is not stored";
  // A confirmed level also reaches SeVolumeLevel, the level the effects' volumes are computed
  // from, and not just the setting.
  EXPECT_EQ(SeVolumeLevel, 9);
  EXPECT_EQ(ActiveWindow->x, 424);
  EXPECT_EQ(ActiveWindow->y, 372);
  EXPECT_FALSE(IsWindowOpen(ActiveWindow));

  ASSERT_TRUE(Script(Presses(Press(200, "up"), Press(400, "return"), Press(600, "escape"))));
  VolumeSliders(2, true);
  EXPECT_EQ(Settings.SEVolume, 1u) << "the leftmost position is level 1";
  EXPECT_EQ(SeVolumeLevel, 1);
  EXPECT_EQ(ActiveWindow->y, 132);
}

TEST_F(SettingsScreenTest, TheVolumeMenuOffersTheMusicVolumeOnlyForTheWavPlayer) {
  // Mode 2 is not the WAV player, so the first return opens nothing and the list stays. Down and
  // return open the effects' slider, right goes from 4 to 5, and the two escapes close slider and
  // list.
  Settings.Bgm = 2;
  Settings.BgmVolume = 4;
  Settings.SEVolume = 4;
  // The first entry is refused; the second opens the effects' slider.
  ASSERT_TRUE(Script(Presses(Press(200, "return"), Press(400, "down"), Press(600, "return"),
                             Press(800, "right"), Press(1000, "return"), Press(1200, "escape"),
                             Press(1400, "escape"))));
  VolumeMenu(false);
  EXPECT_EQ(Settings.SEVolume, 5u);
  EXPECT_EQ(Settings.BgmVolume, 4u);
}

TEST_F(SettingsScreenTest, DrawingPrecisionSetsTheSkipThenAsksThePresentModeWithoutCancel) {
  Settings.Frame = 0;
  Settings.Flip = 1;
  // Two downs set the skip to 2. The escape at 800 falls in the present-mode list, which ignores
  // it, and down then moves from the row for 1 to the row for 0: the rows run against the values
  // of Flip.
  ASSERT_TRUE(Script(Presses(Press(200, "down"), Press(400, "down"), Press(600, "return"),
                             Press(800, "escape"), Press(1000, "down"), Press(1200, "return"))));
  DrawingPrecisionMenu(false);
  Settle();
  EXPECT_EQ(Settings.Frame, 2u);
  EXPECT_EQ(Settings.Flip, 0u) << "同  期";
  EXPECT_EQ(ActiveWindow->x, 544);

  // One escape is the whole script. As the present-mode list cannot be cancelled, the call could
  // not end if cancelling the first list still led on to it.
  ASSERT_TRUE(Script(Press(200, "escape")));
  DrawingPrecisionMenu(true);
  EXPECT_EQ(Settings.Frame, 2u) << "cancel changes nothing";
  EXPECT_EQ(Settings.Flip, 0u);
}

// Off and CD audio can be chosen whatever device works.
TEST_F(SettingsScreenTest, OffAndCdAudioNeedNoDevice) {
  struct Case {
    uint32_t mode;
    ScriptLines keys;
    uint32_t chosen;
  };
  const Case cases[] = {
      {1, Keys({"up", "return"}), 0},
      {0, Keys({"down", "down", "down", "down", "return"}), 4},
  };
  SoundAvailable = 0;
  MidiAvailable = 0;
  for (const Case& c : cases) {
    PlayingPlayer player(-1);
    CurrentBgm = &player;
    BgmMode = static_cast<int32_t>(c.mode);
    Settings.Bgm = c.mode;
    ASSERT_TRUE(Script(c.keys));
    BgmModeMenu(false);
    EXPECT_EQ(Settings.Bgm, c.chosen) << "from mode " << c.mode;
    EXPECT_EQ(BgmMode, static_cast<int32_t>(c.chosen)) << "from mode " << c.mode;
    CloseAllWindows();
    CurrentBgm = &NullBgmPlayer;
    Settle();
  }
}

// From the system menu: the volume list at (312, 32); the music slider sets the player's volume
// at once and stores the music level alone.
TEST_F(SettingsScreenTest, TheMusicSliderSetsThePlayersVolumeAndStoresTheMusicLevel) {
  PlayingPlayer wave(5);
  CurrentBgm = &wave;
  BgmMode = 1;
  // The default mode is 1, so the music entry opens. Two lefts take the slider from 9 to 7, return
  // confirms, and the escapes close slider and list.
  ASSERT_TRUE(Script(Keys({"return", "left", "left", "return", "escape", "escape"})));
  VolumeMenu(true);
  EXPECT_EQ(wave.volume, 7);
  EXPECT_EQ(Settings.BgmVolume, 7u);
  EXPECT_EQ(Settings.SEVolume, 9u);
  EXPECT_EQ(Settings.BgmVolumeCD, 9u);
  ASSERT_NE(ActiveWindow, nullptr);
  EXPECT_EQ(ActiveWindow->x, 312);
  EXPECT_EQ(ActiveWindow->y, 32);
  CurrentBgm = &NullBgmPlayer;
}

// The skip list starts on "Frame", the present-mode list on "同  期" when "Flip" is 0.
TEST_F(SettingsScreenTest, TheDrawingMenusStartOnTheSettingsInForce) {
  for (uint32_t frame : {1u, 2u}) {
    Settings.Frame = frame;
    Settings.Flip = 0;
    // The script moves no cursor, so each list must start on the row of the setting in force.
    // Starting on the first row would turn Frame into 0 and Flip into 1.
    ASSERT_TRUE(Script(Keys({"return", "return"})));
    DrawingPrecisionMenu(false);
    EXPECT_EQ(Settings.Frame, frame);
    EXPECT_EQ(Settings.Flip, 0u);
    ASSERT_NE(ActiveWindow, nullptr);
    EXPECT_EQ(ActiveWindow->x, 544);
    EXPECT_EQ(ActiveWindow->y, 280);
    CloseAllWindows();
    Settle();
  }
  Settings.Flip = 1;
  ASSERT_TRUE(Script(Keys({"return", "return"})));
  DrawingPrecisionMenu(true);
  EXPECT_EQ(Settings.Flip, 1u) << "自  動";
  EXPECT_EQ(ActiveWindow->x, 440) << "opened from the system menu";
  EXPECT_EQ(ActiveWindow->y, 32);
}

// "BGM MIDIStream" is the widest mode name; no entry runs past the list's frame.
TEST_F(SettingsScreenTest, EveryMusicModeNameFitsItsList) {
  ASSERT_TRUE(Script(Press(200, "escape")));
  BgmModeMenu(false);
  ASSERT_NE(ActiveWindow, nullptr);
  EXPECT_EQ(ActiveWindow->x, 424);
  EXPECT_TRUE(TextsFitTheFrame(*ActiveWindow));
}

TEST_F(SettingsScreenTest, TheSwitchesStartOnTheirStateAndNeedTheirDeviceToTurnOn) {
  struct Case {
    void (*menu)();
    uint32_t* setting;
    uint8_t* device;
  };
  const Case cases[] = {{SeSwitchMenu, &Settings.SE, &SoundAvailable},
                        {JoystickMenu, &Settings.Joystick, &JoystickAvailable}};
  for (const Case& c : cases) {
    // Off, without the device: " 使用する" is refused.
    *c.setting = 0;
    *c.device = 0;
    // Up moves from the off row to the one above it. The refusal keeps the menu open, so the
    // script needs the escape to leave.
    ASSERT_TRUE(Script(Presses(Press(200, "up"), Press(400, "return"), Press(600, "escape"))));
    c.menu();
    Settle();
    EXPECT_EQ(*c.setting, 0u);
    // With the device: on, then off again from a cursor that starts on " 使用する".
    *c.device = 1;
    ASSERT_TRUE(Script(Presses(Press(200, "up"), Press(400, "return"))));
    c.menu();
    Settle();
    EXPECT_EQ(*c.setting, 1u);
    ASSERT_TRUE(Script(Presses(Press(200, "down"), Press(400, "return"))));
    c.menu();
    Settle();
    EXPECT_EQ(*c.setting, 0u);
    CloseAllWindows();
  }
}

}  // namespace
}  // namespace zr3
