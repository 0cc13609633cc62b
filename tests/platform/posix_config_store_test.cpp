#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/config_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/headless_backend.h"

namespace {

using platform::StoredValue;
using platform::ValueType;

constexpr const char* kKey = "SOFTWARE\\DOVMAR\\ZR3_WIN";

class ConfigStore : public TempDirTest {};

// One value of each type, with sizes the settings loader must tell apart.
const std::vector<std::pair<std::string, StoredValue>> kSamples = {
    {"BGM", {ValueType::Dword, {1, 0, 0, 0}}},
    {"Frame", {ValueType::None, {2, 0, 0, 0}}},
    {"Flip", {ValueType::Binary, {0, 0, 0, 0}}},
    {"Short", {ValueType::Dword, {7, 0}}},
    {"Empty", {ValueType::Binary, {}}},
    {"Path", {ValueType::String, {'C', ':', '\\', 'x', ' ', 'y'}}},
};

void ExpectSamples() {
  for (const auto& [name, value] : kSamples) {
    auto back = platform::ReadValue(kKey, name);
    ASSERT_TRUE(back.has_value()) << name;
    EXPECT_EQ(back->type, value.type) << name;
    EXPECT_EQ(back->bytes, value.bytes) << name;
  }
}

TEST_F(ConfigStore, HeadlessKeepsTypedValuesInMemoryAndIgnoresCase) {
  ASSERT_TRUE(StartHeadless());
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  for (const auto& [name, value] : kSamples) EXPECT_TRUE(platform::WriteValue(kKey, name, value));
  ExpectSamples();

  auto bgm = platform::ReadValue("software\\dovmar\\zr3_win", "bgm");
  ASSERT_TRUE(bgm.has_value());
  EXPECT_EQ(bgm->bytes, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(platform::ReadValue(kKey, "Missing"), std::nullopt);
  EXPECT_EQ(platform::ReadValue("SOFTWARE\\OTHER", "BGM"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(At("zr3")));
  platform::StopBackend();
}

TEST_F(ConfigStore, WindowedBackendUsesTheUserConfigDirectory) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  platform::BackendOptions options;
  std::string error;
  ASSERT_TRUE(platform::StartBackend(options, &error)) << error;
  struct Case {
    const char* xdg_config_home;  // relative values are ignored, as the XDG rules say
    std::string expected_file;
  } cases[] = {
      {dir_.c_str(), At("zr3/config.txt")},
      {"relative/config", At("home/.config/zr3/config.txt")},
  };
  setenv("HOME", At("home").c_str(), 1);
  for (const Case& c : cases) {
    setenv("XDG_CONFIG_HOME", c.xdg_config_home, 1);
    EXPECT_TRUE(platform::WriteValue(kKey, "BGM", kSamples[0].second));
    EXPECT_NE(ReadText(c.expected_file.substr(dir_.size())).find("\tBGM\tdword\t01000000"),
              std::string::npos)
        << c.expected_file;
  }
  platform::StopBackend();
}

TEST_F(ConfigStore, FilePersistsAcrossReloadAsReadableLines) {
  platform::SetConfigFile(At("zr3/config.txt"));  // the directory does not exist yet
  EXPECT_EQ(platform::ReadValue(kKey, "BGM"), std::nullopt);
  EXPECT_TRUE(platform::WriteValue(kKey, "BGM", {ValueType::Dword, {9, 9, 9, 9}}));
  for (const auto& [name, value] : kSamples) EXPECT_TRUE(platform::WriteValue(kKey, name, value));
  EXPECT_TRUE(platform::WriteValue("software\\dovmar\\zr3_win", "bgm", kSamples[0].second));

  platform::SetConfigFile(At("zr3/config.txt"));
  ExpectSamples();

  std::string text = ReadText("zr3/config.txt");
  EXPECT_NE(text.find("SOFTWARE\\DOVMAR\\ZR3_WIN\tBGM\tdword\t01000000\n"), std::string::npos);
  EXPECT_NE(text.find("\tEmpty\tbinary\t\n"), std::string::npos);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(At("zr3"))) {
    EXPECT_EQ(entry.path().filename(), "config.txt");  // no temporary file left behind
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(ConfigStore, DamagedLinesAreSkippedWithAMessage) {
  WriteText("config.txt",
            "# comment\n"
            "K\tGood\tdword\t05000000\n"
            "K\tNoBytes\tdword\n"
            "K\tBadType\tqword\t05000000\n"
            "K\tOddHex\tdword\t0500000\n"
            "K\tNotHex\tbinary\tzz\n"
            "K\tExtra\tdword\t05000000\textra\n"
            "\n"
            "K\tLast\tstring\t6869\r\n");
  platform::SetConfigFile(At("config.txt"));
  testing::internal::CaptureStderr();
  auto good = platform::ReadValue("K", "Good");
  std::string messages = testing::internal::GetCapturedStderr();

  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->bytes, (std::vector<uint8_t>{5, 0, 0, 0}));
  auto last = platform::ReadValue("K", "Last");
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->type, ValueType::String);
  EXPECT_EQ(last->bytes, (std::vector<uint8_t>{'h', 'i'}));
  for (const char* name : {"NoBytes", "BadType", "OddHex", "NotHex", "Extra"}) {
    EXPECT_EQ(platform::ReadValue("K", name), std::nullopt) << name;
  }
  for (const char* line : {"line 3:", "line 4:", "line 5:", "line 6:", "line 7:"}) {
    EXPECT_NE(messages.find(line), std::string::npos) << line << " in " << messages;
  }
  EXPECT_EQ(messages.find("line 2:"), std::string::npos);
}

TEST_F(ConfigStore, WriteFailuresAndUnstorableNamesAreRefused) {
  WriteText("blocker", "a file where a directory should be");
  platform::SetConfigFile(At("blocker/config.txt"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::WriteValue(kKey, "BGM", kSamples[0].second));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);

  platform::SetConfigFile(At("config.txt"));
  EXPECT_TRUE(platform::WriteValue(kKey, "BGM", kSamples[0].second));
  EXPECT_FALSE(platform::WriteValue(kKey, "Bad\tName", kSamples[0].second));
  EXPECT_FALSE(platform::WriteValue("Bad\nKey", "BGM", kSamples[0].second));
  platform::SetConfigFile(At("config.txt"));
  EXPECT_TRUE(platform::ReadValue(kKey, "BGM").has_value());
}

}  // namespace
