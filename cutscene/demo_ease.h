// The interpolations that bake a script's fills into per-frame values.
#pragma once

#include <cstdint>

namespace zr3 {

// The value at frame f of the eased segment from p0 at frame f0 to p1 at frame f1 (the commands
// whose names end in 2). a <= -1000 and a >= 1000 step at a constant speed of b every d frames
// (d from the digits of a), stopping at p1; a = b = 100 is linear; otherwise a cubic Hermite
// curve whose end slopes are a/100 and b/100 of the whole change. A segment of one frame
// (f0 = f1) is its end value p1.
int32_t DemoEase(int32_t f0, int32_t f1, int32_t p0, int32_t p1, int32_t f, int32_t a, int32_t b);

// The linear fill's value at frame k: p0 + ((p1 - p0) k - (p1 - p0) f0) / (f1 - f0), truncated
// toward zero; p1 for a segment of one frame.
int32_t DemoLinear(int32_t f0, int32_t f1, int32_t p0, int32_t p1, int32_t k);

}  // namespace zr3
