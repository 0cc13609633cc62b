// A new game on the sample data set, by scripted keys: the traveller gives the world map, the
// blue gem and 50 R, the item shop exchanges the R into Gold (one R for ten) and sells a herb, and
// the inn rests the party for 8 Gold a member.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "rules/items.h"
#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"

namespace zr3 {
namespace {

constexpr uint32_t kInnFrom = 51000, kInnTo = 62000;

std::string Tap(uint32_t ms, const char* key) {
  return std::to_string(ms) + " key-down " + key + "\n" + std::to_string(ms + 40) + " key-up " +
         key + "\n";
}
std::string Hold(uint32_t from, uint32_t to, const char* key) {
  return std::to_string(from) + " key-down " + key + "\n" + std::to_string(to) + " key-up " + key +
         "\n";
}

// New game at (10, 14). Right 16 cells and up into the traveller at (26, 11), who talks at
// once; return closes his words. Down a cell, right 8 along row 13 and up into the shopkeeper
// at (34, 11): the shop opens. Down twice to the exchange, exchange all, yes; up twice to
// buying, the herb in the first row, confirm and yes; out of the list and the shop. Down a
// cell, left 22 along row 13 and up into the innkeeper at (12, 11): yes to the night, then
// return through the morning's words.
std::string Keys() {
  return testing::Keys({"down", "return"}, 10000) + Hold(30000, 31130, "right") +
         Hold(32000, 32600, "up") + Tap(33500, "return") + Tap(34000, "down") +
         Hold(34500, 35070, "right") + Hold(36000, 36600, "up") + Tap(38000, "down") +
         Tap(38500, "down") + Tap(39000, "return") + Tap(40000, "return") + Tap(41000, "return") +
         Tap(42000, "up") + Tap(42500, "up") + Tap(43000, "return") + Tap(44000, "return") +
         Tap(45000, "return") + Tap(46000, "return") + Tap(47000, "escape") + Tap(47500, "escape") +
         Tap(48500, "down") + Hold(49000, 50550, "left") + Hold(kInnFrom, 51600, "up") +
         Tap(53000, "return") + Tap(55000, "return") + Tap(60000, "return") +
         std::to_string(kInnTo) + " key-up f1\n";
}

class VillageServicesTest : public testing::SamplePlayTest {};

TEST_F(VillageServicesTest, TheMapAndRFromTheTravellerBuyAHerbAndANightAtTheInn) {
  EXPECT_EQ(Play(Keys(), "", nullptr), 0);
  EXPECT_TRUE(HasItem(429)) << "the world map";
  EXPECT_TRUE(HasItem(181)) << "the blue gem";
  EXPECT_TRUE(HasItem(300)) << "the herb";
  EXPECT_EQ(CurrentState.U32(GameState::kR), 0u);
  // 50 R x 10, less the herb (10) and one member's night (8).
  EXPECT_EQ(CurrentState.U32(GameState::kGold), 500u - 10u - 8u);
}

}  // namespace
}  // namespace zr3
