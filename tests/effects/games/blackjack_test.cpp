// Blackjack: totals, the dealer's draws, the bet and the payout, and a whole hand.
#include "effects/games/blackjack.h"

#include <gtest/gtest.h>

#include <initializer_list>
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
