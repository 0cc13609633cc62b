// Healing from the camp menu on the sample data set, played with scripted keys: a game begun in
// the village is saved with the hero hurt and the gem that teaches the healing magic in his gem
// slot; continued from the title menu, the camp menu's magic screen heals him.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "field/game/save_files.h"
#include "state/game_state.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"

namespace zr3 {
namespace {

using GS = GameState;

constexpr uint32_t kAtTitle = 10000;
constexpr uint32_t kInVillage = 30000;
// The sample gem 181 holds the moves 31 (the heal: 30 HP for 4 MP from level 1), 38 and 32.
constexpr uint32_t kHealingGem = 181;
constexpr uint32_t kFirstGem = 180;

std::string EndAt(uint32_t ms) {
  return std::to_string(ms) + " key-up f1\n";
}

uint32_t HeroValue(size_t field) {
  return CurrentState.U32(GS::Member(0) + field);
}

class CampHealTest : public testing::SamplePlayTest {
 protected:
  // A game just begun in the village, from a run of its own.
  std::optional<GameState> BegunGame() {
    const int status = InChild([&] {
      if (Play(testing::Keys({"down", "return"}, kAtTitle) + EndAt(kInVillage), "", nullptr) != 0) {
        return 1;
      }
      std::ofstream(At("begun.state"), std::ios::binary)
          .write(reinterpret_cast<const char*>(CurrentState.Bytes()), GS::kSize);
      return 0;
    });
    if (status != 0) return std::nullopt;
    GameState state;
    std::ifstream(At("begun.state"), std::ios::binary)
        .read(reinterpret_cast<char*>(state.Bytes()), GS::kSize);
    return state;
  }
};

TEST_F(CampHealTest, TheCampsMagicScreenHealsTheHurtHero) {
  std::optional<GameState> begun = BegunGame();
  ASSERT_TRUE(begun) << "the new game the save is made from";
  GameState& state = *begun;
  ASSERT_GE(state.U32(GS::Member(0) + BattleChar::kMaxHp), 20u);
  state.SetU32(GS::Member(0) + BattleChar::kHp, 5);
  state.SetU32(GS::kGemBits, state.U32(GS::kGemBits) | 1u << (kHealingGem - kFirstGem));
  state.SetU32(GS::GemSlot(0, 0), kHealingGem);
  state.SetU32(GS::kEntryReason, 1);
  ASSERT_TRUE(WriteStateFile(state, 0, kLatestCopyEntry));
  const uint32_t mp = state.U32(GS::Member(0) + BattleChar::kMp);

  // Continue; in the village: escape opens the camp menu on its magic entry; return opens it,
  // return takes the hero as the caster, return his one move (31), return the hero as its
  // target; then escape twice closes the caster choice and the camp menu.
  const std::string keys = testing::Keys({"return"}, kAtTitle) + testing::Keys({"escape"}, 20000) +
                           testing::Keys({"return"}, 21000) + testing::Keys({"return"}, 22000) +
                           testing::Keys({"return"}, 23000) + testing::Keys({"return"}, 24000) +
                           testing::Keys({"escape"}, 26000) + testing::Keys({"escape"}, 27000) +
                           EndAt(30000);
  const int status = InChild([&] {
    EXPECT_EQ(Play(keys, "", nullptr), 0);
    EXPECT_EQ(CurrentState.I32(0xF8), 31) << "the heal was chosen";
    EXPECT_EQ(HeroValue(BattleChar::kHp), HeroValue(BattleChar::kMaxHp))
        << "5 + 30, capped at max HP";
    EXPECT_EQ(HeroValue(BattleChar::kMp), mp - 4);
    return HasFailure() ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace zr3
