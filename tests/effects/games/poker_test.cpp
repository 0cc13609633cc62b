// Poker: the shuffle, the hands' categories and keys, the showdown, the computer players'
// exchanges, the payout, the reshuffle between passes and a whole game by keys.
#include "effects/games/poker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <vector>

#include "effects/games/card_table.h"
#include "effects/runtime_random.h"
#include "engine/game_mode.h"
#include "field/actors/actors.h"
#include "field/map/map_blocks.h"
#include "tests/effects/games/casino_table.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using Hand = std::array<uint8_t, 5>;

class PokerTest : public CasinoTest {
 protected:
  void Run() { CasinoTest::Step(RunScriptFxPoker); }
  int RunWhile(uint8_t state) { return StepWhile(RunScriptFxPoker, 31, state); }
};

// Worked out by hand from the runtime generator (x 214013 + 2531011, bits 16 to 30).
TEST_F(PokerTest, ShuffleDeckFollowsTheRuntimeGeneratorFromItsSeed) {
  Deck.position = 17;
  LastPointer = {3, 4};
  ShuffleDeck(1);
  const std::array<uint8_t, 52> seed1 = {41, 8,  22, 9,  17, 20, 25, 30, 26, 4,  19, 13, 10,
                                         31, 12, 50, 11, 35, 14, 28, 47, 44, 42, 49, 3,  38,
                                         7,  48, 37, 16, 39, 6,  40, 46, 15, 27, 21, 1,  36,
                                         29, 51, 5,  43, 34, 45, 2,  24, 23, 18, 33, 0,  32};
  EXPECT_EQ(Deck.cards, seed1);
  EXPECT_EQ(Deck.position, 0);
  EXPECT_EQ(Deck.end, 52);
  EXPECT_EQ(LastPointer.x, -1);
  EXPECT_EQ(LastPointer.y, -1);
  ShuffleDeck(12345);
  EXPECT_EQ(Deck.cards[0], 30);
  EXPECT_EQ(Deck.cards[51], 15);
}

struct HandCase {
  const char* name;
  Hand cards;
  uint8_t category, first_key;
};

TEST_F(PokerTest, HandsGetTheirCategoryAndFirstKey) {
  const HandCase cases[] = {
      {"royal straight flush", {C(1, 13), C(1, 10), C(1, 1), C(1, 12), C(1, 11)}, 9, 10},
      {"straight flush", {C(2, 9), C(2, 5), C(2, 7), C(2, 6), C(2, 8)}, 8, 5},
      {"straight flush from the ace", {C(0, 1), C(0, 5), C(0, 3), C(0, 2), C(0, 4)}, 8, 2},
      {"four of a kind", {C(0, 9), C(3, 3), C(1, 9), C(2, 9), C(3, 9)}, 7, 9},
      {"flush: the suit first", {C(3, 2), C(3, 13), C(3, 7), C(3, 5), C(3, 11)}, 5, 3},
      {"straight", {C(0, 6), C(1, 7), C(2, 8), C(3, 9), C(0, 10)}, 4, 6},
      {"straight from the ace", {C(0, 1), C(1, 2), C(2, 3), C(3, 4), C(0, 5)}, 4, 0},
      {"straight to the ace", {C(0, 10), C(1, 11), C(2, 12), C(3, 13), C(0, 1)}, 4, 10},
      {"full house: its highest card", {C(0, 3), C(1, 3), C(2, 3), C(0, 1), C(1, 1)}, 6, 14},
      {"three of a kind", {C(0, 7), C(1, 2), C(2, 7), C(3, 7), C(0, 12)}, 3, 7},
      {"two pairs: the higher pair", {C(0, 4), C(1, 11), C(2, 4), C(3, 11), C(0, 2)}, 2, 11},
      {"one pair", {C(0, 1), C(1, 5), C(2, 1), C(3, 9), C(0, 12)}, 1, 14},
      {"high card", {C(0, 2), C(1, 5), C(2, 8), C(3, 11), C(0, 13)}, 0, 13},
      {"no straight round the ace", {C(0, 11), C(1, 12), C(2, 13), C(3, 1), C(0, 2)}, 0, 14},
  };
  for (const HandCase& c : cases) {
    Poker.hands[1] = c.cards;
    EXPECT_EQ(EvaluatePokerHand(1), c.category) << c.name;
    EXPECT_EQ(Poker.results[1].category, c.category) << c.name;
    EXPECT_EQ(Poker.results[1].first_key, c.first_key) << c.name;
    for (int k = 0; k < 4; ++k) {
      EXPECT_LE(RankStrength(Poker.hands[1][k]), RankStrength(Poker.hands[1][k + 1])) << c.name;
    }
  }
}

TEST_F(PokerTest, ShowdownPlacesTiesToTheHigherHand) {
  const Hand pair_of_fives = {C(0, 5), C(1, 5), C(2, 9), C(3, 12), C(0, 2)};
  for (auto& hand : Poker.hands) hand = pair_of_fives;
  PokerShowdown();
  for (int h = 0; h < 4; ++h) EXPECT_EQ(Byte(12 + h), 4 - h) << h;
  EXPECT_EQ(Poker.ranking, (std::array<uint8_t, 4>{0, 1, 2, 3}));

  Poker.hands[0] = {C(0, 1), C(1, 1), C(2, 3), C(3, 4), C(0, 6)};    // pair of aces
  Poker.hands[1] = {C(1, 2), C(1, 6), C(1, 8), C(1, 10), C(1, 12)};  // flush
  Poker.hands[2] = {C(0, 2), C(1, 4), C(2, 7), C(3, 9), C(0, 11)};   // high card
  Poker.hands[3] = {C(2, 1), C(3, 1), C(0, 13), C(1, 13), C(0, 3)};  // two pairs
  PokerShowdown();
  EXPECT_EQ(Byte(12), 3);
  EXPECT_EQ(Byte(13), 1);
  EXPECT_EQ(Byte(14), 4);
  EXPECT_EQ(Byte(15), 2);
  // Each place is one digit in column 1, its top half in row 3 + 5h.
  for (int h = 0; h < 4; ++h) {
    EXPECT_EQ(MapCell(0, 1, 3 + 5 * h), 192 + Byte(12 + h)) << h;
    EXPECT_EQ(MapCell(0, 1, 4 + 5 * h), 208 + Byte(12 + h)) << h;
  }
}

// After the showdown each hand's category is named from column 19 of its second row: the royal
// straight flush on two rows, the straight flush as the straight's and the flush's labels.
TEST_F(PokerTest, TheShowdownNamesEachHandsCategory) {
  struct LabelCase {
    Hand cards;
    std::vector<int> row, below;  // the label's cells
  };
  auto run = [](int first, int last) {
    std::vector<int> cells;
    for (int c = first; c <= last; ++c) cells.push_back(c);
    return cells;
  };
  auto both = [](std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const LabelCase cases[] = {
      {{C(0, 2), C(1, 5), C(2, 8), C(3, 10), C(0, 13)}, run(796, 799), {}},
      {{C(0, 3), C(1, 3), C(2, 8), C(3, 10), C(0, 13)}, run(784, 786), {}},
      {{C(0, 4), C(1, 4), C(2, 9), C(3, 9), C(0, 13)}, run(787, 789), {}},
      {{C(0, 6), C(1, 6), C(2, 6), C(3, 3), C(0, 13)}, run(790, 792), {}},
      {{C(0, 5), C(1, 6), C(2, 7), C(3, 8), C(0, 9)}, run(771, 774), {}},
      {{C(3, 2), C(3, 13), C(3, 7), C(3, 5), C(3, 11)}, run(775, 777), {}},
      {{C(0, 6), C(1, 6), C(2, 6), C(0, 10), C(1, 10)}, run(778, 782), {}},
      {{C(0, 9), C(1, 9), C(2, 9), C(3, 9), C(0, 3)}, run(793, 795), {}},
      {{C(2, 5), C(2, 6), C(2, 7), C(2, 8), C(2, 9)}, both(run(771, 774), run(775, 777)), {}},
      {{C(1, 10), C(1, 11), C(1, 12), C(1, 13), C(1, 1)},
       run(768, 770),
       both(run(771, 774), run(775, 777))},
  };
  constexpr uint16_t kUntouched = 4000;
  for (size_t n = 0; n < std::size(cases); ++n) {
    const LabelCase& c = cases[n];
    SCOPED_TRACE(testing::Message() << "category " << n);
    const int h = static_cast<int>(n % 4);
    for (int x = 19; x < 30; ++x) {
      SetMapCell(0, x, 3 + 5 * h, kUntouched);
      SetMapCell(0, x, 4 + 5 * h, kUntouched);
    }
    Poker.hands[h] = c.cards;
    PokerShowdown();
    EXPECT_EQ(Poker.results[h].category, n);
    for (int row = 0; row < 2; ++row) {
      const std::vector<int>& cells = row == 0 ? c.row : c.below;
      for (size_t i = 0; i < cells.size() + 1; ++i) {
        const int want = i < cells.size() ? cells[i] : kUntouched;
        EXPECT_EQ(MapCell(0, 19 + static_cast<int>(i), 3 + 5 * h + row), want) << row << " " << i;
      }
    }
  }
}

class ComputerExchangeTest : public PokerTest {
 protected:
  void SetUp() override {
    PokerTest::SetUp();
    Deal();
  }
  // The other hands hold high cards: nobody's hand calls for caution.
  void Deal() {
    Poker.hands[0] = {C(0, 2), C(1, 4), C(2, 7), C(3, 9), C(0, 11)};
    Poker.hands[1] = {C(1, 2), C(2, 4), C(3, 7), C(0, 9), C(1, 11)};
    Poker.hands[2] = {C(2, 2), C(3, 4), C(0, 7), C(1, 9), C(2, 11)};
    Poker.hands[3] = {C(3, 2), C(0, 4), C(1, 7), C(2, 8), C(3, 11)};
    Poker.stacks = {100, 100, 100, 100};
    Poker.stands = {};
    for (int h = 0; h < 4; ++h) SetByte(20 + h, 0);
  }
  std::bitset<5> Marks() const {
    std::bitset<5> m;
    for (int k = 0; k < 5; ++k) m[k] = Poker.marks[k] != 0;
    return m;
  }
};

struct ExchangeCase {
  const char* name;
  Hand cards;
  uint8_t marks;  // bit k: card k of the hand in strength order
};

TEST_F(ComputerExchangeTest, MarksTheCardsTheRulesName) {
  const ExchangeCase cases[] = {
      // Differences 1, 1, 9, -12 fit no one-card draw: the two-card draw takes king and ace.
      {"two-card straight draw", {C(0, 2), C(1, 3), C(2, 4), C(3, 13), C(0, 1)}, 0b11000},
      {"four of a suit", {C(1, 2), C(1, 6), C(1, 9), C(1, 12), C(2, 4)}, 0b00010},
      {"one-card straight draw", {C(0, 5), C(1, 6), C(2, 7), C(3, 8), C(0, 13)}, 0b10000},
      {"two pairs keep both", {C(0, 4), C(1, 4), C(2, 9), C(3, 9), C(0, 13)}, 0b10000},
      {"three of a kind, the fourth unseen",
       {C(0, 6), C(1, 6), C(2, 6), C(3, 3), C(0, 13)},
       0b10001},
      {"a pair keeps the pair", {C(0, 3), C(1, 3), C(2, 8), C(3, 10), C(0, 13)}, 0b11100},
      {"high card keeps the highest", {C(0, 2), C(1, 5), C(2, 8), C(3, 10), C(0, 13)}, 0b01111},
      {"a straight stands", {C(0, 5), C(1, 6), C(2, 7), C(3, 8), C(0, 9)}, 0},
  };
  for (const ExchangeCase& c : cases) {
    Poker.hands[0] = c.cards;
    Poker.stands[0] = 0;
    PokerComputerExchange(0);
    EXPECT_EQ(Marks(), std::bitset<5>(c.marks)) << c.name;
    EXPECT_EQ(Poker.stands[0] != 0, c.marks == 0) << c.name;
  }
}

// Each of the twelve one-card straight draws, by the rank differences of the hand in strength
// order (a pair where a difference is 0): the card it marks.
TEST_F(ComputerExchangeTest, EachOneCardStraightDrawMarksItsCard) {
  struct DrawCase {
    std::array<int, 5> ranks;  // 2 to 13, in strength order
    int marked;
  };
  const DrawCase cases[] = {
      {{2, 5, 6, 7, 8}, 0}, {{2, 4, 5, 6, 10}, 3}, {{4, 4, 5, 7, 8}, 0},  {{5, 6, 7, 8, 13}, 4},
      {{5, 6, 7, 8, 8}, 3}, {{3, 4, 5, 7, 8}, 0},  {{3, 4, 5, 7, 10}, 4}, {{3, 4, 5, 5, 6}, 2},
      {{3, 4, 6, 7, 8}, 0}, {{3, 4, 6, 7, 11}, 4}, {{3, 4, 4, 5, 6}, 1},  {{2, 6, 8, 9, 10}, 4},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ranks[0] << " " << c.ranks[1] << " " << c.ranks[2] << " "
                                    << c.ranks[3] << " " << c.ranks[4]);
    for (int k = 0; k < 5; ++k) Poker.hands[0][k] = C(k % 4, c.ranks[k]);
    Poker.stands[0] = 0;
    PokerComputerExchange(0);
    EXPECT_EQ(Marks(), std::bitset<5>(1u << c.marked));
  }
}

// The hands' own caution and exceptions, each beside the same hand where another computer player
// holds it: the number of exchanges made, a pair's strength, three cards of a suit, the first
// exchange of hand 1 (a third of the time it draws: rand() % 3 is 0 after seed 2, 2 after seed
// 0), and a full house on the table (the coin toss after seed 0 does not come up).
TEST_F(ComputerExchangeTest, EachComputerPlayerTakesItsOwnCare) {
  struct CautionCase {
    const char* name;
    int hand, exchanges;
    Hand cards;
    uint32_t seed;
    bool full_house_shown;  // by hand 3
    uint8_t marks;          // none: the hand stands
  };
  const Hand high = {C(0, 2), C(1, 5), C(2, 8), C(3, 10), C(0, 13)};
  const Hand queens = {C(0, 2), C(1, 5), C(2, 8), C(3, 12), C(0, 12)};
  const Hand jacks = {C(0, 2), C(1, 5), C(2, 8), C(3, 11), C(0, 11)};
  const Hand threes_and_three_diamonds = {C(0, 3), C(1, 3), C(2, 8), C(2, 10), C(2, 13)};
  const Hand two_pairs_three_spades = {C(0, 4), C(1, 4), C(0, 9), C(1, 9), C(0, 13)};
  const Hand open_ended_low = {C(0, 2), C(1, 5), C(2, 6), C(3, 7), C(0, 8)};
  const Hand open_ended_high = {C(0, 5), C(1, 6), C(2, 7), C(3, 8), C(0, 13)};
  const CautionCase cases[] = {
      {"hand 0 draws after three exchanges", 0, 3, high, 0, false, 0b01111},
      {"hand 1 stands after three", 1, 3, high, 0, false, 0},
      {"hand 0 keeps jacks after three", 0, 3, jacks, 0, false, 0b00111},
      {"hand 0 stands on queens after three", 0, 3, queens, 0, false, 0},
      {"hand 0 keeps queens after two", 0, 2, queens, 0, false, 0b00111},
      {"hand 1 stands on queens after two", 1, 2, queens, 0, false, 0},
      {"hand 0 draws to three diamonds", 0, 0, threes_and_three_diamonds, 0, false, 0b00011},
      {"hand 1 keeps its pair instead", 1, 0, threes_and_three_diamonds, 0, false, 0b11100},
      {"hand 0 keeps two pairs", 0, 0, two_pairs_three_spades, 0, false, 0b10000},
      {"hand 2 draws to three spades", 2, 0, two_pairs_three_spades, 0, false, 0b01010},
      {"hand 1 stands on its first exchange", 1, 0, high, 0, false, 0},
      {"hand 1 draws on its first exchange", 1, 0, high, 2, false, 0b01111},
      {"hand 1 draws on its second exchange", 1, 1, high, 0, false, 0b01111},
      {"a full house stops a low straight draw", 0, 0, open_ended_low, 0, true, 0},
      {"but not a high one", 0, 0, open_ended_high, 0, true, 0b10000},
  };
  SavedGlobal<uint32_t> saved_random(RuntimeRandState);
  const Hand full_house = {C(0, 6), C(1, 6), C(2, 6), C(0, 10), C(1, 10)};
  for (const CautionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Deal();
    Poker.hands[c.hand] = c.cards;
    if (c.full_house_shown) Poker.hands[3] = full_house;
    SetByte(20 + c.hand, static_cast<uint8_t>(c.exchanges));
    RuntimeSrand(c.seed);
    PokerComputerExchange(c.hand);
    EXPECT_EQ(Marks(), std::bitset<5>(c.marks));
    // A hand that stands with its last card marked still exchanges that card.
    EXPECT_EQ(Poker.stands[c.hand] != 0, c.marks == 0 || c.full_house_shown);
  }
}

TEST_F(ComputerExchangeTest, StandsWithoutCoinsAfterFiveExchangesAndOnASeenFourth) {
  const Hand high_card = {C(0, 2), C(1, 5), C(2, 8), C(3, 10), C(0, 13)};
  Poker.hands[0] = high_card;
  Poker.stacks[0] = 1;
  PokerComputerExchange(0);
  EXPECT_EQ(Marks(), 0u);
  EXPECT_NE(Poker.stands[0], 0);

  Poker.stands[0] = 0;
  Poker.stacks[0] = 2;
  SetByte(20, 5);
  PokerComputerExchange(0);
  EXPECT_NE(Poker.stands[0], 0);

  Poker.stands[0] = 0;
  SetByte(20, 4);
  PokerComputerExchange(0);
  EXPECT_EQ(Marks(), std::bitset<5>(0b01111));

  // The fourth six lies in hand 1: three of a kind cannot grow, so hand 0 stands.
  Poker.stands[0] = 0;
  SetByte(20, 0);
  Poker.hands[0] = {C(0, 6), C(1, 6), C(2, 6), C(3, 3), C(0, 13)};
  Poker.hands[1][0] = C(3, 6);
  PokerComputerExchange(0);
  EXPECT_EQ(Marks(), 0u);
  EXPECT_NE(Poker.stands[0], 0);
}

TEST_F(PokerTest, PayoutMovesOneCoinACallThenDecides) {
  Poker.stacks = {50, 60, 70, 80};
  Poker.ranking = {0, 1, 2, 3};
  Poker.payout_done = false;
  const uint8_t shares[] = {2, 4, 0, 6};
  for (int h = 0; h < 4; ++h) SetByte(24 + h, shares[h]);
  SetByte(31, 190);
  for (int call = 1; call <= 12; ++call) {
    Run();
    EXPECT_EQ(Poker.stacks[3], 80 + call) << call;
    EXPECT_EQ(Coins(), 80 + call) << call;
  }
  for (int h = 0; h < 4; ++h) EXPECT_EQ(Byte(24 + h), 0) << h;
  Run();
  EXPECT_EQ(Byte(31), 190);
  Run();
  EXPECT_EQ(Byte(31), 200);
  EXPECT_EQ(Poker.stacks, (std::array<int32_t, 4>{50, 60, 70, 92}));
}

struct DecisionCase {
  std::array<int32_t, 4> stacks;
  uint8_t state, winner;
};

TEST_F(PokerTest, PayoutDecidesTheGame) {
  const DecisionCase cases[] = {
      {{0, 1, 0, 50}, 210, 3},  // one hand holds more than one coin
      {{1, 1, 1, 1}, 210, 5},   // none does
      {{2, 0, 2, 0}, 200, 0},   // two do
      {{9999, 10, 9999, 10}, 210, 2},
      {{9999, 10, 10, 9999}, 210, 3},  // the player's 9999 takes precedence
      {{10, 9998, 10, 10}, 200, 0},
  };
  for (const DecisionCase& c : cases) {
    Poker.stacks = c.stacks;
    Poker.payout_done = true;
    for (int h = 0; h < 4; ++h) SetByte(24 + h, 0);
    SetByte(29, 0);
    SetByte(31, 190);
    Run();
    EXPECT_EQ(Byte(31), c.state) << c.stacks[0] << " " << c.stacks[3];
    EXPECT_EQ(Byte(29), c.winner) << c.stacks[0] << " " << c.stacks[3];
    EXPECT_EQ(Coins(), std::min(c.stacks[3], 9999));
  }
  // The winner's stack stops at 9999.
  Poker.stacks = {10, 10, 10, 9999};
  Poker.ranking = {0, 1, 2, 3};
  SetByte(24, 3);
  SetByte(31, 190);
  Run();
  EXPECT_EQ(Poker.stacks[3], 9999);
}

// Every card once: the deck's cards still to come, the four hands.
::testing::AssertionResult DeckHoldsTheCardsOutsideTheHands() {
  std::bitset<52> seen;
  auto see = [&](uint8_t card) -> bool {
    if (card >= 52 || seen[card]) return false;
    seen[card] = true;
    return true;
  };
  for (int i = Deck.position; i < Deck.end; ++i) {
    if (!see(Deck.cards[i])) return ::testing::AssertionFailure() << "deck card " << i;
  }
  for (const auto& hand : Poker.hands) {
    for (uint8_t card : hand) {
      if (!see(card)) return ::testing::AssertionFailure() << "hand card " << int{card};
    }
  }
  if (!seen.all()) return ::testing::AssertionFailure() << seen.count() << " cards";
  return ::testing::AssertionSuccess();
}

// A whole game: the player marks the first card and exchanges it, then stands; the coins the
// player paid go into the pot, and the pot goes to the best hand.
TEST_F(PokerTest, AWholeGameByKeysPaysThePotToTheBestHand) {
  SetCoins(50);
  SetByte(31, 20);
  Run();
  EXPECT_EQ(GetGameMode(), 6u);
  EXPECT_EQ(Byte(31), 40);
  EXPECT_EQ(Poker.stacks, (std::array<int32_t, 4>{100, 100, 100, 50}));
  EXPECT_EQ(MapCell(0, 5, 20), 229);  // five exchanges left
  EXPECT_EQ(RunWhile(40), 210);
  ASSERT_EQ(Byte(31), 50);
  EXPECT_TRUE(DeckHoldsTheCardsOutsideTheHands());
  // Hand 0's first card: its rank cells down the left and right, its suit cells between.
  const uint8_t card = Poker.hands[0][0];
  const int s = card / 13, r = card % 13;
  const int suit_cell[4] = {1292, 1284, 1288, 1280};
  EXPECT_EQ(MapCell(0, 7, 2), 1216 - 64 * s + r);
  EXPECT_EQ(MapCell(0, 8, 2), suit_cell[s]);
  EXPECT_EQ(MapCell(0, 7, 4), suit_cell[s] + 2);
  EXPECT_EQ(MapCell(0, 8, 5), suit_cell[s] + 19);

  int passes = 0;
  bool marked = false;
  for (int step = 0; step < 5000 && Byte(31) != 175; ++step) {
    switch (Byte(31)) {
      case 50:
        SetByte(31, 60);
        break;
      case 60:
        // Enter marks card 0 on the first pass, Escape ends the choice.
        ASSERT_TRUE(Script(marked ? Keys({"escape"}) : Keys({"return", "escape"})));
        marked = true;
        RunWhile(60);
        break;
      case 70:
        SetByte(31, 80);
        break;
      case 160:
        Run();
        ++passes;
        EXPECT_TRUE(DeckHoldsTheCardsOutsideTheHands()) << "pass " << passes;
        EXPECT_EQ(Deck.end, 32) << "pass " << passes;
        break;
      default:
        Run();
        break;
    }
  }
  ASSERT_EQ(Byte(31), 175);
  EXPECT_GE(passes, 2);
  EXPECT_EQ(Byte(23), 1);  // the player exchanged once
  EXPECT_EQ(Byte(27), 2);
  EXPECT_EQ(Poker.stacks[3], 48);
  EXPECT_EQ(MapCell(0, 5, 20), 228);

  int pot = 0;
  for (int h = 0; h < 4; ++h) pot += Byte(24 + h);
  const bool player_won = Byte(15) == 1;
  SetByte(31, 190);
  RunWhile(190);
  EXPECT_EQ(Coins(), 48 + (player_won ? pot : 0));
  EXPECT_TRUE(Byte(31) == 200 || Byte(31) == 210);
  SetByte(31, 255);
  Run();
  EXPECT_EQ(GetGameMode(), 1u);
}

// A new game and a new deal both start with five exchanges left, and the indicator says so
// whatever the last deal left in the player's count.
TEST_F(PokerTest, EveryDealShowsFiveExchangesLeft) {
  for (const uint8_t state : {20, 25}) {
    SCOPED_TRACE(testing::Message() << "state " << int{state});
    SetCoins(50);
    SetByte(23, 2);
    SetMapCell(0, 5, 20, 227);
    SetByte(31, state);
    Run();
    EXPECT_EQ(Byte(23), 0);
    EXPECT_EQ(MapCell(0, 5, 20), 229);
  }
}

class PokerSoundTest : public CasinoSoundTest {
 protected:
  void Run() { CasinoTest::Step(RunScriptFxPoker); }
};

// Sound 73 for a card dealt, a hand's exchanged cards shown and an exchange paid, none for a hand
// that stands; 74 for the player's first place at the showdown, 75 for any other; 77 for a coin
// of the pot.
TEST_F(PokerSoundTest, EachStepPlaysItsSound) {
  const Hand high = {C(0, 2), C(1, 5), C(2, 8), C(3, 10), C(0, 13)};
  const Hand pair = {C(0, 3), C(1, 3), C(2, 8), C(3, 10), C(0, 13)};
  const Hand straight = {C(0, 5), C(1, 6), C(2, 7), C(3, 8), C(0, 9)};
  struct SoundCase {
    const char* name;
    uint8_t state;
    int calls;  // the last of them is heard
    std::array<Hand, 4> hands;
    std::vector<int> sounds;
  };
  const SoundCase cases[] = {
      {"the first card dealt", 40, 10, {high, high, high, high}, {73}},
      {"the calls between two cards", 40, 9, {high, high, high, high}, {}},
      {"hand 1's exchanged cards shown", 100, 1, {high, pair, high, high}, {73}},
      {"hand 1 stands", 100, 1, {high, straight, high, high}, {}},
      {"hand 1's exchange paid", 110, 1, {high, high, high, high}, {73}},
      {"the player wins the showdown", 170, 1, {high, high, high, pair}, {74}},
      {"the player loses it", 170, 1, {pair, high, high, high}, {75}},
      {"a coin of the pot", 190, 1, {high, high, high, high}, {77}},
  };
  for (const SoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    Poker.hands = c.hands;
    Poker.stands = {};
    Poker.stacks = {100, 100, 100, 100};
    Poker.marks = {1, 0, 0, 0, 0};  // for the exchange paid
    Poker.ranking = {0, 1, 2, 3};
    Poker.payout_done = false;
    for (int b = 20; b < 28; ++b) SetByte(b, b == 24 ? 2 : 0);
    Deck.position = 0;
    Deck.end = 52;
    GameFrameCounter = 0;
    SetByte(31, c.state);
    for (int call = 1; call < c.calls; ++call) Run();
    Sounding();
    Run();
    EXPECT_EQ(Sounding(), c.sounds);
  }
}

// The top-left cell of a card: its rank, in the colour of its suit.
uint16_t RankCell(uint8_t card) {
  return static_cast<uint16_t>(1216 - 64 * (card / 13) + card % 13);
}

// The player's choice: left wraps from card 0 to 4, up, down and confirm toggle a mark, the
// pointer picks the card under it (card i spans x 16 (9 + 2i) to 16 (11 + 2i) - 1, y 272 to
// 367) and, away from the cards, ends the call with its keys unread. Marked cards stand a row
// higher; cancel puts them in the exchanged column, or with none marked the player stands.
TEST_F(PokerTest, ThePlayerMarksCardsByKeysAndPointerAndCancelEndsTheChoice) {
  SetCoins(50);
  SetByte(31, 20);
  RunWhile(20);
  RunWhile(40);
  ASSERT_EQ(Byte(31), 50);
  Run();
  CurrentState.SetI32(GameState::kOriginX, 4);
  CurrentState.SetI32(GameState::kOriginY, 3);
  SetByte(31, 60);
  const uint32_t start = platform::headless::VirtualNow();
  ASSERT_TRUE(Script({
      {300, "key-down left"},
      {340, "key-up left"},  // cursor 0 -> 4
      {700, "key-down up"},
      {740, "key-up up"},      // mark 4
      {1100, "move 176 367"},  // card 1, its first column, last row
      {1500, "key-down return"},
      {1540, "key-up return"},  // mark 1
      {1900, "key-down right"},
      {1940, "key-up right"},  // cursor 2
      {2300, "key-down down"},
      {2340, "key-up down"},  // mark 2
      {2700, "key-down up"},
      {2740, "key-up up"},  // and off again
      {3100, "move 100 300"},
      {3100, "key-down up"},  // off the cards: the call ends
      {3140, "key-up up"},
      {3500, "move 303 272"},  // card 4, its last column, first row
  }));
  while (platform::headless::VirtualNow() - start < 3700) Run();
  ASSERT_EQ(Byte(31), 60);
  EXPECT_EQ(Poker.marks, (std::array<int32_t, 5>{0, 1, 0, 0, 1}));
  EXPECT_EQ(Poker.cursor, 4);
  EXPECT_EQ(ActorField(6, GameState::kActorX), 4 + 8 + 2 * 4);
  EXPECT_EQ(ActorField(6, GameState::kActorY), 3 + 20);
  EXPECT_EQ(ActorField(6, GameState::kActorFlags) & ActorFlag::kHidden, 0u);
  const Hand hand = Poker.hands[3];
  EXPECT_EQ(MapCell(0, 9, 16), RankCell(hand[1])) << "marked: a row higher";
  EXPECT_EQ(MapCell(0, 15, 16), RankCell(hand[4]));
  EXPECT_EQ(MapCell(0, 7, 17), RankCell(hand[0]));
  EXPECT_NE(MapCell(0, 7, 16), RankCell(hand[0]));
  EXPECT_EQ(MapCell(0, 11, 17), RankCell(hand[2]));

  ASSERT_TRUE(Script(Keys({"escape"})));
  RunWhile(60);
  EXPECT_EQ(Byte(31), 70);
  for (int i = 0; i < 5; ++i) Run();  // state 70 waits; the key comes up meanwhile
  EXPECT_NE(ActorField(6, GameState::kActorFlags) & ActorFlag::kHidden, 0u);
  EXPECT_EQ(MapCell(0, 19, 17), RankCell(hand[1])) << "the exchanged column";
  EXPECT_EQ(MapCell(0, 20, 17), RankCell(hand[4]));
  EXPECT_EQ(Poker.stands[3], 0);

  // Cancel with nothing marked: the player stands and the computers exchange next.
  Poker.marks = {};
  SetByte(31, 60);
  ASSERT_TRUE(Script(Keys({"escape"})));
  RunWhile(60);
  EXPECT_EQ(Byte(31), 100);
  EXPECT_EQ(Poker.stands[3], 1);
}

// A hand that cannot pay an exchange keeps its cards: the coins never go below 0.
TEST_F(PokerTest, APlayerWithOneCoinCannotExchange) {
  SetCoins(1);
  SetByte(31, 20);
  RunWhile(20);
  RunWhile(40);
  SetByte(31, 60);
  ASSERT_TRUE(Script(Keys({"return", "escape"})));
  RunWhile(60);
  ASSERT_EQ(Byte(31), 70);
  const Hand before = Poker.hands[3];
  SetByte(31, 80);
  Run();
  EXPECT_EQ(Poker.stacks[3], 1);
  EXPECT_EQ(Byte(27), 0);
  EXPECT_EQ(Byte(23), 0);
  EXPECT_NE(Poker.stands[3], 0);
  Hand after = Poker.hands[3];
  Hand sorted_before = before;
  std::sort(sorted_before.begin(), sorted_before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, sorted_before);
}

}  // namespace
}  // namespace zr3
