// The four light shafts that rise from feet at the corners of the play view in two effect
// routines (the beams of routine 0 and the pillars of routine 7): where their feet stand, how
// each looks in each of the five steps of their rise, and the shaft above a foot. Each routine
// draws the foot's own disc itself.
#pragma once

#include <cstdint>

#include "engine/pixel_view.h"

namespace zr3::raster {

struct ShaftFoot {
  int32_t x, y;
};
enum class Shaft { kNone, kRising, kFinished, kFinishedLow };
struct ShaftLook {
  Shaft kind;
  int row;  // the BlendTable row of the shaft
  bool edges;
};

inline constexpr ShaftFoot kShaftFeet[4] = {{127, 104}, {127, 264}, {510, 104}, {510, 264}};
inline constexpr ShaftLook kShaftSteps[5][4] = {
    {{Shaft::kRising, 13, true}, {}, {}, {}},
    {{Shaft::kFinished, 13, true}, {Shaft::kRising, 13, true}, {}, {}},
    {{Shaft::kFinished, 14, false}, {Shaft::kFinished, 13, true}, {Shaft::kRising, 13, true}, {}},
    {{Shaft::kFinished, 14, false},
     {Shaft::kFinishedLow, 13, true},
     {Shaft::kFinished, 13, true},
     {Shaft::kRising, 13, true}},
    {{Shaft::kFinished, 14, false},
     {Shaft::kFinishedLow, 13, true},
     {Shaft::kFinished, 14, false},
     {Shaft::kFinishedLow, 13, true}},
};

// The shaft above the foot: a rising one is width / 10 (at most 12) each side of the foot and
// reaches up to rising_top; the edges get their outer lines while flicker is set.
void DrawShaft(PixelView dst, ShaftFoot foot, ShaftLook look, int32_t width, int32_t rising_top,
               bool flicker);

}  // namespace zr3::raster
