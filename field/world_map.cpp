#include "field/world_map.h"

namespace zr3 {

// The viewer draws nothing until its map picture and markers exist.
void CentreMapOnParty() {}

// Stand-in until the viewer exists: the item use returns at once.
void WorldMapViewer() {}

}  // namespace zr3
