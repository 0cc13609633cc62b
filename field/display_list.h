// The field's screen-cell tables and display list, and the sprite pattern sheet.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zr3 {

// The sprite pattern sheet (CharPat): 480 slots of four patterns; a pattern is 64 u16 cells.
constexpr int kCharPatSlots = 480;
constexpr int kPatternsPerSlot = 4;
constexpr int kPatternCells = 64;
constexpr size_t kCharPatSlotBytes = kPatternsPerSlot * kPatternCells * 2;

// Asks for a full redraw of the next field frame.
void ResetDispWork();

// Stores count slots of patterns (4 x 64 u16 cells a slot) from source into the CharPat sheet
// from slot on. The source lists each pattern's 8 x 8 tiles column by column from the left,
// each column bottom up; the sheet keeps them row by row from the bottom, each row right to
// left. Slots past the sheet are left out.
void StoreCharPat(int slot, int count, const uint8_t* source);

}  // namespace zr3
