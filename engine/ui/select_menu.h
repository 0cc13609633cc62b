// Selection menus: a framed list with a cursor that answers one filtered input word and the
// pointer position per frame with a result code, and the scrolling list.
#pragma once

#include <cstdint>

#include "engine/ui/window.h"

namespace zr3 {

// Results of SelectMenu::OnInput and RunWindow; a choice is an item index (paged menus: page *
// 256 + item).
constexpr int kMenuGoOn = -1;
constexpr int kMenuCancelled = -2;
constexpr int kMenuRefused = -3;

// Pointer shapes that the hit tests give.
constexpr int kShapeArrow = 8;    // over the items
constexpr int kShapeOutside = 9;  // elsewhere
constexpr int kShapeAbove =
    10;  // scrolling and paged lists: above, below, left, right of the items
constexpr int kShapeBelow = 11;
constexpr int kShapeLeft = 12;
constexpr int kShapeRight = 13;

// Palette indices of the cursor bar: 244 is the animated two-tone bar; confirm feedback.
constexpr uint32_t kCursorAnimated = 244;
constexpr uint32_t kCursorChosen = 241;
constexpr uint32_t kCursorRefused = 242;

// Text colour codes of enabled and disabled items.
constexpr uint32_t kItemColour = 21;
constexpr uint32_t kDisabledColour = 17;

// Bit 0 of Window::input_flags: a direction key was handled in this frame.
constexpr uint16_t kDirectionHandled = 0x01;

// Called with (user value, new selection, 0) when the selection changes (some menus pass their
// own context words first and last); the result is not used.
using MenuChangeCallback = int (*)(int32_t user_value, int32_t selection, int32_t zero);

// The layout that SelectMenu::Setup reads and SelectMenu::GetSetup writes.
struct MenuDesc {
  int32_t x = 0;
  int32_t y = 0;
  int32_t rows = 0;     // visible rows
  int32_t columns = 0;  // text columns
  int32_t item_count = 0;
  int32_t page_count = 0;
  int32_t cursor_row = 0;
  int32_t user_value = 0;
  int32_t scroll_top = 0;
  const PackedText* texts = nullptr;              // a null text ends the list
  const PackedText* const* page_texts = nullptr;  // one text array per page
  const int32_t* enabled = nullptr;               // 0 = disabled; none = all enabled
  const int32_t* const* page_enabled = nullptr;
  int32_t frame_style = 0;
  uint8_t redraw_always = 0;
};

// The frames the running menu has run (GameState +0xC0).
uint32_t GetMenuTick();
void SetMenuTick(uint32_t tick);

// Geometry, with w width units, h height units, H header height and r the cursor row: the item
// text of visible row i at (x + 16, y + 18 + H + 20 i); the cursor bar at (x + 8, y + 16 + H +
// 20 r), 8w x 20; the item area x + 8 <= px < x + 8 + 8w, y + 16 + H <= py < that + 20 rows.
class SelectMenu : public Window {
 public:
  SelectMenu();

  // The virtual operations that subclasses replace, after the close hook.
  void Draw(const PixelView& view) override;  // body, then cursor
  virtual void DrawBody(const PixelView& view);
  // One frame of input; returns a choice or kMenuGoOn, kMenuCancelled, kMenuRefused.
  virtual int OnInput(const PixelView& view, uint16_t keys, int px, int py);
  // The pointer shape over (px, py).
  virtual int HitTest(int px, int py);
  virtual int GetSelection();
  virtual void MovePointerToCursor();
  virtual void DrawCursor(const PixelView& view);
  // The double-outline bar, 8 width units wide and 20 high, with its top-left at (left, top).
  virtual void DrawCursorBar(const PixelView& view, int left, int top, uint32_t colour);
  // The visible row under a pointer that moved since the previous frame, else -1.
  virtual int RowUnderPointer();
  // The direction keys.
  virtual void Left() { CursorHome(); }
  virtual void Up() { CursorUp(); }
  virtual void Right() { CursorLast(); }
  virtual void Down() { CursorDown(); }
  // Confirm and cancel feedback.
  virtual void DrawHighlighted(const PixelView& view, uint32_t colour);
  virtual void DrawBlink(const PixelView& view);
  // Moves the cursor by keys and pointer and redraws.
  virtual void Update(const PixelView& view, uint16_t keys);

  void Setup(const MenuDesc& desc);
  void GetSetup(MenuDesc* desc) const;
  void ResetBlink();
  void ResetCursor();
  void SetCursorColour(uint32_t colour) { cursor_colour = colour; }
  void SetDisabledColour(uint8_t same_as_enabled);
  void SavePointer();
  void RestorePointer();
  void DrawCursorBlink(const PixelView& view);
  // Runs the direction operation of the keys; true when one ran.
  bool MoveByKeys(uint16_t keys);
  // One blink step: the phase flips every 11 steps.
  void BlinkStep();

  void CursorHome();
  void CursorUp();
  void CursorLast();
  void CursorDown();

  MenuChangeCallback change_callback = nullptr;
  const PackedText* texts = nullptr;
  const PackedText* const* page_texts = nullptr;
  const int32_t* enabled = nullptr;
  const int32_t* const* page_enabled = nullptr;
  int32_t visible_rows = 0;
  int32_t item_count = 0;
  int32_t page_count = 0;
  int32_t cursor_row = 0;
  int32_t scroll_top = 0;
  int32_t blink_counter = 0;
  uint32_t cursor_colour = kCursorAnimated;
  uint8_t blink_phase = 1;
  uint32_t disabled_colour = kDisabledColour;
  int32_t header_height = 0;
  int32_t pointer_now_x = 0;
  int32_t pointer_now_y = 0;
  int32_t pointer_before_x = 0;
  int32_t pointer_before_y = 0;
  int32_t saved_pointer_x = 0;
  int32_t saved_pointer_y = 0;
  int32_t saved_shape = 0;
  int32_t user_value = 0;

 protected:
  // Selection s names an item of list that exists: below the item count when one is set, and
  // no null text at or before it.
  bool HasItem(int32_t s) const { return HasItemIn(texts, s); }
  bool HasItemIn(const PackedText* list, int32_t s) const;
  int32_t ItemTop() const { return y + 16 + header_height; }
  bool InItemArea(int px, int py) const;
  // Pointer before := pointer now; pointer now := (px, py).
  void TrackPointer(int px, int py);
  // The answer to confirm: the selection, or kMenuRefused for a disabled one, with the feedback.
  virtual int OnConfirm(const PixelView& view);
  // The confirm feedback: choice highlighted in 241, or refused in 242 with kMenuRefused.
  int Confirm(const PixelView& view, bool refused, int choice);
  // Update, calling the change callback with (first, new selection, last).
  void UpdateWith(const PixelView& view, uint16_t keys, int32_t first, int32_t last);
  // The scroll marks of a list that does not fit, at the right of the frame's top and bottom
  // edges, or at column mark_x over the edges top and bottom.
  void DrawScrollMarks(const PixelView& view);
  void DrawScrollMarksAt(const PixelView& view, int mark_x, int top, int bottom);
  // The visible items of list from scroll top, coloured by flags when given, up to a null text;
  // afterwards the enabled colour is set again.
  void DrawItems(const PixelView& view, const PackedText* list, const int32_t* flags);
  // One item at the pen of its row.
  virtual void DrawItem(Pen pen, int32_t index, PackedText text);
  // The double-outline box of DrawCursorBar in any size.
  void DrawOutline(const PixelView& view, int left, int top, int width, int height,
                   uint32_t colour) const;
};

// A long list that scrolls: left and right page, up and down move by a line.
class ScrollMenu : public SelectMenu {
 public:
  int OnInput(const PixelView& view, uint16_t keys, int px, int py) override;
  int HitTest(int px, int py) override;
  void Left() override { PageUp(); }
  void Up() override { LineUp(); }
  void Right() override { PageDown(); }
  void Down() override { LineDown(); }

  void PageUp();
  void LineUp();
  void PageDown();
  void LineDown();
};

}  // namespace zr3
