/*
 * The tests drive the typed settings store in its three homes: memory under the headless backend,
 * the user's configuration directory under the windowed one, and a file named by SetConfigFile.
 * File tests mostly write, call SetConfigFile again with the same path, and read; the second call
 * forces a fresh load, so the read proves what is on disk rather than what is in memory. Messages
 * are checked by capturing stderr around the read or write that loads the file. The last tests set
 * a process-wide hook that runs just before the new file is renamed over the old one.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/config_store.h"
#include "platform/posix/posix_util.h"
#include "tests/support/child_process.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_environment.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::StoredValue;
using platform::ValueType;

// The key column is stored with its backslashes single, whereas a backslash inside a text value is
// doubled.
constexpr const char* kKey = "SOFTWARE\\DOVMAR\\ZR3_WIN";

// The configuration file chosen and the environment that places it, put back when a test ends.
class ConfigStore : public TempDirTest {
  // As members these live from before SetUp until after TearDown, so a test body may call setenv
  // freely.
  zr3::SavedVariable saved_home_{"HOME"};
  zr3::SavedVariable saved_config_home_{"XDG_CONFIG_HOME"};

 protected:
  // An empty path takes back any explicit choice, so where values go depends on the backend and
  // the environment until a test names a file.
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetConfigFile("");
  }
  void TearDown() override {
    // The store lets go of its path under the temporary directory before the base class tears
    // down.
    platform::SetConfigFile("");
    TempDirTest::TearDown();
  }
};

// One value of each type, with sizes the settings loader must tell apart.
const std::vector<std::pair<std::string, StoredValue>> kSamples = {
    {"BGM", {ValueType::Dword, {1, 0, 0, 0}}},
    {"Frame", {ValueType::None, {2, 0, 0, 0}}},
    {"Flip", {ValueType::Binary, {0, 0, 0, 0}}},
    {"Short", {ValueType::Dword, {7, 0}}},
    {"Empty", {ValueType::Binary, {}}},
    {"Path", {ValueType::String, {'C', ':', '\\', 'x', ' ', 'y'}}},
    {"Odd", {ValueType::String, {'/', 0xE3, 0x81, 0x82, '\t', 0, '\\', 'x', '4', '1'}}},
};

// A missing value ends only this helper, because ASSERT returns from the function it stands in;
// the calling test carries on. Type and bytes are compared apart: Frame has four bytes like a
// Dword but must stay None, and Short must come back as a Dword of two bytes, not widened to four.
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
  // If the headless store did write a file, it would land in this directory as zr3, which the
  // check near the end of the test looks for.
  setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
  for (const auto& [name, value] : kSamples) EXPECT_TRUE(platform::WriteValue(kKey, name, value));
  ExpectSamples();

  // Key and name are both spelled differently from the write, so both lookups have to ignore case.
  auto bgm = platform::ReadValue("software\\dovmar\\zr3_win", "bgm");
  ASSERT_TRUE(bgm.has_value());
  EXPECT_EQ(bgm->bytes, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(platform::ReadValue(kKey, "Missing"), std::nullopt);
  EXPECT_EQ(platform::ReadValue("SOFTWARE\\OTHER", "BGM"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(At("zr3")));
  platform::StopBackend();
}

// The backend is started once and the variable changes between the cases, so the place of the file
// has to be worked out again for the second write, not remembered from the first.
TEST_F(ConfigStore, WindowedBackendUsesTheUserConfigDirectory) {
  // The final 0 keeps a video driver already set in the environment; otherwise the dummy one
  // spares the test a display.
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
  // HOME is set for both cases, so the first also shows that an absolute XDG_CONFIG_HOME wins over
  // it.
  setenv("HOME", At("home").c_str(), 1);
  for (const Case& c : cases) {
    setenv("XDG_CONFIG_HOME", c.xdg_config_home, 1);
    EXPECT_TRUE(platform::WriteValue(kKey, "BGM", kSamples[0].second));
    // ReadText takes a name relative to dir_, which ends in a slash, so cutting that prefix leaves
    // for example zr3/config.txt. The value 1 is stored as the bytes 1, 0, 0, 0 and written in
    // that order as 01000000.
    EXPECT_NE(ReadText(c.expected_file.substr(dir_.size())).find("\tBGM\tdword\t01000000"),
              std::string::npos)
        << c.expected_file;
  }
  platform::StopBackend();
}

TEST_F(ConfigStore, FilePersistsAcrossReloadAsReadableLines) {
  platform::SetConfigFile(At("zr3/config.txt"));  // the directory does not exist yet
  EXPECT_EQ(platform::ReadValue(kKey, "BGM"), std::nullopt);
  // A first value of nines makes the loop below overwrite an existing entry instead of adding one.
  EXPECT_TRUE(platform::WriteValue(kKey, "BGM", {ValueType::Dword, {9, 9, 9, 9}}));
  for (const auto& [name, value] : kSamples) EXPECT_TRUE(platform::WriteValue(kKey, name, value));
  // This spelling must find the existing entry; the text check below expects the line to keep the
  // spelling of the first write.
  EXPECT_TRUE(platform::WriteValue("software\\dovmar\\zr3_win", "bgm", kSamples[0].second));

  platform::SetConfigFile(At("zr3/config.txt"));
  ExpectSamples();

  std::string text = ReadText("zr3/config.txt");
  EXPECT_NE(text.find("SOFTWARE\\DOVMAR\\ZR3_WIN\tBGM\tdword\t01000000\n"), std::string::npos);
  // An empty value keeps its last tab. Without that tab the line has too few columns and counts as
  // damaged, as the NoBytes line in the next test does.
  EXPECT_NE(text.find("\tEmpty\tbinary\t\n"), std::string::npos);
  // Strings read as text; bytes a line cannot hold are escaped.
  EXPECT_NE(text.find("\tPath\ttext\tC:\\\\x y\n"), std::string::npos) << text;
  // The UTF-8 bytes pass through as they are, while tab and NUL become \x09 and \x00. The value's
  // own backslash is doubled, so the four characters \x41 come back as themselves and not as the
  // letter A.
  EXPECT_NE(text.find("\tOdd\ttext\t/\xE3\x81\x82\\x09\\x00\\\\x41\n"), std::string::npos) << text;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(At("zr3"))) {
    EXPECT_EQ(entry.path().filename(), "config.txt");  // no temporary file left behind
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST_F(ConfigStore, DamagedLinesAreSkippedWithAMessage) {
  // Comment and blank lines count towards the line numbers but are not damaged, so the five bad
  // lines are 3 to 7. The last line also checks that a string may be given in hex, 6869 for "hi",
  // and that a carriage return before the line break is dropped.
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
  // The capture starts after SetConfigFile, so the message is expected from this read: naming a
  // file does not load it yet.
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
  EXPECT_EQ(messages, "zr3: settings file " + At("config.txt") +
                          ": damaged settings skipped on lines 3, 4, 5, 6, 7\n");

  // A file of junk: one line, however many damaged lines.
  std::string junk = "K\tGood\tdword\t05000000\n";
  for (int i = 0; i < 4010; ++i) junk += "junk " + std::to_string(i) + "\n";
  WriteText("config.txt", junk);
  platform::SetConfigFile(At("config.txt"));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(platform::ReadValue("K", "Good").has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: settings file " + At("config.txt") +
                ": damaged settings skipped on lines 2, 3, 4, 5, 6 and 4005 more\n");

  // Bad escapes in a text value: damaged too; a lone line says so in the singular.
  WriteText("config.txt", "K\tA\ttext\tC:\\q\nK\tB\ttext\ta\\x4\nK\tC\ttext\ta\\x41\\\\\n");
  platform::SetConfigFile(At("config.txt"));
  testing::internal::CaptureStderr();
  auto c = platform::ReadValue("K", "C");
  ASSERT_TRUE(c.has_value());
  EXPECT_EQ(c->bytes, (std::vector<uint8_t>{'a', 'A', '\\'}));
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "zr3: settings file " + At("config.txt") + ": damaged settings skipped on lines 1, 2\n");
  WriteText("config.txt", "K\tA\tdword\n");
  platform::SetConfigFile(At("config.txt"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::ReadValue("K", "A").has_value());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: settings file " + At("config.txt") + ": damaged settings skipped on line 1\n");
}

// Saving over damaged lines keeps the whole file aside once and saves the rest, so neither the
// player's changes nor what the lines held are lost.
TEST_F(ConfigStore, SavingOverDamagedLinesKeepsTheFileAsideAndGoesOn) {
  const std::string damaged = "K\tKept\tdword\t05000000\nK\tBroken\tdword\n";
  WriteText("config.txt", damaged);
  // The plain .damaged name is already taken, so the copy has to move on to .damaged-1 and leave
  // the earlier one alone.
  WriteText("config.txt.damaged", "an earlier copy");
  platform::SetConfigFile(At("config.txt"));
  testing::internal::CaptureStderr();
  // This write is the first use of the file, so it has to load it, find the damage, put the copy
  // aside and save, all under one message.
  EXPECT_TRUE(platform::WriteValue("K", "New", {ValueType::Dword, {1, 2, 3, 4}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: settings file " + At("config.txt") +
                " has a damaged setting on line 2; it is kept as " + At("config.txt.damaged-1") +
                " and the settings are saved without the damaged lines\n");
  EXPECT_EQ(ReadText("config.txt.damaged-1"), damaged);
  EXPECT_EQ(ReadText("config.txt.damaged"), "an earlier copy");

  testing::internal::CaptureStderr();
  EXPECT_TRUE(platform::WriteValue("K", "Later", {ValueType::Dword, {5, 6, 7, 8}}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the damaged lines are gone";
  // The reload shows that the good line next to the damaged one reached the new file along with
  // both later values.
  platform::SetConfigFile(At("config.txt"));
  for (const char* name : {"Kept", "New", "Later"}) {
    EXPECT_TRUE(platform::ReadValue("K", name).has_value()) << name;
  }
}

TEST_F(ConfigStore, WriteFailuresAndUnstorableNamesAreRefused) {
  // A regular file stands where the parent directory would have to be created, so the write fails
  // whatever the user's permissions, even for root.
  WriteText("blocker", "a file where a directory should be");
  platform::SetConfigFile(At("blocker/config.txt"));
  testing::internal::CaptureStderr();
  EXPECT_FALSE(platform::WriteValue(kKey, "BGM", kSamples[0].second));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write"), std::string::npos);

  platform::SetConfigFile(At("config.txt"));
  EXPECT_TRUE(platform::WriteValue(kKey, "BGM", kSamples[0].second));
  // Tab separates columns and a line break ends an entry, so a name or key holding one could not
  // be read back.
  EXPECT_FALSE(platform::WriteValue(kKey, "Bad\tName", kSamples[0].second));
  EXPECT_FALSE(platform::WriteValue("Bad\nKey", "BGM", kSamples[0].second));
  platform::SetConfigFile(At("config.txt"));
  EXPECT_TRUE(platform::ReadValue(kKey, "BGM").has_value());
}

// The bytes of a comment line of exactly length bytes, its line break included.
std::string CommentLine(size_t length) {
  // The # and the line break take two bytes. A length below 2 would wrap the unsigned subtraction
  // and make the string constructor throw.
  return "#" + std::string(length - 2, 'x') + "\n";
}

// Each case writes one value over a prepared file, then loads afresh and looks for both the old
// value and the new. A refused write must say why and leave a text file byte for byte as it was.
TEST_F(ConfigStore, HostileNamesAndFilesLoseNothing) {
  const std::string kept = "K\tKept\tdword\t05000000\n";
  const size_t limit = platform::kMaxConfigFileBytes;
  enum class Kind : uint8_t { Text, Unreadable, Directory, Fifo };
  struct Case {
    const char* what;
    Kind kind;
    bool written;
    bool kept_readable;  // K/Kept reads back after a fresh load
    std::string text;    // the file before the write
    std::string key;
    std::string name;
  };
  // A # is refused at the start of a key, where the line would read as a comment, but is harmless
  // in a name, which never starts a line. The kept line is 22 bytes, so a comment line of limit -
  // 22 brings the file exactly to the limit, and one more byte puts it over. The NUL case gives
  // its length because a plain literal would stop at the NUL.
  const Case cases[] = {
      {"comment-like key", Kind::Text, false, true, kept, "#K", "New"},
      {"hash in the name", Kind::Text, true, true, kept, "K", "#New"},
      {"NUL in the name", Kind::Text, false, true, kept, "K", std::string("Ne\0w", 4)},
      {"line break in the key", Kind::Text, false, true, kept, "K\r", "New"},
      {"unreadable file", Kind::Unreadable, false, false, kept, "K", "New"},
      {"directory in its place", Kind::Directory, false, false, "", "K", "New"},
      {"FIFO in its place", Kind::Fifo, false, false, "", "K", "New"},
      {"one byte over the limit", Kind::Text, false, false,
       kept + CommentLine(limit - kept.size() + 1), "K", "New"},
      {"exactly at the limit", Kind::Text, true, true, kept + CommentLine(limit - kept.size()), "K",
       "New"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    if (c.kind == Kind::Unreadable && geteuid() == 0) continue;  // root reads every file
    // A directory for each case keeps one case's file or FIFO out of the next one's way.
    const std::string name = "case" + std::to_string(i) + "/config.txt";
    const std::string path = At(name);
    if (c.kind == Kind::Directory) {
      std::filesystem::create_directories(path);
    } else if (c.kind == Kind::Fifo) {
      std::filesystem::create_directories(At("case" + std::to_string(i)));
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else {
      WriteText(name, c.text);
      // Mode 0200 lets the owner write but not read, so the store cannot know what it would be
      // replacing.
      if (c.kind == Kind::Unreadable) chmod(path.c_str(), 0200);
    }

    platform::SetConfigFile(path);
    testing::internal::CaptureStderr();
    const bool written = platform::WriteValue(c.key, c.name, {ValueType::Dword, {1, 2, 3, 4}});
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_EQ(written, c.written) << c.what;
    // A message is due exactly when the write is refused; success is silent.
    EXPECT_EQ(message.empty(), c.written) << c.what << ": " << message;
    if (c.kind == Kind::Unreadable) chmod(path.c_str(), 0600);
    if (!c.written && c.kind == Kind::Text) {
      EXPECT_EQ(ReadText(name), c.text) << c.what;
    }

    platform::SetConfigFile(path);  // a fresh load
    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ReadValue("K", "Kept").has_value(), c.kept_readable) << c.what;
    EXPECT_EQ(platform::ReadValue(c.key, c.name).has_value(), c.written) << c.what;
    // The text is not checked, but the capture has to be ended: GoogleTest allows only one stderr
    // capture at a time.
    testing::internal::GetCapturedStderr();
  }
}

TEST_F(ConfigStore, ACrashBetweenTemporaryFileAndRenameLosesNothing) {
  WriteText("config.txt", "K\tKept\tdword\t05000000\n");
  const std::string before = ReadText("config.txt");
  platform::SetConfigFile(At("config.txt"));
  const int status = InChild([] {
    // The hook is set inside the child, so the parent's own writes below are unaffected. _exit
    // runs no destructors, so nothing tidies the temporary file away, as in a real crash.
    platform::posix::before_replace_rename = [](const std::string&) { _exit(7); };
    platform::WriteValue("K", "New", {ValueType::Dword, {1, 0, 0, 0}});
    return 0;
  });
  // The child returns 0 if the hook never runs, so 7 proves that the write got as far as the
  // rename.
  ASSERT_EQ(status, 7) << "the child stopped where a crash would";
  EXPECT_EQ(ReadText("config.txt"), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2)
      << "the crashed writer's temporary file is there";

  platform::SetConfigFile(At("config.txt"));
  EXPECT_EQ(platform::ReadValue("K", "New"), std::nullopt);
  // A stale temporary file must neither block this write nor be taken for settings; the directory
  // count below shows it is gone.
  EXPECT_TRUE(platform::WriteValue("K", "Other", {ValueType::Dword, {2, 0, 0, 0}}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1)
      << "the next writer removed it";
  platform::SetConfigFile(At("config.txt"));
  EXPECT_TRUE(platform::ReadValue("K", "Kept").has_value());
  EXPECT_TRUE(platform::ReadValue("K", "Other").has_value());
}

TEST_F(ConfigStore, OneReplacementForSeveralValuesKeepingTheFileMode) {
  // The hook here is a lambda without captures, which can still reach a static local. The count is
  // set back to zero separately, since a static keeps its value if the test is repeated in one
  // process.
  static int replacements;
  replacements = 0;
  platform::posix::before_replace_rename = [](const std::string&) { ++replacements; };
  // With this fixed mask, ordinary creation modes would give 0644 and 0755, so the 0600 and 0700
  // expected below must come from the store.
  const mode_t old_umask = umask(022);
  platform::SetConfigFile(At("new/config.txt"));
  EXPECT_TRUE(platform::WriteValues(
      kKey, {{"A", kSamples[0].second}, {"B", kSamples[1].second}, {"C", kSamples[2].second}}));
  EXPECT_EQ(replacements, 1);
  struct stat st;
  ASSERT_EQ(stat(At("new/config.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "a new settings file is private";
  ASSERT_EQ(stat(At("new").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);

  // 0640 is neither the mode of a new settings file nor the usual default, so finding it
  // afterwards means it was carried over from the old file.
  chmod(At("new/config.txt").c_str(), 0640);
  EXPECT_TRUE(platform::WriteValue(kKey, "D", kSamples[3].second));
  ASSERT_EQ(stat(At("new/config.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the old file's mode stays";
  umask(old_umask);

  // Refused together: nothing of a write with one bad name is stored.
  EXPECT_FALSE(
      platform::WriteValues(kKey, {{"E", kSamples[0].second}, {"F\n", kSamples[0].second}}));
  // One replacement for the group of three and one for D; the refused group never reached a
  // rename.
  EXPECT_EQ(replacements, 2);
  platform::SetConfigFile(At("new/config.txt"));
  for (const char* name : {"A", "B", "C", "D"}) {
    EXPECT_TRUE(platform::ReadValue(kKey, name).has_value()) << name;
  }
  // E was a valid name, dropped only because it shared a call with a bad one.
  EXPECT_EQ(platform::ReadValue(kKey, "E"), std::nullopt);
  // The hook is global and would otherwise run in later tests' writes too.
  platform::posix::before_replace_rename = nullptr;
}

}  // namespace
