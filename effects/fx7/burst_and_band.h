// Effect routine 7's stages 30 to 61: a burst of light with dithered rings and three beams that
// waits for the script's word before it fades (30, 31); actor 14 circling a point, a white wash
// and a red light that grows into a disc, shrinks into a line and splits (40, 41); a band of
// light over a glowing foot (50, 51); the light column standing on actor 16 (60, 61).
#pragma once

#include <array>
#include <cstdint>

#include "engine/pixel_view.h"

namespace zr3 {

// Stage 41's own values: actor 14's angle in degrees, and one saved BasePalette entry.
extern double OrbitAngle;
extern std::array<uint8_t, 3> SavedEntry;

void RunFxStage31();
void FxDrawStage8();
void DrawLightBurst(PixelView dst);

void RunFxStage41();
void FxDrawStage9();
void DrawRedLight(PixelView dst);

// Stages 50 and 51 (the steps belong to the stage table).
void StartLightBand();
void RunLightBand();
void FxDrawStage10();
void DrawLightBand(PixelView dst);

void RunFxStage61();
void FxDrawStage11();

}  // namespace zr3
