#include "battle/magic/field_magic.h"

#include "engine/log.h"

namespace zr3 {

// Stand-in until the field magic effects exist: the camp's magic screen calls it, and nothing
// happens yet.
void UseFieldMagic(int32_t /*member*/) {
  static bool said = false;
  ReportStandIn(said, "field magic (the camp's magic screen changes nothing)");
}

}  // namespace zr3
