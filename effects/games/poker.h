// Five-card draw poker between three computer players (hands 0 to 2) and the player (hand 3),
// every hand dealt face up, drawn as cells of the casino map. Each exchange costs 2 coins, which
// go into a pot that the best hand takes; the script drives it through the state byte 31.
#pragma once

#include <array>
#include <cstdint>

#include "field/script/script.h"

namespace zr3 {

constexpr int kPokerHands = 4;
constexpr int kPokerPlayer = 3;
constexpr int kHandCards = 5;
constexpr int kMaxDiscards = 32;  // the cards outside the four hands

// Per hand: the category (0 high card to 9 royal straight flush) and its two keys.
struct PokerResult {
  uint8_t category = 0;
  uint8_t first_key = 0;
  uint8_t second_key = 0;
};

struct PokerTable {
  std::array<std::array<uint8_t, kHandCards>, kPokerHands> hands{};
  std::array<int32_t, kPokerHands> stacks{};
  std::array<int32_t, kPokerHands> stands{};
  std::array<int32_t, kHandCards> marks{};  // of the hand being worked on
  std::array<uint32_t, kMaxDiscards> discards{};
  uint8_t discard_count = 0;
  std::array<PokerResult, kPokerHands> results{};
  std::array<uint8_t, kPokerHands> ranking{};  // worst first
  std::array<uint8_t, kHandCards> rank_counts{};
  int32_t cursor = 0;
  bool payout_done = false;  // the pot shares were found empty; the next step decides
};
extern PokerTable Poker;

// RankStrength: the ace strongest (14), two to king 2 to 13.
uint8_t RankStrength(uint8_t card);

// One step of the game by the state byte.
void RunScriptFxPoker(ScriptContext& ctx);

// The category of hand h, stored with its keys in its result; leaves the hand in strength order.
uint8_t EvaluatePokerHand(int h);
// Evaluates every hand, ranks them (ties to the higher-numbered hand) and writes the places.
void PokerShowdown();
// Marks the cards computer hand h exchanges, or makes it stand.
void PokerComputerExchange(int h);
// One coin of the pot to the winner per call; then the decision of the game.
void PokerPayoutStep();

}  // namespace zr3
