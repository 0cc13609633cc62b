/*
 * Runs list menus: it keeps a window of visible rows over a list, moves the cursor by keys or
 * pointer and draws frame, items and cursor bar. The selected item is scroll_top + cursor_row.
 * OnInput is the step per frame: it records the pointer, then ends with cancel, hands confirm to
 * OnConfirm, or lets UpdateWith move and redraw. If the selection changed and a change callback is
 * set, the callback runs and scene_dirty holds drawing back. ScrollMenu clamps the scroll position
 * first and adds line and page moves.
 */
#include "engine/ui/select_menu.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/ui/pointer.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr int kScreenW = static_cast<int>(ScreenWidth);
constexpr int kScreenH = static_cast<int>(ScreenHeight);
constexpr int kRowHeight = 20;

// Raw IconSheet indices of the scroll marks (four animation phases each).
constexpr int kUpMark = 60;
constexpr int kDownMark = 44;

// The two-tone bar's outer and inner colours by animation phase.
constexpr uint8_t kOuterByPhase[4] = {244, 246, 247, 246};
constexpr uint8_t kInnerByPhase[4] = {246, 247, 242, 247};

constexpr int kBlinkSteps = 10;

void Plot(const PixelView& view, int x, int y, uint8_t colour) {
  if (x >= 0 && x < kScreenW && y >= 0 && y < kScreenH) {
    view.Row(y)[x] = colour;
  }
}

}  // namespace

uint32_t GetMenuTick() {
  return CurrentState.U32(GameState::kMenuTick);
}

void SetMenuTick(uint32_t tick) {
  CurrentState.SetU32(GameState::kMenuTick, tick);
}

SelectMenu::SelectMenu() {
  redraw_always = 0;
  SetMenuTick(0);
}

// The text and enabled arrays are kept by pointer, so they have to outlive their use by the menu.
// Blink state and pointer history are left as they were.
void SelectMenu::Setup(const MenuDesc& desc) {
  SetGeometry(desc.x, desc.y, desc.columns, desc.rows);
  visible_rows = desc.rows;
  item_count = desc.item_count;
  page_count = desc.page_count;
  cursor_row = desc.cursor_row;
  user_value = desc.user_value;
  scroll_top = desc.scroll_top;
  texts = desc.texts;
  page_texts = desc.page_texts;
  enabled = desc.enabled;
  page_enabled = desc.page_enabled;
  frame_style = static_cast<uint32_t>(desc.frame_style);
  redraw_always = desc.redraw_always;
}

void SelectMenu::GetSetup(MenuDesc* desc) const {
  desc->x = x;
  desc->y = y;
  desc->rows = visible_rows;
  desc->columns = width_units - 2;
  desc->item_count = item_count;
  desc->page_count = page_count;
  desc->cursor_row = cursor_row;
  desc->user_value = user_value;
  desc->scroll_top = scroll_top;
  desc->texts = texts;
  desc->page_texts = page_texts;
  desc->enabled = enabled;
  desc->page_enabled = page_enabled;
  desc->frame_style = static_cast<int32_t>(frame_style);
  desc->redraw_always = redraw_always;
}

void SelectMenu::ResetBlink() {
  blink_counter = 0;
  blink_phase = 1;
  SetMenuTick(0);
}

void SelectMenu::ResetCursor() {
  cursor_row = 0;
  scroll_top = 0;
}

void SelectMenu::SetDisabledColour(uint8_t same_as_enabled) {
  disabled_colour = same_as_enabled != 0 ? kItemColour : kDisabledColour;
}

void SelectMenu::SavePointer() {
  const platform::Point p = GetMousePos();
  saved_pointer_x = p.x;
  saved_pointer_y = p.y;
  saved_shape = GetCursorShape();
}

void SelectMenu::RestorePointer() {
  SetMousePos(saved_pointer_x, saved_pointer_y);
  SetCursorShape(saved_shape);
}

void SelectMenu::BlinkStep() {
  // The phase flips on the eleventh step after a reset: ten steps bring the counter to 10.
  if (blink_counter >= kBlinkSteps) {
    blink_counter = 0;
    blink_phase ^= 1;
  } else {
    ++blink_counter;
  }
}

void SelectMenu::DrawCursorBlink(const PixelView& view) {
  BlinkStep();
  DrawCursor(view);
}

bool SelectMenu::MoveByKeys(uint16_t keys) {
  const uint16_t vertical = keys & (kInputUp | kInputDown);
  const uint16_t horizontal = keys & (kInputLeft | kInputRight);
  // Opposite keys held together cancel out, and vertical goes before horizontal: up with left
  // moves up, while up, down and left together move left. A direction that cannot move the cursor
  // still returns true.
  if (vertical == kInputUp) {
    Up();
  } else if (vertical == kInputDown) {
    Down();
  } else if (horizontal == kInputLeft) {
    Left();
  } else if (horizontal == kInputRight) {
    Right();
  } else {
    return false;
  }
  input_flags |= kDirectionHandled;
  return true;
}

void SelectMenu::CursorHome() {
  cursor_row = 0;
}

void SelectMenu::CursorUp() {
  if (cursor_row > 0) --cursor_row;
}

void SelectMenu::CursorLast() {
  cursor_row = visible_rows - 1;
}

void SelectMenu::CursorDown() {
  if (cursor_row < visible_rows - 1) ++cursor_row;
}

int SelectMenu::GetSelection() {
  return scroll_top + cursor_row;
}

bool SelectMenu::HasItemIn(const PackedText* list, int32_t s) const {
  // Without a positive item_count the list ends at its first entry with null bytes. The walk
  // starts at 0 so that this end is met before anything behind it is read: with a null at 3, s = 5
  // fails at 3. A null list accepts the index.
  if (s < 0 || (item_count > 0 && s >= item_count)) return false;
  if (list == nullptr) return true;
  for (int32_t i = 0; i <= s; ++i) {
    if (list[i].bytes == nullptr) return false;
  }
  return true;
}

bool SelectMenu::InItemArea(int px, int py) const {
  return x + 8 <= px && px < x + 8 + 8 * width_units && ItemTop() <= py &&
         py < ItemTop() + kRowHeight * visible_rows;
}

int SelectMenu::HitTest(int px, int py) {
  return InItemArea(px, py) ? kShapeArrow : kShapeOutside;
}

int SelectMenu::RowUnderPointer() {
  // A resting pointer yields no row, so it does not undo a move made by keys.
  if (pointer_now_x == pointer_before_x && pointer_now_y == pointer_before_y) return -1;
  const int dx = pointer_now_x - x - 8;
  const int dy = pointer_now_y - ItemTop();
  // A negative dy has to be caught here, since -5 / 20 is 0 in C++ and would select the first row.
  if (dx < 0 || dx >= 8 * width_units || dy < 0) return -1;
  const int row = dy / kRowHeight;
  return row < visible_rows ? row : -1;
}

void SelectMenu::MovePointerToCursor() {
  GlideMouseTo(x + 8 * width_units, y + 26 + header_height + kRowHeight * cursor_row);
}

void SelectMenu::DrawScrollMarks(const PixelView& view) {
  DrawScrollMarksAt(view, x + 8 * width_units - 8, y, y + 4 * height_units + 8);
}

void SelectMenu::DrawScrollMarksAt(const PixelView& view, int mark_x, int top, int bottom) {
  // At tick 9 the phase is 2, giving icons 62 and 46. With 10 items and 4 rows the lower mark is
  // last drawn at scroll_top 5.
  const int phase = static_cast<int>(tick / 4 % 4);
  if (scroll_top > 0) DrawSheetIcon(view, mark_x, top, kUpMark + phase);
  if (item_count - scroll_top > visible_rows) {
    DrawSheetIcon(view, mark_x, bottom, kDownMark + phase);
  }
}

void SelectMenu::DrawItems(const PixelView& view, const PackedText* list, const int32_t* flags) {
  if (list != nullptr) {
    // A list with an item count ends there too, so that a list the owner shrank is never read
    // past its end.
    const int32_t end = item_count > 0 ? std::min(scroll_top + visible_rows, item_count)
                                       : scroll_top + visible_rows;
    for (int32_t i = std::max(scroll_top, 0); i < end && list[i].bytes != nullptr; ++i) {
      if (flags != nullptr) text_renderer.SetColor(flags[i] ? kItemColour : disabled_colour);
      const int row = i - scroll_top;
      DrawItem(ScreenPen(view, x + 16, ItemTop() + 2 + kRowHeight * row), i, list[i]);
    }
  }
  // Puts the normal colour back so that a disabled last row does not tint later text.
  text_renderer.SetColor(kItemColour);
}

void SelectMenu::DrawItem(Pen pen, int32_t /*index*/, PackedText text) {
  text_renderer.DrawText(pen, text);
}

void SelectMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawCachedFrame(view);
  DrawScrollMarks(view);
  DrawItems(view, texts, enabled);
}

void SelectMenu::DrawCursor(const PixelView& view) {
  DrawCursorBar(view, x + 8, ItemTop() + kRowHeight * cursor_row, cursor_colour);
}

void SelectMenu::DrawCursorBar(const PixelView& view, int left, int top, uint32_t colour) {
  DrawOutline(view, left, top, 8 * width_units, kRowHeight, colour);
}

void SelectMenu::DrawOutline(const PixelView& view, int left, int top, int width, int height,
                             uint32_t colour) const {
  if (view.pixels == nullptr) return;
  uint8_t outer = static_cast<uint8_t>(colour);
  uint8_t inner = outer;
  // Any other colour is used for both rings. At tick 8 the animated bar is in phase 2, with outer
  // 247 and inner 242.
  if (colour == kCursorAnimated) {
    const uint32_t phase = tick / 4 % 4;
    outer = kOuterByPhase[phase];
    inner = kInnerByPhase[phase];
  }
  const int last = width - 1;
  for (int r = 0; r < height; ++r) {
    const int py = top + r;
    if (r == 0 || r == height - 1) {
      for (int c = 0; c < width; ++c) Plot(view, left + c, py, outer);
      continue;
    }
    // Rows 1 and height - 2 carry the inner ring's horizontal sides. Rows between them get two
    // pixels at each end, and the middle stays untouched so that the item text shows.
    const bool inner_row = r == 1 || r == height - 2;
    if (inner_row) {
      for (int c = 1; c < last; ++c) Plot(view, left + c, py, inner);
    } else {
      Plot(view, left + 1, py, inner);
      Plot(view, left + last - 1, py, inner);
    }
    Plot(view, left, py, outer);
    Plot(view, left + last, py, outer);
  }
}

void SelectMenu::Draw(const PixelView& view) {
  DrawBody(view);
  DrawCursor(view);
}

void SelectMenu::DrawHighlighted(const PixelView& view, uint32_t colour) {
  ResetBlink();
  cursor_colour = colour;
  DrawBody(view);
  DrawCursorBlink(view);
}

void SelectMenu::DrawBlink(const PixelView& view) {
  DrawBody(view);
  DrawCursorBlink(view);
}

void SelectMenu::Update(const PixelView& view, uint16_t keys) {
  UpdateWith(view, keys, user_value, 0);
}

void SelectMenu::UpdateWith(const PixelView& view, uint16_t keys, int32_t first, int32_t last) {
  // Compared as a sum because a list can scroll under a cursor that stays in its row.
  const int32_t old = scroll_top + cursor_row;
  if (MoveByKeys(keys)) ResetBlink();
  const int row = RowUnderPointer();
  // Comes after the keys, so a moving pointer wins over a direction pressed in the same frame.
  if (row != -1 && row != cursor_row) {
    cursor_row = row;
    ResetBlink();
  }
  cursor_colour = kCursorAnimated;
  if (scroll_top + cursor_row != old && change_callback != nullptr) {
    change_callback(first, scroll_top + cursor_row, last);
    // The return leaves this frame undrawn, and later calls draw nothing while scene_dirty is set.
    scene_dirty = 1;
    return;
  }
  if (scene_dirty) return;
  DrawBody(view);
  DrawCursorBlink(view);
}

void SelectMenu::TrackPointer(int px, int py) {
  pointer_before_x = pointer_now_x;
  pointer_before_y = pointer_now_y;
  pointer_now_x = px;
  pointer_now_y = py;
}

int SelectMenu::Confirm(const PixelView& view, bool refused, int choice) {
  DrawHighlighted(view, refused ? kCursorRefused : kCursorChosen);
  return refused ? kMenuRefused : choice;
}

int SelectMenu::OnInput(const PixelView& view, uint16_t keys, int px, int py) {
  TrackPointer(px, py);
  // Cancel wins when both keys are down. Confirm skips Update, so a pointer move arriving with it
  // does not change the row.
  if (keys & kInputCancel) {
    DrawBlink(view);
    return kMenuCancelled;
  }
  if (!(keys & kInputConfirm)) {
    Update(view, keys);
    return kMenuGoOn;
  }
  return OnConfirm(view);
}

// HasItem is asked before enabled[s], so an index past the list never reads the flags. A null
// enabled array allows every item.
int SelectMenu::OnConfirm(const PixelView& view) {
  const int32_t s = GetSelection();
  // A row without an item (past the list's end) is refused like a disabled one.
  return Confirm(view, !HasItem(s) || (enabled != nullptr && enabled[s] == 0), s);
}

int ScrollMenu::OnInput(const PixelView& view, uint16_t keys, int px, int py) {
  // A list cut from 10 items to 5 with 4 rows moves scroll_top from 6 to 1; a list shorter than
  // the window gives 0.
  scroll_top = std::min(scroll_top, std::max(item_count - visible_rows, 0));
  return SelectMenu::OnInput(view, keys, px, py);
}

int ScrollMenu::HitTest(int px, int py) {
  if (InItemArea(px, py)) return kShapeArrow;
  // The order matters: points beyond a corner count as above or below before left and right are
  // considered.
  if (py < ItemTop()) return kShapeAbove;
  if (py > ItemTop() + 4 * height_units - 9) return kShapeBelow;
  if (px < x + 8) return kShapeLeft;
  return kShapeRight;
}

void ScrollMenu::LineUp() {
  if (cursor_row > 0) {
    --cursor_row;
  } else if (scroll_top > 0) {
    --scroll_top;
  }
}

// In the bottom row the list scrolls, elsewhere the cursor moves. Comparing cursor_row with
// item_count alone is enough: the limit matters for lists shorter than the window, and OnInput
// holds those at scroll_top 0.
void ScrollMenu::LineDown() {
  if (cursor_row == visible_rows - 1) {
    if (scroll_top < item_count - visible_rows) ++scroll_top;
  } else if (cursor_row < item_count - 1) {
    ++cursor_row;
  }
}

void ScrollMenu::PageUp() {
  if (scroll_top == 0) {
    cursor_row = 0;
  } else {
    // With 5 rows, a scroll_top of 3 goes to 0 and the cursor keeps its row; the next PageUp moves
    // it to the first.
    scroll_top = std::max(scroll_top - visible_rows, 0);
  }
}

void ScrollMenu::PageDown() {
  if (item_count < visible_rows) {
    // An empty list gives row 0 rather than -1.
    cursor_row = std::max(item_count - 1, 0);
    return;
  }
  // With 12 items and 5 rows scroll_top goes from 0 to 5 to 7; once at 7, the cursor jumps to row
  // 4.
  const int32_t last_top = item_count - visible_rows;
  if (scroll_top != last_top) {
    scroll_top = std::min(scroll_top + visible_rows, last_top);
  } else {
    cursor_row = visible_rows - 1;
  }
}

}  // namespace zr3
