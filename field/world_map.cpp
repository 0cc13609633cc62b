#include "field/world_map.h"

namespace zr3 {

// The viewer draws nothing until its map picture and markers exist.
void CentreMapOnParty() {}

}  // namespace zr3
