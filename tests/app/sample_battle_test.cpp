// A new game on the sample data set: the hero walks out to the meadow and into the swordsman,
// whose warning starts the sample battle; a slime and a bat enter where the battle's set-up puts
// them, the party forms up, the battle runs on its own to a victory with its rewards, and the
// hero stands on the meadow again. A second run loses the battle and goes back to the title. A
// third reads the hero's panel before the battle and after the level-up that the victory brings.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/flow/battle_messages.h"
#include "engine/game_mode.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/game/save_files.h"
#include "rules/items.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tests/support/text_on_screen.h"
#include "tools/sample_data/battle_sample.h"
#include "tools/sample_data/field_sprites.h"

namespace zr3 {
namespace {

using GS = GameState;
using platform::headless::PresentRecord;
using testing::CountInView;
using testing::CountSeen;
using testing::Rect;

constexpr uint32_t kFieldMode = 1;
constexpr uint32_t kBattleMode = 2;
constexpr uint32_t kTitleMode = 5;

struct Seen {
  bool battle = false;                 // a frame of the battle was presented
  int32_t leader_x = 0, leader_y = 0;  // the leader's cell when the battle began
  int32_t saved_x = 0, saved_y = 0;    // and in the battle-start backup
  bool formed = false;                 // a frame of the fighting was presented
  PresentRecord first_fighting;        // the first such frame
  int32_t body_x = 0, body_y = 0;      // the hero's battle body then
  bool suspend_in_battle = false;      // the suspend file existed during the battle
  bool field_after = false;            // a field frame after the battle
  int32_t after_x = 0, after_y = 0;
  bool weaken_party = false;  // the losing run: the hero has 1 HP once the fight starts
  int result_frames = 0;      // frames of the victory with a result box on the screen
  int fallen_shown = 0;       // of them, frames that show both monsters lying where they fell
  std::vector<uint8_t> panel_in_results;  // the hero's panel under the first result box
  bool panel_kept = true;                 // and under every later one
  std::vector<uint8_t> panel_after;       // the hero's panel on the field after the battle
  PresentRecord field_before;             // the last field frame before the battle
  PresentRecord first_field_after;        // the first field frame after it
  PresentRecord title;                    // the last frame of the title menu
};
Seen Watched;

bool SuspendFileExists() {
  static GameState image;
  return ReadSaveFile(StateBytes(image.Bytes(), GS::kSize), nullptr, kSuspendPage, kSuspendEntry);
}

// Where a fallen figure (two cells wide, one high) lying on field cell (x, y) of the meadow shows
// while the camera stands on the battle field's corner.
Rect LyingOnBattleField(int x, int y) {
  return {testing::kViewX + (x - sample::kBattleFieldX) * testing::kCell,
          testing::kViewY + (y - sample::kBattleFieldY) * testing::kCell, 2 * testing::kCell,
          testing::kCell};
}

// The hero's status panel (party slot 0), as pixel values.
std::vector<uint8_t> HeroPanel(const PresentRecord& frame) {
  std::vector<uint8_t> pixels;
  for (int y = 373; y < 373 + 35; ++y) {
    for (int x = 24; x < 24 + 236; ++x) pixels.push_back(frame.pixels[y * 640 + x]);
  }
  return pixels;
}

// The participants of the slots show, in their colours, only inside the one cell row where
// they lie.
bool LieFallen(const PresentRecord& frame, std::initializer_list<std::pair<int, uint8_t>> slots) {
  for (auto [slot, colour] : slots) {
    const int32_t body = BodyOf(BattleChars[static_cast<size_t>(slot)]);
    const int x = ActorField(body, GS::kActorX) - 41 * 160;
    const int y = ActorField(body, GS::kActorY) - 17 * 138;
    const Rgb3 seen = Of(frame.palette[colour]);
    if (testing::Dark(seen)) return false;
    const int inside = CountSeen(frame, LyingOnBattleField(x, y), seen);
    if (inside < 10 || CountSeen(frame, testing::kPlayView, seen) != inside) return false;
  }
  return true;
}

void Watch(const PresentRecord& frame) {
  const bool battle = GetGameMode() == kBattleMode;
  if (battle && !Watched.battle) {
    Watched.battle = true;
    Watched.leader_x = ActorField(0, GS::kActorX);
    Watched.leader_y = ActorField(0, GS::kActorY);
    Watched.saved_x = RamSnapshot.I32(GS::Actor(0) + GS::kActorX);
    Watched.saved_y = RamSnapshot.I32(GS::Actor(0) + GS::kActorY);
  }
  if (battle && !Watched.suspend_in_battle) Watched.suspend_in_battle = SuspendFileExists();
  if (battle && !Watched.formed && CurrentState.U32(GS::kBattlePhase) == 0) {
    Watched.formed = true;
    Watched.first_fighting = frame;
    Watched.body_x = ActorField(0, GS::kActorX);
    Watched.body_y = ActorField(0, GS::kActorY);
    if (Watched.weaken_party) BattleChars[0].SetU32(BattleChar::kHp, 1);
  }
  if (battle && CurrentState.U32(GS::kBattlePhase) == 1 && IsWindowOpen(&BattleMsgBox)) {
    ++Watched.result_frames;
    Watched.fallen_shown += LieFallen(frame, {{6, sample::kSlime}, {7, sample::kBat}});
    if (Watched.panel_in_results.empty()) Watched.panel_in_results = HeroPanel(frame);
    Watched.panel_kept &= HeroPanel(frame) == Watched.panel_in_results;
  }
  if (GetGameMode() == kTitleMode) Watched.title = frame;
  if (!Watched.battle && GetGameMode() == kFieldMode) Watched.field_before = frame;
  if (!battle && Watched.formed && !Watched.field_after && GetGameMode() == kFieldMode) {
    Watched.panel_after = HeroPanel(frame);
    Watched.first_field_after = frame;
    Watched.field_after = true;
    Watched.after_x = ActorField(0, GS::kActorX);
    Watched.after_y = ActorField(0, GS::kActorY);
  }
}

// New game; out of the village to the meadow (as in the walk test); down the path into the
// swordsman; then return once a second, which closes his warning and the appearance message.
// The fighting starts at about 54 s; from then on the pointer rests in the screen's corner,
// over nobody, and clicks once a second: time runs, and the clicks close the result boxes. The
// party fights on its own, at the pace of the real action states: the battle takes a few
// virtual minutes.
constexpr uint32_t kLastReturn = 53000;
constexpr uint32_t kFirstClick = 55000;
constexpr uint32_t kLastResultBox = 90000;  // the hero is back on the meadow at about 87 s

std::string Keys(uint32_t last_click) {
  std::string keys = testing::Keys({"down", "return"}, 10000) +
                     "30000 key-down right\n33000 key-up right\n"
                     "34000 key-down return\n34040 key-up return\n"
                     "35000 key-down down\n37500 key-up down\n"
                     "45000 key-down down\n47000 key-up down\n";
  for (uint32_t t = 49000; t <= kLastReturn; t += 1000) {
    keys += std::to_string(t) + " key-down return\n" + std::to_string(t + 40) + " key-up return\n";
  }
  keys += std::to_string(kFirstClick - 500) + " move 620 8\n";
  for (uint32_t t = kFirstClick; t <= last_click; t += 1000) {
    keys += std::to_string(t) + " mouse-down left\n" + std::to_string(t + 40) + " mouse-up left\n";
  }
  return keys + std::to_string(last_click + 15000) + " key-up f1\n";
}

class SampleBattleTest : public testing::SamplePlayTest {
 protected:
  void SetUp() override {
    SamplePlayTest::SetUp();
    Watched = Seen();
  }
};

// Where a figure on field cell (x, y) of the meadow shows while the camera stands on the battle
// field's corner.
Rect OnBattleField(int x, int y) {
  return {testing::kViewX + (x - sample::kBattleFieldX) * testing::kCell,
          testing::kViewY + (y - 2 - sample::kBattleFieldY) * testing::kCell, 2 * testing::kCell,
          3 * testing::kCell};
}

TEST_F(SampleBattleTest, TheSwordsmansBattleIsWonWithItsRewards) {
  EXPECT_EQ(Play(Keys(300000), "", Watch), 0);
  ASSERT_TRUE(Watched.battle);
  ASSERT_TRUE(Watched.formed);
  EXPECT_TRUE(Watched.suspend_in_battle);

  // The meadow's block is at (41, 17) of the world grid, 160 x 138 cells a block.
  const int leader_x = Watched.leader_x - 41 * 160, leader_y = Watched.leader_y - 17 * 138;
  // The monsters stand where the set-up put them; the hero, facing down, took formation slot 1:
  // four cells below the leader.
  const PresentRecord& f = Watched.first_fighting;
  for (auto [colour, x, y] : {std::tuple{sample::kSlime, sample::kSlimeX, sample::kSlimeY},
                              std::tuple{sample::kBat, sample::kBatX, sample::kBatY}}) {
    const auto c = CountInView(f, colour, OnBattleField(x, y));
    EXPECT_GT(c.all, 20) << int{colour};
    EXPECT_EQ(c.inside, c.all) << int{colour};
  }
  EXPECT_EQ(Watched.body_x - 41 * 160, leader_x);
  EXPECT_EQ(Watched.body_y - 17 * 138, leader_y + 4);
  const auto hero = CountInView(f, sample::kHeroTunic, OnBattleField(leader_x, leader_y + 4));
  EXPECT_GT(hero.all, 100);
  EXPECT_EQ(hero.inside, hero.all);

  // Back on the meadow where the battle-start backup has the hero, with the victory's rewards: the
  // slime's 20 and the bat's 30 experience (capped at level 1's 40, one level up), 5 + 8 R, the
  // herb, and one defeat of each kind.
  ASSERT_TRUE(Watched.field_after);
  EXPECT_EQ(Watched.after_x, Watched.saved_x);
  EXPECT_EQ(Watched.after_y, Watched.saved_y);
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 1u);
  EXPECT_TRUE(CurrentState.Flag(sample::kSampleBattleFlag));
  const size_t hero_record = GS::Member(0);
  EXPECT_EQ(CurrentState.U16(hero_record + BattleChar::kLevel), 2);
  EXPECT_EQ(CurrentState.U32(hero_record + BattleChar::kExp), 40u);
  EXPECT_EQ(CurrentState.U32(GS::kR), 13u);
  EXPECT_TRUE(HasItem(sample::kSampleDrop));
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 1), 1);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 2), 1);

  // Through every result box the defeated monsters lie where they fell, and the hero's panel
  // keeps what it showed when the boxes began; it shows the new level only once they are gone.
  EXPECT_GT(Watched.result_frames, 10);
  EXPECT_EQ(Watched.fallen_shown, Watched.result_frames);
  EXPECT_TRUE(Watched.panel_kept);
  EXPECT_NE(Watched.panel_after, Watched.panel_in_results);
}

TEST_F(SampleBattleTest, ALostBattleDeletesTheSuspendFileAndGoesBackToTheTitle) {
  Watched.weaken_party = true;
  // The hero falls at about 57 s and the title is back at 63 s, where a return would continue.
  EXPECT_EQ(Play(Keys(61000), "", Watch), 0);
  ASSERT_TRUE(Watched.formed);
  EXPECT_TRUE(Watched.suspend_in_battle);
  EXPECT_FALSE(Watched.field_after);
  EXPECT_FALSE(SuspendFileExists());
  EXPECT_FALSE(CurrentState.Flag(sample::kSampleBattleFlag));
  EXPECT_EQ(GetGameMode(), kTitleMode);
  // The title is seen again, not a black screen.
  EXPECT_TRUE(testing::ShowsPicture(Watched.title, testing::kScreen, 8, 0.9));
}

// What the hero's panel (party slot 0, its lines at (44, 375) and (60, 391)) shows: the level
// in two cells after the name's fourteen and three blanks; HP, maximum HP, MP and maximum MP in
// three cells each, as "%3d/%3d   %3d/%3d" prints them.
struct PanelValues {
  std::optional<int> level, hp, max_hp, mp, max_mp;
};
PanelValues PanelShows(const PresentRecord& frame) {
  using testing::NumberShown;
  return {NumberShown(frame, 44 + 17 * 8, 375, 2), NumberShown(frame, 60, 391, 3),
          NumberShown(frame, 60 + 4 * 8, 391, 3), NumberShown(frame, 60 + 10 * 8, 391, 3),
          NumberShown(frame, 60 + 14 * 8, 391, 3)};
}

// A new game's hero is at level 1 with 20 HP and 20 MP and the stats 4, 4, 3, 4, 3, 3 (attack,
// defence, luck, speed, magic power, magic defence); the victory takes him to level 2, where
// his growth curves give him his new values: none of them is below what he had.
TEST_F(SampleBattleTest, TheFirstLevelUpLowersNoValue) {
  EXPECT_EQ(Play(Keys(kLastResultBox), "", Watch), 0);
  ASSERT_TRUE(Watched.field_after);
  const PanelValues before = PanelShows(Watched.field_before);
  EXPECT_EQ(before.level, 1);
  EXPECT_EQ(before.hp, 20);
  EXPECT_EQ(before.max_hp, 20);
  EXPECT_EQ(before.mp, 20);
  EXPECT_EQ(before.max_mp, 20);
  const PanelValues after = PanelShows(Watched.first_field_after);
  EXPECT_EQ(after.level, 2);
  ASSERT_TRUE(after.hp && after.max_hp && after.mp && after.max_mp)
      << "the panel reads "
      << testing::CharactersShown(Watched.first_field_after, 60, 391, 17, " 0123456789/");
  EXPECT_GE(*after.max_hp, 20);
  EXPECT_GE(*after.max_mp, 20);
  EXPECT_EQ(after.hp, after.max_hp) << "a level-up fills HP";
  EXPECT_EQ(after.mp, after.max_mp) << "and MP";
  const size_t hero = GS::Member(0);
  const int stats[] = {4, 4, 3, 4, 3, 3};
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_GE(CurrentState.U16(hero + BattleChar::kAttack + 2 * k), stats[k]) << "stat " << k;
  }
}

}  // namespace
}  // namespace zr3
