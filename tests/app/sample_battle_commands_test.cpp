// The sample battle fought by the player's commands, from the keys alone: a herb used on the
// hero, an attack on the first enemy, then the hero goes on alone to a victory; and a second
// battle left by the battle system menu's retreat.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/game_mode.h"
#include "field/actors/actors.h"
#include "rules/items.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tools/sample_data/battle_sample.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;
using platform::headless::PresentRecord;

constexpr uint32_t kFieldMode = 1;
constexpr uint32_t kBattleMode = 2;
constexpr int32_t kHerb = 300;

int32_t Herbs() {
  const int slot = FindInventorySlot(kHerb);
  return slot < 0 ? 0 : CurrentState.U16(GS::kInventoryCounts + 2 * static_cast<size_t>(slot));
}

struct Seen {
  bool formed = false;
  bool item_commanded = false;    // the hero's next state: the herb on itself
  bool attack_commanded = false;  // the hero's command: attack slot 6, on no tactics of its own
  int32_t fewest_herbs = 99;
  bool field_after = false;
  int32_t after_x = 0, after_y = 0;
};
Seen Watched;

void Watch(const PresentRecord&) {
  if (GetGameMode() == kBattleMode) {
    const BC& hero = BattleChars[0];
    if (!Watched.formed && CurrentState.U32(GS::kBattlePhase) == 0) {
      Watched.formed = true;
      // The hero comes to this battle wounded (a herb is refused on a member at full HP), with
      // two herbs, and strong enough to outlast the bat's double strike.
      BattleChars[0].SetU32(BC::kMaxHp, 60);
      BattleChars[0].SetU32(BC::kHp, 40);
      ASSERT_TRUE(AddItem(kHerb, 2));
    }
    if (!Watched.formed) return;
    Watched.item_commanded |= hero.U8(BC::kNextState) == 6 && hero.U16(BC::kSavedMove) == kHerb &&
                              hero.U16(BC::kSavedTarget) == 0;
    Watched.attack_commanded |= hero.U8(BC::kCommand) == 4 && hero.U16(BC::kCommandTarget) == 6 &&
                                hero.U8(BC::kNextState) == 4 && hero.U16(BC::kControl) == 2;
    Watched.fewest_herbs = std::min(Watched.fewest_herbs, Herbs());
  }
  if (Watched.formed && !Watched.field_after && GetGameMode() == kFieldMode) {
    Watched.field_after = true;
    Watched.after_x = ActorField(0, GS::kActorX);
    Watched.after_y = ActorField(0, GS::kActorY);
  }
}

std::string Press(uint32_t t, const char* key) {
  return std::to_string(t) + " key-down " + key + "\n" + std::to_string(t + 40) + " key-up " + key +
         "\n";
}

// New game; out to the meadow and into the swordsman (as in the sample battle test); return once
// a second closes his warning and the appearance message. The fighting starts at about 54 s.
std::string ToTheFight() {
  std::string keys = testing::Keys({"down", "return"}, 10000) +
                     "30000 key-down right\n33000 key-up right\n"
                     "34000 key-down return\n34040 key-up return\n"
                     "35000 key-down down\n37500 key-up down\n"
                     "45000 key-down down\n47000 key-up down\n";
  for (uint32_t t = 49000; t <= 53000; t += 1000) keys += Press(t, "return");
  return keys;
}

class CommandedBattleTest : public testing::SamplePlayTest {
 protected:
  void SetUp() override {
    SamplePlayTest::SetUp();
    Watched = Seen();
  }
};

TEST_F(CommandedBattleTest, AHerbAndAnAttackByKeysThenTheHeroWinsAlone) {
  std::string keys = ToTheFight();
  // Return opens the member cursor on the hero, return again opens its ring: move at the top,
  // then tactics, items, attack. Left twice turns to the items; return opens the list, return
  // takes the herb, down puts the target cursor on the hero and return confirms.
  keys += Press(55000, "return") + Press(55400, "return") + Press(56200, "left") +
          Press(56600, "left") + Press(57000, "return") + Press(57400, "return") +
          Press(57800, "down") + Press(58200, "return");
  // The ring opens on the items, remembered; left turns to the attack; down puts the target
  // cursor on the first enemy.
  keys += Press(62000, "return") + Press(62400, "return") + Press(63200, "left") +
          Press(63600, "return") + Press(64000, "down") + Press(64400, "return");
  // Then the pointer rests over nobody and clicks once a second, which lets time run and closes
  // the result boxes.
  keys += "65500 move 620 8\n";
  for (uint32_t t = 66000; t <= 130000; t += 1000) {
    keys += std::to_string(t) + " mouse-down left\n" + std::to_string(t + 40) + " mouse-up left\n";
  }
  keys += "140000 key-up f1\n";
  EXPECT_EQ(Play(keys, "", Watch), 0);
  ASSERT_TRUE(Watched.formed);
  EXPECT_TRUE(Watched.item_commanded);
  EXPECT_TRUE(Watched.attack_commanded);
  EXPECT_EQ(Watched.fewest_herbs, 1);  // one used; the victory's drop brings another
  ASSERT_TRUE(Watched.field_after);
  EXPECT_TRUE(CurrentState.Flag(sample::kSampleBattleFlag));
  EXPECT_EQ(Herbs(), 2);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 1), 1);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 2), 1);
}

TEST_F(CommandedBattleTest, EscapeOffersTheRetreatAndYesLeavesTheBattle) {
  // Escape opens the battle system menu: up moves the answer to yes, return confirms, and
  // return closes the retreat message.
  const std::string keys = ToTheFight() + Press(55000, "escape") + Press(56000, "up") +
                           Press(56400, "return") + Press(58000, "return") + "70000 key-up f1\n";
  EXPECT_EQ(Play(keys, "", Watch), 0);
  ASSERT_TRUE(Watched.formed);
  ASSERT_TRUE(Watched.field_after);
  EXPECT_FALSE(CurrentState.Flag(sample::kSampleBattleFlag));
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 1u);
  EXPECT_EQ(CurrentState.U16(GS::Member(0) + BC::kLevel), 1);
  EXPECT_EQ(CurrentState.U32(GS::Member(0) + BC::kExp), 0u);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 1), 0);
}

}  // namespace
}  // namespace zr3
