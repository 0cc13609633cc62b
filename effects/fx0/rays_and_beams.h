// Effect routine 0's rays and beams: six rotating rays that lighten the screen, with a white ring
// that widens from their centre (stages 1 and 2); four beams of light that rise one after
// another and stay (stages 5 and 6).
#pragma once

#include "engine/pixel_view.h"

namespace zr3 {

// One step of the rays; the step that shrinks them to nothing ends the stage (byte 25 := 0, no
// overlay).
void FxRaysUpdate();
// Overlay routine of the rays, and what it draws into the locked back buffer.
void FxRaysDraw();
void DrawFxRays(PixelView dst);

// One step of the beams.
void FxBeamUpdate();
// Overlay routine of the beams: flips the beam toggle, then draws them.
void FxBeamDraw();
void DrawFxBeams(PixelView dst);

}  // namespace zr3
