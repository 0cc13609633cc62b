// Roulette: the 153 spots and their neighbours, the chips, what a spin wins, the wheel's pocket
// and turned picture, the slide's clipping, and a whole spin by keys.
#include "effects/games/roulette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "effects/games/card_table.h"
#include "effects/games/roulette_wheel.h"
#include "engine/game_mode.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "field/view/overlay.h"
#include "tests/effects/games/casino_table.h"
#include "tests/support/pages.h"

namespace zr3 {
namespace {

using GS = GameState;

// Drives the roulette game as a script does: the test puts a state in script byte 30, Run performs
// one step, and the next state is read back from the same byte. Other tests skip the states and
// call the chip, payout, wheel and drawing functions directly on the global Roulette and Wheel.
// SetUp has already run state 10, so a game exists, with 100 coins and actors 0 to 19 hidden.
// Stack k of the chips is shown by actor 8 + k, so the hidden flags and sprite bases set here are
// what the chip test measures against.
class RouletteTest : public CasinoTest {
 protected:
  void SetUp() override {
    CasinoTest::SetUp();
    for (uint32_t k = 0; k < 20; ++k) SetActorField(k, GS::kActorFlags, ActorFlag::kHidden);
    SetActorField(8, GS::kActorSpriteBase, 400);
    SetCoins(100);
    SetByte(30, 10);
    Run();
  }
  void Run() { Step(RunScriptFxRoulette); }
  // Dereferences the global game, so it may be used only while one exists; state 255 leaves
  // Roulette null.
  static RouletteGame& G() { return *Roulette; }
  // The first count entries of the spot are its numbers. They are sorted so that the expected
  // lists do not depend on the order in which the table stores them.
  static std::vector<int> Numbers(int spot) {
    const RouletteSpot& s = G().spots[spot];
    std::vector<int> n(s.numbers.begin(), s.numbers.begin() + s.count);
    std::sort(n.begin(), n.end());
    return n;
  }
  // PlaceRouletteChip stakes on current_spot, so the marker is moved first. A refused chip raises
  // no error here; callers find out from the stacks and the coins.
  static void Bet(int spot, int chips) {
    G().current_spot = spot;
    for (int i = 0; i < chips; ++i) PlaceRouletteChip();
  }
};

struct SpotCase {
  int spot;
  std::vector<int> numbers;
  int payout_class;
};

TEST_F(RouletteTest, EverySpotCoversItsNumbersAndPays36OverTheirCount) {
  // The spots run in rows of 23, starting at 2, 25, 49, 72, 96 and 119. Even steps from a start
  // lie on one column of the table, odd steps between two: 25 is {3}, 26 is {3, 6}, and 25 + 22 =
  // 47 is {36}. Spots 48, 95 and 142 are the twelve-number rows, 143 to 145 the dozens, and 37
  // stands for 00.
  const SpotCase cases[] = {
      {0, {0}, 0},
      {1, {37}, 0},
      {2, {1, 2, 3}, 2},
      {3, {1, 2, 3, 4, 5, 6}, 4},
      {24, {34, 35, 36}, 2},
      {25, {3}, 0},
      {26, {3, 6}, 1},
      {47, {36}, 0},
      {48, {3, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 36}, 5},
      {49, {2, 3}, 1},
      {50, {2, 3, 5, 6}, 3},
      {72, {2}, 0},
      {95, {2, 5, 8, 11, 14, 17, 20, 23, 26, 29, 32, 35}, 5},
      {96, {1, 2}, 1},
      {97, {1, 2, 4, 5}, 3},
      {119, {1}, 0},
      {140, {31, 34}, 1},
      {141, {34}, 0},
      {142, {1, 4, 7, 10, 13, 16, 19, 22, 25, 28, 31, 34}, 5},
      {143, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 6},
      {145, {25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36}, 8},
      {148, {1, 3, 5, 7, 9, 12, 14, 16, 18, 19, 21, 23, 25, 27, 30, 32, 34, 36}, 11},
      {152, {}, 13},
  };
  for (const SpotCase& c : cases) {
    EXPECT_EQ(Numbers(c.spot), c.numbers) << c.spot;
    EXPECT_EQ(G().spots[c.spot].payout_class, c.payout_class) << c.spot;
  }
  // A multiset, so that a number with two spots of its own shows up as a difference instead of
  // merging.
  std::multiset<int> straight;
  // The last spot, 152, spins the wheel and covers no number, so it is left out: the product below
  // would be 0.
  for (int s = 0; s < kRouletteSpots - 1; ++s) {
    const RouletteSpot& spot = G().spots[s];
    ASSERT_GT(spot.count, 0) << s;
    // The multiplier includes the stake: 36 x 1 for one number, 9 x 4 for a corner, 3 x 12 for a
    // dozen, 2 x 18 for an even-money spot.
    EXPECT_EQ(G().multipliers[spot.payout_class] * spot.count, 36) << s;
    if (spot.count == 1) straight.insert(spot.numbers[0]);
  }
  std::multiset<int> all;
  for (int n = 0; n <= 37; ++n) all.insert(n);
  EXPECT_EQ(straight, all) << "every number once on a spot of its own";
  // The even-money spots: 1-18, even, red, black, odd, 19-36 in their classes.
  const int classes[6] = {9, 14, 11, 12, 13, 10};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(G().spots[146 + k].count, 18) << k;
    EXPECT_EQ(G().spots[146 + k].payout_class, classes[k]) << k;
  }
  EXPECT_EQ(Numbers(147).front(), 2);
  EXPECT_EQ(Numbers(150).front(), 1);
}

// The first spot whose rectangle, shifted to the table at (144, 48), holds the point.
int SpotAt(int x, int y) {
  for (int s = 0; s < kRouletteSpots; ++s) {
    const RouletteSpot& spot = Roulette->spots[s];
    // The right and lower edges are outside: table column 415 is still spot 24, column 416 is
    // already spot 48. Where rectangles overlap, the lower spot number wins.
    if (x - 144 >= spot.x1 && x - 144 < spot.x2 && y - 48 >= spot.y1 && y - 48 < spot.y2) return s;
  }
  return -1;
}

TEST_F(RouletteTest, HitRectanglesFollowTheTableWithItsExceptions) {
  struct Hit {
    int x, y, spot;  // table pixels
  };
  // Mostly pairs on either side of an edge. Row 71 belongs to 00 and row 72 to 0; at column 48,
  // row 87 is spot 72 and row 88 is spot 96. The spin spot lies left of the table's origin, hence
  // the negative columns.
  const Hit hits[] = {
      {16, 108, 0},    {0, 72, 0},      {31, 143, 0},   {16, 71, 1},     {48, 0, 2},
      {32, 0, 2},      {400, 0, 24},    {415, 0, 24},   {416, 0, 48},    {447, 143, 142},
      {48, 36, 49},    {48, 56, 72},    {48, 87, 72},   {48, 88, 96},    {48, 107, 96},
      {64, 108, 120},  {64, 143, 120},  {32, 144, 143}, {415, 175, 145}, {32, 176, 146},
      {415, 207, 151}, {-48, 176, 152}, {15, 207, 152}, {16, 208, -1},   {-49, 190, -1},
  };
  for (const Hit& h : hits) EXPECT_EQ(SpotAt(h.x + 144, h.y + 48), h.spot) << h.x << ", " << h.y;
}

TEST_F(RouletteTest, NeighboursLeadRoundTheTable) {
  struct Move {
    int spot;
    std::array<int32_t, 4> right_left_up_down;
  };
  // The moves wrap round, as from 48 right to 1 and from 1 left to 48, but are not all reversible:
  // left from 72 leads to 0, while right from 0 leads to 96.
  const Move moves[] = {
      {2, {3, 1, 146, 25}},        {24, {48, 23, 151, 47}},     {25, {26, 1, 2, 49}},
      {71, {95, 70, 47, 94}},      {72, {73, 0, 49, 96}},       {119, {120, 0, 96, 143}},
      {126, {127, 125, 103, 144}}, {141, {142, 140, 118, 145}}, {48, {1, 47, 142, 95}},
      {144, {145, 143, 130, 148}}, {146, {147, 152, 143, 3}},   {151, {152, 150, 145, 23}},
      {0, {96, 142, 1, 152}},      {1, {49, 48, 152, 0}},       {152, {146, 151, 0, 1}},
  };
  for (const Move& m : moves) EXPECT_EQ(G().neighbours[m.spot], m.right_left_up_down) << m.spot;
  // A neighbour becomes the next current_spot and so an index into spots; one out of range would
  // read past the table.
  for (const auto& n : G().neighbours) {
    for (int32_t s : n) EXPECT_TRUE(s >= 0 && s < kRouletteSpots);
  }
}

TEST_F(RouletteTest, ChipsAreRefusedPastTenStacksEightChipsAndTheCoins) {
  // Stacks fill from index 9 downwards, so spot s gets index 11 - s: spot 2 has 9, spot 6 has 5
  // and spot 11 has 0.
  for (int s = 2; s < 12; ++s) Bet(s, 1);
  EXPECT_EQ(G().stacks_in_use, 10);
  Bet(12, 1);  // an eleventh stack
  EXPECT_EQ(G().stacks_in_use, 10);
  EXPECT_EQ(G().spots[12].stack, -1);
  EXPECT_EQ(Coins(), 90);
  // Eight chips are tried on a stack that holds one. Seven fit and the eighth is refused without
  // taking a coin: 90 - 7 = 83 coins, 10 + 7 = 17 staked.
  Bet(2, 8);  // the first stack, index 9, takes 7 more
  EXPECT_EQ(G().stack_chips[9], 8);
  EXPECT_EQ(Coins(), 83);
  EXPECT_EQ(G().staked, 17);

  // Removing the last chip of a middle stack (index 5, spot 6) moves the lower ones up.
  G().current_spot = 6;
  // The chip's coin comes back, 83 to 84. Spots 7 to 11 move from indices 4 to 0 up to 5 to 1,
  // which keeps the stacks in use together at the top and leaves index 0 free.
  RemoveRouletteChip();
  EXPECT_EQ(G().stacks_in_use, 9);
  EXPECT_EQ(Coins(), 84);
  const std::array<int32_t, 10> spots = {-1, 11, 10, 9, 8, 7, 5, 4, 3, 2};
  EXPECT_EQ(G().stack_spot, spots);
  // Starts at 1 because the free entry 0 holds -1, which cannot index spots. The stack's spot and
  // the spot's stack must name each other, and the actor must have moved along with them.
  for (int k = 1; k < 10; ++k) {
    EXPECT_EQ(G().spots[spots[k]].stack, k);
    EXPECT_EQ(ActorField(8 + k, GS::kActorFineX) - 144, G().spots[spots[k]].x) << k;
    EXPECT_EQ(ActorField(8 + k, GS::kActorFlags) & ActorFlag::kHidden, 0) << k;
  }
  EXPECT_NE(ActorField(8, GS::kActorFlags) & ActorFlag::kHidden, 0);
  // Four sprites per chip from the base of 400: one chip gives 400, eight give 428.
  EXPECT_EQ(ActorField(17, GS::kActorSpriteBase), 400 - 4 + 4 * 8);

  // With nine stacks in use there is room for another, so the refusal can come only from the lack
  // of coins.
  SetCoins(0);
  Bet(30, 1);
  EXPECT_EQ(G().spots[30].stack, -1);
  EXPECT_EQ(Coins(), 0);
}

TEST_F(RouletteTest, ASpinWinsTheMultiplierTimesTheChipsOfEveryWinningSpot) {
  struct SpinCase {
    int number;
    int won;
  };
  // 37 hits the two chips on 00. 5 is in the corner and red, 27 + 2 = 29; 6 is in the corner but
  // black; 4 and 0 hit nothing.
  const SpinCase cases[] = {{37, 36 * 2}, {5, 9 * 3 + 2}, {6, 9 * 3}, {4, 0}, {0, 0}};
  for (const SpinCase& c : cases) {
    // Clears the chips of the case before, which would otherwise add to this one's winnings. Five
    // cases of six chips need at most 30 of the 100 coins.
    ResetRoulette();
    Bet(1, 2);    // 00
    Bet(50, 3);   // corner 2, 3, 5, 6
    Bet(148, 1);  // red
    G().winning_number = c.number;
    // The return value is the next state: 45 leads to the payout, 40 is the loss.
    EXPECT_EQ(EvaluateRouletteSpin(), c.won > 0 ? 45 : 40) << c.number;
    EXPECT_EQ(G().won, c.won) << c.number;
    EXPECT_EQ(G().still_to_pay, c.won) << c.number;
  }
}

TEST_F(RouletteTest, ThePocketIsReadFromTheBallsAngleOnTheWheel) {
  struct PocketCase {
    float ball, wheel;
    int number;
  };
  // What counts is the ball's angle less the wheel's. A difference of 0 opens the pocket of 1, and
  // anything just below 0 wraps to the last pocket, 37. The first pocket ends between 9.48 and
  // 9.49 degrees, slightly past an even share of 360 / 38 = 9.474.
  const PocketCase cases[] = {
      {100.0f, 100.0f, 1}, {99.99f, 100.0f, 37}, {10.0f, 0.0f, 13}, {180.0f, 0.0f, 0},
      {0.0f, 1.0f, 37},    {359.0f, 0.0f, 37},   {9.48f, 0.0f, 1},  {9.49f, 0.0f, 13},
  };
  for (const PocketCase& c : cases) {
    Wheel.ball_angle = c.ball;
    Wheel.angle = c.wheel;
    EXPECT_EQ(RouletteResult(), c.number) << c.ball << " " << c.wheel;
    EXPECT_EQ(Byte(24), c.number);
  }
}

TEST_F(RouletteTest, TheWheelStopsAfter161SingleStepsAndTheBallSlowsByUpTo11Tenths) {
  ResetRouletteWheel();
  SetByte(30, 70);
  int steps = 0;
  // The limit of 1000 steps ends the loop if the wheel fails to stop; the step count below then
  // reports it.
  while (Byte(30) == 70 && steps < 1000) {
    const float v = Wheel.ball_speed;
    StepRouletteWheel();
    StepRouletteBall();
    ++steps;
    EXPECT_GE(v - Wheel.ball_speed, 0.0f);
    // The small allowance covers single-precision rounding in the subtraction.
    EXPECT_LE(v - Wheel.ball_speed, 1.1f + 1e-5f);
  }
  // 48 less 0.3 in single precision leaves 0.00007 after 160 steps.
  EXPECT_EQ(steps, 161);
  EXPECT_EQ(Byte(30), 54);
  EXPECT_EQ(Wheel.speed, 0.0f);
}

// The wheel picture with pixel (x, y) of value 17 + (x + 3 y) % 200.
void FillWheelChips() {
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      // The 256 x 256 picture is stored as 16 x 16 chips of 256 bytes each, from chip 1024 on, so
      // neighbouring picture columns can lie in different chips.
      uint8_t* chip = Chip + size_t(1024 + 16 * row + col) * 256;
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          // The values run from 17 to 216: they fit a byte and cannot be mistaken for 16, the
          // value expected outside the picture.
          chip[16 * y + x] = static_cast<uint8_t>(17 + (16 * col + x + 3 * (16 * row + y)) % 200);
        }
      }
    }
  }
}

TEST_F(RouletteTest, TheTurnedWheelReadsThePictureRoundItsCentre) {
  FillWheelChips();
  BuildRoulettePictures();
  for (float w : {0.0f, 90.0f, 33.0f}) {
    TurnRouletteWheel(w);
    // The factor is 3.14 / 180, not pi / 180, so 90 degrees falls just short of a quarter turn:
    // the cosine below becomes 52 instead of 0. A more exact pi would shift pixels.
    const double a = -static_cast<double>(w) * 0.017444444444444446;
    const int64_t c = static_cast<int32_t>(65536 * std::cos(a));
    const int64_t s = static_cast<int32_t>(65536 * std::sin(a));
    for (auto [i, j] : {std::pair{0, 0}, {255, 0}, {0, 255}, {128, 128}, {17, 200}, {255, 255}}) {
      // Source position in 16.16 fixed point, turned about (128, 128): for i = j = 128 the sine
      // and cosine terms cancel and 128 x 65536 = 8388608 remains.
      const auto u = static_cast<uint32_t>(128 * (65536 + s) - 128 * c + i * c - j * s);
      const auto v = static_cast<uint32_t>(8388608 - 128 * s - 128 * c + i * s + j * c);
      const uint32_t col = u >> 16, row = v >> 16;
      // Positions left of or above the picture are negative and become large when unsigned, so the
      // one comparison with 256 catches both sides.
      const int want = col < 256 && row < 256 ? 17 + (col + 3 * row) % 200 : 16;
      EXPECT_EQ(BuffWork[0x20000 + j * 256 + i], want) << w << ": " << i << ", " << j;
    }
  }
  // Unturned, the picture is itself.
  TurnRouletteWheel(0.0f);
  // With cosine 65536 and sine 0 the source position is (i, j) itself, so all 65,536 bytes must
  // match.
  EXPECT_TRUE(std::equal(BuffWork, BuffWork + 0x10000, BuffWork + 0x20000));
}

TEST_F(RouletteTest, TheSlideDrawsNothingLeftOfColumn32OrBelowRow367) {
  std::fill_n(BuffWork + 0x30000, 0x10000, uint8_t{50});
  FillSurface(1, [](int, int) { return uint8_t{0}; });
  // With no speed the slide stays at (0, 200), where the picture would cover columns 0 to 255 and
  // rows 200 to 455. Columns 31 and 32 and rows 367 and 368 therefore test the clipping, column
  // 256 and row 199 the picture's own edges.
  Wheel.sliding_in = 0;
  Wheel.slide_speed = 0.0f;
  Wheel.x = 0.0f;
  Wheel.y = 200.0f;
  DrawRouletteSlide();
  const Page page = SurfacePage(1);
  EXPECT_EQ(PageAt(page, 31, 250), 0);
  EXPECT_EQ(PageAt(page, 32, 250), 50);
  EXPECT_EQ(PageAt(page, 255, 200), 50);
  EXPECT_EQ(PageAt(page, 256, 200), 0);
  EXPECT_EQ(PageAt(page, 100, 367), 50);
  EXPECT_EQ(PageAt(page, 100, 368), 0);
  EXPECT_EQ(PageAt(page, 100, 199), 0);
}

TEST_F(RouletteTest, StepsWithoutAGameDoNothingAndASecondStartReplacesTheGame) {
  SetByte(30, 10);
  Run();
  ASSERT_NE(Roulette, nullptr);
  SetByte(30, 255);
  Run();
  EXPECT_EQ(Roulette, nullptr);
  EXPECT_EQ(GetGameMode(), 1u);
  // With no game each state must be left as it stands; a changed byte would mean that a step ran
  // on the null game.
  for (uint8_t s : {14, 15, 17, 20, 25, 40, 45, 50, 54, 55, 59, 60, 70, 80, 90, 100, 120, 254}) {
    SetByte(30, s);
    Run();
    EXPECT_EQ(Byte(30), s);
  }
  EXPECT_EQ(Roulette, nullptr);
}

// A spin by keys: the first key shows the marker (down to the spin spot, up to 0 again), a chip on
// 0, down to the spin spot and spin: the wheel in, round and out, and the payout of whatever the
// pocket gives.
TEST_F(RouletteTest, ASpinByKeysStakesAChipAndPaysWhatItWins) {
  SetByte(30, 14);
  Run();
  ASSERT_EQ(Byte(30), 17);
  ASSERT_TRUE(Script(Keys({"down", "up", "return", "down", "return"})));
  for (int i = 0; i < 200 && Byte(30) == 17; ++i) Run();
  ASSERT_EQ(Byte(30), 25);
  EXPECT_EQ(Coins(), 99);
  EXPECT_EQ(G().staked, 1);
  EXPECT_EQ(G().current_spot, kSpinSpot);
  int steps = 0;
  while (Byte(30) != 20 && steps++ < 5000) {
    Run();
    if (OverlayCallback != nullptr) OverlayCallback();
  }
  ASSERT_EQ(Byte(30), 20);
  const int number = Byte(24);
  // The pocket is not fixed by the test, so the expected payout follows from it: 36 for the chip
  // on 0, otherwise nothing.
  const int won = number == 0 ? 36 : 0;
  for (steps = 0; steps < 5000 && Byte(30) != 120; ++steps) Run();
  EXPECT_EQ(Byte(30), 120);
  EXPECT_EQ(Coins(), 99 + won) << "pocket " << number;
  EXPECT_EQ(Byte(28), won > 0 ? 1 : 0);
  SetByte(30, 254);
  Run();
  Run();
  EXPECT_EQ(Roulette, nullptr);
  EXPECT_EQ(Byte(31), 0);
}

// The spin spot pressed with no chip down: the button shows pressed (cells 296 to 299 over 312 to
// 315 at map cells (38, 13) to (41, 14)) and the game waits in state 250 for the script; a new
// spin puts the button back (264 to 267 over 280 to 283).
TEST_F(RouletteTest, SpinWithNoChipDownWaitsForTheScript) {
  auto button = [](uint16_t top, uint16_t bottom) {
    for (int i = 0; i < 4; ++i) {
      if (MapCell(0, 38 + i, 13) != top + i || MapCell(0, 38 + i, 14) != bottom + i) return false;
    }
    return true;
  };
  SetByte(30, 14);
  Run();
  ASSERT_EQ(Byte(30), 17);
  EXPECT_TRUE(button(264, 280));
  ASSERT_TRUE(Script(Keys({"down", "return"})));
  for (int i = 0; i < 200 && Byte(30) == 17; ++i) Run();
  // The spin key leads to state 25 even without a chip; the step after it finds nothing staked and
  // goes to 250.
  ASSERT_EQ(Byte(30), 25);
  EXPECT_TRUE(button(296, 312));
  Run();
  EXPECT_EQ(Byte(30), 250);
  EXPECT_EQ(Byte(31), 250);
  // A second step shows that 250 holds until the script itself sets another state.
  Run();
  EXPECT_EQ(Byte(30), 250);
  EXPECT_EQ(Coins(), 100);
  SetByte(30, 14);
  Run();
  EXPECT_EQ(Byte(30), 17);
  EXPECT_TRUE(button(264, 280));
}

class RouletteSoundTest : public CasinoSoundTest {
 protected:
  void SetUp() override {
    CasinoSoundTest::SetUp();
    SetCoins(100);
    SetByte(30, 10);
    Run();
  }
  void TearDown() override {
    // The game is global and would outlast the test, so it is dropped before the base class undoes
    // its own set-up.
    Roulette.reset();
    CasinoSoundTest::TearDown();
  }
  void Run() { Step(RunScriptFxRoulette); }
};

// The wheel's sound 76 and the coin's 77 are only loaded at the start; 76 sounds with the spin
// and stops once the ball has stopped; 77 sounds for each coin paid.
TEST_F(RouletteSoundTest, TheWheelSoundsFromTheSpinUntilTheBallStopsAndEachCoinSounds) {
  EXPECT_EQ(Sounding(), std::vector<int>{});
  SetByte(30, 60);
  Run();
  ASSERT_EQ(Byte(30), 70);
  Wheel.ball_speed = 1.0f;
  StepRouletteBall();
  EXPECT_EQ(Sounding(), std::vector<int>{76});
  SetByte(30, 60);
  Run();
  // A ball already at rest when its step runs is what ends sound 76; the step above, begun at
  // speed 1, left it sounding.
  Wheel.ball_speed = 0.0f;
  StepRouletteBall();
  EXPECT_EQ(Sounding(), std::vector<int>{});
  Roulette->still_to_pay = 2;
  SetByte(30, 50);
  Run();
  EXPECT_EQ(Sounding(), std::vector<int>{77});
}

// Spot 0 wins: the winnings list, then one coin every 50 ms until all 36 are paid.
TEST_F(RouletteTest, AWinIsListedAndPaidCoinByCoin) {
  // The stake takes one coin, leaving 99. The 36 paid are added to that, so the end is 135.
  Bet(0, 1);
  G().winning_number = 0;
  SetByte(30, 20);
  Run();
  ASSERT_EQ(Byte(30), 45);
  for (int i = 0; i < 500 && Byte(30) != 120; ++i) Run();
  EXPECT_EQ(Byte(30), 120);
  EXPECT_EQ(Coins(), 99 + 36);
  EXPECT_EQ(G().still_to_pay, 0);
}

}  // namespace
}  // namespace zr3
