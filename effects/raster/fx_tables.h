// The sine and cosine tables of the effect routines, 256 steps a turn, scaled by 256 and
// truncated. Routine 0's pair steps by 0.02454296875 a step (a little short of 2 pi / 256), so
// its quarter turn reads 255; routine 7's pair steps by 2 pi / 256 exactly.
#pragma once

#include <array>
#include <cstdint>

namespace zr3 {

using FxTable = std::array<int32_t, 256>;

extern const FxTable FxCos;
extern const FxTable FxSin;
extern const FxTable CosTable;
extern const FxTable SinTable;

}  // namespace zr3
