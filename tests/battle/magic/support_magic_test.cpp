// The support magic's cast and update routines in the magic test world: the summoned creature
// and the double built from their caster, the refusals of the status magic, the durations that
// stand still during an exclusive turn, and the heals.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "battle/actors/battle_counters.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/magic_tasks.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "state/battle_state.h"
#include "tests/support/magic_world.h"
#include "tests/support/palette_values.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

using BC = BattleChar;
namespace F = EffectField;

std::vector<tools::MagicRow> SupportMagic() {
  std::vector<tools::MagicRow> rows = WorldMagic();
  auto add = [&rows](int32_t id, int32_t power) {
    rows.push_back(
        {.id = id, .name = "m" + std::to_string(id), .target = 1, .level = 1, .power = power});
  };
  for (int32_t id :
       {25, 30, 31, 33, 35, 38, 39, 40, 41, 42, 43,  44,  45,  46,  47,  48,  49,  50,  51, 52,
        53, 54, 56, 80, 90, 91, 95, 97, 98, 99, 100, 104, 107, 108, 109, 110, 134, 137, 145})
    add(id, 5);
  return rows;
}

std::vector<std::pair<int32_t, int32_t>>& CharLoads() {
  static std::vector<std::pair<int32_t, int32_t>> loads;
  return loads;
}

class SupportMagicTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    InstallMagicTables(SupportMagic());
    CharLoads().clear();
    MagicHooks.load_effect_sprite2 = [](int32_t) {};
    MagicHooks.load_char_sprite = [](int32_t m, int p) { CharLoads().push_back({m, p}); };
    MagicHooks.unlink_sprite_part = [](int32_t, int32_t part) {
      SetSpriteField(part, F::kAttributes, kSpriteFree);
    };
    ExclusiveTurnFrames = 0;
    BattleOriginX = 10;
    BattleOriginY = 20;
  }
  void TearDown() override {
    ExclusiveTurnFrames = 0;
    BattleOriginX = 0;
    BattleOriginY = 0;
    MagicWorld::TearDown();
  }

  static bool Cast(int32_t caster, int32_t target, int32_t magic) {
    return CastMagic(Slot(caster), target, magic, false);
  }
  static MagicEffectTask& FirstTask() { return MagicEffectTaskPool[0]; }
  static bool Running(const MagicEffectTask& task) { return (task.flags & kTaskFree) == 0; }
  // Whether the end steps gave the map's palette back (EndMagicEffect, not the kept palette).
  static bool PaletteGivenBack() { return Of(BasePalette[120]) == Of(SavedPalette[120]); }
};

// ---- The summon and the double

TEST_F(SupportMagicTest, TheSummonIsBuiltFromItsCaster) {
  BattleChar& caster = Slot(kCaster);
  caster.SetU32(BC::kMaxHp, 301);
  caster.SetU32(BC::kMaxMp, 44);
  caster.SetU16(BC::kAttack, 50);
  caster.SetU16(BC::kDefence, 51);
  caster.SetU16(BC::kSpeed, 7);
  caster.SetU16(BC::kMagicPower, 33);
  caster.SetU32(BC::kExp, 1234);
  caster.SetU32(BC::kElementMask, 0x0F);
  caster.SetU32(BC::kMagicCell, 40 << 8 | 3);  // past the field's right edge
  ASSERT_TRUE(Cast(kCaster, kEnemy, 30));

  const BattleChar& s = Slot(14);
  EXPECT_EQ(s.U16(BC::kIdWord), 0x201E);
  EXPECT_EQ(s.U32(BC::kHp), 150u) << "301 / 2";
  EXPECT_EQ(s.U32(BC::kMaxHp), 150u);
  EXPECT_EQ(s.U32(BC::kMp), 44u);
  EXPECT_EQ(s.U32(BC::kMaxMp), 44u);
  EXPECT_EQ(s.U16(BC::kAttack), 55) << "50 x 110 / 100";
  EXPECT_EQ(s.U16(BC::kDefence), 45) << "51 x 90 / 100";
  EXPECT_EQ(s.U16(BC::kSpeed), 7);
  EXPECT_EQ(s.U16(BC::kMagicPower), 33);
  EXPECT_EQ(s.U32(BC::kExp), 1234u);
  EXPECT_EQ(s.U32(BC::kElementMask), 0u);
  EXPECT_EQ(s.U8(BC::kElementClass), 6) << "id 30 - 24";
  EXPECT_EQ(s.U16(BC::kKind), 0x1009);
  EXPECT_EQ(s.U8(BC::kTactics), 6);
  EXPECT_EQ(s.U32(BC::kMoves), 21u | 99u << 8) << "{4 x 6 - 3, 99, 0, 0}";
  EXPECT_EQ(s.U16(BC::kWait), 60);
  EXPECT_EQ(s.U16(BC::kStateFrame), 1);
  EXPECT_EQ(s.U16(BC::kTarget), 0xFFFF);
  EXPECT_EQ(s.U16(BC::kSavedTarget), 0xFFFF);
  EXPECT_EQ(s.U16(BC::kControl) & 5, 5);
  EXPECT_EQ(s.I32(BC::kActorLink), 14);
  // Its body: hidden with a shadow, on the destination clamped to the field (column 35).
  EXPECT_EQ(Field(14, F::kAttributes), 3);
  EXPECT_EQ(Field(14, F::kChipBank), 608);
  EXPECT_EQ(Field(14, F::kPatternBase), 1344);
  EXPECT_EQ(Field(14, F::kHeight), 16);
  EXPECT_EQ(Field(14, F::kCellX), 10 + 35);
  EXPECT_EQ(Field(14, F::kCellY), 20 + 3);
  EXPECT_EQ(Field(14, F::kFineX), (10 + 35) * 16);
  EXPECT_EQ(FirstTask().work[1], 0);
  EXPECT_EQ(FirstTask().target, &Slot(14));
}

TEST_F(SupportMagicTest, ASecondSummonSendsTheFirstAwayAndIsCastAnew) {
  Slot(kCaster).SetU16(BC::kTarget, kEnemy);
  ASSERT_TRUE(Cast(kCaster, kEnemy, 25));
  Frames(300);  // the first summon's stay is over (n > 512)
  ASSERT_FALSE(Running(FirstTask()));
  const BattleChar before = Slot(14);
  ASSERT_TRUE(Cast(kCaster, kEnemy, 25));
  EXPECT_EQ(FirstTask().work[1], 1);
  EXPECT_EQ(Slot(14), before) << "slot 14 untouched by the cast";
  Frames(24);
  EXPECT_EQ(Slot(14).U16(BC::kFlashColour), 16 + 24 / 4);
  EXPECT_TRUE(Running(FirstTask()));
  Frames(1);  // n = 25: the creature leaves, and the caster summons anew
  EXPECT_EQ(WorldLog().queued, (std::vector<int32_t>{kCaster}));
  EXPECT_EQ(Slot(14).U16(BC::kIdWord) & 0x80, 0) << "the new summon took the slot";
  EXPECT_EQ(FirstTask().work[1], 0);
}

TEST_F(SupportMagicTest, TheDoubleIsBuiltFromItsCasterAndTakesItsPlaceInTheEnd) {
  Place(2, 3, 160, 96, BC::kPartySide);
  BattleChar& mage = Slot(2);
  mage.SetU32(BC::kMaxHp, 301);
  mage.SetU32(BC::kMaxMp, 40);
  mage.SetU16(BC::kAttack, 50);
  mage.SetU16(BC::kDefence, 40);
  mage.SetU16(BC::kMagicPower, 30);
  mage.SetU16(BC::kMagicDefence, 9);
  mage.SetU32(BC::kMagicCell, 5 << 8 | 6);
  CurrentState.SetU32(0xB0, 2);
  ASSERT_TRUE(Cast(2, 0xFFFF, 145));

  const BattleChar& d = Slot(15);
  EXPECT_EQ(d.U16(BC::kIdWord), 0x1F);
  EXPECT_EQ(d.U32(BC::kHp), 301u);
  EXPECT_EQ(d.U32(BC::kMaxHp), 301u);
  EXPECT_EQ(d.U32(BC::kMp), 40u);
  EXPECT_EQ(d.U16(BC::kAttack), 72) << "50 x 105 / 100 + 20";
  EXPECT_EQ(d.U16(BC::kDefence), 68) << "40 x 120 / 100 + 20";
  EXPECT_EQ(d.U16(BC::kMagicPower), 51) << "30 x 105 / 100 + 20";
  EXPECT_EQ(d.U16(BC::kMagicDefence), 9);
  EXPECT_EQ(d.U16(BC::kKind), 0x1006);
  EXPECT_EQ(d.U16(BC::kWait), 60);
  EXPECT_EQ(d.I32(BC::kActorLink), 15);
  EXPECT_EQ(Field(15, F::kAttributes), 0x441);
  const MagicEffectTask& task = FirstTask();
  EXPECT_EQ(task.work[4], 0);
  EXPECT_EQ(Field(task.work[2], F::kTint), 18);
  EXPECT_EQ(Field(task.work[3], F::kTint), 20);
  EXPECT_EQ(CharLoads(), (std::vector<std::pair<int32_t, int32_t>>{{19, 2}}));

  Frames(64);  // n = 128: still flying
  EXPECT_TRUE(Running(task));
  Frames(1);
  EXPECT_FALSE(Running(task));
  EXPECT_EQ(Field(15, F::kCellX), 10 + 5) << "the battle origin plus the cell";
  EXPECT_EQ(Field(15, F::kCellY), 20 + 6);
  EXPECT_EQ(Field(15, F::kAttributes), 0x01);
  EXPECT_EQ(mage.U16(BC::kBattleFlags) & 0x4100, 0x4100);
  EXPECT_EQ(mage.U8(BC::kState), 37);

  // Cast again while slot 15 is in use: the double comes back and leaves.
  ASSERT_TRUE(Cast(2, 0xFFFF, 145));
  EXPECT_EQ(task.work[4], 1);
  Frames(65);
  EXPECT_EQ(Slot(15).U16(BC::kIdWord), 0x80);
  EXPECT_EQ(Field(15, F::kAttributes), 0x80);
  EXPECT_EQ(mage.U16(BC::kBattleFlags) & 0x4100, 0);
  EXPECT_EQ(CharLoads().back(), (std::pair<int32_t, int32_t>{16, 2}));
}

// The summon's stay, n = 2, 4, ...: the sound at 60; from 160 its body shown and hovering at
// 16 + B[(n / 8) mod 8], B = 0, 1, 2, 3, 4, 3, 2, 1; from 449 sinking 1 pixel each 4 frames;
// past 512 the end, on the ground.
TEST_F(SupportMagicTest, TheSummonHoversThroughItsStayAndSinksAtItsEnd) {
  ASSERT_TRUE(Cast(kCaster, kEnemy, 25));
  const std::map<int32_t, int32_t> heights = {{158, 16}, {160, 20}, {168, 19}, {176, 18},
                                              {184, 17}, {192, 16}, {200, 17}, {448, 16},
                                              {450, 16}, {452, 15}, {512, 0}};
  for (int32_t n = 2; n <= 512; n += 2) {
    Frames(1);
    if (n == 58) {
      EXPECT_TRUE(WorldLog().sounds.empty());
    }
    if (n == 60) {
      EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{24});
    }
    const auto h = heights.find(n);
    if (h == heights.end()) continue;
    EXPECT_EQ(Field(14, F::kHeight), h->second) << n;
    EXPECT_EQ((Field(14, F::kAttributes) & kSpriteHidden) != 0, n < 160) << n;
  }
  EXPECT_TRUE(Running(FirstTask()));
  Frames(1);  // n = 514
  EXPECT_FALSE(Running(FirstTask()));
  EXPECT_EQ(Field(14, F::kHeight), 0);
}

// The double's flight, n = 2, 4, ...: its body on an arc of 64 over 64 steps, the afterimages 4
// and 8 steps behind on arcs of their own, the sound at 20; at the end the caster's pose 14.
TEST_F(SupportMagicTest, TheDoubleArcsWithItsAfterimagesAndItsCasterTakesPose14) {
  Place(2, 3, 160, 96, BC::kPartySide);
  SetSpriteField(3, F::kFrame, 2);
  Slot(2).SetU32(BC::kMagicCell, 5 << 8 | 6);
  ASSERT_TRUE(Cast(2, 0xFFFF, 145));
  const MagicEffectTask& task = FirstTask();
  // Heights of the double and of its afterimages by n: trunc(64 sin(k pi' / 64)).
  const std::map<int32_t, std::vector<int32_t>> heights = {
      {2, {6, 0, 0}}, {20, {53, 45, 35}}, {32, {64, 62, 59}}, {64, {0, 12, 24}}};
  for (int32_t n = 2; n <= 64; n += 2) {
    Frames(1);
    if (n == 18) {
      EXPECT_TRUE(WorldLog().sounds.empty());
    }
    if (n == 20) {
      EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{53});
    }
    const auto h = heights.find(n);
    if (h == heights.end()) continue;
    EXPECT_EQ(Field(15, F::kHeight), h->second[0]) << n;
    EXPECT_EQ(Field(task.work[2], F::kHeight), h->second[1]) << n;
    EXPECT_EQ(Field(task.work[3], F::kHeight), h->second[2]) << n;
  }
  Frames(33);  // n = 130
  EXPECT_FALSE(Running(task));
  EXPECT_EQ(Field(3, F::kFrame), 4 * 14 + 2);
}

// A body already standing on the chosen cell does not move the summon or the double off it: each
// lands on the cell itself, and the battle goes on with two bodies on one cell.
TEST_F(SupportMagicTest, TheSummonAndTheDoubleLandOnTheChosenCellEvenWhereABodyStands) {
  // The enemy stands on field cell (5, 6): (10 + 5, 20 + 6) x 16.
  Place(kEnemy, 7, (10 + 5) * 16, (20 + 6) * 16, BC::kEnemySide);
  Slot(kCaster).SetU32(BC::kMagicCell, 5 << 8 | 6);
  ASSERT_TRUE(Cast(kCaster, kEnemy, 25));
  EXPECT_EQ(Field(14, F::kCellX), 10 + 5);
  EXPECT_EQ(Field(14, F::kCellY), 20 + 6);
  EXPECT_EQ(Field(14, F::kFineX), (10 + 5) * 16);
  EXPECT_EQ(Field(14, F::kFineY), (20 + 6) * 16);

  // The double's cell is its caster's own, field cell (3, 4).
  Place(2, 3, (10 + 3) * 16, (20 + 4) * 16, BC::kPartySide);
  Slot(2).SetU32(BC::kMagicCell, 3 << 8 | 4);
  ASSERT_TRUE(Cast(2, 0xFFFF, 145));
  Frames(300);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_EQ(Field(15, F::kCellX), 10 + 3);
  EXPECT_EQ(Field(15, F::kCellY), 20 + 4);
  EXPECT_EQ(Field(15, F::kFineX), Field(3, F::kFineX)) << "on its caster's place";
  EXPECT_EQ(Field(15, F::kFineY), Field(3, F::kFineY));
}

// ---- Status magic

TEST_F(SupportMagicTest, StatusMagicIsRefusedByItsGuards) {
  struct Case {
    int32_t magic;
    uint16_t flags;
    uint32_t status;
    uint16_t kind;
    bool item;  // item 288 worn in the target's party slot
    bool cast;
    const char* why;
  };
  const Case cases[] = {
      {53, 0x0800, 0, 0, false, false, "sleep: the battle flag 0x0800"},
      {53, 0x4000, 0, 0, false, false, "sleep: the shared HP"},
      {53, 0x1000, 0, 0, false, true, "sleep is not kept off by 0x1000"},
      {53, 0, 0, 0, true, false, "sleep: item 288"},
      {54, 0x1000, 0, 0, false, false, "stop: 0x1000"},
      {98, 0x4000, 0, 0, false, false, "stop: the shared HP"},
      {54, 0x0800, 0, 0, true, true, "stop is not kept off by 0x0800 nor by item 288"},
      {56, 0x1000, 0, 0, false, false, "confusion: 0x1000"},
      {56, 0, 0, 0, true, false, "confusion: item 288"},
      {44, 0x5800, 0, 0, true, true, "a strengthening status has no guard"},
      {44, 0, 0x0010, 0, false, false, "the status is there already"},
      {44, 0, 0, 0x1009, false, false, "the summoned creature"},
      {44, 0, 0, 0x1006, false, false, "the double"},
      {109, 0x1000, 0, 0, false, false, "petrification: 0x1000"},
      {109, 0x4000, 0, 0, false, false, "petrification: the shared HP"},
      {109, 0, 0x2000, 0, false, false, "petrification there already"},
      {109, 0, 0, 0x1006, false, false, "petrification: the double"},
      {109, 0x0800, 0, 0, false, true, "petrification is not kept off by 0x0800"},
  };
  for (const Case& c : cases) {
    ResetMagicEffectTasks();
    BattleChar& target = Place(1, 2, 200, 96, BC::kPartySide);
    CurrentState.SetI32(0x124 + 4, 1);  // party slot 1: member 1
    CurrentState.SetU16(0x13C + 2 * 1, c.item ? 288 : 0);
    target.SetU16(BC::kBattleFlags, c.flags);
    target.SetU32(BC::kStatus, c.status);
    target.SetU16(BC::kKind, c.kind);
    EXPECT_EQ(Cast(kCaster, 1, c.magic), c.cast) << c.why;
    EXPECT_EQ(CountRunningMagicTasks(), c.cast ? 1u : 0u) << c.why;
    if (!c.cast) {
      EXPECT_EQ(target.U32(BC::kStatus), c.status) << c.why;
    }
  }
}

TEST_F(SupportMagicTest, ItemTwoEightyEightGuardsOnlyThePartySlots) {
  CurrentState.SetI32(0x124 + 4 * 1, 1);
  CurrentState.SetU16(0x13C + 2 * 1, 288);
  // Party slot 1 wears it; the enemy in battle slot 7 is not guarded by it.
  Place(7, 8, 240, 96, BC::kEnemySide);
  EXPECT_TRUE(Cast(kCaster, 7, 56));
  EXPECT_EQ(Slot(7).U32(BC::kStatus), 0x0008u);
}

TEST_F(SupportMagicTest, QuickAndSlowCancelEachOther) {
  Slot(kEnemy).SetU32(BC::kStatus, 0x0200);
  ASSERT_TRUE(Cast(kCaster, kEnemy, 48));
  EXPECT_EQ(Slot(kEnemy).U32(BC::kStatus), 0u) << "0x200 cleared, 0x100 not set";
  ResetMagicEffectTasks();
  Slot(kEnemy).SetU32(BC::kStatus, 0x0100);
  ASSERT_TRUE(Cast(kCaster, kEnemy, 49));
  EXPECT_EQ(Slot(kEnemy).U32(BC::kStatus), 0u);
}

// Magic 44: power 5, so 80 frames. The sparkle takes the updates 1-40 and the end steps update 41,
// which sets the frame to 41; from then on it counts one an update, and the status goes once it
// passes 80: at update 81.
TEST_F(SupportMagicTest, AStatusLastsItsPowerTimesSixteenFramesNotCountingTheExclusiveTurn) {
  ASSERT_TRUE(Cast(kCaster, kEnemy, 44));
  Frames(80);
  EXPECT_EQ(Slot(kEnemy).U32(BC::kStatus), 0x10u);
  Frames(1);
  EXPECT_EQ(Slot(kEnemy).U32(BC::kStatus), 0u);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);

  ResetMagicEffectTasks();
  ASSERT_TRUE(Cast(kCaster, kEnemy, 44));
  Frames(50);
  ExclusiveTurnFrames = 1000;
  Frames(10);  // the counter stands still
  ExclusiveTurnFrames = 0;
  Frames(30);
  EXPECT_EQ(Slot(kEnemy).U32(BC::kStatus), 0x10u) << "80 + 10 updates";
  Frames(1);
  EXPECT_EQ(Slot(kEnemy).U32(BC::kStatus), 0u);
}

TEST_F(SupportMagicTest, PetrificationCountsEveryUpdateEvenDuringTheExclusiveTurn) {
  ASSERT_TRUE(Cast(kCaster, kEnemy, 109));
  ExclusiveTurnFrames = 1000;
  Frames(80);
  EXPECT_EQ(Slot(kEnemy).U32(BC::kStatus), 0x2000u);
  Frames(1);
  EXPECT_EQ(Slot(kEnemy).U32(BC::kStatus), 0u);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(SupportMagicTest, ACuredStatusEndsItsTaskAtTheNextUpdateAndFreesTheBattler) {
  BattleChar& enemy = Slot(kEnemy);
  ASSERT_TRUE(Cast(kCaster, kEnemy, 54));
  EXPECT_EQ(enemy.U32(BC::kStatus), 0x0004u);
  EXPECT_EQ(enemy.U8(BC::kState), 2) << "stopped at once";
  Frames(45);
  enemy.SetU32(BC::kStatus, 0);
  Frames(1);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_EQ(enemy.U8(BC::kNextState), 13);
  EXPECT_EQ(enemy.U16(BC::kStateFrame), 16);
}

// A battler freed of a status that held it acts on its own again after a recovery of 16 frames
// in state 13; the single-target statuses leave one in state 25 (off the field) in that state,
// the party-wide confusion (80) recovers every living battler. One without HP is not freed.
TEST_F(SupportMagicTest, AFreedBattlerRecoversUnlessASingleStatusLeftItOffTheField) {
  struct Case {
    int32_t magic, slot;
    uint8_t state;
    bool living;
    uint16_t control;
    uint8_t next;
  };
  const Case cases[] = {{80, kCaster, 25, true, 1, 13}, {80, kCaster, 2, true, 1, 13},
                        {54, kEnemy, 25, true, 1, 0},   {54, kEnemy, 2, true, 1, 13},
                        {80, kCaster, 2, false, 0, 0},  {54, kEnemy, 2, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.magic << " in state " << int{c.state} << (c.living ? "" : " without HP"));
    ResetMagicEffectTasks();
    Place(kCaster, 1, 160, 96, BC::kPartySide);
    Place(kEnemy, 7, 320, 192, BC::kEnemySide);
    ASSERT_TRUE(Cast(c.slot == kCaster ? kEnemy : kCaster, c.slot, c.magic));
    BattleChar& who = Slot(c.slot);
    Frames(45);
    who.SetU8(BC::kState, c.state);
    who.SetU8(BC::kNextState, 0);
    who.SetU16(BC::kStateFrame, 0);
    who.SetU16(BC::kControl, 0);
    who.SetU8(BC::kSubCounter, 5);
    who.SetU32(BC::kStatus, 0);  // cured
    if (!c.living) who.SetU32(BC::kHp, 0);
    Frames(1);
    EXPECT_EQ(CountRunningMagicTasks(), 0u);
    EXPECT_EQ(who.U16(BC::kControl), c.control);
    EXPECT_EQ(who.U8(BC::kNextState), c.next);
    EXPECT_EQ(who.U16(BC::kStateFrame), c.next == 0 ? 0 : 16);
    EXPECT_EQ(who.U8(BC::kSubCounter), c.next == 0 ? 5 : 0);
  }
}

// ---- Cures, restorations, marks and statuses, update by update

// Each cure clears its mask on its first update, from slot 15 for a battler whose HP the double
// shares; the masks other than poison free a stopped battler; the sparkle ends at update 40
// with the palette kept.
TEST_F(SupportMagicTest, CuresClearTheirMasksAndFreeTheStopped) {
  SavedGlobal<Palette> base{BasePalette};
  const std::pair<int32_t, uint32_t> masks[] = {{38, 0x0001}, {90, 0x0001},  {134, 0x0001},
                                                {39, 0x200C}, {137, 0x200C}, {40, 0x2004},
                                                {41, 0x0008}, {42, 0x200F},  {91, 0x0004}};
  for (const auto& [magic, mask] : masks) {
    for (const bool shared : {false, true}) {
      SCOPED_TRACE(testing::Message() << magic << (shared ? " shared" : ""));
      ResetMagicEffectTasks();
      WorldLog() = MagicWorldLog();
      BasePalette[120] = {9, 9, 9, 0};
      BattleChar& target = Place(kEnemy, 7, 320, 192, BC::kEnemySide);
      BattleChar& twin = Place(15, 15, 220, 96, BC::kPartySide);
      target.SetU32(BC::kStatus, 0x7FFF);
      twin.SetU32(BC::kStatus, 0x7FFF);
      target.SetU16(BC::kBattleFlags, shared ? BattleFlag::kSharesHp : 0);
      ASSERT_TRUE(Cast(kCaster, kEnemy, magic));
      Frames(1);
      EXPECT_EQ(target.U32(BC::kStatus), shared ? 0x7FFFu : 0x7FFFu & ~mask);
      EXPECT_EQ(twin.U32(BC::kStatus), shared ? 0x7FFFu & ~mask : 0x7FFFu);
      const bool frees = mask != 0x0001;
      EXPECT_EQ(target.U16(BC::kControl), frees ? 7 : 0);
      EXPECT_EQ(target.U8(BC::kNextState), frees ? 2 : 0);
      EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{30});
      Frames(38);
      EXPECT_TRUE(Running(FirstTask()));
      Frames(1);  // update 40
      EXPECT_FALSE(Running(FirstTask()));
      EXPECT_EQ(Of(BasePalette[120]), (Rgb3{9, 9, 9})) << "the palette kept";
    }
  }
}

// The MP restoration (104) and the mark of 108 act on their first update when the target has
// HP; both end with their sparkle at update 40, 104 giving the palette back, 108 keeping it.
TEST_F(SupportMagicTest, MpRestorationAndTheSleepGuardActOnceAndEndWithTheirSparkle) {
  SavedGlobal<Palette> base{BasePalette};
  struct Case {
    int32_t magic;
    uint32_t hp, mp_after;
    uint16_t flags_after;
    std::vector<int32_t> sounds;
    bool palette_back;
  };
  const Case cases[] = {{104, 1, 12, 0, {11}, true},
                        {104, 0, 10, 0, {}, true},
                        {108, 1, 10, 0x0800, {40}, false},
                        {108, 0, 10, 0, {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.magic << " hp " << c.hp);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    BasePalette[120] = {9, 9, 9, 0};
    BattleChar& target = Place(kEnemy, 7, 320, 192, BC::kEnemySide);
    target.SetU32(BC::kMp, 10);
    target.SetU32(BC::kMaxMp, 12);
    ASSERT_TRUE(Cast(kCaster, kEnemy, c.magic));
    target.SetU32(BC::kHp, c.hp);
    Frames(39);
    EXPECT_EQ(target.U32(BC::kMp), c.mp_after);
    EXPECT_EQ(target.U16(BC::kBattleFlags), c.flags_after);
    EXPECT_EQ(WorldLog().sounds, c.sounds);
    EXPECT_TRUE(Running(FirstTask()));
    Frames(1);
    EXPECT_FALSE(Running(FirstTask()));
    EXPECT_EQ(PaletteGivenBack(), c.palette_back);
  }
}

// A heal turned back shows the bounce picture (frames 8, 9, 10 by k / 4 + 8), hides it from k =
// 12, puts the heal picture on the caster at 16, and the sparkle shows it from the next update.
TEST_F(SupportMagicTest, AHealTurnedBackShowsTheBouncePictureThenTheHealOnTheCaster) {
  BattleChar& target = Place(1, 2, 200, 96, BC::kPartySide);
  target.SetU32(BC::kStatus, 0x0400);
  ASSERT_TRUE(Cast(kCaster, 1, 31));
  const int32_t part = FirstTask().sprite;
  Frames(1);
  EXPECT_EQ(Field(part, F::kChipBank), 656);
  EXPECT_EQ(Field(part, F::kPatternBase), 1544);
  EXPECT_EQ(Field(part, F::kFrame), 8);
  EXPECT_EQ(Field(part, F::kAttributes) & kSpriteHidden, 0);
  // Update u runs k = u: frames 8 to 10, hidden from 12, the heal picture at 16.
  const std::map<int32_t, int32_t> frames = {{2, 8}, {3, 8}, {4, 9}, {7, 9}, {8, 10}, {11, 10}};
  for (int32_t u = 2; u <= 16; ++u) {
    Frames(1);
    const auto frame = frames.find(u);
    if (frame != frames.end()) {
      EXPECT_EQ(Field(part, F::kFrame), frame->second) << u;
    }
    EXPECT_EQ((Field(part, F::kAttributes) & kSpriteHidden) != 0, u >= 12) << u;
  }
  EXPECT_EQ(Field(part, F::kChipBank), 688);
  EXPECT_EQ(Field(part, F::kPatternBase), 1728);
  EXPECT_EQ(Field(part, F::kFineX), 160) << "on the caster";
  EXPECT_EQ(Field(part, F::kFineY), 96);
  Frames(1);
  EXPECT_EQ(Field(part, F::kFrame), 0);
  EXPECT_EQ(Field(part, F::kAttributes) & kSpriteHidden, 0);
}

// The heal of all allies: a part sparkles by f / 4 until f reaches 32; a bounce part shows
// f / 4 + 8 and hides past 10; every part is released at f = 80 and the task ends at 81.
TEST_F(SupportMagicTest, HealAllSparklesItsPartsAndEndsAtEightyOne) {
  Place(1, 2, 200, 96, BC::kPartySide).SetU32(BC::kStatus, 0x0400);
  ASSERT_TRUE(Cast(kCaster, 0xFFFF, 33));
  const MagicEffectTask& task = FirstTask();
  const int32_t plain = task.work[1];
  const int32_t bounce = task.work[2];
  ASSERT_EQ(Field(plain, F::kW34), kCaster);
  ASSERT_EQ(Field(bounce, F::kW34), 1);
  struct Step {
    int32_t f, plain, bounce;  // frames, -1 hidden
  };
  const Step steps[] = {{0, 0, 8},   {1, 0, 8},   {4, 1, 9},   {8, 2, 10},
                        {11, 2, 10}, {12, 3, -1}, {31, 7, -1}, {32, -1, -1}};
  int32_t f = -1;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.f);
    Frames(step.f - f);
    f = step.f;
    for (const auto& [part, frame] :
         {std::pair{plain, step.plain}, std::pair{bounce, step.bounce}}) {
      EXPECT_EQ((Field(part, F::kAttributes) & kSpriteHidden) != 0, frame < 0);
      if (frame >= 0) {
        EXPECT_EQ(Field(part, F::kFrame), frame);
      }
    }
  }
  Frames(79 - f);  // f = 79
  EXPECT_EQ(Field(plain, F::kAttributes) & kSpriteFree, 0);
  Frames(1);  // f = 80
  EXPECT_NE(Field(plain, F::kAttributes) & kSpriteFree, 0);
  EXPECT_NE(Field(bounce, F::kAttributes) & kSpriteFree, 0);
  EXPECT_TRUE(Running(task));
  Frames(1);  // f = 81
  EXPECT_FALSE(Running(task));
}

// Revival stands monsters 138 to 142 up with every part of their chain in frame 3, shows the
// body of monster 146, and leaves a battler lying in state 16 in that state.
TEST_F(SupportMagicTest, RevivalSetsTheBossChainsFrameShowsMonster146AndKeepsStateSixteen) {
  struct Case {
    uint16_t monster;
    uint8_t state, state_after;
    int32_t part_frame;
    bool shown;
  };
  const Case cases[] = {{137, 0, 2, 9, false}, {138, 0, 2, 3, false}, {142, 0, 2, 3, false},
                        {143, 0, 2, 9, false}, {146, 0, 2, 9, true},  {0, 16, 16, 9, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.monster << " in state " << int{c.state});
    ResetMagicEffectTasks();
    BattleChar& fallen = Place(kEnemy, 7, 320, 192, BC::kEnemySide);
    fallen.SetU32(BC::kHp, 0);
    fallen.SetU32(BC::kMaxHp, 50);
    fallen.SetU16(BC::kBattleFlags, BattleFlag::kDead);
    fallen.SetU16(BC::kCharId, c.monster);
    fallen.SetU8(BC::kState, c.state);
    SetSpriteField(7, F::kAttributes, kSpriteHidden | 0x20);
    SetSpriteField(7, F::kLink, 60);  // a part of its chain
    SetSpriteField(60, F::kAttributes, 0x01);
    SetSpriteField(60, F::kFrame, 9);
    SetSpriteField(60, F::kLink, kNoSprite);
    ASSERT_TRUE(Cast(kCaster, kEnemy, 35));
    Frames(160);
    EXPECT_EQ(fallen.U8(BC::kState), c.state_after);
    EXPECT_EQ(Field(60, F::kFrame), c.part_frame);
    EXPECT_EQ((Field(7, F::kAttributes) & kSpriteHidden) == 0, c.shown);
    EXPECT_EQ(Field(7, F::kAttributes) & 0x20, 0);
  }
}

// The shield (110): its sound and the skill restriction lifted at once, its parts sparkling,
// and at 40 the end steps with the palette given back; the parts become hidden status marks
// and the record stays taken.
TEST_F(SupportMagicTest, TheShieldLiftsTheRestrictionAndLeavesHiddenMarksInATakenRecord) {
  SavedGlobal<Palette> base{BasePalette};
  BasePalette[120] = {9, 9, 9, 0};
  CurrentState.SetU32(GameState::kMoveRestriction, 3);
  ASSERT_TRUE(Cast(kCaster, 0xFFFF, 110));
  const MagicEffectTask& task = FirstTask();
  const int32_t part = task.work[1];
  ASSERT_NE(part, kNoSprite);
  Frames(1);
  EXPECT_EQ(CurrentState.U32(GameState::kMoveRestriction), 0u);
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{40});
  Frames(38);  // n = 39
  EXPECT_FALSE(PaletteGivenBack());
  EXPECT_TRUE(WorldLog().dequeued.empty());
  Frames(1);  // n = 40
  EXPECT_TRUE(PaletteGivenBack());
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
  EXPECT_EQ(Field(part, F::kChipBank), 656);
  EXPECT_EQ(Field(part, F::kPatternBase), 1540);
  EXPECT_EQ(Field(part, F::kFrame), 0);
  EXPECT_NE(Field(part, F::kAttributes) & kSpriteHidden, 0);
  Frames(500);
  EXPECT_TRUE(Running(task));
  EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{40});
}

// The statuses with a duration sound 39 (the hindering ones: 49, 54, 56, 95, 98) or 40.
TEST_F(SupportMagicTest, EachStatusSoundsItsKind) {
  const std::pair<int32_t, int32_t> sounds[] = {{44, 40}, {45, 40}, {46, 40}, {47, 40},
                                                {48, 40}, {49, 39}, {50, 40}, {54, 39},
                                                {56, 39}, {95, 39}, {97, 40}, {98, 39}};
  for (const auto& [magic, sound] : sounds) {
    SCOPED_TRACE(magic);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    Place(kEnemy, 7, 320, 192, BC::kEnemySide);
    ASSERT_TRUE(Cast(kCaster, kEnemy, magic));
    Frames(1);
    EXPECT_EQ(WorldLog().sounds, std::vector<int32_t>{sound});
  }
}

// Sleep (53, power 5: 80 frames): at 41 the end steps and the mark (bank 656, pattern 1540),
// which then shows (frame / 16) mod 4 until the frame reaches 80, when the sleep ends.
TEST_F(SupportMagicTest, SleepLeavesAMarkThatTurnsEverySixteenFramesUntilItEnds) {
  BattleChar& target = Slot(kEnemy);
  ASSERT_TRUE(Cast(kCaster, kEnemy, 53));
  const int32_t part = FirstTask().work[1];
  Frames(41);
  EXPECT_EQ(WorldLog().dequeued, std::vector<int32_t>{kCaster});
  EXPECT_TRUE(Running(FirstTask()));
  EXPECT_EQ(Field(part, F::kChipBank), 656);
  EXPECT_EQ(Field(part, F::kPatternBase), 1540);
  EXPECT_EQ(Field(part, F::kFrame), 0);
  EXPECT_EQ(Field(part, F::kAttributes) & kSpriteHidden, 0);
  const std::map<int32_t, int32_t> frames = {{42, 2}, {47, 2}, {48, 3}, {63, 3}, {64, 0}, {79, 0}};
  for (int32_t u = 42; u <= 79; ++u) {
    Frames(1);
    const auto frame = frames.find(u);
    if (frame != frames.end()) {
      EXPECT_EQ(Field(part, F::kFrame), frame->second) << u;
    }
  }
  EXPECT_EQ(target.U32(BC::kStatus), 0x0002u);
  Frames(1);  // frame 80
  EXPECT_EQ(target.U32(BC::kStatus), 0u);
  EXPECT_FALSE(Running(FirstTask()));
  EXPECT_NE(Field(part, F::kAttributes) & kSpriteFree, 0) << "unlinked";
}

// Hiding (51): the tint rises by n / 8 over the sparkle, fades back 1 every 4 frames after 960,
// and at 1001 the battler can be targeted again.
TEST_F(SupportMagicTest, HidingTintsTheBattlerAndEndsAfterAThousandFrames) {
  BattleChar& target = Slot(kEnemy);
  ASSERT_TRUE(Cast(kCaster, kEnemy, 51));
  EXPECT_EQ(target.U16(BC::kBattleFlags), BattleFlag::kUntargetable);
  EXPECT_EQ(target.U32(BC::kStatus), 0x0800u);
  const std::map<int32_t, uint32_t> tints = {{1, 0},   {7, 0},   {8, 1},   {39, 4},  {40, 5},
                                             {960, 5}, {961, 7}, {964, 6}, {988, 0}, {1000, 0}};
  for (int32_t u = 1; u <= 1000; ++u) {
    Frames(1);
    const auto tint = tints.find(u);
    if (tint != tints.end()) {
      EXPECT_EQ(target.U32(BC::kTintIndex), tint->second) << u;
    }
  }
  EXPECT_TRUE(Running(FirstTask()));
  EXPECT_EQ(target.U32(BC::kStatus), 0x0800u);
  Frames(1);
  EXPECT_FALSE(Running(FirstTask()));
  EXPECT_EQ(target.U16(BC::kBattleFlags), 0);
  EXPECT_EQ(target.U32(BC::kStatus), 0u);
  EXPECT_EQ(target.U32(BC::kTintIndex), 0u);
}

// Revealing (52): the tint falls from 7 by n / 4 and the status goes once n / 4 passes 7; at 40
// the end steps, and a battler of the tinted variant hides again after 1500, its tint rising
// from 1461.
TEST_F(SupportMagicTest, RevealingShowsTheBattlerAndTheTintedVariantHidesAgain) {
  for (const bool tinted : {false, true}) {
    SCOPED_TRACE(tinted);
    ResetMagicEffectTasks();
    BattleChar& target = Place(kEnemy, 7, 320, 192, BC::kEnemySide);
    target.SetU32(BC::kStatus, 0x0800);
    const uint16_t variant = tinted ? BattleFlag::kTinted : 0;
    target.SetU16(BC::kBattleFlags, variant | BattleFlag::kUntargetable);
    ASSERT_TRUE(Cast(kCaster, kEnemy, 52));
    Frames(1);
    EXPECT_EQ(target.U16(BC::kBattleFlags), variant) << "targetable from the first update";
    EXPECT_EQ(target.U32(BC::kTintIndex), 7u);
    const std::map<int32_t, uint32_t> tints = {{3, 7}, {4, 6}, {28, 0}, {31, 0}};
    for (int32_t n = 2; n <= 39; ++n) {
      Frames(1);
      const auto tint = tints.find(n);
      if (tint != tints.end()) {
        EXPECT_EQ(target.U32(BC::kTintIndex), tint->second) << n;
      }
      EXPECT_EQ(target.U32(BC::kStatus), n < 32 ? 0x0800u : 0u) << n;
    }
    Frames(1);  // n = 40
    EXPECT_EQ(Running(FirstTask()), tinted);
    if (!tinted) continue;
    const std::map<int32_t, uint32_t> later = {{1460, 0}, {1461, 0}, {1464, 1}, {1488, 7}};
    for (int32_t n = 41; n <= 1500; ++n) {
      Frames(1);
      const auto tint = later.find(n);
      if (tint != later.end()) {
        EXPECT_EQ(target.U32(BC::kTintIndex), tint->second) << n;
      }
    }
    EXPECT_TRUE(Running(FirstTask()));
    EXPECT_EQ(target.U32(BC::kStatus), 0u);
    Frames(1);  // n = 1501
    EXPECT_FALSE(Running(FirstTask()));
    EXPECT_EQ(target.U32(BC::kTintIndex), 7u);
    EXPECT_EQ(target.U32(BC::kStatus), 0x0800u);
    EXPECT_EQ(target.U16(BC::kBattleFlags), variant | BattleFlag::kUntargetable);
  }
}

// The party's sleep (107): marks from 40 that turn every 16 frames while the status lasts; a
// member whose status is gone loses its mark, and with the last one the task ends.
TEST_F(SupportMagicTest, ThePartysSleepMarksTurnUntilTheLastStatusIsGone) {
  Place(1, 2, 200, 96, BC::kPartySide);
  ASSERT_TRUE(Cast(kEnemy, 0xFFFF, 107));
  const MagicEffectTask& task = FirstTask();
  const int32_t first = task.work[1];
  const int32_t second = task.work[2];
  EXPECT_EQ(Slot(kCaster).U32(BC::kStatus), 0x1002u);
  Frames(40);
  EXPECT_EQ(Field(first, F::kPatternBase), 1540);
  EXPECT_EQ(Field(first, F::kFrame), 0);
  const std::map<int32_t, int32_t> frames = {{41, 2}, {47, 2}, {48, 3}, {64, 0}, {100, 2}};
  for (int32_t n = 41; n <= 100; ++n) {
    Frames(1);
    const auto frame = frames.find(n);
    if (frame != frames.end()) {
      EXPECT_EQ(Field(second, F::kFrame), frame->second) << n;
    }
  }
  Slot(kCaster).SetU32(BC::kStatus, 0);
  Frames(1);
  EXPECT_EQ(task.work[1], kNoSprite);
  EXPECT_NE(Field(first, F::kAttributes) & kSpriteFree, 0);
  EXPECT_TRUE(Running(task));
  Slot(1).SetU32(BC::kStatus, 0);
  Frames(1);
  EXPECT_FALSE(Running(task));
}

// The party's confusion (80, power 5): each member's status lasts while the frame is 80 or less.
TEST_F(SupportMagicTest, ThePartysConfusionEndsWhenTheFramePassesItsDuration) {
  ASSERT_TRUE(Cast(kEnemy, 0xFFFF, 80));
  EXPECT_EQ(Slot(kCaster).U32(BC::kStatus), 0x0008u);
  Frames(80);
  EXPECT_EQ(Slot(kCaster).U32(BC::kStatus), 0x0008u);
  EXPECT_TRUE(Running(FirstTask()));
  Frames(1);
  EXPECT_EQ(Slot(kCaster).U32(BC::kStatus), 0u);
  EXPECT_FALSE(Running(FirstTask()));
}

// ---- The exclusive turn and the warps

TEST_F(SupportMagicTest, TheExclusiveTurnTintsTheSceneThenGivesTheCasterTheField) {
  for (size_t i = 0; i < BasePalette.size(); ++i) BasePalette[i] = {250, 10, 100, 0};
  ASSERT_TRUE(Cast(kCaster, kEnemy, 55));
  Frames(20);  // v = 10
  EXPECT_EQ(WorkPalette[16].red, 255) << "capped";
  EXPECT_EQ(WorkPalette[16].green, 0) << "floored";
  EXPECT_EQ(WorkPalette[207].blue, 110);
  EXPECT_EQ(ExclusiveTurnFrames, 0u);
  Frames(79);
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{40}));
  EXPECT_EQ(ExclusiveTurnFrames, 0u);
  Frames(1);  // frame 100
  EXPECT_EQ(ExclusiveTurnFrames, 1000u);
  EXPECT_EQ(ExclusiveActor, kCaster);
  EXPECT_EQ(WorkPalette[16].red, BasePalette[16].red);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

TEST_F(SupportMagicTest, AWarpWithNoCellInTheViewIsRefused) {
  // The target stands 60 cells left of the camera: every try falls outside the view.
  CurrentState.SetI32(0x000, 100);
  CurrentState.SetI32(0x004, 0);
  for (int32_t magic : {99, 100}) {
    EXPECT_FALSE(Cast(kCaster, kEnemy, magic)) << magic;
    EXPECT_EQ(CountRunningMagicTasks(), 0u) << magic;
    EXPECT_TRUE(WorldLog().sounds.empty()) << magic;
  }
}

// The next draws of these ranges, leaving the generator where it was.
std::vector<int32_t> PeekDraws(std::initializer_list<uint32_t> ranges) {
  const uint32_t seed = RandomState;
  std::vector<int32_t> draws;
  for (const uint32_t n : ranges) draws.push_back(Random(n));
  RandomState = seed;
  return draws;
}

// A try off the right or bottom edge of the view is refused and the next try is taken: the
// last column and row a warp may use are 35 and 21. The view is at the battle origin (10, 20);
// the generator is moved on until the tries fall as each case wants.
TEST_F(SupportMagicTest, AWarpTakesTheLastColumnAndRowOfTheViewButNotThoseBeyond) {
  SavedGlobal<uint32_t> saved_random{RandomState};
  CurrentState.SetI32(GameState::kCameraX, 10);
  CurrentState.SetI32(GameState::kCameraY, 20);
  struct Case {
    int32_t magic, radius;
    FieldCell caster, target;
    bool bottom;  // the row edge, else the column edge
  };
  const Case cases[] = {{100, 15, {28, 11}, {30, 9}, false}, {99, 10, {20, 15}, {20, 17}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bottom ? "row" : "column");
    ResetMagicEffectTasks();
    Place(kCaster, 1, (10 + c.caster.x) * 16, (20 + c.caster.y) * 16, BC::kPartySide);
    Place(kEnemy, 7, (10 + c.target.x) * 16, (20 + c.target.y) * 16, BC::kEnemySide);
    const auto span = static_cast<uint32_t>(2 * c.radius);
    int32_t x = 0;
    int32_t y = 0;
    bool found = false;
    for (int i = 0; i < 100000; ++i, Random(2)) {
      const std::vector<int32_t> d = PeekDraws({span, span, span, span});
      const int32_t x1 = c.target.x + d[0] - c.radius;
      const int32_t y1 = c.target.y + d[1] - c.radius;
      x = c.target.x + d[2] - c.radius;
      y = c.target.y + d[3] - c.radius;
      if (c.bottom) {
        // The first try one row below the view, over ground that the caster reaches.
        found = y1 == 22 && x1 >= 13 && x1 <= 27 && y == 21 && x >= 12 && x <= 28;
      } else {
        found = x1 == 36 && y1 >= 0 && y1 < 22 && x == 35 && y >= 1 && y <= 20 && y != 9 && y != 11;
      }
      if (found) break;
    }
    ASSERT_TRUE(found);
    ASSERT_TRUE(Cast(kCaster, kEnemy, c.magic));
    EXPECT_EQ(FirstTask().work[1], x);
    EXPECT_EQ(FirstTask().work[2], y);
  }
}

// The view starts at the battle origin (10, 20); the caster stands on view cell (10, 6), the
// target on (12, 8). The generator is moved on until the first try falls above the view and the
// second lands on open ground within 7 cells of the caster, off the rows the bodies stand on.
TEST_F(SupportMagicTest, AWarpTakesItsTargetToTheFirstFreeCellItTries) {
  SavedGlobal<uint32_t> saved_random{RandomState};
  CurrentState.SetI32(GameState::kCameraX, 10);
  CurrentState.SetI32(GameState::kCameraY, 20);
  struct Case {
    int32_t magic, radius;
    uint16_t monster;  // 71 turns into the warp
  };
  for (const Case c : {Case{99, 10, 0}, Case{99, 10, 71}, Case{100, 15, 0}}) {
    SCOPED_TRACE(testing::Message() << c.magic << " " << c.monster);
    ResetMagicEffectTasks();
    WorldLog() = MagicWorldLog();
    Place(kCaster, 1, 20 * 16, 26 * 16, BC::kPartySide);
    BattleChar& target = Place(kEnemy, 7, 22 * 16, 28 * 16, BC::kEnemySide);
    target.SetU16(BC::kCharId, c.monster);
    SetSpriteField(7, F::kFrame, 4 * 5 + 1);
    const uint32_t span = static_cast<uint32_t>(2 * c.radius);
    int32_t x = 0;
    int32_t y = 0;
    for (int i = 0; i < 100000; ++i, Random(2)) {
      const std::vector<int32_t> d = PeekDraws({span, span, span, span});
      x = 12 + d[2] - c.radius;
      y = 8 + d[3] - c.radius;
      if (8 + d[1] - c.radius < 0 && (x - 10) * (x - 10) + (y - 6) * (y - 6) <= 49 && y != 6 &&
          y != 8) {
        break;
      }
    }
    ASSERT_TRUE(Cast(kCaster, kEnemy, c.magic));
    const MagicEffectTask& task = FirstTask();
    EXPECT_EQ(task.work[1], x);
    EXPECT_EQ(task.work[2], y);
    EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{13}));
    const FieldCell to{10 + x, 20 + y};
    const auto at_cell = [](FieldCell cell) {
      return SpriteField(7, F::kCellX) == cell.x && SpriteField(7, F::kCellY) == cell.y &&
             SpriteField(7, F::kFineX) == cell.x * 16 && SpriteField(7, F::kFineY) == cell.y * 16;
    };
    const auto hidden = [] { return (SpriteField(7, F::kAttributes) & kSpriteHidden) != 0; };
    if (c.magic == 100) {
      // Turned toward the new cell; then a slide of 24 frames.
      const int32_t dx = x - 12;
      const int32_t dy = y - 8;
      const int32_t facing = std::abs(dx) >= 2 * std::abs(dy) ? (dx < 0 ? 0 : 4) : (dy < 0 ? 2 : 6);
      EXPECT_EQ(SpriteField(7, F::kFacing), facing);
      Frames(11);
      EXPECT_EQ(SpriteField(7, F::kFineX), 22 * 16 + dx * 11 * 16 / 24);
      EXPECT_EQ(SpriteField(7, F::kFineY), 28 * 16 + dy * 11 * 16 / 24);
      EXPECT_EQ(target.U16(BC::kFlashColour), 32 + 11 / 2);
      Frames(1);
      EXPECT_EQ(target.U16(BC::kFlashColour), 39);
      Frames(11);
      EXPECT_EQ(target.U16(BC::kFlashColour), 39 - 11 / 2);
      EXPECT_TRUE(Running(task));
      Frames(1);
      EXPECT_TRUE(at_cell(to));
      EXPECT_FALSE(Running(task));
      continue;
    }
    const bool turns = c.monster == 71;
    const int32_t moves_at = turns ? 10 : 12;
    const int32_t ends_at = turns ? 32 : 34;
    Frames(moves_at - 1);
    EXPECT_TRUE(at_cell({22, 28}));
    EXPECT_FALSE(hidden());
    if (turns) {
      EXPECT_EQ(SpriteField(7, F::kFrame), 4 * (10 + 9 / 2) + 1);
    } else {
      EXPECT_EQ(target.U16(BC::kFlashColour), 32 + 11 / 2);
    }
    Frames(1);
    EXPECT_TRUE(at_cell(to));
    EXPECT_TRUE(hidden());
    Frames(19 - moves_at);
    EXPECT_TRUE(hidden());
    Frames(1);  // n = 20: shown again
    EXPECT_FALSE(hidden());
    if (turns) {
      EXPECT_EQ(SpriteField(7, F::kFrame), 4 * 14 + 1);
    } else {
      EXPECT_EQ(target.U16(BC::kFlashColour), 39);
    }
    Frames(ends_at - 21);
    EXPECT_TRUE(Running(task));
    if (turns) {
      EXPECT_EQ(SpriteField(7, F::kFrame), 4 * (14 - 11 / 2) + 1);
    } else {
      EXPECT_EQ(target.U16(BC::kFlashColour), 39 - 13 / 2);
    }
    Frames(1);
    EXPECT_FALSE(Running(task));
    EXPECT_TRUE(at_cell(to));
  }
}

// ---- Heals

TEST_F(SupportMagicTest, AHealAppliesOnlyWhatIsMissingAndMirrorsToTheDouble) {
  BattleChar& target = Place(1, 2, 200, 96, BC::kPartySide);
  target.SetU32(BC::kHp, 98);
  target.SetU32(BC::kMaxHp, 100);
  target.SetU16(BC::kBattleFlags, 0x4000);
  ASSERT_TRUE(Cast(kCaster, 1, 31));
  Frames(1);
  EXPECT_EQ(target.U32(BC::kHp), 100u) << "power 5, 2 missing";
  EXPECT_EQ(Slot(15).U32(BC::kHp), 100u);
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{11}));
  EXPECT_EQ(WorldLog().dequeued, (std::vector<int32_t>{kCaster}));
  Frames(38);
  EXPECT_TRUE(Running(FirstTask()));
  Frames(1);  // the sparkle's frame 40
  EXPECT_FALSE(Running(FirstTask()));
  EXPECT_EQ(WorldLog().dequeued.size(), 1u) << "freed by its bit 7 alone";

  // Magic 43 gives the applied amount as MP too.
  target.SetU32(BC::kHp, 97);
  target.SetU32(BC::kMp, 10);
  target.SetU32(BC::kMaxMp, 100);
  ASSERT_TRUE(Cast(kCaster, 1, 43));
  Frames(1);
  EXPECT_EQ(target.U32(BC::kMp), 13u);
}

TEST_F(SupportMagicTest, AReflectedHealBouncesToTheCasterFifteenUpdatesLater) {
  BattleChar& caster = Slot(kCaster);
  caster.SetU32(BC::kHp, 50);
  caster.SetU32(BC::kMaxHp, 100);
  BattleChar& target = Place(1, 2, 200, 96, BC::kPartySide);
  target.SetU32(BC::kHp, 50);
  target.SetU32(BC::kMaxHp, 100);
  target.SetU32(BC::kStatus, 0x0400);
  ASSERT_TRUE(Cast(kCaster, 1, 31));
  Frames(1);  // the reflection
  EXPECT_TRUE(WorldLog().dequeued.empty());
  Frames(14);
  EXPECT_EQ(caster.U32(BC::kHp), 50u);
  Frames(1);
  EXPECT_EQ(caster.U32(BC::kHp), 55u);
  EXPECT_EQ(target.U32(BC::kHp), 50u);
  EXPECT_EQ(WorldLog().dequeued, (std::vector<int32_t>{kCaster}));
  Frames(39);
  EXPECT_FALSE(Running(FirstTask()));
}

TEST_F(SupportMagicTest, RevivalStandsTheBattlerUpAndRestoresItsDoubleToFull) {
  BattleChar& fallen = Place(1, 2, 200, 96, BC::kPartySide);
  fallen.SetU32(BC::kHp, 0);
  fallen.SetU32(BC::kMaxHp, 200);
  fallen.SetU32(BC::kMp, 0);
  fallen.SetU32(BC::kMaxMp, 30);
  fallen.SetU32(BC::kStatus, 0x0005);
  fallen.SetU16(BC::kBattleFlags, 0x0080);
  ASSERT_TRUE(Cast(kCaster, 1, 35));
  Frames(159);
  EXPECT_EQ(fallen.U32(BC::kHp), 0u);
  Frames(1);  // n = 160
  EXPECT_EQ(fallen.U32(BC::kHp), 5u);
  EXPECT_EQ(fallen.U32(BC::kMp), 5u) << "MP gains the amount applied";
  EXPECT_EQ(fallen.U16(BC::kBattleFlags) & ~0x0010, 0) << "0x10: the state change of this frame";
  EXPECT_EQ(fallen.U32(BC::kStatus), 0u);
  EXPECT_EQ(fallen.U8(BC::kState), 2);
  EXPECT_EQ(fallen.U16(BC::kControl) & 7, 7);
  Frames(79);
  EXPECT_EQ(CountRunningMagicTasks(), 1u);
  Frames(1);  // n = 240
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_EQ(WorldLog().sounds, (std::vector<int32_t>{12}));

  // A battler whose HP its double shares comes back together with the double.
  ResetMagicEffectTasks();
  fallen.SetU32(BC::kHp, 0);
  fallen.SetU16(BC::kBattleFlags, 0x4040);
  BattleChar& twin = Place(15, 15, 220, 96, BC::kPartySide);
  twin.SetU32(BC::kHp, 0);
  twin.SetU16(BC::kBattleFlags, 0x00C0);
  ASSERT_TRUE(Cast(kCaster, 1, 35));
  Frames(160);
  EXPECT_EQ(fallen.U16(BC::kBattleFlags) & ~0x0010, 0x4100);
  EXPECT_EQ(fallen.U8(BC::kState), 37);
  EXPECT_EQ(twin.U16(BC::kBattleFlags), 0);
  EXPECT_EQ(twin.U32(BC::kHp), 200u);
  EXPECT_EQ(twin.U32(BC::kMaxHp), 200u);
  EXPECT_EQ(twin.U32(BC::kMp), 30u);
  EXPECT_EQ(twin.U16(BC::kWait), 60);
  EXPECT_EQ(Field(15, F::kAttributes), 0x01);
}

TEST_F(SupportMagicTest, HealAllSkipsTheSummonAndTheDouble) {
  Place(1, 2, 200, 96, BC::kPartySide);
  Place(2, 3, 220, 96, BC::kPartySide).SetU32(BC::kHp, 0);  // the HP is not looked at
  Place(14, 14, 240, 96, BC::kPartySide).SetU16(BC::kKind, 0x1009);
  ASSERT_TRUE(Cast(kCaster, 0xFFFF, 33));
  const MagicEffectTask& task = FirstTask();
  int entries = 0;
  for (size_t k = 1; k <= 8; ++k) entries += task.work[k] != kNoSprite;
  EXPECT_EQ(entries, 3);
  EXPECT_EQ(Field(task.work[3], F::kW34), 2);
}

}  // namespace
}  // namespace zr3
