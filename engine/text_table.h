// Tables that start with u16 byte offsets from the table's start, one per entry (the item,
// magic, monster and key-item texts). The data is loaded from the archives, so every offset and
// every text is checked against the table's area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace zr3 {

// Entry k: the bytes from its offset to the end of the area. Empty (with a null data pointer)
// when the offset entry or the offset lies outside the area; the first such entry is reported
// on stderr.
std::span<uint8_t> TableEntry(std::span<uint8_t> area, size_t k);
std::span<const uint8_t> TableEntry(std::span<const uint8_t> area, size_t k);

// The bytes before the first zero of bytes; empty (null data) when bytes hold no zero.
std::span<uint8_t> ZeroTerminated(std::span<uint8_t> bytes);
std::span<const uint8_t> ZeroTerminated(std::span<const uint8_t> bytes);

// Entry k read as a zero-terminated text whose terminator lies inside the area; empty (null
// data) when it does not.
std::span<const uint8_t> TableText(std::span<const uint8_t> area, size_t k);
// The same text as a string, or an empty string when it lies outside.
const uint8_t* TableTextOrEmpty(std::span<const uint8_t> area, size_t k);

}  // namespace zr3
