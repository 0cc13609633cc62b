// Program directory, environment, local time and the single-instance lock.
#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/posix/posix_util.h"

namespace platform {
namespace {

// A function-local static: game objects built before main may ask for it.
std::string& StoredProgramDirectory() {
  static std::string dir;
  return dir;
}

int instance_lock_fd = -1;

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
}

// The real path when dir exists, else dir made absolute against the current directory.
std::string AbsolutePath(const std::string& dir) {
  if (dir.empty()) return CurrentDirectory();
  char buffer[PATH_MAX];
  if (realpath(dir.c_str(), buffer) != nullptr) return buffer;
  if (dir[0] == '/') return dir;
  return CurrentDirectory() + "/" + dir;
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string LockDirectory() {
  std::optional<std::string> runtime = GetEnvironment("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime && !runtime->empty() && (*runtime)[0] == '/' && stat(runtime->c_str(), &st) == 0 &&
      S_ISDIR(st.st_mode)) {
    return *runtime;
  }
  return "/tmp";
}

std::string LockFilePath(const std::string& data_dir) {
  char name[64];
  // The user id keeps users of a shared /tmp from blocking each other's lock files.
  std::snprintf(name, sizeof name, "/zr3-%u-%016llx.lock", static_cast<unsigned>(getuid()),
                static_cast<unsigned long long>(Fnv1a64(AbsolutePath(data_dir))));
  return LockDirectory() + name;
}

}  // namespace

const std::string& ProgramDirectory() {
  std::string& dir = StoredProgramDirectory();
  if (dir.empty()) dir = WithTrailingSlash(CurrentDirectory());
  return dir;
}

void SetProgramDirectory(const std::string& dir) {
  StoredProgramDirectory() = WithTrailingSlash(AbsolutePath(dir));
}

std::optional<std::string> GetEnvironment(const char* name) {
  if (name == nullptr) return std::nullopt;
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

LocalTime GetLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm fields{};
  localtime_r(&now.tv_sec, &fields);
  LocalTime t;
  t.year = fields.tm_year + 1900;
  t.month = fields.tm_mon + 1;
  t.day = fields.tm_mday;
  t.hour = fields.tm_hour;
  t.minute = fields.tm_min;
  t.second = fields.tm_sec;
  t.millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return t;
}

bool AcquireSingleInstance(const std::string& data_dir) {
  ReleaseSingleInstance();
  std::string path = LockFilePath(data_dir);
  // O_NOFOLLOW: in a shared /tmp a planted symlink must not make us create files elsewhere.
  int fd = posix::OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    // Without a lock file nothing tells whether another copy runs; let this one start.
    std::fprintf(stderr, "zr3: cannot open the instance lock %s; not checking for another copy\n",
                 path.c_str());
    return true;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    bool held_elsewhere = errno == EWOULDBLOCK;
    close(fd);
    if (!held_elsewhere) {
      std::fprintf(stderr, "zr3: cannot lock %s; not checking for another copy\n", path.c_str());
    }
    return !held_elsewhere;
  }
  instance_lock_fd = fd;
  return true;
}

void ReleaseSingleInstance() {
  // Closing, never LOCK_UN: a forked child shares the lock and must not drop the parent's.
  if (instance_lock_fd >= 0) close(instance_lock_fd);
  instance_lock_fd = -1;
}

int InputMethodStatus() {
  return -1;
}

void EnableInputMethod(bool) {}

}  // namespace platform
