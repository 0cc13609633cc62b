#include "tools/sample_data/roulette_room.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tools/sample_data/canvas.h"
#include "tools/sample_data/field_sprites.h"
#include "tools/sample_data/game_corner.h"
#include "tools/sample_data/texts.h"
#include "tools/script_assembler.h"
#include "tools/start_up_archive.h"

namespace zr3::sample {

namespace {

using tools::Bytes;
using tools::Cell;
using tools::ChipPixels;
using tools::Expr;
using tools::ExprOp;
using tools::Label;
using tools::ScriptAssembler;
using tools::Text;

constexpr uint16_t kRoomScript = 0x0003;  // map 3
constexpr uint16_t kRoomChips = 0x1003;
constexpr uint16_t kRoomPatterns = 0x1004;
constexpr uint16_t kRoomBlock = 0x6003;
constexpr uint16_t kNoBlock = 0xFFFF;
constexpr int kBlockX = 44, kBlockY = 16;

// The roulette draws the spin button into field-map columns 38 to 41 and takes clicks on it at
// screen x 96 to 160, which is where those columns show with the view's left edge at column 34:
// the view stays there.
constexpr int kCameraX = 34;
constexpr int kWidth = kCameraX + 36, kHeight = 22;
// The table picture (table pixels -48..448 by 0..208) from view cell (4, 2).
constexpr int kTableCellX = kCameraX + 4, kTableCellY = 2;
constexpr int kTableCells = 31 * 13;
constexpr int kTableFirstChip = 320;

// The croupier stands at the head of an approach two cells wide: walking up, the leader stops
// in front of him and faces him, with no room to slide past.
constexpr int kCroupierX = 66, kCroupierY = 16, kEntranceY = 18;
// The ball takes the townspeople's bank units: here they follow the casino's sprites.
constexpr uint16_t kCroupierBank = kCasinoBank + kCasinoBankUnits;

constexpr uint16_t kState = 0x728 + 30;
constexpr uint16_t kWinningNumber = 0x728 + 24;
constexpr uint16_t kLastAmount = 0xFC;  // what a message's amount code shows
constexpr uint8_t kRoulette = 5;
// How long the resting wheel stays in view, in ticks of 16 ms.
constexpr uint16_t kRestTicks = 125;

enum Colour : uint8_t {
  kFeltDark = 17,
  kFelt,
  kLine,
  kWall = 21,
  kPaving = 23,
  kRed = 40,
  kBlack,
  kGreen,
  kWood,
  kWoodDark,
  kGold,
  kPanel,
  kWhite,
};

void SetColours(tools::ChipSetData& set) {
  const ColourEntry colours[] = {
      {kFeltDark, 20, 90, 50},  {kFelt, 30, 120, 66},     {kLine, 230, 230, 210},
      {kWall, 110, 64, 44},     {kPaving, 176, 150, 110}, {kRed, 200, 30, 40},
      {kBlack, 24, 24, 30},     {kGreen, 20, 150, 60},    {kWood, 150, 96, 50},
      {kWoodDark, 100, 60, 30}, {kGold, 250, 210, 70},    {kPanel, 20, 30, 60},
      {kWhite, 248, 248, 240},
  };
  SetMapColours(set, colours);
  SetCasinoColours(set);
}

bool IsRed(int n) {
  for (int r : {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}) {
    if (n == r) return true;
  }
  return false;
}

void Box(Canvas& c, int x, int y, int w, int h, uint8_t fill, const std::string& text) {
  c.FillRect(x, y, w, h, fill);
  c.FrameRect(x, y, w, h, kLine);
  DrawLetters(c, x + (w - LettersWidth(text, 1)) / 2, y + (h - 7) / 2, text, kWhite, 1);
}

// The betting table, 496 x 208 pixels from table x -48: 0 and 00, twelve columns of three
// numbers, the column bets, the dozens, the even-money bets and the spin button's place.
Canvas Table() {
  Canvas c(496, 208, kFelt);
  const int ox = 48;  // table x 0
  Box(c, ox, 0, 32, 72, kGreen, "00");
  Box(c, ox, 72, 32, 72, kGreen, "0");
  for (int col = 0; col < 12; ++col) {
    for (int row = 0; row < 3; ++row) {
      const int n = 3 * col + 3 - row;
      Box(c, ox + 40 + 32 * col, 48 * row, 32, 48, IsRed(n) ? kRed : kBlack, std::to_string(n));
    }
  }
  for (int k = 0; k < 3; ++k) Box(c, ox + 416, 48 * k, 32, 48, kFelt, "2:1");
  const char* dozens[3] = {"1ST 12", "2ND 12", "3RD 12"};
  for (int k = 0; k < 3; ++k) Box(c, ox + 32 + 128 * k, 144, 128, 32, kFelt, dozens[k]);
  const char* even[6] = {"1-18", "EVEN", "RED", "BLACK", "ODD", "19-36"};
  for (int k = 0; k < 6; ++k) {
    Box(c, ox + 32 + 64 * k, 176, 64, 32, k == 2 ? kRed : k == 3 ? kBlack : kFelt, even[k]);
  }
  return c;
}

constexpr int kPockets[38] = {1,  13, 36, 24, 3,  15, 34, 22, 5,  17, 32, 20, 7,
                              11, 30, 26, 9,  28, 0,  2,  14, 35, 23, 4,  16, 33,
                              21, 6,  18, 31, 19, 8,  12, 29, 25, 10, 27, 37};
constexpr double kPi = 3.141592653589793;
// The game's own factor from degrees to radians when it turns the wheel.
constexpr double kTurnDegree = 0.017444444444444446;

std::string PocketText(int n) {
  return n == 37 ? "00" : std::to_string(n);
}

uint8_t PocketColour(int n) {
  return n == 0 || n == 37 ? kGreen : IsRed(n) ? kRed : kBlack;
}

// Every spin the wheel's speed falls from 48 degrees a step by 0.3 a step (in single precision,
// as the game turns it) until it stops, so the wheel always comes to rest at this angle.
float WheelRestAngle() {
  float speed = 48.0f, angle = 0.0f;
  do {
    speed = std::max(speed - 0.3f, 0.0f);
    angle += speed;
    if (angle > 360.0f) angle -= 360.0f;
  } while (speed > 0.0f);
  return angle;
}

// The wheel picture's pixel that the game's turned wheel at this angle shows at (i, j), or -1:
// its 16.16 source coordinates in unsigned 32-bit arithmetic.
int TurnedSource(float angle, int i, int j) {
  const double a = -static_cast<double>(angle) * kTurnDegree;
  const auto c = static_cast<uint32_t>(static_cast<int32_t>(65536.0 * std::cos(a)));
  const auto s = static_cast<uint32_t>(static_cast<int32_t>(65536.0 * std::sin(a)));
  const auto ui = static_cast<uint32_t>(i), uj = static_cast<uint32_t>(j);
  const uint32_t u = 128u * (65536u + s) - 128u * c + ui * c - uj * s;
  const uint32_t v = 8388608u - 128u * s - 128u * c + ui * s + uj * c;
  const uint32_t column = u >> 16, row = v >> 16;
  return column < 256 && row < 256 ? static_cast<int>(row * 256 + column) : -1;
}

// The white pixels of a number in the 5 x 7 letters with its top left at (x, y).
std::vector<std::pair<int, int>> NumberInk(const std::string& text, int x, int y) {
  Canvas c(6 * static_cast<int>(text.size()), 7, 0);
  DrawLetters(c, 0, 0, text, kWhite, 1);
  std::vector<std::pair<int, int>> ink;
  for (int j = 0; j < c.Height(); ++j) {
    for (int i = 0; i < c.Width(); ++i) {
      if (c.Get(i, j) == kWhite) ink.emplace_back(x + i, y + j);
    }
  }
  return ink;
}

// How many pixels about the number the resting turn shows white besides its own: the turn reads
// some picture pixels twice, and a pixel read for a letter's stroke then shows beside it too.
int StrayInk(float rest, const std::string& text, int x, int y) {
  std::vector<bool> read(256 * 256, false);
  const auto ink = NumberInk(text, x, y);
  for (const auto& [i, j] : ink) {
    const int p = TurnedSource(rest, i, j);
    if (p >= 0) read[p] = true;
  }
  int stray = 0;
  for (int j = y - 1; j <= y + 7; ++j) {
    for (int i = x - 1; i <= x + 6 * static_cast<int>(text.size()); ++i) {
      const int p = TurnedSource(rest, i, j);
      const bool own = std::find(ink.begin(), ink.end(), std::pair{i, j}) != ink.end();
      stray += p >= 0 && read[p] && !own;
    }
  }
  return stray;
}

// The numbers, white on their pockets' colours: each is drawn upright where it lies once the
// wheel has come to rest (shifted by a pixel where the turn shows it cleaner), and
// carried back to the wheel picture's pixels that the resting turn shows there, so that the
// player reads the winning number beside the ball.
void DrawWheelNumbers(Canvas& wheel) {
  const float rest = WheelRestAngle();
  for (int k = 0; k < 38; ++k) {
    const std::string text = PocketText(kPockets[k]);
    const double at = ((k + 0.5) * 360 / 38 + rest) * kPi / 180;
    const double x = 128 + kWheelNumberRadius * std::sin(at) - (LettersWidth(text, 1) - 1) / 2.0;
    const double y = 128 - kWheelNumberRadius * std::cos(at) - 3.5;
    // Of the places a pixel about it, the one with the fewest strays, the middle one on a tie.
    int best_x = static_cast<int>(std::lround(x)), best_y = static_cast<int>(std::lround(y));
    int least = StrayInk(rest, text, best_x, best_y);
    for (int d = 0; d < 9; ++d) {
      const int tx = static_cast<int>(std::lround(x)) + d % 3 - 1;
      const int ty = static_cast<int>(std::lround(y)) + d / 3 - 1;
      const int stray = StrayInk(rest, text, tx, ty);
      if (stray < least) {
        least = stray;
        best_x = tx;
        best_y = ty;
      }
    }
    for (const auto& [i, j] : NumberInk(text, best_x, best_y)) {
      const int p = TurnedSource(rest, i, j);
      if (p >= 0) wheel.Set(p % 256, p / 256, kWhite);
    }
  }
}

// The wheel (chips 1024 to 1279): a hub, the 38 pockets clockwise from the top in the pocket
// list's order, where the ball runs (64 pixels from the centre), and a ring of their numbers;
// the rim (1280 to 1535): a wooden ring about it. Colour 16 is clear in both.
void WheelChips(tools::ChipSetData& set) {
  constexpr double kHub = 44, kPocketsEnd = 84, kNumbersEnd = 118, kRimEnd = 127;
  Canvas wheel(256, 256, 16), rim(256, 256, 16);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double dx = x + 0.5 - 128, dy = y + 0.5 - 128, r = std::hypot(dx, dy);
      double a = std::atan2(dx, -dy) * 180 / kPi;
      if (a < 0) a += 360;
      const uint8_t pocket = PocketColour(kPockets[static_cast<int>(a * 38 / 360) % 38]);
      // Pixels from the nearest edge between two pockets.
      const double edge = std::abs(std::remainder(a, 360.0 / 38)) * kPi / 180 * r;
      if (r < kHub) {
        wheel.Set(x, y, kWood);
      } else if (r < kHub + 2 || (r >= kPocketsEnd && r < kPocketsEnd + 2) ||
                 (r >= kNumbersEnd && r < kNumbersEnd + 2)) {
        wheel.Set(x, y, kGold);
      } else if (r < kNumbersEnd) {
        wheel.Set(x, y, r < kPocketsEnd && edge < 0.7 ? uint8_t{kGold} : pocket);
      } else if (r < kRimEnd) {
        rim.Set(x, y, r < kNumbersEnd + 4 ? kWoodDark : kWood);
      }
    }
  }
  DrawWheelNumbers(wheel);
  for (int k = 0; k < 256; ++k) {
    set.SetChip(1024 + k, ChipOf(wheel, 16 * (k % 16), 16 * (k / 16)));
    set.SetChip(1280 + k, ChipOf(rim, 16 * (k % 16), 16 * (k / 16)));
  }
}

// Chips of the pattern cells, by pattern number.
constexpr int kPatternChips = 1600;

// Pattern p shows its chip in the top layer, so that the chip stacks beneath the wins list are
// drawn under it.
void SetPatternChip(tools::ChipSetData& set, tools::PatternTableData& patterns, int p,
                    const ChipPixels& pixels) {
  set.SetChip(kPatternChips + p, pixels);
  patterns.patterns[p].layers.back() = static_cast<uint16_t>(kPatternChips + p);
}

void Letters(tools::ChipSetData& set, tools::PatternTableData& patterns, int first_pattern,
             int cells, const std::string& text) {
  Canvas c(16 * cells, 16, kPanel);
  DrawLetters(c, 2, 4, text, kGold, 1);
  for (int i = 0; i < cells; ++i) {
    SetPatternChip(set, patterns, first_pattern + i, ChipOf(c, 16 * i, 0));
  }
}

// Numbers (patterns 96 to 107), the list's frame (112 to 157), bet labels (0 to 67), the name of
// the total, which the payout counts down as it pays it (68 to 72), the times sign (81) and the
// padding (82), all on the list's navy, where the figures below the table stand too; the
// multiplier's digits (chips 1536 to 1561) and the spin button (264 to 315).
void NumberChips(tools::ChipSetData& set, tools::PatternTableData& patterns) {
  // Digits fill their cells, so that a number reads as one.
  for (int d = 0; d < 12; ++d) {
    const std::string text = d < 10    ? std::string(1, static_cast<char>('0' + d))
                             : d == 10 ? "-"
                                       : "";
    Canvas c(16, 16, kPanel);
    DrawLetters(c, 3, 1, text, kGold, 2);
    SetPatternChip(set, patterns, 96 + d, ChipOf(c, 0, 0));
  }
  for (int i = 0; i < 14; ++i) {
    for (int row = 0; row < 3; ++row) {
      Canvas c(16, 16, kPanel);
      if (row == 0) c.FillRect(0, 0, 16, 2, kGold);
      if (row == 2) c.FillRect(0, 14, 16, 2, kGold);
      if (i == 0) c.FillRect(0, 0, 2, 16, kGold);
      if (i == 13) c.FillRect(14, 0, 2, 16, kGold);
      SetPatternChip(set, patterns, 112 + 16 * row + i, ChipOf(c, 0, 0));
    }
  }
  struct Label {
    int start, cells;
    const char* text;
  };
  const Label labels[] = {
      {0, 5, "SINGLE"},  {5, 4, "SPLIT"},   {9, 5, "STREET"},  {16, 6, "CORNER"}, {22, 3, "LINE"},
      {25, 6, "COLUMN"}, {32, 4, "1ST 12"}, {36, 4, "2ND 12"}, {40, 4, "3RD 12"}, {44, 3, "1-18"},
      {48, 4, "19-36"},  {52, 3, "RED"},    {55, 5, "BLACK"},  {60, 3, "ODD"},    {64, 4, "EVEN"},
      {68, 5, "TO PAY"}, {82, 1, ""}};
  for (const Label& l : labels) Letters(set, patterns, l.start, l.cells, l.text);
  Canvas times(16, 16, kPanel);
  DrawLetters(times, 5, 5, "X", kGold, 1);
  SetPatternChip(set, patterns, 81, ChipOf(times, 0, 0));
  for (int d = 0; d < 12; ++d) {
    Canvas c(16, 32, kPanel);
    if (d < 10) DrawLetters(c, 3, 9, std::string(1, static_cast<char>('0' + d)), kGold, 2);
    set.SetChip(1536 + d, ChipOf(c, 0, 0));
    set.SetChip(1552 + d, ChipOf(c, 0, 16));
  }
  for (int pressed = 0; pressed < 2; ++pressed) {
    Canvas c(64, 32, pressed ? kWoodDark : kRed);
    c.FrameRect(0, 0, 64, 32, kGold);
    DrawLetters(c, 8 + 2 * pressed, 9 + 2 * pressed, "SPIN", kWhite, 2);
    for (int i = 0; i < 4; ++i) {
      set.SetChip(264 + 32 * pressed + i, ChipOf(c, 16 * i, 0));
      set.SetChip(280 + 32 * pressed + i, ChipOf(c, 16 * i, 16));
    }
  }
}

// Below the table, the figures the game writes stand in navy boxes with their names: the
// chosen spot's payout (the two-row digits ending at view column 8, rows 20 and 21), the coins
// (ending at column 17, row 21), and the coins staked, won and their difference (ending at
// column 28, rows 18, 19 and 21, a rule between). The boxes' cells, from view cell (3, 18).
constexpr int kDisplaysX = 3, kDisplaysY = 18, kDisplaysW = 26, kDisplaysH = 4;
constexpr int kDisplaysFirstChip = 1760;

Canvas Displays() {
  Canvas c(16 * kDisplaysW, 16 * kDisplaysH, kFelt);
  auto box = [&](int x, int y, int w, int h) {
    c.FillRect(16 * (x - kDisplaysX), 16 * (y - kDisplaysY), 16 * w, 16 * h, kPanel);
  };
  auto label = [&](int x, int y, const char* text, int offset_y) {
    DrawLetters(c, 16 * (x - kDisplaysX) + 4, 16 * (y - kDisplaysY) + offset_y, text, kLine, 1);
  };
  box(3, 20, 6, 2);
  label(3, 20, "PAYS", 12);
  box(10, 21, 8, 1);
  label(10, 21, "COINS", 4);
  box(21, 18, 8, 4);
  label(21, 18, "BET", 4);
  label(21, 19, "WON", 4);
  c.FillRect(16 * (21 - kDisplaysX) + 4, 16 * (20 - kDisplaysY) + 7, 16 * 8 - 8, 2, kGold);
  label(21, 21, "NET", 4);
  return c;
}

enum Chip : uint16_t { kWallChip = 40, kPavingChip = 41, kFeltChip = 42 };

void RoomChips(tools::ChipSetData& set, tools::PatternTableData& patterns) {
  SetColours(set);
  Canvas wall(16, 16, kWall);
  wall.FillRect(0, 0, 16, 2, kWoodDark);
  set.SetChip(kWallChip, ChipOf(wall, 0, 0));
  set.SetChip(kPavingChip, tools::PlainChip(kPaving));
  set.SetChip(kFeltChip, tools::PlainChip(kFelt));
  const Canvas table = Table();
  for (int k = 0; k < kTableCells; ++k) {
    set.SetChip(kTableFirstChip + k, ChipOf(table, 16 * (k % 31), 16 * (k / 31)));
  }
  WheelChips(set);
  NumberChips(set, patterns);
  const Canvas displays = Displays();
  for (int k = 0; k < kDisplaysW * kDisplaysH; ++k) {
    set.SetChip(kDisplaysFirstChip + k,
                ChipOf(displays, 16 * (k % kDisplaysW), 16 * (k / kDisplaysW)));
  }
}

Bytes Block() {
  tools::MapBlockData block;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint16_t cell = Cell(x >= kCameraX ? kFeltChip : kWallChip, 1);
      const bool approach = x == kCroupierX || x == kCroupierX + 1;
      if (approach && y >= kCroupierY && y <= kEntranceY) cell = Cell(kPavingChip);
      block.At(x, y) = cell;
    }
  }
  for (int k = 0; k < kTableCells; ++k) {
    block.At(kTableCellX + k % 31, kTableCellY + k / 31) = Cell(kTableFirstChip + k, 1);
  }
  for (int k = 0; k < kDisplaysW * kDisplaysH; ++k) {
    block.At(kCameraX + kDisplaysX + k % kDisplaysW, kDisplaysY + k / kDisplaysW) =
        Cell(kDisplaysFirstChip + k, 1);
  }
  return block.Stored();
}

Expr StateIs(uint8_t v) {
  return Expr().Var8(kState).Imm(v).Op(ExprOp::Eq).End();
}
Expr SetState(uint8_t v) {
  return Expr().Ref8(kState).Imm(v).Op(ExprOp::Set);
}

void Step(ScriptAssembler& as) {
  as.Op("Effect", {kRoulette});
  as.Op("Redraw");
}

void Ask(ScriptAssembler& as, const char* text, Label no) {
  as.Op("Message", {Text{text}});
  as.Op("If", {Expr().Call(ScriptAssembler::Encode("YesNo", {0})).End(), no});
  as.Op("CloseMessage");
}

// The croupier: a spin at a time, the wheel, the winnings, then another spin or the way back.
void Croupier(ScriptAssembler& as, Label at) {
  const Label spin = as.NewLabel(), bet = as.NewLabel(), run = as.NewLabel();
  const Label leave = as.NewLabel(), back = as.NewLabel(), stay = as.NewLabel();
  const Label rolling = as.NewLabel(), leave_now = as.NewLabel();
  const Label double_zero = as.NewLabel(), told = as.NewLabel(), keep_betting = as.NewLabel();
  as.Bind(at);
  Ask(as, "ディーラー「ルーレットをやるかい？{nl}チップ１枚でコイン１枚だ。」", back);
  as.Op(
      "Message",
      {Text{
          "ディーラー「矢印かマウスで選んで、決定で置き、{nl}キャンセルで取る。SPINで回すよ。」"}});
  as.Op("CloseMessageKey");
  as.Op("Expr", {SetState(10)});
  as.Op("Effect", {kRoulette});
  as.Bind(spin);
  as.Op("Expr", {SetState(14)});
  as.Op("Effect", {kRoulette});
  as.Bind(bet);
  Step(as);
  as.Op("If", {Expr().Var8(kState).Imm(17).Op(ExprOp::Ne).End(), bet});
  // SPIN pressed (state 25): the next step finds whether a chip lies on the table.
  Step(as);
  as.Op("If", {StateIs(250), run});
  // SPIN with no chip down: the game's only way out before a spin, so chips taken back one by
  // one and SPIN leave the table.
  as.Op("Message", {Text{"ディーラー「チップが置いてないよ。{nl}やめておくかい？」"}});
  as.Op("If", {Expr().Call(ScriptAssembler::Encode("YesNo", {1})).End(), keep_betting});
  as.Op("CloseMessage");
  as.Op("Goto", {leave_now});
  as.Bind(keep_betting);
  as.Op("CloseMessage");
  as.Op("Goto", {spin});
  as.Bind(run);
  Step(as);
  // The wheel has come to rest: it stays in view a while before it slides away, so that the
  // player reads the number beside the ball.
  as.Op("If", {StateIs(75), rolling});
  as.Op("Wait", {kRestTicks});
  as.Bind(rolling);
  as.Op("If", {StateIs(120), run});
  Step(as);
  // The winning number told, won or lost (the game lists only the winning bets).
  as.Op("If", {Expr().Var8(kWinningNumber).Imm(37).Op(ExprOp::Ne).End(), double_zero});
  as.Op("Expr", {Expr().Ref32(kLastAmount).Var8(kWinningNumber).Op(ExprOp::Set)});
  as.Op("Message", {Text{"ディーラー「{amount}番だ。{nl}もう一回やるかい？」"}});
  as.Op("Goto", {told});
  as.Bind(double_zero);
  as.Op("Message", {Text{"ディーラー「00番だ。{nl}もう一回やるかい？」"}});
  as.Bind(told);
  as.Op("If", {Expr().Call(ScriptAssembler::Encode("YesNo", {0})).End(), leave});
  as.Op("CloseMessage");
  as.Op("Goto", {spin});
  as.Bind(leave);
  as.Op("CloseMessage");
  as.Bind(leave_now);
  as.Op("Expr", {SetState(254)});
  as.Op("Effect", {kRoulette});
  as.Op("Effect", {kRoulette});
  // The room's block loaded again over the one the game wrote into, so that neither the pressed
  // spin button nor a figure stays on the table.
  as.Op("LoadMapBlock", {kRoomBlock, uint8_t{0}});
  as.Op("Redraw");
  as.Bind(back);
  as.Op("CloseMessage");
  Ask(as, "ディーラー「村に戻るかい？」", stay);
  WriteMapChange(as, kBackToVillage);
  as.Bind(stay);
  as.Op("CloseMessage");
  as.End();
}

Bytes RoomScript() {
  ScriptAssembler as;
  const Label entry = as.NewLabel(), frame = as.NewLabel(), placements = as.NewLabel();
  const Label scripts = as.NewLabel(), talk = as.NewLabel(), areas = as.NewLabel();
  const Label names = as.NewLabel(), banks = as.NewLabel(), sets = as.NewLabel();
  const Label croupier = as.NewLabel(), start = as.NewLabel(), replay = as.NewLabel();
  // Actor 6 is the roulette's marker, 7 the croupier, 8 to 17 the chip stacks, all but the
  // croupier hidden until the game shows them.
  constexpr uint16_t kActors = 18;
  as.Put(tools::MapScriptHeader{.chips = kRoomChips,
                                .patterns = kRoomPatterns,
                                .music = 1,
                                .entry_script = entry,
                                .start_script = start,
                                .frame_script = frame,
                                .placements = placements,
                                .actor_count = kActors,
                                .actor_scripts = scripts,
                                .talk_scripts = talk,
                                .event_areas = areas,
                                .event_area_count = 1,
                                .place_name = kRouletteRoomPlace,
                                .speaker_names = names});
  as.Put(tools::EntranceRecord{.leader_x = kCroupierX,
                               .leader_y = kEntranceY,
                               .leader_pattern = 1,
                               .first_block = kRoomBlock,
                               .fifth_block = kNoBlock,
                               .block_x = kBlockX,
                               .block_y = kBlockY,
                               .camera_x = kCameraX,
                               .camera_y = 0,
                               .camera_min_x = kCameraX,
                               .camera_max_x = kCameraX,
                               .camera_max_y = 0,
                               .chip_banks = banks,
                               .chip_sets = sets});
  as.Bind(placements);
  for (int k = 0; k < 6; ++k) as.Put(tools::NpcPlacement{});
  auto person = [&](uint16_t x, uint16_t y, uint16_t facing, int k, uint16_t flags) {
    as.Put(tools::NpcPlacement{.block_x = kBlockX,
                               .block_y = kBlockY,
                               .cell_x = x,
                               .cell_y = y,
                               .sprite_base = static_cast<uint16_t>(kTownsPatternBase + 16 * k),
                               .pattern = facing,
                               .tile_bank = kCroupierBank,
                               .flags = flags});
  };
  // The marker and the chips: hidden, never in the way, their patterns never animated.
  auto casino = [&](uint16_t sprite_base) {
    as.Put(tools::NpcPlacement{.block_x = kBlockX,
                               .block_y = kBlockY,
                               .cell_x = kTableCellX,
                               .cell_y = kTableCellY,
                               .sprite_base = sprite_base,
                               .tile_bank = kCasinoBank,
                               .flags = 0x822});
  };
  casino(kSpotMarkerPatterns);
  person(kCroupierX, kCroupierY, 3, 1, 0x01);
  for (int k = 0; k < 10; ++k) casino(kChipStackPatterns);
  as.Bind(scripts);
  for (int k = 0; k < kActors; ++k) as.Word(0x8000);
  as.Bind(talk);
  for (int k = 0; k < kActors; ++k) {
    if (k == 7) {
      as.Word(croupier);
    } else {
      as.Word(0);
    }
  }
  as.Bind(areas);
  as.Put(ReplayArea(kBlockX, kBlockY, replay));
  as.Bind(names);
  as.TextData("");
  as.Bind(banks);
  for (uint16_t v : {kRouletteBallBank, kRouletteBallBankUnits, kRouletteBallEntry}) as.Word(v);
  for (uint16_t v : {kCasinoBank, kCasinoBankUnits, kCasinoChipEntry}) as.Word(v);
  for (uint16_t v : {kCroupierBank, kTownsBankUnits, kTownsChipEntry}) as.Word(v);
  as.Word(0xFFFF);
  as.Bind(sets);
  for (uint16_t v : {kTownsPatternSlot, kTownsPatternSlots, kTownsPatternEntry}) as.Word(v);
  for (uint16_t v : {kCasinoPatternSlot, kCasinoPatternSlots, kCasinoPatternEntry}) as.Word(v);
  as.Word(0xFFFF);
  WriteEntryScript(as, entry);
  as.Bind(start);
  as.End();
  as.Bind(frame);
  as.Op("TalkCheck");
  as.Op("EventAreaCheck");
  as.Op("FieldTick");
  as.End();
  Croupier(as, croupier);
  WriteReplayScript(as, replay, {kBackToVillage});
  return as.Finish();
}

}  // namespace

std::map<int32_t, Bytes> RouletteRoomEntries() {
  tools::ChipSetData chips;
  tools::PatternTableData patterns;
  RoomChips(chips, patterns);
  return {{kRoomScript, tools::StreamEntry(RoomScript())},
          {kRoomChips, chips.Stored()},
          {kRoomPatterns, patterns.Stored()},
          {kRoomBlock, Block()}};
}

void AddRouletteRoomBlock(tools::WorldTableData& world) {
  world.At(kBlockX, kBlockY) = {
      .block = kRoomBlock, .chips = kRoomChips, .patterns = kRoomPatterns, .map = kRouletteRoomMap};
}

}  // namespace zr3::sample
