// The names of the characters by character id 0..21 (the u16 at +0x04 of a member record), read
// at start-up from the content table tables/character_names.txt (docs/tables.md). An id outside
// the table, or one the file leaves out, has an empty name.
#pragma once

#include <cstdint>

#include "engine/content_table.h"

namespace zr3 {

constexpr int32_t kCharacterCount = 22;

// The CP932 name, zero-terminated.
const char* GetCharacterName(int32_t id);

extern const TableSchema kCharacterNameTableSchema;
bool LoadCharacterNameTable();

namespace detail {
// Leaves every character without a name again, as before the table is read: the tests run one
// after another in a process, the game reads the table once.
void ForgetCharacterNames();
}  // namespace detail

}  // namespace zr3
