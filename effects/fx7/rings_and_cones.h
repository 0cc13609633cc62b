// Effect routine 7's stages 70 to 91: light rings spreading from actors 6 and 7, one after
// another, as many as byte 24 asks for (70, 71); two cones of shadow that reach down from the top
// of the view, sway and withdraw (75, 76); a picture of four actors' sprites that grows from a
// point with a wobble and then hands over to the actors (80, 81); a column of light rising from
// a foot point to the top of the view (90, 91).
#pragma once

#include "engine/pixel_view.h"

namespace zr3 {

void RunFxStage71();
void FxDrawStage12();
void DrawRingEmitters(PixelView dst);

void RunFxStage76();
void FxDrawStage13();
void DrawShadowCones(PixelView dst);

void RunFxStage81();
void FxDrawStage14();
void DrawGrowingSprite(PixelView dst);

// Stage 91 (its steps belong to the stage table) and its draw routine.
void RunRisingColumn();
void FxDrawStage15();
void DrawRisingColumn(PixelView dst);

}  // namespace zr3
