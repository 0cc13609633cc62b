#include "field/display_list.h"

#include <cstring>

#include "engine/timers.h"
#include "engine/work_areas.h"

namespace zr3 {

// Of the full reset only the parts whose state exists yet: the wipe and mask pattern and the
// frame timer. The screen-cell tables come with the field renderer.
void ResetDispWork() {
  if (MaskDispWork != nullptr) {
    std::memset(MaskDispWork, 0, WorkAreaSize(WorkArea::MaskDispWork));
  }
  StartFrameWait(0);
}

}  // namespace zr3
