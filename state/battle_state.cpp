#include "state/battle_state.h"

namespace zr3 {

uint32_t ExclusiveTurnFrames = 0;

}  // namespace zr3
