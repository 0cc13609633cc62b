#include "engine/bad_entry.h"

namespace zr3 {

// Stand-in until the display code draws the screen; the loader has already reported the entry
// on stderr.
void ShowBadEntry(int32_t /*id*/, uint32_t /*offset*/, uint32_t /*size*/) {}

}  // namespace zr3
