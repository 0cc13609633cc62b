#include "battle/magic/field_magic.h"

namespace zr3 {

// Stand-in until the field magic effects exist: the camp's magic screen calls it, and nothing
// happens yet.
void UseFieldMagic(int32_t /*member*/) {}

}  // namespace zr3
