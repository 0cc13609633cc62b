/*
 * Runs one step of a blackjack game per call, picked by effect byte 31. Some steps set the next
 * state themselves, and states such as 50, 80, 120 and 130 do nothing here, so the game rests in
 * them until the byte is changed from outside. A round goes from the deal through the bet and the
 * player's draws to the dealer's draws, the showing of his hand and the payout. The cards live in
 * Blackjack, while bet, draw count and totals are effect bytes that the script can read.
 */
#include "effects/games/blackjack.h"

#include <algorithm>

#include "effects/effect_state.h"
#include "effects/games/card_table.h"
#include "engine/game_mode.h"
#include "platform/clock.h"
#include "sound/sound_effects.h"

namespace zr3 {

BlackjackTable Blackjack;

namespace {

constexpr size_t kState = 31;
// Counts the extra cards of player and dealer together. The limit kMaxDraws is tested for the
// dealer alone.
constexpr size_t kDraws = 22;
constexpr size_t kBet = 23;
constexpr size_t kDealerTotal = 24;
constexpr size_t kPlayerTotal = 25;

constexpr int kSoundCard = 73;
constexpr int kMaxDraws = 11;
constexpr int kDecisionCalls = 50;

// Rows are given above the table's row offset.
constexpr int kRowOffset = 23;
constexpr int kDealerRow = 1;
constexpr int kPlayerRow = 15;
constexpr int kNumberEnd = 35;  // numbers end at column 34
constexpr int kCoinsRow = 8;
constexpr int kBetRow = 12;
constexpr uint16_t kEmptyCell = 61;

void SetState(uint8_t s) {
  SetEffectByte(kState, s);
}

// A card is 4 cells wide and 6 high, but places lie 2 columns apart, so each card covers the right
// half of the one before and a hand must be drawn from its first place on.
void DrawBlackjackCard(int x, int y, uint8_t card, int y_offset) {
  const int top = y + y_offset;
  auto row = [&](int j, int first) {
    for (int i = 0; i < 4; ++i) SetTableCell(x + i, top + j, static_cast<uint16_t>(first + i));
  };
  // The two marks are handled before suit and rank are taken, since 254 and 255 would give a suit
  // far beyond 3.
  if (card == kEmptyPlace) {
    for (int j = 0; j < 6; ++j) {
      for (int i = 0; i < 4; ++i) SetTableCell(x + i, top + j, kEmptyCell);
    }
    return;
  }
  if (card == kCardBack) {
    for (int j = 0; j < 6; ++j) row(j, 256 + 16 * j);
    return;
  }
  const int s = CardSuit(card), r = CardRank(card);
  row(0, 260);
  // Overwrites the corner cell that row 0 has just set, so it must follow it. Card 14 has suit 1
  // and rank index 1 and gets cell 18.
  SetTableCell(x, top, static_cast<uint16_t>(s == 0 || s == 3 ? r + 1 : r + 17));
  row(1, 276);
  row(2, 264 + 16 * s);
  row(3, 268 + 16 * s);
  row(4, 276);
  row(5, 340);
}

BlackjackHand& HandOf(BlackjackSide side) {
  return side == BlackjackSide::kDealer ? Blackjack.dealer : Blackjack.player;
}

int RowOf(BlackjackSide side) {
  return side == BlackjackSide::kDealer ? kDealerRow : kPlayerRow;
}

void DrawCard(BlackjackSide side, int k, bool face_up) {
  const BlackjackHand& hand = HandOf(side);
  DrawBlackjackCard(2 * k + 1, RowOf(side), face_up ? hand.cards[k] : kCardBack, kRowOffset);
}

void DrawHandFaceUp(BlackjackSide side) {
  for (int k = 0; k < HandOf(side).count; ++k) DrawCard(side, k, true);
}

// A card of the deck to the side; false when its places are full or the deck is used up.
bool GiveCard(BlackjackSide side, bool face_up) {
  BlackjackHand& hand = HandOf(side);
  // Testing the deck first keeps kEmptyPlace, which DrawDeckCard returns for an empty deck, out of
  // a hand.
  if (hand.count >= kBlackjackPlaces || Deck.position >= Deck.end) return false;
  hand.cards[hand.count] = DrawDeckCard();
  // DrawCard reads the card from its place, so it is stored before the drawing; count goes up last
  // because it is still the index.
  DrawCard(side, hand.count, face_up);
  ++hand.count;
  PlaySE(kSoundCard, 1, 0, 0);
  return true;
}

// A shorter number would leave old digits on its left, as when 1000 becomes 999, so four cells are
// blanked first.
void DrawNumber(int value, int y) {
  DrawTileNumber(0, kNumberEnd, y, 4, kRowOffset);
  DrawTileNumber(value, kNumberEnd, y, 0, kRowOffset);
}

void DrawCoinsAndBet() {
  DrawNumber(CasinoCoins(), kCoinsRow);
  DrawNumber(EffectByte(kBet), kBetRow);
}

void ClearPlaces() {
  for (int k = 0; k < kBlackjackPlaces; ++k) {
    DrawBlackjackCard(2 * k + 1, kDealerRow, kEmptyPlace, kRowOffset);
    DrawBlackjackCard(2 * k + 1, kPlayerRow, kEmptyPlace, kRowOffset);
  }
}

// Sorting puts the aces last, so the other cards are summed before an ace is judged: 5, ace, 9
// becomes 5, 9, ace and gives 14 + 1 = 15. The hand itself is reordered, which changes the card at
// each place.
int SortedTotal(BlackjackHand& hand) {
  std::stable_sort(hand.cards.begin(), hand.cards.begin() + hand.count, [](uint8_t a, uint8_t b) {
    return BlackjackCardValue(a) < BlackjackCardValue(b);
  });
  int total = 0;
  for (int k = 0; k < hand.count; ++k) {
    const int v = BlackjackCardValue(hand.cards[k]);
    total += (v == 11 && total + v > 21) ? 1 : v;
  }
  return total;
}

// The player's cards but the first, aces 1, as the dealer reads them.
int PlayerShowing() {
  int sum = 0;
  for (int k = 1; k < Blackjack.player.count; ++k) {
    const int r = CardRank(Blackjack.player.cards[k]);
    sum += r == 0 ? 1 : std::min(r + 1, 10);
  }
  return sum;
}

void NewGame() {
  SetGameMode(6);
  Blackjack.dealer.count = 0;
  Blackjack.player.count = 0;
  GameFrameCounter = 0;
  SetEffectByte(kDealerTotal, 0);
  SetEffectByte(kPlayerTotal, 0);
  ShuffleDeck(platform::NowMs());
  ClearPlaces();
  DrawCoinsAndBet();
  SetState(40);
}

// Four cards come 30 calls apart, the first of each side face down.
void DealBlackjackStep() {
  ++GameFrameCounter;
  switch (GameFrameCounter) {
    case 30:
      GiveCard(BlackjackSide::kDealer, false);
      break;
    case 60:
      GiveCard(BlackjackSide::kPlayer, false);
      // The total holds just this first card, an ace as 11, until TakeBet counts the hand anew.
      SetEffectByte(kPlayerTotal,
                    static_cast<uint8_t>(EffectByte(kPlayerTotal) +
                                         BlackjackCardValue(Blackjack.player.cards[0])));
      break;
    case 90:
      GiveCard(BlackjackSide::kDealer, true);
      break;
    case 120:
      GiveCard(BlackjackSide::kPlayer, true);
      break;
    case 150:
      SetState(50);
      GameFrameCounter = 0;
      break;
    default:
      break;
  }
}

// The bet is never more than the coins held, so a win pays only what was staked.
void TakeBet() {
  BlackjackTotal(BlackjackSide::kPlayer);
  const int32_t coins = CasinoCoins();
  const int32_t bet = std::min<int32_t>(EffectByte(kBet), coins);
  SetEffectByte(kBet, static_cast<uint8_t>(bet));
  // The stake leaves the coins now, so Payout has to give back stake and win together. With 100
  // coins and a bet of 30, 70 remain and a win at factor 2 makes 130.
  SetCasinoCoins(coins - bet);
  DrawCoinsAndBet();
  DrawHandFaceUp(BlackjackSide::kPlayer);
  SetState(80);
}

void PlayerDraws() {
  if (GiveCard(BlackjackSide::kPlayer, true)) {
    SetEffectByte(kDraws, static_cast<uint8_t>(EffectByte(kDraws) + 1));
    BlackjackTotal(BlackjackSide::kPlayer);
  }
  SetState(80);
}

// The first 50 calls are a pause and the next decides. After a card the state stays 110, so the
// dealer pauses again and his total is counted afresh before he goes on.
void BlackjackDealerStep() {
  if (GameFrameCounter < kDecisionCalls) {
    ++GameFrameCounter;
    return;
  }
  GameFrameCounter = 0;
  BlackjackTotal(BlackjackSide::kDealer);
  const int d = EffectByte(kDealerTotal);
  const int p = PlayerShowing();
  if (d > 21) return SetState(120);
  // Ahead of the player's showing cards the dealer stops at 15, otherwise at 18. A total of 16
  // stands against 10 but draws against 17.
  const bool draws = (p < d && d < 15) || (p >= d && d < 18);
  if (EffectByte(kDraws) < kMaxDraws && draws && GiveCard(BlackjackSide::kDealer, true)) {
    SetEffectByte(kDraws, static_cast<uint8_t>(EffectByte(kDraws) + 1));
    return;
  }
  SetState(120);
}

void ShowDealer() {
  DrawHandFaceUp(BlackjackSide::kDealer);
  const int n = Blackjack.dealer.count;
  // The number ends at column 2n + 5, clear of the last card, which ends at column 2n + 2.
  DrawTileNumber(EffectByte(kDealerTotal), 2 * n + 6, kDealerRow + 2, 0, kRowOffset);
}

void Payout() {
  const int bet = EffectByte(kBet);
  // Eleven cards of at most 11 cannot total 255, so that value serves as a mark for the fourfold
  // payout. It is read before the totals are cleared below.
  const int factor = EffectByte(kPlayerTotal) == 255 ? 4 : 2;
  SetCasinoCoins(int64_t{CasinoCoins()} + int64_t{bet} * factor);
  SetEffectByte(kBet, 0);
  DrawCoinsAndBet();
  SetState(130);
  SetEffectByte(kDealerTotal, 0);
  SetEffectByte(kPlayerTotal, 0);
  ClearPlaces();
}

}  // namespace

int BlackjackCardValue(uint8_t card) {
  const int r = CardRank(card);
  if (r == 0) return 11;
  return std::min(r + 1, 10);
}

bool BlackjackTotal(BlackjackSide side) {
  BlackjackHand& hand = HandOf(side);
  const int total = SortedTotal(hand);
  if (side == BlackjackSide::kDealer) {
    SetEffectByte(kDealerTotal, static_cast<uint8_t>(total));
  } else {
    SetEffectByte(kPlayerTotal, static_cast<uint8_t>(total));
    const int n = hand.count;
    // The total moves right with the hand and the new card hides just part of the old one. With
    // three cards the old digits were in columns 8 and 9 and the card ends at 8, so column 9 is
    // blanked and the new total goes to 10 and 11.
    DrawTileNumber(0, 2 * n + 4, kPlayerRow + 2, 1, kRowOffset);
    DrawTileNumber(total, 2 * n + 6, kPlayerRow + 2, 0, kRowOffset);
  }
  return total >= 21;
}

void RunScriptFxBlackjack(ScriptContext& /*ctx*/) {
  switch (EffectByte(kState)) {
    case 20:
      return NewGame();
    case 40:
      return DealBlackjackStep();
    case 60:
      return TakeBet();
    case 90:
      return PlayerDraws();
    case 110:
      return BlackjackDealerStep();
    case 125:
      return ShowDealer();
    case 127:
      return Payout();
    case 255:
      return SetGameMode(1);
    default:
      return;
  }
}

}  // namespace zr3
