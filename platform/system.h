// Program directory, environment, local time, single instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The data directory given at start-up, as an absolute host path ending in '/'.
const std::string& ProgramDirectory();
void SetProgramDirectory(const std::string& dir);

std::optional<std::string> GetEnvironment(const char* name);

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime GetLocalTime();

// Held until ReleaseSingleInstance or process exit, which remove the lock file; false when
// another zr3 holds the lock on the same data directory. The lock file lives in
// XDG_RUNTIME_DIR, else in the config directory, and only in a directory that no one but the
// user can change; when there is none, or the lock file is not the user's own plain file,
// this says so on stderr and returns true.
bool AcquireSingleInstance(const std::string& data_dir);
void ReleaseSingleInstance();

// The input-method switch has nothing to do on this platform; kept so callers read naturally.
int InputMethodStatus();
void EnableInputMethod(bool enable);

}  // namespace platform
