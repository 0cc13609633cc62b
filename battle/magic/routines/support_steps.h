// What the healing, status, summon, double and warp effects share: the heal of a battler, the
// sparkle of a part, the status tasks that live on as timers, and copies of bodies chained to
// them.
#pragma once

#include <cstdint>

#include "battle/actors/participants.h"
#include "battle/magic/magic_tasks.h"
#include "state/battle_char.h"

namespace zr3::support {

// The kinds that status magic never takes: the summoned creature and the double.
constexpr uint16_t kSummonKind = 0x1009;
constexpr uint16_t kDoubleKind = 0x1006;
constexpr size_t kDoubleSlot = kSharedHpSlot;

bool InUse(const BattleChar& who);
bool OnEnemySide(const BattleChar& who);
uint32_t Hp(const BattleChar& who);
bool HasStatus(const BattleChar& who, uint32_t bits);
void SetStatus(BattleChar& who, uint32_t bits);
void ClearStatus(BattleChar& who, uint32_t bits);
void SetFlags(BattleChar& who, uint16_t bits);
void ClearFlags(BattleChar& who, uint16_t bits);
void AddControl(BattleChar& who, uint16_t bits);

// The heal of the task's magic on the battler: the caster's power, no more than the HP missing,
// shown as a number; the amount applied. The mirrored heal also gives slot 15 the battler's new
// HP when the battler's HP is mirrored there.
int32_t Heal(const MagicEffectTask& task, BattleChar& who);
int32_t MirroredHeal(const MagicEffectTask& task, BattleChar& who);
// MP + amount, never above max MP.
void AddMp(BattleChar& who, int32_t amount);

// The part shown with frame / 4 while frame with its two low bits cleared is below 32, after
// that hidden.
void SparkleFrame(int32_t part, int32_t frame);
// frame + 1 and the sparkle of the task's main part; true (the part released) once frame
// passes 39.
bool Sparkle(MagicEffectTask& task);
// The task goes on as a timer after its end steps (the caster is out of the action queue).
void Keep(MagicEffectTask& task);
// The part becomes a lasting status mark.
void MakeMark(int32_t part);
// The status magic's time: its power x 16 frames.
int32_t Duration(const MagicEffectTask& task);
// frame + 1, except while an exclusive turn runs.
void PausedTick(MagicEffectTask& task);

// A copy of the body chained directly behind it, with the pattern base and attribute bits, frame
// 0, w50 and w24 0; kNoSprite when no record is free.
int32_t ChainedCopy(int32_t body, int32_t patterns, int32_t attributes);
// Takes the part out of the battler's body chain and frees it; -1 is skipped.
void Unlink(const BattleChar& who, int32_t& part);

}  // namespace zr3::support
