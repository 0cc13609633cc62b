// What poker and blackjack share: the 52-card deck, its shuffle, the numbers drawn as cells of
// the field map, and the read of the minigames' input.
#pragma once

#include <array>
#include <cstdint>

#include "platform/types.h"

namespace zr3 {

// Cards 0 to 51: suit card / 13, rank index card % 13 (0 the ace, 1 to 12 two to king).
constexpr int kDeckCards = 52;
constexpr uint8_t kEmptyPlace = 254;
constexpr uint8_t kCardBack = 255;
constexpr int CardSuit(uint8_t card) {
  return card / 13;
}
constexpr int CardRank(uint8_t card) {
  return card % 13;
}

// The deck: the cards still to come are cards[position] up to cards[end - 1]; end is 52 after a
// shuffle, less after poker puts its discards back.
struct CardDeck {
  std::array<uint8_t, kDeckCards> cards{};
  uint8_t position = 0;
  uint8_t end = kDeckCards;
};
extern CardDeck Deck;
// The pointer position of the last call of a game: (-1, -1) after a shuffle.
extern platform::Point LastPointer;
// Counts the calls of an animated step of a game.
extern int32_t GameFrameCounter;

// Seeds the runtime generator with seed (the games pass the clock) and shuffles the whole deck:
// cards[i] := i, then each cards[i] in turn is exchanged with cards[rand() % 52]. Position 0,
// the pointer forgotten, the minigames' repeat counters reset.
void ShuffleDeck(uint32_t seed);
// The next card of the deck; an empty place once the deck is used up.
uint8_t DrawDeckCard();

// A cell of the table: plane 0 of the field map.
void SetTableCell(int x, int y, uint16_t cell);

// With blank 0, value (0 to 9999) right-aligned ending at column x - 1 in row y + y_offset, one
// cell per digit: 192 + digit there and 208 + digit in the row below. With blank 1 to 4, that
// many cells ending at column x - 1 are set to 203 in both rows.
void DrawTileNumber(int value, int x, int y, int blank, int y_offset);

// The casino games' input: the keys, the joystick and the mouse (left button confirms) with the
// leader's record, filtered by the minigames' repeat counters.
uint16_t ReadCasinoInput();

// Casino coins, kept within 0 to 9999 whenever a game writes them.
int32_t CasinoCoins();
void SetCasinoCoins(int64_t coins);

}  // namespace zr3
