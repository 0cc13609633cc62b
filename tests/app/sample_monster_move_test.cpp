// The sample battle's bat uses its monster move: on a new game the hero walks into the
// swordsman, and while the battle runs the bat strikes the hero with the double strike, the move
// its record lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "battle/magic/magic_tasks.h"
#include "engine/game_mode.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tools/sample_data/battle_sample.h"

namespace zr3 {
namespace {

constexpr uint32_t kBattleMode = 2;
constexpr int32_t kBatSlot = 7;  // the set-up script's second monster

struct Strike {
  int32_t casts = 0;     // frames in which a new double strike of the bat was running
  int32_t target = -1;   // the slot it struck first
  bool running = false;  // one was running in the last frame seen
};
Strike Seen;

int32_t SlotOf(const BattleChar* who) {
  return who == nullptr ? -1 : who->U16(BattleChar::kIdWord) & 0x0F;
}

void Watch(const platform::headless::PresentRecord&) {
  if (GetGameMode() != kBattleMode) return;
  bool running = false;
  for (const MagicEffectTask& task : MagicEffectTaskPool) {
    if ((task.flags & kTaskFree) != 0 || task.magic_id != sample::kBatMove) continue;
    if (SlotOf(task.caster) != kBatSlot) continue;
    running = true;
    if (!Seen.running) {
      ++Seen.casts;
      if (Seen.target < 0) Seen.target = SlotOf(task.target);
    }
  }
  Seen.running = running;
}

// New game, out to the meadow and into the swordsman (as the sample battle's test walks), then
// a return once a second for the messages. The bat strikes within the battle's first minute.
std::string Keys(uint32_t last_return) {
  std::string keys = testing::Keys({"down", "return"}, 10000) +
                     "30000 key-down right\n33000 key-up right\n"
                     "34000 key-down return\n34040 key-up return\n"
                     "35000 key-down down\n37500 key-up down\n"
                     "45000 key-down down\n47000 key-up down\n";
  for (uint32_t t = 49000; t <= last_return; t += 1000) {
    keys += std::to_string(t) + " key-down return\n" + std::to_string(t + 40) + " key-up return\n";
  }
  return keys;
}

class SampleMonsterMoveTest : public testing::SamplePlayTest {};

TEST_F(SampleMonsterMoveTest, TheBatStrikesTheHeroWithItsDoubleStrike) {
  Seen = Strike();
  EXPECT_EQ(Play(Keys(120000), "", Watch), 0);
  EXPECT_GE(Seen.casts, 1);
  EXPECT_EQ(Seen.target, 0) << "the hero, the party's only member";
}

}  // namespace
}  // namespace zr3
