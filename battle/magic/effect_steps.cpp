/*
 * Carries out the common steps of a magic effect on its task, the battle participants and the game
 * state. Damage, immunity and the action queue are reached through MagicHooks, and sounds through
 * Hooks. An effect ends through one of the two end functions, which mark the task free;
 * MagicBounce comes after them and may start a new cast in that same record. Palette changes take
 * two parts: the colours are altered, then a system flag asks for the upload.
 */
#include "battle/magic/effect_steps.h"

#include <cmath>

#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/magic_hooks.h"
#include "engine/hooks.h"
#include "engine/timers.h"
#include "rules/curve_paths.h"
#include "rules/magic_table.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
namespace F = EffectField;

constexpr int kRampFirst = 16;
constexpr int kRampCount = 192;
constexpr int kFullLevel = 16;
constexpr int32_t kRebound = 77;
constexpr int32_t kFlashColour = 64;
constexpr uint8_t kFlashFrames = 6;
constexpr int32_t kFinePerCell = 16;

}  // namespace

void EndMagicEffect(MagicEffectTask& task) {
  BasePalette = SavedPalette;
  // The range starts at entry 16 and holds 192 entries, so it ends at 16 + 192 - 1 = 207; the
  // entries outside it are not part of the fade.
  FadePaletteRange(kRampFirst, kRampCount, kFullLevel);
  PaletteLevel = kFullLevel;
  RequestPaletteUpload();
  EndMagicEffectKeepPalette(task);
}

void EndMagicEffectKeepPalette(MagicEffectTask& task) {
  // Only the free bit is added. The task's other members stay as they are, which lets the caster
  // be read on the next line and by MagicBounce later.
  task.flags |= kTaskFree;
  MagicHooks.dequeue_actor_action(task.caster);
}

void MagicHit(MagicEffectTask& task, int32_t element, bool with_sound) {
  if (task.caster == nullptr || task.target == nullptr) return;
  // MagicBounce makes the opposite test, so for one element code a target is either hit or sends
  // the magic back.
  if (MagicHooks.is_immune(*task.target, element)) return;
  MagicHooks.magic_damage(*task.caster, *task.target, element, TaskPower(task), with_sound);
}

void MagicBounce(const MagicEffectTask& task, int32_t element) {
  // The rebound may take this very record, so what it needs is read first. It starts at the
  // caster's current target; a caster without one (0xFFFF) has it start at the task's target.
  BattleChar* caster = task.caster;
  BattleChar* target = task.target;
  if (caster == nullptr || target == nullptr) return;
  if (!MagicHooks.is_immune(*target, element)) return;
  int32_t from = caster->U16(BattleChar::kTarget);
  if (from == BattleChar::kNone) from = BattleSlot(*target);
  // The caster is queued only if the cast was taken; a refused rebound leaves the queue alone.
  if (CastMagic(*caster, from, kRebound, false)) {
    MagicHooks.queue_actor_action(*caster);
  }
}

int32_t TaskPower(const MagicEffectTask& task) {
  return GetMagicData(task.magic_id).power;
}

int32_t MagicFamily(int32_t magic) {
  // Four ids share a family: 4 gives 3 / 4 + 1 = 1, and 5 gives 4 / 4 + 1 = 2.
  if (magic >= 1 && magic <= 24) return (magic - 1) / 4 + 1;
  if (magic >= 81 && magic <= 86) return magic - 80;
  return 0;
}

void HitFlash(BattleChar& who) {
  who.SetU16(BattleChar::kFlashColour, kFlashColour);
  who.SetU8(BattleChar::kFlashFrames, kFlashFrames);
}

void Quake(int32_t frames) {
  CurrentState.SetI32(GS::kQuake, frames);
}

void EffectSE(int32_t s) {
  Hooks.play_se(s, 1, 0, 0);
}

void EffectSESingle(int32_t s) {
  Hooks.play_se(s, 0, 0, 0);
}

void Hold(uint16_t frames) {
  // The value replaces an earlier hold and is not added to it.
  FrameHold = frames;
}

void PaletteRamp(Colour a, Colour b, double f) {
  TintPaletteRangeEx(kRampFirst, kRampCount, f, a, b);
  RequestPaletteUpload();
}

void Flash(Colour colour) {
  FlashToColor(colour);
}

void RequestPaletteUpload() {
  // The bit is added to the flags, so asking twice in one frame does no harm.
  CurrentState.SetU32(GS::kSystemFlags,
                      CurrentState.U32(GS::kSystemFlags) | SystemFlag::kPaletteChanged);
}

void ReleasePart(int32_t& slot) {
  if (slot == kNoSprite) return;
  // The attributes are overwritten, so the part's other bits go too, while FreeSpriteChain keeps
  // them. The link is not followed: parts chained behind this one are not released.
  SetSpriteField(slot, F::kAttributes, kSpriteFree);
  slot = kNoSprite;
}

void MovePartAlongPath(int32_t part, int32_t path, double t) {
  // A path that is not taken leaves the part where it is.
  double x = SpriteField(part, F::kFineX);
  // x and y go in holding the part's present position, so they are still valid if EvalSpline
  // writes nothing.
  double y = SpriteField(part, F::kFineY);
  EvalSpline(path, t, &x, &y);
  const auto fine_x = static_cast<int32_t>(std::trunc(x));
  const auto fine_y = static_cast<int32_t>(std::trunc(y));
  SetSpriteField(part, F::kFineX, fine_x);
  SetSpriteField(part, F::kFineY, fine_y);
  // The cell is kept in step with the fine position: fine x 100 is cell 6. Division rounds toward
  // zero, so fine -5 gives cell 0, not -1.
  SetSpriteField(part, F::kCellX, fine_x / kFinePerCell);
  SetSpriteField(part, F::kCellY, fine_y / kFinePerCell);
}

int32_t BattleSlot(const BattleChar& who) {
  // The mask limits the result to 0 to 15, whatever the upper bits of the id word hold.
  return who.U16(BattleChar::kIdWord) & 0x0F;
}

}  // namespace zr3
