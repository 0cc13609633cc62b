/*
 * Fits the picture into the output and converts points between that area and screen pixels.
 * ToScreen rounds down and ToWindow rounds up, and the round trip depends on this pairing.
 * Products are taken in 64 bits so that large sizes do not overflow.
 */
#include "platform/sdl/picture_area.h"

#include <algorithm>
#include <cstdint>

#include "platform/display.h"

namespace platform::sdl {

namespace {

int ToScreen(int offset, int extent, int screen_extent) {
  // An empty area has no extent to divide by.
  if (extent <= 0) return 0;
  int64_t pixel = int64_t{offset} * screen_extent / extent;
  return static_cast<int>(std::clamp<int64_t>(pixel, 0, screen_extent - 1));
}

int ToWindow(int pixel, int extent, int screen_extent) {
  int64_t clamped = std::clamp(pixel, 0, screen_extent - 1);
  // For pixel 1, extent 960 and screen 640 this gives 2, which ToScreen maps back to 1; rounding
  // down would give 1, which maps to 0.
  return static_cast<int>((clamped * extent + screen_extent - 1) / screen_extent);
}

}  // namespace

Rect PictureArea(int output_width, int output_height) {
  if (output_width <= 0 || output_height <= 0) return {};
  int width = output_width;
  int height = output_height;
  // Cross-multiplied aspect test: 1920x1080 is too wide, so width becomes 1440 and left 240.
  if (int64_t{output_width} * kScreenHeight > int64_t{output_height} * kScreenWidth) {
    width = static_cast<int>(int64_t{output_height} * kScreenWidth / kScreenHeight);
  } else {
    height = static_cast<int>(int64_t{output_width} * kScreenHeight / kScreenWidth);
  }
  int left = (output_width - width) / 2;
  int top = (output_height - height) / 2;
  return {left, top, left + width, top + height};
}

Point WindowToScreen(Point window, Rect area) {
  return {ToScreen(window.x - area.left, area.Width(), kScreenWidth),
          ToScreen(window.y - area.top, area.Height(), kScreenHeight)};
}

Point ScreenToWindow(Point screen, Rect area) {
  return {area.left + ToWindow(screen.x, area.Width(), kScreenWidth),
          area.top + ToWindow(screen.y, area.Height(), kScreenHeight)};
}

}  // namespace platform::sdl
