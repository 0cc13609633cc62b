// Blackjack between the player and a computer dealer with one deck, drawn as cells of the
// casino map; the script asks for the bet, hit or stand and compares the totals, and drives the
// game through the state byte 31.
#pragma once

#include <array>
#include <cstdint>

#include "field/script/script.h"

namespace zr3 {

// A hand has eleven card places.
constexpr int kBlackjackPlaces = 11;

struct BlackjackHand {
  std::array<uint8_t, kBlackjackPlaces> cards{};
  uint8_t count = 0;
};
struct BlackjackTable {
  BlackjackHand dealer;
  BlackjackHand player;
};
extern BlackjackTable Blackjack;

enum class BlackjackSide { kDealer, kPlayer };

// Ace 11, two to nine their face value, ten to king 10.
int BlackjackCardValue(uint8_t card);
// Sorts the side's cards by value and totals them, an ace that would pass 21 counting 1; the
// total goes to byte 24 (dealer) or 25 (player, also drawn). True for 21 or more.
bool BlackjackTotal(BlackjackSide side);

void RunScriptFxBlackjack(ScriptContext& ctx);

}  // namespace zr3
