// Roulette with the numbers 1 to 36, 0 and 00 (37): chips placed on the 153 spots of the
// betting table, the spin spot, the wheel (roulette_wheel.h), the winnings list and the payout.
// The script drives it through the state byte 30, which most steps copy into byte 31.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "field/script/script.h"
#include "platform/types.h"

namespace zr3 {

constexpr int kRouletteSpots = 153;
constexpr int kRouletteStacks = 10;
constexpr int kSpinSpot = 152;
constexpr uint8_t kDoubleZero = 37;
constexpr int kMaxStackChips = 8;

struct RouletteSpot {
  int32_t stack = -1;
  std::array<uint8_t, 18> numbers{};
  uint8_t count = 0;
  int32_t x = 0, y = 0;                    // in the table picture
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // the hit rectangle, right and bottom exclusive
  uint8_t payout_class = 0;
};

// Neighbour directions in the neighbour table.
enum RouletteDirection { kSpotRight, kSpotLeft, kSpotUp, kSpotDown };

struct RouletteGame {
  int32_t current_spot = 0;
  int32_t stacks_in_use = 0;
  std::array<std::array<int32_t, 4>, kRouletteSpots> neighbours{};
  std::array<RouletteSpot, kRouletteSpots> spots{};
  std::array<int32_t, kRouletteStacks> stack_spot{};
  std::array<int32_t, kRouletteStacks> stack_chips{};
  int32_t list_counter = 0;
  int32_t list_first_time = 1;
  uint32_t last_coin_ms = 0;
  std::array<uint8_t, 15> multipliers = {36, 18, 12, 9, 6, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};
  std::array<uint8_t, kRouletteStacks> winning{};
  uint8_t winning_count = 0;
  int32_t staked = 0, won = 0, difference = 0, winning_number = 0;
  int32_t still_to_pay = 0;
  uint32_t step_timer = 0;
  platform::Point last_pointer{-1, -1};
  int32_t chip_sprite_base = 0;
  int32_t started = 0;  // the next pointer move only brings the pointer to the marker
  std::array<uint16_t, 17 * 14> saved_list{};
};
// Null while no game runs (also after a save was loaded in the middle of one).
extern std::unique_ptr<RouletteGame> Roulette;

// The spots' numbers, positions, hit rectangles and classes, and the neighbour table.
void BuildRouletteTable(RouletteGame& game);

void RunScriptFxRoulette(ScriptContext& ctx);

void ResetRoulette();
void PlaceRouletteChip();
void RemoveRouletteChip();
// The state that follows: 40 when nothing was won, else 45.
uint8_t EvaluateRouletteSpin();

}  // namespace zr3
