#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/system.h"
#include "tests/support/temp_dir.h"

namespace {

class System : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directories(At("data/sub"));
    std::filesystem::create_directories(At("other"));
    std::filesystem::create_directories(At("run"));
    setenv("XDG_RUNTIME_DIR", At("run").c_str(), 1);
  }
};

// Runs body in a child process and returns its exit code.
int InChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(System, SecondProcessOnTheSameDataDirectoryIsRefused) {
  ASSERT_TRUE(platform::AcquireSingleInstance(At("data")));
  int child = InChild([this] {
    int acquired = 0;
    if (platform::AcquireSingleInstance(At("data"))) acquired |= 1;
    if (platform::AcquireSingleInstance(At("data/sub/../"))) acquired |= 2;  // same directory
    if (platform::AcquireSingleInstance(At("other"))) acquired |= 4;
    return acquired;
  });
  EXPECT_EQ(child, 4);
  EXPECT_FALSE(std::filesystem::is_empty(At("run")));  // the lock file lives there

  platform::ReleaseSingleInstance();
  EXPECT_EQ(InChild([this] { return platform::AcquireSingleInstance(At("data")) ? 1 : 0; }), 1);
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
  EXPECT_TRUE(t.second >= 0 && t.second <= 60 && t.millisecond >= 0 && t.millisecond <= 999);

  EXPECT_EQ(platform::InputMethodStatus(), -1);
  platform::EnableInputMethod(false);
}

}  // namespace
