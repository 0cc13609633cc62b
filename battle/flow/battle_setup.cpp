/*
 * Turns the map's actor records and the saved member records into a battle, stage by stage.
 * BattleChars holds the fighters and the actor records hold their bodies; party slot i owns body
 * i, so both tables are indexed alike for the party. InitBattle fills both and runs the set-up
 * script. StartBattleActors then gives the occupied slots their first wait, move lists and
 * equipment effects, and relies on the speed classes InitBattle computed. The entrance reveals
 * enemy bodies that are still hidden, the message names them, and FormBattleParty floods routes
 * from the leader and walks everyone to a formation cell.
 */
#include "battle/flow/battle_setup.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "battle/actors/actor_animation.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/battle_field.h"
#include "battle/actors/participants.h"
#include "battle/battle_main.h"
#include "battle/combat/enemy_panels.h"
#include "battle/commands/command_party.h"
#include "battle/data/setup_opcodes.h"
#include "battle/flow/battle_messages.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "battle/grid/route_floods.h"
#include "battle/grid/step_timing.h"
#include "battle/magic/magic_tasks.h"
#include "battle/ui/battle_hud.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/actors/move_primitives.h"
#include "field/actors/sprite_loaders.h"
#include "field/map/map_blocks.h"
#include "field/view/frame_renderers.h"
#include "rules/item_table.h"
#include "rules/magic_table.h"
#include "rules/move_tables.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

// The four rows are one 3x3 block turned with the leader, its cells two apart. Slots 0-2 lie four
// cells ahead, 3-5 two ahead and 6-8 level with the leader; slot 7 is the leader's own cell in
// every row. Slot 0, for example, is ahead and to the left: (-4, 2) facing left, (-2, -4) facing
// up.
const std::array<std::array<FormationOffset, kFormationSlots>, 4> BattleFormation = {{
    {{{-4, 2}, {-4, 0}, {-4, -2}, {-2, 2}, {-2, 0}, {-2, -2}, {0, 2}, {0, 0}, {0, -2}}},
    {{{-2, -4}, {0, -4}, {2, -4}, {-2, -2}, {0, -2}, {2, -2}, {-2, 0}, {0, 0}, {2, 0}}},
    {{{4, -2}, {4, 0}, {4, 2}, {2, -2}, {2, 0}, {2, 2}, {0, -2}, {0, 0}, {0, 2}}},
    {{{2, 4}, {0, 4}, {-2, 4}, {2, 2}, {0, 2}, {-2, 2}, {2, 0}, {0, 0}, {-2, 0}}},
}};

namespace {

using BC = BattleChar;
using GS = GameState;

constexpr int32_t kPartyAnimPeriod = 14;
constexpr int32_t kBattleActorCount = 128;
constexpr uint32_t kLastBattleRecord = 121;
constexpr uint16_t kPartyBodyHeight = 3;

// Read as signed, so that a negative entry fails ValidMember instead of becoming a huge index.
int32_t PartyEntry(size_t slot) {
  return CurrentState.I32(GS::PartySlot(slot));
}

bool ValidMember(int32_t m) {
  return m >= 0 && m < static_cast<int32_t>(GS::kMemberCount);
}

// Keeps the low 16 bits, so sums wrap instead of saturating.
void SetU16(BattleChar& c, size_t field, uint32_t v) {
  c.SetU16(field, static_cast<uint16_t>(v));
}

// Stacks all party bodies on the leader's spot and hides them, then shows only the leader and the
// follower. The others stay hidden until FormBattleParty replaces their flags.
void PlacePartyBodies() {
  const int32_t block_x = ActorField(0, GS::kActorBlockX);
  const int32_t block_y = ActorField(0, GS::kActorBlockY);
  const int32_t x = ActorField(0, GS::kActorX);
  const int32_t y = ActorField(0, GS::kActorY);
  const int32_t z = ActorField(0, GS::kActorZ);
  for (uint32_t i = 0; i < kPartyBattleSlots; ++i) {
    SetActorField(i, GS::kActorBlockX, block_x);
    SetActorField(i, GS::kActorBlockY, block_y);
    SetActorField(i, GS::kActorX, x);
    SetActorField(i, GS::kActorY, y);
    SetActorField(i, GS::kActorZ, z);
    // Fine coordinates count sixteenths of a unit: x = 100 gives 1600. OnCell compares against the
    // same scale, so the two must change together.
    SetActorField(i, GS::kActorFineX, int64_t{x} * 16);
    SetActorField(i, GS::kActorFineY, int64_t{y} * 16);
    SetActorField(i, GS::kActorFineZ, int64_t{z} * 16);
    // A negative link ends the chain of body parts that TintBody follows.
    SetActorField(i, GS::kActorNextLinked, -1);
    SetActorField(i, GS::kActorFlags, ActorField(i, GS::kActorFlags) | ActorFlag::kDisabled);
    SetActorField(i, GS::kActorSpeed, 1);
    SetActorField(i, GS::kActorAnimPeriod, kPartyAnimPeriod);
    // Different countdowns keep the bodies from animating in step: slot 0 starts at 0, slot 1 at 1
    // and so on.
    SetActorField(i, GS::kActorAnimCountdown, i % kPartyAnimPeriod);
  }
  // The follower index comes from the game state and may name no record; such values are ignored.
  const auto show = [](int32_t k) {
    if (k < 0 || k >= static_cast<int32_t>(GS::kActorSlots)) return;
    const auto a = static_cast<uint32_t>(k);
    SetActorField(a, GS::kActorFlags,
                  (ActorField(a, GS::kActorFlags) & ~ActorFlag::kDisabled) | ActorFlag::kNoSliding);
  };
  show(0);
  show(CurrentState.I32(GS::kFollower));
}

// Copies each member's whole record, then resets what belongs to a single battle: orders, targets,
// state and waits. A slot without a valid member is skipped and stays as ClearBattleChars left it.
void CopyPartyIntoSlots() {
  for (size_t i = 0; i < kPartyBattleSlots; ++i) {
    const int32_t m = PartyEntry(i);
    if (!ValidMember(m)) continue;
    BattleChar& c = BattleChars[i];
    c = CurrentState.MemberRecord(static_cast<size_t>(m));
    // The record's slot and side bits are the battle's to give.
    SetU16(c, BC::kIdWord, (c.U16(BC::kIdWord) & BC::kDrawnAsMonster) | i | BC::kPartySide);
    SetU16(c, BC::kBodyHeight, kPartyBodyHeight);
    // Links the fighter to the body of the same index, which PlacePartyBodies has set up.
    c.SetI32(BC::kActorLink, static_cast<int32_t>(i));
    SetU16(c, BC::kCharId, static_cast<uint32_t>(m));
    SetU16(c, BC::kBattleFlags, 0);
    SetU16(c, BC::kControl, 0);
    SetU16(c, BC::kStateFrame, 0);
    SetU16(c, BC::kWait, 0);
    // Slot 0 is a real target, so "no target" needs its own value rather than zero.
    SetU16(c, BC::kTarget, BC::kNone);
    SetU16(c, BC::kSavedTarget, BC::kNone);
    SetU16(c, BC::kCommandTarget, BC::kNone);
    c.SetU8(BC::kState, 0);
    c.SetU8(BC::kNextState, 0);
    SetU16(c, BC::kCommand, 0);
    SetU16(c, BC::kMove, 0);
    SetU16(c, BC::kSavedMove, 0);
    SetU16(c, BC::kCommandParam, 0);
  }
}

}  // namespace

// Nothing has been changed when the position record is missing, but a failing set-up script
// returns false after the origin, the renderer, the bodies and BattleChars have been replaced.
bool InitBattle(const BattleData& data) {
  const std::optional<BattlePosition> p = data.Position(CurrentState.U32(GS::kBattlePosition));
  if (!p) {
    ReportDamagedBattleData("its position record " +
                            std::to_string(CurrentState.U32(GS::kBattlePosition)) +
                            " is not in the block");
    return false;
  }
  // Dividing and multiplying again rounds the leader's position down to the start of its map
  // block; the record's offset is counted from there, wherever in the block the leader stands.
  BattleOriginX = ActorField(0, GS::kActorX) / kBlockWidth * kBlockWidth + p->field_x;
  BattleOriginY = ActorField(0, GS::kActorY) / kBlockHeight * kBlockHeight + p->field_y;
  BattleOrigin = {BattleOriginX, BattleOriginY};
  DropItem = p->drop_item;
  DropChance = p->drop_chance;
  ChipBankListOffset = p->chip_banks;
  ChipSetListOffset = p->chip_sets;

  ResetBattleCounters();
  CurrentState.SetU32(GS::kBattlePhase, 5);
  RenderCallback = RenderBattle;
  CurrentState.SetU32(GS::kActorCount, kBattleActorCount);
  PlacePartyBodies();
  // Hides and unlinks the remaining battle bodies, so that none left over from the map shows. This
  // has to precede the set-up script, whose work it would otherwise undo.
  for (uint32_t k = kFirstEnemySlot; k <= kLastBattleRecord; ++k) {
    SetActorField(k, GS::kActorFlags, ActorFlag::kDisabled);
    SetActorField(k, GS::kActorNextLinked, -1);
  }
  // The order matters: clearing after the copy would wipe the party, and the bonuses are added to
  // the stats just copied.
  ClearBattleChars();
  CopyPartyIntoSlots();
  ApplyEquipmentBonuses();
  ResetMagicEffectTasks();
  if (!RunBattleSetupScript(data)) return false;
  SetBattleZones(BattleDirection);
  ComputeSpeedClasses();
  ClearCommandMemory();
  InitBattleHud();
  HideBattleHud();
  return true;
}

// Adds to the stats in place, so it must run once per fresh copy of the member records; a second
// call would count the equipment twice.
void ApplyEquipmentBonuses() {
  // Same order as the item record's stats array, which is indexed with the same k.
  static constexpr size_t kStats[] = {BC::kAttack, BC::kDefence,    BC::kLuck,
                                      BC::kSpeed,  BC::kMagicPower, BC::kMagicDefence};
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    BattleChar& c = BattleChars[s];
    if (!IsOccupied(c)) continue;
    const int32_t m = PartyEntry(c.U16(BC::kIdWord) & BC::kSlotBits);
    if (!ValidMember(m)) continue;
    for (size_t e = 0; e < GS::kEquipSlotCount; ++e) {
      const ItemRecord& item =
          GetItemData(CurrentState.U16(GS::EquipSlot(e, static_cast<size_t>(m))));
      for (size_t k = 0; k < std::size(kStats); ++k) {
        // A negative bonus would work through the 16-bit wrap: 20 and -5 give 20 + 65531 = 65551,
        // stored as 15.
        SetU16(c, kStats[k], c.U16(kStats[k]) + static_cast<uint16_t>(item.stats[k]));
      }
    }
  }
}

namespace {

// Equipment effects by item id: the equipment slot (0-3), then what the item gives.
enum class Effect { OnHit, SelfCast, Status, ElementClass, Resistance };
struct EquipEffect {
  size_t slot;
  uint16_t item;
  Effect effect;
  uint32_t value;
};
// An item counts only in the slot given here: 156 gives its status in slot 1 and nothing
// elsewhere. The value's meaning depends on the effect: a move number, status bits, a class, or a
// resistance number from 1.
constexpr EquipEffect kEquipEffects[] = {
    {0, 17, Effect::OnHit, 196},       {0, 18, Effect::OnHit, 203},
    {0, 126, Effect::OnHit, 203},      {0, 136, Effect::OnHit, 203},
    {0, 227, Effect::OnHit, 203},      {0, 220, Effect::OnHit, 201},
    {0, 221, Effect::OnHit, 207},      {0, 430, Effect::OnHit, 207},
    {0, 222, Effect::OnHit, 202},      {0, 431, Effect::OnHit, 202},
    {0, 223, Effect::OnHit, 204},      {0, 228, Effect::OnHit, 204},
    {0, 225, Effect::OnHit, 205},      {0, 226, Effect::OnHit, 209},
    {0, 230, Effect::OnHit, 206},      {0, 432, Effect::OnHit, 206},
    {0, 231, Effect::OnHit, 210},      {0, 232, Effect::OnHit, 208},
    {0, 433, Effect::OnHit, 208},      {1, 156, Effect::Status, 0x0200},
    {1, 235, Effect::SelfCast, 99},    {1, 435, Effect::SelfCast, 99},
    {1, 236, Effect::ElementClass, 1}, {1, 436, Effect::ElementClass, 1},
    {1, 237, Effect::ElementClass, 2}, {1, 437, Effect::ElementClass, 2},
    {1, 238, Effect::ElementClass, 3}, {1, 438, Effect::ElementClass, 3},
    {1, 239, Effect::ElementClass, 4}, {1, 439, Effect::ElementClass, 4},
    {3, 275, Effect::Status, 0x4000},  {3, 285, Effect::Resistance, 3},
};

struct StoneEffect {
  uint32_t stone;
  Effect effect;
  uint32_t value;
};
// Matched against each of a member's gem slots; the position of the gem does not matter.
constexpr StoneEffect kStoneEffects[] = {
    {182, Effect::Resistance, 2},  {184, Effect::Resistance, 1},  {196, Effect::Resistance, 3},
    {194, Effect::Resistance, 4},  {190, Effect::Resistance, 5},  {193, Effect::Resistance, 6},
    {189, Effect::Status, 0x0020}, {191, Effect::Status, 0x0100}, {199, Effect::Status, 0x0400},
};

// Resistance n sets bit 16 + n - 1 of the element mask, so resistance 3 sets bit 18 (0x40000).
constexpr uint32_t kFirstResistanceBit = 16;
constexpr int32_t kHiddenMove = 145;
constexpr size_t kSkillListSize = 32;
constexpr size_t kSkillListDisplaySize = 128;
constexpr uint16_t kDeadPattern = 20;
constexpr uint8_t kDyingState = 10;
constexpr uint32_t kStartingWait = 48;

// Status bits and resistances accumulate over several items. Moves and the element class are
// overwritten, so the last match in table order wins.
void Give(BattleChar& c, Effect effect, uint32_t value) {
  switch (effect) {
    case Effect::OnHit:
      c.SetU8(BC::kMoves, static_cast<uint8_t>(value));
      break;
    case Effect::SelfCast:
      c.SetU8(BC::kMoves + 1, static_cast<uint8_t>(value));
      break;
    case Effect::Status:
      c.SetU32(BC::kStatus, c.U32(BC::kStatus) | value);
      break;
    case Effect::ElementClass:
      c.SetU8(BC::kElementClass, static_cast<uint8_t>(value));
      break;
    case Effect::Resistance:
      c.SetU32(BC::kElementMask, c.U32(BC::kElementMask) | 1u << (kFirstResistanceBit + value - 1));
      break;
  }
}

// Looks up the worn equipment, then the gems. The move bytes are cleared before the member check,
// so a slot without a valid member ends up with none.
void GiveEquipmentEffects(BattleChar& c, int32_t m) {
  for (size_t k = 0; k < 4; ++k) c.SetU8(BC::kMoves + k, 0);
  if (!ValidMember(m)) return;
  for (const EquipEffect& e : kEquipEffects) {
    if (CurrentState.U16(GS::EquipSlot(e.slot, static_cast<size_t>(m))) == e.item) {
      Give(c, e.effect, e.value);
    }
  }
  // Only members below kGemHolders have gem slots; a higher index must not reach GemSlot.
  if (m >= static_cast<int32_t>(GS::kGemHolders)) return;
  for (size_t k = 0; k < GS::kGemSlotCount; ++k) {
    const uint32_t stone = CurrentState.U32(GS::GemSlot(static_cast<size_t>(m), k));
    for (const StoneEffect& e : kStoneEffects) {
      if (e.stone == stone) Give(c, e.effect, e.value);
    }
  }
}

// Puts a fighter into its neutral state with a first wait, then overrides that state if it enters
// the battle with no HP. The override must stay last, since the resets above it would erase it.
void StartActor(BattleChar& c) {
  SetU16(c, BC::kControl,
         c.U16(BC::kControl) | BattleControl::kActsAlone | BattleControl::kAutomatic);
  c.SetU8(BC::kState, 0);
  c.SetU8(BC::kNextState, 0);
  SetU16(c, BC::kCommand, 0);
  SetU16(c, BC::kTarget, BC::kNone);
  SetU16(c, BC::kSavedTarget, BC::kNone);
  SetU16(c, BC::kCommandTarget, BC::kNone);
  SetU16(c, BC::kMove, 0);
  SetU16(c, BC::kSavedMove, 0);
  SetU16(c, BC::kCommandParam, 0);
  SetU16(c, BC::kStateFrame, 0);
  // The random part spreads the first turns. Adding 1 keeps the argument above zero for speed
  // class 0.
  SetU16(c, BC::kWait, kStartingWait + Random(c.U8(BC::kSpeedClass) + 1u));
  const int32_t body = BodyOf(c);
  if (body != BC::kNoBody) {
    const auto k = static_cast<uint32_t>(body);
    // The work field +0x24 is the body's animation counter in battle; on the map it counted
    // arrivals.
    SetActorField(k, GS::kActorArrivals, 0);
    SetActorField(k, GS::kActorAnimCountdown,
                  StartingAnimPhase(ActorField(k, GS::kActorAnimPeriod)));
  }
  // A fallen fighter starts in the dying state, already flagged dead, and its body lies in the
  // dead pattern without blocking others.
  if (c.U32(BC::kHp) != 0) return;
  SetActorState(c, kDyingState);
  SetU16(c, BC::kBattleFlags, c.U16(BC::kBattleFlags) | BattleFlag::kDead | BattleFlag::kDying);
  if (body != BC::kNoBody) {
    const auto k = static_cast<uint32_t>(body);
    SetActorField(k, GS::kActorFlags, ActorField(k, GS::kActorFlags) | kBodyIgnoresCollisions);
    SetActorField(k, GS::kActorPattern, kDeadPattern);
  }
}

}  // namespace

// Fighters of the third side are left out and keep what the set-up gave them. Move lists and
// equipment effects are for the party alone.
void StartBattleActors() {
  for (BattleChar& c : BattleChars) {
    if (IsOccupied(c) && (c.U16(BC::kIdWord) & BC::kThirdSide) == 0) StartActor(c);
  }
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    const int32_t m = PartyEntry(s);
    if (ValidMember(m)) BuildBattleSkillList(m);
  }
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (IsOccupied(BattleChars[s])) GiveEquipmentEffects(BattleChars[s], PartyEntry(s));
  }
}

// Gathers candidate moves, then keeps those that the member's level allows and that work in
// battle. The sources differ: members from kGemHolders up have their own moves, the others take
// theirs from gems, and both add level moves. Duplicates are not removed.
void BuildBattleSkillList(int32_t member) {
  if (!ValidMember(member)) return;
  const auto m = static_cast<size_t>(member);
  const size_t list = GS::kSkillLists + kSkillListSize * m;
  // Clearing first leaves zeros behind the last move, so a shorter list keeps nothing of an
  // earlier one.
  std::memset(CurrentState.Bytes() + list, 0, kSkillListSize);
  std::memset(CurrentState.Bytes() + GS::kMoveListWork, 0, kSkillListDisplaySize);
  std::vector<int32_t> candidates;
  if (m >= GS::kGemHolders) {
    for (int32_t move : OwnMoves(member)) {
      if (move != kHiddenMove || CurrentState.U32(GS::kExtraMoves) != 0) candidates.push_back(move);
    }
  } else if (CurrentState.U32(GS::kMoveRestriction) != 2) {
    for (size_t k = 0; k < GS::kGemSlotCount; ++k) {
      const uint32_t stone = CurrentState.U32(GS::GemSlot(m, k));
      if (stone == 0) continue;
      for (int32_t move : GemMoves(static_cast<int32_t>(stone))) candidates.push_back(move);
    }
  }
  // Added last, so these are the first to drop out when the 32 places run short.
  for (int32_t move : LevelMoves(member)) candidates.push_back(move);
  const int32_t level = CurrentState.U16(GS::Member(m) + BC::kLevel);
  size_t n = 0;
  for (int32_t move : candidates) {
    // Zero means no move. Once 32 moves are stored, the remaining candidates are passed over,
    // which keeps the writes inside this member's list.
    if (move == 0 || n == kSkillListSize) continue;
    const MagicRecord& r = GetMagicData(move);
    if (r.level > level || (r.flags & kMagicBattleMove) == 0) continue;
    CurrentState.SetU8(list + n++, static_cast<uint8_t>(move));
  }
}

namespace {

constexpr uint32_t kEntranceRecord = 31;
constexpr int32_t kEntranceChipBank = 0x290;
constexpr int32_t kEntrancePatternBase = 0x600;
// The timing of one entrance: the effect plays in frames 0-31 and the body shows from frame 28, so
// the two overlap for four frames.
constexpr int kEntranceFrames = 56;
constexpr int kEntranceShownFrom = 28;
constexpr int kEntranceEffectFrames = 32;
constexpr uint32_t kEffectPartAttribute = 0x400;
constexpr int32_t kTintedEntrance = 0x20;
constexpr int32_t kPlainEntrance = 0x4008;
constexpr uint32_t kTintedIndex = 7;
constexpr uint32_t kNoMenuTick = 0xFFFFFFFF;
constexpr uint32_t kWideLeft = 4;
constexpr uint32_t kWideRight = 5;
constexpr int32_t kEnemyAnimPeriod = 14;

bool IsHidden(uint32_t k) {
  return (ActorField(k, GS::kActorFlags) & ActorFlag::kDisabled) != 0;
}

// Tints a body and the parts linked to it, except parts with the effect attribute. The guard ends
// the walk even if the links form a ring.
void TintBody(uint32_t body, int32_t tint) {
  uint32_t k = body;
  for (size_t guard = 0; guard < GS::kActorSlots; ++guard) {
    if ((ActorField(k, GS::kActorFlags) & kEffectPartAttribute) == 0) {
      SetActorField(k, GS::kActorDrawVariant, tint);
    }
    const int32_t next = ActorField(k, GS::kActorNextLinked);
    if (next < 0 || next >= static_cast<int32_t>(GS::kActorSlots)) return;
    k = static_cast<uint32_t>(next);
  }
}

// Plays the effect over one hidden body and blends the body in; it returns only after all 56
// frames have run.
void EnterEnemy(BattleChar& c, uint32_t body) {
  const uint32_t e = kEntranceRecord;
  for (size_t f : {GS::kActorBlockX, GS::kActorBlockY, GS::kActorX, GS::kActorY, GS::kActorFineX,
                   GS::kActorFineY, GS::kActorFineZ}) {
    SetActorField(e, f, ActorField(body, f));
  }
  // The two wide classes are drawn off centre, so the effect moves by 8 fine units, half a whole
  // unit.
  const uint32_t size_class = BodySizeClass(body);
  if (size_class == kWideLeft)
    SetActorField(e, GS::kActorFineX, ActorField(e, GS::kActorFineX) - 8);
  if (size_class == kWideRight)
    SetActorField(e, GS::kActorFineX, ActorField(e, GS::kActorFineX) + 8);
  SetActorField(e, GS::kActorPattern, 0);
  SetActorField(e, GS::kActorFlags, 0);
  const bool tinted = (c.U16(BC::kBattleFlags) & BattleFlag::kTinted) != 0;
  for (int f = 0; f < kEntranceFrames; ++f) {
    // Four patterns of eight frames each: frames 0-7 show pattern 0 and frames 24-31 pattern 3.
    if (f < kEntranceEffectFrames) SetActorField(e, GS::kActorPattern, f / 8);
    if (f == kEntranceEffectFrames) SetActorField(e, GS::kActorFlags, ActorFlag::kDisabled);
    if (f >= kEntranceShownFrom) {
      SetActorField(body, GS::kActorFlags,
                    ActorField(body, GS::kActorFlags) & ~ActorFlag::kDisabled);
      // The tint rises one step every four frames, from (28 - 24) / 4 = 1 to (55 - 24) / 4 = 7. A
      // plain enemy thus runs from 0x4009 to 0x400F, a tinted one from 0x21 to 0x27.
      TintBody(body, (f - 24) / 4 + (tinted ? kTintedEntrance : kPlainEntrance));
    }
    PollFrameSkipKeys();
    FrameStep(0);
  }
  // Index 7 is the step the blend ended on, so a tinted enemy keeps its last shade; a plain one
  // returns to normal drawing.
  if (tinted) {
    c.SetU32(BC::kTintIndex, kTintedIndex);
  } else {
    SetActorField(body, GS::kActorDrawVariant, 0);
  }
  TintStatusSprites();
}

}  // namespace

// Enemies enter one after another because they share a single effect record: three hidden ones
// take 168 frames. An enemy whose body already shows only has its panel refreshed.
void ShowEnemiesEntering() {
  const uint32_t e = kEntranceRecord;
  SetActorField(e, GS::kActorTileBank, kEntranceChipBank);
  SetActorField(e, GS::kActorSpriteBase, kEntrancePatternBase);
  SetActorField(e, GS::kActorDrawVariant, 0);
  CurrentState.SetU32(GS::kMenuTick, kNoMenuTick);
  StartFrameWait(0);
  for (size_t s = kFirstEnemySlot; s <= kLastEnemySlot; ++s) {
    BattleChar& c = BattleChars[s];
    if (!IsOccupied(c) || (c.U16(BC::kIdWord) & BC::kThirdSide) != 0) continue;
    RefreshEnemyPanel(c, true);
    const int32_t body = BodyOf(c);
    if (body == BC::kNoBody || !IsHidden(static_cast<uint32_t>(body))) continue;
    EnterEnemy(c, static_cast<uint32_t>(body));
    // Set after the entrance, whose frames may have run the counter, and offset by slot so that
    // the enemies do not move in unison.
    SetActorField(static_cast<uint32_t>(body), GS::kActorAnimCountdown,
                  static_cast<int64_t>(s - kFirstEnemySlot) % kEnemyAnimPeriod);
  }
}

namespace {
const SjisLiteral kAppearOne("%$14%sが現れた。");
const SjisLiteral kAppearTwo("%$14%s\x01%$14%sが現れた。");
const SjisLiteral kAppearThree("%$14%s\x01%$14%s\x01%$14%sが現れた。");
// The packed text must outlive the box.
std::array<uint8_t, 512> AppearText;

// Two frames, one timer unit apart.
void DrawFramesWithUnitWait() {
  DrawBattleFrames(1, false);
  StartTimerC(1);
  WaitTimerC();
  DrawBattleFrames(1, false);
}
}  // namespace

// Announces the non-empty group names in one box, or shows nothing if there are none. The
// arguments point into EnemyGroupNames, which must stay unchanged until PackText has run.
void ShowEnemiesAppearMessage() {
  std::vector<TextArg> names;
  for (size_t i = 0; i < EnemyGroupNameCount && i < kEnemyGroupNames; ++i) {
    if (!EnemyGroupNames[i].empty()) names.push_back(StringArg(EnemyGroupNames[i].c_str()));
  }
  if (names.empty()) return;
  // The format has to hold as many %s as there are names; three or more names use the last one.
  const SjisLiteral& format = names.size() == 1   ? kAppearOne
                              : names.size() == 2 ? kAppearTwo
                                                  : kAppearThree;
  const PackedText text = PackText(AppearText.data(), AppearText.size(), format.bytes(),
                                   names.data(), static_cast<uint32_t>(names.size()));
  DrawFramesWithUnitWait();
  // DrawFramesWithUnitWait uses the same timer, so it has to finish before the message's 180 units
  // are set. A key ends the wait early.
  StartTimerC(180);
  OpenBattleMessage(208, 128, 24, static_cast<int>(names.size()), text, false);
  ResetInputRepeat();
  WaitTimerCOrKey();
  CloseWindow(&BattleMsgBox);
  DrawFramesWithUnitWait();
  StartTimerC(20);
  WaitTimerCPresent();
}

namespace {

// Meaningful only after FloodRouteFrom has marked the work cells; a cell off the field counts as
// not reached.
bool Reached(FieldCell c) {
  const int32_t index = FieldIndexOf(c);
  return index >= 0 && (WorkCell(index) & kWorkReached) != 0;
}

FieldCell FormationCellOf(FieldCell leader, uint32_t d, uint32_t slot) {
  const FormationOffset o = BattleFormation[d][slot];
  return {leader.x + o.dx, leader.y + o.dy};
}

// Directions count eight ways and facings four, so facing 3 is direction 6.
void FaceFormation(uint32_t k, uint32_t d) {
  SetActorDirection(k, 2 * d);
  SetActorFacing(k, d);
}

// The fine position must match too, so a member that has entered the cell but is still between
// cells goes on walking. With origin 40, cell 5 needs fine x (5 + 40) * 16 = 720.
bool OnCell(uint32_t k, FieldCell c) {
  return BodyCell(k) == c &&
         ActorField(k, GS::kActorFineX) == (int64_t{c.x} + BattleOriginX) * 16 &&
         ActorField(k, GS::kActorFineY) == (int64_t{c.y} + BattleOriginY) * 16;
}

}  // namespace

// Chooses a cell for each member first and moves bodies only when everyone has one. It also
// returns true if the walk was cut short.
bool FormBattleParty() {
  // Halving turns eight directions into four facings; a diagonal falls to the lower one, as 5 / 2
  // = 2.
  const uint32_t d = (static_cast<uint32_t>(ActorField(0, GS::kActorDirection)) / 2) & 3;
  const FieldCell leader = BodyCell(0);
  RouteContext ctx;
  // Flooding from the leader's cell limits the choice to cells that can be walked to from there,
  // not merely cells that are free.
  InitRouteSearch(ctx, BattleChars[0], leader.x, leader.y);
  FloodRouteFrom(ctx);

  StartFrameWait(0);
  std::array<bool, kFormationSlots> taken{};
  std::array<FieldCell, kPartyBattleSlots> goal{};
  std::array<bool, kPartyBattleSlots> placed{};
  for (size_t i = 0; i < kPartyBattleSlots; ++i) {
    BattleChar& c = BattleChars[i];
    if (!IsOccupied(c)) {
      // Empty slots count as placed, or they would make the check below fail.
      placed[i] = true;
      continue;
    }
    const int32_t m = PartyEntry(i);
    // Without a valid member there is no preferred cell; the out-of-range value sends the slot to
    // the second pass.
    const uint32_t s = ValidMember(m) ? CurrentState.U16(GS::FormationCell(static_cast<size_t>(m)))
                                      : kFormationSlots;
    if (s >= kFormationSlots) continue;
    const FieldCell cell = FormationCellOf(leader, d, s);
    if (!Reached(cell)) continue;
    placed[i] = taken[s] = true;
    goal[i] = cell;
  }
  for (size_t i = 0; i < kPartyBattleSlots; ++i) {
    if (placed[i]) continue;
    // Searches from slot 8 down, so the row level with the leader fills before the cells ahead.
    for (int32_t s = kFormationSlots - 1; s >= 0; --s) {
      const FieldCell cell = FormationCellOf(leader, d, static_cast<uint32_t>(s));
      if (taken[static_cast<size_t>(s)] || !Reached(cell)) continue;
      placed[i] = taken[static_cast<size_t>(s)] = true;
      goal[i] = cell;
      break;
    }
  }
  for (size_t i = 0; i < kPartyBattleSlots; ++i) {
    if (!placed[i]) return false;
    BattleChar& c = BattleChars[i];
    SetU16(c, BC::kIdWord, c.U16(BC::kIdWord) | BC::kPlacedInFormation);
  }
  for (uint32_t i = 0; i < kPartyBattleSlots; ++i) {
    if (!IsOccupied(BattleChars[i])) continue;
    // Replaces the whole flag word, so the hiding and other flags set earlier last only if they
    // are part of this value.
    SetActorField(i, GS::kActorFlags, 0x31);
    SetActorField(i, GS::kActorPattern, 0);
    // Each slot has its own stretch of graphics: slot 2 uses bank 128 and sprite base 16 + 256 =
    // 272.
    SetActorField(i, GS::kActorTileBank, 64 * i);
    SetActorField(i, GS::kActorSpriteBase, 16 + 128 * i);
  }

  std::array<bool, kPartyBattleSlots> done{};
  for (size_t i = 0; i < kPartyBattleSlots; ++i) done[i] = !IsOccupied(BattleChars[i]);
  // Each pass is one frame in which every unfinished member takes at most one step. The cap ends
  // the walk when somebody is kept from arriving.
  for (int frame = 0; frame < kFormationWalkFrameCap; ++frame) {
    if (std::all_of(done.begin(), done.end(), [](bool b) { return b; })) break;
    for (uint32_t i = 0; i < kPartyBattleSlots; ++i) {
      if (done[i]) {
        // Members already in place keep animating while the others walk.
        if (IsOccupied(BattleChars[i])) StepActorAnim(i);
        continue;
      }
      if (OnCell(i, goal[i])) {
        FaceFormation(i, d);
        done[i] = true;
        continue;
      }
      const uint32_t dir = StepTowards(BattleChars[i], goal[i].x, goal[i].y);
      // With no way on, the member counts as done where it stands, so it cannot hold up the rest.
      if (dir >= kNoDirection) {
        FaceFormation(i, d);
        done[i] = true;
        continue;
      }
      ActorStep(i, GetActorCollisionMask(i), dir);
    }
    FrameStep(0);
    ReadRepeatedInput(0, nullptr, nullptr);
    PollFrameSkipKeys();
  }
  for (uint32_t i = 0; i < kPartyBattleSlots; ++i) {
    if (!IsOccupied(BattleChars[i])) continue;
    // Members stopped by the cap have not been turned yet.
    if (!done[i]) FaceFormation(i, d);
    // Applies to fallen members as well, whose bodies StartActor had taken out of collisions.
    SetActorField(i, GS::kActorFlags, ActorField(i, GS::kActorFlags) & ~kBodyIgnoresCollisions);
    SetActorField(i, GS::kActorAnimCountdown, i % kPartyAnimPeriod);
  }
  return true;
}

}  // namespace zr3
