/*
 * Keeps the one deck, pointer memory and call counter that both card games share, and turns their
 * numbers into map cells. A game shuffles first and then takes cards by moving Deck.position
 * toward Deck.end.
 */
#include "effects/games/card_table.h"

#include <algorithm>
#include <utility>

#include "effects/runtime_random.h"
#include "engine/input.h"
#include "field/map/map_blocks.h"
#include "state/game_state.h"

namespace zr3 {

CardDeck Deck;
platform::Point LastPointer{-1, -1};
int32_t GameFrameCounter = 0;

namespace {

constexpr uint16_t kDigitTop = 192;
constexpr uint16_t kDigitBottom = 208;
constexpr uint16_t kBlankDigit = 203;
constexpr int kMaxTileNumber = 9999;
constexpr int32_t kMaxCoins = 9999;

}  // namespace

void ShuffleDeck(uint32_t seed) {
  // This restarts the runtime generator for its other users too, and the same seed gives the same
  // deck.
  RuntimeSrand(seed);
  for (int i = 0; i < kDeckCards; ++i) Deck.cards[i] = static_cast<uint8_t>(i);
  for (int i = 0; i < kDeckCards; ++i) std::swap(Deck.cards[i], Deck.cards[RuntimeRand() % 52]);
  Deck.position = 0;
  Deck.end = kDeckCards;
  LastPointer = {-1, -1};
  ResetInputRepeat2();
}

uint8_t DrawDeckCard() {
  if (Deck.position >= Deck.end) return kEmptyPlace;
  return Deck.cards[Deck.position++];
}

void SetTableCell(int x, int y, uint16_t cell) {
  SetMapCell(0, x, y, cell);
}

// Blanking and drawing are separate calls: drawing leaves the cells left of the number as they
// were.
void DrawTileNumber(int value, int x, int y, int blank, int y_offset) {
  const int row = y + y_offset;
  if (blank != 0) {
    for (int i = 1; i <= blank; ++i) {
      SetTableCell(x - i, row, kBlankDigit);
      SetTableCell(x - i, row + 1, kBlankDigit);
    }
    return;
  }
  int v = std::clamp(value, 0, kMaxTileNumber);
  int column = x - 1;
  // The loop runs at least once, so 0 shows one digit. 407 sets 7, 0 and 4 from right to left.
  do {
    const int digit = v % 10;
    SetTableCell(column, row, static_cast<uint16_t>(kDigitTop + digit));
    SetTableCell(column, row + 1, static_cast<uint16_t>(kDigitBottom + digit));
    v /= 10;
    --column;
  } while (v > 0);
}

uint16_t ReadCasinoInput() {
  return PollMinigameInput(kInputModeConfirm, CurrentState.Bytes() + GameState::Actor(0));
}

int32_t CasinoCoins() {
  return std::clamp(CurrentState.I32(GameState::kCasinoCoins), 0, kMaxCoins);
}

// The wide parameter lets a sum be clamped before it is narrowed to 32 bits.
void SetCasinoCoins(int64_t coins) {
  CurrentState.SetI32(GameState::kCasinoCoins,
                      static_cast<int32_t>(std::clamp<int64_t>(coins, 0, kMaxCoins)));
}

}  // namespace zr3
