/*
 * Runs draw poker for three computer hands and the player, one step per call, chosen by effect
 * byte 31. After the deal, passes repeat: the player selects and exchanges, hands 1, 2 and 0
 * decide and exchange in turn, and the discards go back into the deck, until every hand stands.
 * The showdown then ranks the hands and the pot is paid coin by coin. States with no case here,
 * such as 70, 175, 200 and 210, leave the next move to the script. Cards, stacks and marks live in
 * Poker; counts and results that the script reads are effect bytes.
 */
#include "effects/games/poker.h"

#include <algorithm>
#include <utility>

#include "effects/effect_state.h"
#include "effects/games/card_table.h"
#include "effects/runtime_random.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/ui/pointer.h"
#include "field/actors/actors.h"
#include "platform/clock.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

// There is a single set of marks, used by whichever hand is choosing, so it has to be empty before
// another hand takes its turn.
PokerTable Poker;

namespace {

using GS = GameState;

// State byte 31 and the other effect bytes of the game.
constexpr size_t kState = 31;
constexpr size_t kPlaces = 12;
constexpr size_t kCategories = 16;
// Four bytes, one for each hand; the player's is byte 23, which kPlayerExchanges names. The pot
// shares follow directly, so NewDeal clears both groups in one loop.
constexpr size_t kExchanges = 20;
constexpr size_t kPotShares = 24;
constexpr size_t kWinner = 29;
constexpr uint8_t kPlayerExchanges = 23;

constexpr int kMaxExchanges = 4;  // a fifth exchange makes the hand stand
constexpr int32_t kExchangeCost = 2;
constexpr int32_t kStartStack = 100;
constexpr int32_t kMaxStack = 9999;

constexpr int kSoundCard = 73;
constexpr int kSoundWin = 74;
constexpr int kSoundLose = 75;
constexpr int kSoundCoin = 77;

// The table's cells.
constexpr int kCardColumn = 7;
constexpr int kExchangedColumn = 19;
constexpr int kNumberEnd = 35;  // numbers end at column 34
constexpr int kIndicatorX = 5, kIndicatorY = 20;
constexpr uint16_t kIndicatorBase = 229;
constexpr uint16_t kEmptyCell = 61;
constexpr uint16_t kBackCell = 80;
constexpr uint32_t kPointerActor = 6;

int HandRow(int h) {
  return 2 + 5 * h;
}

uint8_t Strength(uint8_t card) {
  return RankStrength(card);
}

void SetState(uint8_t s) {
  SetEffectByte(kState, s);
}

void Sound(int n) {
  PlaySE(n, 1, 0, 0);
}

// ---- drawing

void DrawPokerCard(int x, int y, uint8_t card, int y_offset) {
  // A card is 3 cells wide and 4 high. Places in a hand lie 2 columns apart, so neighbours share a
  // column and the card drawn last lies on top.
  const int top = y + y_offset;
  if (card == kEmptyPlace || card == kCardBack) {
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 3; ++i) {
        const int back = kBackCell + 3 * j + i;
        SetTableCell(x + i, top + j,
                     static_cast<uint16_t>(card == kEmptyPlace ? kEmptyCell : back));
      }
    }
    return;
  }
  // The suit pictures are stored in another order than the suit numbers, hence the table. The rank
  // cells need none, as they step down by 64 per suit: card 15, suit 1 and rank index 2, starts
  // with cell 1154.
  static constexpr int kSuitBase[4] = {1292, 1284, 1288, 1280};
  const int s = CardSuit(card), r = CardRank(card), t = kSuitBase[s];
  auto cell = [](int v) { return static_cast<uint16_t>(v); };
  SetTableCell(x, top, cell(1216 - 64 * s + r));
  SetTableCell(x + 1, top, cell(t));
  SetTableCell(x + 2, top, cell(t + 1));
  SetTableCell(x, top + 1, cell(1232 - 64 * s + r));
  SetTableCell(x + 1, top + 1, cell(t + 16));
  SetTableCell(x + 2, top + 1, cell(t + 17));
  SetTableCell(x, top + 2, cell(t + 2));
  SetTableCell(x + 1, top + 2, cell(t + 3));
  SetTableCell(x + 2, top + 2, cell(1248 - 64 * s + r));
  SetTableCell(x, top + 3, cell(t + 18));
  SetTableCell(x + 1, top + 3, cell(t + 19));
  SetTableCell(x + 2, top + 3, cell(1264 - 64 * s + r));
}

// Marks raise a card in the player's hand alone. While a computer hand is choosing, the marks are
// its own, and drawing the player's hand then would raise the wrong cards.
void DrawCardOf(int h, int k) {
  const bool raised = h == kPokerPlayer && Poker.marks[k] != 0;
  DrawPokerCard(kCardColumn + 2 * k, HandRow(h), Poker.hands[h][k], raised ? -1 : 0);
}

// The player's raised cards leave their lowest row empty.
void ClearPlayerCardRows() {
  for (int x = kCardColumn; x < kCardColumn + 2 * kHandCards + 1; ++x) {
    for (int j = -1; j < 4; ++j) SetTableCell(x, HandRow(kPokerPlayer) + j, kEmptyCell);
  }
}

// With last given, that card is drawn after the others and lies uncovered on top of its
// neighbours.
void DrawHand(int h, int last = -1) {
  if (h == kPokerPlayer) ClearPlayerCardRows();
  for (int k = 0; k < kHandCards; ++k) {
    if (k != last) DrawCardOf(h, k);
  }
  if (last >= 0) DrawCardOf(h, last);
}

// The hand with its marked cards taken out to the exchanged column, with the card sound when
// there are any.
void DrawHandWithExchanged(int h) {
  int shown = 0;
  for (int k = 0; k < kHandCards; ++k) {
    if (Poker.marks[k] != 0) {
      DrawPokerCard(kCardColumn + 2 * k, HandRow(h), kEmptyPlace, 0);
    } else {
      DrawPokerCard(kCardColumn + 2 * k, HandRow(h), Poker.hands[h][k], 0);
    }
  }
  for (int k = 0; k < kHandCards; ++k) {
    if (Poker.marks[k] != 0) {
      // Exchanged cards lie one column apart, so of all but the last just the left column shows,
      // which carries the upper rank cells.
      DrawPokerCard(kExchangedColumn + shown++, HandRow(h), Poker.hands[h][k], 0);
    }
  }
  if (shown > 0) Sound(kSoundCard);
}

void ClearExchangedColumns() {
  for (int h = 0; h < kPokerHands; ++h) {
    // Five exchanged cards start at columns 19 to 23 and the last is 3 wide, so columns up to 25
    // have to be emptied.
    for (int x = kExchangedColumn; x < kExchangedColumn + kHandCards + 2; ++x) {
      for (int j = 0; j < 4; ++j) SetTableCell(x, HandRow(h) + j, kEmptyCell);
    }
  }
}

// Numbers shrink as coins move: the old digits are blanked first.
void DrawTableNumber(int value, int y) {
  DrawTileNumber(0, kNumberEnd, y, 4, 0);
  DrawTileNumber(value, kNumberEnd, y, 0, 0);
}

void DrawStack(int h) {
  DrawTableNumber(Poker.stacks[h], HandRow(h));
}

void DrawPotShare(int h) {
  DrawTableNumber(EffectByte(kPotShares + h), HandRow(h) + 2);
}

void DrawIndicator() {
  // The cells run downward: no exchange shows 229, five show 224.
  SetTableCell(kIndicatorX, kIndicatorY,
               static_cast<uint16_t>(kIndicatorBase - EffectByte(kPlayerExchanges)));
}

void DrawPokerHandName(int h) {
  const int x = kExchangedColumn, y = HandRow(h) + 1;
  auto label = [](int x0, int y0, int first, int last) {
    for (int c = first; c <= last; ++c) SetTableCell(x0 + c - first, y0, static_cast<uint16_t>(c));
  };
  // A straight flush has no label of its own; the labels of the straight and the flush are set
  // side by side. The highest category adds a third label in the row above.
  auto straight_flush = [&](int y0) {
    label(x, y0, 771, 774);
    label(x + 4, y0, 775, 777);
  };
  switch (Poker.results[h].category) {
    case 0:
      label(x, y, 796, 799);
      break;
    case 1:
      label(x, y, 784, 786);
      break;
    case 2:
      label(x, y, 787, 789);
      break;
    case 3:
      label(x, y, 790, 792);
      break;
    case 4:
      label(x, y, 771, 774);
      break;
    case 5:
      label(x, y, 775, 777);
      break;
    case 6:
      label(x, y, 778, 782);
      break;
    case 7:
      label(x, y, 793, 795);
      break;
    case 8:
      straight_flush(y);
      break;
    default:
      label(x, y, 768, 770);
      straight_flush(y + 1);
      break;
  }
}

// ---- hands

void SortByStrength(std::array<uint8_t, kHandCards>& hand) {
  std::stable_sort(hand.begin(), hand.end(),
                   [](uint8_t a, uint8_t b) { return Strength(a) < Strength(b); });
}

void SortByRank(std::array<uint8_t, kHandCards>& hand) {
  std::stable_sort(hand.begin(), hand.end(),
                   [](uint8_t a, uint8_t b) { return CardRank(a) < CardRank(b); });
}

int SuitCount(const std::array<uint8_t, kHandCards>& hand, int suit) {
  return static_cast<int>(
      std::count_if(hand.begin(), hand.end(), [&](uint8_t c) { return CardSuit(c) == suit; }));
}

int RankCount(const std::array<uint8_t, kHandCards>& hand, int rank) {
  return static_cast<int>(
      std::count_if(hand.begin(), hand.end(), [&](uint8_t c) { return CardRank(c) == rank; }));
}

void ClearMarks() {
  Poker.marks.fill(0);
}

// Adds a card to the discards, which never hold more than the cards outside the hands.
void Discard(uint8_t card) {
  if (Poker.discard_count < kMaxDiscards) Poker.discards[Poker.discard_count++] = card;
}

// Replaces the marked cards of hand h by cards of the deck and pays the exchange. A hand that
// cannot pay 2 coins keeps its cards and stands.
void DrawPokerReplacements(int h) {
  const bool stands = Poker.stands[h] != 0;
  if (!stands && Poker.stacks[h] < kExchangeCost) {
    Poker.stands[h] = 1;
    ClearMarks();
    return;
  }
  for (int k = 0; k < kHandCards; ++k) {
    if (Poker.marks[k] == 0) continue;
    Discard(Poker.hands[h][k]);
    Poker.hands[h][k] = DrawDeckCard();
    // The mark goes before the drawing, so that a new card of the player's lies flat.
    Poker.marks[k] = 0;
    DrawCardOf(h, k);
  }
  // A hand that stood on entry pays nothing. One that did not has at least one mark, since
  // choosing none makes a hand stand.
  if (stands) return;
  Poker.stacks[h] -= kExchangeCost;
  SetEffectByte(kPotShares + h, static_cast<uint8_t>(EffectByte(kPotShares + h) + kExchangeCost));
  SetEffectByte(kExchanges + h, static_cast<uint8_t>(EffectByte(kExchanges + h) + 1));
  DrawStack(h);
  DrawPotShare(h);
  Sound(kSoundCard);
}

// ---- the computer players

bool CoinToss() {
  return RuntimeRand() % 2 != 0;
}

// The last hand whose category is not below any other's.
int BestHand() {
  int best = 0;
  for (int h = 1; h < kPokerHands; ++h) {
    if (Poker.results[h].category >= Poker.results[best].category) best = h;
  }
  return best;
}

// Marks the cards of the suits other than one held count times; false when no suit is.
bool MarkOffSuit(const std::array<uint8_t, kHandCards>& hand, int count) {
  for (int s = 0; s < 4; ++s) {
    if (SuitCount(hand, s) != count) continue;
    for (int k = 0; k < kHandCards; ++k) Poker.marks[k] = CardSuit(hand[k]) != s;
    return true;
  }
  return false;
}

// Keeps pairs and threes: 7, 7, 7, queen, king marks the queen and the king.
void MarkSingles(const std::array<uint8_t, kHandCards>& hand) {
  for (int k = 0; k < kHandCards; ++k) Poker.marks[k] = RankCount(hand, CardRank(hand[k])) == 1;
}

// Looks into all four hands, the player's included.
int OnTable(int rank) {
  int n = 0;
  for (const auto& hand : Poker.hands) n += RankCount(hand, rank);
  return n;
}

// The one-card straight draws by the rank differences of neighbouring cards; -1 when none fits.
int OneCardStraightDraw(const std::array<int, 4>& d) {
  const auto [d0, d1, d2, d3] = d;
  if (d0 >= 2 && d1 == 1 && d2 == 1 && (d3 == 1 || d3 == 2)) return 0;
  if (d0 == 2 && d1 == 1 && d2 == 1 && d3 >= 3) return 3;
  if (d0 == 0 && d1 == 1 && d2 == 2 && d3 == 1) return 0;
  if (d0 == 1 && d1 == 1 && d2 == 1 && d3 >= 2) return 4;
  if (d0 == 1 && d1 == 1 && d2 == 1 && d3 == 0) return 3;
  if (d0 == 1 && d1 == 1 && d2 == 2 && d3 == 1) return 0;
  if (d0 == 1 && d1 == 1 && d2 == 2 && d3 != 1) return 4;
  if (d0 == 1 && d1 == 1 && d2 == 0 && d3 == 1) return 2;
  if (d0 == 1 && d1 == 2 && d2 == 1 && d3 == 1) return 0;
  if (d0 == 1 && d1 == 2 && d2 == 1 && d3 != 1) return 4;
  if (d0 == 1 && d1 == 0 && d2 == 1 && d3 == 1) return 1;
  if (d0 != 1 && d1 == 2 && d2 == 1 && d3 == 1) return 4;
  return -1;
}

bool TwoCardStraightDraw(const std::array<int, 4>& d) {
  const auto [d0, d1, d2, d3] = d;
  // The last three cards follow one another, as in 2, 5, 8, 9, 10, so the first two are marked. In
  // 4, 5, 6, 9, king the next branch marks the last two instead.
  if (d2 == 1 && d3 == 1) {
    Poker.marks[0] = Poker.marks[1] = 1;
  } else if (d0 == 1 && d1 == 1 && d2 > 1) {
    Poker.marks[3] = Poker.marks[4] = 1;
  } else if (d0 > 1 && d1 == 1 && d2 == 1 && d3 > 1) {
    Poker.marks[0] = Poker.marks[3] = 1;
  } else {
    return false;
  }
  return true;
}

// kGoOn leaves the choice to the general rule, kStraightDraw skips straight to DrawDecision, and
// kDone means that the marks are already set.
enum class Caution { kGoOn, kStand, kStraightDraw, kDone };

// The hand's own caution before the general rule.
Caution HandCaution(int h, const std::array<uint8_t, kHandCards>& hand, int best_category) {
  const int c = Poker.results[h].category;
  const int key = Poker.results[h].first_key;
  const int n = EffectByte(kExchanges + h);
  // With a full house or four of a kind as the best category on the table, half of the decisions
  // end here in standing.
  if ((best_category == 7 || best_category == 6) && CoinToss()) return Caution::kStand;
  // From a certain number of exchanges on a hand settles for less: two pairs or better stand, a
  // pair stands from queens up, since key 12 is the queen, and a lower pair still draws.
  auto pair_rule = [&] {
    if (c > 1) return Caution::kStand;
    if (c == 1) return key > 11 ? Caution::kStand : Caution::kStraightDraw;
    return Caution::kGoOn;
  };
  // The three computer hands differ in patience: the pair rule binds hand 1 after two exchanges
  // and hands 0 and 2 after three.
  switch (h) {
    case 0:
      if (n >= 3) return pair_rule();
      break;
    case 1:
      if (n > 2 && c < 2) return Caution::kStand;
      if (n > 1) return pair_rule();
      break;
    default:
      // Hand 2 goes for a flush with three cards of a suit before its own category is looked at,
      // so it may break up a pair for it.
      if (MarkOffSuit(hand, 3)) return Caution::kDone;
      if (n > 3 && c > 1 && CoinToss()) return Caution::kStand;
      if (n > 2) return pair_rule();
      break;
  }
  return Caution::kGoOn;
}

void Stand(int h) {
  Poker.stands[h] = 1;
  ClearMarks();
}

// Steps 6 and 7 of the decision: straight draws, flush draws, pairs and high cards.
void DrawDecision(int h, const std::array<uint8_t, kHandCards>& hand, int b) {
  const int c = Poker.results[h].category;
  const int key = Poker.results[h].first_key;
  const int best_category = Poker.results[b].category;
  std::array<int, 4> d{};
  // The hand is in strength order but the differences use rank indices, so a single ace at the end
  // makes the last one negative: 7 then ace gives 0 - 6 = -6.
  for (int i = 0; i < 4; ++i) d[i] = CardRank(hand[i + 1]) - CardRank(hand[i]);
  const int one = OneCardStraightDraw(d);
  if (one >= 0) {
    Poker.marks[one] = 1;
    if (best_category >= 6) {
      for (int k = 0; k < 4; ++k) Poker.marks[k] = 0;
      Poker.stands[h] = 1;
    } else if (best_category == 5 && Poker.results[b].first_key > CardRank(hand[4])) {
      for (int k = 0; k < 4; ++k) Poker.marks[k] = 0;
    }
    return;
  }
  // A pair of queens or better is kept and not broken up for a draw that needs two cards. Hand 1
  // also keeps lower pairs when three cards share a suit.
  if (!(c == 1 && key > 11)) {
    if (!(h == 1 && (c == 1 || c == 2)) && MarkOffSuit(hand, 3)) return;
    if (TwoCardStraightDraw(d)) return;
  }
  if (c == 1) {
    // A pair gives up improving once some hand has a flush or better; otherwise its three other
    // cards go.
    if (best_category > 4) return Stand(h);
    return MarkSingles(hand);
  }
  if (c == 0) {
    // Hand 1 stands two times in three on a worthless hand before its first exchange. In the
    // remaining cases the highest card is kept and four are exchanged.
    if (h == 1 && EffectByte(kExchanges + h) == 0 && RuntimeRand() % 3 != 0) return Stand(h);
    for (int k = 0; k < 4; ++k) Poker.marks[k] = 1;  // the hand is in strength order
    return;
  }
  Stand(h);
}

void DecideExchange(int h) {
  if (Poker.stands[h] != 0 || Poker.stacks[h] < kExchangeCost ||
      EffectByte(kExchanges + h) > kMaxExchanges) {
    return Stand(h);
  }
  // Besides filling the results, this puts each hand in strength order, on which the code below
  // depends. hand is a reference, so it shows that order.
  for (int k = 0; k < kPokerHands; ++k) EvaluatePokerHand(k);
  const auto& hand = Poker.hands[h];
  const int b = BestHand();
  const int best_category = Poker.results[b].category;
  if (best_category == 9 || best_category == 8) return Stand(h);
  // Four cards of one suit are tested before the made hands below, so a straight with four of a
  // suit is broken up for the flush.
  if (MarkOffSuit(hand, 4)) return;
  switch (HandCaution(h, hand, best_category)) {
    case Caution::kStand:
      return Stand(h);
    case Caution::kDone:
      return;
    case Caution::kStraightDraw:
      return DrawDecision(h, hand, b);
    case Caution::kGoOn:
      break;
  }
  const int c = Poker.results[h].category;
  // Four of a kind, category 7, is not in this list: no draw rule fits it, and it stands by the
  // last line of DrawDecision.
  if (c == 9 || c == 8 || c == 6 || c == 5 || c == 4) return Stand(h);
  if (c == 2) return MarkSingles(hand);
  if (c == 3) {
    const int rank = hand[2] % 13;  // the middle card belongs to the three
    // When another hand holds the fourth card of the rank, the three can no longer become four of
    // a kind.
    if (OnTable(rank) == 4) return Stand(h);
    return MarkSingles(hand);
  }
  DrawDecision(h, hand, b);
}

// ---- the steps

void NewDeal() {
  SetGameMode(6);
  // Clears bytes 20 to 27, exchange counts and pot shares. The places and categories of the last
  // deal stay until the next showdown.
  for (size_t n = kExchanges; n < kPotShares + kPokerHands; ++n) SetEffectByte(n, 0);
  // The player's count starts again: the indicator would otherwise show the last deal's until
  // the first exchange.
  DrawIndicator();
  for (int h = 0; h < kPokerHands; ++h) {
    // Each blank is 3 cells wide, so starting at columns 7 to 23 clears up to column 25, hands and
    // exchanged cards alike.
    for (int x = kCardColumn; x <= kExchangedColumn + kHandCards - 1; ++x) {
      DrawPokerCard(x, HandRow(h), kEmptyPlace, 0);
    }
    DrawTileNumber(0, 2, HandRow(h) + 1, 1, 0);
    DrawStack(h);
    DrawPotShare(h);
  }
  ClearMarks();
  // The shuffle also forgets the pointer position, so the first selection call treats the pointer
  // as having moved.
  ShuffleDeck(platform::NowMs());
  SetState(40);
}

void NewGame() {
  GameFrameCounter = 0;
  Deck.position = 0;
  Poker.discard_count = 0;
  SetGameMode(6);
  Poker.stands.fill(0);
  // The player brings his casino coins as his stack, while the computer hands start with 100.
  // State 25 enters NewDeal directly and so keeps the stacks as they are.
  Poker.stacks = {kStartStack, kStartStack, kStartStack, CasinoCoins()};
  DrawIndicator();
  NewDeal();
}

void DealStep() {
  ++GameFrameCounter;
  if (GameFrameCounter >= 210) {
    SetState(50);
    GameFrameCounter = 0;
    return;
  }
  if (GameFrameCounter % 10 != 0) return;
  // One card every 10 calls, going round the hands: call 60 gives n = 5, the second card of hand
  // 1. The 20th falls on call 200, and call 210 ends the step.
  const int n = GameFrameCounter / 10 - 1;
  const int h = n % 4, k = n / 4;
  Poker.hands[h][k] = DrawDeckCard();
  DrawCardOf(h, k);
  Sound(kSoundCard);
}

// Stands are cleared here and not in NewDeal. The state stays 50, so the step repeats with the
// same result until the script moves on.
void SortDealtHands() {
  Poker.stands.fill(0);
  for (int h = 0; h < kPokerHands; ++h) {
    SortByRank(Poker.hands[h]);
    DrawHand(h);
  }
}

void PlacePointerActor() {
  const int32_t x = CurrentState.I32(GS::kOriginX) + 8 + 2 * Poker.cursor;
  const int32_t y = CurrentState.I32(GS::kOriginY) + 20;
  SetActorField(kPointerActor, GS::kActorX, x);
  SetActorField(kPointerActor, GS::kActorY, y);
  SetActorField(kPointerActor, GS::kActorFineX, 16 * x);
  SetActorField(kPointerActor, GS::kActorFineY, 16 * y);
  SetActorField(kPointerActor, GS::kActorFlags,
                ActorField(kPointerActor, GS::kActorFlags) & ~ActorFlag::kHidden);
}

void HidePointerActor() {
  SetActorField(kPointerActor, GS::kActorFlags,
                ActorField(kPointerActor, GS::kActorFlags) | ActorFlag::kHidden);
}

// The card under the pointer, -1 for none.
int CardUnderPointer(platform::Point p) {
  if (p.y < 272 || p.y >= 368) return -1;
  for (int i = 0; i < kHandCards; ++i) {
    if (p.x >= 16 * (9 + 2 * i) && p.x < 16 * (11 + 2 * i)) return i;
  }
  return -1;
}

void EndSelection() {
  SetState(70);
  HidePointerActor();
  const bool any = std::any_of(Poker.marks.begin(), Poker.marks.end(), [](int m) { return m; });
  if (!any) {
    // Selecting nothing means standing, so the exchange and the reveal are skipped and state 100
    // replaces the 70 set above.
    Poker.stands[kPokerPlayer] = 1;
    DrawHand(kPokerPlayer);
    SetState(100);
    return;
  }
  DrawHandWithExchanged(kPokerPlayer);
}

void PokerPlayerSelect() {
  const uint16_t edge = ReadCasinoInput();
  const platform::Point p = GetMousePos();
  bool changed = false;
  // A moved pointer takes precedence over the left and right keys. A resting one leaves the cursor
  // to them, so the mouse does not pull it back.
  if (p.x != LastPointer.x || p.y != LastPointer.y) {
    LastPointer = p;
    const int card = CardUnderPointer(p);
    // Off the cards the call ends here, and its keys are passed over as well.
    if (card < 0) return;
    Poker.cursor = card;
    changed = true;
  } else if (edge & kInputLeft) {
    Poker.cursor = Poker.cursor == 0 ? kHandCards - 1 : Poker.cursor - 1;
    changed = true;
  } else if (edge & kInputRight) {
    Poker.cursor = Poker.cursor == kHandCards - 1 ? 0 : Poker.cursor + 1;
    changed = true;
  }
  PlacePointerActor();
  if (edge & (kInputUp | kInputDown | kInputConfirm)) {
    // The mark flips, so choosing a raised card again lowers it.
    Poker.marks[Poker.cursor] ^= 1;
    Sound(kSoundCard);
    changed = true;
  } else if (edge & kInputCancel) {
    return EndSelection();
  }
  if (changed) DrawHand(kPokerPlayer, Poker.cursor);
}

void PlayerExchange() {
  // The raised cards come down: their top row empties.
  for (int x = kCardColumn; x < kCardColumn + 2 * kHandCards + 1; ++x) {
    SetTableCell(x, HandRow(kPokerPlayer) - 1, kEmptyCell);
  }
  DrawPokerReplacements(kPokerPlayer);
  // The new cards were drawn in the places of the old ones; RevealStep then redraws the hand in
  // this sorted order, one card every 10 calls.
  SortByStrength(Poker.hands[kPokerPlayer]);
  // The count has just gone up if the exchange was paid, so the fifth one ends the player's
  // exchanging.
  if (EffectByte(kPlayerExchanges) > kMaxExchanges) Poker.stands[kPokerPlayer] = 1;
  DrawIndicator();
  SetState(90);
}

void RevealStep() {
  ++GameFrameCounter;
  if (GameFrameCounter >= 60) {
    GameFrameCounter = 0;
    SetState(100);
    return;
  }
  if (GameFrameCounter % 10 == 0) DrawCardOf(kPokerPlayer, GameFrameCounter / 10 - 1);
}

// Puts the discards and the undealt cards back as the deck and shuffles it.
void EndExchangePass() {
  // Collected in a separate array because the undealt cards lie in the deck's own array, which is
  // about to be overwritten from the start.
  std::array<uint8_t, kMaxDiscards> cards{};
  int n = 0;
  for (int i = 0; i < Poker.discard_count && n < kMaxDiscards; ++i) {
    cards[n++] = static_cast<uint8_t>(Poker.discards[i]);
  }
  for (int i = Deck.position; i < Deck.end && n < kMaxDiscards; ++i) cards[n++] = Deck.cards[i];
  std::copy(cards.begin(), cards.begin() + n, Deck.cards.begin());
  ClearExchangedColumns();
  RuntimeSrand(platform::NowMs());
  // n is 32, the cards outside the hands: five discards, for example, join 27 undealt ones. The
  // modulus is therefore not zero.
  for (int i = 0; i < n; ++i) std::swap(Deck.cards[i], Deck.cards[RuntimeRand() % n]);
  Deck.end = static_cast<uint8_t>(n);
  Deck.position = 0;
  Poker.discard_count = 0;
  GameFrameCounter = 0;
  if (std::all_of(Poker.stands.begin(), Poker.stands.end(), [](int32_t s) { return s; })) {
    SetState(170);
    return;
  }
  // A player who cannot pay for another exchange stands and is passed over, so the pass starts
  // with the computer hands at state 100.
  if (Poker.stacks[kPokerPlayer] < kExchangeCost) Poker.stands[kPokerPlayer] = 1;
  PointerInUse = 1;
  SetState(Poker.stands[kPokerPlayer] ? 100 : 60);
}

void Showdown() {
  PokerShowdown();
  // Place 1 is the best hand; PokerShowdown has just written it, so it must run first.
  Sound(EffectByte(kPlaces + kPokerPlayer) == 1 ? kSoundWin : kSoundLose);
  for (int h = 0; h < kPokerHands; ++h) SetEffectByte(kCategories + h, Poker.results[h].category);
  GameFrameCounter = 0;
  Poker.payout_done = false;
  SetState(175);
}

// The hands that exchange after the player: 1, 2, then 0.
constexpr int kComputerOrder[3] = {1, 2, 0};

}  // namespace

uint8_t RankStrength(uint8_t card) {
  const int r = CardRank(card);
  return static_cast<uint8_t>(r == 0 ? 14 : r + 1);
}

// Tries the straight with the ace high, then low, and leaves the hand in strength order. The
// result's category decides first and its two keys settle equal categories.
uint8_t EvaluatePokerHand(int h) {
  auto& hand = Poker.hands[h];
  PokerResult straight_keys;
  bool straight = false, royal = false;
  SortByStrength(hand);
  bool consecutive = true;
  for (int i = 0; i < 4; ++i) consecutive &= Strength(hand[i + 1]) == Strength(hand[i]) + 1;
  if (consecutive) {
    straight = true;
    straight_keys = {4, Strength(hand[0]), static_cast<uint8_t>(CardSuit(hand[0]))};
    // Rank index 9 is the ten, so a straight from it ends with the ace.
    royal = CardRank(hand[0]) == 9;
  } else {
    SortByRank(hand);
    consecutive = true;
    for (int i = 0; i < 4; ++i) consecutive &= CardRank(hand[i + 1]) == CardRank(hand[i]) + 1;
    if (consecutive) {
      straight = true;
      // This branch is reached by ace to five alone, whose key is 0. It therefore ranks below two
      // to six, whose key is 2.
      straight_keys = {4, static_cast<uint8_t>(CardRank(hand[0])),
                       static_cast<uint8_t>(CardSuit(hand[0]))};
    }
  }
  SortByStrength(hand);
  const uint8_t high_strength = Strength(hand[4]);
  const auto high_suit = static_cast<uint8_t>(CardSuit(hand[4]));
  const bool flush = SuitCount(hand, CardSuit(hand[0])) == kHandCards;

  bool four = false, three = false;
  int pairs = 0;
  uint8_t key1 = 0, key2 = 0;
  Poker.rank_counts.fill(0);
  for (int i = 0; i < kHandCards; ++i) {
    // Equal ranks are neighbours, so each group is counted once, at its first card; the other
    // places keep a count of 0.
    if (i > 0 && CardRank(hand[i]) == CardRank(hand[i - 1])) continue;
    const int n = RankCount(hand, CardRank(hand[i]));
    Poker.rank_counts[i] = static_cast<uint8_t>(n);
    if (n < 2) continue;
    four |= n == 4;
    three |= n == 3;
    pairs += n == 2;
    // A later group overwrites an earlier one, so two pairs keep the higher: with fours and nines
    // the key is 9.
    key1 = Strength(hand[i]);
    key2 = static_cast<uint8_t>(CardSuit(hand[i]));
  }

  PokerResult r;
  const auto lowest = PokerResult{0, Strength(hand[0]), static_cast<uint8_t>(CardSuit(hand[0]))};
  if (royal && flush) {
    r = {9, lowest.first_key, lowest.second_key};
  } else if (straight && flush) {
    r = {8, lowest.first_key, lowest.second_key};
  } else if (four) {
    r = {7, key1, key2};
  } else if (flush) {
    // Two flushes are compared by suit before their highest card.
    r = {5, static_cast<uint8_t>(CardSuit(hand[0])), high_strength};
  } else if (straight) {
    r = straight_keys;
  } else if (three && pairs == 1) {
    r = {6, high_strength, high_suit};
  } else if (three) {
    r = {3, key1, key2};
  } else if (pairs == 2) {
    r = {2, key1, key2};
  } else if (pairs == 1) {
    r = {1, key1, key2};
  } else {
    r = {0, high_strength, high_suit};
  }
  Poker.results[h] = r;
  return r.category;
}

void PokerShowdown() {
  for (int h = 0; h < kPokerHands; ++h) EvaluatePokerHand(h);
  Poker.ranking = {0, 1, 2, 3};
  auto key = [](uint8_t h) {
    const PokerResult& r = Poker.results[h];
    // Packs the result so that one comparison follows category, then first key, then second. A
    // pair of nines with second key 2 gives 65536 + 2304 + 2 = 67842. Within a category the keys
    // come down to a card that just one hand can hold, so no two hands tie.
    return (r.category << 16) | (r.first_key << 8) | r.second_key;
  };
  for (int pass = 0; pass < kPokerHands - 1; ++pass) {
    for (int i = 0; i + 1 < kPokerHands - pass; ++i) {
      if (key(Poker.ranking[i]) > key(Poker.ranking[i + 1])) {
        std::swap(Poker.ranking[i], Poker.ranking[i + 1]);
      }
    }
  }
  for (int i = 0; i < kPokerHands; ++i) {
    const int h = Poker.ranking[i];
    // The ranking runs from weakest to strongest, so its last entry gets place 1. PokerPayoutStep
    // finds the winner there as well.
    SetEffectByte(kPlaces + h, static_cast<uint8_t>(kPokerHands - i));
    DrawTileNumber(kPokerHands - i, 2, HandRow(h) + 1, 0, 0);
  }
  for (int h = 0; h < kPokerHands; ++h) {
    DrawHand(h);
    DrawPokerHandName(h);
  }
}

void PokerComputerExchange(int h) {
  // Removes marks that an earlier hand may have left, since they would count as this hand's
  // choice.
  ClearMarks();
  DecideExchange(h);
  if (std::none_of(Poker.marks.begin(), Poker.marks.end(), [](int m) { return m; })) {
    Poker.stands[h] = 1;
  }
}

void PokerPayoutStep() {
  for (int h = 0; h < kPokerHands; ++h) {
    const uint8_t share = EffectByte(kPotShares + h);
    // One coin moves per call, emptying the shares from hand 0 on: with 4 coins in each share the
    // payout takes 16 calls.
    if (share == 0) continue;
    SetEffectByte(kPotShares + h, static_cast<uint8_t>(share - 1));
    DrawPotShare(h);
    const int winner = Poker.ranking[kPokerHands - 1];
    Poker.stacks[winner] = std::min(Poker.stacks[winner] + 1, kMaxStack);
    DrawStack(winner);
    Sound(kSoundCoin);
    return;
  }
  // One call passes without a change after the last coin before the game is judged.
  if (!Poker.payout_done) {
    Poker.payout_done = true;
    return;
  }
  int holding = 0, last = 5;
  for (int h = 0; h < kPokerHands; ++h) {
    // More than 1 coin means enough for an exchange. If fewer than two hands can pay, the game is
    // over; last stays 5, which is no hand, when none can.
    if (Poker.stacks[h] > 1) {
      ++holding;
      last = h;
    }
  }
  if (holding < 2) {
    SetEffectByte(kWinner, static_cast<uint8_t>(last));
    SetState(210);
    return;
  }
  int reached = -1;
  // The player is tested last, so he wins if several stacks are full.
  for (int h : {0, 1, 2, kPokerPlayer}) {
    if (Poker.stacks[h] >= kMaxStack) reached = h;
  }
  if (reached >= 0) {
    SetEffectByte(kWinner, static_cast<uint8_t>(reached));
    SetState(210);
    return;
  }
  SetState(200);
}

void RunScriptFxPoker(ScriptContext& /*ctx*/) {
  if (PointerInUse) ShowMouseCursor();
  const uint8_t state = EffectByte(kState);
  switch (state) {
    case 20:
      return NewGame();
    case 25:
      return NewDeal();
    case 40:
      return DealStep();
    case 50:
      return SortDealtHands();
    case 60:
      return PokerPlayerSelect();
    case 80:
      return PlayerExchange();
    case 90:
      return RevealStep();
    case 100:
    case 120:
    case 140: {
      // States 100, 120 and 140 give places 0, 1 and 2 of the order, so hands 1, 2 and 0 choose.
      // The state 10 higher carries out the choice of the same hand before the next one begins.
      const int h = kComputerOrder[(state - 100) / 20];
      PokerComputerExchange(h);
      DrawHandWithExchanged(h);
      return SetState(static_cast<uint8_t>(state + 10));
    }
    case 110:
    case 130:
    case 150: {
      const int h = kComputerOrder[(state - 110) / 20];
      DrawPokerReplacements(h);
      DrawHand(h);
      return SetState(static_cast<uint8_t>(state + 10));
    }
    case 160:
      return EndExchangePass();
    case 170:
      return Showdown();
    case 190:
      PokerPayoutStep();
      // The casino coins follow the player's stack from here on; what his exchanges cost during
      // the deal is written back at this step.
      return SetCasinoCoins(Poker.stacks[kPokerPlayer]);
    case 255:
      return SetGameMode(1);
    default:
      return;
  }
}

}  // namespace zr3
