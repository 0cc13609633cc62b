// Conversions between UTF-8 and CP932, the Windows Japanese code page (Shift-JIS with the NEC
// and IBM extension rows) in which every game text is stored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// nullopt when a character has no counterpart in the other encoding or the input is malformed.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);

// The Unicode code point of one CP932 character: a single byte when code < 0x100, else the
// lead byte times 256 plus the trail byte. nullopt when the code is not one valid character.
std::optional<char32_t> Cp932CodePoint(uint16_t code);

}  // namespace platform
