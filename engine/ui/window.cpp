#include "engine/ui/window.h"

namespace zr3 {

void Window::SetRectAndDraw(uint8_t* destination, int pitch, int x_, int y_, int columns, int rows,
                            const uint8_t* text_) {
  x = x_ & ~3;
  y = y_ & ~3;
  width_units = static_cast<uint32_t>(columns + 2);
  height_units = static_cast<uint32_t>(rows * 20 / 4 + 2);
  text = text_;
  Draw(destination, pitch);
}

}  // namespace zr3
