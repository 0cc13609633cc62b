// A new game on the sample data set: the hero walks to the host of the game corner at the east
// end of the village street, takes the 100 coins he gives and goes in; there he plays a hand of
// blackjack for 10 coins, a game of poker or a spin of the roulette, with the coins before and
// after, and the doorman takes him back to the village. Frames are judged as a player sees them:
// through the palette in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "state/game_state.h"
#include "tests/support/player_view.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using testing::CountSeen;
using testing::Rect;
using GS = GameState;

constexpr uint8_t kCardWhite = 40;  // the cards' face colour in the corner's chip set

// Colours of the sample data set, as the player sees them.
constexpr Rgb3 kFelt{30, 120, 66}, kFeltDark{20, 90, 50}, kCardFace{248, 248, 240};
constexpr Rgb3 kGoldDigit{250, 210, 70}, kPointerAmber{255, 170, 0}, kChipBlue{50, 80, 230};
constexpr Rgb3 kSkin{246, 200, 160};

// The card room's walkway (map columns 27 and 28) down the whole view.
constexpr Rect kWalkway{32 + 27 * 16, 16, 32, 352};

int FeltIn(const PresentRecord& frame, Rect area) {
  return CountSeen(frame, area, kFelt) + CountSeen(frame, area, kFeltDark);
}

// Poker's hand h (map rows 2 + 5h to 5 + 5h, columns 7 to 17) with the camera at the top.
Rect PokerHand(int h) {
  return {32 + 7 * 16, 16 + (2 + 5 * h) * 16, 11 * 16, 64};
}

struct Seen {
  int most_card_pixels = 0;  // in one frame of the game corner
  int hands = 0;             // bets taken
  int wins = 0;              // payouts
  uint8_t state = 0;
  int felt_in_walkway = 0;
  int result_frames = 0;
  int least_dealer_faces = 1 << 30;  // card faces seen in the dealer's and the player's places
  int least_player_faces = 1 << 30;  // while the result is shown
};
Seen Frames;

void KeepFrame(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 2) return;
  const int cards = testing::CountInView(frame, kCardWhite, {0, 0, 640, 480}).all;
  if (cards > Frames.most_card_pixels) Frames.most_card_pixels = cards;
  Frames.felt_in_walkway += FeltIn(frame, kWalkway);
  // Frames of the fade as the run ends show no felt; they are not judged.
  const bool lit = FeltIn(frame, testing::kPlayView) > 50000;
  if (lit && CurrentState.U8(GS::kEventFlags + 31) == 125) {
    // With the camera at the bottom the dealer's cards lie in view rows 1 to 6, the player's in
    // rows 15 to 20, from column 1.
    ++Frames.result_frames;
    Frames.least_dealer_faces =
        std::min(Frames.least_dealer_faces, CountSeen(frame, {48, 32, 240, 96}, kCardFace));
    Frames.least_player_faces =
        std::min(Frames.least_player_faces, CountSeen(frame, {48, 256, 240, 96}, kCardFace));
  }
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 31);
  if (state == 80 && Frames.state < 80) ++Frames.hands;
  if (state == 130 && Frames.state != 130) ++Frames.wins;
  Frames.state = state;
}

// New game; a step down to the lowest row of the street, right to its east end, up into the
// host, who asks at once: yes, and his coins.
std::string ToTheHost() {
  return testing::Keys({"down", "return"}, 10000) +
         "30000 key-down down\n30060 key-up down\n"
         "30500 key-down right\n34000 key-up right\n"
         "34500 key-down up\n35500 key-up up\n"
         "36000 key-down return\n36040 key-up return\n"
         "37500 key-down return\n37540 key-up return\n";
}

// New game; a step down to the lowest row of the street, right to its east end, up into the
// host, who asks at once: yes, his coins, and yes to the card room; in the corner, down the
// walkway to the blackjack dealer and talk: yes; no more cards; the result; no further hand (each
// answer pressed twice, as a first press may only show the message whole).
std::string Keys() {
  return ToTheHost() +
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
  std::string keys = ToTheHost() +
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
  int felt_in_walkway = 0;
  int most_dealer = 0;        // the dealer's face as the hero comes up to him
  int pointer_frames = 0;     // frames of the selection with the card pointer shown
  int pointer_astray = 0;     // its pixels outside the player's hand
  int least_hand_faces = -1;  // card faces in the emptiest hand at the showdown
  int digits = 0;             // the gold digits of the stacks and pot shares at the showdown
};
PokerSeen Poker;

void KeepPoker(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 2) return;
  Poker.felt_in_walkway += FeltIn(frame, kWalkway);
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 31);
  // Walking up to him, with the camera already at the top: the dealer's head at the head of the
  // walkway (map rows 0 and 1).
  const int32_t leader_y = CurrentState.I32(GS::Actor(0) + GS::kActorY) % 138;
  if (leader_y >= 6 && leader_y <= 11) {
    Poker.most_dealer = std::max(Poker.most_dealer, CountSeen(frame, {464, 16, 32, 24}, kSkin));
  }
  if (state == 60) {
    const int pointer = CountSeen(frame, testing::kPlayView, kPointerAmber);
    const int in_hand = CountSeen(frame, {32 + 7 * 16, 16 + 16 * 16, 11 * 16, 96}, kPointerAmber);
    Poker.pointer_frames += pointer > 20;
    Poker.pointer_astray += pointer - in_hand;
  }
  if (state != 175) return;
  Poker.least_hand_faces = 1 << 30;
  for (int h = 0; h < 4; ++h) {
    Poker.least_hand_faces =
        std::min(Poker.least_hand_faces, CountSeen(frame, PokerHand(h), kCardFace));
  }
  Poker.digits = CountSeen(frame, {32 + 31 * 16, 16, 64, 352}, kGoldDigit);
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
  // The table as the player sees it: the dealer in view, the pointer at the player's cards, every
  // hand's five cards and the numbers legible, and the walkway clear of the table's cells.
  EXPECT_GT(Poker.most_dealer, 100);
  EXPECT_GT(Poker.pointer_frames, 10);
  EXPECT_EQ(Poker.pointer_astray, 0);
  // Five cards overlapping to 11 x 16 pixels, less the felt strips, the frames and the ink.
  EXPECT_GT(Poker.least_hand_faces, 11 * 16 * 56 / 2);
  EXPECT_GT(Poker.digits, 8 * 40);
  EXPECT_EQ(Poker.felt_in_walkway, 0);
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
  // While the result is told both hands stay in sight: at least two cards each, 64 x 96 pixels
  // overlapping by half, less their ink.
  EXPECT_GT(Frames.result_frames, 30);
  EXPECT_GT(Frames.least_dealer_faces, 96 * 96 / 2);
  EXPECT_GT(Frames.least_player_faces, 96 * 96 / 2);
  EXPECT_EQ(Frames.felt_in_walkway, 0);
}

// The same way to the host: yes, and his coins, but no to the card room and so to the roulette
// room; up into the croupier, held on as a player would: yes, and his instructions; the first key
// shows the marker (down to the spin button, up to 0 again), Enter puts a chip on 0, down to the
// spin button and Enter spins; then Escape every second: no further spin, not back to the village.
std::string RouletteKeys() {
  std::string keys = ToTheHost() +
                     "39000 key-down escape\n39040 key-up escape\n"
                     "44000 key-down up\n46000 key-up up\n"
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
  int wheel_frames = 0;     // frames with the wheel's wood in the view
  int chip_on_zero = 0;     // betting frames with a chip seen on 0
  int chips_elsewhere = 0;  // chip pixels seen off 0 while betting
};
RouletteSeen Spin;

void KeepRoulette(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 3) return;
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 30);
  if (state == 17) {
    // The 0 spot: table pixels (0, 72) to (32, 144), the table at (144, 48) on the screen.
    const int on_zero = CountSeen(frame, {144, 120, 32, 72}, kChipBlue);
    Spin.chip_on_zero += on_zero > 40;
    Spin.chips_elsewhere += CountSeen(frame, testing::kPlayView, kChipBlue) - on_zero;
  }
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
  EXPECT_GT(Spin.chip_on_zero, 10);
  EXPECT_EQ(Spin.chips_elsewhere, 0);
}

// The same way into the card room, where the hero faces the doorman: Enter, and yes to the
// village (each pressed twice, as above).
std::string LeaveKeys() {
  return ToTheHost() +
         "39000 key-down return\n39040 key-up return\n"
         "43000 key-down return\n43040 key-up return\n"
         "44500 key-down return\n44540 key-up return\n"
         "46000 key-down return\n46040 key-up return\n"
         "52000 key-up f1\n";
}

struct LeaveSeen {
  bool in_corner = false;
  bool judged = false;
  bool village_shown = false;  // at 50 s, four seconds after the answer
  std::string why;
};
LeaveSeen Leave;

void KeepLeave(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) == 2) Leave.in_corner = true;
  if (Leave.judged || frame.time_ms < 50000) return;
  Leave.judged = true;
  if (!Leave.in_corner || CurrentState.U32(GS::kMapNumber) != 0) return;
  const ::testing::AssertionResult shown = testing::ShowsPicture(frame, testing::kPlayView, 8, 0.1);
  Leave.village_shown = shown;
  Leave.why = shown.message();
}

TEST_F(GameCornerTest, TheDoormanTakesTheHeroBackToTheVillage) {
  Leave = {};
  EXPECT_EQ(Play(LeaveKeys(), "", KeepLeave), 0);
  EXPECT_TRUE(Leave.in_corner);
  EXPECT_TRUE(Leave.judged);
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 0u);
  EXPECT_TRUE(Leave.village_shown) << Leave.why;
}

}  // namespace
}  // namespace zr3
