// Effect routine 7's longest scene (stages 100 and 101), paced by the script through byte 30:
// two textured beams fall onto actor 7 while a heartbeat quickens and a dithered halo closes in;
// actor 7's picture swells and breathes; a black disc spreads until only the overlay is drawn;
// the colours come back and beams of colour 64 shoot from actor 7 while it turns into a
// silhouette; then the fan picture (archive entry 0x901F) unfolds from actor 7 on eight textured
// triangles and breathes until the script ends the scene.
#pragma once

#include <array>
#include <cstdint>

#include "engine/pixel_view.h"

namespace zr3 {

constexpr int32_t kFanPictureEntry = 0x901F;

extern int32_t FxScroll;                        // the beam texture's vertical scroll, 0 to 63
extern std::array<uint8_t, 64 * 64> FxTexture;  // the beams' texture, from the chip sheet

void RunFxStage101();
void FxDrawStage16();
void DrawGreatPulse(PixelView dst);
void DrawFxFan(PixelView dst);

}  // namespace zr3
