// The party status panels below the play view.
#pragma once

namespace zr3 {

// Draws all six panels in full.
void DrawPartyStatus();

}  // namespace zr3
