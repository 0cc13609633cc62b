#include "tools/sample_data/battle_icons.h"

#include <string_view>
#include <tuple>
#include <utility>

#include "tools/sample_data/battle_sample.h"
#include "tools/sample_data/canvas.h"
#include "tools/sample_data/field_sprites.h"

namespace zr3::sample {

namespace {

using tools::SpriteBankData;
using tools::SpritePatternData;

constexpr uint8_t kClear = 16;
constexpr uint8_t kInk = kFigureOutline;
constexpr uint8_t kPale = kSlimeLight;
constexpr uint8_t kRed = kMonsterEye;
// The panels show their labels on every map, and every map's chip set gives the figures' colours.
constexpr uint8_t kLabelInk = kFigureSkin;

constexpr int kPointedIcon = 16;   // the variant shown while bit 2 of the blink counter is clear
constexpr int kBlinkingIcon = 32;  // and while it is set
constexpr int kFirstPictureChip = 16;
// A large picture is 3 x 3 tiles at columns 2-4 and rows 4-6 of its pattern's grid. The ring
// draws the grid with its foot 32 pixels right of the ring's anchor and 16 below it, and a grid
// reaches 48 pixels left of its foot and 112 above it.
constexpr int kPictureTiles = 3;
constexpr int kPictureColumn = 2, kPictureRow = 4;
constexpr int kGridLeft = 32 - 48, kGridTop = 16 - 112;  // from the ring's anchor
constexpr int kPictureLeft = kLargePictureX - kGridLeft - 16 * kPictureColumn;
constexpr int kPictureTop = kLargePictureY - kGridTop - 16 * kPictureRow;
static_assert(kPictureLeft >= 0 && kPictureLeft + kLargePictureSize <= 16 * kPictureTiles);
static_assert(kPictureTop >= 0 && kPictureTop + kLargePictureSize <= 16 * kPictureTiles);
constexpr int kFieldCursorChip = 2;

constexpr int kMove = 6, kItems = 7, kAttack = 8, kTactics = 9;

// Every clear pixel beside a drawn one becomes `rim`.
void Rim(Canvas& c, uint8_t rim) {
  const Canvas before = c;
  for (int y = 0; y < c.Height(); ++y) {
    for (int x = 0; x < c.Width(); ++x) {
      if (before.Get(x, y) != kClear) continue;
      for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < c.Width() && ny < c.Height() &&
            before.Get(nx, ny) != kClear) {
          c.Set(x, y, rim);
          break;
        }
      }
    }
  }
}

void Star(Canvas& c, uint8_t ink) {
  c.FillPolygon({{8, 2}, {9.6, 6.4}, {14, 8}, {9.6, 9.6}, {8, 14}, {6.4, 9.6}, {2, 8}, {6.4, 6.4}},
                ink);
}

void Boot(Canvas& c, uint8_t ink) {
  c.FillPolygon({{5, 3}, {10, 3}, {10, 9}, {13, 10}, {13, 13}, {4, 13}, {4, 9}}, ink);
  c.FillRect(4, 11, 10, 1, kInk);
}

void Bag(Canvas& c, uint8_t ink) {
  c.Disc(8, 10, 4, ink);
  c.FillRect(6, 4, 4, 3, ink);
  c.FillRect(5, 6, 6, 1, kInk);
}

void Sword(Canvas& c, uint8_t ink) {
  c.FillPolygon({{11, 2}, {14, 2}, {14, 5}, {7, 12}, {4, 9}}, ink);
  c.FillPolygon({{3, 8}, {5, 8}, {8, 11}, {8, 13}}, kFigureSkin);
  c.FillRect(2, 12, 2, 2, kHeroHair);
}

void Flag(Canvas& c, uint8_t ink) {
  c.FillRect(4, 2, 2, 12, kHeroHair);
  c.FillPolygon({{6, 2}, {13, 5}, {6, 8}}, ink);
}

// The sign of a command, on a clear 16 x 16 canvas.
void Sign(Canvas& c, int command, uint8_t ink) {
  switch (command) {
    case kMove:
      Boot(c, ink);
      break;
    case kItems:
      Bag(c, ink);
      break;
    case kAttack:
      Sword(c, ink);
      break;
    case kTactics:
      Flag(c, ink);
      break;
    default:
      Star(c, ink);
      break;
  }
}

// A round badge with the command's sign, rimmed in `rim`.
Canvas Icon(int command, uint8_t rim) {
  const IconColours colours = CommandIconColours(command);
  Canvas c(16, 16, kClear);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const double dx = x + 0.5 - 8, dy = y + 0.5 - 8;
      if (dx * dx + dy * dy <= 7 * 7) c.Set(x, y, colours.badge);
    }
  }
  Canvas sign(16, 16, kClear);
  Sign(sign, command, colours.sign);
  Rim(sign, kInk);
  c.Paste(sign, 0, 0, kClear);
  Rim(c, rim);
  return c;
}

// The icon's badge twice its size (28 x 28) with a rim of one pixel, at its place in a 48 x 48
// canvas.
Canvas LargePicture(int command) {
  const Canvas badge = Icon(command, kClear);  // the badge fills pixels 1 to 14 each way
  constexpr int kBadge = kLargePictureSize - 2;
  Canvas c(16 * kPictureTiles, 16 * kPictureTiles, kClear);
  for (int y = 0; y < kBadge; ++y) {
    for (int x = 0; x < kBadge; ++x) {
      c.Set(kPictureLeft + 1 + x, kPictureTop + 1 + y, badge.Get(1 + x / 2, 1 + y / 2));
    }
  }
  Rim(c, kInk);
  return c;
}

// Corner marks around the two cells a character stands on.
Canvas FieldCursor() {
  Canvas c(32, 16, kClear);
  for (auto [x, y, dx, dy] :
       {std::tuple{1, 1, 1, 1}, {30, 1, -1, 1}, {1, 14, 1, -1}, {30, 14, -1, -1}}) {
    for (int k = 0; k < 6; ++k) {
      c.Set(x + k * dx, y, kPale);
      c.Set(x, y + k * dy, kPale);
    }
  }
  Rim(c, kInk);
  return c;
}

// A panel label: the letters in the canvas's left part, which the panel's text leaves free.
void PutLabel(SpriteBankData& bank, int chip, int x, std::string_view letters) {
  Canvas c(32, 16, kClear);
  DrawLetters(c, x, 5, letters, kLabelInk, 1);
  Rim(c, kInk);
  bank.SetChip(chip, ChipOf(c, 0, 0));
  bank.SetChip(chip + 1, ChipOf(c, 16, 0));
}

}  // namespace

void AddBattlePictures(SpriteBankData& bank, std::vector<SpritePatternData>& patterns) {
  for (int command = 0; command < kCommandCount; ++command) {
    bank.SetChip(kIconChip + command, ChipOf(Icon(command, kInk)));
    bank.SetChip(kIconChip + kPointedIcon + command, ChipOf(Icon(command, kPale)));
    bank.SetChip(kIconChip + kBlinkingIcon + command, ChipOf(Icon(command, kRed)));

    const Canvas picture = LargePicture(command);
    const int first = kFirstPictureChip + kPictureTiles * kPictureTiles * command;
    SpritePatternData pattern;
    for (int row = 0; row < kPictureTiles; ++row) {
      for (int column = 0; column < kPictureTiles; ++column) {
        const int chip = first + row * kPictureTiles + column;
        bank.SetChip(chip, ChipOf(picture, 16 * column, 16 * row));
        pattern.Set(kPictureColumn + column, kPictureRow + row, static_cast<uint16_t>(chip));
      }
    }
    patterns[static_cast<size_t>(kLargePicturePattern + command)] = pattern;
  }

  const Canvas cursor = FieldCursor();
  bank.SetChip(kFieldCursorChip, ChipOf(cursor, 0, 0));
  bank.SetChip(kFieldCursorChip + 1, ChipOf(cursor, 16, 0));
  SpritePatternData cursor_pattern;
  cursor_pattern.Fill(2, 1, kFieldCursorChip);
  patterns[kFieldCursorPattern] = cursor_pattern;

  PutLabel(bank, 216, 3, "LV");
  PutLabel(bank, 232, 4, "HP");
  PutLabel(bank, 248, 6, "MP");
}

}  // namespace zr3::sample
