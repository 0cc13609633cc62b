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
  int coins_in_game = -1;    // after the bet was taken
};
Seen Frames;

void KeepFrame(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 2) return;
  const int cards = testing::CountInView(frame, kCardWhite, {0, 0, 640, 480}).all;
  if (cards > Frames.most_card_pixels) Frames.most_card_pixels = cards;
  if (CurrentState.U8(GS::kEventFlags + 31) == 80) {
    Frames.coins_in_game = CurrentState.I32(GS::kCasinoCoins);
  }
}

// New game; a step down to the lowest row of the street, right to its east end, up into the
// host, who asks at once: yes, and his coins; in the corner, down the walkway into the blackjack
// dealer: yes; no more cards; the result; no further hand.
std::string Keys() {
  return testing::Keys({"down", "return"}, 10000) +
         "30000 key-down down\n30060 key-up down\n"
         "30500 key-down right\n34000 key-up right\n"
         "34500 key-down up\n35500 key-up up\n"
         "36000 key-down return\n36040 key-up return\n"
         "37500 key-down return\n37540 key-up return\n"
         "41000 key-down down\n43500 key-up down\n"
         "45000 key-down return\n45040 key-up return\n"
         "52000 key-down escape\n52040 key-up escape\n"
         "60000 key-down return\n60040 key-up return\n"
         "61500 key-down escape\n61540 key-up escape\n"
         "70000 key-up f1\n";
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
                     "41000 key-down up\n43500 key-up up\n"
                     "45000 key-down return\n45040 key-up return\n"
                     "46500 key-down return\n46540 key-up return\n"
                     "58000 key-down return\n58040 key-up return\n";
  for (int t = 60000; t < 110000; t += 1000) {
    keys += std::to_string(t) + " key-down escape\n" + std::to_string(t + 40) + " key-up escape\n";
  }
  return keys + "115000 key-up f1\n";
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
  EXPECT_EQ(Play(PokerKeys(), "", KeepPoker), 0);
  EXPECT_EQ(CurrentState.U8(GS::kEventFlags + 31), 255) << "the game was played to its end";
  EXPECT_EQ(Poker.exchanges, 1);
  EXPECT_GE(Poker.pot, 2);
  EXPECT_EQ(CurrentState.I32(GS::kCasinoCoins), 98 + (Poker.place == 1 ? Poker.pot : 0))
      << "place " << Poker.place << ", pot " << Poker.pot;
}

TEST_F(GameCornerTest, TheHostGivesCoinsAndTheBlackjackDealerPlaysAHandForThem) {
  EXPECT_EQ(Play(Keys(), "", KeepFrame), 0);
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 2u);
  EXPECT_EQ(CurrentState.U8(GS::kEventFlags + 31), 255) << "the hand was played to its end";
  EXPECT_EQ(Frames.coins_in_game, 90) << "the host's 100 less the bet";
  // Two cards a side, each 64 x 96 pixels less the overlap: much of the view is card faces.
  EXPECT_GT(Frames.most_card_pixels, 4 * 32 * 96 / 2);
  const int dealer = CurrentState.U8(GS::kEventFlags + 24);
  const int player = CurrentState.U8(GS::kEventFlags + 25);
  const bool won = player <= 21 && (dealer > 21 || player > dealer);
  EXPECT_EQ(CurrentState.I32(GS::kCasinoCoins), won ? 110 : 90) << dealer << " " << player;
}

}  // namespace
}  // namespace zr3
