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

// Persisted in $XDG_CONFIG_HOME/zr3/config.txt (or ~/.config/zr3/config.txt); headless keeps
// values in memory unless SetConfigFile names a file (an empty path returns to the default).
// Keys and names compare without regard to ASCII case. A write returns false when the file
// cannot be replaced, or when key or name holds a tab, line break or NUL.
void SetConfigFile(const std::string& path);
std::optional<StoredValue> ReadValue(const std::string& key, const std::string& name);
bool WriteValue(const std::string& key, const std::string& name, const StoredValue& value);

}  // namespace platform
