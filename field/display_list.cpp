#include "field/display_list.h"

namespace zr3 {

// Nothing is cached until the field renderer exists.
void ResetDispWork() {}

}  // namespace zr3
