// Blackjack: totals, the dealer's draws, the bet and the payout, and a whole hand.
#include "effects/games/blackjack.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <utility>
#include <vector>

#include "effects/games/card_table.h"
#include "engine/game_mode.h"
#include "tests/effects/games/casino_table.h"

namespace zr3 {
namespace {

class BlackjackTest : public CasinoTest {
 protected:
  void Run() { Step(RunScriptFxBlackjack); }
  int RunWhile(uint8_t state) { return StepWhile(RunScriptFxBlackjack, 31, state); }
  static void Give(BlackjackHand& hand, std::initializer_list<uint8_t> cards) {
    hand.count = 0;
    for (uint8_t c : cards) hand.cards[hand.count++] = c;
  }
};

struct TotalCase {
  std::vector<uint8_t> cards;
  int total;
};

TEST_F(BlackjackTest, TotalsCountAnAceAsOneWhenElevenWouldPass21) {
  const TotalCase cases[] = {
      {{C(0, 1), C(1, 1), C(2, 9)}, 21},
      {{C(0, 1), C(1, 6), C(2, 1), C(3, 1)}, 19},  // 6, 11, then 28 -> 18, then 29 -> 19
      {{C(0, 13), C(1, 12)}, 20},
      {{C(0, 1), C(1, 11)}, 21},
      {{C(0, 10), C(1, 9), C(2, 5)}, 24},
      {{C(0, 5), C(1, 5), C(2, 5), C(3, 5), C(0, 1)}, 21},
  };
  for (const TotalCase& c : cases) {
    Blackjack.player.count = 0;
    for (uint8_t card : c.cards) Blackjack.player.cards[Blackjack.player.count++] = card;
    EXPECT_EQ(BlackjackTotal(BlackjackSide::kPlayer), c.total >= 21) << c.total;
    EXPECT_EQ(Byte(25), c.total);
    // The total is drawn ending at column 2n + 5, its top half in row 40.
    const int n = Blackjack.player.count;
    EXPECT_EQ(MapCell(0, 2 * n + 5, 40), 192 + c.total % 10) << c.total;
    EXPECT_EQ(MapCell(0, 2 * n + 4, 41), 208 + c.total / 10) << c.total;
  }
  // The hand is left sorted by value: the ace last.
  Give(Blackjack.dealer, {C(0, 1), C(1, 6)});
  BlackjackTotal(BlackjackSide::kDealer);
  EXPECT_EQ(Blackjack.dealer.cards[0], C(1, 6));
  EXPECT_EQ(Byte(24), 17);
}

// A face-up card in its 4 x 6 cells: the rank cell (r + 1 for spades and clubs, r + 17 for
// hearts and diamonds, r the rank index) and 261 to 263, then 276 to 279, the suit's two rows
// from 264 + 16 s and 268 + 16 s, 276 to 279 and 340 to 343. The dealer's total of 17 with one
// card ends at column 7 in rows 26 and 27.
TEST_F(BlackjackTest, TheDealerShowsEachCardsCellsAndItsTotal) {
  struct CardCase {
    uint8_t card;
    int rank_cell, suit;
  };
  const CardCase cases[] = {{C(0, 1), 1, 0}, {C(1, 13), 29, 1}, {C(2, 10), 26, 2}, {C(3, 5), 5, 3}};
  for (const CardCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "card " << int{c.card});
    Give(Blackjack.dealer, {c.card});
    SetByte(24, 17);
    SetByte(31, 125);
    Run();
    const int rows[6][4] = {
        {c.rank_cell, 261, 262, 263},
        {276, 277, 278, 279},
        {264 + 16 * c.suit, 265 + 16 * c.suit, 266 + 16 * c.suit, 267 + 16 * c.suit},
        {268 + 16 * c.suit, 269 + 16 * c.suit, 270 + 16 * c.suit, 271 + 16 * c.suit},
        {276, 277, 278, 279},
        {340, 341, 342, 343}};
    for (int j = 0; j < 6; ++j) {
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(MapCell(0, 1 + i, 24 + j), rows[j][i]) << i << ", " << j;
    }
    EXPECT_EQ(MapCell(0, 6, 26), 192 + 1);
    EXPECT_EQ(MapCell(0, 7, 26), 192 + 7);
    EXPECT_EQ(MapCell(0, 6, 27), 208 + 1);
    EXPECT_EQ(MapCell(0, 7, 27), 208 + 7);
  }
}

// The deal: a card every 30 calls, the dealer's first and the player's first face down, then one
// face up each; the player's first card's value goes to byte 25 at once; 150 calls end it.
TEST_F(BlackjackTest, TheDealGivesACardEveryThirtyCalls) {
  SetCoins(100);
  SetByte(25, 0);
  SetByte(31, 20);
  Run();
  ASSERT_EQ(Byte(31), 40);
  const std::array<uint8_t, 4> deck = {Deck.cards[0], Deck.cards[1], Deck.cards[2], Deck.cards[3]};
  struct Dealt {
    int call, dealer, player;
  };
  const Dealt steps[] = {{29, 0, 0}, {30, 1, 0},  {59, 1, 0}, {60, 1, 1},
                         {90, 2, 1}, {120, 2, 2}, {149, 2, 2}};
  int call = 0;
  for (const Dealt& d : steps) {
    while (call < d.call) {
      Run();
      ++call;
    }
    EXPECT_EQ(Blackjack.dealer.count, d.dealer) << d.call;
    EXPECT_EQ(Blackjack.player.count, d.player) << d.call;
    EXPECT_EQ(Byte(31), 40) << d.call;
  }
  Run();
  EXPECT_EQ(Byte(31), 50);
  EXPECT_EQ(Blackjack.dealer.cards[0], deck[0]);
  EXPECT_EQ(Blackjack.player.cards[0], deck[1]);
  EXPECT_EQ(Blackjack.dealer.cards[1], deck[2]);
  EXPECT_EQ(Blackjack.player.cards[1], deck[3]);
  EXPECT_EQ(Byte(25), BlackjackCardValue(deck[1]));
  // Face down at column 1 in both hands; face up from column 3.
  EXPECT_EQ(MapCell(0, 1, 24), 256);
  EXPECT_EQ(MapCell(0, 1, 38), 256);
  EXPECT_EQ(MapCell(0, 6, 25), 279);
  EXPECT_EQ(MapCell(0, 6, 39), 279);
}

class BlackjackSoundTest : public CasinoSoundTest {
 protected:
  void Run() { Step(RunScriptFxBlackjack); }
};

// Sound 73 for every card dealt or drawn, and nothing between the cards of the deal.
TEST_F(BlackjackSoundTest, EveryCardDealtOrDrawnSounds) {
  SetCoins(100);
  SetByte(31, 20);
  Run();
  for (int call = 1; call < 30; ++call) Run();
  EXPECT_EQ(Sounding(), std::vector<int>{});
  Run();
  EXPECT_EQ(Sounding(), std::vector<int>{73});
  SetByte(31, 90);
  Run();
  EXPECT_EQ(Sounding(), std::vector<int>{73});
}

struct DealerCase {
  std::initializer_list<uint8_t> dealer;
  std::initializer_list<uint8_t> player;  // the first card is hidden from the dealer
  bool draws;
};

TEST_F(BlackjackTest, TheDealerDrawsByItsTotalAndThePlayersShownCards) {
  const DealerCase cases[] = {
      {{C(0, 10), C(1, 6)}, {C(0, 2), C(1, 10), C(2, 7)}, true},    // 16 against 17
      {{C(0, 10), C(1, 6)}, {C(0, 13), C(1, 12), C(2, 2)}, false},  // 16 against 12
      {{C(0, 10), C(1, 4)}, {C(0, 13), C(1, 10)}, true},            // 14 against 10
      {{C(0, 10), C(1, 5)}, {C(0, 13), C(1, 10)}, false},           // 15 against 10
      {{C(0, 10), C(1, 7)}, {C(0, 2), C(1, 1), C(2, 6)}, false},    // 17 against 6 + ace 1
      {{C(0, 10), C(1, 7)}, {C(0, 2), C(1, 10), C(2, 7)}, true},    // 17 against 17
      {{C(0, 10), C(1, 8)}, {C(0, 2), C(1, 10), C(2, 10)}, false},  // 18 against 20
  };
  for (const DealerCase& c : cases) {
    Give(Blackjack.dealer, c.dealer);
    Give(Blackjack.player, c.player);
    Deck.cards[0] = C(3, 2);
    Deck.position = 0;
    Deck.end = 52;
    SetByte(22, 0);
    SetByte(31, 110);
    GameFrameCounter = 0;
    // One decision every 51 calls.
    for (int call = 1; call <= 50; ++call) Run();
    EXPECT_EQ(Blackjack.dealer.count, 2);
    Run();
    EXPECT_EQ(Blackjack.dealer.count, c.draws ? 3 : 2) << Byte(24);
    EXPECT_EQ(Byte(22), c.draws ? 1 : 0);
    EXPECT_EQ(Byte(31), c.draws ? 110 : 120);
  }
  // Past 21, or after eleven draws, the dealer is done.
  Give(Blackjack.dealer, {C(0, 10), C(1, 6), C(2, 9)});
  SetByte(31, 110);
  GameFrameCounter = 50;
  Run();
  EXPECT_EQ(Byte(31), 120);
  Give(Blackjack.dealer, {C(0, 2), C(1, 3)});
  SetByte(22, 11);
  SetByte(31, 110);
  GameFrameCounter = 50;
  Run();
  EXPECT_EQ(Byte(31), 120);
  EXPECT_EQ(Blackjack.dealer.count, 2);
}

TEST_F(BlackjackTest, TheBetIsNeverMoreThanTheCoinsAndThePayoutStopsAt9999) {
  Give(Blackjack.player, {C(0, 2), C(1, 3)});
  SetCoins(30);
  SetByte(23, 50);
  SetByte(31, 60);
  Run();
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(Byte(23), 30);
  EXPECT_EQ(Byte(31), 80);
  SetByte(31, 127);
  Run();
  EXPECT_EQ(Coins(), 60);  // the 30 paid, twice
  EXPECT_EQ(Byte(23), 0);
  EXPECT_EQ(Byte(31), 130);

  SetCoins(9990);
  SetByte(23, 10);
  SetByte(25, 255);
  SetByte(31, 127);
  Run();
  EXPECT_EQ(Coins(), 9999);
}

// The payout: the bet four times when the script marked the player's total with 255, else twice;
// then the bet 0 drawn, both totals 0 and every card place empty.
TEST_F(BlackjackTest, ThePayoutPaysTwiceTheBetOrFourTimesOn255AndClearsTheTable) {
  for (const auto& [total, coins] : {std::pair{20, 120}, std::pair{255, 140}}) {
    SCOPED_TRACE(testing::Message() << "total " << total);
    SetCoins(100);
    SetByte(23, 10);
    SetByte(24, 18);
    SetByte(25, static_cast<uint8_t>(total));
    for (int x = 1; x <= 24; ++x) {
      SetMapCell(0, x, 24, 300);
      SetMapCell(0, x, 43, 300);
    }
    SetByte(31, 127);
    Run();
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(Byte(23), 0);
    EXPECT_EQ(Byte(24), 0);
    EXPECT_EQ(Byte(25), 0);
    EXPECT_EQ(MapCell(0, 34, 35), 192);  // the bet 0, ending at column 34
    EXPECT_EQ(MapCell(0, 33, 35), 203);
    EXPECT_EQ(MapCell(0, 34, 31), 192 + coins % 10);
    for (int x = 1; x <= 24; ++x) {
      EXPECT_EQ(MapCell(0, x, 24), 61) << x;
      EXPECT_EQ(MapCell(0, x, 43), 61) << x;
    }
  }
}

TEST_F(BlackjackTest, ThePlayerDrawsNoMoreThanElevenCards) {
  Deck.position = 0;
  Deck.end = 52;
  for (int i = 0; i < 52; ++i) Deck.cards[i] = static_cast<uint8_t>(i);
  Blackjack.player.count = 0;
  for (int k = 0; k < 12; ++k) {
    SetByte(31, 90);
    Run();
    EXPECT_EQ(Byte(31), 80);
  }
  EXPECT_EQ(Blackjack.player.count, 11);
  EXPECT_EQ(Byte(22), 11);
  EXPECT_EQ(Deck.position, 11);
}

// A hand as the script plays it: a bet of 10, one card drawn, the dealer, and the payout when the
// player's total beats the dealer's.
TEST_F(BlackjackTest, AWholeHandTakesTheBetAndPaysTwiceItOnAWin) {
  SetCoins(100);
  SetByte(23, 10);
  SetByte(31, 20);
  Run();
  EXPECT_EQ(GetGameMode(), 6u);
  EXPECT_EQ(RunWhile(40), 150);
  ASSERT_EQ(Byte(31), 50);
  EXPECT_EQ(Blackjack.dealer.count, 2);
  EXPECT_EQ(Blackjack.player.count, 2);
  // The dealer's first card lies face down at column 1; the second overlaps it from column 3.
  EXPECT_EQ(MapCell(0, 1, 24), 256);
  EXPECT_EQ(MapCell(0, 2, 29), 256 + 16 * 5 + 1);
  SetByte(31, 60);
  Run();
  EXPECT_EQ(Coins(), 90);
  EXPECT_EQ(MapCell(0, 34, 31), 192 + 0);  // coins 90 end at column 34
  EXPECT_EQ(MapCell(0, 33, 31), 192 + 9);
  if (Byte(25) < 17) {
    SetByte(31, 90);
    Run();
    EXPECT_EQ(Blackjack.player.count, 3);
  }
  SetByte(31, 110);
  RunWhile(110);
  ASSERT_EQ(Byte(31), 120);
  const int dealer = Byte(24), player = Byte(25);
  const bool won = player <= 21 && (dealer > 21 || player > dealer);
  SetByte(31, 125);
  Run();
  if (won) {
    SetByte(31, 127);
    Run();
    EXPECT_EQ(Byte(31), 130);
  }
  EXPECT_EQ(Coins(), won ? 110 : 90);
  SetByte(31, 255);
  Run();
  EXPECT_EQ(GetGameMode(), 1u);
}

}  // namespace
}  // namespace zr3
