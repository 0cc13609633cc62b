/*
 * Replaces files through a synced temporary and a rename, and clears away temporaries left by
 * processes that died before the rename. ReplaceFileContents writes, syncs and closes the
 * temporary before it takes the target's name, then syncs the directory. RemoveStaleTemporaries
 * finds leftovers by the name pattern the replacement uses, so both depend on kTemporarySuffix.
 * The other functions create directory chains and locate the user's configuration.
 */
#include "platform/posix/posix_util.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace platform::posix {

void (*before_replace_rename)(const std::string& temp_path) = nullptr;

namespace {

constexpr char kTemporarySuffix[] = ".XXXXXX";
// The array holds 8 bytes with the dot and the terminating NUL, which leaves 6.
constexpr size_t kTemporaryLetters = sizeof kTemporarySuffix - 2;  // the Xs

bool WriteAll(int fd, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part: if 4 of 10 bytes go out, the next call starts at offset 4 with 6
    // left.
    done += static_cast<size_t>(n);
  }
  return true;
}

bool IsAsciiAlphanumeric(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether entry is "<file>." followed by the six letters mkostemp puts in place of the Xs.
bool IsTemporaryOf(const std::string& entry, const std::string& file) {
  // The exact length also keeps entry[file.size()] below in range; for "a.cfg" an entry must have
  // 12 characters.
  if (entry.size() != file.size() + 1 + kTemporaryLetters) return false;
  if (entry.compare(0, file.size(), file) != 0 || entry[file.size()] != '.') return false;
  for (size_t i = file.size() + 1; i < entry.size(); ++i) {
    if (!IsAsciiAlphanumeric(entry[i])) return false;
  }
  return true;
}

}  // namespace

int OpenRetrying(const char* path, int flags, int mode) {
  int fd;
  do {
    fd = open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool SyncDescriptor(int fd) {
  int rc;
  do {
    rc = fsync(fd);
  } while (rc != 0 && errno == EINTR);
  // errno only means something when rc is nonzero, so rc is tested first.
  return rc == 0 || errno == EINVAL || errno == EROFS;
}

std::string ParentDirectory(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Without this case "/x" would give an empty string instead of the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncParentDirectory(const std::string& path) {
  int fd = OpenRetrying(ParentDirectory(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  SyncDescriptor(fd);
  close(fd);
}

bool ReplaceFileContents(const std::string& path, const std::string& contents,
                         std::optional<mode_t> mode) {
  std::vector<char> temp(path.begin(), path.end());
  // sizeof counts the NUL too, so temp.data() is a C string whose Xs mkostemp overwrites in place.
  temp.insert(temp.end(), kTemporarySuffix, kTemporarySuffix + sizeof kTemporarySuffix);
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = (!mode || fchmod(fd, *mode) == 0) && WriteAll(fd, contents) && SyncDescriptor(fd);
  // close comes first in the expression so that the descriptor is released after a failed step
  // too; an error from close itself also stops the rename.
  ok = close(fd) == 0 && ok;
  if (ok && before_replace_rename != nullptr) before_replace_rename(temp.data());
  if (ok && rename(temp.data(), path.c_str()) == 0) {
    SyncParentDirectory(path);
    return true;
  }
  unlink(temp.data());
  return false;
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::string dir = ParentDirectory(path);
  const std::string file = path.substr(path.find_last_of('/') + 1);  // npos + 1 is 0
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return;
  const int dir_fd = dirfd(handle);
  while (const dirent* entry = readdir(handle)) {
    if (IsTemporaryOf(entry->d_name, file)) unlinkat(dir_fd, entry->d_name, 0);
  }
  closedir(handle);
}

bool CreateDirectories(const std::string& dir, mode_t mode) {
  struct stat st;
  if (dir.empty()) return false;
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  std::string parent = ParentDirectory(dir);
  // Recursion makes the outermost directory first: for "a/b/c" it creates "a", then "a/b", then
  // the whole path.
  if (parent != dir && parent != "." && parent != "/" && !CreateDirectories(parent, mode)) {
    return false;
  }
  if (mkdir(dir.c_str(), mode) == 0) return true;
  // Another process may have made dir since the first stat. A trailing slash leads here too: for
  // "a/b/" the parent "a/b" is created first, so mkdir reports EEXIST.
  return errno == EEXIST && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string UserConfigDirectory() {
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (config_home != nullptr && config_home[0] == '/') return std::string(config_home) + "/zr3";
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return {};
  return std::string(home) + "/.config/zr3";
}

}  // namespace platform::posix
