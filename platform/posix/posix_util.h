// Small POSIX helpers shared by the file, config-store and system services.
#pragma once

#include <string>

namespace platform::posix {

// open(2), again when a signal interrupts it; -1 on failure.
int OpenRetrying(const char* path, int flags, int mode);
// fsync(2); true too for descriptors that cannot be synchronised (pipes, terminals).
bool SyncDescriptor(int fd);
// Makes a rename into the directory of path durable; best effort.
void SyncParentDirectory(const std::string& path);
// Replaces path with contents through a temporary file in the same directory and a rename, so
// the old file stays whole until the new one is complete on disk. The directory must exist.
bool ReplaceFileContents(const std::string& path, const std::string& contents);
// Creates dir and its missing parents; true when it exists as a directory afterwards.
bool CreateDirectories(const std::string& dir);

}  // namespace platform::posix
