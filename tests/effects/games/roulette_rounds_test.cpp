// Roulette rounds: the scripted bets, chips taken off a stack (by call and by the cancel key),
// the list of wins with a line every 500 ms, and the payout of one coin every 50 ms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "effects/games/roulette.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "platform/headless/headless.h"
#include "tests/effects/games/casino_table.h"

namespace zr3 {
namespace {

using GS = GameState;

// The view's top left lies at field map cell (3, 2): camera cell (5, 3), block origin (2, 1).
constexpr int kViewX = 3, kViewY = 2;
constexpr int kCameraFineX = 5 * 16, kCameraFineY = 3 * 16;
constexpr int32_t kChipSprites = 400;
constexpr uint16_t kDigits = 2144;  // digit d is 2144 + d, a blank 2155

// The bet labels and multipliers by payout class.
constexpr int kLabelLength[15] = {5, 4, 5, 6, 3, 6, 4, 4, 4, 3, 4, 3, 5, 3, 4};
constexpr int kLabelStart[15] = {0, 5, 9, 16, 22, 25, 32, 36, 40, 44, 48, 52, 55, 60, 64};
constexpr int kMultiplier[15] = {36, 18, 12, 9, 6, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2};

class RouletteRoundTest : public CasinoTest {
 protected:
  void SetUp() override {
    CasinoTest::SetUp();
    CurrentState.SetI32(GS::kCameraX, 5);
    CurrentState.SetI32(GS::kCameraY, 3);
    CurrentState.SetI32(GS::kOriginX, 2);
    CurrentState.SetI32(GS::kOriginY, 1);
    CurrentState.SetI32(GS::kCameraFineX, kCameraFineX);
    CurrentState.SetI32(GS::kCameraFineY, kCameraFineY);
    for (uint32_t k = 0; k < 20; ++k) SetActorField(k, GS::kActorFlags, ActorFlag::kHidden);
    SetActorField(8, GS::kActorSpriteBase, kChipSprites);
    SetCoins(100);
    SetByte(30, 10);
    Run();
    ASSERT_NE(Roulette, nullptr);
  }
  void TearDown() override {
    Roulette.reset();
    CasinoTest::TearDown();
  }

  void Run() { Step(RunScriptFxRoulette); }
  // One step that reads the clock at ms.
  void RunAt(uint32_t ms) {
    platform::headless::SetClock(ms);
    RunScriptFxRoulette(ctx_);
  }
  static RouletteGame& G() { return *Roulette; }
  static void Bet(int spot, int chips) {
    G().current_spot = spot;
    for (int i = 0; i < chips; ++i) PlaceRouletteChip();
  }

  static uint16_t ViewCell(int x, int y) { return MapCell(0, kViewX + x, kViewY + y); }
  // The number whose last digit is at view cell (x, y), read leftwards; nullopt without a digit.
  static std::optional<int> NumberEndingAt(int x, int y) {
    int value = 0, scale = 1;
    bool digits = false;
    for (; x >= 0; --x) {
      const int d = ViewCell(x, y) - kDigits;
      if (d < 0 || d > 9) break;
      value += d * scale;
      scale *= 10;
      digits = true;
    }
    if (!digits) return std::nullopt;
    return x >= 0 && ViewCell(x, y) == kDigits + 10 ? -value : value;
  }

  // The chip actor of stack k shows chips chips over the table point (x, y).
  static ::testing::AssertionResult StackShows(int k, int x, int y, int chips) {
    const uint32_t actor = 8 + static_cast<uint32_t>(k);
    const int32_t fx = ActorField(actor, GS::kActorFineX), fy = ActorField(actor, GS::kActorFineY);
    const int32_t sprite = ActorField(actor, GS::kActorSpriteBase);
    if ((ActorField(actor, GS::kActorFlags) & ActorFlag::kHidden) != 0 ||
        fx != kCameraFineX + 144 + x || fy != kCameraFineY + 48 + y ||
        sprite != kChipSprites - 4 + 4 * chips) {
      return ::testing::AssertionFailure()
             << "actor " << actor << " at (" << fx << ", " << fy << ") sprite " << sprite;
    }
    return ::testing::AssertionSuccess();
  }
  static bool StackHidden(int k) {
    return (ActorField(8 + static_cast<uint32_t>(k), GS::kActorFlags) & ActorFlag::kHidden) != 0;
  }
};

// The script's lesson: each step takes the chip off the spot it lies on and puts it on the next.
TEST_F(RouletteRoundTest, ScriptedBetsMoveTheOneChipFromSpotToSpotAnd255TakesItBack) {
  struct ScriptedBet {
    uint8_t selector;
    int spot, x, y;  // the spot and its place on the table
  };
  const ScriptedBet bets[] = {
      {10, 80, 176, 72},   {12, 1, 16, 36},     {20, 85, 256, 72},  {22, 61, 240, 48},
      {30, 10, 176, 0},    {35, 11, 192, 0},    {40, 60, 224, 48},  {45, 95, 432, 72},
      {50, 95, 432, 72},   {55, 144, 224, 156}, {60, 146, 64, 188}, {65, 147, 128, 188},
      {70, 150, 320, 188}, {75, 148, 192, 188},
  };
  SetByte(30, 15);
  SetByte(31, 0);
  for (const ScriptedBet& b : bets) {
    SCOPED_TRACE(testing::Message() << "byte 29 = " << int{b.selector});
    SetByte(29, b.selector);
    Run();
    EXPECT_EQ(Byte(30), 15);
    EXPECT_EQ(G().current_spot, b.spot);
    EXPECT_EQ(G().stacks_in_use, 1);
    EXPECT_EQ(G().stack_spot[9], b.spot);
    EXPECT_EQ(G().stack_chips[9], 1);
    EXPECT_EQ(G().spots[b.spot].stack, 9);
    EXPECT_TRUE(StackShows(9, b.x, b.y, 1));
    EXPECT_EQ(Coins(), 99);
    EXPECT_EQ(G().staked, 1);
  }
  EXPECT_EQ(G().spots[80].stack, -1);
  // Values without a bet leave the chip where it is.
  for (uint8_t selector : {0, 11, 13, 76, 254}) {
    SetByte(29, selector);
    Run();
    EXPECT_EQ(G().stacks_in_use, 1) << int{selector};
    EXPECT_EQ(G().stack_spot[9], 148) << int{selector};
    EXPECT_EQ(Coins(), 99) << int{selector};
  }
  SetByte(29, 255);
  Run();
  EXPECT_EQ(G().stacks_in_use, 0);
  EXPECT_EQ(G().spots[148].stack, -1);
  EXPECT_TRUE(
      std::all_of(G().stack_spot.begin(), G().stack_spot.end(), [](int32_t s) { return s == -1; }));
  EXPECT_TRUE(StackHidden(9));
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(G().staked, 0);
  EXPECT_EQ(Byte(31), 0) << "the scripted bet leaves byte 31 alone";
}

// Stacks 9 to 5 hold 1 to 5 chips on spots 30 to 34 (row y = 24, x = 48 + 16 j). Chips come off
// one spot's stack one by one: it keeps its place until it is empty, then the stacks below move
// up with their chips and their spots.
TEST_F(RouletteRoundTest, ChipsTakenOffAStackKeepItUntilEmptyThenTheLowerStacksMoveUp) {
  struct Case {
    int spot;
    std::array<int32_t, 10> spots_after, chips_after;
  };
  const Case cases[] = {
      {32, {-1, -1, -1, -1, -1, -1, 34, 33, 31, 30}, {0, 0, 0, 0, 0, 0, 5, 4, 2, 1}},
      {30, {-1, -1, -1, -1, -1, -1, 34, 33, 32, 31}, {0, 0, 0, 0, 0, 0, 5, 4, 3, 2}},
      {34, {-1, -1, -1, -1, -1, -1, 33, 32, 31, 30}, {0, 0, 0, 0, 0, 0, 4, 3, 2, 1}},
  };
  auto table_x = [](int spot) { return 48 + 16 * (spot - 25); };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "emptying spot " << c.spot);
    ResetRoulette();
    SetCoins(100);
    for (int i = 0; i < 5; ++i) Bet(30 + i, 1 + i);
    ASSERT_EQ(Coins(), 85);
    const int k = 9 - (c.spot - 30);
    const int chips = c.spot - 29;
    const std::array<int32_t, 10> spots_before = G().stack_spot;
    G().current_spot = c.spot;
    for (int left = chips - 1; left > 0; --left) {
      RemoveRouletteChip();
      EXPECT_EQ(G().stacks_in_use, 5);
      EXPECT_EQ(G().stack_spot, spots_before);
      EXPECT_EQ(G().stack_chips[k], left);
      EXPECT_TRUE(StackShows(k, table_x(c.spot), 24, left));
    }
    RemoveRouletteChip();
    EXPECT_EQ(G().stacks_in_use, 4);
    EXPECT_EQ(G().stack_spot, c.spots_after);
    EXPECT_EQ(G().stack_chips, c.chips_after);
    EXPECT_EQ(G().spots[c.spot].stack, -1);
    for (int i = 6; i < 10; ++i) {
      const int spot = c.spots_after[i];
      EXPECT_EQ(G().spots[spot].stack, i) << spot;
      EXPECT_TRUE(StackShows(i, table_x(spot), 24, c.chips_after[i]));
    }
    EXPECT_TRUE(StackHidden(5));
    EXPECT_EQ(Coins(), 85 + chips);
    EXPECT_EQ(G().staked, 15 - chips);
    // A chip on a moved stack joins it; a new spot takes the freed index.
    Bet(c.spots_after[6], 1);
    EXPECT_EQ(G().stack_chips[6], c.chips_after[6] + 1);
    Bet(40, 1);
    EXPECT_EQ(G().stacks_in_use, 5);
    EXPECT_EQ(G().stack_spot[5], 40);
  }
}

// Cancel while the marker shows takes one chip off the stack under it, nothing where none lies.
TEST_F(RouletteRoundTest, CancelTakesOneChipOffTheStackUnderTheMarker) {
  SetByte(30, 14);
  Run();
  ASSERT_EQ(Byte(30), 17);
  ASSERT_TRUE(
      Script(Keys({"down", "up", "return", "return", "return", "escape", "right", "escape"})));
  for (int i = 0; i < 250; ++i) Run();
  ASSERT_EQ(Byte(30), 17);
  EXPECT_EQ(G().current_spot, 96) << "right of spot 0";
  EXPECT_EQ(G().stacks_in_use, 1);
  EXPECT_EQ(G().stack_spot[9], 0);
  EXPECT_EQ(G().stack_chips[9], 2);
  EXPECT_TRUE(StackShows(9, 16, 108, 2));
  EXPECT_EQ(Coins(), 98);
  EXPECT_EQ(G().staked, 2);
  EXPECT_EQ(NumberEndingAt(17, 21), 98) << "the coins redrawn";
}

struct Chips {
  int spot, chips;
  bool wins = true;
};
struct ListedWin {
  int payout_class, chips;
};
struct SpinCase {
  int number;
  std::vector<Chips> bets;  // placed in this order: stacks 9, 8, ...
  std::vector<ListedWin> lines;
  int won, staked;
};

// The line of a win in view columns 11 (the frame's left border) to 24 (its right border).
std::array<uint16_t, 14> ExpectedLine(const ListedWin& w) {
  std::array<uint16_t, 14> line{};
  for (int i = 0; i < 14; ++i) line[i] = static_cast<uint16_t>(2176 + i);
  const int c = w.payout_class;
  for (int i = 0; i < 7; ++i) {
    line[1 + i] = static_cast<uint16_t>(i < kLabelLength[c] ? 2048 + kLabelStart[c] + i : 2130);
  }
  const int m = kMultiplier[c];
  line[8] = static_cast<uint16_t>(m >= 10 ? kDigits + m / 10 : kDigits + 11);
  line[9] = static_cast<uint16_t>(kDigits + m % 10);
  line[10] = 2129;
  line[11] = static_cast<uint16_t>(kDigits + w.chips);
  return line;
}

std::array<uint16_t, 14> ViewRow(int y) {
  std::array<uint16_t, 14> row{};
  for (int i = 0; i < 14; ++i) row[i] = MapCell(0, kViewX + 11 + i, kViewY + y);
  return row;
}

// The field map's own cells around the list, so that the list's restore shows.
uint16_t Underneath(int x, int y) {
  return static_cast<uint16_t>(3000 + 20 * y + x);
}

// Every payout class's line: number 5 wins on ten stacks of the classes 0 to 6, 9, 11 and 13,
// number 20 on the classes 7, 10, 12 and 14, number 30 on class 8 beside a losing chip on 0.
TEST_F(RouletteRoundTest, TheListOfWinsGetsALineEvery500MsThenTheTotal) {
  const SpinCase spins[] = {
      {5,
       {{74, 1}, {75, 2}, {4, 3}, {99, 4}, {5, 5}, {95, 6}, {143, 7}, {146, 8}, {148, 1}, {150, 2}},
       {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}, {6, 7}, {9, 8}, {11, 1}, {13, 2}},
       36 * 1 + 18 * 2 + 12 * 3 + 9 * 4 + 6 * 5 + 3 * 6 + 3 * 7 + 2 * 8 + 2 * 1 + 2 * 2,
       39},
      {20,
       {{144, 1}, {151, 2}, {149, 3}, {147, 4}},
       {{7, 1}, {10, 2}, {12, 3}, {14, 4}},
       3 * 1 + 2 * 2 + 2 * 3 + 2 * 4,
       10},
      {30, {{0, 1, false}, {145, 5}}, {{8, 5}}, 3 * 5, 6},
  };
  for (const SpinCase& spin : spins) {
    SCOPED_TRACE(testing::Message() << "number " << spin.number);
    for (int y = 0; y < 16; ++y) {
      for (int x = 9; x < 28; ++x) SetMapCell(0, kViewX + x, kViewY + y, Underneath(x, y));
    }
    ResetRoulette();
    SetCoins(100);
    for (uint32_t a = 8; a < 18; ++a) SetActorField(a, GS::kActorPattern, 0);
    for (const Chips& b : spin.bets) Bet(b.spot, b.chips);
    ASSERT_EQ(G().staked, spin.staked);
    G().winning_number = spin.number;

    const uint32_t t = 10000;
    SetByte(30, 20);
    RunAt(t);
    ASSERT_EQ(Byte(30), 45);
    EXPECT_EQ(G().won, spin.won);
    for (size_t i = 0; i < spin.bets.size(); ++i) {
      const uint32_t actor = 17 - static_cast<uint32_t>(i);
      EXPECT_EQ(ActorField(actor, GS::kActorPattern), spin.bets[i].wins ? 1 : 0) << actor;
    }
    RunAt(t);  // the frame
    EXPECT_EQ(Byte(30), 45);
    EXPECT_EQ(Byte(31), 45);
    for (int i = 0; i < 14; ++i) {
      EXPECT_EQ(ViewCell(11 + i, 1), 2160 + i);
      for (int r = 2; r <= 13; ++r) EXPECT_EQ(ViewCell(11 + i, r), 2176 + i) << r;
      EXPECT_EQ(ViewCell(11 + i, 14), 2192 + i);
    }
    const auto lines = static_cast<uint32_t>(spin.lines.size());
    for (uint32_t k = 0; k < lines; ++k) {
      const int row = 2 + static_cast<int>(k);
      RunAt(t + 500 * k + 499);
      EXPECT_EQ(ViewCell(12, row), 2177) << "line " << k << " before its 500 ms";
      RunAt(t + 500 * (k + 1));
      EXPECT_EQ(ViewRow(row), ExpectedLine(spin.lines[k])) << "line " << k;
      EXPECT_EQ(Byte(30), 45);
    }
    RunAt(t + 500 * lines + 499);
    EXPECT_EQ(Byte(30), 45);
    EXPECT_EQ(ViewCell(12, 13), 2177);
    RunAt(t + 500 * (lines + 1));
    EXPECT_EQ(Byte(30), 40);
    EXPECT_EQ(Byte(31), 40);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ViewCell(12 + i, 13), 2116 + i);
    // The total right after the label, ending where the payout counts it down, and no other
    // figure in the line.
    EXPECT_EQ(NumberEndingAt(19, 13), spin.won);
    for (int x = 20; x <= 24; ++x) EXPECT_EQ(ViewCell(x, 13), 2176 + x - 11) << x;
    // The numbers redrawn: staked, won and their difference.
    EXPECT_EQ(NumberEndingAt(28, 18), spin.staked);
    EXPECT_EQ(NumberEndingAt(28, 19), spin.won);
    EXPECT_EQ(NumberEndingAt(28, 21), spin.won - spin.staked);
    // The payout counts the total down in its place and leaves the label whole.
    SetByte(30, 50);
    uint32_t paid_at = t + 500 * (lines + 1);
    while (Byte(30) == 50 && paid_at < t + 100000) RunAt(paid_at += 51);
    EXPECT_EQ(Byte(30), 90);
    EXPECT_EQ(NumberEndingAt(19, 13), 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ViewCell(12 + i, 13), 2116 + i);
    for (int x = 20; x <= 24; ++x) EXPECT_EQ(ViewCell(x, 13), 2176 + x - 11) << x;

    SetByte(30, 100);
    Run();
    EXPECT_EQ(Byte(30), 120);
    EXPECT_EQ(Byte(31), 120);
    for (int y = 0; y < 16; ++y) {
      for (int x = 9; x < 28; ++x) EXPECT_EQ(ViewCell(x, y), Underneath(x, y)) << x << ", " << y;
    }
  }
}

// 36 chips won on 0 with 9990 coins: one coin each time more than 50 ms have passed, up to 9999
// coins while the count still to pay runs down to 0; more than 1000 ms later the list goes.
TEST_F(RouletteRoundTest, TheWinIsPaidOneCoinEvery50MsAndTheTableClearsAfter1000Ms) {
  Bet(0, 1);
  SetCoins(9990);
  G().winning_number = 0;
  SetByte(30, 20);
  Run();
  ASSERT_EQ(Byte(30), 45);
  SetByte(30, 40);
  Run();
  EXPECT_EQ(Byte(28), 1);
  EXPECT_EQ(Byte(30), 41);
  Run();
  ASSERT_EQ(Byte(30), 50);
  EXPECT_EQ(Byte(31), 50);
  uint32_t t = 10000;  // the first coin
  RunAt(t);
  ASSERT_EQ(G().still_to_pay, 35);
  EXPECT_EQ(Coins(), 9991);
  for (int paid = 2; paid <= 36; ++paid) {
    SCOPED_TRACE(testing::Message() << "coin " << paid);
    RunAt(t + 50);
    EXPECT_EQ(G().still_to_pay, 37 - paid);
    EXPECT_EQ(Byte(30), 50);
    t += 51;
    RunAt(t);
    EXPECT_EQ(G().still_to_pay, 36 - paid);
    EXPECT_EQ(NumberEndingAt(19, 13), 36 - paid);
    EXPECT_EQ(Coins(), std::min(9990 + paid, 9999));
    EXPECT_EQ(NumberEndingAt(17, 21), std::min(9990 + paid, 9999));
    EXPECT_EQ(Byte(30), paid < 36 ? 50 : 90);
    EXPECT_EQ(Byte(31), paid < 36 ? 50 : 90);
  }
  RunAt(t + 1000);
  EXPECT_EQ(Byte(30), 90);
  RunAt(t + 1001);
  EXPECT_EQ(Byte(30), 100);
  EXPECT_EQ(Byte(31), 100);
}

}  // namespace
}  // namespace zr3
