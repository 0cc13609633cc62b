// A new game on the sample data set: the hero walks to the host of the game corner at the east
// end of the village street, takes the 100 coins he gives and goes in; there he plays two hands
// of blackjack for 10 coins each, a game of poker or a spin of the roulette, with the coins before
// and after, and the doorman takes him back to the village. Frames are judged as a player sees
// them: through the palette in force. Each run costs a few seconds of the program and, under the
// sanitizers, as much again for every pass its observer makes over the whole view in each frame:
// the observers look at small areas, or at the whole view only in the frames that need it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "effects/games/roulette.h"
#include "effects/games/roulette_wheel.h"
#include "state/game_state.h"
#include "tests/support/player_view.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tests/support/sample_walks.h"
#include "tests/support/text_on_screen.h"
#include "tools/sample_data/canvas.h"
#include "tools/sample_data/roulette_room.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using testing::CountSeen;
using testing::Rect;
using GS = GameState;

// Colours of the sample data set, as the player sees them.
constexpr Rgb3 kFelt{30, 120, 66}, kFeltDark{20, 90, 50}, kCardFace{248, 248, 240};
constexpr Rgb3 kGoldDigit{250, 210, 70}, kPointerAmber{255, 170, 0}, kChipBlue{50, 80, 230};
constexpr Rgb3 kSkin{246, 200, 160}, kLabelInk{230, 230, 210};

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
  int most_card_pixels = 0;  // on the table in one frame of the player's choice
  int hands = 0;             // bets taken
  int wins = 0;              // payouts
  uint8_t state = 0;
  int felt_in_walkway = 0;
  int result_frames = 0;
  int least_dealer_faces = 1 << 30;  // card faces seen in the dealer's and the player's places
  int least_player_faces = 1 << 30;  // while the result is shown
  // The bright pixels of the fullest text seen in the row between the hands since the last yes/no
  // box, and what the yes/no boxes covered of them.
  std::vector<std::pair<int, Rgb3>> text;
  bool asking = false;
  int questions = 0;  // yes/no boxes opened beside a question between the hands
  int text_covered = 0;
  int yes_no_frames = 0;
  int frame_lines_in_yes_no = 0;  // pixels of a box's frame inside the open yes/no box
  int bust_frames = 0;
  int dealer_cards_after_bust = 0;  // card face pixels of a third dealer card
  int end_frames = 0;               // after the game, the table lit
  int cards_after_end = 0;
  int figures_after_end = 0;      // gold digits of the coins and the bet
  int least_label_ink = 1 << 30;  // of the coins' and the bet's names, while the player decides
};
Seen Frames;

// With the camera at the bottom the dealer's places lie in view rows 1 to 6, the player's in rows
// 15 to 20, from column 1; only a third dealer card reaches columns 7 and 8. Between the hands the
// dealer's words stand in the text row, inside the message box's frame and left of the walkway,
// and the yes/no box opens at (64, 140) with its left edge at x 56 and its right edge at 151.
// The coins and the bet end at map column 34 in view rows 8 and 9, 12 and 13, their names in
// columns 29 and 30.
constexpr Rect kDealerPlaces{48, 32, 22 * 16, 96}, kPlayerPlaces{48, 256, 22 * 16, 96};
constexpr Rect kDealerThirdCard{32 + 7 * 16, 32, 32, 96};
constexpr Rect kBetweenHands{48, 236, 384, 20};  // below the message box
constexpr Rect kTextRow{64, 140, 400, 28};
constexpr Rect kYesNoEdge{56, 150, 1, 50};
constexpr Rect kYesNoInside{59, 143, 90, 65};  // within its rounded corners
constexpr Rgb3 kBoxEdge{170, 200, 255};
constexpr Rect kCoinsAndBet{32 + 31 * 16, 144, 64, 96};
constexpr Rect kCoinsName{32 + 29 * 16, 144, 32, 32}, kBetName{32 + 29 * 16, 208, 32, 32};

bool Bright(Rgb3 c) {
  return c.r + c.g + c.b > 300;
}

void KeepQuestion(const PresentRecord& frame) {
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 31);
  if (state < 20 || state > 130) return;
  if (CountSeen(frame, kYesNoEdge, kBoxEdge) < kYesNoEdge.h) {
    if (Frames.asking) Frames.text.clear();
    Frames.asking = false;
    std::vector<std::pair<int, Rgb3>> text;
    for (int y = kTextRow.y; y < kTextRow.y + kTextRow.h; ++y) {
      for (int x = kTextRow.x; x < kTextRow.x + kTextRow.w; ++x) {
        const Rgb3 c = testing::SeenAt(frame, x, y);
        if (Bright(c)) text.emplace_back(y * 640 + x, c);
      }
    }
    if (text.size() > Frames.text.size()) Frames.text = std::move(text);
    return;
  }
  ++Frames.yes_no_frames;
  Frames.frame_lines_in_yes_no += CountSeen(frame, kYesNoInside, kBoxEdge);
  if (Frames.asking) return;
  Frames.asking = true;
  // The host's question at the top leaves the row empty.
  if (Frames.text.size() < 200) return;
  ++Frames.questions;
  for (const auto& [at, colour] : Frames.text) {
    Frames.text_covered += testing::SeenAt(frame, at % 640, at / 640) != colour;
  }
}

void KeepFrame(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 2) return;
  Frames.felt_in_walkway += FeltIn(frame, kWalkway);
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 31);
  if (state == 80) {
    const int cards =
        CountSeen(frame, kDealerPlaces, kCardFace) + CountSeen(frame, kPlayerPlaces, kCardFace);
    Frames.most_card_pixels = std::max(Frames.most_card_pixels, cards);
    Frames.least_label_ink =
        std::min({Frames.least_label_ink, CountSeen(frame, kCoinsName, kLabelInk),
                  CountSeen(frame, kBetName, kLabelInk)});
  }
  // Frames of the fade as the run ends show no felt between the hands; they are not judged.
  const auto lit = [&] {
    return FeltIn(frame, kBetweenHands) > kBetweenHands.w * kBetweenHands.h / 2;
  };
  if (state == 125 && lit()) {
    ++Frames.result_frames;
    Frames.least_dealer_faces =
        std::min(Frames.least_dealer_faces, CountSeen(frame, kDealerPlaces, kCardFace));
    Frames.least_player_faces =
        std::min(Frames.least_player_faces, CountSeen(frame, kPlayerPlaces, kCardFace));
  }
  KeepQuestion(frame);
  const uint8_t total = CurrentState.U8(GS::kEventFlags + 25);
  if (total > 21 && total != 255) {
    ++Frames.bust_frames;
    Frames.dealer_cards_after_bust += CountSeen(frame, kDealerThirdCard, kCardFace);
  }
  if (state == 255 && lit()) {
    ++Frames.end_frames;
    Frames.cards_after_end +=
        CountSeen(frame, kDealerPlaces, kCardFace) + CountSeen(frame, kPlayerPlaces, kCardFace);
    Frames.figures_after_end += CountSeen(frame, kCoinsAndBet, kGoldDigit);
  }
  if (state == 80 && Frames.state < 80) ++Frames.hands;
  if (state == 130 && Frames.state != 130) ++Frames.wins;
  Frames.state = state;
}

std::string Press(int t, const char* key) {
  return std::to_string(t) + " key-down " + key + "\n" + std::to_string(t + 40) + " key-up " + key +
         "\n";
}

// New game; a step down to the lowest row of the street, right to its east end, up into the
// host, who asks at once: yes, his coins, and yes to the card room; in the corner, down the
// walkway to the blackjack dealer and talk: yes (pressed twice, as a first press may only show
// the message whole). A first hand: no more cards (twice), the lost hand's words, yes to another;
// a second hand: another card twice, which takes the hand past 21, the lost hand's words, no
// further hand.
std::string Keys() {
  std::string keys = testing::ToTheGameCornerHostKeys() + Press(39000, "return") +
                     "43000 key-down down\n45500 key-up down\n";
  for (int t : {47000, 50000, 51500}) keys += Press(t, "return");
  keys += Press(60000, "escape") + Press(61500, "escape") + Press(68000, "return") +
          Press(69600, "return");
  for (int t : {73200, 74700}) keys += Press(t, "up") + Press(t + 200, "return");
  return keys + Press(77700, "return") + Press(79200, "escape") + "83200 key-up f1\n";
}

// The same way in; up the walkway into the poker dealer: yes, and his instructions; Enter marks
// the first card and Escape exchanges it; then Escape every second: the player stands on every
// later pass, the showdown's words close, no further deal, the farewell closes.
std::string PokerKeys() {
  std::string keys = testing::ToTheGameCornerHostKeys() +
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
  int most_dealer = 0;            // the dealer's face as the hero comes up to him
  int pointer_frames = 0;         // frames of the selection with the card pointer shown
  int pointer_astray = 0;         // its pixels outside the player's hand
  int least_hand_faces = -1;      // card faces in the emptiest hand at the showdown
  int digits = 0;                 // the gold digits of the stacks and pot shares at the showdown
  int least_label_ink = 1 << 30;  // of the figures' names, while the player chooses
  int end_frames = 0;             // after the game
  int left_on_table = 0;          // card faces and digits seen on the table after the game
};
PokerSeen Poker;

// The names of the figures: each hand's coins and pot share (map rows 2 + 5h and 4 + 5h, two
// rows high, in columns 29 and 30) and the exchanges left (columns 1 to 4 of row 20, left of
// the indicator at column 5).
std::vector<Rect> PokerNames() {
  std::vector<Rect> names{{32 + 16, 16 + 20 * 16, 64, 16}};
  for (int h = 0; h < 4; ++h) {
    for (int row : {2 + 5 * h, 4 + 5 * h}) names.push_back({32 + 29 * 16, 16 + row * 16, 32, 32});
  }
  return names;
}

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
  if (state == 255) {
    ++Poker.end_frames;
    for (int h = 0; h < 4; ++h) Poker.left_on_table += CountSeen(frame, PokerHand(h), kCardFace);
    Poker.left_on_table += CountSeen(frame, {32 + 31 * 16, 16, 64, 352}, kGoldDigit);
  }
  if (state == 60) {
    for (const Rect& name : PokerNames()) {
      Poker.least_label_ink = std::min(Poker.least_label_ink, CountSeen(frame, name, kLabelInk));
    }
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
  // Every figure beside its name, three letters at the least.
  EXPECT_GT(Poker.least_label_ink, 3 * 8);
  // After the game the table is empty, under the camp menu too.
  EXPECT_GT(Poker.end_frames, 100);
  EXPECT_EQ(Poker.left_on_table, 0);
}

TEST_F(GameCornerTest, TheHostGivesCoinsAndTheBlackjackDealerPlaysForThem) {
  Frames = {};
  EXPECT_EQ(Play(Keys(), "", KeepFrame), 0);
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 2u);
  EXPECT_EQ(Frames.hands, 2);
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
  // Every question asked between the hands stays whole beside its yes/no box: three for another
  // card, two for another hand; no line of the message box's frame runs through the yes/no box.
  EXPECT_EQ(Frames.questions, 5);
  EXPECT_EQ(Frames.text_covered, 0);
  EXPECT_GT(Frames.yes_no_frames, 30);
  EXPECT_EQ(Frames.frame_lines_in_yes_no, 0);
  // The coins and the bet beside their names: five letters and three at the least.
  EXPECT_GT(Frames.least_label_ink, 3 * 8);
  // Past 21 the hand is lost: the dealer shows no further card, and after the game neither a
  // card nor a figure is left on the table.
  EXPECT_GT(Frames.bust_frames, 30);
  EXPECT_EQ(Frames.dealer_cards_after_bust, 0);
  EXPECT_GT(Frames.end_frames, 30);
  EXPECT_EQ(Frames.cards_after_end, 0);
  EXPECT_EQ(Frames.figures_after_end, 0);
}

// The same way to the host: yes, and his coins, but no to the card room and so to the roulette
// room; up into the croupier, held on as a player would: yes, and his instructions. The first key
// shows the marker on the spin button, up to 0, Enter puts a chip there, up to 00 and a chip,
// down by 0 to the spin button, right to 1-18, EVEN and RED and a chip on RED, right to BLACK and
// a chip, left back to the spin button, and Enter spins: whatever wins, a bet wins. Then Escape
// every second: no further spin, not back to the village.
std::string RouletteKeys() {
  std::string keys = testing::ToTheGameCornerHostKeys() + Press(39000, "escape") +
                     "44000 key-down up\n46000 key-up up\n";
  for (int t : {48000, 49500, 51000}) keys += Press(t, "return");
  int t = 53000;
  for (const char* key :
       {"down", "up", "return", "up", "return", "down", "down", "right", "right", "right", "return",
        "right", "return", "left", "left", "left", "left", "return"}) {
    keys += Press(t, key);
    t += 500;
  }
  for (t = 80000; t < 105000; t += 1000) keys += Press(t, "escape");
  return keys + "110000 key-up f1\n";
}

// The roulette room's screen: the table picture at (144, 48), with the bets' spots; the wins
// list's 14 x 14 cells from view cell (11, 1), the name of its total at (12, 13), the total (the
// coins still to pay) in the three cells ending at (19, 13) and nothing after it; the spin
// button's cells at view columns 4 to 7 under the spin spot, (-48, 176) to (16, 208) of the table.
constexpr Rect kBets[4] = {{144, 120, 32, 72},
                           {144, 48, 32, 72},
                           {304, 224, 64, 32},
                           {368, 224, 64, 32}};  // 0, 00, RED, BLACK
constexpr Rect kWinsList{208, 32, 224, 224}, kListTotal{224, 224, 80, 16};
constexpr Rect kListCount{304, 224, 48, 16}, kAfterListCount{352, 224, 64, 16};
constexpr Rect kSpinButton{96, 224, 64, 32}, kLeftOfSpin{80, 224, 16, 32};
constexpr Rgb3 kSpinRed{200, 30, 40}, kWhite{248, 248, 240};
// Below the table, each figure beside its name: the chosen spot's payout two rows high ending at
// view column 8, the coins ending at column 17, the coins staked, won and the difference ending
// at column 28.
struct Figure {
  const char* name;
  Rect label, digits;
};
constexpr Figure kFigures[] = {{"PAYS", {80, 336, 64, 32}, {144, 336, 32, 32}},
                               {"COINS", {192, 352, 48, 16}, {240, 352, 80, 16}},
                               {"BET", {368, 304, 48, 16}, {416, 304, 80, 16}},
                               {"WON", {368, 320, 48, 16}, {416, 320, 80, 16}},
                               {"NET", {368, 352, 48, 16}, {416, 352, 80, 16}}};

std::array<int, 5> Least() {
  std::array<int, 5> least;
  least.fill(1 << 30);
  return least;
}

struct RouletteSeen {
  int coins_staked = -1;  // while the wheel turns
  int pocket = -1;
  int wheel_frames = 0;  // frames with the wheel's wood in the view
  int chips_on[4] = {};  // betting frames with a chip seen on each bet
  int chips_astray = 0;  // chip pixels seen off the bets while betting
  // The names' ink while betting, and the gold of their figures' digits (the payout's with the
  // marker on 0).
  std::array<int, 5> least_label_ink = Least(), least_figure_gold = Least();
  int spin_frames = 0;    // betting frames with the marker on the spin button
  int marker_astray = 0;  // its pixels off the button
  int least_spin_red = 1 << 30, red_left_of_spin = 0;
  int rest_frames = 0;  // the wheel at rest, the ball in its pocket
  uint32_t rest_time = 0, rest_ms = 0;
  bool number_read = false;  // the winning number upright beside the ball
  int ball_ink = 0;
  double ball_off = 360;  // degrees between the ball and the middle of the number
  int list_frames = 0;    // the wins list shown whole
  int chips_on_list = 0, chips_beside_list = 0, least_total_ink = 1 << 30;
  int least_count_ink = 1 << 30, ink_after_count = 0;
  int number_told = 0;  // frames after the spin with the croupier's words on the winning number
  // The table, the spin button and the figures below it, as they show beside the croupier's first
  // question, and the frames after the game was left with the way back offered: their pixels
  // unlike those.
  std::vector<Rgb3> room_before;
  int room_after_frames = 0, room_changed = 0;
};
RouletteSeen Spin;

// Below the croupier's words and the yes/no box: the table from its middle row down, the spin
// button's place and the figures, left of the hero and the croupier.
constexpr Rect kRoomBelowWords{32, 224, 464, 144};

std::vector<Rgb3> RoomBelowWords(const PresentRecord& frame) {
  std::vector<Rgb3> seen;
  for (int y = kRoomBelowWords.y; y < kRoomBelowWords.y + kRoomBelowWords.h; ++y) {
    for (int x = kRoomBelowWords.x; x < kRoomBelowWords.x + kRoomBelowWords.w; ++x) {
      seen.push_back(testing::SeenAt(frame, x, y));
    }
  }
  return seen;
}

void KeepRoomAround(const PresentRecord& frame, uint8_t state) {
  if (Spin.room_before.empty()) {
    if (testing::ShowsLine(frame, 120, 38, "ディーラー「ルーレットをやるかい？", 0)) {
      Spin.room_before = RoomBelowWords(frame);
    }
    return;
  }
  if (state != 255 || !testing::ShowsLine(frame, 120, 38, "ディーラー「村に戻るかい？」", 0))
    return;
  ++Spin.room_after_frames;
  const std::vector<Rgb3> after = RoomBelowWords(frame);
  for (size_t i = 0; i < after.size(); ++i) Spin.room_changed += after[i] != Spin.room_before[i];
}

constexpr double kPi = 3.141592653589793;
constexpr int kPocketOrder[38] = {1,  13, 36, 24, 3,  15, 34, 22, 5,  17, 32, 20, 7,
                                  11, 30, 26, 9,  28, 0,  2,  14, 35, 23, 4,  16, 33,
                                  21, 6,  18, 31, 19, 8,  12, 29, 25, 10, 27, 37};

// The number in the sample's 5 x 7 letters, white and upright with its top left within two
// pixels of (x, y): every pixel of its strokes, and a few white pixels more that touch them (the
// turn reads some picture pixels twice and shows them twice), no more than a third of them.
bool NumberAt(const PresentRecord& frame, const std::string& text, int x, int y) {
  const int w = 6 * static_cast<int>(text.size()) - 1;
  auto ink = [&](int c, int r) {
    if (c < 0 || c >= w || r < 0 || r >= 7 || c % 6 == 5) return false;
    return (sample::LetterRows(text[c / 6])[r] & (0x10 >> (c % 6))) != 0;
  };
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      int strokes = 0, missing = 0, touching = 0, loose = 0;
      for (int r = -1; r <= 7; ++r) {
        for (int c = -1; c <= w; ++c) {
          const bool white = testing::SeenAt(frame, x + dx + c, y + dy + r) == kWhite;
          if (ink(c, r)) {
            ++strokes;
            missing += !white;
          } else if (white) {
            bool touches = false;
            for (int n = 0; n < 9; ++n) touches = touches || ink(c + n % 3 - 1, r + n / 3 - 1);
            (touches ? touching : loose) += 1;
          }
        }
      }
      if (missing == 0 && loose == 0 && 3 * touching <= strokes) return true;
    }
  }
  return false;
}

void KeepRestingWheel(const PresentRecord& frame) {
  ++Spin.rest_frames;
  Spin.rest_time = frame.time_ms;
  const int number = CurrentState.U8(GS::kEventFlags + 24);
  const int k = static_cast<int>(std::find(kPocketOrder, kPocketOrder + 38, number) - kPocketOrder);
  const int x = static_cast<int>(Wheel.x), y = static_cast<int>(Wheel.y);
  const double at = (k + 0.5) * 360 / 38 + Wheel.angle;
  const double cx = x + 128 + sample::kWheelNumberRadius * std::sin(at * kPi / 180);
  const double cy = y + 128 - sample::kWheelNumberRadius * std::cos(at * kPi / 180);
  const std::string text = number == 37 ? "00" : std::to_string(number);
  Spin.number_read =
      NumberAt(frame, text, static_cast<int>(std::lround(cx - (6.0 * text.size() - 1) / 2)),
               static_cast<int>(std::lround(cy - 3.5)));
  Spin.ball_ink =
      CountSeen(frame, {x + Wheel.ball_column - 5, y + Wheel.ball_row - 5, 11, 11}, kWhite);
  const double ball = std::atan2(Wheel.ball_column - 128, 128 - Wheel.ball_row) * 180 / kPi;
  Spin.ball_off = std::abs(std::remainder(ball - at, 360.0));
}

// The pixels of the play view that show each colour, counted in one pass.
std::vector<int> SeenInView(const PresentRecord& frame, std::initializer_list<Rgb3> colours) {
  std::array<int, 256> values{};
  for (int y = testing::kViewY; y < testing::kViewY + testing::kViewH; ++y) {
    for (int x = testing::kViewX; x < testing::kViewX + testing::kViewW; ++x) {
      ++values[frame.pixels[y * 640 + x]];
    }
  }
  std::vector<int> seen;
  for (const Rgb3& colour : colours) {
    int n = 0;
    for (size_t v = 0; v < values.size(); ++v) n += Of(frame.palette[v]) == colour ? values[v] : 0;
    seen.push_back(n);
  }
  return seen;
}

void KeepBetting(const PresentRecord& frame) {
  const std::vector<int> seen = SeenInView(frame, {kChipBlue, kPointerAmber});
  int on_bets = 0;
  for (int b = 0; b < 4; ++b) {
    const int chips = CountSeen(frame, kBets[b], kChipBlue);
    Spin.chips_on[b] += chips > 40;
    on_bets += chips;
  }
  Spin.chips_astray += seen[0] - on_bets;
  const int marker = seen[1];
  for (int f = 0; f < 5; ++f) {
    int& ink = Spin.least_label_ink[f];
    ink = std::min(ink, CountSeen(frame, kFigures[f].label, kLabelInk));
    // The payout shows for the spot the marker is on.
    if (f == 0 && (Roulette->current_spot != 0 || marker < 100)) continue;
    int& gold = Spin.least_figure_gold[f];
    gold = std::min(gold, CountSeen(frame, kFigures[f].digits, kGoldDigit));
  }
  if (Roulette->current_spot == kSpinSpot && marker > 100) {
    ++Spin.spin_frames;
    Spin.marker_astray += marker - CountSeen(frame, kSpinButton, kPointerAmber);
    Spin.least_spin_red = std::min(Spin.least_spin_red, CountSeen(frame, kSpinButton, kSpinRed));
    Spin.red_left_of_spin += CountSeen(frame, kLeftOfSpin, kSpinRed);
  }
}

void KeepRoulette(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 3) return;
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 30);
  // How long the last frame of the wheel at rest stayed on the screen.
  if (state != 75 && Spin.rest_time != 0 && Spin.rest_ms == 0) {
    Spin.rest_ms = frame.time_ms - Spin.rest_time;
  }
  KeepRoomAround(frame, state);
  if (state == 17 && Roulette) KeepBetting(frame);
  if (state == 70) {
    Spin.coins_staked = CurrentState.I32(GS::kCasinoCoins);
    constexpr uint8_t kWood = 43;  // the wheel's hub in the roulette room's chip set
    if (testing::CountInView(frame, kWood, {0, 0, 640, 480}).all > 1000) ++Spin.wheel_frames;
  }
  if (state == 75) KeepRestingWheel(frame);
  if (state == 50 || state == 90) {
    ++Spin.list_frames;
    Spin.chips_on_list += CountSeen(frame, kWinsList, kChipBlue);
    Spin.chips_beside_list += CountSeen(frame, kBets[0], kChipBlue) > 40;
    Spin.least_total_ink = std::min(Spin.least_total_ink, CountSeen(frame, kListTotal, kGoldDigit));
    Spin.least_count_ink = std::min(Spin.least_count_ink, CountSeen(frame, kListCount, kGoldDigit));
    Spin.ink_after_count += CountSeen(frame, kAfterListCount, kGoldDigit);
  }
  if (state == 120) {
    Spin.pocket = CurrentState.U8(GS::kEventFlags + 24);
    const std::string number = Spin.pocket == 37 ? "00" : std::to_string(Spin.pocket);
    Spin.number_told += testing::ShowsLine(frame, 120, 38, "ディーラー「" + number + "番だ。", 0);
  }
}

TEST_F(GameCornerTest, TheCroupierSpinsTheWheelAndPaysTheWinningBets) {
  Spin = {};
  EXPECT_EQ(Play(RouletteKeys(), "", KeepRoulette), 0);
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 3u);
  EXPECT_EQ(Spin.coins_staked, 96);
  EXPECT_GT(Spin.wheel_frames, 50);
  ASSERT_GE(Spin.pocket, 0);
  // 0 and 00 pay 36 for a chip, red and black 2.
  EXPECT_EQ(CurrentState.I32(GS::kCasinoCoins),
            96 + (Spin.pocket == 0 || Spin.pocket == 37 ? 36 : 2))
      << "pocket " << Spin.pocket;
  EXPECT_EQ(CurrentState.U8(GS::kEventFlags + 31), 0) << "the game was left";
  // While betting: the chips on their spots only, each figure legible beside its name, and the
  // marker on the spin button where its picture is.
  for (int b = 0; b < 4; ++b) EXPECT_GT(Spin.chips_on[b], 10) << "bet " << b;
  EXPECT_EQ(Spin.chips_astray, 0);
  for (int f = 0; f < 5; ++f) {
    EXPECT_GT(Spin.least_label_ink[f], 8 * static_cast<int>(std::string(kFigures[f].name).size()))
        << kFigures[f].name;
    EXPECT_GT(Spin.least_figure_gold[f], 30) << kFigures[f].name;  // a digit at the least
  }
  EXPECT_GT(Spin.spin_frames, 10);
  EXPECT_EQ(Spin.marker_astray, 0);
  EXPECT_GT(Spin.least_spin_red, 64 * 32 / 2);
  EXPECT_EQ(Spin.red_left_of_spin, 0);
  // The wheel at rest stays in view a while, the ball in its pocket beside the winning number.
  EXPECT_GE(Spin.rest_frames, 1);
  EXPECT_GE(Spin.rest_ms, 1500u);
  EXPECT_TRUE(Spin.number_read) << "number " << int{CurrentState.U8(GS::kEventFlags + 24)};
  EXPECT_GT(Spin.ball_ink, 20);
  EXPECT_LT(Spin.ball_off, 360.0 / 38 / 2 + 1);
  // The wins list with its TOTAL covers the chips beneath it; those beside it stay in sight.
  EXPECT_GT(Spin.list_frames, 20);
  EXPECT_EQ(Spin.chips_on_list, 0);
  EXPECT_EQ(Spin.chips_beside_list, Spin.list_frames);
  EXPECT_GT(Spin.least_total_ink, 5 * 8);
  // One figure in the total's line: the coins still to pay, right after the name.
  EXPECT_GT(Spin.least_count_ink, 30);
  EXPECT_EQ(Spin.ink_after_count, 0);
  // Then the croupier says which number won; once the game is left, the room shows as it did
  // before the game: no spin button drawn, the figures' boxes empty.
  EXPECT_GT(Spin.number_told, 10);
  EXPECT_FALSE(Spin.room_before.empty());
  EXPECT_GT(Spin.room_after_frames, 10);
  EXPECT_EQ(Spin.room_changed, 0);
}

// The way to the croupier as above; the first key shows the marker on the spin button, up to 0,
// Enter puts a chip there, Escape takes it back, down to the spin button and Enter: with no chip
// down he asks whether to stop, the cursor on no; up to yes and Enter; Enter (twice) to the way
// back to the village.
std::string RouletteLeaveKeys() {
  std::string keys = testing::ToTheGameCornerHostKeys() + Press(39000, "escape") +
                     "44000 key-down up\n46000 key-up up\n";
  for (int t : {48000, 49500, 51000}) keys += Press(t, "return");
  int t = 53000;
  for (const char* key : {"down", "up", "return", "escape", "down", "return"}) {
    keys += Press(t, key);
    t += 500;
  }
  return keys + Press(58000, "up") + Press(58200, "return") + Press(61000, "return") +
         Press(62500, "return") + "70000 key-up f1\n";
}

struct RouletteLeaveSeen {
  int chip_frames = 0;      // betting frames with the chip seen on 0
  int question_frames = 0;  // the croupier's words on the empty table
  int32_t coins_in_village = -1;
  bool judged = false;
  bool village_shown = false;  // at 67 s, four seconds after the answer
  std::string why;
};
RouletteLeaveSeen Stop;

void KeepRouletteLeave(const PresentRecord& frame) {
  const uint32_t map = CurrentState.U32(GS::kMapNumber);
  if (map == 3) {
    Stop.chip_frames += CountSeen(frame, kBets[0], kChipBlue) > 40;
    Stop.question_frames +=
        testing::ShowsLine(frame, 120, 38, "ディーラー「チップが置いてないよ。", 0);
  }
  if (Stop.judged || frame.time_ms < 67000) return;
  Stop.judged = true;
  if (map != 0) return;
  Stop.coins_in_village = CurrentState.I32(GS::kCasinoCoins);
  const ::testing::AssertionResult shown = testing::ShowsPicture(frame, testing::kPlayView, 8, 0.1);
  Stop.village_shown = shown;
  Stop.why = shown.message();
}

// Chips taken back and SPIN with none down: the croupier offers to stop, and the hero leaves
// with every coin he had.
TEST_F(GameCornerTest, TheCroupierLetsThePlayerStopOnceHisChipsAreTakenBack) {
  Stop = {};
  EXPECT_EQ(Play(RouletteLeaveKeys(), "", KeepRouletteLeave), 0);
  EXPECT_GT(Stop.chip_frames, 10);
  EXPECT_GT(Stop.question_frames, 10);
  EXPECT_TRUE(Stop.judged);
  EXPECT_EQ(Stop.coins_in_village, 100);
  EXPECT_TRUE(Stop.village_shown) << Stop.why;
  EXPECT_EQ(CurrentState.U8(GS::kEventFlags + 31), 0) << "the game was left";
}

// The same way into the card room, where the hero faces the doorman: Enter, and yes to the
// village (each pressed twice, as above).
std::string LeaveKeys() {
  return testing::ToTheGameCornerHostKeys() +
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
