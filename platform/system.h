// Program directory, environment, local time, single instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The data directory given at start-up, as an absolute host path ending in '/'.
const std::string& ProgramDirectory();
void SetProgramDirectory(const std::string& dir);

// Where the player's own files go (saves, the debug log, screenshots), as an absolute host path
// ending in '/'; the program directory until SetUserDirectory names another.
const std::string& UserDirectory();
void SetUserDirectory(const std::string& dir);
namespace detail {
// Unsets both directories again, as at start-up: tests that share a process each point them
// somewhere of their own, the game once.
void ForgetHostDirectories();
// The directories as set, empty while unset: unlike ProgramDirectory, reading does not fix the
// program directory at the working directory, so tests can check that a fixture put them back.
const std::string& ProgramDirectoryAsSet();
const std::string& UserDirectoryAsSet();
}  // namespace detail
// $XDG_DATA_HOME/zr3/<name>/ (an absolute XDG_DATA_HOME only, else ~/.local/share), the name
// made of the data directory's last component and a hash of its real path, so that two data
// sets keep their saves apart; empty when neither variable is set.
std::string DefaultUserDirectory(const std::string& data_dir);
// Creates dir and its missing parents as directories only this user can enter (0700); true when
// dir is a directory afterwards.
bool CreatePrivateDirectory(const std::string& dir);

std::optional<std::string> GetEnvironment(const char* name);

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime GetLocalTime();

// Held until ReleaseSingleInstance or process exit, which remove the lock file; false when
// another zr3 holds the lock on the same save directory. The lock file lives in that directory
// when no one but the user can change it, so every copy saving there meets it whatever its
// environment; else in XDG_RUNTIME_DIR or the config directory, named by the save directory's
// real path, and only when that directory is the user's alone. When there is none, or the lock
// file is not the user's own plain file, this says so on stderr and returns true.
bool AcquireSingleInstance(const std::string& save_dir);
void ReleaseSingleInstance();

// The input-method switch has nothing to do on this platform; kept so callers read naturally.
int InputMethodStatus();
void EnableInputMethod(bool enable);

}  // namespace platform
