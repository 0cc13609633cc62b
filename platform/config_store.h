// Typed values under key paths, kept between runs (stands in for a settings registry).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class ValueType : uint8_t { None, Dword, Binary, String };

struct StoredValue {
  ValueType type = ValueType::None;
  std::vector<uint8_t> bytes;  // a Dword is 4 little-endian bytes; a String has no terminator
};

struct NamedValue {
  std::string name;
  StoredValue value;
};

// Persisted in $XDG_CONFIG_HOME/zr3/config.txt (or ~/.config/zr3/config.txt); headless keeps
// values in memory unless SetConfigFile names a file (an empty path returns to the default).
// Keys and names compare without regard to ASCII case. Files above kMaxConfigFileBytes are
// not read.
void SetConfigFile(const std::string& path);
std::optional<StoredValue> ReadValue(const std::string& key, const std::string& name);
// Stores all values of one key in one replacement of the file, or none of them: false (with a
// message on stderr) when a key or name holds a tab, line break or NUL, a key starts with '#',
// the file cannot be replaced, or the file exists but cannot be read (unreadable, too large),
// which is then left as it is. A file with damaged lines is first copied whole to a side file
// ("config.txt.damaged", said on stderr) and then saved without them.
bool WriteValues(const std::string& key, const std::vector<NamedValue>& values);
bool WriteValue(const std::string& key, const std::string& name, const StoredValue& value);

constexpr size_t kMaxConfigFileBytes = 1 << 20;

}  // namespace platform
