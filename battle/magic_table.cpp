#include "battle/magic_table.h"

namespace zr3 {

// Until the magic table exists every magic has animation 0, which has no sprites.
int GetMagicAnim(int32_t /*magic*/) {
  return 0;
}

}  // namespace zr3
