/*
 * Checks the single-instance lock against real directories, permissions and child processes, and
 * then the environment, local time and input method calls. The fixture lays out save directories
 * and points the XDG variables at its own tree. The lock tests acquire in this process, then
 * either probe from a child or look at which directory gained a file, and release before the next
 * step. Where the lock file goes depends on who can change the save directory and the runtime
 * directory, so the tests vary modes, owners and XDG_RUNTIME_DIR.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class System : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The sub directory must exist for "data/sub/../" to resolve to data.
    fs::create_directories(At("data/sub"));
    fs::create_directories(At("other"));
    // Save directories that others may change: the lock goes to the runtime directory.
    chmod(At("data").c_str(), 0775);
    chmod(At("other").c_str(), 0775);
    fs::create_directories(At("run"));
    // chmod sets the exact bits, whereas the mode of a newly created directory depends on the
    // umask.
    chmod(At("run").c_str(), 0700);
    // The environment belongs to the process and outlives a test, so both variables are
    // overwritten here for each test, whatever the one before left.
    setenv("XDG_RUNTIME_DIR", At("run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", At("config").c_str(), 1);
  }

  // The files in dir ("" when dir does not exist).
  std::vector<std::string> Files(const std::string& dir) const {
    std::vector<std::string> names;
    // directory_iterator throws on a missing directory, and some callers ask about one that may
    // not have been created.
    if (!fs::exists(At(dir))) return names;
    for (const auto& entry : fs::directory_iterator(At(dir))) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(System, SecondProcessOnTheSameDataDirectoryIsRefused) {
  ASSERT_TRUE(platform::AcquireSingleInstance(At("data")));
  // Each bit of the result stands for one directory acquired. 4 means that both spellings of data
  // were refused and only other was free.
  int child = InChild([this] {
    int acquired = 0;
    if (platform::AcquireSingleInstance(At("data"))) acquired |= 1;
    if (platform::AcquireSingleInstance(At("data/sub/../"))) acquired |= 2;  // same directory
    if (platform::AcquireSingleInstance(At("other"))) acquired |= 4;
    platform::ReleaseSingleInstance();  // _exit below skips the removal at exit
    return acquired;
  });
  EXPECT_EQ(child, 4);
  EXPECT_EQ(Files("run").size(), 1u);  // the lock file lives there; the child left it alone

  platform::ReleaseSingleInstance();
  EXPECT_TRUE(Files("run").empty());
  // After the release a new process can take the same directory.
  EXPECT_EQ(InChild([this] { return platform::AcquireSingleInstance(At("data")) ? 1 : 0; }), 1);
}

// A save directory that is the user's alone holds the lock itself, so copies of the game with
// other runtime directories still meet it.
TEST_F(System, APrivateSaveDirectoryHoldsTheLockWhateverTheRuntimeDirectory) {
  fs::create_directories(At("saves/sub"));
  chmod(At("saves").c_str(), 0700);
  ASSERT_TRUE(platform::AcquireSingleInstance(At("saves")));
  EXPECT_TRUE(fs::exists(At("saves/zr3.lock")));
  EXPECT_TRUE(Files("run").empty());
  fs::create_directories(At("run2"));
  chmod(At("run2").c_str(), 0700);
  // Changed while this process holds the lock. A lock placed by runtime directory would find run2
  // empty and let the child in; the result 0 shows that both spellings of saves were refused.
  setenv("XDG_RUNTIME_DIR", At("run2").c_str(), 1);
  const int child = InChild([this] {
    int acquired = 0;
    if (platform::AcquireSingleInstance(At("saves"))) acquired |= 1;
    if (platform::AcquireSingleInstance(At("saves/sub/.."))) acquired |= 2;
    platform::ReleaseSingleInstance();
    return acquired;
  });
  EXPECT_EQ(child, 0);
  platform::ReleaseSingleInstance();
  EXPECT_FALSE(fs::exists(At("saves/zr3.lock")));
}

TEST_F(System, LockLivesOnlyInADirectoryThatNoOneElseCanChange) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    const char* runtime;  // XDG_RUNTIME_DIR, nullptr for unset
    mode_t mode;          // of the run directory
    uid_t owner;          // of the run directory; 0 for ours
    const char* lock_dir;
  } cases[] = {
      {"private runtime directory", "run", 0700, 0, "run"},
      {"group-writable runtime directory", "run", 0770, 0, "config/zr3"},
      {"world-writable runtime directory", "run", 01777, 0, "config/zr3"},
      {"runtime directory of another user", "run", 0700, 4242, "config/zr3"},
      {"relative runtime directory", "relative", 0700, 0, "config/zr3"},
      {"no runtime directory", nullptr, 0700, 0, "config/zr3"},
  };
  for (const Case& c : cases) {
    if (c.owner != 0 && !root) continue;  // only root can give a directory away
    chmod(At("run").c_str(), c.mode);
    // Also takes the directory back after the case that gave it to 4242. The group argument -1
    // leaves the group as it is.
    ASSERT_EQ(chown(At("run").c_str(), c.owner != 0 ? c.owner : geteuid(), -1), 0);
    if (c.runtime == nullptr) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      // Comparing with a std::string compares the text, not the pointers. "relative" is passed on
      // unchanged, so it stays a relative path.
      setenv("XDG_RUNTIME_DIR", c.runtime == std::string("run") ? At("run").c_str() : c.runtime, 1);
    }
    ASSERT_TRUE(platform::AcquireSingleInstance(At("data"))) << c.what;
    EXPECT_EQ(Files(c.lock_dir).size(), 1u) << c.what;
    platform::ReleaseSingleInstance();
    // Both places must be empty again, or the count of one file in the next case would be wrong.
    EXPECT_TRUE(Files("run").empty()) << c.what;
    EXPECT_TRUE(Files("config/zr3").empty()) << c.what;
  }
  struct stat st;
  ASSERT_EQ(stat(At("config/zr3").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // created for the lock, private
}

TEST_F(System, ALockFileThatIsNotOurOwnPlainFileKeepsNoOneOut) {
  ASSERT_TRUE(platform::AcquireSingleInstance(At("data")));
  // The name of the lock file is learned from a first acquisition, so that the same path can be
  // planted below. at(0) throws if no file was made.
  const std::string lock = At("run/" + Files("run").at(0));
  platform::ReleaseSingleInstance();

  enum class Plant { ForeignFile, Symlink, Directory };
  for (Plant plant : {Plant::ForeignFile, Plant::Symlink, Plant::Directory}) {
    int held = -1;
    if (plant == Plant::ForeignFile) {
      // Another user made the lock file first and holds it.
      if (geteuid() != 0) continue;  // only root can make a file of another owner
      held = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
      ASSERT_GE(held, 0);
      ASSERT_EQ(fchown(held, 4242, 4242), 0);
      // flock belongs to the open file, not to the process, so this lock conflicts with another
      // open of the file even from this same process.
      ASSERT_EQ(flock(held, LOCK_EX), 0);
    } else if (plant == Plant::Symlink) {
      // The target does not exist. Opening the link with O_CREAT would create other/planted, which
      // is checked for below.
      fs::create_symlink(At("other/planted"), lock);
    } else {
      fs::create_directory(lock);
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(platform::AcquireSingleInstance(At("data"))) << static_cast<int>(plant);
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("cannot be used"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(At("other/planted")));
    platform::ReleaseSingleInstance();
    // symlink_status looks at the link itself; a plain exists(lock) would follow the dangling link
    // and report false.
    EXPECT_TRUE(fs::exists(fs::symlink_status(lock))) << "someone else's file is left alone";
    if (held >= 0) close(held);
    // Removes the link, the file or the empty directory, so that the next plant finds the path
    // free.
    fs::remove(lock);
  }
}

TEST_F(System, EnvironmentLocalTimeAndInputMethod) {
  setenv("ZR3_TEST_VALUE", "ABC", 1);
  unsetenv("ZR3_TEST_MISSING");
  EXPECT_EQ(platform::GetEnvironment("ZR3_TEST_VALUE"), std::optional<std::string>("ABC"));
  EXPECT_EQ(platform::GetEnvironment("ZR3_TEST_MISSING"), std::nullopt);

  platform::LocalTime t = platform::GetLocalTime();
  EXPECT_GE(t.year, 2000);
  EXPECT_TRUE(t.month >= 1 && t.month <= 12 && t.day >= 1 && t.day <= 31);
  EXPECT_TRUE(t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59);
  // 60 allows for a leap second.
  EXPECT_TRUE(t.second >= 0 && t.second <= 60 && t.millisecond >= 0 && t.millisecond <= 999);

  EXPECT_EQ(platform::InputMethodStatus(), -1);
  platform::EnableInputMethod(false);
}

}  // namespace
