// Files under the program directory. Game names use backslashes ("SAVEDATA\ZR3SD000.DAT") and
// are matched case-insensitively, one component at a time, against what exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Host path for a game name relative to base (the program directory when base is empty).
// Both '\\' and '/' separate components; a component that does not exist keeps its spelling.
// nullopt when the name is empty, absolute ("\\X", "/X", "C:"), holds a "." or ".." component
// or a NUL, or when one of its components is a symbolic link that leads outside base or
// nowhere, so a name never leaves base.
std::optional<std::string> MapGamePath(const std::string& name, const std::string& base = {});

class FileHandle {
 public:
  virtual ~FileHandle() = default;
  // Bytes read or written; -1 on error. A count short of size means the end of the file
  // (reading) or a full disk (writing).
  virtual long Read(void* buffer, size_t size) = 0;
  virtual long Write(const void* buffer, size_t size) = 0;
  enum class Origin { Begin, Current, End };
  virtual bool Seek(int64_t offset, Origin origin) = 0;
  virtual int64_t Tell() = 0;
  virtual int64_t Size() = 0;
  virtual bool Flush() = 0;
};

// Host paths (already mapped). Reading is shared; writing creates or truncates.
std::unique_ptr<FileHandle> OpenForReading(const std::string& path);
std::unique_ptr<FileHandle> OpenForWriting(const std::string& path);
// A new file of this writer's own beside path, "<path>.XXXXXX" with six letters that no existing
// file has, for a writer that renames it over path when it is complete; *created_path names it.
std::unique_ptr<FileHandle> CreateFileBeside(const std::string& path, std::string* created_path);
// The names of the plain files in a directory (host path), in no set order; empty when it
// cannot be read.
std::vector<std::string> ListFiles(const std::string& dir);
// A directory named by name under base (matched as MapGamePath does), following a symbolic link
// there only when this user owns it; nullopt with the reason in *refusal when it is a link of
// another user, a link that leads nowhere or not a plain name.
std::optional<std::string> MapOwnDirectory(const std::string& name, const std::string& base,
                                           std::string* refusal);
// The whole content of a file (a host path); nullopt when it cannot be read whole.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path);

std::optional<std::time_t> ModificationTime(const std::string& path);
std::optional<uint64_t> FreeSpace(const std::string& path);
bool DeleteFile(const std::string& path);
// True when the directory exists afterwards (created now or already there).
bool CreateDirectory(const std::string& path);
// Makes bytes the whole content of path through a temporary file in the same directory and a
// rename: an older file at path stays whole until the new one is complete on disk, and a failure
// or a crash never leaves a short file at path. The directory must exist.
bool ReplaceFileContents(const std::string& path, std::span<const uint8_t> bytes);
// Replaces to_path atomically when it exists.
bool RenameFile(const std::string& from_path, const std::string& to_path);
bool FileExists(const std::string& path);

}  // namespace platform
