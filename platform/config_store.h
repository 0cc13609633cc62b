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

// Persisted under $XDG_CONFIG_HOME/zr3/ (or ~/.config/zr3/); headless keeps values in memory
// unless SetConfigFile names a file.
void SetConfigFile(const std::string& path);
std::optional<StoredValue> ReadValue(const std::string& key, const std::string& name);
bool WriteValue(const std::string& key, const std::string& name, const StoredValue& value);

}  // namespace platform
