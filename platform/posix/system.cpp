// Program directory, environment, local time and the single-instance lock.
#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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

std::string& StoredUserDirectory() {
  static std::string dir;
  return dir;
}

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

// A directory in which only this user can create or replace files.
bool OnlyUserCanChange(const std::string& dir) {
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The save directory itself when it is the user's alone, else XDG_RUNTIME_DIR, else the config
// directory (created when missing); empty when none is private to the user, since anyone who
// can create the lock file can keep zr3 from starting.
std::string LockDirectory(const std::string& save_dir) {
  if (OnlyUserCanChange(save_dir)) return AbsolutePath(save_dir);
  std::optional<std::string> runtime = GetEnvironment("XDG_RUNTIME_DIR");
  if (runtime && !runtime->empty() && (*runtime)[0] == '/' && OnlyUserCanChange(*runtime)) {
    return *runtime;
  }
  const std::string config = posix::UserConfigDirectory();
  if (!config.empty() && posix::CreateDirectories(config, 0700) && OnlyUserCanChange(config)) {
    return config;
  }
  return {};
}

// "zr3.lock" in the save directory; elsewhere named by the save directory's real path.
std::string LockFileName(const std::string& lock_dir, const std::string& save_dir) {
  if (lock_dir == AbsolutePath(save_dir)) return "/zr3.lock";
  char name[64];
  std::snprintf(name, sizeof name, "/zr3-%016llx.lock",
                static_cast<unsigned long long>(Fnv1a64(AbsolutePath(save_dir))));
  return name;
}

struct InstanceLock {
  int fd = -1;
  std::string path;
  pid_t owner = 0;  // the process that created the lock; forked children never remove it
};
InstanceLock instance_lock;

enum class LockResult { Held, Busy, Stale, Unchecked };

// One attempt at the lock file; Unchecked with a message when it cannot be used. A file that
// was removed between our open and our lock (its instance just ended) guards nothing: Stale,
// and the caller tries again.
LockResult TryLockFile(const std::string& path, int* fd_out) {
  *fd_out = -1;
  // O_NOFOLLOW and the checks below: the lock must be our own plain file.
  int fd = posix::OpenRetrying(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                               0600);
  struct stat opened;
  if (fd < 0 || fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != geteuid()) {
    std::fprintf(stderr,
                 "zr3: the instance lock %s cannot be used (not a file of this user); not "
                 "checking for another copy\n",
                 path.c_str());
    if (fd >= 0) close(fd);
    return LockResult::Unchecked;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const bool busy = errno == EWOULDBLOCK;
    close(fd);
    if (busy) return LockResult::Busy;
    std::fprintf(stderr, "zr3: cannot lock %s; not checking for another copy\n", path.c_str());
    return LockResult::Unchecked;
  }
  struct stat named;
  if (stat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
      named.st_ino != opened.st_ino) {
    close(fd);
    return LockResult::Stale;
  }
  *fd_out = fd;
  return LockResult::Held;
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

namespace detail {

void ForgetHostDirectories() {
  StoredProgramDirectory().clear();
  StoredUserDirectory().clear();
}

const std::string& ProgramDirectoryAsSet() {
  return StoredProgramDirectory();
}

const std::string& UserDirectoryAsSet() {
  return StoredUserDirectory();
}

}  // namespace detail

const std::string& UserDirectory() {
  const std::string& dir = StoredUserDirectory();
  return dir.empty() ? ProgramDirectory() : dir;
}

void SetUserDirectory(const std::string& dir) {
  StoredUserDirectory() = dir.empty() ? std::string() : WithTrailingSlash(AbsolutePath(dir));
}

std::string DefaultUserDirectory(const std::string& data_dir) {
  std::string base;
  const std::optional<std::string> data_home = GetEnvironment("XDG_DATA_HOME");
  if (data_home && !data_home->empty() && (*data_home)[0] == '/') {
    base = *data_home;
  } else if (const std::optional<std::string> home = GetEnvironment("HOME");
             home && !home->empty()) {
    base = *home + "/.local/share";
  } else {
    return {};
  }
  std::string real = AbsolutePath(data_dir);
  while (real.size() > 1 && real.back() == '/') real.pop_back();
  std::string last = real.substr(real.find_last_of('/') + 1);
  for (char& c : last) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  }
  char hash[24];
  std::snprintf(hash, sizeof hash, "%08llx",
                static_cast<unsigned long long>(Fnv1a64(real) & 0xFFFFFFFFull));
  return base + "/zr3/" + (last.empty() ? std::string("data") : last) + "-" + hash + "/";
}

bool CreatePrivateDirectory(const std::string& dir) {
  return posix::CreateDirectories(dir, 0700);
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

bool AcquireSingleInstance(const std::string& save_dir) {
  ReleaseSingleInstance();
  const std::string dir = LockDirectory(save_dir);
  if (dir.empty()) {
    std::fprintf(stderr,
                 "zr3: no private directory for the instance lock (XDG_RUNTIME_DIR or the "
                 "config directory); not checking for another copy\n");
    return true;
  }
  const std::string path = dir + LockFileName(dir, save_dir);
  int fd = -1;
  LockResult result = LockResult::Stale;
  for (int attempt = 0; attempt < 3 && result == LockResult::Stale; ++attempt) {
    result = TryLockFile(path, &fd);
  }
  if (result == LockResult::Busy) return false;
  if (result == LockResult::Held) {
    instance_lock = {fd, path, getpid()};
    static const bool release_at_exit = std::atexit(ReleaseSingleInstance) == 0;
    (void)release_at_exit;
  } else if (result == LockResult::Stale) {
    std::fprintf(stderr,
                 "zr3: the instance lock %s keeps changing; not checking for another copy\n",
                 path.c_str());
  }
  return true;
}

void ReleaseSingleInstance() {
  if (instance_lock.fd < 0) return;
  // Removed while still locked, so that whoever opened it meanwhile sees it gone and retries.
  if (instance_lock.owner == getpid()) unlink(instance_lock.path.c_str());
  // Closing, never LOCK_UN: a forked child shares the lock and must not drop the parent's.
  close(instance_lock.fd);
  instance_lock = {};
}

int InputMethodStatus() {
  return -1;
}

void EnableInputMethod(bool) {}

}  // namespace platform
