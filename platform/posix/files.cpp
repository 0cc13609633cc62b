// File handles on POSIX descriptors, and the file-system queries the game needs.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/posix/posix_util.h"

namespace platform {
namespace {

// One call may not report more than a long can hold.
constexpr size_t kMaxTransfer = static_cast<size_t>(LONG_MAX);

// Owns its descriptor from construction to destruction. Copying is deleted because two owners
// would close the same number twice, and the second close could hit a descriptor opened since.
class PosixFile final : public FileHandle {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Loops until the request is met or the end of the file: a short count means the end.
  long Read(void* buffer, size_t size) override {
    // Keeps done within a long, so the casts in the returns cannot overflow.
    size = size < kMaxTransfer ? size : kMaxTransfer;
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
      ssize_t n = read(fd_, bytes + done, size - done);
      // A signal that arrives before any byte has moved makes read fail with EINTR; done is
      // unchanged, so the same range is asked for again.
      if (n < 0 && errno == EINTR) continue;
      // Bytes already read have moved the file position, so they are reported in place of the
      // error; -1 means that nothing was read.
      if (n < 0) return done > 0 ? static_cast<long>(done) : -1;
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
  }

  // Loops over partial writes; a short count tells the caller the rest did not fit.
  long Write(const void* buffer, size_t size) override {
    size = size < kMaxTransfer ? size : kMaxTransfer;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd_, bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      // Zero ends the loop too, since repeating a write that makes no progress might never finish.
      // With 4096 bytes asked and room for 1000, the first write gives 1000, the next fails and
      // the caller gets 1000.
      if (n <= 0) return done > 0 ? static_cast<long>(done) : -1;
      done += static_cast<size_t>(n);
    }
    return static_cast<long>(done);
  }

  bool Seek(int64_t offset, Origin origin) override {
    int whence = origin == Origin::Begin     ? SEEK_SET
                 : origin == Origin::Current ? SEEK_CUR
                                             : SEEK_END;
    // A target before the start of the file fails and leaves the position unchanged; one past the
    // end is accepted.
    return lseek(fd_, static_cast<off_t>(offset), whence) >= 0;
  }

  int64_t Tell() override { return lseek(fd_, 0, SEEK_CUR); }

  // Asks fstat instead of seeking to the end, so the position of the next Read or Write is not
  // disturbed.
  int64_t Size() override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return -1;
    return st.st_size;
  }

  bool Flush() override { return posix::SyncDescriptor(fd_); }

 private:
  int fd_;
};

// Opened without blocking, so that a FIFO or a device where a data file or a save should be
// cannot hold the game in open(); only regular files are the game's files.
std::unique_ptr<FileHandle> OpenDescriptor(const std::string& path, int flags) {
  // The mode 0666 is cut by the umask and matters only when flags has O_CREAT. O_NOCTTY keeps a
  // terminal at this path from becoming the controlling one.
  int fd = posix::OpenRetrying(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  // The check is made on the open descriptor, not on the path, so the file tested is the file used
  // even if the name changes meanwhile.
  if (fstat(fd, &st) != 0) {
    close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    // A directory opens for reading on POSIX, but it is no file to the game either.
    if (!S_ISDIR(st.st_mode)) std::fprintf(stderr, "zr3: %s is not a regular file\n", path.c_str());
    close(fd);
    return nullptr;
  }
  // Non-blocking mode was wanted for the open alone; PosixFile has no handling for EAGAIN.
  const int status = fcntl(fd, F_GETFL);
  if (status >= 0) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return std::make_unique<PosixFile>(fd);
}

}  // namespace

std::unique_ptr<FileHandle> OpenForReading(const std::string& path) {
  return OpenDescriptor(path, O_RDONLY);
}

// Old contents are gone once the open succeeds, before the first Write.
std::unique_ptr<FileHandle> OpenForWriting(const std::string& path) {
  return OpenDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC);
}

std::unique_ptr<FileHandle> CreateFileBeside(const std::string& path, std::string* created_path) {
  // mkostemp overwrites the six X characters in place, so it needs a writable buffer, and name
  // then holds the real path. Staying in the directory of path lets a later rename work within one
  // file system. On failure created_path is not touched.
  std::string name = path + ".XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  *created_path = name;
  return std::make_unique<PosixFile>(fd);
}

// Returns bare names in directory order, unsorted. A directory that cannot be opened gives an
// empty list, just like an empty one.
std::vector<std::string> ListFiles(const std::string& dir) {
  std::vector<std::string> names;
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return names;
  const int dir_fd = dirfd(handle);
  while (const dirent* entry = readdir(handle)) {
    struct stat st;
    // Looking up relative to dir_fd needs no joined path. Symbolic links are left out even when
    // they lead to regular files, and an entry deleted since readdir is skipped.
    if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  closedir(handle);
  return names;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  std::unique_ptr<FileHandle> file = OpenForReading(path);
  // A file that did not open shares the -1 of a failed Size, so one test covers both. An empty
  // file passes it and yields an empty vector, not nullopt.
  const int64_t size = file ? file->Size() : -1;
  if (size < 0 || static_cast<uint64_t>(size) > SIZE_MAX) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  for (size_t done = 0; done < bytes.size();) {
    const long count = file->Read(bytes.data() + done, bytes.size() - done);
    // A file that shrank after Size ends early; failing here avoids returning a tail of zeros as
    // if it were data.
    if (count <= 0) return std::nullopt;
    done += static_cast<size_t>(count);
  }
  return bytes;
}

std::optional<std::time_t> ModificationTime(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return st.st_mtime;
}

std::optional<uint64_t> FreeSpace(const std::string& path) {
  struct statvfs vfs;
  int rc;
  do {
    rc = statvfs(path.c_str(), &vfs);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::nullopt;
  // f_bavail leaves out blocks reserved for privileged users, which f_bfree would count. It is in
  // units of f_frsize: 1000 blocks of 4096 give 4096000 bytes.
  uint64_t blocks = vfs.f_bavail;
  uint64_t block_size = vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize;
  // A product too large for 64 bits is capped, since a wrapped one could look like a nearly full
  // disk.
  if (block_size != 0 && blocks > UINT64_MAX / block_size) return UINT64_MAX;
  return blocks * block_size;
}

bool DeleteFile(const std::string& path) {
  return unlink(path.c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0777) == 0) return true;
  struct stat st;
  // An existing directory, or a link to one, counts as success. errno is tested first because stat
  // may change it. Missing parents are not created.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes) {
  return posix::ReplaceFileContents(path, std::string(bytes.begin(), bytes.end()));
}

bool RenameFile(const std::string& from_path, const std::string& to_path) {
  // An existing to_path is replaced in one step; a move between file systems fails.
  if (rename(from_path.c_str(), to_path.c_str()) != 0) return false;
  // Syncing the directory makes the new name survive a power loss. The rename is already done, so
  // the outcome here does not alter the result.
  posix::SyncParentDirectory(to_path);
  return true;
}

// Links are followed: a dangling one counts as absent, while a directory counts as existing.
bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace platform
