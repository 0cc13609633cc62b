/*
 * Draws and steers selection menus on a pixel view, keeping the place in the inherited cursor_row,
 * to which the paged menus add user_value as the page and the party grid adds it as the column. In
 * the party grid and the slider a frame runs from OnInput, which tracks the pointer, to Update,
 * where keys move the cursor first and a pointer that has moved then overrides them, and on to
 * drawing. The other menus override single steps of the base menus. The party grid also reads the
 * saved formation and the shared pattern and chip areas on each draw.
 */
#include "engine/ui/list_menus.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "engine/work_areas.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

constexpr int kScreenW = static_cast<int>(ScreenWidth);
constexpr int kScreenH = static_cast<int>(ScreenHeight);
constexpr int kRowHeight = 20;
constexpr int kIconWidth = 24;  // the text of an item with an icon starts this far right

// Raw IconSheet indices of the page marks (four animation phases each).
constexpr int kPrevPageMark = 28;
constexpr int kNextPageMark = 12;

// Colour bytes that frame a page title: 244 for the title, then the item colour again.
constexpr uint8_t kTitleColour = 0x14;
constexpr uint8_t kPlainColour = 0x15;

const SjisLiteral kPageNumberLabel("ページ番号");
const SjisLiteral kCountFormat("%$16%s%.×%d2");

// The party grid: cells of 32 x 48 a row of 32 apart, figures of 2 x 3 tiles.
constexpr int kCellSide = 32;
constexpr int kCellHeight = 48;
constexpr int kGridCells = 9;
constexpr int kGridWidthUnits = 12;
constexpr int kGridHeightUnits = 28;
constexpr int kGridDrawnHeightUnits = 30;
constexpr uint8_t kMarkedBox = 241;
constexpr uint16_t kNoTile = 0x7FF;
constexpr int kAnimFrames = 4;
constexpr int kAnimPeriod = 5;
constexpr size_t kSlotPatternBytes = 16384;
constexpr size_t kFramePatternBytes = 512;
// Byte offsets of the six tile ids in a frame record, with each tile's place in the cell.
struct FigureTile {
  size_t offset;
  int dx;
  int dy;
};
// Two bytes further on is one tile to the left, and 16 bytes further on is one tile up, so the
// lowest offset is the bottom right tile and 0x1A8 the top left one.
constexpr FigureTile kFigureTiles[6] = {{0x186, 16, 32}, {0x188, 0, 32}, {0x196, 16, 16},
                                        {0x198, 0, 16},  {0x1A6, 16, 0}, {0x1A8, 0, 0}};

// Gates the pointer tests below: a pointer at rest must not pull the cursor back to its cell after
// a key has moved it.
bool PointerMoved(const SelectMenu& menu) {
  return menu.pointer_now_x != menu.pointer_before_x || menu.pointer_now_y != menu.pointer_before_y;
}

// Each phase lasts four ticks and the cycle sixteen: tick 9 gives phase 2, tick 16 phase 0 again.
int Phase(const Window& window) {
  return static_cast<int>(window.tick / 4 % 4);
}

// Copies a width x height image to (left, top), clipped to the screen, skipping every group of
// four bytes that are all palette index 16.
void DrawGroupsMasked(const PixelView& view, int left, int top, int width, int height,
                      const uint8_t* image) {
  // A null image draws nothing, so a slider whose cell images are not set yet shows no cells.
  if (view.pixels == nullptr || image == nullptr) return;
  for (int r = 0; r < height; ++r) {
    const int y = top + r;
    if (y < 0 || y >= kScreenH) continue;
    const uint8_t* source = image + static_cast<ptrdiff_t>(r) * width;
    uint8_t* out = view.Row(y);
    for (int c = 0; c < width; c += 4) {
      const int n = std::min(4, width - c);
      // The test is for the whole group: one byte other than 16 makes all four be copied, the 16s
      // among them too. The last group is shorter when the width is not a multiple of four.
      if (std::all_of(source + c, source + c + n, [](uint8_t b) { return b == kTransparent; }))
        continue;
      for (int k = 0; k < n; ++k) {
        const int x = left + c + k;
        if (x >= 0 && x < kScreenW) out[x] = source[c + k];
      }
    }
  }
}

// A rectangle outline of 2-pixel lines inside (left, top, width, height), clipped to the screen.
void DrawThickBox(const PixelView& view, int left, int top, int width, int height, uint8_t colour) {
  if (view.pixels == nullptr) return;
  for (int r = 0; r < height; ++r) {
    const int y = top + r;
    if (y < 0 || y >= kScreenH) continue;
    // A box less than 4 pixels high or wide comes out solid, since its edges meet.
    const bool edge_row = r < 2 || r >= height - 2;
    for (int c = 0; c < width; ++c) {
      const int x = left + c;
      if (x < 0 || x >= kScreenW) continue;
      if (edge_row || c < 2 || c >= width - 2) view.Row(y)[x] = colour;
    }
  }
}

}  // namespace

void DrawMenuTitle(Window& menu, const PixelView& view, const uint8_t* name) {
  // Up to 16 bytes of whole characters in a field of 16 blanks between the colour bytes.
  std::array<uint8_t, 19> title{};
  title.fill(' ');
  title[0] = kTitleColour;
  int n = 0;
  while (name[n] != 0) {
    // The count is in bytes, so a two-byte character that would start at the sixteenth byte is
    // left out whole, as is a lead byte with the terminator right behind it.
    const int length = IsSjisLeadByte(name[n]) ? 2 : 1;
    if (n + length > 16 || (length == 2 && name[n + 1] == 0)) break;
    std::memcpy(&title[1 + n], name + n, length);
    n += length;
  }
  // Fixed place behind the 16-byte field: the bytes between a short name and this one stay blanks.
  title[17] = kPlainColour;
  title[18] = 0;
  // At 8 pixels a byte this puts the middle of the name on the middle of the inner area, which
  // starts at x + 8. With 30 width units and 10 bytes the text starts at x + 88 and is 80 wide, so
  // its middle is x + 128 = x + 8 + 240 / 2.
  const int left = menu.x + 16 + ((menu.width_units - n) * 8 - 16) / 2;
  menu.text_renderer.DrawText(ScreenPen(view, left, menu.y + 18), title.data());
}

// ---- PagedMenu

const PackedText* PagedMenu::PageTexts() const {
  // The page is checked here because user_value is a plain field that an owner can set; a page
  // outside the table gives null, not a read past it.
  if (page_texts == nullptr || user_value < 0 || user_value >= page_count) return nullptr;
  return page_texts[user_value];
}

const int32_t* PagedMenu::PageEnabled() const {
  if (page_enabled == nullptr || user_value < 0 || user_value >= page_count) return nullptr;
  return page_enabled[user_value];
}

void PagedMenu::DrawPagedFrame(const PixelView& view) {
  DrawCachedFrame(view, 5);
  if (page_count > 1) {
    DrawSheetIcon(view, x - 4, y + 19, kPrevPageMark + Phase(*this));
    DrawSheetIcon(view, x + 8 * width_units + 4, y + 19, kNextPageMark + Phase(*this));
  }
}

void PagedMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawPagedFrame(view);
  // The colour byte, the label, three blanks of which the last two take the page number, the
  // colour byte back and the terminator.
  std::array<uint8_t, 16> title{};
  title[0] = kTitleColour;
  // The label may take bytes 1 to 10 only; the blank and the two digits have fixed places behind
  // it.
  std::memcpy(&title[1], kPageNumberLabel.bytes(), std::min<size_t>(kPageNumberLabel.size(), 10));
  const int number = user_value + 1;
  title[11] = ' ';
  // Page 7 shows as blank and 7, page 12 as 1 and 2. Only the last two digits fit, so page 105
  // would show as 05.
  title[12] = number >= 10 ? static_cast<uint8_t>('0' + number / 10 % 10) : ' ';
  title[13] = static_cast<uint8_t>('0' + number % 10);
  title[14] = kPlainColour;
  // The 120 is the 13 visible bytes at 8 pixels, 104, plus 16, which centres the title just as
  // DrawMenuTitle does.
  text_renderer.DrawText(ScreenPen(view, x + 16 + (8 * width_units - 120) / 2, y + 18),
                         title.data());
  DrawItems(view, PageTexts(), PageEnabled());
}

int PagedMenu::OnConfirm(const PixelView& view) {
  const int32_t s = GetSelection();
  const int32_t* flags = PageEnabled();
  // The item is checked before its flag, so the flag is read only for an item that exists. Without
  // a flag table no item is refused for being disabled.
  const bool refused = !HasItemIn(PageTexts(), s) || (flags != nullptr && flags[s] == 0);
  // Page 2, item 3 gives 515. The caller can split the result again only while item numbers stay
  // below 256.
  return Confirm(view, refused, user_value * 256 + s);
}

// Beside the window the side alone decides, at any height, so the pointer shows the page direction
// there. Above or below the items but within the width it is outside.
int PagedMenu::HitTest(int px, int py) {
  if (InItemArea(px, py)) return kShapeArrow;
  if (px < x + 8) return kShapeLeft;
  if (px > x + 8 * width_units + 7) return kShapeRight;
  return kShapeOutside;
}

void PagedMenu::MovePointerToCursor() {
  // The 46 holds the 20 pixels of the header row; ColumnGridMenu, which sets no header, uses 26
  // for the same spot.
  GlideMouseTo(x + 8 * width_units, y + 46 + kRowHeight * cursor_row);
}

void PagedMenu::PrevPage() {
  // Without this test, wrapping back from page 0 of an empty menu would give page -1.
  if (page_count <= 0) return;
  user_value = user_value > 0 ? user_value - 1 : page_count - 1;
}

void PagedMenu::NextPage() {
  if (page_count <= 0) return;
  user_value = user_value + 1 < page_count ? user_value + 1 : 0;
}

// ---- PagedMenu2

void PagedMenu2::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawPagedFrame(view);
  if (texts == nullptr) return;
  // The title sits behind the eight items in the same table, so the owner's table needs nine
  // entries, with null bytes for no title.
  if (const uint8_t* name = texts[kItems].bytes) DrawMenuTitle(*this, view, name);
  const int32_t end = std::min(scroll_top + visible_rows, kItems);
  for (int32_t i = std::max(scroll_top, 0); i < end; ++i) {
    // Without a flag table the colour is left as it was.
    if (enabled != nullptr) text_renderer.SetColor(enabled[i] ? kItemColour : disabled_colour);
    const Pen pen = ScreenPen(view, x + 16, ItemTop() + 2 + kRowHeight * (i - scroll_top));
    if (texts[i].bytes != nullptr) text_renderer.DrawText(pen.Right(kIconWidth), texts[i]);
    if (icons != nullptr) DrawIcon(view, pen.x, pen.y, icons[i]);
  }
  // A disabled last item would otherwise leave its colour on the renderer for the next text.
  text_renderer.SetColor(kItemColour);
}

int PagedMenu2::OnConfirm(const PixelView& view) {
  const int32_t s = GetSelection();
  // The range test comes first so that the flag is read only for items 0 to 7. The flags belong to
  // the list as now filled, so the page plays no part in the index.
  const bool refused = s < 0 || s >= kItems || (enabled != nullptr && enabled[s] == 0);
  return Confirm(view, refused, user_value * 256 + s);
}

// Runs after the page number has changed, so the callback sees the new page. It also runs when the
// number stays the same, as with a single page. The flag is set last and so is 1 on return
// whatever the callback did.
void PagedMenu2::PageChanged() {
  if (change_callback != nullptr) change_callback(user_value, cursor_row, 0);
  scene_dirty = 1;
}

void PagedMenu2::PrevPage() {
  // The base class is named outright, since a plain call would come back here. The inherited Left
  // reaches this override because PrevPage is virtual.
  PagedMenu::PrevPage();
  PageChanged();
}

void PagedMenu2::NextPage() {
  PagedMenu::NextPage();
  PageChanged();
}

// ---- IconListMenu and ItemCountMenu

void IconListMenu::Update(const PixelView& view, uint16_t keys) {
  UpdateWith(view, keys, context_a, context_b);
}

void IconListMenu::DrawItem(Pen pen, int32_t index, PackedText text) {
  if (icons != nullptr) DrawIcon(PenView(pen), pen.x, pen.y, icons[index]);
  text_renderer.DrawText(pen.Right(kIconWidth), text);
}

void ItemCountMenu::DrawItem(Pen pen, int32_t index, PackedText text) {
  if (icons != nullptr) DrawIcon(PenView(pen), pen.x, pen.y, icons[index]);
  // Without a count table each item counts as 1 and shows its name alone. A count of 0 is not 1,
  // so it is drawn with its number.
  const int32_t count = counts != nullptr ? counts[index] : 1;
  if (count == 1) {
    text_renderer.DrawText(pen.Right(kIconWidth), text);
    return;
  }
  // The name goes in with its own arguments.
  const TextArg args[2] = {StringArg(text), count};
  // Holds the packed text only until this call returns; its size is passed along as the packer's
  // limit.
  uint8_t packed[32];
  text_renderer.DrawText(pen.Right(kIconWidth),
                         PackText(packed, sizeof packed, kCountFormat.bytes(), args, 2));
}

// ---- PartyGridMenu

PartyGridMenu::PartyGridMenu() {
  // The grid is 12 * 8 = 96 pixels wide, three cells of 32, and 28 * 4 = 112 high: two row steps
  // of 32 and a last cell of 48.
  width_units = kGridWidthUnits;
  height_units = kGridHeightUnits;
}

int PartyGridMenu::OnInput(const PixelView& view, uint16_t keys, int px, int py) {
  TrackPointer(px, py);
  // Cancel is tested first and wins when both keys are down. Confirm skips Update, so the choice
  // is the cell where the cursor already stood.
  if (keys & kInputCancel) return kMenuCancelled;
  if (!(keys & kInputConfirm)) {
    Update(view, keys);
    return kMenuGoOn;
  }
  DrawHighlighted(view, kCursorChosen);
  return Cell();
}

void PartyGridMenu::Update(const PixelView& view, uint16_t keys) {
  MoveByKeys(keys);
  const int cell = CellUnderPointer();
  if (cell != -1) {
    // This number is row + 3 * column, not the cell number that a choice returns. A value of 7 is
    // row 1, column 2, for which Cell() gives 8 - 3 - 2 = 3.
    cursor_row = cell % 3;
    user_value = cell / 3;
    ResetBlink();
  }
  cursor_colour = kCursorAnimated;
  // The cursor has moved by now, but nothing is drawn and the figures' animation stands still,
  // since it advances in DrawBody.
  if (scene_dirty) return;
  DrawBody(view);
  DrawCursorBlink(view);
}

int PartyGridMenu::CellUnderPointer() {
  if (!PointerMoved(*this)) return -1;
  const int dx = pointer_now_x - x - 8;
  const int dy = pointer_now_y - y - 16;
  if (dx < 0 || dx >= 8 * width_units || dy < 0 || dy >= 4 * height_units) return -1;
  // Rows are 32 apart but the last cell is 48 high, so a depth of 100 divides to 3 and is capped
  // to row 2.
  return std::min(dy / kCellSide, 2) + 3 * std::min(dx / kCellSide, 2);
}

int PartyGridMenu::HitTest(int px, int py) {
  const bool inside = x + 8 <= px && px < x + 8 + 8 * width_units && ItemTop() <= py &&
                      py < y + 8 + header_height + 4 * height_units;
  return inside ? kShapeArrow : kShapeOutside;
}

void PartyGridMenu::MovePointerToCursor() {
  // This point is 24 pixels right and 10 down inside the cell, so a pointer that arrives there
  // selects the same cell again.
  GlideMouseTo(x + kCellSide * (user_value + 1), y + kCellSide * cursor_row + 26);
}

void PartyGridMenu::CursorLeft() {
  if (user_value > 0) --user_value;
}

void PartyGridMenu::CursorRight() {
  if (user_value < page_count - 1) ++user_value;
}

void PartyGridMenu::StepAnimation() {
  // The test comes before the decrement, so a countdown of 5 lets five calls pass and the sixth
  // changes the frame. From the initial 0 the first call already does.
  if (anim_countdown-- <= 0) {
    anim_frame = (anim_frame + 1) % kAnimFrames;
    anim_countdown = kAnimPeriod;
  }
}

void PartyGridMenu::DrawFigure(const PixelView& view, int cell, int slot) {
  if (CharPat == nullptr || Chip == nullptr) return;
  // Turns the cell number back into a place: cell 5 gives 8 - 5 = 3, so column 0 and row 1, at (x
  // + 8, y + 48).
  const int left = x + 8 + kCellSide * ((8 - cell) % 3);
  const int top = y + 16 + kCellSide * ((8 - cell) / 3);
  const int frame = cell == marked_cell ? anim_frame : 0;
  // Only the marked cell leaves frame 0. Slot 2 at frame 3 starts at 2 * 16384 + 3 * 512 = 34304.
  const uint8_t* record = CharPat + kSlotPatternBytes * slot + kFramePatternBytes * frame;
  for (const FigureTile& tile : kFigureTiles) {
    // The tile id is stored low byte first and is put together from bytes, whatever the alignment
    // or the machine's byte order.
    const uint16_t t = static_cast<uint16_t>(record[tile.offset] | record[tile.offset + 1] << 8);
    // Each party slot has its own 1024 images from 3584 on: slot 1 starts at (64 + 224) * 16 =
    // 4608. An id that leads past the chip area is skipped below.
    const size_t image = (64 * static_cast<size_t>(slot) + 224) * 16 + t;
    if (t == kNoTile || image >= kChipCount) continue;
    DrawImage16(view, left + tile.dx, top + tile.dy, Chip + image * kChipBytes);
  }
}

void PartyGridMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  width_units = kGridWidthUnits;
  height_units = kGridDrawnHeightUnits;
  DrawCachedFrame(view);

  // Members and cells that the saved state names outside their tables are left out.
  std::array<int, kGridCells> slot_in_cell;
  slot_in_cell.fill(-1);
  for (size_t s = 0; s < GameState::kPartySlotCount; ++s) {
    const int32_t member = CurrentState.I32(GameState::PartySlot(s));
    if (member < 0 || member >= static_cast<int32_t>(GameState::kMemberCount)) continue;
    const uint16_t cell = CurrentState.U16(GameState::FormationCell(member));
    // When two members name the same cell, the later party slot replaces the earlier one and only
    // that figure is drawn.
    if (cell < kGridCells) slot_in_cell[cell] = static_cast<int>(s);
  }
  StepAnimation();
  // Counting down goes from the top left to the bottom right. Figures are 48 high on rows 32
  // apart, so each lower row must be drawn later to overlap the feet of the one above.
  for (int cell = kGridCells - 1; cell >= 0; --cell) {
    if (slot_in_cell[cell] >= 0) DrawFigure(view, cell, slot_in_cell[cell]);
    if (cell == marked_cell) {
      DrawThickBox(view, x + 8 + kCellSide * ((8 - cell) % 3),
                   y + 16 + kCellSide * ((8 - cell) / 3), kCellSide, kCellHeight, kMarkedBox);
    }
  }
  // Drawn after all figures so that none of them covers the cursor.
  DrawOutline(view, x + 8 + kCellSide * user_value, y + 16 + kCellSide * cursor_row, kCellSide,
              kCellHeight, cursor_colour);
}

// ---- SliderMenu

int SliderMenu::OnInput(const PixelView& view, uint16_t keys, int px, int py) {
  TrackPointer(px, py);
  if (keys & kInputCancel) return kMenuCancelled;
  if (!(keys & kInputConfirm)) {
    Update(view, keys);
    return kMenuGoOn;
  }
  return GetSelection();
}

void SliderMenu::Update(const PixelView& view, uint16_t keys) {
  MoveByKeys(keys);
  const int cell = CellUnderPointer();
  if (cell != -1) cursor_row = cell;
  const int32_t at = layout.digit_offset;
  // Position 4 writes the digit 5. This must come before the body is drawn, because the list text
  // is read from these same bytes; an offset of -1 or past the span writes nothing.
  if (at >= 0 && static_cast<size_t>(at) < level_text.size()) {
    level_text[at] = static_cast<uint8_t>('1' + cursor_row);
  }
  SelectMenu::DrawBody(view);
  DrawGauge(view);
}

void SliderMenu::Draw(const PixelView& view) {
  DrawBody(view);
  DrawGauge(view);
}

void SliderMenu::DrawGauge(const PixelView& view) {
  if (layout.cell_width <= 0 || layout.cell_height <= 0) return;
  const int left = x + 8 + 8 * layout.column + layout.x_offset;
  const int top = y + 16 + kRowHeight * layout.row;
  for (int i = 0; i < kSteps; ++i) {
    DrawGroupsMasked(view, left + i * layout.cell_width, top, layout.cell_width, layout.cell_height,
                     i <= cursor_row ? layout.filled : layout.empty);
  }
}

int SliderMenu::CellUnderPointer() {
  // The width test also guards the division at the end, and the range check there keeps the result
  // within 0 to 8.
  if (!PointerMoved(*this) || layout.cell_width <= 0) return -1;
  const int dx = pointer_now_x - x - 8 * layout.column - 8 - layout.x_offset / 2;
  const int dy = pointer_now_y - y - kRowHeight * layout.row - 16;
  if (dx < 0 || dx >= kSteps * layout.cell_width || dy < 0 || dy >= layout.cell_height) return -1;
  return dx / layout.cell_width;
}

void SliderMenu::MovePointerToCursor() {
  GlideMouseTo(x + 8 * layout.column + 8 + cursor_row * layout.cell_width + layout.cell_width / 2,
               y + kRowHeight * layout.row + 16 + layout.cell_height / 2);
}

void SliderMenu::Increase() {
  if (cursor_row < kSteps - 1) ++cursor_row;
}

// ---- ColumnGridMenu

int ColumnGridMenu::OnInput(const PixelView& view, uint16_t keys, int px, int py) {
  // Only lowers the scroll position, to the last full view: 30 items with 8 visible rows allow at
  // most 22, and a list that fits gives 0.
  scroll_top = std::min(scroll_top, std::max(item_count - visible_rows, 0));
  // The confirm bit is removed before the base class sees it, which is what makes this menu
  // browse-only; the other keys pass through.
  return SelectMenu::OnInput(view, keys & ~kInputConfirm, px, py);
}

void ColumnGridMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawCachedFrame(view);
  if (texts == nullptr) return;
  for (int32_t c = 0; c < kColumns; ++c) {
    for (int32_t i = 0; i < kRows; ++i) {
      // Items run down the columns: column 1, row 2 is item 10. The break ends only this column,
      // so a null text in one column does not hide the next.
      const int32_t index = kRows * c + i;
      // A list with an item count ends there, like the plain lists.
      if ((item_count > 0 && index >= item_count) || texts[index].bytes == nullptr) break;
      const Pen pen = ScreenPen(view, x + 16 + kColumnWidth * c, y + 18 + kRowHeight * i);
      text_renderer.DrawText(pen.Right(kIconWidth), texts[index]);
      if (icons != nullptr) DrawIcon(view, pen.x, pen.y, icons[index]);
    }
  }
}

void ColumnGridMenu::DrawCursor(const PixelView& view) {
  // Item 10 is outlined in column 1, row 2, at x + 112 and 40 pixels below the first row.
  DrawOutline(view, x + 8 + kColumnWidth * (cursor_row / kRows),
              ItemTop() + kRowHeight * (cursor_row % kRows), kColumnWidth, kRowHeight,
              cursor_colour);
}

int ColumnGridMenu::CellUnderPointer() {
  if (!PointerMoved(*this)) return -1;
  const int dx = pointer_now_x - x - 8;
  const int dy = pointer_now_y - ItemTop();
  if (dx < 0 || dx >= 8 * width_units || dy < 0) return -1;
  const int row = dy / kRowHeight;
  if (row >= visible_rows) return -1;
  // The result stays among the 24 items while the menu has at most 8 visible rows and is at most
  // 39 units wide, which is three columns of 104 pixels.
  return row + kRows * (dx / kColumnWidth);
}

void ColumnGridMenu::MovePointerToCursor() {
  GlideMouseTo(x + kColumnWidth * (cursor_row / kRows + 1),
               y + kRowHeight * (cursor_row % kRows) + 26);
}

void ColumnGridMenu::CursorLeft() {
  if (cursor_row - kRows >= 0) cursor_row -= kRows;
}

void ColumnGridMenu::CursorUp() {
  // Stops at the top of the column; it does not run on into the foot of the previous one.
  if (cursor_row % kRows != 0) --cursor_row;
}

void ColumnGridMenu::CursorRight() {
  // Moves only if an item exists at the same row of the next column: with 13 items the cursor
  // stays on item 5, with 14 it goes to 13.
  if (cursor_row + kRows <= item_count - 1) cursor_row += kRows;
}

void ColumnGridMenu::CursorDown() {
  // Stops at the foot of a column and, in a last column that is not full, at the last item.
  if (cursor_row % kRows != kRows - 1 && cursor_row < item_count - 1) ++cursor_row;
}

}  // namespace zr3
