// Soft light and shade of the effect scenes: a white-hot disc with a two-step halo, its dark
// twin, and a core with seven concentric dithered light bands. Each walks the rows of nested
// ellipses around one centre, stretched s times in width, clipped to the play view.
#pragma once

#include <cstdint>

#include "engine/pixel_view.h"

namespace zr3 {

// Radius e; the rows run over +-6e. The halo is remapped in four-pixel steps.
void DrawGlowDisc(PixelView dst, int32_t cx, int32_t cy, int32_t e, int32_t r, double s);
void DrawDarkDisc(PixelView dst, int32_t cx, int32_t cy, int32_t e, int32_t r, double s);
// Ellipses of radius r; the rows run over +-6e (every caller passes e = r).
void DrawLightRings(PixelView dst, int32_t cx, int32_t cy, int32_t e, int32_t r, double s);

}  // namespace zr3
