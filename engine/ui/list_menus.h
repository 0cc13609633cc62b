// The selection menus whose lists are not plain rows of text: pages with a title, lists with an
// icon or a count per item, the 3 x 3 formation grid, the nine-step slider and the browse-only
// grid of three columns. Each keeps the result codes, blink and cursor conventions of
// SelectMenu and replaces only what it draws and how it moves.
#pragma once

#include <cstdint>
#include <span>

#include "engine/ui/select_menu.h"

namespace zr3 {

// A title in the header row of a menu: up to 16 bytes of whole characters of name, in colour
// code 0x14, centred over the menu's width.
void DrawMenuTitle(Window& menu, const PixelView& view, const uint8_t* name);

// Pages of a list (the save slots): the page is the user value, the page count the number of
// pages; a choice is page * 256 + item. Left and right turn the page, wrapping.
class PagedMenu : public SelectMenu {
 public:
  PagedMenu() { header_height = 20; }

  void DrawBody(const PixelView& view) override;
  int OnConfirm(const PixelView& view) override;
  int HitTest(int px, int py) override;
  void MovePointerToCursor() override;
  void Left() override { PrevPage(); }
  void Right() override { NextPage(); }

  virtual void PrevPage();
  virtual void NextPage();

 protected:
  // The frame five height units taller, and the page marks when there is more than one page.
  void DrawPagedFrame(const PixelView& view);
  // The texts and enabled flags of the present page; null when the page has none.
  const PackedText* PageTexts() const;
  const int32_t* PageEnabled() const;
};

// One list that its owner refills whenever the page changes (through the change callback with
// (new page, cursor row, 0)). texts[0..7] are the items, texts[8] the page title; each item has
// an icon.
class PagedMenu2 : public PagedMenu {
 public:
  static constexpr int32_t kItems = 8;

  void DrawBody(const PixelView& view) override;
  int OnConfirm(const PixelView& view) override;
  void PrevPage() override;
  void NextPage() override;

  const int32_t* icons = nullptr;

 private:
  void PageChanged();
};

// A scrolling list with a 16 x 16 icon before each item; the change callback gets (context A,
// selection, context B).
class IconListMenu : public ScrollMenu {
 public:
  void Update(const PixelView& view, uint16_t keys) override;

  int32_t context_a = 0;
  int32_t context_b = 0;
  const int32_t* icons = nullptr;

 protected:
  void DrawItem(Pen pen, int32_t index, PackedText text) override;
};

// A scrolling list of names with an icon and, for counts other than 1, "x count" after the name.
class ItemCountMenu : public ScrollMenu {
 public:
  const int32_t* counts = nullptr;
  const int32_t* icons = nullptr;

 protected:
  void DrawItem(Pen pen, int32_t index, PackedText text) override;
};

// The 3 x 3 formation grid with the party's figures. The cursor row is the grid row, the user
// value the grid column and the page count the number of columns. Cells are numbered 8 - 3 *
// row - column (8 top-left, 0 bottom-right); a choice is the cell number.
class PartyGridMenu : public SelectMenu {
 public:
  PartyGridMenu();

  void DrawBody(const PixelView& view) override;
  int OnInput(const PixelView& view, uint16_t keys, int px, int py) override;
  int HitTest(int px, int py) override;
  void MovePointerToCursor() override;
  void DrawCursorBar(const PixelView&, int, int, uint32_t) override {}
  int RowUnderPointer() override { return CellUnderPointer(); }
  void Update(const PixelView& view, uint16_t keys) override;
  void Left() override { CursorLeft(); }
  void Right() override { CursorRight(); }

  // Under a moved pointer: row + 3 * column of the cell, else -1.
  int CellUnderPointer();
  void CursorLeft();
  void CursorRight();
  int32_t Cell() const { return 8 - 3 * cursor_row - user_value; }

  int32_t anim_countdown = 0;
  int32_t anim_frame = 0;
  int32_t marked_cell = -1;  // drawn with its animation and a box; -1 none

 private:
  void StepAnimation();
  void DrawFigure(const PixelView& view, int cell, int slot);
};

// Where a SliderMenu draws its nine cells. The images are cell width x cell height bytes, palette
// index 16 transparent in groups of four.
struct SliderLayout {
  int32_t column = 0;  // text column of the first cell
  int32_t row = 0;     // text row of the cells
  int32_t cell_width = 0;
  int32_t cell_height = 0;
  int32_t digit_offset = -1;  // where the level digit goes in the level text; -1 none
  const uint8_t* filled = nullptr;
  const uint8_t* empty = nullptr;
  int32_t x_offset = 0;
};

// A nine-step setting: the cursor row is the position 0..8, shown as filled cells 0..position.
// Left steps down, right up, up goes to 0 and down to 8; a choice is the position.
class SliderMenu : public SelectMenu {
 public:
  static constexpr int32_t kSteps = 9;

  void Draw(const PixelView& view) override;
  int OnInput(const PixelView& view, uint16_t keys, int px, int py) override;
  void MovePointerToCursor() override;
  int RowUnderPointer() override { return CellUnderPointer(); }
  void Update(const PixelView& view, uint16_t keys) override;
  void Left() override { CursorUp(); }
  void Up() override { CursorHome(); }
  void Right() override { Increase(); }
  void Down() override { CursorEnd(); }

  void SetLayout(const SliderLayout& value) { layout = value; }
  int CellUnderPointer();
  void DrawGauge(const PixelView& view);
  void Increase();
  void CursorEnd() { cursor_row = kSteps - 1; }

  SliderLayout layout;
  // The writable bytes behind texts[0], where the level digit "1" + position is written.
  std::span<uint8_t> level_text;
};

// Three columns of eight items to browse: the cursor row is the item index row + 8 * column.
// It never answers with a choice.
class ColumnGridMenu : public SelectMenu {
 public:
  static constexpr int32_t kRows = 8;
  static constexpr int32_t kColumns = 3;
  static constexpr int kColumnWidth = 104;

  void DrawBody(const PixelView& view) override;
  int OnInput(const PixelView& view, uint16_t keys, int px, int py) override;
  void MovePointerToCursor() override;
  void DrawCursor(const PixelView& view) override;
  int RowUnderPointer() override { return CellUnderPointer(); }
  void Left() override { CursorLeft(); }
  void Up() override { CursorUp(); }
  void Right() override { CursorRight(); }
  void Down() override { CursorDown(); }

  int CellUnderPointer();
  void CursorLeft();
  void CursorUp();
  void CursorRight();
  void CursorDown();

  const int32_t* icons = nullptr;
};

}  // namespace zr3
