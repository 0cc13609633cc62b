/*
 * Draws the shop lists and turns keys and pointer moves into a new row, quantity, amount or party
 * member. ShopMenu::Update is the hub: it notes a watched value, applies the input, and then
 * either draws the body and cursor or reports the change. A reported change is not drawn here; it
 * sets scene_dirty, and the loop that runs the list answers with a full repaint. Items and the
 * exchange rate come from CurrentShop, money and inventory from CurrentState, so both must be
 * filled before a list is drawn.
 */
#include "field/menus/shop_menus.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "field/menus/shops.h"
#include "rules/character_names.h"
#include "rules/equipment.h"
#include "rules/item_table.h"
#include "state/game_state.h"

namespace zr3 {

ShopEquipMenu ShopEquipWindow;
ShopItemMenu ShopItemWindow;
ShopTradeMenu ShopTradeWindow;
ShopSellMenu ShopSellWindow;
ShopExchangeMenu ShopExchangeWindow;

namespace {

using GS = GameState;

// ItemTop() plus this height times a row gives the row's top edge; the hit tests and cursor bars
// depend on the same spacing, so they have to change together.
constexpr int kRowHeight = 20;

// Frames of a fixed size, in pixels.
constexpr int kEquipFrameWidth = 440;
constexpr int kItemFrameWidth = 312;
constexpr int kSellFrameWidth = 344;
constexpr int kListFrameHeight = 192;
constexpr int kExchangeFrameWidth = 288;
constexpr int kExchangeFrameHeight = 112;

// Raw IconSheet indices of the member-change marks (four animation phases each).
constexpr int kPrevMemberMark = 28;
constexpr int kNextMemberMark = 12;

// Pointer shapes of the exchange window's amount mode.
constexpr int kShapeAmountAbove = 32;
constexpr int kShapeAmountBelow = 33;
constexpr int kShapeAmountLeft = 34;
constexpr int kShapeAmountRight = 35;

// Text colour codes of the comparison: lower, higher, equal.
constexpr int kLowerColour = 0x11;
constexpr int kHigherColour = 0x14;
constexpr int kEqualColour = 0x15;
constexpr int kNewLine = 0x01;

// Half-width mode, the two halves of a right-pointing triangle, back to hiragana mode.
constexpr char kArrowText[] = "\x7C\x94\x95\xA3";

// The fields of these panel texts are filled in order from the args arrays of the DrawBody
// methods, so a field added or moved here needs the same change there.
const SjisLiteral kEquipPanel(
    "値段%.\x01\t\t\t\t\t\t  %d6Ｇ\x01\t\t\t\t\t\t\x01\x01\t\t\t\t\t\t所持金\x01\t\t\t\t\t\t  "
    "%d6Ｇ\x01\t\t\t\t\t\t換金物\x01\t\t\t\t\t\t  %d6Ｒ\x01");
const SjisLiteral kItemPanel(
    "個数%.：%b\x01\t\t\t\t\t\t値段\x01\t\t\t\t\t\t  "
    "%d6Ｇ\x01\t\t\t\t\t\t\x01\t\t\t\t\t\t所持金\x01"
    "\t\t\t\t\t\t  %d6Ｇ\x01\t\t\t\t\t\t換金物\x01\t\t\t\t\t\t  %d6Ｒ\x01");
const SjisLiteral kTradePanel(
    "値段%.\x01\t\t\t\t\t\t  %d6Ｒ\x01\t\t\t\t\t\t\x01\x01\t\t\t\t\t\t所持金\x01\t\t\t\t\t\t  "
    "%d6Ｇ\x01\t\t\t\t\t\t換金物\x01\t\t\t\t\t\t  %d6Ｒ\x01");
const SjisLiteral kSellPanel(
    "個数%.  %d2個\x01\t\t\t\t\t\t値段\x01\t\t\t\t\t\t  "
    "%d6Ｇ\x01\t\t\t\t\t\t\x01\t\t\t\t\t\t所持金\x01"
    "\t\t\t\t\t\t  %d6Ｇ\x01\t\t\t\t\t\t換金物\x01\t\t\t\t\t\t  %d6Ｒ\x01");
const SjisLiteral kExchangePanel(
    "所持金%.\x01\t\t\t\t\t\t  %d6Ｇ\x01\t\t\t\t\t\t換金物\x01\t\t\t\t\t\t  %d6Ｒ\x01");

const SjisLiteral kCurrentStats(
    "\x14   ステータス\x15%c\t\t\t\t\t\t攻撃力  %3d%c\t\t\t\t\t\t防御力  %3d%c\t\t\t\t\t\t素早さ  "
    "%3d%c\t\t\t\t\t\t魔  力  %3d%c\t\t\t\t\t\t魔防御  %3d%c\t\t\t\t\t\t運      %3d%c");
// A stat takes six arguments: total before, arrow, colour code, total after, the code back to
// kEqualColour, and a new line. Colours travel inside the text as single characters, hence the %c
// fields.
const SjisLiteral kComparedStats(
    "\x14   ステータス\x15%c\t\t\t\t\t攻撃力  %3d%s%c%3d%c%c\t\t\t\t\t防御力  "
    "%3d%s%c%3d%c%c\t\t\t\t\t素早さ  %3d%s%c%3d%c%c\t\t\t\t\t魔  力  "
    "%3d%s%c%3d%c%c\t\t\t\t\t魔防御  %3d%s%c%3d%c%c\t\t\t\t\t運      %3d%s%c%3d%c%c");

// The two line breaks after the rate leave a blank line, which puts the choices on the third and
// fourth text lines. The cursor, hit test and pointer code all count on that offset of two rows.
const SjisLiteral kExchangeChoices(
    "換金率 10Ｒ : %1d0Ｇ%c%c\t\t\t\t\t\t全て換金する%c\t\t\t\t\t\t一部だけ換金する");
const SjisLiteral kExchangeAmount("換金%c　%4dＲ%s%5dＧ");

int32_t Gold() {
  return CurrentState.I32(GS::kGold);
}

int32_t R() {
  return CurrentState.I32(GS::kR);
}

// The member id of the index-th occupied party slot, or -1.
int32_t OccupiedSlotMember(int32_t index) {
  // Counts occupied slots only. With slots 3, -1, 5 an index of 1 gives member 5: the first slot
  // uses up count 0, the empty one is skipped, the third matches. An id outside the member range
  // still takes its place in the count but answers -1, and so does an index past the last occupied
  // slot.
  int32_t seen = 0;
  for (size_t slot = 0; slot < GS::kPartySlotCount; ++slot) {
    const int32_t member = CurrentState.I32(GS::PartySlot(slot));
    if (member == -1) continue;
    if (seen++ != index) continue;
    return member >= 0 && static_cast<size_t>(member) < GS::kMemberCount ? member : -1;
  }
  return -1;
}

// The six totals in the order the comparison shows them.
std::array<int32_t, 6> ShownStats(const StatTotals& t) {
  return {static_cast<int32_t>(t.attack),        static_cast<int32_t>(t.defence),
          static_cast<int32_t>(t.speed),         static_cast<int32_t>(t.magic),
          static_cast<int32_t>(t.magic_defence), static_cast<int32_t>(t.luck)};
}

int ComparisonColour(int32_t before, int32_t after) {
  return after < before ? kLowerColour : after > before ? kHigherColour : kEqualColour;
}

}  // namespace

// ---- ShopMenu

int ShopMenu::OnInput(const PixelView& view, uint16_t keys, int px, int py) {
  return SelectMenu::OnInput(view, keys, px, py);
}

int ShopMenu::AreaShape(int px, int py, int left, int top, int width, int height) {
  // The right and bottom edges are exclusive. Sides are tested before top and bottom, so a point
  // both left of and above the area gets the left shape.
  if (left <= px && px < left + width && top <= py && py < top + height) return kShapeArrow;
  if (px < left) return kShapeLeft;
  if (px >= left + width) return kShapeRight;
  return py < top ? kShapeAbove : kShapeBelow;
}

int ShopMenu::HitTest(int px, int py) {
  return AreaShape(px, py, x + 8, ItemTop(), 8 * width_units, kRowHeight * visible_rows);
}

void ShopMenu::Left() {
  PageUp();
  Notify();
}

void ShopMenu::Up() {
  LineUp();
  Notify();
}

void ShopMenu::Right() {
  PageDown();
  Notify();
}

void ShopMenu::Down() {
  LineDown();
  Notify();
}

void ShopMenu::Notify() {
  // Without a callback nothing happens, not even the repaint request. With one, the flag is what
  // brings the help text set by the callback onto the screen in the next pass of the shop loop.
  if (change_callback == nullptr) return;
  change_callback(user_value, GetSelection(), 0);
  scene_dirty = 1;
}

int32_t ShopMenu::RowItem(int32_t row) const {
  // The count is clamped to the array's limit before it bounds the row, so an odd count in
  // CurrentShop cannot index past items.
  const int32_t count = std::clamp(CurrentShop.count, 0, kShopItemLimit);
  return row >= 0 && row < count ? CurrentShop.items[static_cast<size_t>(row)] : 0;
}

void ShopMenu::FollowPointer() {
  // A row of -1 leaves the cursor to the keys. The blink restarts only on a real change of row;
  // otherwise a pointer moving within one row would keep resetting it.
  const int row = RowUnderPointer();
  if (row != -1 && row != cursor_row) {
    cursor_row = row;
    ResetBlink();
  }
}

void ShopMenu::Update(const PixelView& view, uint16_t keys) {
  // Must be read before any input is applied, since the comparison further down is the only way
  // Update learns that keys or pointer changed something.
  const int32_t old = WatchedValue();
  if (MoveByKeys(keys)) ResetBlink();
  FollowPointer();
  cursor_colour = kCursorAnimated;
  // Zero means no message is being held. A counter of 1 runs out in this update: HoldExpired
  // brings the description back, and drawing is skipped because a repaint is expected to follow.
  if (hold_counter != 0 && --hold_counter == 0) {
    HoldExpired();
    return;
  }
  // An unchanged watched value means the list can be drawn in place. That includes a new quantity
  // in quantity mode or another member in the equipment list, neither of which is part of the
  // selection.
  if (WatchedValue() == old) {
    DrawBody(view);
    DrawCursorBlink(view);
  } else {
    WatchedValueChanged();
  }
}

void ShopMenu::DrawShopFrame(const PixelView& view, int width, int height) {
  // Converts pixels to the frame call's units after taking off the borders: 440 x 192 gives 51 and
  // 42. The divisions drop remainders, so a new width should be 32 plus a multiple of 8 and a new
  // height 24 plus a multiple of 4.
  DrawCachedFrameSized(view, (width - 32) / 8, (height - 24) / 4);
  text_renderer.SetColor(kItemColour);
}

void ShopMenu::DrawShopMarks(const PixelView& view, int mark_x, int height) {
  DrawScrollMarksAt(view, mark_x, y, y + height - 16);
}

void ShopMenu::DrawPanel(const PixelView& view, int dx, PackedText text) {
  text_renderer.DrawText(ScreenPen(view, x + dx, y + 18), text);
  // The text may carry colour codes of its own, as the stat comparison does, so the normal item
  // colour is set again for whatever is drawn next.
  text_renderer.SetColor(kItemColour);
}

// ---- ShopEquipMenu

ShopEquipMenu::ShopEquipMenu() {
  // One row's height is kept free above the items for the member's name and the member-change
  // marks.
  header_height = 20;
}

void ShopEquipMenu::PrevMember() {
  // The user value counts occupied party slots, not slot numbers. With three pages, going back
  // from 0 gives 2; with none the value stays as it is.
  if (page_count <= 0) return;
  user_value = user_value > 0 ? user_value - 1 : page_count - 1;
}

void ShopEquipMenu::NextMember() {
  if (page_count <= 0) return;
  user_value = user_value + 1 < page_count ? user_value + 1 : 0;
}

void ShopEquipMenu::MovePointerToCursor() {
  GlideMouseTo(x + 160, ItemTop() + kRowHeight * cursor_row + 10);
}

void ShopEquipMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawShopFrame(view, kEquipFrameWidth, kListFrameHeight);
  DrawShopMarks(view, x + 144, kListFrameHeight);
  const int32_t member = OccupiedSlotMember(user_value);
  if (member >= 0) {
    const int32_t character =
        CurrentState.MemberRecord(static_cast<size_t>(member)).U16(BattleChar::kNameIndex);
    DrawMenuTitle(*this, view, reinterpret_cast<const uint8_t*>(GetCharacterName(character)));
  }
  if (page_count > 1) {
    // A phase lasts four ticks and the cycle sixteen: at tick 10 the phase is 2, so the left mark
    // uses icon 30 and the right one icon 14.
    const int phase = static_cast<int>(tick / 4 % 4);
    DrawSheetIcon(view, x - 4, y + 19, kPrevMemberMark + phase);
    DrawSheetIcon(view, x + 172, y + 19, kNextMemberMark + phase);
  }
  DrawRows(view);
  const int32_t item = RowItem(GetSelection());
  const std::string comparison = ComparisonText(item);
  DrawPanel(view, 184, PackedText(comparison.c_str()));
  uint8_t panel[256];
  const TextArg args[3] = {GetItemPrice(item), Gold(), R()};
  DrawPanel(view, 328, PackText(panel, sizeof panel, kEquipPanel.bytes(), args, 3));
}

std::string ShopEquipMenu::ComparisonText(int32_t item) {
  const int32_t member = OccupiedSlotMember(user_value);
  if (member < 0) return {};
  const BattleChar record = CurrentState.MemberRecord(static_cast<size_t>(member));
  StatTotals totals{};
  ComputeStatTotals(&totals, record, member);
  // Copied out now because the same totals structure is filled again once the item has been put
  // on.
  const std::array<int32_t, 6> before = ShownStats(totals);
  const int32_t slot = EquipSlotForCategory(member, GetItemCategory(item));
  // The formats are the program's own; only numbers and fixed bytes go into them.
  char text[512];
  // A negative slot means this member cannot wear the item, so only the current totals are shown
  // and the equipment is not touched.
  if (slot < 0) {
    std::snprintf(text, sizeof text, kCurrentStats.c_str(), kNewLine, before[0], kNewLine,
                  before[1], kNewLine, before[2], kNewLine, before[3], kNewLine, before[4],
                  kNewLine, before[5], kNewLine);
  } else {
    // The item is really put on in the member's equipment for one calculation, and the piece it
    // displaced goes back straight afterwards. Nothing may return between the two swaps, or merely
    // looking at an item would leave it equipped.
    const int32_t previous = SwapEquipment(member, slot, item);
    ComputeStatTotals(&totals, record, member);
    SwapEquipment(member, slot, previous);
    const std::array<int32_t, 6> after = ShownStats(totals);
    std::array<int, 6> colour{};
    for (size_t i = 0; i < colour.size(); ++i) colour[i] = ComparisonColour(before[i], after[i]);
    std::snprintf(text, sizeof text, kComparedStats.c_str(), kNewLine,  //
                  before[0], kArrowText, colour[0], after[0], kEqualColour, kNewLine, before[1],
                  kArrowText, colour[1], after[1], kEqualColour, kNewLine, before[2], kArrowText,
                  colour[2], after[2], kEqualColour, kNewLine, before[3], kArrowText, colour[3],
                  after[3], kEqualColour, kNewLine, before[4], kArrowText, colour[4], after[4],
                  kEqualColour, kNewLine, before[5], kArrowText, colour[5], after[5], kEqualColour,
                  kNewLine);
  }
  return text;
}

// ---- ShopItemMenu

void ShopItemMenu::Notify() {
  // In quantity mode the chosen item stays the same, so there is no new description to fetch.
  if (mode == kListMode) ShopMenu::Notify();
}

void ShopItemMenu::ChangeQuantity(int32_t step) {
  // The lower bound is applied last. With a limit of 4, +10 from 1 gives 4 and -10 from there
  // gives 1.
  quantity = std::max(std::min(quantity + step, quantity_limit), 1);
}

void ShopItemMenu::Left() {
  if (mode == kQuantityMode) {
    ChangeQuantity(-10);
  } else {
    ShopMenu::Left();
  }
}

void ShopItemMenu::Up() {
  if (mode == kQuantityMode) {
    ChangeQuantity(1);
  } else {
    ShopMenu::Up();
  }
}

void ShopItemMenu::Right() {
  if (mode == kQuantityMode) {
    ChangeQuantity(10);
  } else {
    ShopMenu::Right();
  }
}

void ShopItemMenu::Down() {
  if (mode == kQuantityMode) {
    ChangeQuantity(-1);
  } else {
    ShopMenu::Down();
  }
}

void ShopItemMenu::SetColumns(int32_t columns) {
  // Reads the present layout and changes just the width, so the other settings go back into Setup
  // as they were.
  MenuDesc desc;
  GetSetup(&desc);
  desc.columns = columns;
  Setup(desc);
}

void ShopItemMenu::EnterQuantityMode(int32_t limit, int32_t columns) {
  mode = kQuantityMode;
  quantity = 1;
  quantity_limit = limit;
  // Remembered so that DrawCursor can keep the chosen row outlined while the cursor bar sits on
  // the quantity field.
  kept_row = cursor_row;
  SetColumns(columns);
}

void ShopItemMenu::LeaveQuantityMode(int32_t columns) {
  // The panel multiplies by the quantity in list mode too, so it has to return to 1 for the price
  // of a single item to show.
  quantity = 1;
  mode = kListMode;
  SetColumns(columns);
}

bool ShopItemMenu::OnField(int px, int py) const {
  // The field is one row high and sits at the top of the list, whichever row was chosen.
  const int left = x + FieldLeft();
  return left <= px && px < left + 8 * width_units && ItemTop() <= py &&
         py < ItemTop() + kRowHeight;
}

int ShopItemMenu::HitTest(int px, int py) {
  if (mode == kListMode) return ShopMenu::HitTest(px, py);
  return AreaShape(px, py, x + FieldLeft(), ItemTop(), 8 * width_units, kRowHeight);
}

int ShopItemMenu::RowUnderPointer() {
  if (mode == kListMode) return SelectMenu::RowUnderPointer();
  // A resting pointer answers -1, so it does not compete with the keys. On the field the answer is
  // the present row, which keeps FollowPointer from moving the cursor in quantity mode.
  if (pointer_now_x == pointer_before_x && pointer_now_y == pointer_before_y) return -1;
  return OnField(pointer_now_x, pointer_now_y) ? cursor_row : -1;
}

void ShopItemMenu::MovePointerToCursor() {
  if (mode == kListMode) {
    GlideMouseTo(x + 8 * width_units, y + kRowHeight * cursor_row + 26);
  } else {
    GlideMouseTo(x + 8 * width_units + PointerOffset(), y + 26);
  }
}

void ShopItemMenu::DrawCursor(const PixelView& view) {
  if (mode == kListMode) {
    SelectMenu::DrawCursor(view);
    return;
  }
  // The box spans 21 units, or 168 pixels, for the buy list and 25 units, or 200 pixels, for the
  // sell list.
  DrawOutline(view, x + 8, ItemTop() + kRowHeight * kept_row, 8 * KeptRowUnits(), kRowHeight,
              kCursorChosen);
  DrawCursorBar(view, x + FieldLeft(), ItemTop(), cursor_colour);
}

void ShopItemMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawShopFrame(view, kItemFrameWidth, kListFrameHeight);
  DrawShopMarks(view, x + 160, kListFrameHeight);
  DrawRows(view);
  const int32_t price = GetItemPrice(RowItem(GetSelection()));
  uint8_t panel[256];
  // The second value is the whole cost: a price of 30 at quantity 4 shows 120.
  const TextArg args[4] = {quantity, quantity * price, Gold(), R()};
  DrawPanel(view, 200, PackText(panel, sizeof panel, kItemPanel.bytes(), args, 4));
}

// ---- ShopTradeMenu

void ShopTradeMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawShopFrame(view, kItemFrameWidth, kListFrameHeight);
  DrawRows(view);
  uint8_t panel[256];
  const TextArg args[3] = {GetItemPrice(RowItem(GetSelection())), Gold(), R()};
  DrawPanel(view, 200, PackText(panel, sizeof panel, kTradePanel.bytes(), args, 3));
}

void ShopTradeMenu::DrawCursor(const PixelView& view) {
  // The cursor is left out while blink_phase is off, which makes it blink.
  if (blink_phase) SelectMenu::DrawCursor(view);
}

// ---- ShopSellMenu

int32_t ShopSellMenu::RowItem(int32_t row) const {
  // A row of this list is an inventory slot number, so the shop's own items play no part. Ids are
  // two bytes each: row 3 reads at offset 6 from the first id.
  if (row < 0 || static_cast<size_t>(row) >= GS::kInventorySlots) return 0;
  return CurrentState.U16(GS::kInventoryIds + 2 * static_cast<size_t>(row));
}

void ShopSellMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawShopFrame(view, kSellFrameWidth, kListFrameHeight);
  DrawShopMarks(view, x + 192, kListFrameHeight);
  DrawRows(view);
  // The panel shows the half price of one item, its fraction dropped, times the quantity.
  const int32_t half = GetItemPrice(RowItem(GetSelection())) / 2;
  uint8_t panel[256];
  // Halving comes before multiplying: a price of 25 at quantity 3 shows 36, from 12 times 3.
  const TextArg args[4] = {quantity, quantity * half, Gold(), R()};
  DrawPanel(view, 232, PackText(panel, sizeof panel, kSellPanel.bytes(), args, 4));
}

// ---- ShopExchangeMenu

void ShopExchangeMenu::ChangeAmount(int32_t step) {
  // Drops the part that does not fill a ten: with 257 R held the ceiling is 250, so +100 from 200
  // stops there. The floor of 10 is applied last, so held_r must be at least 10 for the amount to
  // be covered.
  const int32_t most = held_r - held_r % 10;
  amount = std::max(std::min(amount + step, most), 10);
}

void ShopExchangeMenu::Left() {
  if (mode == kAmountMode) {
    ChangeAmount(-100);
  } else {
    // With two choices, left and up both go to the first row, right and down to the second; there
    // is no wrapping.
    cursor_row = 0;
  }
}

void ShopExchangeMenu::Up() {
  if (mode == kAmountMode) {
    ChangeAmount(10);
  } else {
    cursor_row = 0;
  }
}

void ShopExchangeMenu::Right() {
  if (mode == kAmountMode) {
    ChangeAmount(100);
  } else {
    cursor_row = 1;
  }
}

void ShopExchangeMenu::Down() {
  if (mode == kAmountMode) {
    ChangeAmount(-10);
  } else {
    cursor_row = 1;
  }
}

int ShopExchangeMenu::OnConfirm(const PixelView& view) {
  // The caller has to know the mode to read this answer, since 10 may be an amount while 0 and 1
  // are rows.
  return Confirm(view, false, mode == kAmountMode ? amount : cursor_row);
}

void ShopExchangeMenu::FollowPointer() {
  const int value = RowUnderPointer();
  if (value == -1) return;
  // RowUnderPointer answers the amount itself in this mode, so the assignment changes nothing.
  // Without the branch that amount would land in cursor_row.
  if (mode == kAmountMode) {
    amount = value;
  } else if (value != cursor_row) {
    cursor_row = value;
    ResetBlink();
  }
}

int ShopExchangeMenu::HitTest(int px, int py) {
  const int top = ItemTop();
  const int width = 8 * width_units;
  if (mode == kChoiceMode) {
    // The choices fill the third and fourth rows, 40 to 79 pixels below the top.
    const bool on_choices =
        x + 8 <= px && px < x + 8 + width - 1 && top + 40 <= py && py < top + 80;
    return on_choices ? kShapeArrow : kShapeOutside;
  }
  // Left is decided first, then the arrow, then right; what remains lies within the field's
  // columns, so only above and below are left to tell apart.
  if (px < x + 8) return kShapeAmountLeft;
  const bool inside = px < x + 8 + width;
  if (inside && top <= py && py <= top + 18) return kShapeArrow;
  if (!inside) return kShapeAmountRight;
  return py < top ? kShapeAmountAbove : kShapeAmountBelow;
}

int ShopExchangeMenu::RowUnderPointer() {
  if (pointer_now_x == pointer_before_x && pointer_now_y == pointer_before_y) return -1;
  if (mode == kAmountMode) return amount;
  const int dx = pointer_now_x - x - 8;
  const int dy = pointer_now_y - ItemTop();
  if (dx < 0 || dx >= 8 * width_units || dy < 2 * kRowHeight || dy >= 4 * kRowHeight) return -1;
  return dy / kRowHeight - 2;
}

void ShopExchangeMenu::MovePointerToCursor() {
  if (mode == kAmountMode) {
    GlideMouseTo(x + 8 * width_units, y + 26);
  } else {
    GlideMouseTo(x + 8 * width_units, y + 26 + kRowHeight * (cursor_row + 2));
  }
}

void ShopExchangeMenu::DrawCursor(const PixelView& view) {
  const int top = mode == kAmountMode ? ItemTop() : ItemTop() + kRowHeight * (cursor_row + 2);
  DrawCursorBar(view, x + 8, top, cursor_colour);
}

void ShopExchangeMenu::DrawBody(const PixelView& view) {
  if (view.pixels == nullptr) return;
  DrawShopFrame(view, kExchangeFrameWidth, kExchangeFrameHeight);
  const int32_t rate = CurrentShop.parameter;
  char text[128];
  if (mode == kAmountMode) {
    // The rate is Gold for one R. At a rate of 5 an amount of 30 gives 150, while the choice text
    // shows the rate for ten R by printing a 0 after it.
    std::snprintf(text, sizeof text, kExchangeAmount.c_str(), kNewLine, amount, kArrowText,
                  amount * rate);
  } else {
    std::snprintf(text, sizeof text, kExchangeChoices.c_str(), rate, kNewLine, kNewLine, kNewLine);
  }
  text_renderer.DrawText(ScreenPen(view, x + 16, y + 18), PackedText(text));
  uint8_t panel[128];
  const TextArg args[2] = {Gold(), R()};
  DrawPanel(view, 176, PackText(panel, sizeof panel, kExchangePanel.bytes(), args, 2));
}

}  // namespace zr3
