// The creature summoned into battle slot 14 (25 to 30), the double of battle slot 15 (145, 146)
// and the warps that move a battler to a free cell nearby (99, 100).
#include <algorithm>
#include <array>
#include <cmath>

#include "battle/actors/battle_field.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "battle/grid/route_floods.h"
#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/effect_steps.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/routines/attack_common.h"
#include "battle/magic/routines/cast_common.h"
#include "battle/magic/routines/magic_routines.h"
#include "battle/magic/routines/support_steps.h"
#include "engine/random.h"
#include "field/actors/actors.h"
#include "field/actors/route_search.h"
#include "field/view/display_list.h"
#include "rules/curve_paths.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

using namespace support;

namespace {

namespace F = EffectField;
using BC = BattleChar;
using GS = GameState;

// Fine position units per cell: cell 45 starts at fine 720.
constexpr int32_t kFine = 16;
constexpr int32_t kSummonBank = 608;
constexpr int32_t kSummonPatterns = 1344;
constexpr int32_t kSummonAttributes = kSpriteShadow | kSpriteHidden;
constexpr int32_t kStandingHeight = 16;
// Height offsets of the hovering summon. SummonStays takes entry (n / 8) % 8 with n growing by 2,
// so each entry lasts four updates and the whole wave thirty-two.
constexpr std::array<int32_t, 8> kHover = {0, 1, 2, 3, 4, 3, 2, 1};
constexpr uint16_t kSummonId = 0x2000 | BC::kPartySide | kSummonSlot;
constexpr uint16_t kDoubleId = BC::kPartySide | kDoubleSlot;
constexpr uint16_t kSharedHp = BattleFlag::kSharesHp | 0x0100;
constexpr int32_t kDoubleAttributes = 0x441;
constexpr std::array<int32_t, 2> kAfterimageTints = {18, 20};
constexpr uint8_t kReadyState = 2;
constexpr uint8_t kPlacedState = 37;
constexpr int32_t kPlacedPose = 14;
constexpr int32_t kOwnPictures = 16;
constexpr uint32_t kNoDirection = 8;

// The percentage is taken first, truncating, then the flat part is added: Scaled(33, 105, 20) is
// 3465 / 100 = 34, plus 20 = 54.
int32_t Scaled(uint16_t value, int32_t percent, int32_t plus = 0) {
  return value * percent / 100 + plus;
}

void SetStat(BattleChar& who, size_t field, int32_t value) {
  who.SetU16(field, static_cast<uint16_t>(value));
}

void CopyU16(BattleChar& to, const BattleChar& from, std::initializer_list<size_t> fields) {
  for (size_t field : fields) to.SetU16(field, from.U16(field));
}

// What the summon and the double share: a fresh record ready to act at once.
void ReadyRecord(BattleChar& who, uint16_t id_word, int32_t body) {
  who.SetU16(BC::kIdWord, id_word);
  who.SetU16(BC::kControl, who.U16(BC::kControl) | 5);
  who.SetU16(BC::kCharId, 0);
  who.SetU16(BC::kStateFrame, 1);
  who.SetU16(BC::kWait, 60);
  who.SetU16(BC::kTarget, BC::kNone);
  who.SetU16(BC::kSavedTarget, BC::kNone);
  who.SetU8(BC::kState, 0);
  who.SetU8(BC::kNextState, 0);
  who.SetI32(BC::kActorLink, body);
}

// The caster's destination cell, relative to the battle field. The picker gives a cell of the
// field, but a cast no picker preceded (automatic tactics) reads whatever the member's record
// holds, and that record comes from a save file: the cell is held inside the field.
FieldCell DestinationOf(const BattleChar& caster) {
  // The word packs x in bits 8 to 15 and y in bits 0 to 7: 0x0507 is x 5, y 7. Masked bytes cannot
  // be negative, so the upper bound is enough below.
  const uint32_t cell = caster.U32(BC::kMagicCell);
  const auto x = static_cast<int32_t>((cell >> 8) & 0xFF);
  const auto y = static_cast<int32_t>(cell & 0xFF);
  return {std::min(x, kRouteColumns - 1), std::min(y, kRouteRows - 1)};
}

// Works from the caster's maximum values, not the current ones: a caster with 120 of 301 HP gives
// a summon with 150 of 150. The record is replaced whole first, so nothing of an earlier occupant
// of the slot remains.
void BuildSummon(BattleChar& summon, const BattleChar& caster, int32_t magic) {
  summon = BattleChar();
  summon.SetU16(BC::kBattleFlags, caster.U16(BC::kBattleFlags));
  summon.SetU32(BC::kHp, caster.U32(BC::kMaxHp) / 2);
  summon.SetU32(BC::kMaxHp, caster.U32(BC::kMaxHp) / 2);
  summon.SetU32(BC::kMp, caster.U32(BC::kMaxMp));
  summon.SetU32(BC::kMaxMp, caster.U32(BC::kMaxMp));
  CopyU16(summon, caster,
          {BC::kNameIndex, BC::kLevel, BC::kLuck, BC::kSpeed, BC::kMagicPower, BC::kMagicDefence});
  SetStat(summon, BC::kAttack, Scaled(caster.U16(BC::kAttack), 110));
  SetStat(summon, BC::kDefence, Scaled(caster.U16(BC::kDefence), 90));
  summon.SetU32(BC::kExp, caster.U32(BC::kExp));
  // For magics 25 to 30 this is 1 to 6, and the first move below follows from it: magic 27 gives
  // element 3 and move 4 * 3 - 3 = 9.
  const int32_t element = magic - 24;
  summon.SetU8(BC::kElementClass, static_cast<uint8_t>(element));
  summon.SetU8(BC::kTactics, 6);
  summon.SetU16(BC::kKind, kSummonKind);
  summon.SetU8(BC::kMoves, static_cast<uint8_t>(4 * element - 3));
  summon.SetU8(BC::kMoves + 1, 99);
  summon.SetU8(BC::kSpeedClass, caster.U8(BC::kSpeedClass));
  ReadyRecord(summon, kSummonId, static_cast<int32_t>(kSummonSlot));
}

// The caster's body serves as template, so the fields that differ must be written after the copy.
// The body starts hidden and stays so until SummonStays clears that bit at frame 160.
void PlaceSummonBody(const BattleChar& caster) {
  const auto record = static_cast<int32_t>(kSummonSlot);
  InitSpriteFromTemplate(record, BodyOf(caster));
  SetSpriteField(record, F::kAttributes, kSummonAttributes);
  SetSpriteField(record, F::kChipBank, kSummonBank);
  SetSpriteField(record, F::kPatternBase, kSummonPatterns);
  SetSpriteField(record, F::kFrame, SpriteField(record, F::kFacing) / 2);
  SetSpriteField(record, F::kLink, kNoSprite);
  const FieldCell cell = DestinationOf(caster);
  PlaceAtFieldCell(record, cell.x, cell.y);
  SetSpriteField(record, F::kHeight, kStandingHeight);
  SetSpriteField(record, F::kSavedHeight, 1);
}

// Unlike the summon, the double gets the caster's full maximum HP, even when the caster is hurt,
// and its stats gain a flat part: attack 100 becomes 125, defence 100 becomes 140.
void BuildDouble(BattleChar& twin, const BattleChar& caster) {
  twin = BattleChar();
  twin.SetU16(BC::kBattleFlags, caster.U16(BC::kBattleFlags));
  twin.SetU32(BC::kHp, caster.U32(BC::kMaxHp));
  twin.SetU32(BC::kMaxHp, caster.U32(BC::kMaxHp));
  twin.SetU32(BC::kMp, caster.U32(BC::kMaxMp));
  twin.SetU32(BC::kMaxMp, caster.U32(BC::kMaxMp));
  CopyU16(twin, caster, {BC::kNameIndex, BC::kLevel, BC::kLuck, BC::kSpeed, BC::kMagicDefence});
  SetStat(twin, BC::kAttack, Scaled(caster.U16(BC::kAttack), 105, 20));
  SetStat(twin, BC::kDefence, Scaled(caster.U16(BC::kDefence), 120, 20));
  SetStat(twin, BC::kMagicPower, Scaled(caster.U16(BC::kMagicPower), 105, 20));
  twin.SetU32(BC::kExp, caster.U32(BC::kExp));
  twin.SetU16(BC::kKind, kDoubleKind);
  twin.SetU8(BC::kSpeedClass, caster.U8(BC::kSpeedClass));
  ReadyRecord(twin, kDoubleId, static_cast<int32_t>(kDoubleSlot));
}

// Path from the fine position (x0, y0) through the midpoint to (x1, y1).
void SetPath(int32_t path, double x0, double y0, double x1, double y1) {
  // The three points are evenly spaced on one straight line; the rise and fall of the flight come
  // from the height that UpdateMagic145 sets, not from the path.
  const double xs[] = {x0, (x0 + x1) * 0.5, x1};
  const double ys[] = {y0, (y0 + y1) * 0.5, y1};
  SetSplinePoints(path, xs, ys, 3);
}

// The new double: its body a copy of the caster's, and its way from the caster to the cell.
void SendDouble(const BattleChar& caster, int32_t path) {
  const auto record = static_cast<int32_t>(kDoubleSlot);
  const int32_t body = BodyOf(caster);
  InitSpriteFromTemplate(record, body);
  SetSpriteField(record, F::kAttributes, kDoubleAttributes);
  SetSpriteField(record, F::kLink, kNoSprite);
  const FieldCell cell = DestinationOf(caster);
  const int32_t x0 = SpriteField(body, F::kFineX);
  const int32_t y0 = SpriteField(body, F::kFineY);
  // DestinationOf is relative to the field, while the path needs map positions, so the battle
  // origin is added before scaling: origin 40 and cell 5 give 45 * 16 = 720.
  const int32_t x1 = (BattleOriginX + cell.x) * kFine;
  const int32_t y1 = (BattleOriginY + cell.y) * kFine;
  SetPath(path, x0, y0, x1, y1);
  // Equal ends give no direction: the double keeps the caster's facing.
  const uint32_t toward = DirectionToward4(x0, y0, x1, y1);
  const int32_t facing =
      toward < kNoDirection ? static_cast<int32_t>(toward) : SpriteField(record, F::kFacing);
  SetSpriteField(record, F::kFacing, facing);
  SetSpriteField(record, F::kFrame, facing / 2);
  SetSpriteField(record, F::kW50, 0);
  SetSpriteField(record, F::kW24, 0);
}

// The images are copies of the double's own body, so this has to run after SendDouble has set that
// record up.
void AddAfterimages(MagicEffectTask& task) {
  const auto record = static_cast<int32_t>(kDoubleSlot);
  for (size_t i = 0; i < kAfterimageTints.size(); ++i) {
    const int32_t image = FindFreeEffectSpriteIndex();
    task.work[kFirstAfterimage + i] = image;
    if (image == kNoSprite) continue;
    InitSpriteFromTemplate(image, record);
    SetSpriteField(image, F::kTint, kAfterimageTints[i]);
    SetSpriteField(image, F::kAttributes, kDoubleAttributes);
    SetSpriteField(image, F::kLink, kNoSprite);
  }
}

// Plays the arrival in steps of 2 frames: sound at 60, body shown and hovering from 160, sinking
// from 450 down to height 0 at 512, end at 514. The frame count has to stay even, because the
// sound waits for exactly 60.
void SummonStays(MagicEffectTask& task) {
  task.frame += 2;
  const int32_t n = task.frame;
  const auto body = static_cast<int32_t>(kSummonSlot);
  if (n == 60) EffectSE(24);
  if (n >= 160 && n < 449) {
    ClearAttributes(body, kSpriteHidden);
    SetSpriteField(body, F::kHeight, kStandingHeight + kHover[static_cast<size_t>((n / 8) % 8)]);
  } else if (n >= 449) {
    SetSpriteField(body, F::kHeight, kStandingHeight - (n - 448) / 4);
  }
  if (n > 512) {
    EndMagicEffect(task);
    SetSpriteField(body, F::kHeight, 0);
  }
}

// The summoned creature leaves, and the magic is cast anew by its caster.
void SummonLeaves(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  BattleChar& summon = BattleChars[kSummonSlot];
  summon.SetU16(BC::kFlashColour, static_cast<uint16_t>(16 + n / 4));
  if (n <= 24) return;
  EndMagicEffect(task);
  // The slot has to be marked absent before the new cast: StartMagic025 tests InUse on it and
  // would otherwise start another departure instead of building a new summon.
  summon.SetU16(BC::kIdWord, summon.U16(BC::kIdWord) | BC::kAbsent);
  SetSpriteField(static_cast<int32_t>(kSummonSlot), F::kAttributes, kSpriteFree);
  if (task.caster == nullptr) return;
  BattleChar& caster = *task.caster;
  // The task has already ended here, yet its caster and magic_id are still read, so EndMagicEffect
  // must leave both in place. The caster's action is queued only when the cast succeeds.
  if (CastMagic(caster, caster.U16(BC::kTarget), task.magic_id, false)) {
    MagicHooks.queue_actor_action(caster);
  }
}

// The warp's cell: near the target within the radius, free for two cells in the move area.
bool FindWarpCell(const BattleChar& caster, const BattleChar& target, int32_t radius,
                  FieldCell* out) {
  // Four random cells at most are tried. A cell off the field uses up a try just as a blocked one
  // does, so the search can fail although a free cell exists.
  ComputeMoveArea(caster, radius);
  const int32_t body = BodyOf(target);
  const int32_t left = CurrentState.I32(GS::kCameraX);
  const int32_t top = CurrentState.I32(GS::kCameraY);
  for (int tries = 0; tries < 4; ++tries) {
    // The target's map cell minus the camera cell is its place on the field; the random part then
    // shifts it by -radius to radius - 1, for radius 10 by -10 to 9.
    const int32_t x = SpriteField(body, F::kCellX) - left + Random(2 * radius) - radius;
    const int32_t y = SpriteField(body, F::kCellY) - top + Random(2 * radius) - radius;
    if (x < 0 || x >= kRouteColumns || y < 0 || y >= kRouteRows) continue;
    const size_t at = static_cast<size_t>(y) * kFieldColumns + static_cast<size_t>(x);
    if (MoveAreaMap[at] == 0 && MoveAreaMap[at + 1] == 0) {
      *out = {x, y};
      return true;
    }
  }
  return false;
}

bool StartWarp(BattleChar& caster_arg, int32_t target_slot, int32_t magic, int32_t radius) {
  BattleChar& caster = CasterEntry(caster_arg);
  BattleChar* target = TargetEntry(target_slot);
  if (target == nullptr || BodyOf(*target) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  FieldCell cell;
  const bool found = FindWarpCell(caster, *target, radius, &cell);
  ResetDispWorkAll();
  if (!found) return false;
  StartMagicTask(*task, magic, &caster, target, kNoSprite);
  task->work[1] = cell.x;
  task->work[2] = cell.y;
  EffectSE(13);
  // Only this magic shows the body travelling; magic 99 hides it for the jump and leaves its
  // facing alone.
  if (magic == 100) {
    // The body turns toward its new cell; DirectionTo already gives a facing of 0 to 7.
    const int32_t body = BodyOf(*target);
    const int32_t left = CurrentState.I32(GS::kCameraX);
    const int32_t top = CurrentState.I32(GS::kCameraY);
    SetSpriteField(
        body, F::kFacing,
        static_cast<int32_t>(DirectionTo(SpriteField(body, F::kCellX) - left,
                                         SpriteField(body, F::kCellY) - top, cell.x, cell.y)));
  }
  return true;
}

// The warp's destination: the camera cell + (work1, work2).
FieldCell WarpDestination(const MagicEffectTask& task) {
  return {CurrentState.I32(GS::kCameraX) + task.work[1],
          CurrentState.I32(GS::kCameraY) + task.work[2]};
}

void MoveBodyTo(int32_t body, FieldCell cell) {
  SetSpriteField(body, F::kCellX, cell.x);
  SetSpriteField(body, F::kCellY, cell.y);
  SetSpriteField(body, F::kFineX, cell.x * kFine);
  SetSpriteField(body, F::kFineY, cell.y * kFine);
}

// The side is tested along with the number, so a party member whose kCharId is 71 or 165 still
// gets the flash in UpdateMagic099.
bool TurnsIntoTheWarp(const BattleChar& who) {
  const uint16_t monster = who.U16(BC::kCharId);
  return OnEnemySide(who) && (monster == 71 || monster == 165);
}

}  // namespace

// An occupied slot 14 makes the task a departure (work[1] = 1), after which SummonLeaves casts
// again; a free slot is filled at once (work[1] = 0). The task is taken first, so that a failure
// there leaves the slot untouched.
bool StartMagic025(BattleChar& caster_arg, int32_t /*target_slot*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  BattleChar& summon = BattleChars[kSummonSlot];
  if (InUse(summon)) {
    StartMagicTask(*task, magic, &caster, &summon, kNoSprite);
    task->work[1] = 1;
    return true;
  }
  BuildSummon(summon, caster, magic);
  PlaceSummonBody(caster);
  StartMagicTask(*task, magic, &caster, &summon, kNoSprite);
  task->work[1] = 0;
  MagicHooks.load_effect_sprite2(magic);
  return true;
}

void UpdateMagic025(MagicEffectTask& task) {
  if (task.work[1] == 1) {
    SummonLeaves(task);
  } else {
    SummonStays(task);
  }
}

// One cast sends the double out and the next brings it back. Both fly along a path allocated here,
// which is kept in work[1] and freed by UpdateMagic145 at the end.
bool StartMagic145(BattleChar& caster_arg, int32_t /*target_slot*/, int32_t magic) {
  BattleChar& caster = CasterEntry(caster_arg);
  if (BodyOf(caster) == kNoSprite) return false;
  MagicEffectTask* task = TakeMagicTask();
  if (task == nullptr) return false;
  BattleChar& twin = BattleChars[kDoubleSlot];
  const int32_t path = AllocSplineWork();
  const bool returning = InUse(twin);
  if (returning) {
    const auto record = static_cast<int32_t>(kDoubleSlot);
    const int32_t body = BodyOf(caster);
    SetPath(path, SpriteField(record, F::kFineX), SpriteField(record, F::kFineY),
            SpriteField(body, F::kFineX), SpriteField(body, F::kFineY));
  } else {
    BuildDouble(twin, caster);
    SendDouble(caster, path);
  }
  StartMagicTask(*task, magic, &caster, &twin, kNoSprite);
  task->work[1] = path;
  task->work[kLatch] = returning ? 1 : 0;
  AddAfterimages(*task);
  const uint32_t extra = CurrentState.U32(GS::kExtraMoves);
  if (extra == 1 || extra == 2) {
    MagicHooks.load_char_sprite(extra == 1 ? 18 : 19, BattleSlot(caster));
  }
  return true;
}

// The flight runs to frame 64 at 2 frames per update; the body then rests at the path's end until
// frame 130, when the outcome is applied.
void UpdateMagic145(MagicEffectTask& task) {
  task.frame += 2;
  const int32_t n = task.frame;
  const auto record = static_cast<int32_t>(kDoubleSlot);
  const int32_t path = task.work[1];
  const int32_t k = Clamp(n, 0, 64);
  // The divisor is floating point: k = 40 gives 0.625, where whole-number division would give 0
  // until the last step.
  MovePartAlongPath(record, path, k / 64.0);
  SetSpriteField(record, F::kHeight, Arc(64, 64, k));
  MoveAfterimages(task, path, k, 4, 64, 64);
  if (n == 20) EffectSE(53);
  if (n <= 128 || task.caster == nullptr) return;
  BattleChar& caster = *task.caster;
  // Landing ties the caster to the double: the caster takes the placed state and pose and the
  // shared HP flags. The other branch frees the double's sprite and takes the state and flags
  // back.
  if (task.work[kLatch] == 0) {
    SetSpriteField(record, F::kHeight, 0);
    SetSpriteField(record, F::kAttributes, kSpriteShadow);
    SetActorState(caster, kPlacedState);
    SetFlags(caster, kSharedHp);
    SetPose(BodyOf(caster), kPlacedPose);
  } else {
    // The whole id word is replaced, dropping the side and slot bits; BuildDouble writes them
    // again at the next sending.
    BattleChars[kDoubleSlot].SetU16(BC::kIdWord, BC::kAbsent);
    SetSpriteField(record, F::kAttributes, kSpriteFree);
    SetActorState(caster, kReadyState);
    ClearFlags(caster, kSharedHp);
    MagicHooks.load_char_sprite(kOwnPictures, BattleSlot(caster));
  }
  FreeSplineWork(path);
  EndMagicEffect(task);
  // The afterimage indices live in the task's work words, so EndMagicEffect must leave those in
  // place until here.
  ReleaseAfterimages(task);
}

bool StartMagic099(BattleChar& caster, int32_t target_slot, int32_t magic) {
  return StartWarp(caster, target_slot, magic, 10);
}

bool StartMagic100(BattleChar& caster, int32_t target_slot, int32_t magic) {
  return StartWarp(caster, target_slot, magic, 15);
}

// Hides the body, moves it while unseen and shows it again. The flash colour goes from 32 to 37 in
// frames 1 to 11, frames 12 to 19 are hidden, and frames 20 to 33 bring the colour from 39 to 33.
// Monsters that turn use poses instead: 10 to 14 in frames 1 to 9, hidden from frame 10, then 14
// down to 9 in frames 20 to 31.
void UpdateMagic099(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.target == nullptr) return EndMagicEffectKeepPalette(task);
  BattleChar& target = *task.target;
  const int32_t body = BodyOf(target);
  const bool turns = TurnsIntoTheWarp(target);
  if (n >= (turns ? 10 : 12) && n < 20) {
    AddAttributes(body, kSpriteHidden);
    MoveBodyTo(body, WarpDestination(task));
  } else if (n >= 20) {
    ClearAttributes(body, kSpriteHidden);
  }
  if (turns) {
    if (n < 10) SetPose(body, 10 + n / 2);
    if (n >= 20 && n < 32) SetPose(body, 14 - (n - 20) / 2);
    if (n == 32) EndMagicEffectKeepPalette(task);
    return;
  }
  if (n < 12) target.SetU16(BC::kFlashColour, static_cast<uint16_t>(32 + n / 2));
  if (n >= 20 && n < 34) target.SetU16(BC::kFlashColour, static_cast<uint16_t>(39 - (n - 20) / 2));
  if (n == 34) EndMagicEffectKeepPalette(task);
}

void UpdateMagic100(MagicEffectTask& task) {
  const int32_t n = ++task.frame;
  if (task.target == nullptr) return EndMagicEffect(task);
  BattleChar& target = *task.target;
  const int32_t body = BodyOf(target);
  const FieldCell d = WarpDestination(task);
  const int32_t cx = SpriteField(body, F::kCellX);
  const int32_t cy = SpriteField(body, F::kCellY);
  // The cell fields keep the starting cell until frame 24; writing them earlier would shift the
  // start of the slide on every frame. From cell 10 to 16 at n = 12 the result is 160 + 6 * 12 *
  // 16 / 24 = 208, halfway.
  SetSpriteField(body, F::kFineX, cx * kFine + (d.x - cx) * n * kFine / 24);
  SetSpriteField(body, F::kFineY, cy * kFine + (d.y - cy) * n * kFine / 24);
  target.SetU16(BC::kFlashColour, static_cast<uint16_t>(n < 12 ? 32 + n / 2 : 39 - (n - 12) / 2));
  if (n < 24) return;
  MoveBodyTo(body, d);
  EndMagicEffect(task);
}

}  // namespace zr3
