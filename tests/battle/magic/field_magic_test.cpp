#include "battle/magic/field_magic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "field/menus/camp_menu.h"
#include "field/script/script.h"
#include "platform/headless/headless.h"
#include "tests/support/camp_fixture.h"
#include "tests/support/input_globals.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tools/content_tables.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

// The sample magic (31 heals 30 for 4 MP, 34 heals 200 for 16 MP, 38 cures poison for 2 MP) and
// the other kinds of field magic.
std::vector<tools::MagicRow> FieldMagicRows() {
  std::vector<tools::MagicRow> rows = tools::SampleMagic();
  constexpr int32_t kCamp = 0x80;
  rows.push_back({.id = 33,
                  .name = "みなのいやし",
                  .flags = kCamp,
                  .target = 3,
                  .mp_cost = 10,
                  .level = 1,
                  .power = 40});
  rows.push_back({.id = 35,
                  .name = "よみがえり",
                  .flags = kCamp,
                  .target = 1,
                  .mp_cost = 12,
                  .level = 1,
                  .power = 100});
  rows.push_back(
      {.id = 39, .name = "ときはなち", .flags = kCamp, .target = 1, .mp_cost = 3, .level = 1});
  rows.push_back(
      {.id = 91, .name = "うごき", .flags = kCamp, .target = 1, .mp_cost = 3, .level = 1});
  return rows;
}

constexpr uint16_t kPartySide = 0x10;
constexpr int kCaster = 4;

class FieldMagicTest : public CampTest {
  SavedInputGlobals saved_input_;
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedGlobal<decltype(ScriptBase)> saved_script_base_{ScriptBase};

 protected:
  void SetUp() override {
    CurrentState = GameState();  // no items worn, no member left by an earlier test
    SetScriptBase({});           // no map: the use script is skipped
    CampTest::SetUp();
    InstallMagicTables(FieldMagicRows());
    // Party slot 0: the caster; slot 1: member 1; slot 2: member 2.
    Join(0, kCaster, {.character = 4, .hp = 80, .max_hp = 100, .mp = 20, .id_word = kPartySide});
    Join(1, 1, {.character = 1, .hp = 950, .max_hp = 1000, .id_word = kPartySide | 1});
    Join(2, 2, {.character = 2, .hp = 100, .max_hp = 100, .id_word = kPartySide | 2});
  }

  // Uses the magic from the caster; the member choice (when the magic asks for one) takes the
  // keys.
  static void Use(int32_t magic, const std::vector<const char*>& keys = {}) {
    CurrentState.SetI32(0xF8, magic);
    if (!keys.empty()) {
      ASSERT_TRUE(Script(Keys(keys)));
    }
    UseFieldMagic(kCaster);
    Settle();
  }
  static uint16_t Flags(int member) { return CurrentState.U16(MemberAt(member, 0x02)); }
};

TEST_F(FieldMagicTest, AHealStopsAtMaxHpAndTheCasterPaysTheCost) {
  Use(34, {"down", "return"});  // the second row: member 1
  EXPECT_EQ(Hp(1), 1000u) << "950 + 200 capped at 1000";
  EXPECT_EQ(Mp(kCaster), 4u);
  EXPECT_EQ(Sounds().back(), 11);
}

TEST_F(FieldMagicTest, AReviveClearsTheDownFlagsAndAddsTheRecordsPowerEvenWithThePowerItem) {
  Join(1, 1, {.character = 1, .hp = 0, .max_hp = 300, .id_word = kPartySide | 1});
  CurrentState.SetU16(MemberAt(1, 0x02), 0x00C1);
  CurrentState.SetU16(0x13C + 2 * kCaster, 282);  // the caster wears the item of 150 % power
  Use(35, {"down", "return"});
  EXPECT_EQ(Hp(1), 100u) << "the record's power, not 150";
  EXPECT_EQ(Flags(1), 0x0001);
  EXPECT_EQ(Mp(kCaster), 8u);
  EXPECT_EQ(Sounds().back(), 12);
}

TEST_F(FieldMagicTest, CuresClearTheirOwnStatusBits) {
  struct Case {
    int32_t magic;
    uint32_t left;  // of status 0x200F
  };
  for (const Case c : {Case{38, 0x200E}, Case{39, 0x2003}, Case{91, 0x200B}}) {
    Join(1, 1,
         {.character = 1, .hp = 50, .max_hp = 100, .status = 0x200F, .id_word = kPartySide | 1});
    Sounds().clear();
    Use(c.magic, {"down", "return"});
    EXPECT_EQ(Status(1), c.left) << c.magic;
    EXPECT_EQ(Sounds().back(), 30) << c.magic;
  }
}

TEST_F(FieldMagicTest, HealAllHealsTheLivingOnlyAndRefusesWhenNobodyIsHurt) {
  Join(0, kCaster, {.character = 4, .hp = 100, .max_hp = 100, .mp = 20, .id_word = kPartySide});
  Join(1, 1, {.character = 1, .hp = 1000, .max_hp = 1000, .id_word = kPartySide | 1});
  Use(33);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{3})) << "everyone alive is at full HP";
  EXPECT_EQ(Mp(kCaster), 20u);

  Join(1, 1, {.character = 1, .hp = 0, .max_hp = 1000, .id_word = kPartySide | 1});
  Join(2, 2, {.character = 2, .hp = 70, .max_hp = 100, .id_word = kPartySide | 2});
  Sounds().clear();
  Use(33);
  EXPECT_EQ(Hp(1), 0u) << "a member at HP 0 stays there";
  EXPECT_EQ(Hp(2), 100u) << "70 + 40 capped at 100";
  EXPECT_EQ(Hp(kCaster), 100u);
  EXPECT_EQ(Mp(kCaster), 10u);
  EXPECT_EQ(Sounds(), (std::vector<int32_t>{11}));
}

TEST_F(FieldMagicTest, EachHealAllMagicHealsTheWholeParty) {
  std::vector<tools::MagicRow> rows = FieldMagicRows();
  for (int32_t id : {89, 130, 132}) {
    rows.push_back({.id = id,
                    .name = "みなのいやし",
                    .flags = 0x80,
                    .target = 3,
                    .mp_cost = 10,
                    .level = 1,
                    .power = 40});
  }
  InstallMagicTables(rows);
  for (const int32_t magic : {33, 89, 130, 132}) {
    SCOPED_TRACE(magic);
    const bool heals_all = magic != 130;  // 130 is no field magic
    Join(0, kCaster, {.character = 4, .hp = 80, .max_hp = 100, .mp = 20, .id_word = kPartySide});
    Join(1, 1, {.character = 1, .hp = 950, .max_hp = 1000, .id_word = kPartySide | 1});
    Join(2, 2, {.character = 2, .hp = 70, .max_hp = 100, .id_word = kPartySide | 2});
    Sounds().clear();
    Use(magic);
    EXPECT_EQ(Hp(kCaster), heals_all ? 100u : 80u);
    EXPECT_EQ(Hp(1), heals_all ? 990u : 950u);
    EXPECT_EQ(Hp(2), heals_all ? 100u : 70u);
    EXPECT_EQ(Mp(kCaster), heals_all ? 10u : 20u);
    EXPECT_EQ(Sounds(), heals_all ? std::vector<int32_t>{11} : std::vector<int32_t>{});
  }
}

// The effect and its sound come at the start of the 30-unit pause (480 ms), not after it.
TEST_F(FieldMagicTest, OneMembersMagicSoundsAtOnceAndThePauseFollows) {
  static uint32_t sounded_at;
  static uint32_t hp_at_sound;
  struct Case {
    int32_t magic;
    uint32_t hp;
    uint32_t status;
    int32_t sound;
    uint32_t hp_after;
  };
  const Case cases[] = {
      {34, 950, 0, 11, 1000},    // heal
      {35, 0, 0, 12, 100},       // revive
      {38, 50, 0x0001, 30, 50},  // cure
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.magic);
    Join(0, kCaster, {.character = 4, .hp = 80, .max_hp = 100, .mp = 20, .id_word = kPartySide});
    Join(1, 1,
         {.character = 1,
          .hp = c.hp,
          .max_hp = 1000,
          .status = c.status,
          .id_word = kPartySide | 1});
    sounded_at = 0;
    Hooks.play_se = [](int32_t n, uint8_t, uint8_t, int32_t) {
      Sounds().push_back(n);
      sounded_at = platform::headless::VirtualNow();
      hp_at_sound = Hp(1);
      return true;
    };
    Sounds().clear();
    CurrentState.SetI32(0xF8, c.magic);
    ASSERT_TRUE(Script(Keys({"down", "return"})));
    UseFieldMagic(kCaster);
    const uint32_t returned_at = platform::headless::VirtualNow();
    Settle();
    EXPECT_EQ(Sounds().back(), c.sound);
    EXPECT_EQ(hp_at_sound, c.hp_after);
    EXPECT_EQ(Status(1), 0u);
    EXPECT_GE(returned_at - sounded_at, 480u);
    EXPECT_LT(returned_at - sounded_at, 480u + 3 * 17);  // the pause, then two presents
  }
}

TEST_F(FieldMagicTest, TheCostItemTakesSixtyPercentTruncated) {
  CurrentState.SetU16(0x13C + 2 * kCaster, 280);
  Use(34, {"down", "return"});
  EXPECT_EQ(Mp(kCaster), 20u - 9u) << "16 x 60 / 100 = 9.6";
}

TEST_F(FieldMagicTest, NothingIsPaidWithoutATargetOrWithoutEnoughMp) {
  // Cancelled member choice.
  Use(31, {"escape"});
  EXPECT_EQ(Mp(kCaster), 20u);
  EXPECT_EQ(Hp(1), 950u);
  // Nobody to offer (the choice gives 0): a cancel too, with no buzzer.
  for (size_t slot = 0; slot < 6; ++slot) CurrentState.SetI32(0x124 + 4 * slot, -1);
  Sounds().clear();
  Use(31);
  EXPECT_EQ(Mp(kCaster), 20u);
  EXPECT_TRUE(Sounds().empty());
  // Too little MP: the buzzer.
  Join(0, kCaster, {.character = 4, .hp = 80, .max_hp = 100, .mp = 15, .id_word = kPartySide});
  Join(1, 1, {.character = 1, .hp = 950, .max_hp = 1000, .id_word = kPartySide | 1});
  Sounds().clear();
  Use(34, {"down", "return"});
  EXPECT_EQ(Sounds().back(), 3);
  EXPECT_EQ(Mp(kCaster), 15u);
  EXPECT_EQ(Hp(1), 950u);
  // A magic that is not field magic (1, aimed at an opponent) and no magic at all.
  for (int32_t magic : {1, 0}) {
    Sounds().clear();
    Use(magic);
    EXPECT_EQ(Mp(kCaster), 15u) << magic;
    EXPECT_TRUE(Sounds().empty()) << magic;
  }
}

// The map's use script (the script header's word at 6) runs before the chosen magic is looked
// at, so also when none is chosen.
TEST_F(FieldMagicTest, TheMapsUseScriptRunsFirstEvenWithoutAMagic) {
  constexpr uint16_t kMarker = 0x2DC;
  std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0, 8, 0};
  const std::vector<uint8_t> mark = tools::ScriptAssembler::Encode(
      "Expr", {tools::Expr().Ref8(kMarker).Imm(1).Op(tools::ExprOp::Set)});
  bytes.insert(bytes.end(), mark.begin(), mark.end());
  bytes.push_back(0);
  const ScriptBlock block(bytes);
  SetScriptBase(block.Span());
  Use(0);
  EXPECT_EQ(CurrentState.U8(kMarker), 1);
  SetScriptBase({});
}

// Every row of the field magic with its effect on member 1 (50 of 1000 HP, status 0x200F, battle
// flags 0x00C1; HP 0 for a revive), and ids that are no field magic: nothing chosen is paid for.
TEST_F(FieldMagicTest, EachFieldMagicRowHasItsEffectAndOtherIdsNone) {
  enum Effect { kHeal, kRevive, kCure1, kCure4And8, kCure4, kNone };
  struct Row {
    std::vector<int32_t> ids;
    Effect effect;
  };
  const Row rows[] = {
      {{31, 32, 34, 87, 88, 129, 133, 136, 150, 151, 152}, kHeal},
      {{35, 36, 37, 138, 139}, kRevive},
      {{38, 90, 134}, kCure1},
      {{39, 137}, kCure4And8},
      {{91}, kCure4},
      {{30, 43, 92, 135, 153, 156}, kNone},
  };
  std::vector<tools::MagicRow> table = {{.id = 0, .name = "なし", .level = 1}};
  for (const Row& row : rows) {
    for (int32_t id : row.ids) {
      table.push_back({.id = id,
                       .name = "m",
                       .flags = 0x80,
                       .target = 1,
                       .mp_cost = 3,
                       .level = 1,
                       .power = 40});
    }
  }
  InstallMagicTables(table);
  for (const Row& row : rows) {
    for (int32_t id : row.ids) {
      SCOPED_TRACE(id);
      const uint32_t hp = row.effect == kRevive ? 0 : 50;
      Join(0, kCaster, {.character = 4, .hp = 80, .max_hp = 100, .mp = 20, .id_word = kPartySide});
      Join(1, 1,
           {.character = 1, .hp = hp, .max_hp = 1000, .status = 0x200F, .id_word = kPartySide | 1});
      CurrentState.SetU16(MemberAt(1, 0x02), 0x00C1);
      Sounds().clear();
      Use(id, {"down", "return"});
      const uint32_t status[] = {0x200F, 0x200F, 0x200E, 0x2003, 0x200B, 0x200F};
      const int32_t sound[] = {11, 12, 30, 30, 30, 0};
      EXPECT_EQ(Hp(1), row.effect == kHeal || row.effect == kRevive ? hp + 40 : hp);
      EXPECT_EQ(Status(1), status[row.effect]);
      EXPECT_EQ(Flags(1), row.effect == kRevive ? 0x0001 : 0x00C1);
      EXPECT_EQ(Mp(kCaster), row.effect == kNone ? 20u : 17u);
      for (int32_t effect_sound : {11, 12, 30}) {
        EXPECT_EQ(std::count(Sounds().begin(), Sounds().end(), effect_sound),
                  sound[row.effect] == effect_sound ? 1 : 0)
            << effect_sound;
      }
    }
  }
}

// The camp's magic screen by keys: the caster (the first row), its list 31, 32, 38, 34 (31
// first), the target (the second row, member 1); then the caster choice again, cancelled.
TEST_F(FieldMagicTest, TheCampsMagicScreenHealsTheMemberChosenByKeys) {
  Join(0, kCaster,
       {.character = 4, .level = 12, .hp = 80, .max_hp = 100, .mp = 20, .id_word = kPartySide});
  ASSERT_TRUE(Script(
      Presses(Keys({"return", "return", "down", "return"}, 300, 500), Press(3500, "escape"))));
  MagicSkillMenu();
  Settle();
  EXPECT_EQ(CurrentState.I32(0xF8), 31);
  EXPECT_EQ(Hp(1), 980u);
  EXPECT_EQ(Mp(kCaster), 16u);
  EXPECT_NE(std::find(Sounds().begin(), Sounds().end(), 11), Sounds().end());
}

}  // namespace
}  // namespace zr3
