// Window objects: the root class that the window list draws, the framed window with its text,
// the nine-patch frame and its cache, the 16 x 16 icon blitters, the value box and the sprite
// picture.
//
// Every drawing operation takes a view of a 640 x 480 image (the locked back buffer or
// FrameCache) and draws at screen coordinates clipped to the screen; a view without pixels draws
// nothing.
#pragma once

#include <cstdint>

#include "engine/display.h"
#include "engine/pixel_view.h"
#include "engine/ui/text_renderer.h"

namespace zr3 {

class Font;

// A pen at (x, y) of a view.
inline Pen ScreenPen(const PixelView& view, int x, int y) {
  return Pen{view.pixels, view.pitch, view.width, view.height, x, y};
}
// The whole buffer a pen draws into.
inline PixelView PenView(const Pen& pen) {
  return PixelView{pen.bits, pen.width, pen.height, pen.pitch};
}

class WindowObject {
 public:
  WindowObject() = default;
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;
  // A window that goes away leaves the open-window list, so the list never draws a dead one.
  virtual ~WindowObject();

  // Called by the window list whenever the window leaves it.
  virtual void CloseHook() {}
  virtual void Draw(const PixelView& /*view*/) {}

  bool IsAutoClose() const { return auto_close != 0; }
  void SetAutoClose(uint8_t value) { auto_close = value; }

  uint8_t frame_cached = 0;   // the blended frame is stored in FrameCache
  uint8_t scene_dirty = 0;    // the modal loop repaints the scene behind the windows
  uint8_t redraw_always = 0;  // the frame is blended anew on every draw
  uint8_t auto_close = 0;     // CloseAutoWindows closes it
};

// x, y, text columns, text rows, frame style, redraw always.
struct WindowDesc {
  int32_t x = 0;
  int32_t y = 0;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t frame_style = 0;
  uint8_t redraw_always = 0;
};

// A framed text box. The frame's top-left corner is (x - 8, y), its size (32 + 8 width units) x
// (24 + 4 height units); the text starts at (x + 16, y + 18).
class Window : public WindowObject {
 public:
  Window();

  // Discards the cached frame, so that the next draw blends it again.
  void CloseHook() override { frame_cached = 0; }
  void Draw(const PixelView& view) override;

  void SetFont(Font* font) { text_renderer.SetFont(font); }
  void Setup(const WindowDesc& desc);
  // The text must stay valid while the window is open.
  void SetText(PackedText value) { text = value; }
  // The geometry of Setup for columns and rows at (x, y), the text, then the draw operation.
  void SetRectAndDraw(const PixelView& view, int x, int y, int columns, int rows, PackedText text);
  // Copies a rectangle of source at (x, y) into FrameCache unless the
  // frame is cached already; then the frame counts as cached.
  void StoreFrameCache(const PixelView& source, int bytes_per_row, int rows, int x, int y);
  // Copies the rectangle at (x, y) of FrameCache into the destination when the frame is cached.
  void LoadFrameCache(const PixelView& view, int bytes_per_row, int rows, int x, int y) const;

  int32_t FrameWidth() const { return 32 + 8 * width_units; }
  int32_t FrameHeight() const { return 24 + 4 * height_units; }

  uint32_t tick = 0;         // frames run in the modal loop; marks animate by (tick / 4) % 4
  uint16_t input_flags = 0;  // bit 0: a direction key was handled in this frame
  TextRenderer text_renderer;
  uint32_t frame_style = 0;  // 0 or 1
  int32_t x = 0;             // multiples of 4
  int32_t y = 0;
  int32_t width_units = 0;
  int32_t height_units = 0;
  PackedText text;

 protected:
  // The frame at (x - 8, y), extra height units taller than the window: blended when redraw
  // always is set, else copied from FrameCache when cached, else blended and stored there.
  void DrawCachedFrame(const PixelView& view, int extra_height_units = 0);
  // The same for a frame of w x h units of its own instead of the window's size.
  void DrawCachedFrameSized(const PixelView& view, int w, int h);
  // Text columns and rows as width and height units.
  void SetGeometry(int x, int y, int columns, int rows);
};

// The bit of the game-state option word that selects the opaque frame patterns and solid boxes.
constexpr uint32_t kOpaqueWindowsFlag = 0x80;

// Blends the nine-patch frame of width units w and height units h, style 0 or 1, with its
// top-left pixel at (left, top).
void DrawFrame(const PixelView& view, int left, int top, int w, int h, int style);

// Icon index + 64 of IconSheet at (x, y), palette index 16 transparent.
void DrawIcon(const PixelView& view, int x, int y, int index);
// The icon with the raw IconSheet index (the menus' marks).
void DrawSheetIcon(const PixelView& view, int x, int y, int raw_index);
// A 16 x 16 image of pitch 16 at (x, y), palette index 16 transparent.
void DrawImage16(const PixelView& view, int x, int y, const uint8_t* image);
// The same at (x, y) of the locked surface.
void DrawIcon16(const uint8_t* source, int x, int y);

// A framed pair of numbers under a label: the battle's enemy status panels.
class GaugeBox : public Window {
 public:
  void Draw(const PixelView& view) override;

  void SetBox(int32_t x, int32_t y, int32_t value, int32_t maximum, PackedText label);
  void GetBox(int32_t* x, int32_t* y, int32_t* value, int32_t* maximum, PackedText* label) const;
  // True over the box: x + 4 <= px < x + 108 and y + 4 <= py < y + 32.
  bool HitTest(int px, int py) const;

  uint8_t border = 0;
  uint8_t shown = 1;
  int32_t value = 0;
  int32_t maximum = 0;
  PackedText label;
};

// One sprite picture: a sprite-map record of CharPat drawn at (x, y).
class IconPart : public WindowObject {
 public:
  void Draw(const PixelView& view) override;
  void Setup(int32_t x, int32_t y, int32_t palette_bank, int32_t frame_base, int32_t frame_index,
             int32_t flags);

  int32_t x = 0;
  int32_t y = 0;
  int32_t palette_bank = 0;
  int32_t frame_base = 0;
  int32_t frame_index = 0;
  int32_t flags = 255;
};

}  // namespace zr3
