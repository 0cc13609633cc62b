#include "field/display_list.h"

#include <algorithm>
#include <cstring>

#include "engine/timers.h"
#include "engine/work_areas.h"
#include "state/little_endian.h"

namespace zr3 {

// Of the full reset only the parts whose state exists yet: the wipe and mask pattern and the
// frame timer. The screen-cell tables come with the field renderer.
void ResetDispWork() {
  if (MaskDispWork != nullptr) {
    std::memset(MaskDispWork, 0, WorkAreaSize(WorkArea::MaskDispWork));
  }
  StartFrameWait(0);
}

void StoreCharPat(int slot, int count, const uint8_t* source) {
  if (CharPat == nullptr || slot < 0) return;
  const int patterns = kPatternsPerSlot * std::clamp(count, 0, std::max(kCharPatSlots - slot, 0));
  uint8_t* sheet = CharPat + size_t(slot) * kCharPatSlotBytes;
  for (int k = 0; k < patterns; ++k) {
    const uint8_t* from = source + size_t(k) * kPatternCells * 2;
    uint8_t* to = sheet + size_t(k) * kPatternCells * 2;
    for (int j = 0; j < kPatternCells; ++j) {
      const int cell = (j % 8) * 8 + (7 - j / 8);
      StoreLe16(to + 2 * cell, LoadLe16(from + 2 * j));
    }
  }
}

}  // namespace zr3
