// The battle set-up opcodes run from fixture blocks: the participants they make, byte for
// byte, the bodies and objects they place, and the damaged operands they refuse.
#include "battle/data/setup_opcodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "battle/actors/action_queue.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/install_hooks.h"
#include "battle/magic/magic_tasks.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "field/script/script_operands.h"
#include "state/game_state.h"
#include "tests/support/battle_globals.h"
#include "tests/support/saved_globals.h"
#include "tests/support/script_run.h"
#include "tools/battle_data_builder.h"
#include "tools/script_disassembler.h"
#include "tools/script_opcodes.h"

namespace zr3 {
namespace {

using GS = GameState;
using BC = BattleChar;
using Bytes = std::vector<uint8_t>;
using tools::BattleDataBuilder;
using tools::Label;
using tools::MonsterRecord;
using tools::NpcPlacement;

// The record the tests build on. Values wider than a byte, such as 0x01020304, would show a field
// copied too narrowly or in the wrong byte order.
MonsterRecord Slime() {
  MonsterRecord m;
  m.hp = 120;
  m.max_hp = 150;
  m.mp = 10;
  m.max_mp = 0x01020304;
  m.name_index = 1;
  m.level = 7;
  m.attack = 30;
  m.defence = 11;
  m.luck = 5;
  m.speed = 9;
  m.magic_power = 13;
  m.magic_defence = 14;
  m.kind = 0x1001;
  m.monster_id = 42;
  m.behaviour = 0x0210;
  m.size_class = 4;
  m.body_height = 3;
  m.element_class = 2;
  // ExpectedEnemy takes nothing from this field, so a handler that copied it would leave 0xEE
  // where the comparison expects something else.
  m.unused = 0xEE;
  m.experience = 0xFEDC;
  m.moves[0] = 160;
  m.moves[1] = 1;
  m.moves[3] = 9;
  m.element_mask = 0x00010302;
  m.reward_r = 77;
  return m;
}

// A monster record inside the set-up script, jumped over; its label for an opcode to name.
Label InlineRecord(BattleDataBuilder& b, const MonsterRecord& m) {
  const Label record = b.Script().NewLabel();
  const Label over = b.Script().NewLabel();
  // Without the jump the interpreter would run into the record and take its bytes for opcodes.
  b.Script().Op("Goto", {over});
  b.Script().Bind(record);
  b.Script().Put(m);
  b.Script().Bind(over);
  return record;
}

// Size class 9 and element class 6 are the highest values accepted; the damage cases further down
// show 10 and 7 refused.
MonsterRecord Golem() {
  MonsterRecord m = Slime();
  m.name_index = 0;
  m.speed = 4;
  m.size_class = 9;
  m.body_height = 6;
  m.element_class = 6;
  m.monster_id = 255;
  return m;
}

// The participant a 0x90 of that record makes in that slot with that body, set field by field
// from the record's layout.
BattleChar ExpectedEnemy(uint16_t slot, const MonsterRecord& m, int32_t body) {
  // Bytes not set below keep the default of BattleChar, and Differences compares them too, so a
  // stray write by the handler is caught.
  BattleChar c;
  // The slot number shares this word with a kind bit: slot 6 gives 0x26. Special actors carry 0x40
  // in place of 0x20.
  c.SetU16(0x00, static_cast<uint16_t>(slot | 0x20));
  c.SetU16(0x04, m.name_index);
  c.SetU16(0x06, m.level);
  c.SetU16(0x08, m.attack);
  c.SetU16(0x0A, m.defence);
  c.SetU16(0x0C, m.luck);
  c.SetU16(0x0E, m.speed);
  c.SetU16(0x10, m.magic_power);
  c.SetU16(0x12, m.magic_defence);
  c.SetU16(0x14, m.kind);
  c.SetU32(0x18, m.hp);
  c.SetU32(0x1C, m.max_hp);
  c.SetU32(0x20, m.mp);
  c.SetU32(0x24, m.max_mp);
  c.SetU32(0x28, m.experience);
  c.SetU32(0x2C, m.element_mask);
  c.SetU32(0x30, m.reward_r);
  c.SetU16(0x48, m.body_height);
  c.SetU16(0x4A, m.behaviour);
  c.SetU16(0x52, m.monster_id);
  for (int i = 0; i < 4; ++i) c.SetU8(0x54 + i, m.moves[i]);
  // These two words and the 6 at 0x6A are the same for each enemy, whatever its record holds.
  c.SetU16(0x5C, 0xFFFF);
  c.SetU16(0x5E, 0xFFFF);
  c.SetU8(0x68, m.element_class);
  c.SetU8(0x6A, 6);
  c.SetU32(0x70, static_cast<uint32_t>(body));
  return c;
}

// Returns one line for each differing byte and an empty string when all agree, so comparing it
// with "" prints the offsets at fault.
std::string Differences(const BattleChar& got, const BattleChar& want) {
  std::string out;
  for (size_t i = 0; i < BC::kSize; ++i) {
    if (got.U8(i) != want.U8(i)) {
      char line[48];
      std::snprintf(line, sizeof line, "+0x%02zX: 0x%02X, expected 0x%02X\n", i, got.U8(i),
                    want.U8(i));
      out += line;
    }
  }
  return out;
}

class SetupOpcodesTest : public testing::Test {
  SavedBattleGlobals saved_globals_;

 protected:
  // Tests that run several blocks call this again between them, so it has to reset all that a
  // set-up script changes and not lean on a fresh process.
  void SetUp() override {
    InstallBattleHooks();
    CurrentState = GameState{};
    RamSnapshot = GameState{};
    // Clearing the state leaves the flags at 0, which the search for orbiting parts takes for a
    // record in use. The records are marked disabled so that they count as free.
    for (uint32_t k = kFirstBattleSprite; k < 122; ++k) {
      SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled);
      SetActorField(k, GS::kActorNextLinked, -1);
    }
    ClearBattleChars();
    ResetBattleCounters();
    ClearActionQueue();
    ResetBattleDataDamage();
    // Slot 0 stands for the leader. Its speed, 21, is what SetSpecialActor gives to the actors it
    // makes.
    BattleChars[0].SetU16(BC::kIdWord, 0x10);
    BattleChars[0].SetU16(BC::kSpeed, 21);
    BattleChars[0].SetI32(BC::kActorLink, 0);
  }

  // Runs the block's set-up script as the battle start does.
  bool RunSetup(const Bytes& bytes) {
    // Kept in a member so that the block's bytes outlive this call and stay valid while the test
    // looks at the results.
    block_ = std::make_unique<ScriptBlock>(bytes);
    // The trace is a member for the same reason: a failed expectation in the test body, after this
    // returns, still prints the disassembled block.
    listing_ = std::make_unique<testing::ScopedTrace>(
        __FILE__, __LINE__, "block:\n" + tools::Disassemble(bytes, SetupOffset(bytes)));
    std::string error;
    const std::optional<BattleData> data = BattleData::Open(block_->Span(), &error);
    // A fatal assertion cannot be used in a function that returns bool, so the failure is recorded
    // here and the script is left unrun below.
    EXPECT_TRUE(data) << error;
    return data && RunBattleSetupScript(*data);
  }

  // Reads the little-endian offset straight from the bytes, because the listing is made before the
  // header has been opened and checked.
  static size_t SetupOffset(const Bytes& b) {
    return b[BattleData::kSetupScript] | b[BattleData::kSetupScript + 1] << 8;
  }

  std::unique_ptr<ScriptBlock> block_;
  std::unique_ptr<testing::ScopedTrace> listing_;
};

TEST_F(SetupOpcodesTest, EnemiesFillTheirSlotsByteForByte) {
  BattleDataBuilder b(5, {{}}, {"スライム", "ゴーレム"});
  const Label slime = b.Monster(Slime());
  const Label golem = b.Monster(Golem());
  b.StartSetupScript();
  // The third operand has no counterpart in ExpectedEnemy: it is read and leaves no trace in the
  // participant, even when it is 0xAB.
  b.Script().Op("SetBattleActor", {6, slime, 0xAB});
  b.Script().Op("SetBattleActor", {7, golem, 0});
  b.Script().End();
  BattleChars[6].SetU16(BC::kCommandTarget, 0xFFFF);  // what the battle start cleared stays
  ASSERT_TRUE(RunSetup(b.Finish()));

  BattleChar want6 = ExpectedEnemy(6, Slime(), 6);
  // Offset 0x16 is the command target set before the run. The opcode fills the participant field
  // by field and must not clear this one.
  want6.SetU16(0x16, 0xFFFF);
  EXPECT_EQ(Differences(BattleChars[6], want6), "");
  EXPECT_EQ(Differences(BattleChars[7], ExpectedEnemy(7, Golem(), 7)), "");
  // Size word: body height x 16 + size class.
  EXPECT_EQ(ActorField(6, GS::kActorSizeClass), 3 * 16 + 4);
  EXPECT_EQ(ActorField(7, GS::kActorSizeClass), 6 * 16 + 9);
  // Bodies are handed out in order from record 6, so two enemies leave 8 as the next.
  EXPECT_EQ(NextBattleSprite, 8u);
  EXPECT_FALSE(IsOccupied(BattleChars[8]));
}

TEST_F(SetupOpcodesTest, AnObjectRecordBecomesTheBodyOfTheNextSpecialActor) {
  BattleDataBuilder b(5, {{}}, {});
  const Label object = b.Object(NpcPlacement{.block_x = 1,
                                             .block_y = 2,
                                             .cell_x = 7,
                                             .cell_y = 9,
                                             .z = 3,
                                             .sprite_base = 0x240,
                                             .pattern = 0x16,
                                             .tile_bank = 0x80,
                                             .flags = 0x31});
  const Label slime = b.Monster(Slime());
  b.StartSetupScript();
  // The enemy takes record 6 first, so the object and the special actor have to end up in 7 and
  // not in a fixed place.
  b.Script().Op("SetBattleActor", {6, slime, 0});
  b.Script().Op("SetBattleObject", {object});
  b.Script().Op("SetSpecialActor", {14, 5, 0x1234});
  b.Script().End();
  RandomState = 4321;
  // The expected countdown is drawn ahead and the seed then put back. This holds only while the
  // object's draw is the first one the set-up script makes.
  const uint16_t phase = Random(14);
  RandomState = 4321;
  ASSERT_TRUE(RunSetup(b.Finish()));

  const uint32_t k = 7;
  EXPECT_EQ(ActorField(k, GS::kActorBlockX), 1);
  EXPECT_EQ(ActorField(k, GS::kActorBlockY), 2);
  EXPECT_EQ(ActorField(k, GS::kActorX), 167);
  EXPECT_EQ(ActorField(k, GS::kActorY), 285);
  EXPECT_EQ(ActorField(k, GS::kActorZ), 3);
  // Fine coordinates are sixteenths: 167 becomes 2672.
  EXPECT_EQ(ActorField(k, GS::kActorFineX), 167 * 16);
  EXPECT_EQ(ActorField(k, GS::kActorFineY), 285 * 16);
  EXPECT_EQ(ActorField(k, GS::kActorFineZ), 3 * 16);
  EXPECT_EQ(ActorField(k, GS::kActorDirection), 4);  // frame 0x16: facing 2
  EXPECT_EQ(ActorField(k, GS::kActorSpriteBase), 0x240);
  EXPECT_EQ(ActorField(k, GS::kActorPattern), 0x16);
  EXPECT_EQ(ActorField(k, GS::kActorTileBank), 0x80);
  EXPECT_EQ(ActorField(k, GS::kActorFlags), 0x31);
  EXPECT_EQ(ActorField(k, GS::kActorNextLinked), -1);
  EXPECT_EQ(ActorField(k, GS::kActorSpeed), 1);
  EXPECT_EQ(ActorField(k, GS::kActorAnimPeriod), 14);
  EXPECT_EQ(ActorField(k, GS::kActorAnimCountdown), phase);
  EXPECT_EQ(ActorField(k, GS::kActorSizeClass), 0);  // cleared first

  BattleChar want;
  want.SetU16(0x00, 14 | 0x40);
  want.SetU16(0x04, 5);
  want.SetU16(0x0E, 21);  // the leader's speed
  want.SetU16(0x4A, 0x1234);
  // An enemy has its monster id in this word; a special actor has no record to take one from and
  // gets 0xFFFF.
  want.SetU16(0x52, 0xFFFF);
  want.SetU32(0x70, k);
  EXPECT_EQ(Differences(BattleChars[14], want), "");
  // The object and the special actor use up one record between them, which moves the next one from
  // 7 to 8.
  EXPECT_EQ(NextBattleSprite, 8u);
}

TEST_F(SetupOpcodesTest, BackupCopiesAndTheScriptedBattle) {
  // The opcodes under test copy from RamSnapshot into CurrentState. Actor 3 has a different x in
  // each, 99 and 12, so the result tells which one was read.
  RamSnapshot.SetU32(GS::Actor(40) + GS::kActorSpriteBase, 0x777);
  RamSnapshot.SetU32(GS::Actor(3) + GS::kActorX, 99);
  CurrentState.SetU32(GS::Actor(3) + GS::kActorX, 12);
  BattleDataBuilder b(5, {{}}, {});
  b.StartSetupScript();
  b.Script().Op("CopyBattleObject", {40});
  b.Script().Op("SetScriptedBattle", {3});
  b.Script().Op("Skip3", {1, 2, 3});
  b.Script().End();
  ASSERT_TRUE(RunSetup(b.Finish()));
  EXPECT_EQ(ActorField(6, GS::kActorSpriteBase), 0x777);
  // SetUp had marked record 6 as disabled; the 0 shows that the flags came over with the rest of
  // the record.
  EXPECT_EQ(ActorField(6, GS::kActorFlags), 0);
  // Copying fills the next battle record without claiming it, so an actor made afterwards would
  // take it as its body.
  EXPECT_EQ(NextBattleSprite, 6u);
  EXPECT_EQ(ActorField(3, GS::kActorX), 99);
  // SetScriptedBattle does two things: it restores the named actor from the snapshot and moves the
  // battle to phase 6. Skip3 must pass over just its three operands for the script to reach End.
  EXPECT_EQ(CurrentState.U32(GS::kBattlePhase), 6u);
}

TEST_F(SetupOpcodesTest, AFourthGroupNameIsIgnored) {
  BattleDataBuilder b(5, {{}}, {});
  const Label names[] = {b.Text("スライム"), b.Text("B"), b.Text("C"), b.Text("D")};
  b.StartSetupScript();
  for (const Label& n : names) b.Script().Op("AddEnemyName", {n});
  b.Script().End();
  // The surplus name is no damage: the script runs to its end and the first three names stay as
  // they were.
  ASSERT_TRUE(RunSetup(b.Finish()));
  EXPECT_EQ(EnemyGroupNameCount, 3u);
  EXPECT_EQ(EnemyGroupNames[0], "\x83\x58\x83\x89\x83\x43\x83\x80");
  EXPECT_EQ(EnemyGroupNames[1], "B");
  EXPECT_EQ(EnemyGroupNames[2], "C");
}

TEST_F(SetupOpcodesTest, ActorModes) {
  BattleDataBuilder b(5, {{}}, {});
  const Label slime = b.Monster(Slime());
  b.StartSetupScript();
  for (int slot = 6; slot <= 13; ++slot) b.Script().Op("SetBattleActor", {slot, slime, 0});
  // The operands are slot, mode and value. Mode 0 sets battle flags and mode 1 the behaviour word.
  // For the other modes used here, 2, 3, 4 and 7, the value alone picks the action.
  b.Script().Op("SetActorMode", {6, 0, 0x400});
  b.Script().Op("SetActorMode", {7, 0, 0x100});
  b.Script().Op("SetActorMode", {7, 0, 0x8000});
  b.Script().Op("SetActorMode", {8, 1, 0xBEEF});
  b.Script().Op("SetActorMode", {9, 2, 1});
  b.Script().Op("SetActorMode", {10, 7, 6});
  b.Script().Op("SetActorMode", {11, 3, 3});
  b.Script().Op("SetActorMode", {12, 2, 2});
  b.Script().Op("SetActorMode", {12, 2, 9});
  b.Script().Op("SetActorMode", {13, 4, 5});
  b.Script().End();
  // Control bits are set before the run to show what a cast clears: 0x07 becomes 0x01 and 0x0F
  // becomes 0x09, so the two bits of 0x06 go and the others stay.
  BattleChars[9].SetU16(BC::kControl, 0x07);
  BattleChars[11].SetU16(BC::kControl, 0x0F);
  ASSERT_TRUE(RunSetup(b.Finish()));

  // The value 0x400 brings flag 0x20 and status 0x0800 with it. Slot 7 gets two other values,
  // which add up to 0x8100 with nothing extra.
  EXPECT_EQ(BattleChars[6].U16(BC::kBattleFlags), 0x0420);
  EXPECT_EQ(BattleChars[6].U32(BC::kStatus), 0x0800u);
  EXPECT_EQ(BattleChars[6].U32(BC::kTintIndex), 0u);
  EXPECT_EQ(BattleChars[7].U16(BC::kBattleFlags), 0x8100);
  EXPECT_EQ(BattleChars[8].U16(BC::kBehaviour), 0xBEEF);
  struct Cast {
    size_t slot;
    uint8_t state;
    uint16_t move;
    uint16_t control;
  };
  // Values 1 and 6 leave the participant in state 31, values 3 and 5 in state 32. Each value has
  // its own move, and the caster is its own target.
  for (const Cast& c : {Cast{9, 31, 107, 0x01}, Cast{10, 31, 80, 0}, Cast{11, 32, 78, 0x09},
                        Cast{13, 32, 175, 0}}) {
    const BattleChar& p = BattleChars[c.slot];
    EXPECT_EQ(p.U8(BC::kState), c.state) << c.slot;
    EXPECT_EQ(p.U16(BC::kStateFrame), 0) << c.slot;
    EXPECT_EQ(p.U16(BC::kMove), c.move) << c.slot;
    EXPECT_EQ(p.U16(BC::kTarget), c.slot) << c.slot;
    EXPECT_EQ(p.U16(BC::kControl), c.control) << c.slot;
  }
  // Only the casts of values 3 and 5 are queued: bit 0x80 is added to the 6 that SetBattleActor
  // gave, and the slots enter the queue in script order.
  EXPECT_EQ(BattleChars[11].U8(BC::kTactics), 6 | 0x80);
  EXPECT_EQ(BattleChars[13].U8(BC::kTactics), 6 | 0x80);
  EXPECT_EQ(ActionQueue[0], 11);
  EXPECT_EQ(ActionQueue[1], 13);
  EXPECT_EQ(ActionQueue[2], -1);
  EXPECT_EQ(ActionInProgress, 1);
  // Value 2 sets a status bit and starts no cast. Value 9, given to the same slot, matches no
  // action and is passed over without damage.
  EXPECT_EQ(BattleChars[12].U32(BC::kStatus), 0x0400u);
  EXPECT_EQ(BattleChars[12].U8(BC::kState), 0);
}

// With every effect task running the queued casts (values 3 and 5) cannot start: nothing would
// ever take the participant out of the queue, and while it stood there only queued participants
// would move. It stays in its end of a cast, unqueued, and that state rests at once.
TEST_F(SetupOpcodesTest, AQueuedCastThatCannotStartLeavesNothingQueued) {
  SavedGlobal<decltype(MagicEffectTaskPool)> saved_tasks{MagicEffectTaskPool};
  for (uint16_t value : {3, 5}) {
    SCOPED_TRACE(value);
    // The fixture has already run this once; the second value needs the clean state again.
    SetUp();
    // Flags of 0 mean that a task is running, so a cast finds none free.
    for (MagicEffectTask& task : MagicEffectTaskPool) task.flags = 0;
    BattleDataBuilder b(5, {{}}, {});
    const Label slime = b.Monster(Slime());
    b.StartSetupScript();
    b.Script().Op("SetBattleActor", {6, slime, 0});
    b.Script().Op("SetActorMode", {6, 2, value});
    b.Script().End();
    ASSERT_TRUE(RunSetup(b.Finish()));
    BattleChar& p = BattleChars[6];
    EXPECT_EQ(p.U8(BC::kState), 32);
    EXPECT_EQ(p.U8(BC::kTactics), 6) << "the queue bit is cleared";
    EXPECT_EQ(ActionInProgress, 0);
    for (int32_t entry : ActionQueue) EXPECT_EQ(entry, kFreeQueueEntry);
    // A single step takes state 32 to 13, so the participant is not stuck waiting for an effect
    // that never started.
    StepActorState(p);
    EXPECT_EQ(p.U8(BC::kState), 13);
  }
}

// Backup records 8-11 hold slot 6's parts, each marked by its pattern base.
void PutOrbitTemplates() {
  for (uint32_t i = 0; i < 4; ++i) {
    const size_t base = GS::Actor(8 + i);
    RamSnapshot.SetU32(base + GS::kActorSpriteBase, 0x500 + i);
    // The second template carries the bit that marks a record as free. The copy must lose it, or
    // the search for the next part would find the same record again.
    RamSnapshot.SetU32(base + GS::kActorFlags, i == 1 ? 0x80 : 0x01);  // one marked free
    // Left-over values that each copy has to replace: a part that kept 55 or 60 would link to an
    // unrelated record.
    RamSnapshot.SetI32(base + GS::kActorArc, 55);
    RamSnapshot.SetI32(base + GS::kActorNextLinked, 60);
    RamSnapshot.SetI32(base + GS::kActorAnimCountdown, 9);
  }
}

Bytes OrbitBlock() {
  BattleDataBuilder b(5, {{}}, {});
  const Label slime = b.Monster(Slime());
  b.StartSetupScript();
  b.Script().Op("SetBattleActor", {6, slime, 0});
  // Value 4 adds the orbiting parts to the body that the line before has just given to slot 6.
  b.Script().Op("SetActorMode", {6, 2, 4});
  b.Script().End();
  return b.Finish();
}

TEST_F(SetupOpcodesTest, OrbitingPartsTakeFourRecordsChainedFromTheBody) {
  PutOrbitTemplates();
  // Bit 0x20 is set beforehand so that its removal shows: 0xA0 becomes 0x80.
  SetActorField(6, GS::kActorFlags, 0xA0);
  SetActorField(16, GS::kActorFlags, 0);  // taken by something else
  ASSERT_TRUE(RunSetup(OrbitBlock()));
  EXPECT_EQ(ActorField(6, GS::kActorFlags), 0x80);  // collisions again
  EXPECT_EQ(ActorField(6, GS::kActorArc), 17);
  // The chain runs from body 6 through 17, 18, 19 and 20 and ends with -1. The parts start a
  // quarter turn apart, at 0, 90, 180 and 270.
  for (int32_t i = 0; i < 4; ++i) {
    const uint32_t k = 17 + static_cast<uint32_t>(i);
    EXPECT_EQ(ActorField(k, GS::kActorSpriteBase), 0x500 + i) << k;
    EXPECT_EQ(ActorField(k, GS::kActorFlags) & 0x80, 0) << k;
    EXPECT_EQ(ActorField(k, GS::kActorAnimPeriod), 14) << k;
    EXPECT_EQ(ActorField(k, GS::kActorWander), 90 * i) << k;
    EXPECT_EQ(ActorField(k, GS::kActorAnimCountdown), 0) << k;
    EXPECT_EQ(ActorField(k, GS::kActorArrivals), 0) << k;
    EXPECT_EQ(ActorField(k, GS::kActorNextLinked), -1) << k;
    EXPECT_EQ(ActorField(k, GS::kActorArc), i < 3 ? static_cast<int32_t>(k) + 1 : -1) << k;
  }
  // Exactly four records are taken; the next free one stays untouched.
  EXPECT_EQ(ActorField(21, GS::kActorFlags), ActorFlag::kDisabled);
}

TEST_F(SetupOpcodesTest, OrbitingPartsWithoutFreeRecordsEndTheChainAtTheLastOne) {
  PutOrbitTemplates();
  // Only record 100 is free, so the first part goes there and the second finds nothing. The chain
  // then ends at 100 with -1, and the set-up still succeeds.
  for (uint32_t k = 16; k < 128; ++k) SetActorField(k, GS::kActorFlags, k == 100 ? 0x80 : 0);
  ASSERT_TRUE(RunSetup(OrbitBlock()));
  EXPECT_EQ(ActorField(6, GS::kActorArc), 100);
  EXPECT_EQ(ActorField(100, GS::kActorSpriteBase), 0x500);
  EXPECT_EQ(ActorField(100, GS::kActorArc), -1);
}

TEST_F(SetupOpcodesTest, OrbitingPartsOutsideSlotsSixAndSevenAreIgnored) {
  BattleDataBuilder b(5, {{}}, {});
  const Label slime = b.Monster(Slime());
  b.StartSetupScript();
  b.Script().Op("SetBattleActor", {8, slime, 0});
  b.Script().Op("SetActorMode", {8, 2, 4});
  // Slot 9 has no participant at all, yet this is ignored too: the slot number is looked at before
  // the body. For slot 7 a missing body is damage.
  b.Script().Op("SetActorMode", {9, 2, 4});
  b.Script().End();
  ASSERT_TRUE(RunSetup(b.Finish()));
  // Record 6 is the body of slot 8 here, being the first one handed out, so its link shows that no
  // chain was attached.
  EXPECT_EQ(ActorField(6, GS::kActorArc), 0);
  EXPECT_EQ(ActorField(16, GS::kActorFlags), ActorFlag::kDisabled);
}

// One way to damage a script: write adds the faulty opcodes to a set-up script already started,
// and reason is text that the error output must contain.
struct DamageCase {
  const char* name;
  void (*write)(BattleDataBuilder& b, Label slime);
  const char* reason;
};

// A block whose set-up script ends with an unterminated text, for 0x94 to point at.
Bytes WithTrailingText(BattleDataBuilder& b) {
  // The letters are added after Finish, so no terminating zero can follow them.
  Bytes bytes = b.Finish();
  bytes.push_back('A');
  bytes.push_back('B');
  return bytes;
}

TEST_F(SetupOpcodesTest, DamagedOperandsGiveOneLineAndNoBattle) {
  const DamageCase cases[] = {
      {"slot 16",
       [](BattleDataBuilder& b, Label m) {
         b.Script().Op(0x90, {16, m, 0});
       },
       "opcode 0x0090 at 0x"},
      {"record past the block",
       [](BattleDataBuilder& b, Label) {
         b.Script().Op(0x90, {6, 0xFFF0, 0});
       },
       "monster record at 0xFFF0 runs past the block"},
      {"size class 10",
       [](BattleDataBuilder& b, Label) {
         MonsterRecord m = Slime();
         m.size_class = 10;
         b.Script().Op(0x90, {6, InlineRecord(b, m), 0});
       },
       "size class 10"},
      {"element class 7",
       [](BattleDataBuilder& b, Label) {
         MonsterRecord m = Slime();
         m.element_class = 7;
         b.Script().Op(0x90, {6, InlineRecord(b, m), 0});
       },
       "element class 7"},
      {"special actor slot 200",
       [](BattleDataBuilder& b, Label) {
         b.Script().Op(0x97, {200, 0, 0});
       },
       "slot 200 is not one of the 16"},
      {"copy of actor 128", [](BattleDataBuilder& b, Label) { b.Script().Op(0x92, {128}); },
       "actor record 128"},
      {"scripted battle on actor 255",
       [](BattleDataBuilder& b, Label) { b.Script().Op(0x99, {255}); }, "actor record 255"},
      {"size word of a slot without body",
       [](BattleDataBuilder& b, Label) {
         b.Script().Op(0x98, {9, 0x35});
       },
       "slot 9 has no body"},
      {"orbiting parts without body",
       [](BattleDataBuilder& b, Label) {
         b.Script().Op(0x9A, {7, 2, 4});
       },
       "slot 7 has no body"},
      {"mode on slot 16",
       [](BattleDataBuilder& b, Label) {
         b.Script().Op(0x9A, {16, 1, 5});
       },
       "slot 16"},
      {"eleven participants",
       [](BattleDataBuilder& b, Label m) {
         // Records 6 to 15 serve ten participants. The slot number goes back to 6 for the
         // eleventh, so it is valid and only the lack of a record can be the reason.
         for (int i = 0; i < 11; ++i) b.Script().Op(0x90, {6 + i % 10, m, 0});
       },
       "no battle record is left"},
      {"object after ten participants",
       [](BattleDataBuilder& b, Label m) {
         for (int i = 0; i < 10; ++i) b.Script().Op(0x90, {6 + i, m, 0});
         // The monster record's address lies inside the block, which leaves the missing battle
         // record as the only fault.
         b.Script().Op(0x91, {m});
       },
       "no battle record is left"},
      {"object record past the block",
       [](BattleDataBuilder& b, Label) { b.Script().Op(0x91, {0xFFFF}); },
       "object record at 0xFFFF"},
      {"operands past the block", [](BattleDataBuilder& b, Label) { b.Script().Byte(0x90); },
       "set-up script ended early"},
  };
  for (const DamageCase& c : cases) {
    SetUp();
    BattleDataBuilder b(5, {{}}, {});
    const Label slime = b.Monster(Slime());
    b.StartSetupScript();
    c.write(b, slime);
    // Here End is left out, since its bytes would be read as operands of the lone 0x90.
    if (std::string(c.name) != "operands past the block") b.Script().End();
    testing::internal::CaptureStderr();
    const bool ok = RunSetup(b.Finish());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok) << c.name;
    EXPECT_NE(err.find(c.reason), std::string::npos) << c.name << ": " << err;
    EXPECT_NE(err.find("zr3: battle data 0x"), std::string::npos) << c.name << ": " << err;
    // A fault of the script itself also has the interpreter's own line, before ours.
    const bool script_fault = err.find("the event script at") != std::string::npos;
    // Counting the line breaks makes sure that a damaged script is reported once and that nothing
    // more is printed after the first fault.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), script_fault ? 2 : 1)
        << c.name << ": " << err;
  }
}

TEST_F(SetupOpcodesTest, AnUnterminatedGroupNameIsDamage) {
  BattleDataBuilder b(5, {{}}, {});
  b.StartSetupScript();
  const Label at_end = b.Script().NewLabel();
  b.Script().Op(0x94, {at_end});
  b.Script().End();
  b.StartEventScript();
  b.Script().End();
  // The label is bound behind the event script's End, the last thing in the block, so it points at
  // the letters that WithTrailingText adds.
  b.Script().Bind(at_end);
  testing::internal::CaptureStderr();
  const bool ok = RunSetup(WithTrailingText(b));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ok);
  EXPECT_NE(err.find("does not end inside the block"), std::string::npos) << err;
  // The name is checked before it is stored, so a failed one does not raise the count.
  EXPECT_EQ(EnemyGroupNameCount, 0u);
}

// Each handler reads exactly the operands that the assembler writes, the disassembler decodes
// and the interpreter's operand table passes over.
TEST_F(SetupOpcodesTest, HandlersConsumeTheOperandsEveryTableGives) {
  for (uint8_t op = 0x90; op <= 0x9A; ++op) {
    const tools::OpcodeInfo* info = tools::FindOpcode(op);
    // These two numbers have no opcode, and both tables must agree on that.
    if (op == 0x95 || op == 0x96) {
      EXPECT_EQ(info, nullptr);
      EXPECT_EQ(kScriptOperandLayouts[op], nullptr);
      continue;
    }
    ASSERT_NE(info, nullptr) << int{op};
    std::vector<tools::Arg> args;
    // The first operand, 6, is accepted as a slot and as an actor record. The others point at
    // 0x10, inside the padded block.
    for (size_t i = 0; i < info->operands.size(); ++i) args.push_back(i == 0 ? 6 : 0x10);
    Bytes bytes = tools::ScriptAssembler::Encode(op, args);
    const size_t size = bytes.size();
    // Zero padding gives the handlers something whole to read: a 56-byte monster record at 0x10
    // ends at 72, below 0x80, and a text finds its terminator.
    bytes.resize(0x80, 0);
    const ScriptBlock block(bytes);
    // The handler is called straight from the table and not through RunBattleSetupScript, so the
    // script base has to be set by hand.
    SetScriptBase(block.Span());
    // Execution starts at 1, behind the opcode byte, while the encoded size includes that byte; a
    // handler that reads all its operands therefore stops exactly at size.
    ScriptContext run{1, 0, block.Span()};
    ScriptOpTable[op](run);
    EXPECT_EQ(run.pc, size) << info->name;
    ScriptContext skip{1, 0, block.Span()};
    SkipScriptOperands(skip, op);
    EXPECT_EQ(skip.pc, size) << info->name;
    EXPECT_EQ(tools::DecodeInstruction(bytes, 0)->size, size) << info->name;
  }
}

TEST_F(SetupOpcodesTest, InstallingTheBattleHooksFillsTheSetUpSlots) {
  for (uint8_t op = 0x90; op <= 0x9A; ++op) {
    if (op == 0x95 || op == 0x96) {
      EXPECT_EQ(ScriptOpTable[op], nullptr) << int{op};
    } else {
      EXPECT_NE(ScriptOpTable[op], nullptr) << int{op};
    }
  }
  // Checking the first and last entries by address catches a table filled one place off, which the
  // null checks alone could miss.
  EXPECT_EQ(ScriptOpTable[0x90], &ScrSetBattleActor);
  EXPECT_EQ(ScriptOpTable[0x9A], &ScrSetActorMode);
}

}  // namespace
}  // namespace zr3
