/*
 * Remaps an upright rectangle above a foot and, where the look asks for edges, draws vertical
 * lines beside it that run a little below the foot.
 */
#include "effects/raster/light_shafts.h"

#include <algorithm>

#include "effects/raster/raster_spans.h"
#include "effects/raster/remap_primitives.h"

namespace zr3::raster {

void DrawShaft(PixelView dst, ShaftFoot foot, ShaftLook look, int32_t width, int32_t rising_top,
               bool flicker) {
  int32_t w = 12, top = kViewTop, edge_top = kViewTop;
  if (look.kind == Shaft::kRising) {
    w = std::min(width / 10, 12);
    top = edge_top = static_cast<int16_t>(rising_top);
  } else if (look.kind == Shaft::kFinishedLow) {
    // Only the fill starts lower; the edges still begin at the top of the view. For a foot at y
    // 264 the fill covers 104 to 264, below the shaft of the foot at y 104 with the same x.
    top = 104;
  }
  const int32_t x0 = foot.x - w, x1 = foot.x + w;
  RemapRect(dst, x0, top, x1, foot.y, look.row);
  if (!look.edges) return;
  DrawVLine(dst, x0 - 1, edge_top, foot.y + 5, 21);
  DrawVLine(dst, x1 + 1, edge_top, foot.y + 5, 21);
  DrawVLine(dst, x0 - 2, edge_top, foot.y + 4, 21);
  DrawVLine(dst, x1 + 2, edge_top, foot.y + 4, 21);
  if (flicker) {
    DrawVLine(dst, x0 - 3, edge_top, foot.y, 22);
    DrawVLine(dst, x1 + 3, edge_top, foot.y, 22);
  }
}

}  // namespace zr3::raster
