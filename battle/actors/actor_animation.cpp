/*
 * Sets the sprite frame and the tint of battle bodies from the state and status of their
 * participants. AnimateBattleActor first sorts out those who must not move, then picks a walking
 * step, a casting cycle or a fixed pose. TintStatusSprites goes over all participants, counts down
 * flashes and colours each body with its linked records. Frames come in blocks of four, one per
 * pose, with the facing in the low two bits, so pose changes keep those bits.
 */
#include "battle/actors/actor_animation.h"

#include <array>

#include "battle/actors/actor_states.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
using GS = GameState;
namespace S = ActorState;

constexpr int32_t kNotAnimatedByBattle = 0x800;
constexpr int32_t kNotTinted = 0x400;
constexpr int32_t kFastPeriod = 4;
constexpr int32_t kLyingBlock = 20;
constexpr int32_t kCastCountdown = 7;
constexpr int32_t kEnemyCastEnd = 16;
constexpr int32_t kPartyCastEnd = 72;
constexpr int32_t kPartyCastStart = 56;
constexpr uint32_t kTintBits = 0x0FFF;

uint32_t Body(const BC& a) {
  return static_cast<uint32_t>(BodyOf(a));
}
int32_t Frame(uint32_t body) {
  return ActorField(body, GS::kActorPattern);
}
void SetFrame(uint32_t body, int64_t frame) {
  SetActorField(body, GS::kActorPattern, frame);
}

bool WalksByState(uint8_t s) {
  return s == S::kReady || s == S::kRest || s == S::kRecover || s == S::kPursue ||
         s == S::kPrepareMagic || s == S::kUseItem || s == S::kItemEnd;
}

// Party members drawn like monsters cast with the monsters' short cycle.
bool CastsLikeMonster(const BC& a) {
  const uint16_t id = a.U16(BC::kIdWord);
  return (id & BC::kPartySide) == 0 || (id & BC::kDrawnAsMonster) != 0;
}

void StepCastingCycle(const BC& a, uint32_t body) {
  // The countdown restarts at 7 and is used up before the frame changes, so each pose lasts 8
  // calls.
  const int32_t countdown = ActorField(body, GS::kActorAnimCountdown);
  if (countdown != 0) {
    SetActorField(body, GS::kActorAnimCountdown, countdown - 1);
    return;
  }
  SetActorField(body, GS::kActorAnimCountdown, kCastCountdown);
  const int32_t frame = Frame(body);
  // Moves to the next block and keeps the facing: frame 58 becomes 62. Past the end it wraps, so a
  // party member's 70 goes back to 58 and a monster's 14 to 2.
  int32_t block = (frame & ~3) + 4;
  const bool monster = CastsLikeMonster(a);
  if (block >= (monster ? kEnemyCastEnd : kPartyCastEnd)) block = monster ? 0 : kPartyCastStart;
  SetFrame(body, block + (frame & 3));
}

// Kind 4 at the end of a cast shows poses 9, 10, 9, 11, two frames each, counted by its
// sub-counter.
void StepOwnCastEnd(BC& a, uint32_t body) {
  constexpr std::array<int32_t, 4> kPoses = {9, 10, 9, 11};
  const uint8_t step = a.U8(BC::kSubCounter) % 8;
  a.SetU8(BC::kSubCounter, static_cast<uint8_t>((step + 1) % 8));
  // Step 2 with facing 1 gives pose 10, which is frame 41.
  SetFrame(body, (Frame(body) & 3) + 4 * kPoses[step / 2]);
}

uint32_t StatusTint(const BC& a) {
  const uint32_t status = a.U32(BC::kStatus);
  // Later tests overwrite earlier ones, so with several statuses the last match shows and kHidden
  // beats the rest. A result of 0 clears an old tint when it is written.
  uint32_t tint = 0;
  if (status & BattleStatus::kPoison) tint = 257;
  if (status & BattleStatus::kSidesSwapped) tint = 259;
  if (status & BattleStatus::kStopped) tint = 258;
  if (status & BattleStatus::kPetrified) tint = 260;
  if (status & BattleStatus::kHidden) tint = 32 + a.U32(BC::kTintIndex);
  return tint;
}

void TintBody(int32_t body, uint32_t tint) {
  // A chain that comes back on itself is cut after one pass over the records.
  for (size_t n = 0;
       body >= 0 && static_cast<size_t>(body) < GS::kActorSlots && n < GS::kActorSlots; ++n) {
    const uint32_t k = static_cast<uint32_t>(body);
    // A record marked kNotTinted keeps its colour, but the chain is still followed through it.
    if ((ActorField(k, GS::kActorFlags) & kNotTinted) == 0) {
      const uint32_t word = static_cast<uint32_t>(ActorField(k, GS::kActorDrawVariant));
      // Only the low twelve bits carry the tint; the rest of the word is preserved.
      SetActorField(k, GS::kActorDrawVariant, (word & ~kTintBits) | (tint & kTintBits));
    }
    body = ActorField(k, GS::kActorNextLinked);
  }
}

}  // namespace

void ResetSpriteFrame(BC& a) {
  if (BodyOf(a) == BC::kNoBody) return;
  SetFrame(Body(a), Frame(Body(a)) % 16);
}

void AnimateBattleActor(BC& a) {
  if (BodyOf(a) == BC::kNoBody) return;
  const uint32_t body = Body(a);
  if ((ActorField(body, GS::kActorFlags) & kNotAnimatedByBattle) != 0) return;
  const int32_t slot = a.U16(BC::kIdWord) & BC::kSlotBits;
  // While an exclusive turn runs, everyone but its actor holds the current frame.
  if (ExclusiveTurnFrames != 0 && slot != ExclusiveActor) return;
  const uint32_t status = a.U32(BC::kStatus);
  if ((status & BattleStatus::kFrozen) != 0) return;
  // Tested before sleep and state, so these participants keep their unit animation whatever those
  // say.
  if ((a.U16(BC::kIdWord) & BC::kThirdSide) != 0 && a.U16(BC::kBehaviour) == 0) {
    StepUnitAnim(a);
    return;
  }
  if ((status & (BattleStatus::kDeepSleep | BattleStatus::kAsleep)) != 0) {
    // Gives frames 20 to 23, one for each facing.
    SetFrame(body, (Frame(body) & 3) + kLyingBlock);
    return;
  }
  const uint8_t state = a.U8(BC::kState);
  if (WalksByState(state)) {
    if ((status & BattleStatus::kQuick) != 0 ||
        (a.U16(BC::kBehaviour) & BattleBehaviour::kFast) != 0) {
      SetActorAnimPeriod(body, kFastPeriod);
    }
    StepUnitAnim(a);
  } else if (state == S::kCasting || state == S::kComboCasting || state == S::kHeld) {
    StepCastingCycle(a, body);
  } else if (state == S::kCastEnd) {
    const uint16_t kind = a.U16(BC::kKind);
    if (kind == ActorKind::kOwnCasting) {
      StepOwnCastEnd(a, body);
    } else if (kind != ActorKind::kSummoned) {
      StepCastingCycle(a, body);
    }
  }
}

void TintStatusSprites() {
  for (BC& a : BattleChars) {
    if (!IsOccupied(a) || BodyOf(a) == BC::kNoBody) continue;
    // Read before the countdown clears the field, so the last frame of a flash still shows its
    // colour.
    const uint16_t flash = a.U16(BC::kFlashColour);
    if (const uint8_t frames = a.U8(BC::kFlashFrames); frames > 0) {
      a.SetU8(BC::kFlashFrames, static_cast<uint8_t>(frames - 1));
      if (frames == 1) a.SetU16(BC::kFlashColour, 0);
    }
    TintBody(BodyOf(a), flash != 0 ? flash : StatusTint(a));
  }
}

}  // namespace zr3
