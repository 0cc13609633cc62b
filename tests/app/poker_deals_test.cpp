// Poker on the sample data set for three deals, as a player replays it: the card room's own
// script through its real archives, the keys pressed as the table asks for them. Every deal's
// hands show sorted by rank, every exchange the player makes moves 2 coins from his COINS to his
// POT and takes one from EXCH. LEFT, and the computer players exchange on every deal: the figures
// and the cards are read from the screen through the palette in force.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "effects/games/card_table.h"
#include "effects/games/poker.h"
#include "effects/runtime_random.h"
#include "platform/headless/headless.h"
#include "state/game_state.h"
#include "tests/support/player_view.h"
#include "tests/support/sample_play.h"
#include "tests/support/sample_walks.h"
#include "tools/sample_data/canvas.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using testing::SeenAt;
using GS = GameState;

constexpr Rgb3 kGoldDigit{250, 210, 70}, kCardFace{248, 248, 240};
constexpr Rgb3 kBlackInk{24, 24, 30}, kRedInk{210, 30, 40};

// With the camera at the top of the card room, map cell (column, row) shows from here.
int CellX(int column) {
  return testing::kViewX + 16 * column;
}
int CellY(int row) {
  return testing::kViewY + 16 * row;
}

// Whether the area (w x h from (x, y)) shows ink exactly where the sample's 5 x 7 letter c,
// times scale, has its strokes from (left, top) of the area.
bool LetterIn(const PresentRecord& frame, int x, int y, int w, int h, char c, int left, int top,
              int scale, bool (*ink)(Rgb3)) {
  const uint8_t* rows = sample::LetterRows(c);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      const int col = (i - left) / scale, row = (j - top) / scale;
      const bool stroke =
          i >= left && j >= top && col < 5 && row < 7 && (rows[row] & (0x10 >> col));
      if (ink(SeenAt(frame, x + i, y + j)) != stroke) return false;
    }
  }
  return true;
}

bool Gold(Rgb3 c) {
  return c == kGoldDigit;
}

// A table number: the two-row digits (16 x 32 pixels each, the digit twice the letters' size
// from (3, 9)) ending at map column end - 1 in rows row and row + 1; -1 when a cell shows gold
// that is no digit, or no digit at all.
int NumberShown(const PresentRecord& frame, int end, int row) {
  int value = 0, scale = 1, digits = 0;
  for (int column = end - 1; column >= 0; --column) {
    int digit = -1;
    for (int d = 0; d < 10 && digit < 0; ++d) {
      if (LetterIn(frame, CellX(column), CellY(row), 16, 32, static_cast<char>('0' + d), 3, 9, 2,
                   Gold)) {
        digit = d;
      }
    }
    if (digit < 0) {
      if (testing::CountSeen(frame, {CellX(column), CellY(row), 16, 32}, kGoldDigit) > 0) return -1;
      break;
    }
    value += digit * scale;
    scale *= 10;
    ++digits;
  }
  return digits > 0 ? value : -1;
}

// Hand h's COINS and POT, ending at column 34 in rows 2 + 5h and 4 + 5h.
int CoinsShown(const PresentRecord& frame, int h) {
  return NumberShown(frame, 35, 2 + 5 * h);
}
int PotShown(const PresentRecord& frame, int h) {
  return NumberShown(frame, 35, 4 + 5 * h);
}

// EXCH. LEFT: one digit in the card white, from (5, 4) of the cell (5, 20); -1 when none reads.
int ExchangesLeftShown(const PresentRecord& frame) {
  for (int d = 0; d <= 5; ++d) {
    if (LetterIn(frame, CellX(5), CellY(20), 16, 16, static_cast<char>('0' + d), 5, 4, 1,
                 [](Rgb3 c) { return c == kCardFace; })) {
      return d;
    }
  }
  return -1;
}

bool Ink(Rgb3 c) {
  return c == kBlackInk || c == kRedInk;
}

// The rank index (0 the ace to 12 the king) of card k of hand h, read from its corner: the rank
// in the letters from (2, 7) of the card's top left cell (column 7 + 2k, row 2 + 5h); -1 when
// none reads.
int RankShown(const PresentRecord& frame, int h, int k) {
  static const char* kRanks[13] = {"A", "2", "3",  "4", "5", "6", "7",
                                   "8", "9", "10", "J", "Q", "K"};
  const int x = CellX(7 + 2 * k), y = CellY(2 + 5 * h);
  for (int r = 0; r < 13; ++r) {
    const std::string text = kRanks[r];
    bool shown = true;
    // Each letter in its own 6 pixels; the ten's two share the corner.
    for (size_t n = 0; n < text.size() && shown; ++n) {
      const int left = 2 + 6 * static_cast<int>(n);
      const int w = n + 1 < text.size() ? 6 : 16 - left;
      shown = LetterIn(frame, x + left, y + 5, w, 11, text[n], 0, 2, 1, Ink);
    }
    if (shown) return r;
  }
  return -1;
}

// The deck of each deal, fixed by the generator's seed its shuffle is given, so that on each deal
// a computer player's cards call for an exchange on the first pass: seed 1 deals hand 0 the ace,
// three, five, jack and queen of four suits, no pair and no draw, which keeps only its ace.
constexpr uint32_t kDealSeeds[3] = {1, 2, 3};
// The cards the player marks on each pass of each deal (bit k for card k); none stands.
constexpr std::array<std::array<uint8_t, 2>, 3> kMarks = {{{0x01, 0x06}, {0x10, 0}, {0x11, 0}}};

struct Figures {
  int coins = -1, pot = -1, left = -1;
};

struct DealSeen {
  bool dealt_sorted = false;
  std::array<std::array<int, 5>, 4> ranks{};  // as the deal's first choice shows them
  int left_at_start = -1;
  std::array<int, 4> coins_at_start{-1, -1, -1, -1}, pots_at_start{-1, -1, -1, -1};
  int player_exchanges = 0;
  std::vector<std::string> unpaid;  // the player's exchanges whose figures did not move so
  bool showdown = false;
  std::array<int, 4> exchanges{}, coins_at_showdown{}, pots_at_showdown{};
};

struct Table {
  int deals = 0;  // begun
  std::array<DealSeen, 3> seen;
  int pass = 0;
  uint8_t state = 0;
  Figures before;  // the player's, as the choice ends
  // The key the driver holds, and the frames it has held it and still rests after it.
  platform::Key key = platform::Key::None;
  int frames_held = 0, pause = 0;
  int frames_at_end = 0;
  bool quit = false;
};
Table Play3;

void Press(platform::Key key) {
  platform::headless::InjectEvent({.type = platform::EventType::KeyDown, .key = key});
  Play3.key = key;
  Play3.frames_held = 0;
}

// A key is held for two frames, then the driver rests four (or as many as it chose): false until
// then.
bool KeyFree() {
  if (Play3.key != platform::Key::None) {
    if (++Play3.frames_held < 2) return false;
    platform::headless::InjectEvent({.type = platform::EventType::KeyUp, .key = Play3.key});
    Play3.key = platform::Key::None;
    Play3.pause = 4;
    return false;
  }
  return Play3.pause == 0 || --Play3.pause == 0;
}

// The player's choice on this pass: the cursor moves right to each card whose mark is to change,
// Enter changes it, and Escape ends the choice once the marks are as planned.
void Choose() {
  const auto& plan = kMarks[Play3.deals - 1];
  const uint8_t want = Play3.pass < static_cast<int>(plan.size()) ? plan[Play3.pass] : 0;
  uint8_t marks = 0;
  for (int k = 0; k < 5; ++k) marks |= (Poker.marks[k] != 0) << k;
  if (marks == want) return Press(platform::Key::Escape);
  if (((marks ^ want) >> Poker.cursor) & 1) return Press(platform::Key::Return);
  Press(platform::Key::Right);
}

void Drive(uint8_t state) {
  if (!KeyFree()) return;
  if (Play3.deals == 0) {
    Play3.pause = 30;
    return Press(platform::Key::Return);  // yes, and the dealer's instructions closed
  }
  switch (state) {
    case 60:
      return Choose();
    case 175:  // the showdown's words
      Play3.pause = 20;
      return Press(platform::Key::Return);
    case 200:  // another deal: yes twice, then no
      Play3.pause = 20;
      return Press(Play3.deals < 3 ? platform::Key::Return : platform::Key::Escape);
    case 255:  // the farewell closed (a first press may only show it whole), then the run ends
      ++Play3.frames_at_end;
      if (Play3.frames_at_end == 30 || Play3.frames_at_end == 90) Press(platform::Key::Return);
      if (Play3.frames_at_end == 150) {
        Play3.quit = true;
        platform::headless::InjectEvent({.type = platform::EventType::Quit});
      }
      return;
    default:
      return;
  }
}

Figures PlayerFigures(const PresentRecord& frame) {
  return {CoinsShown(frame, 3), PotShown(frame, 3), ExchangesLeftShown(frame)};
}

void KeepDealt(const PresentRecord& frame, DealSeen& deal) {
  deal.dealt_sorted = true;
  for (int h = 0; h < 4; ++h) {
    for (int k = 0; k < 5; ++k) {
      deal.ranks[h][k] = RankShown(frame, h, k);
      deal.dealt_sorted &=
          deal.ranks[h][k] >= 0 && (k == 0 || deal.ranks[h][k - 1] <= deal.ranks[h][k]);
    }
    deal.coins_at_start[h] = CoinsShown(frame, h);
    deal.pots_at_start[h] = PotShown(frame, h);
  }
  deal.left_at_start = ExchangesLeftShown(frame);
}

// The player's exchange, from the last frame of his choice to the first of the reveal.
void KeepExchange(const PresentRecord& frame, DealSeen& deal) {
  const Figures after = PlayerFigures(frame), b = Play3.before;
  ++deal.player_exchanges;
  if (after.coins != b.coins - 2 || after.pot != b.pot + 2 || after.left != b.left - 1) {
    deal.unpaid.push_back("exchange " + std::to_string(deal.player_exchanges) + ": COINS " +
                          std::to_string(b.coins) + " to " + std::to_string(after.coins) +
                          ", POT " + std::to_string(b.pot) + " to " + std::to_string(after.pot) +
                          ", EXCH. LEFT " + std::to_string(b.left) + " to " +
                          std::to_string(after.left));
  }
}

void KeepShowdown(const PresentRecord& frame, DealSeen& deal) {
  deal.showdown = true;
  for (int h = 0; h < 4; ++h) {
    deal.exchanges[h] = CurrentState.U8(GS::kEventFlags + 20 + h);
    deal.coins_at_showdown[h] = CoinsShown(frame, h);
    deal.pots_at_showdown[h] = PotShown(frame, h);
  }
}

void KeepTable(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != 2) return;
  const uint8_t state = CurrentState.U8(GS::kEventFlags + 31);
  const uint8_t last = Play3.state;
  Play3.state = state;
  // A fresh shuffle, before its first card: the deal's deck from its seed.
  if (state == 40 && last != 40 && GameFrameCounter == 0 && Play3.deals < 3) {
    ShuffleDeck(kDealSeeds[Play3.deals++]);
    Play3.pass = -1;
  }
  if (Play3.deals > 0) {
    DealSeen& deal = Play3.seen[Play3.deals - 1];
    if (state == 60 && last != 60) {
      if (++Play3.pass == 0) KeepDealt(frame, deal);
    }
    if (state == 60 || state == 70) Play3.before = PlayerFigures(frame);
    if (state == 90 && last == 70) KeepExchange(frame, deal);
    if (state == 175 && last != 175) KeepShowdown(frame, deal);
  }
  if (frame.time_ms >= 48000) Drive(state);
}

class PokerDealsTest : public testing::SamplePlayTest {
  SavedGlobal<uint32_t> saved_rand_{RuntimeRandState};
  SavedGlobal<CardDeck> saved_deck_{Deck};
  SavedGlobal<PokerTable> saved_poker_{Poker};
  SavedGlobal<int32_t> saved_counter_{GameFrameCounter};
  SavedGlobal<platform::Point> saved_pointer_{LastPointer};
};

// The way to the host, yes to the card room, up the walkway into the poker dealer and Enter; the
// rest the table's driver presses as the game asks. The last line only bounds a run that sticks.
std::string ToThePokerDealer() {
  return testing::ToTheGameCornerHostKeys() + "39000 key-down return\n39040 key-up return\n" +
         "43000 key-down up\n45500 key-up up\n" + "47000 key-down return\n47040 key-up return\n" +
         "300000 key-up f1\n";
}

TEST_F(PokerDealsTest, EveryDealSortsTheHandsAndEveryExchangeIsPaidIntoThePot) {
  Play3 = {};
  EXPECT_EQ(Play(ToThePokerDealer(), "", KeepTable), 0);
  ASSERT_EQ(Play3.deals, 3);
  EXPECT_TRUE(Play3.quit) << "the third deal was the last";
  for (int d = 0; d < 3; ++d) {
    const DealSeen& deal = Play3.seen[d];
    SCOPED_TRACE("deal " + std::to_string(d + 1));
    std::string ranks;
    for (const auto& hand : deal.ranks) {
      for (int r : hand) ranks += std::to_string(r) + " ";
      ranks += "| ";
    }
    EXPECT_TRUE(deal.dealt_sorted) << ranks;
    // Each deal starts with five exchanges left and every pot empty.
    EXPECT_EQ(deal.left_at_start, 5);
    for (int h = 0; h < 4; ++h) EXPECT_EQ(deal.pots_at_start[h], 0) << "hand " << h;
    int planned = 0;
    for (uint8_t m : kMarks[d]) planned += m != 0;
    EXPECT_EQ(deal.player_exchanges, planned);
    for (const std::string& u : deal.unpaid) ADD_FAILURE() << u;
    ASSERT_TRUE(deal.showdown);
    int computer_exchanges = 0;
    for (int h = 0; h < 4; ++h) {
      const int n = deal.exchanges[h];
      if (h < 3) computer_exchanges += n;
      EXPECT_EQ(deal.pots_at_showdown[h], 2 * n) << "hand " << h;
      EXPECT_EQ(deal.coins_at_showdown[h], deal.coins_at_start[h] - 2 * n) << "hand " << h;
    }
    EXPECT_EQ(deal.exchanges[3], planned);
    EXPECT_GE(computer_exchanges, 1);
  }
}

}  // namespace
}  // namespace zr3
