// Window objects: the root class that the window list draws, and the framed window.
#pragma once

#include <cstdint>

namespace zr3 {

class WindowObject {
 public:
  virtual ~WindowObject() = default;
  // Called by the window list whenever the window leaves it.
  virtual void CloseHook() {}
  virtual void Draw(uint8_t* /*destination*/, int /*pitch*/) {}

  bool IsAutoClose() const { return auto_close != 0; }
  void SetAutoClose(uint8_t value) { auto_close = value; }

  uint8_t frame_cached = 0;
  uint8_t scene_dirty = 0;
  uint8_t redraw_always = 0;
  uint8_t auto_close = 0;
};

class Window : public WindowObject {
 public:
  // The geometry of a window of the given text columns and rows at (x, y), and its text; then
  // the window's draw operation.
  void SetRectAndDraw(uint8_t* destination, int pitch, int x, int y, int columns, int rows,
                      const uint8_t* text);

  int32_t x = 0;
  int32_t y = 0;
  uint32_t width_units = 0;
  uint32_t height_units = 0;
  const uint8_t* text = nullptr;
};

// A list the player chooses from.
class SelectMenu : public Window {
 public:
  // The pointer shape for a pointer at (px, py): 8 over the items, 9 elsewhere, 10 to 13 (32 to
  // 35 in some menus) the arrows above, below, left of and right of the items.
  virtual int HitTest(int /*px*/, int /*py*/) { return 9; }
};

}  // namespace zr3
