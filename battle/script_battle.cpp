#include "battle/script_battle.h"

#include "battle/battle_main.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/random.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/actors/leader_follower.h"
#include "field/game/game_loop.h"
#include "field/game/save_files.h"
#include "rules/equipment.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

// Worn by a party member, these items keep a won once-only battle away: 277 always, 276 stops
// the one-in-six chance of passing it by.
constexpr int32_t kItemAvoidingBattles = 277;
constexpr int32_t kItemDrawingBattles = 276;
constexpr uint32_t kPassByChance = 6;
// The operand bytes of a battle (word b, byte p) that a skipped battle passes over.
constexpr size_t kBattleOperandBytes = 3;
// Walk-animation periods of the leader at the battle start and afterwards.
constexpr int32_t kGatherAnimPeriod = 4;
constexpr int32_t kStandingAnimPeriod = 14;

// The gathering's frames keep the camera on the leader as the map visit's frames do.
void FollowLeaderWithCamera() {
  UpdateCamera();
}

int32_t ReadFlagNumber(ScriptContext& ctx) {
  ScrReadToken(ctx);
  return ctx.value;
}

void FightOrSkip(ScriptContext& ctx, bool fight) {
  if (!fight) {
    ScrSkip(ctx, kBattleOperandBytes);
    return;
  }
  const uint16_t battle = ScrReadWord(ctx);
  StartScriptBattle(battle, ScrReadByte(ctx));
}

// The frame of the battle start: the chip animation, the scene with its windows, the cursor,
// then the frame timer.
void DrawGatherFrame() {
  FollowLeaderWithCamera();
  AdvanceChipAnim();
  RenderScene();
  DrawWindows();
  UpdateCursorShape();
  WaitFrame();
  PresentWithCursor();
  StartFrameWait(0);
}

bool FollowerApart(int32_t follower) {
  return ActorField(follower, GS::kActorFineX) != ActorField(0, GS::kActorFineX) ||
         ActorField(follower, GS::kActorFineY) != ActorField(0, GS::kActorFineY);
}

// Steps the leader onto a whole cell and the follower onto the leader. A party that cannot get
// there (a follower held by an obstacle) starts the battle after the frame cap.
void GatherParty() {
  FollowDistance = 0;
  const int32_t follower = FollowerActor();
  for (int frame = 0; frame < kBattleGatherFrameCap; ++frame) {
    bool moved = false;
    if (!ActorOnCell(0)) {
      MoveLeader(0);
      moved = true;
    }
    if (follower != kNoActor && FollowerApart(follower)) {
      MoveFollower(static_cast<uint32_t>(follower));
      moved = true;
    }
    if (!moved) break;
    FollowLeaderWithCamera();
    FrameStep(0);
  }
}

// The sprite faces direction / 2. Units digit 8 or 9 of a position byte names no direction:
// the actor takes direction d & 7 and its facing, so the facing stays in 0..3.
void FaceBattleDirection(uint32_t actor, uint32_t direction) {
  SetActorDirection(actor, direction);
  SetActorFacing(actor, (direction & 7) / 2);
}

}  // namespace

void StartScriptBattle(uint16_t battle, uint8_t position) {
  const uint32_t direction = position % 10u;
  BattleNumber = battle;
  BattleDirection = direction;
  CurrentState.SetU32(GS::kBattlePosition, position / 10u);
  SetActorDirection(0, direction);
  StepActorAnim(0);

  // The suspend file restarts the map with the camera following the leader.
  const uint32_t system_flags = CurrentState.U32(GS::kSystemFlags);
  CurrentState.SetU32(GS::kSystemFlags, system_flags & ~SystemFlag::kCameraFixed);
  WriteSuspendData(true);  // a failure is reported there
  CurrentState.SetU32(GS::kSystemFlags, system_flags);
  ClosePlaceNameBox();

  SetActorDirection(0, static_cast<uint32_t>(ActorField(kProbeActorIndex, GS::kActorDirection)));
  SetActorAnimPeriod(0, kGatherAnimPeriod);
  MoveLeader(0);
  DrawGatherFrame();
  GatherParty();

  FrameStep(0);
  FollowDistance = kDefaultFollowDistance;
  SetActorAnimPeriod(0, kStandingAnimPeriod);
  FaceBattleDirection(0, direction);
  const int32_t follower = FollowerActor();
  if (follower != kNoActor) FaceBattleDirection(static_cast<uint32_t>(follower), direction);
  BattleMain();
}

void ScrOpBattle(ScriptContext& ctx) {
  const int32_t flag = ReadFlagNumber(ctx);
  VictoryFlag = static_cast<uint32_t>(flag);
  FightOrSkip(ctx, !ScriptFlag(ctx, flag));
}

// Until the battle is won (flag f2) every encounter fights; afterwards the battle comes back
// unless flag f1 was set by passing it by once.
void ScrOpBattleOnce(ScriptContext& ctx) {
  const int32_t seen = ReadFlagNumber(ctx);
  const int32_t won = ReadFlagNumber(ctx);
  VictoryFlag = static_cast<uint32_t>(won);
  if (!ScriptFlag(ctx, won)) {
    SetScriptFlag(ctx, seen, true);
    FightOrSkip(ctx, true);
    return;
  }
  VictoryFlag = static_cast<uint32_t>(seen);
  if (ScriptFlag(ctx, seen) || IsEquippedByParty(kItemAvoidingBattles)) {
    FightOrSkip(ctx, false);
    return;
  }
  if (!IsEquippedByParty(kItemDrawingBattles) && Random(kPassByChance) == 0) {
    SetScriptFlag(ctx, seen, true);
    FightOrSkip(ctx, false);
    return;
  }
  FightOrSkip(ctx, true);
}

}  // namespace zr3
