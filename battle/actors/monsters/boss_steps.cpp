/*
 * Provides the building blocks of boss updates: the start of dying, waits, queued states, the
 * choice of a move, the cast and the defeat scene. The state counter is shared between them with
 * different meanings, counting down to 1 in a cast and up to 1 before the defeat scene, so it has
 * to be set when such a state is entered. A cast runs from StartBossCast through repeated steps to
 * CastAtCounterOne, which hands the participant to the action queue. The defeat scene instead
 * blocks on the timer and plays out within a single call.
 */
#include "battle/actors/monsters/boss_steps.h"

#include <algorithm>

#include "battle/actions/actor_parts.h"
#include "battle/actors/action_queue.h"
#include "battle/actors/actor_states.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "battle/actors/participants.h"
#include "battle/magic/cast_magic.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/timers.h"
#include "field/actors/actors.h"
#include "platform/display.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
namespace S = ActorState;

// Moves whose target is invalid once its HP is full (the heals and revivals).
constexpr int32_t kHealSet[] = {31,  32,  33,  34,  35,  36,  37,  87,  88,
                                129, 132, 133, 136, 138, 139, 150, 151, 152};

constexpr uint16_t kCastCountWait = 2;
constexpr uint16_t kCastFlash = 0x201;
constexpr uint8_t kFlashFrames = 6;
constexpr uint16_t kSettledFlags = BattleFlag::kDying | BattleFlag::kDead;
constexpr uint16_t kChoiceBlockers =
    BattleFlag::kDying | BattleFlag::kDead | BattleFlag::kKnockedBack;
constexpr uint16_t kAllControl =
    BattleControl::kActsAlone | BattleControl::kApproaching | BattleControl::kAutomatic;

constexpr int32_t kFlashedFrame = 20;
constexpr int32_t kDeathSound = 145;
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr int kSceneFirst = 16;
constexpr int kSceneCount = 192;
constexpr int32_t kDefeatedDisplayFlag = 0x20;

bool HpFull(const BC& t) {
  return t.U32(BC::kHp) >= t.U32(BC::kMaxHp);
}

// A heal or revival needs a target below full HP, so one at 0 HP passes; other moves need a target
// with HP left.
bool TargetStillValid(const BC& a) {
  const int32_t move = a.U16(BC::kMove);
  const BC& t = TargetOf(a);
  if (std::find(std::begin(kHealSet), std::end(kHealSet), move) != std::end(kHealSet)) {
    return !HpFull(t);
  }
  return t.U32(BC::kHp) != 0;
}

void DropControl(BC& a, uint16_t bits) {
  a.SetU16(BC::kControl, static_cast<uint16_t>(a.U16(BC::kControl) & ~bits));
}

// Counts the casting counter down with the wait; nothing at 0.
void CountCastCounter(BC& a, uint16_t wait) {
  const uint16_t counter = a.U16(BC::kStateFrame);
  // Stops at 1, the value on which the steps cast. A counter started at 0 does not get there, so a
  // cast needs at least 1.
  if (counter <= 1) return;
  a.SetU16(BC::kWait, wait);
  a.SetU16(BC::kStateFrame, static_cast<uint16_t>(counter - 1));
}

// The scene's tint of the entries 16-207 toward white by each factor.
void TintSteps(std::initializer_list<double> factors) {
  for (const double f : factors) {
    TintPaletteRange(kSceneFirst, kSceneCount, f, kWhite);
    UploadAndHold(2);
  }
}

// The white flashes: each a tint, 1 unit, the saved colours back and the units of its hold.
void WhiteFlashes(const Palette& saved, std::initializer_list<uint16_t> holds) {
  for (const uint16_t hold : holds) {
    SetTintTarget(kWhite);
    UploadAndHold(1);
    WorkPalette = saved;
    UploadAndHold(hold);
  }
}

}  // namespace

// One cycle of heights, up from 0 to 8 and back to 1, so the wrap to the first entry makes no
// jump.
const std::array<int32_t, 48> HoverTable = {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 5,
                                            5, 6, 6, 6, 7, 7, 7, 7, 8, 8, 8, 8, 8, 7, 7, 7,
                                            7, 6, 6, 6, 5, 5, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1};

int32_t HeadOf(const BC& a) {
  const int32_t body = BodyOf(a);
  return body == BC::kNoBody ? kNoSprite : body;
}

int32_t SlotNumber(const BC& a) {
  return a.U16(BC::kIdWord) & BC::kSlotBits;
}

bool InStates(const BC& a, std::initializer_list<uint8_t> states) {
  return std::find(states.begin(), states.end(), a.U8(BC::kState)) != states.end();
}

void AnimateChain(const BC& a) {
  const int32_t head = HeadOf(a);
  if (head == kNoSprite) return;
  StepActorAnim(static_cast<uint32_t>(head));
  ForEachPart(head, [](int32_t part) { StepActorAnim(static_cast<uint32_t>(part)); });
}

void HoverParts(const BC& a) {
  // A phase from a damaged save is taken modulo the cycle rather than read past the table.
  const uint32_t phase = CurrentState.U32(GameState::kSwayPhase) % kHoverPhases;
  // Each entry serves two phases: phase 50 reads entry 25, height 8. The 48 entries cover 96
  // phases, which kHoverPhases must not exceed.
  const int32_t height = HoverTable[phase / 2];
  ForEachPart(HeadOf(a), [&](int32_t part) { SetSpriteField(part, EffectField::kHeight, height); });
}

bool PassesExclusiveGate(const BC& a) {
  return ExclusiveTurnFrames == 0 || SlotNumber(a) == ExclusiveActor;
}

void StartDyingAtZeroHp(BC& a) {
  if (a.U32(BC::kHp) != 0) return;
  // The knock-back mark goes even if the boss is already dying or dead; the return below then
  // keeps dying from starting twice.
  const uint16_t flags = a.U16(BC::kBattleFlags) & ~BattleFlag::kKnockedBack;
  a.SetU16(BC::kBattleFlags, flags);
  if ((flags & kSettledFlags) != 0) return;
  DropControl(a, kAllControl);
  a.SetU16(BC::kTarget, BC::kNone);
  SetActorState(a, S::kDying);
  // Built from the flags read before SetActorState, so this overwrites any battle flag that call
  // has changed.
  a.SetU16(BC::kBattleFlags, static_cast<uint16_t>(flags | BattleFlag::kDying));
  a.SetU32(BC::kStatus, 0);
  // A leftover wait would delay the first dying step.
  a.SetU16(BC::kWait, 0);
}

// True means that this call was spent waiting. The body stays animated meanwhile.
bool CountBossWait(BC& a) {
  const uint16_t wait = a.U16(BC::kWait);
  if (wait == 0) return false;
  AnimateChain(a);
  a.SetU16(BC::kWait, static_cast<uint16_t>(wait - 1));
  return true;
}

// The caller names the states that must end by themselves; in those the queued state stays where
// it is.
void TakeQueuedState(BC& a, std::initializer_list<uint8_t> kept) {
  const uint8_t next = a.U8(BC::kNextState);
  if (next == 0 || InStates(a, kept)) return;
  a.SetU8(BC::kState, next);
  a.SetU8(BC::kNextState, 0);
  a.SetU16(BC::kTarget, BC::kNone);
}

bool MayChooseMove(const BC& a) {
  constexpr uint16_t kNeeded = BattleControl::kActsAlone | BattleControl::kAutomatic;
  return (a.U16(BC::kControl) & kNeeded) == kNeeded &&
         (a.U16(BC::kBattleFlags) & kChoiceBlockers) == 0;
}

uint16_t CastCounter(const BC& a, int32_t move, int32_t factor) {
  return static_cast<uint16_t>(GetMagicCastTime(move, a) * factor);
}

void StartBossCast(BC& a, int32_t move, int32_t target, uint16_t counter) {
  DropControl(a, BattleControl::kApproaching | BattleControl::kAutomatic);
  a.SetU16(BC::kMove, static_cast<uint16_t>(move));
  a.SetU16(BC::kTarget, static_cast<uint16_t>(target));
  SetActorState(a, S::kSupportCast);
  // Set after the state change, so that the new state starts with this counter.
  a.SetU16(BC::kStateFrame, counter);
}

void RestartChoiceCountdown(BC& a) {
  a.SetU8(BC::kSubCounter, static_cast<uint8_t>(30 + Random(30)));
}

// Tests the value before counting: a countdown of 30 gives true on the 31st call. The byte then
// wraps to 255, so without a restart the next true comes 256 calls later.
bool ChoiceCountdownWasZero(BC& a) {
  const uint8_t countdown = a.U8(BC::kSubCounter);
  a.SetU8(BC::kSubCounter, static_cast<uint8_t>(countdown - 1));
  return countdown == 0;
}

void CastAtCounterOne(BC& a) {
  const BC& t = TargetOf(a);
  // The counter stays at 1, so the cast is tried again on the next step, until the target is no
  // longer being knocked back.
  if ((t.U16(BC::kBattleFlags) & BattleFlag::kKnockedBack) != 0) return;
  // The cost is charged to casters on the party's side alone.
  const bool pays = (a.U16(BC::kIdWord) & BC::kPartySide) != 0;
  if (CastMagic(a, a.U16(BC::kTarget), a.U16(BC::kMove), pays)) {
    QueueActorAction(a);
    SetActorState(a, S::kCastAtOnce);
    a.SetU16(BC::kStateFrame, 1);
  } else {
    SetActorState(a, S::kActionEnd);
  }
}

// True while the cast is still counting; false once this step has cast, tried to cast or given up,
// when the caller must not add its flash. The target is checked again on each step, so a cast ends
// early if its target falls.
bool CastStepCounts(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  if (!TargetStillValid(a)) {
    SetActorState(a, S::kActionEnd);
    return false;
  }
  if (a.U16(BC::kStateFrame) == 1) {
    CastAtCounterOne(a);
    return false;
  }
  CountCastCounter(a, kCastCountWait);
  return true;
}

void BossCastMoveStep(BC& a) {
  if (!CastStepCounts(a)) return;
  a.SetU16(BC::kFlashColour, static_cast<uint16_t>(kCastFlash + Random(6)));
}

// Unlike BossCastMoveStep, it does not check that the target is still valid.
void BossCastMoveStep2(BC& a) {
  DropControl(a, BattleControl::kApproaching);
  const uint16_t counter = a.U16(BC::kStateFrame);
  if (counter == 1) {
    CastAtCounterOne(a);
    return;
  }
  // The count quickens toward the cast: from 45 the wait is 3 down to counter 41, 2 from 40 to 21,
  // and 1 from 20 on.
  CountCastCounter(a, counter < 21 ? 1 : counter < 41 ? 2 : 3);
  a.SetU8(BC::kFlashFrames, kFlashFrames);
  // The colour follows the counter just lowered: 45 becomes 44, 44 mod 6 is 2, and the colour is
  // 0x203.
  a.SetU16(BC::kFlashColour, static_cast<uint16_t>(kCastFlash + a.U16(BC::kStateFrame) % 6));
}

void UploadAndHold(uint16_t units) {
  // Uploading right after the blank starts keeps the colours from changing in the middle of a
  // displayed frame.
  platform::WaitVerticalBlank();
  UpdatePalette();
  StartTimerC(units);
  WaitTimerC();
}

void HoldRendering(uint16_t units) {
  // The timer starts before the drawing, so the time spent rendering counts toward the hold.
  StartTimerC(units);
  for (int i = 0; i < 2; ++i) {
    RenderScene();
    PresentWithCursor();
  }
  WaitTimerC();
}

void MarkDefeated(BC& a) {
  const int32_t head = HeadOf(a);
  SetSpriteField(head, BossField::kStateWord,
                 SpriteField(head, BossField::kStateWord) | kDefeatedDisplayFlag);
  a.SetU32(BC::kStatus, 0);
  const uint16_t flags = a.U16(BC::kBattleFlags);
  a.SetU16(BC::kBattleFlags,
           static_cast<uint16_t>((flags & ~BattleFlag::kDying) | BattleFlag::kDead));
}

void BossFlashScreen(BC& a) {
  // MarkDefeated sets this flag, so the scene plays once.
  if ((a.U16(BC::kBattleFlags) & BattleFlag::kDead) != 0) return;
  DropControl(a, BattleControl::kApproaching);
  const uint16_t counter = a.U16(BC::kStateFrame);
  // Counts up, wrapping at 65536: from 65526 it reaches 1 after 11 calls and the twelfth plays the
  // scene. Until then the frame alternates with the counter's parity.
  if (counter != 1) {
    const auto next = static_cast<uint16_t>(counter + 1);
    a.SetU16(BC::kStateFrame, next);
    SetSpriteChainValue(a, next % 2 == 1 ? kFlashedFrame : 0);
    return;
  }
  // Kept because each flash alters the working palette and has to put it back. The whole scene
  // holds for 50 timer units (20 of flashes, 10 of tinting, 10 of rendering, 10 of tinting back),
  // besides the waits for the blank.
  const Palette saved = WorkPalette;
  WhiteFlashes(saved, {10, 8});
  Hooks.play_se(kDeathSound, true, false, 0);
  TintSteps({0.0, 0.25, 0.5, 0.75, 1.0});
  MarkDefeated(a);
  // The body changes its frame while the scene's colours are fully white, which hides the switch;
  // the tint then fades back.
  SetSpriteChainValue(a, kFlashedFrame);
  HoldRendering(10);
  TintSteps({1.0, 0.75, 0.5, 0.25, 0.0});
}

}  // namespace zr3
