// Healing magic learnt from a gem and cast from the camp menu, played on the sample data set with
// scripted keys: a new game walks to the traveller, who gives the blue gem; the game is saved
// with the hero hurt and continued. In the camp menu the gem list shows the gem's description,
// the equipment screen sets the gem in the hero's first gem slot, and the magic list casts the
// healing it teaches on the hero.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "state/game_state.h"
#include "tests/support/sample_save.h"
#include "tests/support/village_view.h"

namespace zr3 {
namespace {

using GS = GameState;
using platform::headless::PresentRecord;
using testing::Hold;
using testing::Tap;

// The blue gem (item 181, the second gem) gives the heal, move 31: 30 HP for 4 MP.
constexpr uint32_t kBlueGem = 181;
constexpr uint32_t kFirstGem = 180;
constexpr int32_t kHeal = 31;
constexpr uint32_t kHealCost = 4;

enum Moment { kGemListed, kHealListed, kMoments };
constexpr std::array<uint32_t, kMoments> kMomentTimes = {24000, 34500};
std::array<PresentRecord, kMoments> Frames;

void KeepFrame(const PresentRecord& frame) {
  for (int m = 0; m < kMoments; ++m) {
    if (frame.time_ms < kMomentTimes[m]) Frames[m] = frame;
  }
}

// The description box: its four text lines, 20 pixels apart; a pixel of text is light to the eye
// (every channel at least 160) on the box's dark ground.
std::array<int, 4> LightPixelsByLine(const PresentRecord& frame) {
  std::array<int, 4> lines{};
  for (int line = 0; line < 4; ++line) {
    const testing::Rect band{104, 256 + 20 * line, 440, 20};
    for (int y = band.y; y < band.y + band.h; ++y) {
      for (int x = band.x; x < band.x + band.w; ++x) {
        const Rgb3 c = testing::SeenAt(frame, x, y);
        lines[line] += c.r >= 160 && c.g >= 160 && c.b >= 160;
      }
    }
  }
  return lines;
}

class CampHealTest : public testing::SampleSaveTest {};

// New game at (10, 14): right 16 cells and up into the traveller at (26, 11), who talks at once;
// return closes his words.
std::string ToTheTraveller() {
  return Hold(30000, 31130, "right") + Hold(32000, 32600, "up") + Tap(33500, "return") +
         testing::EndAt(35000);
}

// Continued in the village: escape opens the camp menu; down three times to the gem list, return;
// down to the blue gem (the grid fills its columns top to bottom) and escape. Up twice to the
// equipment, return: the hero's slots; down four times to his first gem slot, return; down to
// the blue gem, return; escape. Up to the magic, return: return takes the hero, return his first
// move, return the hero as its target; escape twice closes the caster choice and the camp menu.
std::string LearnAndCast() {
  return Tap(20000, "escape") + Tap(21000, "down") + Tap(21300, "down") + Tap(21600, "down") +
         Tap(22000, "return") + Tap(23000, "down") + Tap(24000, "escape") + Tap(25000, "up") +
         Tap(25300, "up") + Tap(26000, "return") + Tap(27000, "down") + Tap(27300, "down") +
         Tap(27600, "down") + Tap(27900, "down") + Tap(28500, "return") + Tap(29500, "down") +
         Tap(30000, "return") + Tap(31000, "escape") + Tap(32000, "up") + Tap(32500, "return") +
         Tap(33500, "return") + Tap(34500, "return") + Tap(35500, "return") + Tap(37000, "escape") +
         Tap(38000, "escape") + testing::EndAt(40000);
}

TEST_F(CampHealTest, TheBlueGemSetInAGemSlotTeachesTheHealCastFromTheCampMenu) {
  std::optional<GameState> begun = NewGameState(ToTheTraveller());
  ASSERT_TRUE(begun);
  ASSERT_EQ(begun->U32(GS::kGemBits), 1u << (kBlueGem - kFirstGem)) << "the traveller's gem";
  ASSERT_EQ(begun->U32(GS::GemSlot(0, 0)), 0u);
  const size_t hero = GS::Member(0);
  const uint32_t max_hp = begun->U32(hero + BattleChar::kMaxHp);
  const uint32_t mp = begun->U32(hero + BattleChar::kMp);
  ASSERT_GT(max_hp, 5u);
  ASSERT_LE(max_hp, 5u + 30u);
  ASSERT_GE(mp, kHealCost);
  begun->SetU32(hero + BattleChar::kHp, 5);
  ASSERT_TRUE(SaveToContinue(*begun));

  const bool played = Continue(LearnAndCast(), KeepFrame, [&] {
    // The gem's description reads in three lines of light text; the heal's in one.
    const std::array<int, 4> gem = LightPixelsByLine(Frames[kGemListed]);
    for (int line = 0; line < 3; ++line) EXPECT_GT(gem[line], 500) << "gem, line " << line;
    EXPECT_EQ(gem[3], 0);
    const std::array<int, 4> heal = LightPixelsByLine(Frames[kHealListed]);
    EXPECT_GT(heal[0], 500) << "the heal's description";
    EXPECT_EQ(heal[1] + heal[2] + heal[3], 0);

    EXPECT_EQ(CurrentState.U32(GS::GemSlot(0, 0)), kBlueGem);
    EXPECT_EQ(CurrentState.I32(GS::kLastMove), kHeal) << "the heal was cast";
    EXPECT_EQ(CurrentState.U32(hero + BattleChar::kHp), max_hp) << "5 + 30, held at the maximum";
    EXPECT_EQ(CurrentState.U32(hero + BattleChar::kMp), mp - kHealCost);
  });
  EXPECT_TRUE(played);
}

}  // namespace
}  // namespace zr3
