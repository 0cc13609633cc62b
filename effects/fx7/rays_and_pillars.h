// Effect routine 7's stages 1 to 9: six rotating rays through which a picture of concentric
// rings shows, with a ring that widens from their centre (stages 1 and 2); four pillars of light
// that rise one after another (5 and 6); a thin ring that pulses outward (8 and 9).
#pragma once

#include <array>
#include <cstdint>

#include "effects/raster/remap_primitives.h"
#include "engine/pixel_view.h"

namespace zr3 {

constexpr int kRayCount = 6;
extern std::array<int32_t, kRayCount> RayAngles;  // only the low 8 bits count
extern int32_t RayHalfWidth;
extern double RayRingGrowth;
extern std::array<std::array<FxPoint, 3>, kRayCount> RayTriangles;  // relative to the centre
extern std::array<PointBounds, kRayCount> RayBounds;

// The ring picture, addressed by screen position (640 bytes a row, rows 0 to 367); only rows 16
// to 367 and columns 32 to 606 are written.
constexpr int kRingPictureWidth = 640;
constexpr int kRingPictureRows = 368;
extern std::array<uint8_t, kRingPictureWidth * kRingPictureRows> RingPicture;

// Sixteen rings of colours 96 to 111 around (319, 191), and those colours in WorkPalette.
void BuildRingPicture();
// One step of the rays (stages 1 and 2).
void StepFxRays();
// Overlay routine of the rays: the ring picture through the rays, the hot ring over them.
void FxDrawStage0();
void DrawRays(PixelView dst);

// One step of the pillars (stage 6).
void RunFxStage6();
// Overlay routine of the pillars: toggles FxFlicker, then draws them.
void FxDrawStage1();
void DrawPillars(PixelView dst);

// Overlay routine of the pulsing ring (stage 9).
void FxDrawStage2();

}  // namespace zr3
