// The world map viewer.
#pragma once

namespace zr3 {

// Centres the view on the party and copies it into the back buffer.
void CentreMapOnParty();

}  // namespace zr3
