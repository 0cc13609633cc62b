// The shop lists: the equipment, item, trade and sell lists and the exchange window. Each draws
// a frame of a fixed size with its rows on the left and a panel of prices and money on the
// right, and keeps a help-hold counter: that many updates after a shop message replaced the
// item's description, the list calls its change callback again to bring the description back.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/list_menus.h"

namespace zr3 {

// Updates of a list before the description comes back after a shop message.
constexpr int32_t kHelpHoldUpdates = 200;

// The lists' common ground: rows of an icon and a name (with "x count" when counts are given),
// up and down by a line, left and right by a page, each move followed by the change callback.
class ShopMenu : public ItemCountMenu {
 public:
  // SelectMenu's input, without the scrolling list's clamp of the scroll top.
  int OnInput(const PixelView& view, uint16_t keys, int px, int py) override;
  int HitTest(int px, int py) override;
  void Left() override;
  void Up() override;
  void Right() override;
  void Down() override;
  void Update(const PixelView& view, uint16_t keys) override;

  int32_t hold_counter = 0;

 protected:
  // Update's parts that the lists replace: the value whose change calls the callback, the
  // pointer's row, the counter's expiry and a change of the value.
  virtual int32_t WatchedValue() { return GetSelection(); }
  virtual void FollowPointer();
  virtual void HoldExpired() { Notify(); }
  virtual void WatchedValueChanged() { Notify(); }
  // The change callback with the selection, and the scene-dirty flag.
  virtual void Notify();
  // The item id of a row: the open shop's item (0 past its items).
  virtual int32_t RowItem(int32_t row) const;

  // The frame in a size of its own (width x height pixels), then the enabled text colour.
  void DrawShopFrame(const PixelView& view, int width, int height);
  // The scroll marks at column mark_x over the top and bottom edges of a frame height pixels high.
  void DrawShopMarks(const PixelView& view, int mark_x, int height);
  // The rows from the scroll top.
  void DrawRows(const PixelView& view) { DrawItems(view, texts, enabled); }
  // A packed text at (x + dx, y + 18), the window's first text line (the header row of a list
  // with a header).
  void DrawPanel(const PixelView& view, int dx, PackedText text);
  // The pointer shape over (px, py) for an area: the arrow inside, else the side it lies on.
  static int AreaShape(int px, int py, int left, int top, int width, int height);
};

// The equipment shop: the shown party member's stats with and without the item under the
// cursor; left and right change the member (the user value, an index among the occupied party
// slots, wrapping over the page count).
class ShopEquipMenu : public ShopMenu {
 public:
  ShopEquipMenu();

  void DrawBody(const PixelView& view) override;
  void MovePointerToCursor() override;
  void Left() override { PrevMember(); }
  void Up() override { LineUp(); }
  void Right() override { NextMember(); }
  void Down() override { LineDown(); }

  void PrevMember();
  void NextMember();

  // The stats panel of the shown member for the item: the current totals, or, when the member
  // can wear the item, the totals before and with it, coloured lower, higher or equal. Empty
  // when no member is shown.
  std::string ComparisonText(int32_t item);
};

// The item shops: list mode, and quantity mode in which the keys change the quantity (left -10,
// right +10, up +1, down -1) between 1 and the limit.
class ShopItemMenu : public ShopMenu {
 public:
  enum Mode : int32_t { kListMode = 0, kQuantityMode = 1 };

  void DrawBody(const PixelView& view) override;
  int HitTest(int px, int py) override;
  void MovePointerToCursor() override;
  void DrawCursor(const PixelView& view) override;
  int RowUnderPointer() override;
  void Left() override;
  void Up() override;
  void Right() override;
  void Down() override;

  // Quantity mode on the present row: quantity 1 up to limit, the list width columns wide.
  void EnterQuantityMode(int32_t limit, int32_t columns);
  // List mode again, columns wide, the cursor where it was.
  void LeaveQuantityMode(int32_t columns);

  int32_t mode = kListMode;
  int32_t kept_row = 0;
  int32_t quantity = 1;
  int32_t quantity_limit = 10;

 protected:
  // In quantity mode neither a move nor the counter's expiry calls the callback.
  void Notify() override;
  void ChangeQuantity(int32_t step);
  // Where the buy and the sell lists differ: the quantity field's column, the width of the
  // chosen row's box in quantity mode, and how far right of the list the pointer goes.
  virtual int FieldLeft() const { return 192; }
  virtual int KeptRowUnits() const { return 21; }
  virtual int PointerOffset() const { return 160; }
  bool OnField(int px, int py) const;
  void SetColumns(int32_t columns);
};

// The trade shop: prices in R; the cursor blinks.
class ShopTradeMenu : public ShopMenu {
 public:
  void DrawBody(const PixelView& view) override;
  void DrawCursor(const PixelView& view) override;
};

// The sell list: the counts held after the names, half the price in the panel.
class ShopSellMenu : public ShopItemMenu {
 public:
  void DrawBody(const PixelView& view) override;

 protected:
  // The item of an inventory slot.
  int32_t RowItem(int32_t row) const override;
  int FieldLeft() const override { return 224; }
  int KeptRowUnits() const override { return 25; }
  int PointerOffset() const override { return 192; }
};

// The exchange of R into Gold: choice mode (exchange all, or a part) and amount mode, in which
// the keys change the amount (left -100, right +100, up +10, down -10) between 10 and the
// largest multiple of 10 not above the R held. Confirm answers the amount in amount mode, the
// row in choice mode. No change callback is called: changes only ask for a repaint.
class ShopExchangeMenu : public ShopMenu {
 public:
  enum Mode : int32_t { kChoiceMode = 0, kAmountMode = 1 };

  void DrawBody(const PixelView& view) override;
  int HitTest(int px, int py) override;
  void MovePointerToCursor() override;
  void DrawCursor(const PixelView& view) override;
  int RowUnderPointer() override;
  void Left() override;
  void Up() override;
  void Right() override;
  void Down() override;

  int32_t mode = kChoiceMode;
  int32_t held_r = 10;
  int32_t amount = 10;

 protected:
  int OnConfirm(const PixelView& view) override;
  int32_t WatchedValue() override { return mode == kAmountMode ? amount : GetSelection(); }
  void FollowPointer() override;
  void HoldExpired() override { scene_dirty = 1; }
  void WatchedValueChanged() override { scene_dirty = 1; }

 private:
  void ChangeAmount(int32_t step);
};

// The five lists, laid out by the shop before each run.
extern ShopEquipMenu ShopEquipWindow;
extern ShopItemMenu ShopItemWindow;
extern ShopTradeMenu ShopTradeWindow;
extern ShopSellMenu ShopSellWindow;
extern ShopExchangeMenu ShopExchangeWindow;

}  // namespace zr3
