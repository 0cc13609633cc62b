// The bad-entry screen: what the archive loader shows when an entry cannot be read or fails its
// check.
#pragma once

#include <cstdint>

namespace zr3 {

// Draws five numbers as four hexadecimal digits (their low 16 bits) at the left edge of the
// back buffer in 8 x 8 cells, cell rows 29 to 33: the entry id, its archive number, its index
// plus one, its offset in the archive and its size. Then presents, waits for one left click and
// presents again.
void ShowBadEntry(int32_t id, uint32_t offset, uint32_t size);

}  // namespace zr3
