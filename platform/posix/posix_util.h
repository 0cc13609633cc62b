// Small POSIX helpers shared by the file, config-store and system services.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace platform::posix {

// open(2), again when a signal interrupts it; -1 on failure.
int OpenRetrying(const char* path, int flags, int mode);
// fsync(2); true too for descriptors that cannot be synchronised (pipes, terminals).
bool SyncDescriptor(int fd);
// The directory part of path ("." when it has none, "/" for a file in the root).
std::string ParentDirectory(const std::string& path);
// Makes a rename into the directory of path durable; best effort.
void SyncParentDirectory(const std::string& path);
// Replaces path with contents through a temporary file in the same directory ("<path>.XXXXXX")
// and a rename, so the old file stays whole until the new one is complete on disk. The new
// file gets mode when given, else the temporary file's 0600 less the umask. The directory
// must exist.
bool ReplaceFileContents(const std::string& path, const std::string& contents,
                         std::optional<mode_t> mode = std::nullopt);
// Removes the temporary files that writers of path killed before their rename left behind.
// Only safe while no other writer of path can be at work (the caller holds a lock).
void RemoveStaleTemporaries(const std::string& path);
// Tests only: called once a replacement's temporary file is complete on disk, just before
// the rename; a test stops the process there to stand for a crash.
extern void (*before_replace_rename)(const std::string& temp_path);
// Creates dir and its missing parents with mode (less the umask); true when it exists as a
// directory afterwards.
bool CreateDirectories(const std::string& dir, mode_t mode = 0777);
// $XDG_CONFIG_HOME/zr3 (an absolute XDG_CONFIG_HOME only), else $HOME/.config/zr3; empty
// when neither is set.
std::string UserConfigDirectory();

}  // namespace platform::posix
