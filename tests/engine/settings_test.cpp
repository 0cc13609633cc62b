/*
 * Checks how the global Settings record is loaded from and saved to the platform's value store,
 * and how held function keys change its frame setting. Most load tests follow one path: put values
 * under kKey, clear Settings so that nothing left in memory can pass for a loaded value, load,
 * then compare fields. Settings and the chosen store are process-wide, so both fixtures hold a
 * saved copy of the record and select the default store again when a test ends.
 */
#include "engine/settings.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend.h"
#include "platform/config_store.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "platform/posix/posix_util.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

using platform::StoredValue;
using platform::ValueType;

constexpr const char* kKey = "SOFTWARE\\DOVMAR\\ZR3_WIN";

// Least significant byte first, the order in which the store holds a dword: Le32(0x12345678) gives
// 78 56 34 12. Each cast keeps the low eight bits of its shifted value.
std::vector<uint8_t> Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// Each test starts with an empty store: choosing the default store again drops the values the
// headless backend keeps in memory.
class SettingsTest : public ::testing::Test {
  // Built with the fixture, so the copy is taken before SetUp or a test body touches Settings, and
  // destroyed after TearDown.
  SavedGlobal<SettingsRecord> saved_settings_{Settings};

 protected:
  void SetUp() override {
    platform::SetConfigFile("");
    ASSERT_TRUE(StartHeadless());
  }
  void TearDown() override {
    platform::StopBackend();
    platform::SetConfigFile("");
  }
};

TEST_F(SettingsTest, EmptyStoreLoadsTheDefaults) {
  // Clearing gives ten of the twelve checks their force; Joystick and Frame default to 0, which
  // the cleared record holds already.
  Settings = {};
  ASSERT_TRUE(LoadSettings());
  const uint32_t expected[12] = {1, 9, 9, 1, 9, 1, 1, 0, 1, 0, 1, 1};
  const uint32_t actual[12] = {Settings.Bgm,         Settings.BgmVolume, Settings.BgmVolumeCD,
                               Settings.SE,          Settings.SEVolume,  Settings.DirectSound,
                               Settings.DirectInput, Settings.Joystick,  Settings.Video,
                               Settings.Frame,       Settings.Flip,      Settings.Surface};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(actual[i], expected[i]) << "setting " << i;
}

TEST_F(SettingsTest, LoadTakesOnlyFourByteDwordOrNoneValues) {
  struct Case {
    const char* name;
    ValueType type;
    std::vector<uint8_t> bytes;
    // A pointer to member lets one loop check whichever field the stored name belongs to.
    uint32_t SettingsRecord::*field;
    uint32_t expected;
  };
  // The rejected binary and wrongly sized values hold 2, a valid music back end other than the
  // default 1, so taking one by mistake would show as 2. For the volumes the default and the
  // highest level are both 9.
  const Case cases[] = {
      {"BGM", ValueType::Dword, Le32(3), &SettingsRecord::Bgm, 3},
      {"BGM", ValueType::None, Le32(2), &SettingsRecord::Bgm, 2},
      {"BGM", ValueType::Binary, Le32(2), &SettingsRecord::Bgm, 1},
      {"BGM", ValueType::String, {'2', '2', '2', '2'}, &SettingsRecord::Bgm, 1},
      {"BGM", ValueType::Dword, {2, 0}, &SettingsRecord::Bgm, 1},
      {"BGM", ValueType::Dword, {2, 0, 0, 0, 0}, &SettingsRecord::Bgm, 1},
      // Music back ends are 0 to 5: any other takes the default.
      {"BGM", ValueType::Dword, Le32(0), &SettingsRecord::Bgm, 0},
      {"BGM", ValueType::Dword, Le32(5), &SettingsRecord::Bgm, 5},
      {"BGM", ValueType::Dword, Le32(6), &SettingsRecord::Bgm, 1},
      {"BGM", ValueType::Dword, Le32(0xFFFFFFFF), &SettingsRecord::Bgm, 1},
      {"Joystick", ValueType::Dword, Le32(1), &SettingsRecord::Joystick, 1},
      {"Surface", ValueType::Dword, Le32(0), &SettingsRecord::Surface, 0},
      {"Video", ValueType::Dword, Le32(0x12345678), &SettingsRecord::Video, 0x12345678},
      // Volume levels above 9 would index past a ten-entry table.
      {"BgmVolume", ValueType::Dword, Le32(10), &SettingsRecord::BgmVolume, 9},
      {"BgmVolumeCD", ValueType::Dword, Le32(0xFFFFFFFF), &SettingsRecord::BgmVolumeCD, 9},
      {"SEVolume", ValueType::Dword, Le32(200), &SettingsRecord::SEVolume, 9},
      {"SEVolume", ValueType::Dword, Le32(0), &SettingsRecord::SEVolume, 0},
      {"BgmVolume", ValueType::Dword, Le32(9), &SettingsRecord::BgmVolume, 9},
  };
  for (const Case& c : cases) {
    InitSettings();
    SaveSettings();  // every value back to its default
    ASSERT_TRUE(platform::WriteValue(kKey, c.name, StoredValue{c.type, c.bytes}));
    // InitSettings has just filled the record with defaults; without clearing, a load that did
    // nothing would still match the cases that expect one.
    Settings = {};
    LoadSettings();
    EXPECT_EQ(Settings.*c.field, c.expected) << c.name << " type " << static_cast<int>(c.type);
  }
}

// Saving does not check ranges, so 9 and 12 reach the store as they are, and it is the load that
// replaces them. The whole captured text is compared, so the order of the lines counts, and so
// would any extra output.
TEST_F(SettingsTest, AValueOutOfRangeIsNamedWithTheOneUsed) {
  InitSettings();
  Settings.Bgm = 9;
  Settings.SEVolume = 12;
  SaveSettings();
  testing::internal::CaptureStderr();
  LoadSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: the setting BGM=9 is out of range; 1 is used\n"
            "zr3: the setting SEVolume=12 is out of range; 9 is used\n");
  // This capture spans the save as well as the load: a full round of defaults must print nothing.
  testing::internal::CaptureStderr();
  InitSettings();
  SaveSettings();
  LoadSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the defaults are in range";
}

// Flip is stored as 0, unlike its default 1, so a reset can be seen. A stored frame of 2 leaves
// the pair at 2 and 0, while 3 turns it into the defaults 0 and 1.
TEST_F(SettingsTest, FrameOutsideZeroToTwoResetsFrameAndFlip) {
  struct Case {
    uint32_t stored_frame;
    uint32_t frame;
    uint32_t flip;
  };
  const Case cases[] = {{2, 2, 0}, {0, 0, 0}, {3, 0, 1}, {0xFFFFFFFF, 0, 1}};
  for (const Case& c : cases) {
    InitSettings();
    Settings.Frame = c.stored_frame;
    Settings.Flip = 0;
    SaveSettings();
    Settings = {};
    LoadSettings();
    EXPECT_EQ(Settings.Frame, c.frame) << "stored " << c.stored_frame;
    EXPECT_EQ(Settings.Flip, c.flip) << "stored " << c.stored_frame;
  }
}

TEST_F(SettingsTest, SaveWritesTwelveDwords) {
  // The values follow the order of the record's fields and the names below list the same order, so
  // name i must hold 101 + i: Video, at index 8, holds 109. Two swapped names would show up at
  // once.
  Settings = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112};
  SaveSettings();
  const char* names[12] = {"BGM",      "BgmVolume",   "BgmVolumeCD", "SE",
                           "SEVolume", "DirectSound", "DirectInput", "Joystick",
                           "Video",    "Frame",       "Flip",        "Surface"};
  for (uint32_t i = 0; i < 12; ++i) {
    const std::optional<StoredValue> value = platform::ReadValue(kKey, names[i]);
    // Stops the test before a missing value is dereferenced.
    ASSERT_TRUE(value.has_value()) << names[i];
    EXPECT_EQ(value->type, ValueType::Dword) << names[i];
    EXPECT_EQ(value->bytes, Le32(101 + i)) << names[i];
  }
}

class SettingsFileTest : public TempDirTest {
  SavedGlobal<SettingsRecord> saved_settings_{Settings};

 protected:
  void TearDown() override {
    // The default store is selected before the base fixture's own teardown, so that the store no
    // longer points at a file in its directory.
    platform::SetConfigFile("");
    TempDirTest::TearDown();
  }
};

TEST_F(SettingsFileTest, SaveIsOneReplacementOfTheFile) {
  // Static so that a lambda without captures can reach it, and zeroed here because a static keeps
  // its value when the test is repeated in one process.
  static int replacements;
  replacements = 0;
  platform::posix::before_replace_rename = [](const std::string&) { ++replacements; };
  platform::SetConfigFile(At("config.txt"));
  Settings = {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112};
  SaveSettings();
  // One write per value would have counted twelve.
  EXPECT_EQ(replacements, 1);
  // The hook is global and would go on counting in later tests.
  platform::posix::before_replace_rename = nullptr;

  platform::SetConfigFile(At("config.txt"));  // a fresh load
  Settings = {};
  LoadSettings();
  EXPECT_EQ(Settings.Bgm, 1u);  // 101 names no music back end: the default
  EXPECT_EQ(Settings.Video, 109u);
  EXPECT_EQ(Settings.Surface, 112u);
  EXPECT_EQ(Settings.SEVolume, 9u);  // 105, clamped
}

TEST_F(SettingsTest, FunctionKeysSetFrameAndF3Wins) {
  using platform::Key;
  struct Case {
    std::vector<Key> held;
    uint32_t frame;
  };
  // F1, F2 and F3 set 0, 1 and 2. With two keys held the higher one wins, whatever the order of
  // pressing: F3 then F1 still gives 2.
  const Case cases[] = {
      {{}, 7},        {{Key::F1}, 0},          {{Key::F2}, 1},
      {{Key::F3}, 2}, {{Key::F1, Key::F2}, 1}, {{Key::F3, Key::F1}, 2},
  };
  for (const Case& c : cases) {
    for (Key k : c.held)
      platform::headless::InjectEvent({.type = platform::EventType::KeyDown, .key = k});
    // No key sets 7, so finding it again proves that the poll leaves Frame alone when nothing is
    // held.
    Settings.Frame = 7;
    PollFrameSkipKeys();
    EXPECT_EQ(Settings.Frame, c.frame) << c.held.size() << " keys";
    // Injected keys stay down until released; F3 left held would decide the cases after it.
    for (Key k : c.held)
      platform::headless::InjectEvent({.type = platform::EventType::KeyUp, .key = k});
  }
}

}  // namespace
}  // namespace zr3
