// Element spells 4 to 6: how long each effect runs and that it leaves nothing taken behind, the
// single hit of the returning blades, the enemies that magic 14 lifts, the storm of magic 18
// without a victim, and the red palette of magic 23 with its restore.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "battle/magic/cast_magic.h"
#include "battle/magic/magic_tables.h"
#include "battle/magic/routines/magic_routines.h"
#include "engine/color_tables.h"
#include "engine/random.h"
#include "rules/curve_paths.h"
#include "tests/support/combat_world.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

namespace F = EffectField;
using ElementSpells4to6Test = MagicWorld;

// Starts the spell through its table entry with battler 0 as the caster and returns the task it
// runs in, or nullptr when the entry refuses or no running task carries the id. The free flag is
// tested along with the id so that an ended task is not mistaken for the new one.
MagicEffectTask* Cast(int32_t magic, int32_t target = 6) {
  if (!MagicCastTable[static_cast<size_t>(magic)](BattleChars[0], target, magic)) return nullptr;
  for (MagicEffectTask& task : MagicEffectTaskPool) {
    if ((task.flags & kTaskFree) == 0 && task.magic_id == magic) return &task;
  }
  return nullptr;
}

bool EveryEffectRecordFree() {
  for (int32_t k = kFirstEffectSprite; k < 128; ++k) {
    if ((SpriteField(k, F::kAttributes) & kSpriteFree) == 0) return false;
  }
  return true;
}

// Finds out by taking: if all 16 allocations succeed, nothing was held before. The second loop
// then frees all 16 indexes, including one that an effect may have left taken, so a failure does
// not spread to the next case. For the same reason it may run only when no effect still needs its
// path.
bool EveryPathFree() {
  int taken = 0;
  for (int i = 0; i < 16; ++i) taken += AllocSplineWork() >= 0;
  for (int i = 0; i < 16; ++i) FreeSplineWork(i);
  return taken == 16;
}

TEST_F(ElementSpells4to6Test, EachEffectEndsOnItsFrameAndLeavesNothingTaken) {
  struct Case {
    int32_t magic;
    int end;         // the update that ends the task
    int area_frame;  // the update of the area damage, 0 for none
  };
  const Case cases[] = {{13, 300, 0}, {14, 321, 240}, {16, 40, 0},  {17, 121, 0},   {18, 341, 220},
                        {19, 21, 0},  {20, 31, 0},    {21, 337, 0}, {22, 400, 320}, {23, 513, 0},
                        {24, 56, 0},  {84, 220, 0},   {85, 100, 0}, {86, 432, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    MagicEffectTask* task = Cast(c.magic);
    ASSERT_NE(task, nullptr);
    // Magic 23 is the one case here that loads no sprites; it works on the palette.
    EXPECT_EQ(WorldLog().sprite_loads,
              (c.magic == 23 ? std::vector<int32_t>{} : std::vector<int32_t>{c.magic}));
    int n = 0;
    // The limit of 1000 turns an effect that never ends into a failed comparison with its end
    // below instead of an endless loop.
    while ((task->flags & kTaskFree) == 0 && n < 1000) {
      UpdateMagicEffects();
      ++n;
      // Looking at the update before as well pins the damage to its exact update: for magic 14 the
      // log is still empty after 239 and holds one call after 240. The comparison after the loop
      // then shows that no second call followed.
      if (c.area_frame != 0 && (n == c.area_frame - 1 || n == c.area_frame)) {
        EXPECT_EQ(WorldLog().area_damage.size(), n == c.area_frame ? 1u : 0u) << "at " << n;
      }
    }
    EXPECT_EQ(n, c.end);
    const int32_t element = c.magic == 14 ? 4 : c.magic == 18 ? 5 : 6;
    if (c.area_frame != 0) {
      EXPECT_EQ(WorldLog().area_damage, (std::vector<AreaDamageCall>{{0, element, 0, true}}));
    }
    EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{0});
    EXPECT_TRUE(EveryEffectRecordFree());
    EXPECT_TRUE(EveryPathFree());
    EXPECT_EQ(Field(7, F::kAttributes) & kSpriteHidden, 0) << "the enemy's body is shown";
  }
}

// Each spell is cast twice, first at a plain target and then at a reflecting one. The plain pass
// checks the update and the content of the single damage call; the reflecting pass expects no
// damage and, where the spell bounces, a new task that has taken over the old one's place.
TEST_F(ElementSpells4to6Test, EachSingleTargetSpellHitsOnItsUpdateAndAReflectingTargetBounces) {
  struct Case {
    int32_t magic;
    int hit;
    int32_t element;
    bool bounces;
  };
  const Case cases[] = {{13, 208, 4, true}, {16, 1, 4, true},    {84, 64, 4, true},
                        {17, 100, 5, true}, {20, 1, 5, true},    {85, 10, 5, true},
                        {21, 272, 6, true}, {23, 513, 6, false}, {24, 48, 6, true},
                        {86, 236, 6, true}};
  for (const bool reflects : {false, true}) {
    Slot(kEnemy).SetU32(BattleChar::kStatus, reflects ? BattleStatus::kReflect : 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.magic << (reflects ? " reflected" : ""));
      ResetMagicEffectTasks();
      ResetSplineWorks();
      WorldLog() = MagicWorldLog();
      MagicEffectTask* task = Cast(c.magic);
      ASSERT_NE(task, nullptr);
      int hit = 0;
      // The rebound may take the same task as soon as the spell ends.
      for (int n = 1; (task->flags & kTaskFree) == 0 && task->magic_id == c.magic && n <= 600;
           ++n) {
        UpdateMagicEffects();
        // Keeps the first update that left damage in the log; 0 means none came, which cannot be
        // confused with a real update because n starts at 1.
        if (hit == 0 && !WorldLog().damage.empty()) hit = n;
      }
      if (reflects) {
        EXPECT_TRUE(WorldLog().damage.empty());
        // A bounce shows up as one queued entry and one running task, which is magic 77 in the
        // very task the spell had used. Magic 23 does not bounce: on a reflecting target it ends
        // with no damage, nothing queued and nothing running.
        EXPECT_EQ(WorldLog().queued.size(), c.bounces ? 1u : 0u);
        EXPECT_EQ(CountRunningMagicTasks(), c.bounces ? 1u : 0u);
        if (c.bounces) {
          EXPECT_EQ(task->magic_id, 77);
        }
      } else {
        EXPECT_EQ(hit, c.hit);
        EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{0, 6, c.element, 0, true}}));
        EXPECT_TRUE(WorldLog().queued.empty());
      }
    }
  }
}

TEST_F(ElementSpells4to6Test, Magic013HitsOnceWhenTheFirstBladeCrossesTheTarget) {
  MagicEffectTask* task = Cast(13);
  ASSERT_NE(task, nullptr);
  // The blades come back from 384 pixels beyond the target 8 pixels a frame from frame 161, the
  // later ones 8 frames apart: the first crosses the target's x at 208, the others at 216, 224
  // and 232, where they only flash the target.
  std::vector<int> flashes;
  for (int n = 1; n <= 300; ++n) {
    // Both counts are taken before the update, so a change afterwards belongs to update n. Sound
    // 36 stands in for the flash: it is heard at 216, 224 and 232 but not at 208, the update of
    // the hit. That first crossing follows from 384 / 8 = 48 steps, the first of them on update
    // 161.
    const size_t hits = WorldLog().damage.size();
    const size_t sounds = std::count(WorldLog().sounds.begin(), WorldLog().sounds.end(), 36);
    UpdateMagicEffects();
    if (WorldLog().damage.size() != hits) {
      EXPECT_EQ(n, 208);
    }
    if (std::count(WorldLog().sounds.begin(), WorldLog().sounds.end(), 36) != long(sounds))
      flashes.push_back(n);
  }
  // The check inside the loop says nothing if no damage ever comes, so the whole log is compared
  // here: exactly one call, although four blades cross the target.
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{0, 6, 4, 0, true}}));
  EXPECT_EQ(flashes, (std::vector<int>{216, 224, 232}));

  // A target that reflects is neither hit nor flashed.
  ResetMagicEffectTasks();
  WorldLog() = MagicWorldLog();
  Slot(kEnemy).SetU32(BattleChar::kStatus, BattleStatus::kReflect);
  task = Cast(13);
  ASSERT_NE(task, nullptr);
  Frames(300);
  // The task may have been given to another spell by now. A different id therefore counts as
  // ended, and the free flag is asked for only while the id is still 13.
  EXPECT_NE(task->magic_id == 13 ? task->flags & kTaskFree : kTaskFree, 0) << "ended at 300";
  EXPECT_TRUE(WorldLog().damage.empty());
  EXPECT_EQ(std::count(WorldLog().sounds.begin(), WorldLog().sounds.end(), 36), 0);
}

TEST_F(ElementSpells4to6Test, Magic014LiftsTheLivingEnemiesAndShowsThemWhenTheyLand) {
  Place(9, 10, 400, 240, BattleChar::kEnemySide);
  Place(7, 8, 420, 200, BattleChar::kEnemySide);
  Slot(7).SetU16(BattleChar::kIdWord, Slot(7).U16(BattleChar::kIdWord) | 0x40);  // leaving
  Place(8, 9, 440, 220, BattleChar::kEnemySide);
  Slot(8).SetU16(BattleChar::kBattleFlags, 0x0020);
  MagicEffectTask* task = Cast(14);
  ASSERT_NE(task, nullptr);
  EXPECT_NE(task->sprite, kNoSprite);
  // Entry k of the work array belongs to battler 5 + k, so 1 and 4 are battlers 6 and 9 with the
  // bodies 7 and 10. Battler 7 is left out for bit 0x40 of its id word and battler 8 for bit 0x20
  // of its battle flags; their bodies stay visible throughout.
  for (size_t k = 1; k <= 8; ++k) {
    const bool lifted = k == 1 || k == 4;
    EXPECT_EQ(task->work[k] != kNoSprite, lifted) << "work" << k;
  }
  for (int32_t body : {7, 10}) EXPECT_NE(Field(body, F::kAttributes) & kSpriteHidden, 0);
  for (int32_t body : {8, 9}) EXPECT_EQ(Field(body, F::kAttributes) & kSpriteHidden, 0);
  // The bodies are already shown again after update 239, one update before the area damage is
  // dealt on 240.
  Frames(239);
  for (int32_t body : {7, 10}) EXPECT_EQ(Field(body, F::kAttributes) & kSpriteHidden, 0) << body;
  EXPECT_TRUE(WorldLog().area_damage.empty());
  Frames(1);
  EXPECT_EQ(WorldLog().area_damage, (std::vector<AreaDamageCall>{{0, 4, 0, true}}));
}

TEST_F(ElementSpells4to6Test, Magic018WithoutAVisibleLivingOpponentPlacesOnlyItsMainPart) {
  // One opponent has no HP and the other has a hidden body. Either is enough to be passed over, so
  // nobody is left to copy.
  Slot(kEnemy).SetU32(BattleChar::kHp, 0);
  Place(7, 8, 420, 200, BattleChar::kEnemySide);
  SetSpriteField(8, F::kAttributes, kSpriteHidden);
  MagicEffectTask* task = Cast(18);
  ASSERT_NE(task, nullptr);
  EXPECT_EQ(Field(task->sprite, F::kLink), kNoSprite);
  int parts = 0;
  for (int32_t k = kFirstEffectSprite; k < 128; ++k)
    parts += (Field(k, F::kAttributes) & kSpriteFree) == 0;
  EXPECT_EQ(parts, 1);

  // With a visible one, three copies of its body hang behind the main part.
  ResetMagicEffectTasks();
  // The first cast is abandoned before its end, so its part is given back by hand.
  FreeSpriteChain(task->sprite);
  SetSpriteField(8, F::kAttributes, 0);
  task = Cast(18);
  ASSERT_NE(task, nullptr);
  int32_t part = Field(task->sprite, F::kLink);
  // The copies follow each other in the chain at steps of 128 in height, with the same pattern
  // base and attributes, and the third one's link ends it.
  for (int32_t height : {0, 128, 256}) {
    ASSERT_NE(part, kNoSprite);
    EXPECT_EQ(Field(part, F::kHeight), height);
    EXPECT_EQ(Field(part, F::kPatternBase), 1804);
    EXPECT_EQ(Field(part, F::kAttributes), 0x402);
    part = Field(part, F::kLink);
  }
  EXPECT_EQ(part, kNoSprite);
}

TEST_F(ElementSpells4to6Test,
       Magic019HitsOpponentsNearTheCasterWithoutImmunityAndFlashesTheLiving) {
  // The caster on cell (10, 6); bodies two cells wide: three columns right is a distance of 2,
  // four is 3.
  Place(6, 7, 13 * 16, 6 * 16, BattleChar::kEnemySide);  // hit
  Place(7, 8, 14 * 16, 6 * 16, BattleChar::kEnemySide);  // spared
  // Battler 8 stands two rows above the caster, within reach, and carries status 0x400; that
  // status does not keep it out of the damage calls or the flash.
  Place(8, 9, 10 * 16, 4 * 16, BattleChar::kEnemySide).SetU32(BattleChar::kStatus, 0x400);
  Place(9, 10, 12 * 16, 6 * 16, BattleChar::kEnemySide).SetU32(BattleChar::kHp, 0);
  Place(1, 2, 11 * 16, 6 * 16, BattleChar::kPartySide);  // an ally beside it
  MagicEffectTask* task = Cast(19);
  ASSERT_NE(task, nullptr);
  UpdateMagicEffects();
  // Reflecting or without HP, each is handed to the rules, which decide.
  EXPECT_EQ(WorldLog().damage,
            (std::vector<DamageCall>{{0, 6, 5, 0, true}, {0, 8, 5, 0, true}, {0, 9, 5, 0, true}}));
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{108});
  EXPECT_EQ(Slot(6).U8(BattleChar::kFlashFrames), 0) << "no flash on odd updates";
  // Damage and flash are decided separately. Battler 9 without HP was in the damage calls of the
  // first update but gets no flash on the second, while battlers 6 and 8 get both.
  UpdateMagicEffects();
  for (int32_t slot : {6, 8}) EXPECT_EQ(Slot(slot).U8(BattleChar::kFlashFrames), 6) << slot;
  for (int32_t slot : {7, 9, 1}) EXPECT_EQ(Slot(slot).U8(BattleChar::kFlashFrames), 0) << slot;
  EXPECT_EQ(Field(task->work[1], F::kFrame), 1);
  while ((task->flags & kTaskFree) == 0) UpdateMagicEffects();
  EXPECT_EQ(task->frame, 21);
  // Still the three calls of the first update: the remaining twenty add none.
  EXPECT_EQ(WorldLog().damage.size(), 3u);
  EXPECT_TRUE(WorldLog().queued.empty()) << "no rebound";
}

TEST_F(ElementSpells4to6Test, Magic022DropsWaitTheirWholeDelayThenFallFromTheTopOfTheView) {
  // A camera away from the origin makes the expected positions, x from 100 and y at 50, show that
  // the drops are placed relative to the view and not to the map.
  CurrentState.SetI32(GameState::kCameraFineX, 100);
  CurrentState.SetI32(GameState::kCameraFineY, 50);
  MagicEffectTask* task = Cast(22);
  ASSERT_NE(task, nullptr);
  struct Seen {
    int waited = 0, entered = 0, past = 0;  // updates that set stages 1, 2 and 3
    int32_t x = 0, y = 0, next_x = 0, next_y = 0;
    uint32_t random_before = 0, random_after = 0;
  };
  Seen seen[6];
  // 140 updates are just enough: the last part, i = 5, waits from 120, enters at 121 and is past
  // its depth at 139.
  for (int n = 1; n <= 140; ++n) {
    int32_t stages[6];
    // The stages are read before the update so that the one that changes a stage can be told apart
    // from those that merely keep it.
    for (size_t i = 0; i < 6; ++i) stages[i] = Field(task->work[i + 1], F::kW38);
    const uint32_t random_before = RandomState;
    UpdateMagicEffects();
    for (size_t i = 0; i < 6; ++i) {
      const int32_t part = task->work[i + 1];
      const int32_t stage = Field(part, F::kW38);
      Seen& s = seen[i];
      // This has to stand before the test for an unchanged stage, because in the update after the
      // entry the stage stays at 2 and the loop would skip the part.
      if (s.entered != 0 && n == s.entered + 1) {
        s.next_x = Field(part, F::kFineX);
        s.next_y = Field(part, F::kFineY);
      }
      if (stage == stages[i]) continue;
      if (stage == 1 && s.waited == 0) s.waited = n;
      if (stage == 2 && s.entered == 0) {
        s.entered = n;
        s.x = Field(part, F::kFineX);
        s.y = Field(part, F::kFineY);
        // The generator's state is taken around the whole update. That is enough because the
        // entries are 8 updates apart, so no other part draws in the same one.
        s.random_before = random_before;
        s.random_after = RandomState;
      }
      if (stage == 3 && s.past == 0) s.past = n;
    }
  }
  // Part i waits 8 i updates from update 80 and leaves the wait in the update after its count
  // reached 0; each enters the view alone in its update, and 18 steps take every size kind
  // (i / 2) past its depth.
  const int32_t speeds[] = {8, 12, 16};
  // Eighteen steps are the first to pass each depth: 18 * 8 = 144 against 140, 18 * 12 = 216
  // against 211 and 18 * 16 = 288 against 281, while seventeen give only 136, 204 and 272. Part 2,
  // of kind 1, thus waits from 96, enters at 97 and is past at 115.
  const int32_t depths[] = {140, 211, 281};
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const Seen& s = seen[i];
    const int32_t kind = static_cast<int32_t>(i / 2);
    EXPECT_EQ(s.waited, 80 + 8 * static_cast<int>(i));
    EXPECT_EQ(s.entered, s.waited + 1);
    // Replays the draw from the state before the entry. The matching state afterwards proves that
    // the part drew exactly once, for x only; y is the top of the view.
    RandomReference draw{s.random_before};
    EXPECT_EQ(s.x, 100 + depths[kind] + draw(static_cast<uint32_t>(704 - depths[kind])));
    EXPECT_EQ(s.random_after, draw.state) << "one draw";
    EXPECT_EQ(s.y, 50);
    EXPECT_EQ(s.next_x, s.x - speeds[kind]);
    EXPECT_EQ(s.next_y, 50 + speeds[kind]);
    EXPECT_EQ(s.past, s.entered + 18);
  }
}

// The centre's path ends where a copy of the target stands: 8 pixels left of a body of size
// class 4, 8 right of one of class 5, whatever the size word's other bits.
TEST_F(ElementSpells4to6Test, Magic021AimsAtTheMiddleOfAWideTarget) {
  const std::pair<int32_t, int32_t> cases[] = {{0x03, 0},  {0x04, -8}, {0x05, 8},
                                               {0x14, -8}, {0x35, 8},  {0x06, 0}};
  for (const auto& [size_word, dx] : cases) {
    SCOPED_TRACE(size_word);
    ResetMagicEffectTasks();
    ResetSplineWorks();
    // None of these casts runs to its end, so the records they took are freed here before the next
    // one.
    for (int32_t k = kFirstEffectSprite; k < 128; ++k)
      SetSpriteField(k, F::kAttributes, kSpriteFree);
    SetSpriteField(7, F::kSize, size_word);  // the enemy's body, at (320, 192)
    MagicEffectTask* task = Cast(21);
    ASSERT_NE(task, nullptr);
    double x = 0;
    double y = 0;
    // The main part keeps the index of its path in this field, and 1.0 is the path's end, so the
    // aim can be read right after the cast without running the effect.
    EvalSpline(Field(task->sprite, F::kW34), 1.0, &x, &y);
    EXPECT_EQ(x, 320 + dx);
    EXPECT_EQ(y, 192);
  }
}

TEST_F(ElementSpells4to6Test, Magic023TurnsThePaletteRedByBrightnessAndEndingBringsItBack) {
  for (size_t i = 0; i < 256; ++i) {
    // 37 is odd, so i * 37 mod 256 takes each value from 0 to 255 once. No two entries share a
    // brightness, and a lookup by the wrong index would show.
    LumaTable[i] = static_cast<uint32_t>((i * 37) % 256);
    BasePalette[i] = {static_cast<uint8_t>(i), 1, 2, 0};
    WorkPalette[i] = {9, 9, 9, 0};
  }
  BasePalette = SavedPalette;
  MagicEffectTask* task = Cast(23);
  ASSERT_NE(task, nullptr);
  for (size_t i = 0; i < 256; ++i) {
    const uint32_t v = (i * 37) % 256;
    // Entry 100 has brightness 3700 mod 256 = 116 and becomes red 116 * 250 / 256 = 113, green 36
    // and blue 18, each rounded down. Entries below 16 and above 223 must keep the 9, 9, 9 they
    // were filled with.
    const platform::PaletteEntry red{static_cast<uint8_t>(v * 250 / 256),
                                     static_cast<uint8_t>(v * 80 / 256),
                                     static_cast<uint8_t>(v * 40 / 256), 0};
    const platform::PaletteEntry want =
        i >= 16 && i <= 223 ? red : platform::PaletteEntry{9, 9, 9, 0};
    EXPECT_EQ(WorkPalette[i].red, want.red) << i;
    EXPECT_EQ(WorkPalette[i].green, want.green) << i;
    EXPECT_EQ(WorkPalette[i].blue, want.blue) << i;
  }
  EXPECT_NE(CurrentState.U32(GameState::kSystemFlags) & SystemFlag::kPaletteChanged, 0u);
  // Damage and restored palette both belong to update 513, so one update earlier the scene is
  // still red and the log still empty.
  Frames(512);
  EXPECT_EQ(WorkPalette[100].red, 100 * 37 % 256 * 250 / 256) << "red until the end";
  EXPECT_TRUE(WorldLog().damage.empty());
  Frames(1);
  EXPECT_EQ(WorldLog().damage, (std::vector<DamageCall>{{0, 6, 6, 0, true}}));
  for (size_t i = 16; i <= 223; ++i) {
    EXPECT_EQ(WorkPalette[i].red, SavedPalette[i].red) << i;
    EXPECT_EQ(WorkPalette[i].green, SavedPalette[i].green) << i;
    EXPECT_EQ(WorkPalette[i].blue, SavedPalette[i].blue) << i;
  }
}

}  // namespace
}  // namespace zr3
