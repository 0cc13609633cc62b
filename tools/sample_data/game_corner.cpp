#include "tools/sample_data/game_corner.h"

#include <string>
#include <vector>

#include "tools/sample_data/canvas.h"
#include "tools/sample_data/field_sprites.h"
#include "tools/sample_data/roulette_room.h"
#include "tools/sample_data/texts.h"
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

constexpr uint16_t kCornerScript = 0x0002;  // map 2
constexpr uint16_t kCornerChips = 0x1002;
constexpr uint16_t kPatterns = 0x1001;  // the village's pattern table
constexpr uint16_t kCornerBlock = 0x6002;
constexpr uint16_t kNoBlock = 0xFFFF;
constexpr uint16_t kMusic = 1;
constexpr int kBlockX = 43, kBlockY = 16;

// 36 cells wide, so the view never scrolls sideways; 45 high: the poker table shows with the
// camera at the top, the blackjack table with the camera at the bottom.
constexpr int kWidth = 36, kHeight = 45;
constexpr int kViewH = 22;
// The walkway of the leader, who is two cells wide, runs down the columns that neither table
// writes (the exchanged cards end at column 25, the numbers start at 31), far from the map's
// edges, so that no step leads out of the map. The dealers stand at its ends in view, the doorman
// in a niche beside it between the tables.
constexpr int kWalkway = 27;
constexpr int kPokerDealerY = 2, kBlackjackDealerY = kHeight - 1;
constexpr int kMiddleWall = 22;
constexpr int kDoormanX = kWalkway + 2;

// Effect state bytes and the casino coins, as game-state offsets.
constexpr uint16_t kEventFlags = 0x728;
constexpr uint16_t kState = kEventFlags + 31;
constexpr uint16_t kDraws = kEventFlags + 22;
constexpr uint16_t kBet = kEventFlags + 23;
constexpr uint16_t kDealerTotal = kEventFlags + 24;
constexpr uint16_t kPlayerTotal = kEventFlags + 25;
constexpr uint16_t kCoins = 0xC8;
constexpr uint8_t kPoker = 2;
constexpr uint8_t kBlackjack = 6;
constexpr int kBlackjackBet = 10;
constexpr int kOfferStandFrom = 17;
// The message window's text origin while blackjack is played, (64, 144): the box (x 40 to 487,
// y 130 to 233) lies between the dealer's cards (map rows 24 to 29) and the player's (38 to 43),
// left of the coins and the bet.
constexpr uint8_t kMessageColumn = 2, kMessageRow = 8;
// The yes/no box opens at (64, 140), x 56 to 151, wholly inside that box, so that no line of the
// message box's frame runs through it; the questions asked there begin after it.
constexpr const char* kHitQuestion = "　　　　　　ディーラー「もう一枚引くかい？」";
constexpr const char* kAgainQuestion = "　　　　　　ディーラー「もう一回やるかい？」";

// ---- pictures

enum Colour : uint8_t {
  kFeltDark = 17,
  kFelt,
  kWallDark = 20,
  kWall,
  kWallLight,
  kPaving,
  kPavingDark,
  kCard = 40,
  kCardEdge,
  kBlackInk,
  kRedInk,
  kBack,
  kBackLight,
  kGold,
  kLabel,
};

void SetColours(tools::ChipSetData& set) {
  const ColourEntry colours[] = {
      {kFeltDark, 20, 90, 50},     {kFelt, 30, 120, 66},      {kWallDark, 70, 40, 30},
      {kWall, 110, 64, 44},        {kWallLight, 150, 96, 64}, {kPaving, 176, 150, 110},
      {kPavingDark, 130, 108, 76}, {kCard, 248, 248, 240},    {kCardEdge, 150, 150, 150},
      {kBlackInk, 24, 24, 30},     {kRedInk, 210, 30, 40},    {kBack, 40, 60, 170},
      {kBackLight, 110, 140, 230}, {kGold, 250, 210, 70},     {kLabel, 230, 230, 210},
  };
  SetMapColours(set, colours);
  SetCasinoColours(set);
}

// Cuts a canvas into chips, row by row, chip first + row_stride * row + column.
void CutChips(tools::ChipSetData& set, const Canvas& c, int first, int row_stride) {
  for (int j = 0; j < c.Height() / 16; ++j) {
    for (int i = 0; i < c.Width() / 16; ++i)
      set.SetChip(first + row_stride * j + i, ChipOf(c, 16 * i, 16 * j));
  }
}

Canvas Felt(int w, int h) {
  Canvas c(w, h, kFelt);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (Hash2(x, y, 11) % 9 == 0) c.Set(x, y, kFeltDark);
    }
  }
  return c;
}

uint8_t SuitInk(int suit) {
  return suit == 1 || suit == 2 ? kRedInk : kBlackInk;
}

// Suits 0 to 3: spades, hearts, diamonds, clubs, about 2 r across, centred on (x, y).
void Suit(Canvas& c, int suit, int x, int y, int r) {
  const uint8_t ink = SuitInk(suit);
  const double X = x, Y = y, R = r;
  switch (suit) {
    case 0:
      c.Disc(x - r / 2, y + r / 4, r / 2, ink);
      c.Disc(x + r / 2, y + r / 4, r / 2, ink);
      c.FillPolygon({{X - R, Y + R / 8}, {X, Y - R}, {X + R, Y + R / 8}}, ink);
      c.FillPolygon({{X, Y}, {X - R / 2, Y + R}, {X + R / 2, Y + R}}, ink);
      break;
    case 1:
      c.Disc(x - r / 2, y - r / 3, r / 2, ink);
      c.Disc(x + r / 2, y - r / 3, r / 2, ink);
      c.FillPolygon({{X - R, Y - R / 4}, {X + R, Y - R / 4}, {X, Y + R}}, ink);
      break;
    case 2:
      c.FillPolygon({{X, Y - R}, {X + R * 0.7, Y}, {X, Y + R}, {X - R * 0.7, Y}}, ink);
      break;
    default:
      c.Disc(x, y - r / 2, r / 2, ink);
      c.Disc(x - r / 2, y + r / 6, r / 2, ink);
      c.Disc(x + r / 2, y + r / 6, r / 2, ink);
      c.FillPolygon({{X, Y}, {X - R / 2, Y + R}, {X + R / 2, Y + R}}, ink);
      break;
  }
}

std::string RankText(int r) {
  static const char* kRanks[13] = {"A", "2", "3",  "4", "5", "6", "7",
                                   "8", "9", "10", "J", "Q", "K"};
  return kRanks[r];
}

// The felt of the empty card place, repeated cell by cell.
Canvas FeltCells(int w, int h) {
  const Canvas cell = Felt(16, 16);
  Canvas c(w, h, kFelt);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) c.Set(x, y, cell.Get(x % 16, y % 16));
  }
  return c;
}

// A poker card fills its 3 x 4 cells but for a strip of felt above and below, so that a card
// raised by a row still stands apart from the hand above it.
constexpr int kPokerCardTop = 4, kPokerCardHeight = 56;

Canvas PokerCard(int suit, int rank) {
  Canvas c = FeltCells(48, 64);
  c.FillRect(0, kPokerCardTop, 48, kPokerCardHeight, kCard);
  c.FrameRect(0, kPokerCardTop, 48, kPokerCardHeight, kCardEdge);
  const std::string text = RankText(rank);
  DrawLetters(c, 2, kPokerCardTop + 3, text, SuitInk(suit), 1);
  DrawLetters(c, 46 - LettersWidth(text, 1), kPokerCardTop + kPokerCardHeight - 10, text,
              SuitInk(suit), 1);
  Suit(c, suit, 32, 18, 9);
  Suit(c, suit, 16, 46, 9);
  return c;
}

Canvas PokerBack() {
  Canvas c = FeltCells(48, 64);
  c.FillRect(0, kPokerCardTop, 48, kPokerCardHeight, kBack);
  for (int y = kPokerCardTop + 3; y < kPokerCardTop + kPokerCardHeight - 3; ++y) {
    for (int x = 3; x < 45; ++x) {
      if ((x + y) % 6 == 0 || (x - y + 60) % 6 == 0) c.Set(x, y, kBackLight);
    }
  }
  c.FrameRect(0, kPokerCardTop, 48, kPokerCardHeight, kCardEdge);
  return c;
}

// A blackjack card, 4 x 6 cells; only the rank cell and the suit rows differ between cards.
Canvas BlackjackCard(int suit, int rank) {
  Canvas c(64, 96, kCard);
  c.FrameRect(0, 0, 64, 96, kCardEdge);
  DrawLetters(c, 2, 4, RankText(rank), SuitInk(suit), 1);
  Suit(c, suit, 32, 48, 14);
  return c;
}

void PokerChips(tools::ChipSetData& set) {
  static constexpr int kSuitBase[4] = {1292, 1284, 1288, 1280};
  for (int s = 0; s < 4; ++s) {
    for (int r = 0; r < 13; ++r) {
      const Canvas card = PokerCard(s, r);
      set.SetChip(1216 - 64 * s + r, ChipOf(card, 0, 0));
      set.SetChip(1232 - 64 * s + r, ChipOf(card, 0, 16));
      set.SetChip(1248 - 64 * s + r, ChipOf(card, 32, 32));
      set.SetChip(1264 - 64 * s + r, ChipOf(card, 32, 48));
      const int t = kSuitBase[s];
      const int suit_chips[8][3] = {{t, 16, 0},       {t + 1, 32, 0},  {t + 16, 16, 16},
                                    {t + 17, 32, 16}, {t + 2, 0, 32},  {t + 3, 16, 32},
                                    {t + 18, 0, 48},  {t + 19, 16, 48}};
      for (const auto& [n, x, y] : suit_chips) set.SetChip(n, ChipOf(card, x, y));
    }
  }
  CutChips(set, PokerBack(), 80, 3);
}

void BlackjackChips(tools::ChipSetData& set) {
  for (int s = 0; s < 4; ++s) {
    for (int r = 0; r < 13; ++r) {
      const Canvas card = BlackjackCard(s, r);
      set.SetChip(s == 0 || s == 3 ? r + 1 : r + 17, ChipOf(card, 0, 0));
    }
    const Canvas card = BlackjackCard(s, 0);
    for (int i = 0; i < 4; ++i) {
      set.SetChip(264 + 16 * s + i, ChipOf(card, 16 * i, 32));
      set.SetChip(268 + 16 * s + i, ChipOf(card, 16 * i, 48));
    }
  }
  const Canvas card = BlackjackCard(0, 0);
  for (int i = 0; i < 4; ++i) {
    if (i > 0) set.SetChip(260 + i, ChipOf(card, 16 * i, 0));
    set.SetChip(276 + i, ChipOf(card, 16 * i, 16));
    set.SetChip(340 + i, ChipOf(card, 16 * i, 80));
  }
  Canvas back(64, 96, kBack);
  for (int y = 3; y < 93; ++y) {
    for (int x = 3; x < 61; ++x) {
      if ((x + y) % 6 == 0 || (x - y + 96) % 6 == 0) back.Set(x, y, kBackLight);
    }
  }
  back.FrameRect(0, 0, 64, 96, kCardEdge);
  CutChips(set, back, 256, 16);
}

// Digits two cells high (192 + d over 208 + d), the blank 203, the exchanges left 224 to 229,
// and the hands' names.
void NumberAndLabelChips(tools::ChipSetData& set) {
  for (int d = 0; d < 10; ++d) {
    Canvas c = Felt(16, 32);
    DrawLetters(c, 3, 9, std::string(1, static_cast<char>('0' + d)), kGold, 2);
    set.SetChip(192 + d, ChipOf(c, 0, 0));
    set.SetChip(208 + d, ChipOf(c, 0, 16));
  }
  set.SetChip(203, ChipOf(Felt(16, 16), 0, 0));
  set.SetChip(219, ChipOf(Felt(16, 16), 0, 0));
  for (int k = 0; k <= 5; ++k) {
    Canvas c = Felt(16, 16);
    DrawLetters(c, 5, 4, std::string(1, static_cast<char>('0' + k)), kCard, 1);
    set.SetChip(224 + k, ChipOf(c, 0, 0));
  }
  struct LabelChips {
    int first, cells;
    const char* text;
  };
  const LabelChips labels[] = {{768, 3, "ROYAL"},      {771, 4, "STRAIGHT"}, {775, 3, "FLUSH"},
                               {778, 5, "FULL HOUSE"}, {784, 3, "ONE PAIR"}, {787, 3, "TWO PAIR"},
                               {790, 3, "THREE"},      {793, 3, "FOUR"},     {796, 4, "HIGH CARD"}};
  for (const LabelChips& l : labels) {
    Canvas c = Felt(16 * l.cells, 16);
    DrawLetters(c, 1, 4, l.text, kGold, 1);
    CutChips(set, c, l.first, 0);
  }
}

enum Chip : uint16_t {
  kWallChip = 40,
  kPavingChip = 41,
  kTableChip = 61,  // the empty card place the games draw
  kLabelChips = 800,
};

// The names of the figures the games write, in cells of the block that no game writes: two
// cells wide and two high beside each two-row number, and the exchanges left named in the four
// cells left of the poker indicator. A label's cells are its chips from `chip`, row by row.
struct TableLabel {
  const char* text;
  uint16_t chip;
  int cells_wide, cells_high;
};
constexpr TableLabel kCoinsLabel{"COINS", kLabelChips, 2, 2};
constexpr TableLabel kPotLabel{"POT", kLabelChips + 4, 2, 2};
constexpr TableLabel kBetLabel{"BET", kLabelChips + 8, 2, 2};
constexpr TableLabel kExchangesLabel{"EXCH. LEFT", kLabelChips + 12, 4, 1};
constexpr TableLabel kTableLabels[] = {kCoinsLabel, kPotLabel, kBetLabel, kExchangesLabel};

struct LabelPlace {
  const TableLabel& label;
  int column, row;
};
constexpr int kNumberLabelColumn = 29;  // the numbers start at column 31 at the widest
// Poker's stack and pot share of hand h in rows 2 + 5h and 4 + 5h, the indicator at (5, 20);
// blackjack's coins in rows 31 and 32, the bet in 35 and 36.
constexpr LabelPlace kLabelPlaces[] = {
    {kCoinsLabel, kNumberLabelColumn, 2},
    {kPotLabel, kNumberLabelColumn, 4},
    {kCoinsLabel, kNumberLabelColumn, 7},
    {kPotLabel, kNumberLabelColumn, 9},
    {kCoinsLabel, kNumberLabelColumn, 12},
    {kPotLabel, kNumberLabelColumn, 14},
    {kCoinsLabel, kNumberLabelColumn, 17},
    {kPotLabel, kNumberLabelColumn, 19},
    {kExchangesLabel, 1, 20},
    {kCoinsLabel, kNumberLabelColumn, 31},
    {kBetLabel, kNumberLabelColumn, 35},
};

// Each label's text on felt, right-aligned and centred in its height.
void FigureLabelChips(tools::ChipSetData& set) {
  for (const TableLabel& l : kTableLabels) {
    Canvas c = Felt(16 * l.cells_wide, 16 * l.cells_high);
    DrawLetters(c, c.Width() - LettersWidth(l.text, 1), (c.Height() - 7) / 2, l.text, kLabel, 1);
    CutChips(set, c, l.chip, l.cells_wide);
  }
}

tools::ChipSetData ChipSet() {
  tools::ChipSetData set;
  SetColours(set);
  Canvas wall(16, 16, kWall);
  wall.FillRect(0, 0, 16, 2, kWallLight);
  wall.FillRect(0, 8, 16, 1, kWallDark);
  wall.FillRect(7, 0, 1, 8, kWallDark);
  set.SetChip(kWallChip, ChipOf(wall, 0, 0));
  Canvas paving(16, 16, kPaving);
  paving.FrameRect(0, 0, 16, 16, kPavingDark);
  set.SetChip(kPavingChip, ChipOf(paving, 0, 0));
  set.SetChip(kTableChip, ChipOf(Felt(16, 16), 0, 0));
  PokerChips(set);
  BlackjackChips(set);
  NumberAndLabelChips(set);
  FigureLabelChips(set);
  return set;
}

Bytes Block() {
  tools::MapBlockData block;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint16_t cell = Cell(kTableChip, 1);
      if (y == 0 || y == kMiddleWall) cell = Cell(kWallChip, 1);
      if ((x == kWalkway || x == kWalkway + 1) && y > 0) cell = Cell(kPavingChip);
      if ((x == kDoormanX || x == kDoormanX + 1) && y == kMiddleWall) cell = Cell(kPavingChip);
      block.At(x, y) = cell;
    }
  }
  for (const LabelPlace& p : kLabelPlaces) {
    const TableLabel& l = p.label;
    for (int j = 0; j < l.cells_high; ++j) {
      for (int i = 0; i < l.cells_wide; ++i) {
        const auto chip = static_cast<uint16_t>(l.chip + l.cells_wide * j + i);
        block.At(p.column + i, p.row + j) = Cell(chip, 1);
      }
    }
  }
  return block.Stored();
}

// ---- scripts

Expr StateIs(uint8_t v) {
  return Expr().Var8(kState).Imm(v).Op(ExprOp::Eq).End();
}
Expr StateIsNot(uint8_t v) {
  return Expr().Var8(kState).Imm(v).Op(ExprOp::Ne).End();
}
Expr SetState(uint8_t v) {
  return Expr().Ref8(kState).Imm(v).Op(ExprOp::Set);
}
Expr AskedYes() {
  return Expr().Call(ScriptAssembler::Encode("YesNo", {0})).End();
}

// One step of the game and one drawn frame.
void GameStep(ScriptAssembler& as, uint8_t routine) {
  as.Op("Effect", {routine});
  as.Op("Redraw");
}

// The game's last step, then the room's block loaded again over the one the games wrote into
// (the first of the field map's four), so that no card or figure stays on the table.
void EndGame(ScriptAssembler& as, uint8_t routine) {
  as.Op("Expr", {SetState(255)});
  as.Op("Effect", {routine});
  as.Op("LoadMapBlock", {kCornerBlock, uint8_t{0}});
  as.Op("Redraw");
}

constexpr uint8_t kOfferYes = 0, kOfferNo = 1;

void Ask(ScriptAssembler& as, const char* text, Label no, uint8_t offered = kOfferYes) {
  as.Op("Message", {Text{text}});
  as.Op("If", {Expr().Call(ScriptAssembler::Encode("YesNo", {offered})).End(), no});
  as.Op("CloseMessage");
}

void Say(ScriptAssembler& as, const char* text) {
  as.Op("Message", {Text{text}});
  as.Op("CloseMessageKey");
}

// Poker: deal, the player's choices (Enter marks, Escape ends), the computer players, the
// showdown and the payout, then another deal while nobody has won the whole game.
void PokerDealer(ScriptAssembler& as, Label at) {
  const Label deal = as.NewLabel(), choose = as.NewLabel(), run = as.NewLabel();
  const Label again = as.NewLabel(), end = as.NewLabel(), no = as.NewLabel();
  as.Bind(at);
  Ask(as, "ディーラー「ポーカーをやるかい？{nl}カードの交換は１回２枚のコインだ。」", no);
  Say(as, "ディーラー「矢印でカードを選んで、{nl}決定で印、キャンセルで交換だ。」");
  as.Op("Expr", {SetState(20)});
  as.Bind(deal);
  GameStep(as, kPoker);
  as.Op("If", {StateIs(50), deal});
  // The deal's last step takes back the last deal's stands and sorts the hands.
  GameStep(as, kPoker);
  as.Op("Expr", {SetState(60)});
  as.Bind(choose);
  GameStep(as, kPoker);
  as.Op("If", {StateIsNot(60), choose});
  as.Op("If", {StateIs(70), run});
  as.Op("Expr", {SetState(80)});
  as.Bind(run);
  GameStep(as, kPoker);
  as.Op("If", {StateIsNot(60), choose});
  as.Op("If", {StateIs(175), run});
  Say(as, "ディーラー「勝負！」");
  as.Op("Expr", {SetState(190)});
  as.Bind(again);
  GameStep(as, kPoker);
  as.Op("If", {StateIsNot(190), again});
  as.Op("If", {StateIs(200), end});
  Ask(as, "ディーラー「もう一勝負いくかい？」", end);
  as.Op("Expr", {SetState(25)});
  as.Op("Goto", {deal});
  as.Bind(end);
  as.Op("CloseMessage");
  EndGame(as, kPoker);
  Say(as, "ディーラー「またどうぞ。」");
  as.End();
  as.Bind(no);
  as.Op("CloseMessage");
  as.End();
}

// Blackjack for 10 coins: the deal, hit or stand, the dealer, and twice the bet on a win.
void BlackjackDealer(ScriptAssembler& as, Label at) {
  const Label game = as.NewLabel(), deal = as.NewLabel(), decide = as.NewLabel();
  const Label stand = as.NewLabel(), dealer = as.NewLabel(), lost = as.NewLabel();
  const Label next = as.NewLabel(), end = as.NewLabel(), no = as.NewLabel();
  const Label broke = as.NewLabel(), high = as.NewLabel(), hit = as.NewLabel();
  as.Bind(at);
  Ask(as, "ディーラー「ブラックジャックをやるかい？{nl}賭けは１０枚だ。」", no);
  // The dealer's words stand between the two hands, so that both stay in sight.
  as.Op("MessagePos", {kMessageColumn, kMessageRow});
  as.Bind(game);
  as.Op("If", {Expr().Var32(kCoins).Imm(0).Op(ExprOp::Gt).End(), broke});
  as.Op("Expr", {Expr().Ref8(kBet).Imm(kBlackjackBet).Op(ExprOp::Set)});
  as.Op("Expr", {Expr().Ref8(kDraws).Imm(0).Op(ExprOp::Set)});
  as.Op("Expr", {SetState(20)});
  as.Bind(deal);
  GameStep(as, kBlackjack);
  as.Op("If", {StateIs(50), deal});
  as.Op("Expr", {SetState(60)});
  GameStep(as, kBlackjack);
  as.Bind(decide);
  as.Op("If", {Expr().Var8(kPlayerTotal).Imm(21).Op(ExprOp::Lt).End(), stand});
  // The answer first offered: another card below 17, standing from 17 on.
  as.Op("If", {Expr().Var8(kPlayerTotal).Imm(kOfferStandFrom).Op(ExprOp::Lt).End(), high});
  Ask(as, kHitQuestion, stand);
  as.Op("Goto", {hit});
  as.Bind(high);
  Ask(as, kHitQuestion, stand, kOfferNo);
  as.Bind(hit);
  as.Op("Expr", {SetState(90)});
  GameStep(as, kBlackjack);
  as.Op("Goto", {decide});
  as.Bind(stand);
  as.Op("CloseMessage");
  // Past 21 the player has lost: the dealer draws no more.
  as.Op("If", {Expr().Var8(kPlayerTotal).Imm(22).Op(ExprOp::Lt).End(), lost});
  as.Op("Expr", {SetState(110)});
  as.Bind(dealer);
  GameStep(as, kBlackjack);
  as.Op("If", {StateIsNot(110), dealer});
  as.Op("Expr", {SetState(125)});
  GameStep(as, kBlackjack);
  // The player wins with 21 or less, over the dealer's total or against a dealer past 21.
  as.Op("If", {Expr()
                   .Var8(kPlayerTotal)
                   .Imm(22)
                   .Op(ExprOp::Lt)
                   .Var8(kDealerTotal)
                   .Imm(21)
                   .Op(ExprOp::Gt)
                   .Var8(kPlayerTotal)
                   .Var8(kDealerTotal)
                   .Op(ExprOp::Gt)
                   .Op(ExprOp::Or)
                   .Op(ExprOp::And)
                   .End(),
               lost});
  Say(as, "ディーラー「あんたの勝ちだ。」");
  as.Op("Expr", {SetState(127)});
  GameStep(as, kBlackjack);
  as.Op("Goto", {next});
  as.Bind(lost);
  Say(as, "ディーラー「こっちの勝ちだね。」");
  as.Bind(next);
  Ask(as, kAgainQuestion, end);
  as.Op("Goto", {game});
  as.Bind(broke);
  Say(as, "ディーラー「コインがないね。」");
  as.Bind(end);
  as.Op("CloseMessage");
  EndGame(as, kBlackjack);
  as.End();
  as.Bind(no);
  as.Op("CloseMessage");
  as.End();
}

void Doorman(ScriptAssembler& as, Label at) {
  const Label no = as.NewLabel();
  as.Bind(at);
  Ask(as, "係員「村に戻りますか？」", no);
  WriteMapChange(as, kBackToVillage);
  as.Bind(no);
  as.Op("CloseMessage");
  as.End();
}

struct Person {
  uint16_t x, y, facing, k, flags;
};

Bytes CornerScript() {
  ScriptAssembler as;
  const Label entry = as.NewLabel(), frame = as.NewLabel(), placements = as.NewLabel();
  const Label scripts = as.NewLabel(), talk = as.NewLabel(), areas = as.NewLabel();
  const Label names = as.NewLabel(), banks = as.NewLabel(), sets = as.NewLabel();
  const Label poker = as.NewLabel(), blackjack = as.NewLabel(), doorman = as.NewLabel();
  const Label start = as.NewLabel(), replay = as.NewLabel();
  const Person people[] = {{kWalkway, kPokerDealerY, 3, 0, 0x01},
                           {kWalkway, kBlackjackDealerY, 1, 0, 0x01},
                           {kDoormanX, kMiddleWall, 0, 1, 0x01}};
  const Label talks[] = {poker, blackjack, doorman};
  constexpr uint16_t kActors = 7 + 3;
  as.Put(tools::MapScriptHeader{.chips = kCornerChips,
                                .patterns = kPatterns,
                                .music = kMusic,
                                .entry_script = entry,
                                .start_script = start,
                                .frame_script = frame,
                                .placements = placements,
                                .actor_count = kActors,
                                .actor_scripts = scripts,
                                .talk_scripts = talk,
                                .event_areas = areas,
                                .event_area_count = 1,
                                .place_name = kCardRoomPlace,
                                .speaker_names = names});
  // Entrance 0, from the village: on the walkway, facing the doorman.
  as.Put(tools::EntranceRecord{.leader_x = kWalkway,
                               .leader_y = kMiddleWall,
                               .leader_pattern = 2,
                               .first_block = kCornerBlock,
                               .fifth_block = kNoBlock,
                               .block_x = kBlockX,
                               .block_y = kBlockY,
                               .camera_x = 0,
                               .camera_y = kMiddleWall - 11,
                               .camera_max_x = 0,
                               .camera_max_y = kHeight - kViewH,
                               .chip_banks = banks,
                               .chip_sets = sets});
  as.Bind(placements);
  for (int k = 0; k < 6; ++k) as.Put(tools::NpcPlacement{});
  // Actor 6 is the card pointer of poker, hidden until a game shows it.
  as.Put(tools::NpcPlacement{.block_x = kBlockX,
                             .block_y = kBlockY,
                             .cell_x = 8,
                             .cell_y = 20,
                             .sprite_base = kCardPointerPatterns,
                             .tile_bank = kCasinoBank,
                             .flags = 0x822});
  for (const Person& p : people) {
    as.Put(tools::NpcPlacement{.block_x = kBlockX,
                               .block_y = kBlockY,
                               .cell_x = p.x,
                               .cell_y = p.y,
                               .sprite_base = static_cast<uint16_t>(kTownsPatternBase + 16 * p.k),
                               .pattern = p.facing,
                               .tile_bank = kTownsBank,
                               .flags = p.flags});
  }
  as.Bind(scripts);
  for (int k = 0; k < kActors; ++k) as.Word(0x8000);
  as.Bind(talk);
  for (int k = 0; k < 7; ++k) as.Word(0);
  for (const Label& l : talks) as.Word(l);
  as.Bind(areas);
  as.Put(ReplayArea(kBlockX, kBlockY, replay));
  as.Bind(names);
  as.TextData("");
  as.Bind(banks);
  for (uint16_t v : {kTownsBank, kTownsBankUnits, kTownsChipEntry}) as.Word(v);
  for (uint16_t v : {kCasinoBank, kCasinoBankUnits, kCasinoChipEntry}) as.Word(v);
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
  PokerDealer(as, poker);
  BlackjackDealer(as, blackjack);
  Doorman(as, doorman);
  WriteReplayScript(as, replay, {kBackToVillage});
  return as.Finish();
}

}  // namespace

void WriteGameCornerHost(ScriptAssembler& as, Label at, const char* says) {
  const Label enough = as.NewLabel(), roulette = as.NewLabel(), cards = as.NewLabel();
  const Label no = as.NewLabel();
  as.Bind(at);
  as.Op("Message", {Text{says}});
  as.Op("If", {AskedYes(), no});
  as.Op("CloseMessage");
  as.Op("If", {Expr().Var32(kCoins).Imm(10).Op(ExprOp::Lt).End(), enough});
  as.Op("Expr", {Expr().Ref32(kCoins).Imm(100).Op(ExprOp::Set)});
  Say(as, "案内人「コインを１００枚どうぞ。」");
  as.Bind(enough);
  Ask(as, "案内人「カードの部屋へどうぞ。{nl}ルーレットならいいえを。」", roulette);
  as.Op("Goto", {cards});
  as.Bind(roulette);
  as.Op("CloseMessage");
  WriteMapChange(as, kHostToRouletteRoom);
  as.Bind(cards);
  WriteMapChange(as, kHostToCardRoom);
  as.Bind(no);
  as.Op("CloseMessage");
  as.End();
}

std::map<int32_t, Bytes> GameCornerEntries() {
  std::map<int32_t, Bytes> entries = RouletteRoomEntries();
  entries[kCornerScript] = tools::StreamEntry(CornerScript());
  entries[kCornerChips] = ChipSet().Stored();
  entries[kCornerBlock] = Block();
  return entries;
}

void AddGameCornerBlock(tools::WorldTableData& world) {
  world.At(kBlockX, kBlockY) = {
      .block = kCornerBlock, .chips = kCornerChips, .patterns = kPatterns, .map = kCornerMap};
  AddRouletteRoomBlock(world);
}

}  // namespace zr3::sample
