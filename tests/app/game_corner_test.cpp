// A new game on the sample data set: the hero walks to the host of the game corner at the east
// end of the village street, takes the 100 coins he gives and goes in; there he plays a hand of
// blackjack for 10 coins, or a game of poker, with the coins before and after.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using GS = GameState;

constexpr uint8_t kCardWhite = 40;  // the cards' face colour in the corner's chip set

struct Seen {
  int most_card_pixels = 0;  // in one frame of the game corner
  int hands = 0;             // bets taken
  int wins = 0;              // payouts
  uint8_t state = 0;
};
Seen Frames;

void KeepFrame(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 2) return;
  const int cards = testing::CountInView(frame, kCardWhite, {0, 0, 640, 480}).all;
  if (cards > Frames.most_card_pixels) Frames.most_card_pixels = cards;
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 31);
  if (state == 80 && Frames.state < 80) ++Frames.hands;
  if (state == 130 && Frames.state != 130) ++Frames.wins;
  Frames.state = state;
}

// New game; a step down to the lowest row of the street, right to its east end, up into the
// host, who asks at once: yes, his coins, and yes to the card room; in the corner, down the
// walkway to the blackjack dealer and talk: yes; no more cards; the result; no further hand (each
// answer pressed twice, as a first press may only show the message whole).
std::string Keys() {
  return testing::Keys({"down", "return"}, 10000) +
         "30000 key-down down\n30060 key-up down\n"
         "30500 key-down right\n34000 key-up right\n"
         "34500 key-down up\n35500 key-up up\n"
         "36000 key-down return\n36040 key-up return\n"
         "37500 key-down return\n37540 key-up return\n"
         "39000 key-down return\n39040 key-up return\n"
         "43000 key-down down\n45500 key-up down\n"
         "47000 key-down return\n47040 key-up return\n"
         "50000 key-down return\n50040 key-up return\n"
         "51500 key-down return\n51540 key-up return\n"
         "60000 key-down escape\n60040 key-up escape\n"
         "61500 key-down escape\n61540 key-up escape\n"
         "68000 key-down return\n68040 key-up return\n"
         "69500 key-down return\n69540 key-up return\n"
         "71500 key-down escape\n71540 key-up escape\n"
         "73000 key-down escape\n73040 key-up escape\n"
         "80000 key-up f1\n";
}

// The same way in; up the walkway into the poker dealer: yes, and his instructions; Enter marks
// the first card and Escape exchanges it; then Escape every second: the player stands on every
// later pass, the showdown's words close, no further deal, the farewell closes.
std::string PokerKeys() {
  std::string keys = testing::Keys({"down", "return"}, 10000) +
                     "30000 key-down down\n30060 key-up down\n"
                     "30500 key-down right\n34000 key-up right\n"
                     "34500 key-down up\n35500 key-up up\n"
                     "36000 key-down return\n36040 key-up return\n"
                     "37500 key-down return\n37540 key-up return\n"
                     "39000 key-down return\n39040 key-up return\n"
                     "43000 key-down up\n45500 key-up up\n"
                     "47000 key-down return\n47040 key-up return\n"
                     "48500 key-down return\n48540 key-up return\n"
                     "60000 key-down return\n60040 key-up return\n";
  for (int t = 62000; t < 112000; t += 1000) {
    keys += std::to_string(t) + " key-down escape\n" + std::to_string(t + 40) + " key-up escape\n";
  }
  return keys + "117000 key-up f1\n";
}

struct PokerSeen {
  int pot = -1;    // at the showdown
  int place = -1;  // the player's
  int exchanges = -1;
};
PokerSeen Poker;

void KeepPoker(const PresentRecord&) {
  if (CurrentState.U8(GS::kEventFlags + 31) != 175) return;
  Poker.pot = 0;
  for (int h = 0; h < 4; ++h) Poker.pot += CurrentState.U8(GS::kEventFlags + 24 + h);
  Poker.place = CurrentState.U8(GS::kEventFlags + 15);
  Poker.exchanges = CurrentState.U8(GS::kEventFlags + 23);
}

class GameCornerTest : public testing::SamplePlayTest {};

TEST_F(GameCornerTest, ThePokerDealerPlaysAGameAndPaysThePotToTheBestHand) {
  Poker = {};
  EXPECT_EQ(Play(PokerKeys(), "", KeepPoker), 0);
  EXPECT_EQ(CurrentState.U8(GS::kEventFlags + 31), 255) << "the game was played to its end";
  EXPECT_EQ(Poker.exchanges, 1);
  EXPECT_GE(Poker.pot, 2);
  EXPECT_EQ(CurrentState.I32(GS::kCasinoCoins), 98 + (Poker.place == 1 ? Poker.pot : 0))
      << "place " << Poker.place << ", pot " << Poker.pot;
}

TEST_F(GameCornerTest, TheHostGivesCoinsAndTheBlackjackDealerPlaysForThem) {
  Frames = {};
  EXPECT_EQ(Play(Keys(), "", KeepFrame), 0);
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 2u);
  EXPECT_GE(Frames.hands, 1);
  // Two cards a side, each 64 x 96 pixels less the overlap: much of the view is card faces.
  EXPECT_GT(Frames.most_card_pixels, 4 * 32 * 96 / 2);
  // Each hand took 10 of the host's 100 coins, each win paid 20.
  EXPECT_EQ(CurrentState.I32(GS::kCasinoCoins), 100 - 10 * Frames.hands + 20 * Frames.wins)
      << Frames.hands << " hands, " << Frames.wins << " won";
}

// The same way to the host: yes, and his coins, but no to the card room and so to the roulette
// room; up into the croupier: yes, and his instructions; the first key shows the marker (down to
// the spin button, up to 0 again), Enter puts a chip on 0, down to the spin button and Enter spins;
// then Escape every second: no further spin, not back to the village.
std::string RouletteKeys() {
  std::string keys = testing::Keys({"down", "return"}, 10000) +
                     "30000 key-down down\n30060 key-up down\n"
                     "30500 key-down right\n34000 key-up right\n"
                     "34500 key-down up\n35500 key-up up\n"
                     "36000 key-down return\n36040 key-up return\n"
                     "37500 key-down return\n37540 key-up return\n"
                     "39000 key-down escape\n39040 key-up escape\n"
                     "44000 key-down up\n44300 key-up up\n"
                     "48000 key-down return\n48040 key-up return\n"
                     "49500 key-down return\n49540 key-up return\n"
                     "51000 key-down return\n51040 key-up return\n";
  int t = 53000;
  for (const char* key : {"down", "up", "return", "down", "return"}) {
    keys += std::to_string(t) + " key-down " + key + "\n" + std::to_string(t + 40) + " key-up " +
            key + "\n";
    t += 500;
  }
  for (t = 70000; t < 100000; t += 1000) {
    keys += std::to_string(t) + " key-down escape\n" + std::to_string(t + 40) + " key-up escape\n";
  }
  return keys + "105000 key-up f1\n";
}

struct RouletteSeen {
  int coins_staked = -1;  // while the wheel turns
  int pocket = -1;
  int wheel_frames = 0;  // frames with the wheel's wood in the view
};
RouletteSeen Spin;

void KeepRoulette(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 3) return;
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 30);
  if (state == 70) {
    Spin.coins_staked = CurrentState.I32(GS::kCasinoCoins);
    constexpr uint8_t kWood = 43;  // the wheel's hub in the roulette room's chip set
    if (testing::CountInView(frame, kWood, {0, 0, 640, 480}).all > 1000) ++Spin.wheel_frames;
  }
  if (state == 120) Spin.pocket = CurrentState.U8(GS::kEventFlags + 24);
}

TEST_F(GameCornerTest, TheCroupierSpinsTheWheelForAChipOnZero) {
  Spin = {};
  EXPECT_EQ(Play(RouletteKeys(), "", KeepRoulette), 0);
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 3u);
  EXPECT_EQ(Spin.coins_staked, 99);
  EXPECT_GT(Spin.wheel_frames, 50);
  ASSERT_GE(Spin.pocket, 0);
  EXPECT_EQ(CurrentState.I32(GS::kCasinoCoins), 99 + (Spin.pocket == 0 ? 36 : 0))
      << "pocket " << Spin.pocket;
  EXPECT_EQ(CurrentState.U8(GS::kEventFlags + 31), 0) << "the game was left";
}

}  // namespace
}  // namespace zr3
