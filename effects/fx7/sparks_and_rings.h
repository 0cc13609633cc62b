// Effect routine 7's last scenes: a picture of four actors' sprites that shrinks away while
// sparks drift up and to the right, then two widening beams, a figure and palette entry 48
// turning blue, until the script's word (110, 111); dithered light rings on actor 15 from which a
// ring rises to the top of the view over a flickering pillar while a dithered rim spreads
// (120, 121); four sprites enlarged three times at the corners of a square (130, 131).
#pragma once

#include "engine/pixel_view.h"

namespace zr3 {

void RunFxStage111();
void FxDrawStage17();
void DrawRisingSparks(PixelView dst);

// Step 0 of stage 121, which stage 120 runs in its own call.
void StartRisingRing();
void RunFxStage121();
void FxDrawStage18();
void DrawRisingRing(PixelView dst);

// The set-up of stage 131, which stage 130 runs in its own call.
void StartCornerSprites();
void RunFxStage131();
void FxDrawStage19();
void DrawCornerSprites(PixelView dst);

}  // namespace zr3
