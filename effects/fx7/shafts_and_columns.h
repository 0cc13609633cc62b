// Effect routine 7's stages 10 to 25: light shafts converging above the centre, then a white
// glow that swells while the palette washes toward white, shakes and fades back (10, 11); three
// translucent beams sweeping from one point (15, 16); a palette flash toward white (18, 19); a
// column of light on actor 6 that shrinks into a fading ring (22, 23); a glowing orb with a
// vertical beam and an expanding ring (24, 25).
#pragma once

#include <cstdint>

#include "engine/pixel_view.h"

namespace zr3 {

void RunFxStage11();
void FxDrawStage3();
void DrawShaftsAndGlow(PixelView dst);

// Draw routine of stage 16 (its steps are part of the stage table).
void FxDrawStage4();
void DrawSweepingBeams(PixelView dst);

// Draw routine of stage 19: palette work only.
void FxDrawStage5();

void RunFxStage23();
void FxDrawStage6();
void DrawLightColumn(PixelView dst);
// The column's drawing on any actor, its side lines from row side_top down (stage 61 uses it).
void DrawColumnOnActor(PixelView dst, uint32_t actor, int32_t side_top);

void RunFxStage25();
void FxDrawStage7();
void DrawGlowingOrb(PixelView dst);

}  // namespace zr3
