// A window onto an 8-bit pixel buffer: where row 0 starts, its size, and the bytes from one row
// to the next. Drawing code takes one of these rather than a pointer and a pitch, so that a
// routine never assumes the 640-pixel screen and a sub-view can never reach past its parent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace zr3 {

struct PixelView {
  uint8_t* pixels = nullptr;  // pixel (0, 0)
  int width = 0;
  int height = 0;
  int pitch = 0;  // bytes from one row to the next; negative for a bottom-up buffer

  bool Empty() const { return width <= 0 || height <= 0; }
  uint8_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * pitch; }

  // The part of `area` inside this view, with its own (0, 0) at the clipped corner; an area
  // wholly outside, or with no pixels, gives an empty view.
  PixelView Sub(const platform::Rect& area) const {
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.right, width);
    const int bottom = std::min(area.bottom, height);
    if (right <= left || bottom <= top) return PixelView{};
    return PixelView{Row(top) + left, right - left, bottom - top, pitch};
  }
};

}  // namespace zr3
