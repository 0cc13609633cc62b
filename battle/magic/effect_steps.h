// The steps that the magic effects' update routines share: the two ends, the hit and the rebound
// of a reflected magic, the hit flash, the quake, sounds, frame holds, palette ramps and flashes,
// releasing parts and moving a part along its curve path.
#pragma once

#include <cstdint>

#include "battle/magic/magic_tasks.h"
#include "engine/palette.h"
#include "state/battle_char.h"

namespace zr3 {

// The end of almost every effect: BasePalette back from SavedPalette, entries 16-207 faded to
// level 16 and uploaded at the next frame step, the task freed and its caster taken out of the
// action queue.
void EndMagicEffect(MagicEffectTask& task);
// The same without the palette.
void EndMagicEffectKeepPalette(MagicEffectTask& task);

// Damage of the task's magic power to the task's target, unless the target is immune to the
// element code.
void MagicHit(MagicEffectTask& task, int32_t element, bool with_sound = true);
// After the end steps: when the task's target is immune to the element code, the rebound
// (magic 77) starts at the caster's target, and the caster is queued again when it does.
void MagicBounce(const MagicEffectTask& task, int32_t element);

// The power of the task's magic as the table gives it (no equipment bonus).
int32_t TaskPower(const MagicEffectTask& task);
// The element digit of a magic's family: 1-4 and 81 give 1, 5-8 and 82 give 2, ... 21-24 and
// 86 give 6; any other id 0.
int32_t MagicFamily(int32_t magic);

void HitFlash(BattleChar& who);
void Quake(int32_t frames);
// Sound effect s, which may sound over itself; the single form does not restart it.
void EffectSE(int32_t s);
void EffectSESingle(int32_t s);
// Lengthens the next frame.
void Hold(uint16_t frames);
// Tints entries 16-207 between colours a and b by f and uploads them at the next frame step.
void PaletteRamp(Colour a, Colour b, double f);
void Flash(Colour colour);
// Asks for the palette to be uploaded at the next frame step.
void RequestPaletteUpload();

// Releases part slot (attribute bits exactly 0x80) and sets the slot to -1; -1 is skipped.
void ReleasePart(int32_t& slot);
// Fine position and cell of the part at t of the curve path.
void MovePartAlongPath(int32_t part, int32_t path, double t);

// The battle slot of a participant record (the low four bits of its id word).
int32_t BattleSlot(const BattleChar& who);

}  // namespace zr3
