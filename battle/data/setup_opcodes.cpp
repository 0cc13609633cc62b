/*
 * Gives the script engine the opcodes with which a battle's set-up script places enemies, bodies
 * and names. The handlers read their operands through ScriptContext, check them, and write to
 * BattleChars and the actor records. NextBattleSprite ties them together: 0x91 and 0x92 fill the
 * record it names without advancing it, and the 0x90 or 0x97 after them claims that record as a
 * body and advances it. A bad operand is reported and its opcode dropped, and RunBattleSetupScript
 * then returns false. InstallBattleSetupOpcodes has to run before the script does.
 */
#include "battle/data/setup_opcodes.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "battle/actors/action_queue.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr uint16_t kEnemyTactics = 6;  // may heal, magic tactic 2
constexpr uint32_t kScriptedBattle = 6;
constexpr int32_t kObjectAnimPeriod = 14;
constexpr uint32_t kBlockWidth = 160;
constexpr uint32_t kBlockHeight = 138;
constexpr int32_t kNoLink = -1;

// Modes and values of 0x9A.
constexpr uint16_t kModeFlags = 0;
constexpr uint16_t kModeBehaviour = 1;
constexpr uint16_t kHiddenVariant = 0x400;
constexpr uint16_t kHiddenVariantFlags = BattleFlag::kTinted | BattleFlag::kUntargetable;
enum ActorModeValue : uint16_t {
  kCastAura = 1,
  kReflect = 2,
  kCastQueued = 3,
  kOrbitingParts = 4,
  kCastQueued175 = 5,
  kCastAura80 = 6,
};
constexpr uint8_t kCastingState = 31;
constexpr uint8_t kQueuedCastState = 32;
constexpr uint16_t kAuraMagic = 107;
constexpr uint16_t kQueuedMagic = 78;
constexpr uint16_t kQueuedMagic175 = 175;
constexpr uint16_t kAuraMagic80 = 80;

// The orbiting parts copy backup records 8-11 (slot 6) or 12-15 (slot 7).
constexpr size_t kOrbitParts = 4;
constexpr int32_t kOrbitStep = 90;

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", v);
  return text;
}

// Where the running opcode starts, for the report.
uint32_t OpcodeAt = 0;

// The opcode byte has already been read when a handler starts, so its offset is pc - 1: with pc at
// 0x0041 the report says 0x0040. Call this before the first operand read, which moves pc.
void Begin(const ScriptContext& ctx) {
  OpcodeAt = ctx.pc - 1;
}

void Damaged(const ScriptContext&, uint8_t opcode, const std::string& what) {
  ReportDamagedBattleData("opcode " + Hex(opcode) + " at " + Hex(OpcodeAt) + ": " + what);
}

std::optional<size_t> Slot(const ScriptContext& ctx, uint8_t opcode, uint8_t slot) {
  if (slot < kBattleSlots) return slot;
  Damaged(ctx, opcode, "slot " + std::to_string(slot) + " is not one of the 16 battle slots");
  return std::nullopt;
}

bool ActorIndexOk(const ScriptContext& ctx, uint8_t opcode, uint8_t actor) {
  if (actor < GS::kActorSlots) return true;
  Damaged(ctx, opcode, "actor record " + std::to_string(actor) + " is not one of the 128");
  return false;
}

// The record the next scripted participant takes, kept among the battle's records 6-15.
std::optional<uint32_t> BattleSprite(const ScriptContext& ctx, uint8_t opcode) {
  // Only looks at the next record; the caller advances NextBattleSprite once a participant owns
  // it. Asking twice without that gives the same record.
  if (NextBattleSprite >= kFirstBattleSprite && NextBattleSprite < kNoBattleSprite) {
    return NextBattleSprite;
  }
  Damaged(ctx, opcode, "no battle record is left for another participant");
  return std::nullopt;
}

std::optional<int32_t> Body(const ScriptContext& ctx, uint8_t opcode, size_t slot) {
  const int32_t body = BodyOf(BattleChars[slot]);
  if (body != BC::kNoBody) return body;
  Damaged(ctx, opcode, "slot " + std::to_string(slot) + " has no body");
  return std::nullopt;
}

uint8_t* ActorBytes(GameState& state, uint32_t actor) {
  return state.Bytes() + GS::Actor(actor);
}

void CopyFromBackup(uint32_t to, uint32_t from) {
  std::memcpy(ActorBytes(CurrentState, to), ActorBytes(RamSnapshot, from), GS::kActorSize);
}

// Stats that the monster record hands over field for field.
void CopyMonster(BC& c, const MonsterRecord& m) {
  for (auto [to, from] : {std::pair{BC::kHp, MonsterRecord::kHp},
                          {BC::kMaxHp, MonsterRecord::kMaxHp},
                          {BC::kMp, MonsterRecord::kMp},
                          {BC::kMaxMp, MonsterRecord::kMaxMp},
                          {BC::kElementMask, MonsterRecord::kElementMask},
                          {BC::kRewardR, MonsterRecord::kRewardR}}) {
    c.SetU32(to, m.U32(from));
  }
  for (auto [to, from] : {std::pair{BC::kNameIndex, MonsterRecord::kNameIndex},
                          {BC::kLevel, MonsterRecord::kLevel},
                          {BC::kAttack, MonsterRecord::kAttack},
                          {BC::kDefence, MonsterRecord::kDefence},
                          {BC::kLuck, MonsterRecord::kLuck},
                          {BC::kSpeed, MonsterRecord::kSpeed},
                          {BC::kMagicPower, MonsterRecord::kMagicPower},
                          {BC::kMagicDefence, MonsterRecord::kMagicDefence},
                          {BC::kKind, MonsterRecord::kKind},
                          {BC::kCharId, MonsterRecord::kMonsterId},
                          {BC::kBehaviour, MonsterRecord::kBehaviour}}) {
    c.SetU16(to, m.U16(from));
  }
  c.SetU16(BC::kBodyHeight, m.U8(MonsterRecord::kBodyHeight));
  c.SetU8(BC::kElementClass, m.U8(MonsterRecord::kElementClass));
  c.SetU32(BC::kExp, m.U16(MonsterRecord::kExp));
  for (size_t i = 0; i < 4; ++i) c.SetU8(BC::kMoves + i, m.U8(MonsterRecord::kMoves + i));
}

std::optional<MonsterRecord> Monster(const ScriptContext& ctx, uint8_t opcode, uint16_t offset) {
  std::optional<MonsterRecord> m = ReadMonsterRecord(ctx.block, offset);
  if (!m) {
    Damaged(ctx, opcode, "the monster record at " + Hex(offset) + " runs past the block");
  } else if (m->U8(MonsterRecord::kSizeClass) >= kSizeClasses) {
    Damaged(ctx, opcode,
            "the monster record at " + Hex(offset) + " has size class " +
                std::to_string(m->U8(MonsterRecord::kSizeClass)));
  } else if (m->U8(MonsterRecord::kElementClass) >= kElementClasses) {
    Damaged(ctx, opcode,
            "the monster record at " + Hex(offset) + " has element class " +
                std::to_string(m->U8(MonsterRecord::kElementClass)));
  } else {
    return m;
  }
  return std::nullopt;
}

// Takes off approaching and automatic control and makes the participant its own target: slot 7
// casts on slot 7. Move and target are stored before the state changes.
void StartScriptedCast(BC& p, size_t slot, uint8_t state, uint16_t magic) {
  p.SetU16(BC::kControl, static_cast<uint16_t>(p.U16(BC::kControl) & ~(BattleControl::kApproaching |
                                                                       BattleControl::kAutomatic)));
  p.SetU16(BC::kMove, magic);
  p.SetU16(BC::kTarget, static_cast<uint16_t>(slot));
  SetActorState(p, state);
}

// Only the end of the cast's effect takes the participant out of the queue again, and while
// anything is queued the rest of the battle stands still: a cast that does not start (no free
// effect task) must not leave it queued.
void StartQueuedCast(BC& p, size_t slot, uint16_t magic) {
  StartScriptedCast(p, slot, kQueuedCastState, magic);
  QueueActorAction(p);
  if (!CastMagic(p, static_cast<int32_t>(slot), magic, false)) DequeueActorAction(p);
}

// Four parts circling the body, chained through the second link field (+0x38) from the body
// on. Each part is marked in use, so the next search does not hand it out again, and ends the
// chain until a next part is linked behind it.
void AddOrbitingParts(uint32_t body, size_t slot) {
  SetActorField(body, GS::kActorFlags, ActorField(body, GS::kActorFlags) & ~ActorFlag::kGhost);
  const uint32_t first_template = slot == kFirstEnemySlot ? 8 : 12;
  uint32_t previous = body;
  for (size_t i = 0; i < kOrbitParts; ++i) {
    const int32_t part = FindFreeEffectSpriteIndex();
    // A failed search stores kNoLink here, which ends the chain at the previous record; the next
    // round then links behind that same record. When four parts are found the chain runs body,
    // part 0, 1, 2, 3, kNoLink.
    SetActorField(previous, GS::kActorArc, part);
    if (part == kNoLink) continue;
    const uint32_t k = static_cast<uint32_t>(part);
    CopyFromBackup(k, first_template + static_cast<uint32_t>(i));
    SetActorField(k, GS::kActorAnimPeriod, kObjectAnimPeriod);
    // The parts start at 0, 90, 180 and 270, evenly spread round the body.
    SetActorField(k, GS::kActorWander, kOrbitStep * static_cast<int32_t>(i));
    SetActorField(k, GS::kActorAnimCountdown, 0);
    SetActorField(k, GS::kActorArrivals, 0);
    SetActorField(k, GS::kActorNextLinked, kNoLink);
    SetActorField(k, GS::kActorFlags, ActorField(k, GS::kActorFlags) & ~ActorFlag::kDisabled);
    SetActorField(k, GS::kActorArc, kNoLink);
    previous = k;
  }
}

// Flags are only added, never taken away: 0x02 on top of 0x20 gives 0x22. The value 0x400 is not
// stored itself but stands for a set of changes, kUntargetable among them, so SelectBattleTarget
// refuses the participant unless allow_protected is set.
void ApplyFlagsMode(BC& p, uint16_t value) {
  const uint16_t flags = p.U16(BC::kBattleFlags);
  if (value != kHiddenVariant) {
    p.SetU16(BC::kBattleFlags, static_cast<uint16_t>(flags | value));
    return;
  }
  p.SetU16(BC::kBattleFlags, static_cast<uint16_t>(flags | kHiddenVariantFlags));
  p.SetU32(BC::kStatus, p.U32(BC::kStatus) | BattleStatus::kHidden);
  p.SetU32(BC::kTintIndex, 0);
}

}  // namespace

// The operands are read before the first check, so pc has passed them even if the opcode is
// dropped. The checks in turn come before the first write: a failure leaves the slot, its actor
// record and NextBattleSprite untouched.
void ScrSetBattleActor(ScriptContext& ctx) {
  constexpr uint8_t kOp = 0x90;
  Begin(ctx);
  const uint8_t slot_byte = ScrReadByte(ctx);
  const uint16_t offset = ScrReadWord(ctx);
  // Steps over a last operand byte whose value is not used.
  ScrReadByte(ctx);
  const std::optional<size_t> slot = Slot(ctx, kOp, slot_byte);
  if (!slot) return;
  const std::optional<MonsterRecord> m = Monster(ctx, kOp, offset);
  if (!m) return;
  const std::optional<uint32_t> body = BattleSprite(ctx, kOp);
  if (!body) return;
  BC& c = BattleChars[*slot];
  // The id word is the slot number with the side bit: slot 6 on the enemy side, 0x20, gives 0x26.
  // Storing the whole word also drops what the slot had there.
  c.SetU16(BC::kIdWord, static_cast<uint16_t>(*slot | BC::kEnemySide));
  c.SetU16(BC::kBattleFlags, 0);
  CopyMonster(c, *m);
  c.SetI32(BC::kActorLink, static_cast<int32_t>(*body));
  // Body height and size class share one field: height 2 and class 3 give 2 * 16 + 3 = 0x23, from
  // which TakeMarker later takes the low four bits.
  SetActorField(*body, GS::kActorSizeClass,
                m->U8(MonsterRecord::kBodyHeight) * 16 + m->U8(MonsterRecord::kSizeClass));
  ++NextBattleSprite;
  c.SetU8(BC::kTactics, kEnemyTactics);
  c.SetU16(BC::kStateFrame, 0);
  c.SetU16(BC::kWait, 0);
  c.SetU16(BC::kTarget, BC::kNone);
  c.SetU16(BC::kSavedTarget, BC::kNone);
  c.SetU8(BC::kState, 0);
  c.SetU8(BC::kNextState, 0);
}

// Prepares a body but does not claim it: NextBattleSprite stays, so a second 0x91 before the next
// 0x90 or 0x97 overwrites the first one's record.
void ScrSetBattleObject(ScriptContext& ctx) {
  constexpr uint8_t kOp = 0x91;
  Begin(ctx);
  const uint16_t offset = ScrReadWord(ctx);
  const std::optional<BattleObjectRecord> o = ReadBattleObjectRecord(ctx.block, offset);
  if (!o) {
    Damaged(ctx, kOp, "the object record at " + Hex(offset) + " runs past the block");
    return;
  }
  const std::optional<uint32_t> k = BattleSprite(ctx, kOp);
  if (!k) return;
  using O = BattleObjectRecord;
  // Clears what the record held before, so fields not set below, the size class among them, are 0.
  std::memset(ActorBytes(CurrentState, *k), 0, GS::kActorSize);
  // Block and cell combine into one field position: block 2 with cell 5 gives 2 * 160 + 5 = 325,
  // and the fine value is 325 * 16 = 5200.
  const int64_t x = int64_t{o->U16(O::kBlockX)} * kBlockWidth + o->U16(O::kCellX);
  const int64_t y = int64_t{o->U16(O::kBlockY)} * kBlockHeight + o->U16(O::kCellY);
  const int64_t z = o->U16(O::kHeight);
  const uint16_t frame = o->U16(O::kFrame);
  SetActorField(*k, GS::kActorBlockX, o->U16(O::kBlockX));
  SetActorField(*k, GS::kActorBlockY, o->U16(O::kBlockY));
  SetActorField(*k, GS::kActorX, x);
  SetActorField(*k, GS::kActorY, y);
  SetActorField(*k, GS::kActorZ, z);
  SetActorField(*k, GS::kActorFineX, x * 16);
  SetActorField(*k, GS::kActorFineY, y * 16);
  SetActorField(*k, GS::kActorFineZ, z * 16);
  // The two low bits of the frame give the facing in steps of two: frame 7 gives 3 * 2 = 6. The
  // pattern below keeps the full frame.
  SetActorField(*k, GS::kActorDirection, (frame & 3) * 2);
  SetActorField(*k, GS::kActorSpriteBase, o->U16(O::kPatternBase));
  SetActorField(*k, GS::kActorPattern, frame);
  SetActorField(*k, GS::kActorTileBank, o->U16(O::kChipBank));
  SetActorField(*k, GS::kActorFlags, o->U16(O::kAttributes));
  SetActorField(*k, GS::kActorNextLinked, kNoLink);
  SetActorField(*k, GS::kActorSpeed, 1);
  // A random start keeps objects made together from changing frames in step.
  SetActorField(*k, GS::kActorAnimCountdown, Random(kObjectAnimPeriod));
  SetActorField(*k, GS::kActorAnimPeriod, kObjectAnimPeriod);
}

void ScrCopyBattleObject(ScriptContext& ctx) {
  constexpr uint8_t kOp = 0x92;
  Begin(ctx);
  // This names a record of the snapshot, tested against the 128 slots; the destination is the next
  // battle record, as for 0x91, and is not claimed either.
  const uint8_t actor = ScrReadByte(ctx);
  if (!ActorIndexOk(ctx, kOp, actor)) return;
  const std::optional<uint32_t> k = BattleSprite(ctx, kOp);
  if (k) CopyFromBackup(*k, actor);
}

void ScrSkip3(ScriptContext& ctx) {
  ScrSkip(ctx, 3);
}

void ScrAddEnemyName(ScriptContext& ctx) {
  constexpr uint8_t kOp = 0x94;
  Begin(ctx);
  const uint16_t offset = ScrReadWord(ctx);
  const std::optional<std::span<const uint8_t>> text = ReadBattleText(ctx.block, offset);
  if (!text) {
    Damaged(ctx, kOp, "the name at " + Hex(offset) + " does not end inside the block");
    return;
  }
  // Names beyond the table's size are dropped without a report, but only after their text has
  // passed the check, so a damaged name counts as damage even when the table is full.
  if (EnemyGroupNameCount >= kEnemyGroupNames) return;
  EnemyGroupNames[EnemyGroupNameCount++].assign(text->begin(), text->end());
}

void ScrSetSpecialActor(ScriptContext& ctx) {
  constexpr uint8_t kOp = 0x97;
  Begin(ctx);
  const uint8_t slot_byte = ScrReadByte(ctx);
  const uint8_t name = ScrReadByte(ctx);
  const uint16_t behaviour = ScrReadWord(ctx);
  const std::optional<size_t> slot = Slot(ctx, kOp, slot_byte);
  if (!slot) return;
  const std::optional<uint32_t> body = BattleSprite(ctx, kOp);
  if (!body) return;
  BC& c = BattleChars[*slot];
  c.SetU16(BC::kIdWord, static_cast<uint16_t>(*slot | BC::kThirdSide));
  c.SetU16(BC::kBattleFlags, 0);
  c.SetU16(BC::kNameIndex, name);
  // This participant has no monster record, so its speed comes from slot 0. The value is read at
  // this moment; later changes to slot 0 are not followed.
  c.SetU16(BC::kSpeed, BattleChars[0].U16(BC::kSpeed));
  c.SetI32(BC::kActorLink, static_cast<int32_t>(*body));
  ++NextBattleSprite;
  c.SetU16(BC::kBehaviour, behaviour);
  c.SetU16(BC::kCharId, BC::kNone);
}

// Replaces the whole packed field, body height and size class together: 0x23 means height 2 and
// class 3. The slot needs a body by now, so this opcode follows the 0x90 or 0x97 that gave it one.
void ScrSetObjectField(ScriptContext& ctx) {
  constexpr uint8_t kOp = 0x98;
  Begin(ctx);
  const uint8_t slot_byte = ScrReadByte(ctx);
  const uint8_t size = ScrReadByte(ctx);
  const std::optional<size_t> slot = Slot(ctx, kOp, slot_byte);
  if (!slot) return;
  const std::optional<int32_t> body = Body(ctx, kOp, *slot);
  if (body) SetActorField(static_cast<uint32_t>(*body), GS::kActorSizeClass, size);
}

void ScrSetScriptedBattle(ScriptContext& ctx) {
  constexpr uint8_t kOp = 0x99;
  Begin(ctx);
  const uint8_t actor = ScrReadByte(ctx);
  if (!ActorIndexOk(ctx, kOp, actor)) return;
  CurrentState.SetU32(GS::kBattlePhase, kScriptedBattle);
  // Source and destination have the same index: the actor's record is put back to what the
  // snapshot holds, which undoes changes made to it since.
  CopyFromBackup(actor, actor);
}

// Mode 0 adds battle flags and mode 1 sets the behaviour; any other mode takes value as an
// ActorModeValue, and a value not in that list does nothing and is not reported.
void ScrSetActorMode(ScriptContext& ctx) {
  constexpr uint8_t kOp = 0x9A;
  Begin(ctx);
  const uint8_t slot_byte = ScrReadByte(ctx);
  const uint16_t mode = ScrReadWord(ctx);
  const uint16_t value = ScrReadWord(ctx);
  const std::optional<size_t> slot = Slot(ctx, kOp, slot_byte);
  if (!slot) return;
  BC& p = BattleChars[*slot];
  if (mode == kModeFlags) {
    ApplyFlagsMode(p, value);
    return;
  }
  if (mode == kModeBehaviour) {
    p.SetU16(BC::kBehaviour, value);
    return;
  }
  switch (value) {
    case kCastAura:
      StartScriptedCast(p, *slot, kCastingState, kAuraMagic);
      break;
    case kCastAura80:
      StartScriptedCast(p, *slot, kCastingState, kAuraMagic80);
      break;
    case kReflect:
      p.SetU32(BC::kStatus, p.U32(BC::kStatus) | BattleStatus::kReflect);
      break;
    case kCastQueued:
      StartQueuedCast(p, *slot, kQueuedMagic);
      break;
    case kCastQueued175:
      StartQueuedCast(p, *slot, kQueuedMagic175);
      break;
    case kOrbitingParts: {
      // Only the enemies in slots 6 and 7 have parts in the backup's records 8-15.
      if (*slot != kFirstEnemySlot && *slot != kFirstEnemySlot + 1) break;
      const std::optional<int32_t> body = Body(ctx, kOp, *slot);
      if (body) AddOrbitingParts(static_cast<uint32_t>(*body), *slot);
      break;
    }
    default:
      break;
  }
}

// These are plain assignments, so a repeated call stores the same handlers again. The entries for
// 0x95 and 0x96 are left as they are.
void InstallBattleSetupOpcodes() {
  ScriptOpTable[0x90] = ScrSetBattleActor;
  ScriptOpTable[0x91] = ScrSetBattleObject;
  ScriptOpTable[0x92] = ScrCopyBattleObject;
  ScriptOpTable[0x93] = ScrSkip3;
  ScriptOpTable[0x94] = ScrAddEnemyName;
  ScriptOpTable[0x97] = ScrSetSpecialActor;
  ScriptOpTable[0x98] = ScrSetObjectField;
  ScriptOpTable[0x99] = ScrSetScriptedBattle;
  ScriptOpTable[0x9A] = ScrSetActorMode;
}

// The base has to be set before the run, because the script's offsets count from the block's
// start. The result covers earlier reports too: unless ResetBattleDataDamage ran before this
// set-up, an old one makes it false.
bool RunBattleSetupScript(const BattleData& data) {
  SetScriptBase(data.Block());
  RunScript(data.SetupScript());
  if (ScriptRunStopped) ReportDamagedBattleData("the set-up script ended early");
  return !BattleDataDamaged();
}

}  // namespace zr3
