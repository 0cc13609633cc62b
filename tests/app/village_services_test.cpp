// The village's services as a player reaches them, by scripted keys on the sample data set: a
// game saved in the village, with the hero hurt and 50 R from the traveller, is continued; the
// hero walks to the shop's door, where the shopkeeper stands, exchanges the R into Gold (ten Gold
// for one R) and buys a herb, then walks to the inn's door, where the innkeeper stands, and rests.
// A new game, without Gold, asks for a night and is turned away.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/items.h"
#include "state/game_state.h"
#include "tests/support/sample_save.h"
#include "tests/support/text_on_screen.h"
#include "tests/support/village_view.h"

namespace zr3 {
namespace {

using GS = GameState;
using platform::headless::PresentRecord;
using testing::Hold;
using testing::InVillage;
using testing::kKeeperTunicSeen;
using testing::Rect;
using testing::Tap;

// The keepers stand in the doorways of the second house (the inn) and the third (the shop).
constexpr int kInnDoorX = 17, kShopDoorX = 35, kDoorY = 10;

// The moments looked at: the last frame presented before each time (virtual ms), and
// the money at each of them.
enum Moment { kArrived, kBelowShop, kAtShop, kExchanged, kBought, kBelowInn, kAtInn, kMoments };
constexpr std::array<uint32_t, kMoments> kMomentTimes = {19900, 22990, 25000, 29000,
                                                         34000, 37990, 39500};
std::array<PresentRecord, kMoments> Frames;
struct Money {
  uint32_t gold, r;
};
std::array<Money, kMoments> MoneyAt;

// While the hero stands at the start (10, 14), from 19 s on: the innkeeper's figure, as first
// seen, and the frames that showed it otherwise.
constexpr uint32_t kStillFrom = 19000;
std::vector<uint8_t> InnkeeperSeen;
int InnkeeperMoved = 0;

std::vector<uint8_t> Pixels(const PresentRecord& frame, Rect r) {
  std::vector<uint8_t> pixels;
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int x = r.x; x < r.x + r.w; ++x) {
      const Rgb3 c = testing::SeenAt(frame, x, y);
      pixels.insert(pixels.end(), {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                   static_cast<uint8_t>(c.b)});
    }
  }
  return pixels;
}

void Watch(const PresentRecord& frame) {
  for (int m = 0; m < kMoments; ++m) {
    if (frame.time_ms >= kMomentTimes[m]) continue;
    Frames[m] = frame;
    MoneyAt[m] = {CurrentState.U32(GS::kGold), CurrentState.U32(GS::kR)};
  }
  if (frame.time_ms < kStillFrom || frame.time_ms >= kMomentTimes[kArrived]) return;
  const std::vector<uint8_t> seen = Pixels(frame, InVillage(kInnDoorX, kDoorY, 10, 14));
  if (InnkeeperSeen.empty()) InnkeeperSeen = seen;
  InnkeeperMoved += seen != InnkeeperSeen;
}

// From the start (10, 14): up a cell onto row 13 (the greeter stands on row 14), right 25 cells
// to the third house's path, up it into the shopkeeper: the shop opens. Down twice to the
// exchange, exchange all, yes; up twice to buying, the herb in the first row, confirm and yes;
// out of the list and the shop. Down two cells to row 13, left 18 cells to the second house's
// path, up it into the innkeeper: yes to the night, then return through the morning's words.
std::string Keys() {
  return Tap(20000, "up") + Hold(21000, 22880, "right") + Hold(23000, 23400, "up") +
         Tap(25000, "down") + Tap(25500, "down") + Tap(26000, "return") + Tap(27000, "return") +
         Tap(28000, "return") + Tap(29000, "up") + Tap(29500, "up") + Tap(30000, "return") +
         Tap(31000, "return") + Tap(32000, "return") + Tap(33000, "return") + Tap(34000, "escape") +
         Tap(34500, "escape") + Tap(35500, "down") + Tap(35700, "down") +
         Hold(36000, 37350, "left") + Hold(38000, 38400, "up") + Tap(39500, "return") +
         Tap(41500, "return") + Tap(46500, "return") + testing::EndAt(50000);
}

class VillageServicesTest : public testing::SampleSaveTest {};

TEST_F(VillageServicesTest, TheKeepersStandInTheirDoorsTheShopExchangesAndSellsTheInnHeals) {
  std::optional<GameState> begun = NewGameState(testing::EndAt(testing::kInVillage));
  ASSERT_TRUE(begun);
  const size_t hero = GS::Member(0);
  const uint32_t max_hp = begun->U32(hero + BattleChar::kMaxHp);
  ASSERT_GT(max_hp, 5u);
  ASSERT_EQ(begun->U32(GS::kGold), 0u);
  begun->SetU32(hero + BattleChar::kHp, 5);
  begun->SetU32(GS::kR, 50);
  ASSERT_TRUE(SaveToContinue(*begun));

  const bool played = Continue(Keys(), Watch, [&] {
    testing::ExpectVillageShown(Frames[kArrived]);
    testing::ExpectWearerIn(Frames[kArrived], kKeeperTunicSeen,
                            InVillage(kInnDoorX, kDoorY, 10, 14), "the innkeeper in his door");
    EXPECT_FALSE(InnkeeperSeen.empty());
    EXPECT_EQ(InnkeeperMoved, 0) << "the innkeeper stands still";
    // Each keeper in his door as the hero comes to the foot of its path, and the hero at its
    // top as the service opens (standing in front of the keeper, he hides him).
    testing::ExpectWearerIn(Frames[kBelowShop], kKeeperTunicSeen,
                            InVillage(kShopDoorX, kDoorY, kShopDoorX, 13), "the shopkeeper");
    testing::ExpectWearerIn(Frames[kAtShop], testing::kHeroTunicSeen,
                            InVillage(kShopDoorX, 11, kShopDoorX, 11), "the hero at the shop");
    testing::ExpectWearerIn(Frames[kBelowInn], kKeeperTunicSeen,
                            InVillage(kInnDoorX, kDoorY, kInnDoorX, 13), "the innkeeper");
    testing::ExpectWearerIn(Frames[kAtInn], testing::kHeroTunicSeen,
                            InVillage(kInnDoorX, 11, kInnDoorX, 11), "the hero at the inn");

    // 50 R give 500 Gold; the herb costs 10, one member's night 8.
    EXPECT_EQ(MoneyAt[kAtShop].gold, 0u);
    EXPECT_EQ(MoneyAt[kAtShop].r, 50u);
    EXPECT_EQ(MoneyAt[kExchanged].gold, 500u);
    EXPECT_EQ(MoneyAt[kExchanged].r, 0u);
    EXPECT_EQ(MoneyAt[kBought].gold, 490u);
    EXPECT_EQ(MoneyAt[kAtInn].gold, 490u);
    EXPECT_TRUE(HasItem(300)) << "the herb";
    EXPECT_EQ(CurrentState.U32(GS::kGold), 482u);
    EXPECT_EQ(CurrentState.U32(GS::kR), 0u);
    EXPECT_EQ(CurrentState.U32(hero + BattleChar::kHp), max_hp) << "rested";
  });
  EXPECT_TRUE(played);
}

// A new game at (10, 14), without Gold: up a cell onto row 13, right 7 cells to the inn's path,
// up it into the innkeeper, who asks at once; yes to the night (8 Gold); the answer waits for
// the key that closes it at 36 s.
constexpr uint32_t kNoMoneyShown = 36000;
PresentRecord NoMoneyFrame;

TEST_F(VillageServicesTest, WithoutTheMoneyTheInnkeepersAnswerTakesTheLineBelowHisQuestion) {
  const std::string keys = testing::Keys({"down", "return"}, testing::kAtTitle) + Tap(30000, "up") +
                           Hold(31000, 31525, "right") + Hold(32000, 32400, "up") +
                           Tap(34000, "return") + Tap(kNoMoneyShown, "return") +
                           testing::EndAt(40000);
  NoMoneyFrame = {};
  EXPECT_EQ(Play(keys, "",
                 [](const PresentRecord& frame) {
                   if (frame.time_ms < kNoMoneyShown) NoMoneyFrame = frame;
                 }),
            0);
  ASSERT_EQ(NoMoneyFrame.pixels.size(), 640u * 480u);
  // The message window's text starts at (120, 238), a line every 20 rows: the speaker, then the
  // offer's two lines, then the answer. The text area ends at column 520; the key-wait mark
  // stands at column 504 of the line that waits.
  const PresentRecord& f = NoMoneyFrame;
  EXPECT_TRUE(testing::ShowsLine(f, 120, 238, "宿屋", 520, 244));
  EXPECT_TRUE(testing::ShowsLine(f, 120, 258, "一晩 8ゴールドです。", 520));
  EXPECT_TRUE(testing::ShowsLine(f, 120, 278, "お泊まりに なりますか？", 520));
  EXPECT_TRUE(testing::ShowsLine(f, 120, 298, "お金が 足りないようですね。", 504));
  EXPECT_EQ(CurrentState.U32(GS::kGold), 0u);
}

}  // namespace
}  // namespace zr3
