// The steps the boss frame routines share: their bodies' record chains, the hover height, the
// exclusive gate, the start of dying, the queued state, the start of a cast, the casting step of
// state 28 and the white death scene of state 10.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "battle/magic/effect_sprites.h"
#include "state/battle_char.h"

namespace zr3 {

// The height offset of hovering parts by half-step of the hover phase (GameState +0x9C, 0-95).
extern const std::array<int32_t, 48> HoverTable;
constexpr int32_t kHoverPhases = 96;

// Record fields the bosses use beyond those of the effects.
namespace BossField {
constexpr size_t kBobCounter = EffectField::kW34;  // head of monsters 138 and 139
constexpr size_t kStateWord = EffectField::kAttributes;
}  // namespace BossField

// The head record of the participant's body, kNoSprite for none.
int32_t HeadOf(const BattleChar& actor);
int32_t SlotNumber(const BattleChar& actor);
bool InStates(const BattleChar& actor, std::initializer_list<uint8_t> states);

// Calls f(record) for every record linked after head by +0x5C (a looping chain ends after the
// record count).
template <typename F>
void ForEachPart(int32_t head, F f) {
  if (head < 0 || head >= static_cast<int32_t>(GameState::kActorSlots)) return;
  int32_t next = SpriteField(head, EffectField::kLink);
  for (size_t n = 0; n < GameState::kActorSlots; ++n) {
    if (next < 0 || next >= static_cast<int32_t>(GameState::kActorSlots)) return;
    f(next);
    next = SpriteField(next, EffectField::kLink);
  }
}

// The walk cycle of the head and every part.
void AnimateChain(const BattleChar& actor);
// Every part after the head at the hover height of the current phase.
void HoverParts(const BattleChar& actor);

// True when no exclusive turn runs or the participant is the one taking it.
bool PassesExclusiveGate(const BattleChar& actor);
// With HP 0: the knockback mark cleared, and a participant neither dying nor defeated starts
// dying (state 10, no target, control bits 0-2 and its status cleared).
void StartDyingAtZeroHp(BattleChar& actor);
// A wait left: the body animates and the wait counts down; true when the frame ends there.
bool CountBossWait(BattleChar& actor);
// The queued state is taken unless the current one is among the kept states.
void TakeQueuedState(BattleChar& actor, std::initializer_list<uint8_t> kept);
// Control bits 0 and 2 set, neither dying, dead nor knocked back: the boss may choose a move.
bool MayChooseMove(const BattleChar& actor);
// Casting counter of the move: the cast time times factor.
uint16_t CastCounter(const BattleChar& actor, int32_t move, int32_t factor);
// Takes the move at the target: control bits 1 and 2 cleared, state 28 with the counter.
void StartBossCast(BattleChar& actor, int32_t move, int32_t target, uint16_t counter);
// The countdown of the move choices restarts at 30 + Random(30).
void RestartChoiceCountdown(BattleChar& actor);
// Counts the countdown down; true when it was 0.
bool ChoiceCountdownWasZero(BattleChar& actor);

// Steps 1 to 3 of the casting step, shared with monster 109: false when the frame's work is
// over (target invalid, or the cast made at counter 1); true in a counting frame.
bool CastStepCounts(BattleChar& actor);
// The cast at counter 1 (the knockback wait, CastMagic, the queue and state 35 or 33).
void CastAtCounterOne(BattleChar& actor);

// State 28 of monsters 138, 140, 141 and 142, and of monster 139.
void BossCastMoveStep(BattleChar& actor);
void BossCastMoveStep2(BattleChar& actor);
// State 10 of monsters 138 to 142.
void BossFlashScreen(BattleChar& actor);

// The palette steps of the death scenes: the vertical blank, an upload and the timer units.
void UploadAndHold(uint16_t units);
// The wait of the units with two frames rendered and presented.
void HoldRendering(uint16_t units);
// The head's display flag 0x20, no status, dying over and defeated.
void MarkDefeated(BattleChar& actor);

}  // namespace zr3
