// The world map viewer.
#pragma once

namespace zr3 {

// Centres the view on the party and copies it into the back buffer.
void CentreMapOnParty();
// The whole viewer, from the world-map item of the camp menu until the player cancels.
void WorldMapViewer();

}  // namespace zr3
