/*
 * Runs script instructions assembled in memory against a party built by hand, then reads back what
 * the opcodes for joining, leaving, levelling, equipping, healing, gems, items, money and
 * formations left in CurrentState. Fixture set-up installs small content tables first and calls
 * ResetParty last, so a test body starts with member 0 alone on cell 7. RunOne and ValueOf build
 * one-instruction scripts and pass them to RunBlock, which sets the script base and runs from
 * offset 0; ValueOf gets the result back through the scratch variable kOut. State, script base,
 * tables and random state are process-wide, which is why the fixtures carry saved copies.
 */
#include "field/script/script_party.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/random.h"
#include "field/actors/sprite_loaders.h"
#include "rules/formation_table.h"
#include "rules/growth_curves.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/random_reference.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tests/support/ui_fixture.h"
#include "tools/content_tables.h"
#include "tools/script_assembler.h"

namespace zr3 {
namespace {

using tools::Expr;
using tools::ExprOp;
using tools::ScriptAssembler;
using GS = GameState;
using BC = BattleChar;

constexpr uint16_t kOut = 0x2CC;  // a scratch variable in an unused region
// 0x80 is the absent bit. ResetParty adds the member number, so member 9 starts as 0x99, and the
// parts of that number above the slot bits can be followed through a join.
constexpr uint16_t kAbsentUnit = 0x90;

// Every curve c rises by one a level (10 c + level), so no random part is added; curve 8 rises
// by three (3 x level).
std::vector<tools::GrowthCurveRow> FixtureCurves() {
  std::vector<tools::GrowthCurveRow> curves;
  for (int32_t c = 0; c < 9; ++c) {
    tools::GrowthCurveRow row{.curve = c};
    // Levels 0 to 50 make 51 entries. Curve 2 gives 25 at level 5, while curve 8 gives 15 there,
    // so a value shows which curve it came from.
    for (int32_t level = 0; level <= 50; ++level) {
      row.values[static_cast<size_t>(level)] = c < 8 ? 10 * c + level : 3 * level;
    }
    curves.push_back(row);
  }
  return curves;
}

// Character 5's HP follows curve 8.
std::vector<tools::GrowthRow> FixtureGrowthRows() {
  // Rows stop at id 20 although the state is filled for members 0 to 23. Members 21 to 23
  // therefore have no curves, which the unlevelled-join test depends on.
  std::vector<tools::GrowthRow> rows;
  for (int32_t id = 0; id < 21; ++id) rows.push_back({id, {0, 1, 2, 3, 4, 5, 6, 7}});
  // Rows were pushed in id order, so index 5 is character 5. Entry 0 is the HP curve, entry 1 the
  // MP curve and entries 2 to 7 the six stats from attack on.
  rows[5].curves[0] = 8;
  return rows;
}

// Turns a member number and a field offset into one offset in the whole state. The number is cast
// to size_t, so it must not be negative.
size_t Field(int32_t m, size_t offset) {
  return GS::Member(static_cast<size_t>(m)) + offset;
}
uint32_t U32Of(int32_t m, size_t offset) {
  return CurrentState.U32(Field(m, offset));
}
uint16_t U16Of(int32_t m, size_t offset) {
  return CurrentState.U16(Field(m, offset));
}
// Read as signed, because an empty slot holds -1; zero would name member 0.
int32_t Slot(size_t s) {
  return CurrentState.I32(GS::PartySlot(s));
}
uint16_t Cell(int32_t m) {
  return CurrentState.U16(GS::FormationCell(static_cast<size_t>(m)));
}
uint16_t Equip(size_t slot, int32_t m) {
  return CurrentState.U16(GS::EquipSlot(slot, static_cast<size_t>(m)));
}

// Member m stands in party slot s on cell.
void PutInParty(size_t s, int32_t m, uint16_t cell) {
  // Slot, id word and cell have to agree for a member to count as present. The id word carries the
  // slot in its low bits with the absent bit clear, so slot 2 gives 0x12. Whoever held the slot
  // before is not touched: its id word and cell stay as they were.
  CurrentState.SetI32(GS::PartySlot(s), m);
  CurrentState.SetU16(Field(m, BC::kIdWord), static_cast<uint16_t>(0x10 + s));
  CurrentState.SetU16(GS::FormationCell(static_cast<size_t>(m)), cell);
}

// Member 0 alone in the party on cell 7; every other member absent at level 1 with 20 HP and
// MP on cell 1.
void ResetParty() {
  // Clears everything first, including gold, gems, formation bits and the scratch variable, so
  // nothing carries over between the cases of one test.
  CurrentState = GameState{};
  // A cleared state has 0 in each slot, which would read as member 0 six times over.
  for (size_t s = 0; s < GS::kPartySlotCount; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
  for (int32_t m = 0; m < 24; ++m) {
    CurrentState.SetU16(Field(m, BC::kIdWord), static_cast<uint16_t>(kAbsentUnit + m));
    CurrentState.SetU16(Field(m, BC::kLevel), 1);
    for (size_t f : {BC::kHp, BC::kMaxHp, BC::kMp, BC::kMaxMp})
      CurrentState.SetU32(Field(m, f), 20);
    CurrentState.SetU16(GS::FormationCell(static_cast<size_t>(m)), 1);
  }
  // Must follow the loop, which has just marked member 0 absent and put it on cell 1.
  PutInParty(0, 0, 7);
}

// A failed ASSERT returns from this function alone. The calling SetUp goes on to ResetParty, but
// the test is already marked as failed and its body does not run.
void InstallPartyTables() {
  InstallItemTables();
  InstallMagicTables();
  std::string error;
  ASSERT_TRUE(InstallContentTable(kGrowthCurveTableSchema,
                                  tools::GrowthCurveTableText(FixtureCurves()), &error))
      << error;
  ASSERT_TRUE(InstallContentTable(kGrowthRowTableSchema,
                                  tools::GrowthRowTableText(FixtureGrowthRows()), &error))
      << error;
  ASSERT_TRUE(InstallContentTable(kFormationTableSchema,
                                  tools::FormationTableText(tools::SampleFormations()), &error))
      << error;
}

// Runs assembled scripts over the party of ResetParty.
class PartyScripts {
 protected:
  uint32_t RunBlock(const ScriptAssembler& as) {
    // The script base is set from a span, so the bytes need an owner that lives through the run.
    // Replacing the block frees the previous one, and the base is pointed at the new bytes before
    // anything runs.
    block_ = std::make_unique<ScriptBlock>(as.Finish());
    SetScriptBase(block_->Span());
    return RunScriptAt(0);
  }
  // Runs one instruction and returns the value it leaves.
  int32_t ValueOf(uint8_t opcode, std::vector<tools::Arg> args) {
    ScriptAssembler as;
    // Builds kOut := opcode(args) by nesting the encoded instruction in an expression. Use it for
    // opcodes that leave a value; for others what lands in kOut means nothing, and the caller has
    // to ignore it.
    as.Op("Expr", {Expr()
                       .Ref32(kOut)
                       .Call(ScriptAssembler::Encode(opcode, std::move(args)))
                       .Op(ExprOp::Set)});
    as.End();
    RunBlock(as);
    // Signed, so that a result of -1 can be compared directly.
    return CurrentState.I32(kOut);
  }
  void RunOne(uint8_t opcode, std::vector<tools::Arg> args = {}) {
    ScriptAssembler as;
    as.Op(opcode, std::move(args));
    as.End();
    RunBlock(as);
  }

  std::unique_ptr<ScriptBlock> block_;
};

// Without a display: the party's sprites are not in the fixture archives, and their loads fail
// without waiting for a click.
class ScriptPartyTest : public testing::Test, protected PartyScripts {
  // These members are built before SetUp and destroyed after TearDown, so they span the whole
  // test. PartyScripts is a base and is destroyed after them, so the script bytes are still alive
  // while they go.
  SavedContentTables saved_tables_;
  SavedEngineGlobals saved_engine_;
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedGlobal<uint32_t> saved_random_{RandomState};  // levelling draws on it

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    EndProcessHook = [](int) {};
    InstallPartyTables();
    ResetParty();
  }
  void TearDown() override { FreeWorkAreas(); }
};

// Opcode 58 opens a list that waits for keys, so this fixture stands on the UI one and loads fonts
// instead of starting without a display.
class FormationMenuTest : public UiTest, protected PartyScripts {
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};

 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    InstallPartyTables();
    ResetParty();
  }
};

TEST_F(ScriptPartyTest, JoiningTakesTheSlotAndTheFirstFreeCellOfTheSeatOrder) {
  // Member 0 holds cell 7 in each case. With 7 taken the newcomer gets 6; with 7, 6, 8 and 4 taken
  // it gets 3 ahead of 5; with 3 gone as well it gets 5.
  struct Case {
    std::vector<std::pair<int32_t, uint16_t>> others;  // member, cell in slots 1, 2, ...
    bool first_other_absent;
    uint16_t cell;
  };
  const Case cases[] = {
      {{}, false, 6},                                // its own cell counts once it is in
      {{{1, 6}, {2, 8}, {3, 4}}, false, 3},          // 7, 6, 8, 4 taken
      {{{1, 6}}, true, 6},                           // an absent member blocks nothing
      {{{1, 6}, {2, 8}, {3, 4}, {5, 3}}, false, 5},  // the sixth slot
  };
  for (const Case& c : cases) {
    ResetParty();
    // Slot 0 is member 0's, so the others start at slot 1. After the loop s is the first empty
    // slot, where member 9 joins: 1, 4, 2 and 5 in the four cases.
    size_t s = 1;
    for (const auto& [m, cell] : c.others) PutInParty(s++, m, cell);
    if (c.first_other_absent) {
      // Member 1 keeps its slot entry and its cell 6, and just the absent bit is added. The search
      // has to look at the id word to find cell 6 free.
      CurrentState.SetU16(Field(1, BC::kIdWord), U16Of(1, BC::kIdWord) | BC::kAbsent);
    }
    const size_t slot = s;
    // Operands are slot, then member. Joining slot 4 turns 0x99 into 0x1C: the absent bit goes,
    // the low three bits become 4 and 0x18 stays.
    RunOne(77, {static_cast<int64_t>(slot), 9});
    EXPECT_EQ(Slot(slot), 9);
    // 0x99 before: the slot bits set, the absent bit cleared, the others kept.
    EXPECT_EQ(U16Of(9, BC::kIdWord), 0x18 | slot);
    EXPECT_EQ(U32Of(9, BC::kActorLink), slot);
    EXPECT_EQ(CurrentState.U32(GS::Actor(slot) + GS::kActorAnimPeriod), 14u);
    EXPECT_EQ(Cell(9), c.cell) << "slot " << slot;
  }
}

TEST_F(ScriptPartyTest, LeavingMakesSlotZerosMemberTheShownOneOnlyWhenTheShownOneLeft) {
  PutInParty(1, 1, 6);
  PutInParty(2, 2, 8);
  // Sets the leader up as if member 2 in slot 2 were shown: 128 of sprite base a slot gives 256.
  // Starting from 0 instead, the later check for 0 would pass even if the opcode wrote nothing.
  CurrentState.SetI32(GS::kShownMember, 2);
  CurrentState.SetU32(GS::Actor(0) + GS::kActorSpriteBase, 256);
  // The shown member leaves slot 2 while slots 0 and 1 are filled: slot 0's member is shown, not
  // slot 1's (sprite base 128).
  RunOne(78, {2, 2});
  EXPECT_EQ(Slot(2), -1);
  // Leaving adds the absent bit and keeps the slot bits, so 0x12 becomes 0x92.
  EXPECT_EQ(U16Of(2, BC::kIdWord), 0x12 | BC::kAbsent);
  EXPECT_EQ(CurrentState.I32(GS::kShownMember), 0);
  EXPECT_EQ(CurrentState.U32(GS::Actor(0) + GS::kActorSpriteBase), 0u);
  EXPECT_EQ(CurrentState.U32(GS::Actor(0) + GS::kActorTileBank), 0u);

  // A member who is not shown leaves: the leader stays as it was.
  CurrentState.SetU32(GS::Actor(0) + GS::kActorSpriteBase, 256);
  // Member 0 is shown from slot 0, whose sprite base would be 0. The 256 planted just before is
  // therefore a marker: it survives if the opcode leaves the leader alone.
  RunOne(78, {1, 1});
  EXPECT_EQ(Slot(1), -1);
  EXPECT_EQ(U16Of(1, BC::kIdWord), 0x11 | BC::kAbsent);
  EXPECT_EQ(CurrentState.I32(GS::kShownMember), 0);
  EXPECT_EQ(CurrentState.U32(GS::Actor(0) + GS::kActorSpriteBase), 256u);
}

TEST_F(ScriptPartyTest, TheLeaderOpcodesShowASlotsOrTheChosenMember) {
  PutInParty(1, 1, 6);
  // Member and slot numbers differ here, so a mix-up of the two shows in the results below.
  PutInParty(2, 5, 8);
  const auto leader = [] {
    return std::array<uint32_t, 3>{CurrentState.U32(GS::kShownMember),
                                   CurrentState.U32(GS::Actor(0) + GS::kActorSpriteBase),
                                   CurrentState.U32(GS::Actor(0) + GS::kActorTileBank)};
  };
  // Slot 2 holds member 5, so the shown member becomes 5, while the sprite base and tile bank
  // follow the slot: 2 x 128 = 256 and 2 x 64 = 128.
  RunOne(72, {2});
  EXPECT_EQ(leader(), (std::array<uint32_t, 3>{5, 256, 128}));
  // Opcode 45 copies the shown member to the chosen one. Opcode 71 goes the other way, which is
  // why the chosen member is changed to 1 in between.
  RunOne(45);
  EXPECT_EQ(CurrentState.U32(GS::kChosenMember), 5u);
  CurrentState.SetU32(GS::kChosenMember, 1);
  RunOne(71);
  EXPECT_EQ(leader(), (std::array<uint32_t, 3>{1, 128, 64}));
  RunOne(72, {4});  // an empty slot: slot 0's member
  EXPECT_EQ(leader(), (std::array<uint32_t, 3>{0, 0, 0}));
  // Opcode 62 asks whether a member is in the party, whoever is shown: 5 sits in slot 2 and 3 is
  // absent. The number 255 lies past the member records and answers 0.
  EXPECT_EQ(ValueOf(62, {5}), 1);
  EXPECT_EQ(ValueOf(62, {3}), 0);
  EXPECT_EQ(ValueOf(62, {255}), 0);
}

TEST_F(ScriptPartyTest, JoiningAtALevelTakesTheCurvesOfTheMemberId) {
  struct Case {
    int32_t level;
    uint32_t exp;
  };
  // Experience entries L - 1 of the experience table.
  const Case cases[] = {{1, 0}, {2, 40}, {49, 13680}, {50, 15000}};
  // The party is not reset between cases, so each join also overwrites the values of the one
  // before. The results must depend on the level alone.
  for (const Case& c : cases) {
    RunOne(81, {1, 4, c.level});
    EXPECT_EQ(Slot(1), 4);
    EXPECT_EQ(U16Of(4, BC::kLevel), c.level);
    EXPECT_EQ(U32Of(4, BC::kExp), c.exp);
    // HP uses curve 0 and MP curve 1, so at level 49 they are 49 and 59, and the current values
    // start equal to the maxima.
    for (size_t f : {BC::kHp, BC::kMaxHp}) EXPECT_EQ(U32Of(4, f), uint32_t(c.level));
    for (size_t f : {BC::kMp, BC::kMaxMp}) EXPECT_EQ(U32Of(4, f), uint32_t(10 + c.level));
    const size_t stats[] = {BC::kAttack, BC::kDefence,    BC::kLuck,
                            BC::kSpeed,  BC::kMagicPower, BC::kMagicDefence};
    for (size_t k = 0; k < 6; ++k) {
      // Stat k follows curve k + 2. At level 49 attack is 20 + 49 = 69 and magic defence 70 + 49 =
      // 119.
      EXPECT_EQ(U16Of(4, stats[k]), 10 * (k + 2) + c.level) << "level " << c.level;
    }
  }
}

// Curve 8 rises by 3 from level 10 (30 to 33), so HP gets a draw below 2. Seeds 1 and 5 draw
// 346 and 1731: below 2 they give 0 and 1, below the whole rise of 3 they would give 1 and 0.
TEST_F(ScriptPartyTest, ARiseOfTwoOrMoreAddsOneRandomPartBelowIt) {
  struct Case {
    uint32_t seed;
    uint32_t hp;
  };
  const Case cases[] = {{1, 30}, {5, 31}};
  for (const Case& c : cases) {
    RandomState = c.seed;
    RunOne(81, {1, 5, 10});
    EXPECT_EQ(U32Of(5, BC::kHp), c.hp) << "seed " << c.seed;
    // The maximum equals the current HP, random part included; a second draw for it would also
    // fail the check of the random state below.
    EXPECT_EQ(U32Of(5, BC::kMaxHp), c.hp) << "seed " << c.seed;
    // A rise of r allows a draw below r - 1. For a rise of one that bound is 0 and the generator
    // is not touched, so MP and the six stats leave the state alone.
    EXPECT_EQ(RandomState, RandomReference{c.seed}.After(1))
        << "one draw: the other curves rise by one";
  }

  RandomState = 1;
  RunOne(81, {1, 5, 50});  // the last level has no rise
  // 3 x 50 with nothing added, and the random state keeps its seed.
  EXPECT_EQ(U32Of(5, BC::kHp), 150u);
  EXPECT_EQ(RandomState, 1u);
}

TEST_F(ScriptPartyTest, LevelsOutsideTheCurvesAndMembersWithoutCurvesJoinUnlevelled) {
  struct Case {
    int32_t member;
    int32_t level;
  };
  // 0 and 51 lie just outside levels 1 to 50, and 254 is the neighbour of 255, which has a meaning
  // of its own. Members 21 and 23 have no growth row.
  const Case cases[] = {{4, 0}, {4, 51}, {4, 254}, {21, 5}, {23, 5}};
  for (const Case& c : cases) {
    ResetParty();
    RunOne(81, {1, c.member, c.level});
    EXPECT_EQ(Slot(1), c.member);
    // The join itself goes through; level 1, 20 HP and no experience are simply what ResetParty
    // wrote.
    EXPECT_EQ(U16Of(c.member, BC::kLevel), 1) << c.member << " at " << c.level;
    EXPECT_EQ(U32Of(c.member, BC::kHp), 20u);
    EXPECT_EQ(U32Of(c.member, BC::kExp), 0u);
  }
}

TEST_F(ScriptPartyTest, Level255CopiesRecord14AndGivesItsEquipmentToMember3) {
  const int32_t from = 14;
  CurrentState.SetU16(Field(from, BC::kLevel), 33);
  const uint32_t values[] = {999, 77, 88, 5, 6};
  const size_t fields[] = {BC::kExp, BC::kHp, BC::kMaxHp, BC::kMp, BC::kMaxMp};
  for (size_t k = 0; k < 5; ++k) CurrentState.SetU32(Field(from, fields[k]), values[k]);
  // The six stats are consecutive 16-bit words starting at attack, so they get 41 to 46.
  for (size_t k = 0; k < 6; ++k) CurrentState.SetU16(Field(from, BC::kAttack + 2 * k), 41 + k);
  const uint16_t items[] = {1, 140, 160, 170};
  for (size_t k = 0; k < 4; ++k) CurrentState.SetU16(GS::EquipSlot(k, from), items[k]);

  RunOne(81, {1, 7, 255});
  EXPECT_EQ(U16Of(7, BC::kLevel), 33);
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(U32Of(7, fields[k]), values[k]);
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(U16Of(7, BC::kAttack + 2 * k), 41 + k);
  for (size_t k = 0; k < 4; ++k) {
    // The joining member is 7, yet the four items land on member 3. Member 7 takes over the level,
    // experience, HP, MP and stats, and its own slots stay empty.
    EXPECT_EQ(Equip(k, 3), items[k]);
    EXPECT_EQ(Equip(k, 7), 0);
  }
}

TEST_F(ScriptPartyTest, DefiningAMemberFillsItsRecordAndSeatsItOnCell7) {
  ScriptAssembler as;
  // The first operand is the slot. The high byte of the second is the member, 7, and its low byte
  // gives the id bits. The last four operands are the equipment.
  as.Op(76, {2,  0x0710, 5,  300,    320,  40,     50, 7, 12,  21, 22, 23,
             24, 25,     26, 0x1234, 5000, 0xFFFF, 3,  1, 140, 0,  170});
  as.End();
  // An item planted where the script passes 0. Defining a member writes that 0 over it, unlike
  // opcode 134, which skips zero words.
  CurrentState.SetU16(GS::EquipSlot(2, 7), 99);
  RunBlock(as);
  EXPECT_EQ(Slot(2), 7);
  // 0x0710 with slot 2 in the low bits.
  EXPECT_EQ(U16Of(7, BC::kIdWord), 0x0712);
  EXPECT_EQ(U16Of(7, BC::kBattleFlags), 5);
  EXPECT_EQ(U32Of(7, BC::kHp), 300u);
  EXPECT_EQ(U32Of(7, BC::kMaxHp), 320u);
  EXPECT_EQ(U32Of(7, BC::kMp), 40u);
  EXPECT_EQ(U32Of(7, BC::kMaxMp), 50u);
  const uint16_t small[] = {7, 12, 21, 22, 23, 24, 25, 26};
  // Eight operands in a row fill eight consecutive 16-bit words from the name index on.
  for (size_t k = 0; k < 8; ++k) EXPECT_EQ(U16Of(7, BC::kNameIndex + 2 * k), small[k]);
  EXPECT_EQ(U32Of(7, BC::kElementMask), 0x1234u);
  EXPECT_EQ(U32Of(7, BC::kExp), 5000u);
  EXPECT_EQ(U16Of(7, BC::kKind), 3);
  const uint16_t items[] = {1, 140, 0, 170};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Equip(k, 7), items[k]);
  EXPECT_EQ(U16Of(7, 0x48), 3);
  EXPECT_EQ(CurrentState.U8(Field(7, 0x6A)), 6);
  EXPECT_EQ(U32Of(7, BC::kActorLink), 2u);
  EXPECT_EQ(CurrentState.U32(GS::Actor(2) + GS::kActorAnimPeriod), 14u);
  EXPECT_EQ(Cell(7), 6) << "member 0 stands on cell 7";

  // Member 0 moves off cell 7, and running the same script again seats member 7 afresh: it leaves
  // cell 6 for the now free 7.
  CurrentState.SetU16(GS::FormationCell(0), 1);
  RunBlock(as);
  EXPECT_EQ(Cell(7), 7);
}

// Each bad instruction is followed by kOut := 7: its operands were passed over, and nothing
// else changed.
TEST_F(ScriptPartyTest, OperandsOutsideTheTablesChangeNothing) {
  struct Case {
    uint8_t opcode;
    std::vector<tools::Arg> args;
  };
  // Slots run from 0 to 5 and members from 0 to 23, so 6 and 24 are the first values past the end.
  // In opcode 76 the member is the high byte, so 0x1800 means member 24.
  const std::vector<Case> cases = {
      {77, {6, 1}},
      {77, {0, 24}},
      {78, {6, 0}},
      {78, {0, 31}},
      {81, {6, 4, 5}},
      {81, {1, 24, 5}},
      {72, {6}},
      {83, {24, 2}},
      {141, {24, 1}},
      {142, {200, 1}},
      {134, {24, 1, 1, 1, 1}},
      {76, {0, 0x1800, 5, 300, 320, 40, 50, 7, 12, 21, 22, 23, 24, 25, 26, 0, 0, 0, 0, 1, 1, 1, 1}},
      {76, {6, 0x0700, 5, 300, 320, 40, 50, 7, 12, 21, 22, 23, 24, 25, 26, 0, 0, 0, 0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    ScriptAssembler as;
    as.Op(c.opcode, c.args);
    as.Op("Expr", {Expr().Ref32(kOut).Imm(7).Op(ExprOp::Set)});
    as.End();
    CurrentState.SetU32(kOut, 7);
    // The copy is taken with kOut already at 7, and kOut is then set to 0. The states match again
    // if the marker instruction ran and nothing else was written. An operand list read with the
    // wrong length would miss the marker.
    const GameState before = CurrentState;
    CurrentState.SetU32(kOut, 0);
    RunBlock(as);
    EXPECT_TRUE(CurrentState == before) << "opcode " << int{c.opcode};
  }
}

TEST_F(ScriptPartyTest, HpAndMpEdits) {
  struct Case {
    uint8_t opcode;
    // For opcode 83 this picks the edit: 0 to 2 make HP full, 1 or 0, 3 to 5 do the same to MP,
    // and 6 and 255 do nothing. For opcode 141 it is the HP to take: 30 - 29 leaves 1, and taking
    // 31 stops at 0 instead of wrapping.
    int32_t k;
    uint32_t hp, mp;
  };
  // Member 4 holds HP 30 of 90 and MP 8 of 50.
  const Case cases[] = {
      {83, 0, 90, 8},  {83, 1, 1, 8},   {83, 2, 0, 8},    {83, 3, 30, 50}, {83, 4, 30, 1},
      {83, 5, 30, 0},  {83, 6, 30, 8},  {83, 255, 30, 8}, {141, 0, 30, 8}, {141, 29, 1, 8},
      {141, 30, 0, 8}, {141, 31, 0, 8}, {141, 255, 0, 8},
  };
  for (const Case& c : cases) {
    CurrentState.SetU32(Field(4, BC::kHp), 30);
    CurrentState.SetU32(Field(4, BC::kMaxHp), 90);
    CurrentState.SetU32(Field(4, BC::kMp), 8);
    CurrentState.SetU32(Field(4, BC::kMaxMp), 50);
    RunOne(c.opcode, {4, c.k});
    EXPECT_EQ(U32Of(4, BC::kHp), c.hp) << int{c.opcode} << " " << c.k;
    EXPECT_EQ(U32Of(4, BC::kMp), c.mp) << int{c.opcode} << " " << c.k;
  }
}

TEST_F(ScriptPartyTest, PayingMpTakesTheMagicsCostWhenItIsThere) {
  struct Case {
    uint32_t mp;
    int32_t magic;
    int32_t value;
    uint32_t left;
  };
  // Ids from 200 on read record 0.
  InstallMagicTables(std::vector<tools::MagicRow>{{.id = 0, .name = "", .mp_cost = 2},
                                                  {.id = 1, .name = "", .mp_cost = 3},
                                                  {.id = 199, .name = "", .mp_cost = 9}});
  // MP equal to the cost is enough: 3 pays for magic 1 and leaves 0. With 2 the answer is 0 and
  // the MP stays. Ids 200 and 255 cost the 2 of record 0.
  const Case cases[] = {{3, 1, 1, 0},   {2, 1, 0, 2},   {9, 199, 1, 0},
                        {8, 199, 0, 8}, {2, 200, 1, 0}, {1, 255, 0, 1}};
  for (const Case& c : cases) {
    CurrentState.SetU32(Field(4, BC::kMp), c.mp);
    EXPECT_EQ(ValueOf(142, {4, c.magic}), c.value) << c.mp << " " << c.magic;
    EXPECT_EQ(U32Of(4, BC::kMp), c.left);
  }
}

TEST_F(ScriptPartyTest, RestoringThePartyHealsOnlyTheFilledSlots) {
  // Slots 1 and 2 stay empty, so the healing has to go on past a gap to reach member 4.
  PutInParty(3, 4, 6);
  for (int32_t m : {0, 4, 5}) {
    CurrentState.SetU32(Field(m, BC::kHp), 1);
    // Maxima differ by member, so a value taken from the wrong record would show.
    CurrentState.SetU32(Field(m, BC::kMaxHp), 50 + m);
    CurrentState.SetU32(Field(m, BC::kMp), 0);
    CurrentState.SetU32(Field(m, BC::kMaxMp), 30 + m);
    CurrentState.SetU32(Field(m, BC::kStatus), 0x200F);
  }
  RunOne(69);
  for (int32_t m : {0, 4}) {
    EXPECT_EQ(U32Of(m, BC::kHp), 50u + m);
    EXPECT_EQ(U32Of(m, BC::kMp), 30u + m);
    EXPECT_EQ(U32Of(m, BC::kStatus), 0u);
  }
  EXPECT_EQ(U32Of(5, BC::kHp), 1u);
  EXPECT_EQ(U32Of(5, BC::kStatus), 0x200Fu);
}

TEST_F(ScriptPartyTest, EquipmentWordsOfZeroLeaveTheirSlots) {
  const uint16_t worn[] = {2, 141, 160, 171};
  for (size_t k = 0; k < 4; ++k) CurrentState.SetU16(GS::EquipSlot(k, 4), worn[k]);
  RunOne(134, {4, 0, 0, 0, 0});
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Equip(k, 4), worn[k]);
  RunOne(134, {4, 1, 0, 0, 170});
  // Item 2 gives way to 1 and 171 to 170, while the two middle slots, given 0, keep 141 and 160.
  const uint16_t after[] = {1, 141, 160, 170};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Equip(k, 4), after[k]);
  EXPECT_EQ(Equip(0, 5), 0) << "the next member's slots are untouched";
}

TEST_F(ScriptPartyTest, TheGemHolderQuerySearchesTheListedMembersInSlotOrder) {
  // Member 2 stands before member 0, so slot order and member order disagree about who holds the
  // gem first.
  PutInParty(0, 2, 7);
  PutInParty(1, 5, 6);
  PutInParty(2, 0, 8);
  CurrentState.SetU32(GS::GemSlot(2, 3), 181);
  CurrentState.SetU32(GS::GemSlot(0, 0), 181);
  CurrentState.SetU32(GS::GemSlot(1, 0), 180);  // member 1 is not in the party
  EXPECT_EQ(ValueOf(139, {181}), 2);
  EXPECT_EQ(CurrentState.U32(GS::kLastItem), 181u);
  // Both holders are listed in slot order, and the rest of the six entries are filled with -1. The
  // opcode's value is the first entry.
  const int32_t listed[] = {2, 0, -1, -1, -1, -1};
  for (size_t k = 0; k < 6; ++k) EXPECT_EQ(CurrentState.I32(GS::kGemHolderList + 4 * k), listed[k]);
  EXPECT_EQ(ValueOf(139, {180}), -1);
  // The item asked for is recorded even when nobody in the party holds it.
  EXPECT_EQ(CurrentState.U32(GS::kLastItem), 180u);
}

TEST_F(ScriptPartyTest, ItemsSetTheLastItemAndTheirResult) {
  struct Step {
    uint8_t opcode;
    int32_t item;
    int32_t value;
  };
  // The steps share one state, so their order matters. Opcode 60 gives, 61 takes and 63 asks; item
  // 300 is therefore missing, given, found, taken once and then missing again.
  const Step steps[] = {
      {63, 300, 0}, {60, 300, 1}, {63, 300, 1}, {60, 181, 1}, {60, 181, 0},  // a gem is owned once
      {61, 300, 1}, {61, 300, 0}, {63, 300, 0}, {60, 0, 0},   {61, 999, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ValueOf(s.opcode, {s.item}), s.value) << int{s.opcode} << " " << s.item;
    EXPECT_EQ(CurrentState.I32(GS::kLastItem), s.item);
  }
}

TEST_F(ScriptPartyTest, MoneyOpcodesKeepTheAmountForMessagesWhateverTheOutcome) {
  struct Step {
    uint8_t opcode;
    int32_t n;
    int32_t value;  // -1: the opcode leaves none
    int32_t gold, r, lifetime;
  };
  CurrentState.SetI32(GS::kGold, 99);
  CurrentState.SetI32(GS::kR, 9990);
  // Each row continues from the one before. Paying 100 gold out of 99 is refused, and paying all
  // 99 works. Gaining 20 R at 9999 leaves the purse at its limit, but the lifetime total still
  // grows by the full 20 to 10019.
  const Step steps[] = {
      {64, 100, 0, 99, 9990, 0},        {64, 99, 1, 0, 9990, 0},
      {65, 65535, -1, 65535, 9990, 0},  {67, 9991, 0, 65535, 9990, 0},
      {67, 9990, 1, 65535, 0, 0},       {68, 9999, -1, 65535, 9999, 9999},
      {68, 20, -1, 65535, 9999, 10019}, {64, 0, 1, 65535, 9999, 10019},
  };
  for (const Step& s : steps) {
    const int32_t value = ValueOf(s.opcode, {s.n});
    // Opcodes 65 and 68 leave no value, so whatever kOut holds after them is not compared.
    if (s.value >= 0) {
      EXPECT_EQ(value, s.value) << int{s.opcode} << " " << s.n;
    }
    EXPECT_EQ(CurrentState.I32(GS::kGold), s.gold);
    EXPECT_EQ(CurrentState.I32(GS::kR), s.r);
    EXPECT_EQ(CurrentState.U32(GS::kLifetimeR), uint32_t(s.lifetime));
    const size_t amount = (s.opcode == 64 || s.opcode == 65) ? GS::kLastGold : GS::kLastR;
    EXPECT_EQ(CurrentState.I32(amount), s.n);
  }
  // 999990 + 20 would be 1000010; gold stops at 999999.
  CurrentState.SetI32(GS::kGold, 999990);
  RunOne(65, {20});
  EXPECT_EQ(CurrentState.I32(GS::kGold), 999999);
}

// Formations 210 (members 0, 1, 2) and 212 (0 and 3) are owned; with members 0 and 3 in the
// party only 212 can be chosen. The list cannot be cancelled.
TEST_F(FormationMenuTest, RecordsTheChosenFormation) {
  PutInParty(1, 3, 6);
  // Bit 0 stands for formation 210 and bit 2 for 212.
  CurrentState.SetU32(GS::kFormationBits, 0b101);
  CurrentState.SetU32(GS::kFormation, 0);
  // Escape does nothing, the first return falls on the disabled row of 210, down moves to 212 and
  // the last return takes it.
  ASSERT_TRUE(Script(Presses(Press(300, "escape"), Press(600, "return"), Press(900, "down"),
                             Press(1200, "return"))));
  ScriptAssembler as;
  as.Op(58);
  as.End();
  EXPECT_EQ(RunBlock(as), 1u);
  EXPECT_EQ(CurrentState.U32(GS::kFormation), 212u) << "the disabled row is refused";
  // The window is still active after the script has ended, so its set-up can be read here.
  ASSERT_NE(ActiveWindow, nullptr);
  MenuDesc desc;
  ActiveWindow->GetSetup(&desc);
  EXPECT_EQ(desc.x, 240);
  EXPECT_EQ(desc.y, 32);
  EXPECT_EQ(desc.rows, 8);
  EXPECT_EQ(desc.columns, 16);
  EXPECT_EQ(desc.item_count, 2) << "the owned formations";
  EXPECT_EQ(ActiveWindow->disabled_colour, kDisabledColour);

  // Nothing that can be chosen: no list opens, and the script goes on at once.
  CurrentState.SetU32(GS::kFormationBits, 0b1);
  // Only 210 is owned, and members 1 and 2 are not in the party. The run gives the same result as
  // after a choice, and the formation stays 212.
  EXPECT_EQ(RunBlock(as), 1u);
  EXPECT_EQ(CurrentState.U32(GS::kFormation), 212u);
  CurrentState.SetU32(GS::kFormationBits, 0);
  EXPECT_EQ(RunBlock(as), 1u);
}

}  // namespace
}  // namespace zr3
