/*
 * Plays a party formation scene in three steps that scripts run in order: the spread, the fanfare
 * polls and the regroup. FormationWalk records the leader's spot and direction, puts a walker
 * there for each filled party slot and walks them to the formation's cells. FormationMusicStep is
 * then polled while they stand, and FormationRegroup walks them back and restores the leader and
 * follower. The regroup relies on the walk order, origin and direction that the spread left in the
 * globals. Both walks go through WalkUntilArrived, which draws its own frames and returns only
 * when the walk is over.
 */
#include "field/script/script_formation.h"

#include <algorithm>

#include "engine/frame_step.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "field/actors/actors.h"
#include "field/actors/move_primitives.h"
#include "field/menus/camp_settings.h"
#include "rules/formation_table.h"
#include "sound/bgm.h"
#include "state/game_state.h"

namespace zr3 {

// All -1 until the first spread, so a regroup before it moves nobody and just restores the leader
// and follower.
std::array<int32_t, 6> FormationWalkOrder = {-1, -1, -1, -1, -1, -1};
int32_t FormationOriginX = 0;
int32_t FormationOriginY = 0;
uint32_t FormationDir = 0;
int32_t FormationMusicState = 0;

namespace {

using GS = GameState;

constexpr int kStillFrames = 20;
constexpr uint32_t kWalkerFlags =
    ActorFlag::kNoIdleWalk | ActorFlag::kGhost | ActorFlag::kNoSliding | ActorFlag::kShadow;
constexpr uint32_t kLeaderFlags = ActorFlag::kShadow;
constexpr uint32_t kFollowerFlags = ActorFlag::kGhost | ActorFlag::kShadow;
constexpr uint32_t kWalkSpeed = 1;
constexpr uint32_t kStillSpeed = 0;
constexpr uint32_t kLeaderSpeed = 2;
constexpr int32_t kStandingPeriod = 14;
// Added to the facing 0..3, which gives the patterns 112 to 115.
constexpr int32_t kStandingPose = 112;
// The party sprites are loaded per party slot.
constexpr int32_t kSlotSpriteBase = 128;
constexpr int32_t kSlotTileBank = 64;
// These two stand apart from the party when it gathers again.
constexpr int32_t kMembersStandingApart[] = {3, 14};
constexpr int32_t kCellsApart = 2;
constexpr int32_t kFanfareFadeMs = 800;
constexpr int32_t kFanfareFirstTrack = 100;

constexpr int kFacings = 4;
constexpr int kLayoutCells = 16;
// The offset of each layout cell for each facing (0 left, 1 up, 2 right, 3 down): one layout
// turned with the party. Cells 13 to 15 are the spot itself.
// clang-format off
constexpr FormationOffset kFormationCellOffsets[kLayoutCells][kFacings] = {
    {{ 0,  0}, { 0,  0}, { 0,  0}, { 0,  0}},
    {{-2,  0}, { 0, -2}, { 2,  0}, { 0,  2}},
    {{-2, -2}, { 3, -2}, { 2,  2}, {-3,  2}},
    {{-2,  2}, {-3, -2}, { 2, -2}, { 3,  2}},
    {{ 0, -1}, { 2,  0}, { 0,  1}, {-2,  0}},
    {{ 0,  1}, {-2,  0}, { 0, -1}, { 2,  0}},
    {{ 2,  0}, { 0,  2}, {-2,  0}, { 0, -2}},
    {{ 2, -2}, { 3,  2}, {-2,  2}, {-3, -2}},
    {{ 2,  2}, {-3,  2}, {-2, -2}, { 3, -2}},
    {{ 1, -1}, { 2,  1}, {-1,  1}, {-2, -1}},
    {{ 1,  1}, {-2,  1}, {-1, -1}, { 2, -1}},
    {{-2, -1}, { 2, -2}, { 2,  1}, {-2,  2}},
    {{-2,  1}, {-2, -2}, { 2, -1}, { 2,  2}},
};
// clang-format on

int32_t MemberOfSlot(int32_t slot) {
  return CurrentState.I32(GS::PartySlot(static_cast<size_t>(slot)));
}

// Nobody's id (21) in a row lists no member.
bool InFormation(const FormationRow& members, int32_t member) {
  return member != kFormationNobody &&
         std::find(members.begin(), members.end(), member) != members.end();
}

// The filled slots whose member the formation lists, then the other filled slots.
std::array<int32_t, 6> BuildWalkOrder(const FormationRow& members) {
  // Two passes over the slots, so within each group the slot order is kept, not the order of the
  // formation row. With members 5, 2 and 7 in slots 0, 1 and 2 and a formation that lists 7 and 2,
  // the order is 1, 2, 0, -1, -1, -1.
  std::array<int32_t, 6> order = {-1, -1, -1, -1, -1, -1};
  size_t k = 0;
  for (bool listed : {true, false}) {
    for (int32_t slot = 0; slot < static_cast<int32_t>(GS::kPartySlotCount); ++slot) {
      const int32_t member = MemberOfSlot(slot);
      if (member >= 0 && InFormation(members, member) == listed) order[k++] = slot;
    }
  }
  return order;
}

// A party slot's number is also its actor's index; actor 0 is the leader.
uint32_t Actor(int32_t slot) {
  return static_cast<uint32_t>(slot);
}

// Keeps the animation period in step with the speed. Standing actors that need kStandingPeriod set
// the two fields separately.
void SetSpeed(uint32_t actor, uint32_t speed) {
  SetActorField(actor, GS::kActorSpeed, speed);
  SetActorAnimPeriod(actor, AnimPeriodBySpeed(speed));
}

void DrawWalkFrame() {
  PollFrameSkipKeys();
  FrameStep(0);
}

void DrawStillFrames(bool poll_keys) {
  for (int frame = 0; frame < kStillFrames; ++frame) {
    if (poll_keys) PollFrameSkipKeys();
    FrameStep(0);
  }
}

struct FineTarget {
  int32_t x = 0;
  int32_t y = 0;
};
using Targets = std::array<FineTarget, 6>;

// The pattern has four facings and the direction eight values, so halving maps 6 and 7 both to 3,
// down.
void FaceFormationWay(uint32_t actor) {
  SetActorField(actor, GS::kActorPattern, FormationDir / 2);
  SetActorField(actor, GS::kActorDirection, FormationDir);
}

// Walks the order toward their targets one frame at a time; a walker takes the formation's
// way when it arrives. Walkers still under way after the frame cap (held by a wall, or before
// a target their steps cannot hit) stop where they stand as if they had arrived.
void WalkUntilArrived(const Targets& targets) {
  std::array<bool, 6> arrived{};
  // Empty entries count as arrived from the start, so -1 is never turned into an actor index.
  for (size_t k = 0; k < arrived.size(); ++k) arrived[k] = FormationWalkOrder[k] < 0;
  const auto all_arrived = [&arrived] {
    return std::all_of(arrived.begin(), arrived.end(), [](bool a) { return a; });
  };
  StartFrameWait(0);
  for (int frame = 0; frame < kFormationWalkFrameCap && !all_arrived(); ++frame) {
    for (size_t k = 0; k < arrived.size(); ++k) {
      if (arrived[k]) continue;
      const uint32_t actor = Actor(FormationWalkOrder[k]);
      WalkToFine(actor, targets[k].x, targets[k].y);
      // Arrival is read from the actor's arrivals field, so callers must zero it before the walk;
      // a value left over would end the walk after one step.
      arrived[k] = ActorField(actor, GS::kActorArrivals) != 0;
      if (arrived[k]) FaceFormationWay(actor);
    }
    // Drawn once after all walkers have stepped, so that they advance together.
    DrawWalkFrame();
  }
  for (size_t k = 0; k < arrived.size(); ++k) {
    if (!arrived[k]) FaceFormationWay(Actor(FormationWalkOrder[k]));
  }
}

// A walker on the leader's spot, facing the formation's way, with its own party sprites.
void SetUpWalker(int32_t slot) {
  const uint32_t actor = Actor(slot);
  SetActorField(actor, GS::kActorArrivals, 0);
  SetActorField(actor, GS::kActorFlags, kWalkerFlags);
  SetActorField(actor, GS::kActorFineX, FormationOriginX);
  SetActorField(actor, GS::kActorFineY, FormationOriginY);
  // The cell position must agree with the fine one, at 16 fine units a cell: fine x 168 lies in
  // cell 10.
  SetActorField(actor, GS::kActorX, FormationOriginX / 16);
  SetActorField(actor, GS::kActorY, FormationOriginY / 16);
  SetActorField(actor, GS::kActorDirection, FormationDir);
  SetActorField(actor, GS::kActorPattern, FormationDir / 2);
  // Each slot has its own range: slot 2 gets tile bank 128 and sprite base 256.
  SetActorField(actor, GS::kActorTileBank, kSlotTileBank * slot);
  SetActorField(actor, GS::kActorSpriteBase, kSlotSpriteBase * slot);
  SetSpeed(actor, kWalkSpeed);
}

void StandInFormation(int32_t slot, const FormationRow& members) {
  const uint32_t actor = Actor(slot);
  SetActorField(actor, GS::kActorArrivals, 0);
  // Listed members take the formation pose; the others keep their facing pattern and get speed 0.
  if (InFormation(members, MemberOfSlot(slot))) {
    SetSpeed(actor, kWalkSpeed);
    SetActorField(actor, GS::kActorPattern, FormationDir / 2 + kStandingPose);
  } else {
    SetActorField(actor, GS::kActorSpeed, kStillSpeed);
    SetActorAnimPeriod(actor, kStandingPeriod);
  }
}

bool StandsApart(int32_t member) {
  return std::find(std::begin(kMembersStandingApart), std::end(kMembersStandingApart), member) !=
         std::end(kMembersStandingApart);
}

FineTarget RegroupTarget(int32_t slot, uint32_t direction) {
  // Two cells are 32 fine units: with the vector (1, 0) and origin x 320, the target x is 352.
  if (!StandsApart(MemberOfSlot(slot))) return {FormationOriginX, FormationOriginY};
  const DirVector v = GetDirVector(direction);
  return {FormationOriginX + 16 * kCellsApart * v.dx, FormationOriginY + 16 * kCellsApart * v.dy};
}

// The leader shows the shown member again; the follower walks behind it.
void RestoreFieldParty() {
  SetLeader(CurrentState.I32(GS::kShownMember));
  SetActorField(0, GS::kActorFlags, kLeaderFlags);
  SetSpeed(0, kLeaderSpeed);
  const int32_t follower = CurrentState.I32(GS::kFollower);
  if (follower != kNoActor)
    SetActorField(static_cast<uint32_t>(follower), GS::kActorFlags, kFollowerFlags);
}

void AnimateParty() {
  for (int32_t slot = 0; slot < static_cast<int32_t>(GS::kPartySlotCount); ++slot) {
    if (MemberOfSlot(slot) < 0) continue;
    StepActorAnim(Actor(slot));
    SetActorAnimPeriod(Actor(slot), kStandingPeriod);
  }
}

// The chosen formation item; a value that names no formation (from a damaged save) reads as 0,
// which spreads the party onto the spot and has no fanfare.
int32_t ChosenFormation() {
  const int32_t item = CurrentState.I32(GS::kFormation);
  const bool formation =
      item >= kFirstFormationItem && item < kFirstFormationItem + kFormationCount;
  return formation ? item : 0;
}

void ChangeMusicAfterFade(int32_t track) {
  // The new track starts only after the wait for the fade, so a poll that changes the music takes
  // longer than the others.
  FadeOutBgm(-1, kFanfareFadeMs);
  WaitBgmFade();
  PlayBgm(track);
}

}  // namespace

FormationOffset FormationCellOffset(uint32_t facing, int32_t cell) {
  // Values outside the table give (0, 0), the spot itself.
  if (facing >= kFacings || cell < 0 || cell >= kLayoutCells) return {};
  return kFormationCellOffsets[cell][facing];
}

void FormationWalk(int32_t row, uint32_t direction) {
  const int32_t item = kFirstFormationItem + row;
  FormationDir = direction & 7;
  FormationOriginX = ActorField(0, GS::kActorFineX);
  FormationOriginY = ActorField(0, GS::kActorFineY);
  StartFrameWait(0);
  DrawStillFrames(false);

  const FormationRow& members = FormationMembers(item);
  const FormationRow& cells = FormationSlotCells(item);
  FormationWalkOrder = BuildWalkOrder(members);
  Targets targets{};
  for (size_t k = 0; k < FormationWalkOrder.size(); ++k) {
    if (FormationWalkOrder[k] < 0) continue;
    SetUpWalker(FormationWalkOrder[k]);
    // Cells go by place in the walk order, not by slot, so listed members take the row's first
    // cells. Direction 2 is facing 1; cell 2 then gives (3, -2), a target 48 right of the origin
    // and 32 above it.
    const FormationOffset offset = FormationCellOffset(FormationDir / 2, cells[k]);
    targets[k] = {FormationOriginX + 16 * offset.dx, FormationOriginY + 16 * offset.dy};
  }
  WalkUntilArrived(targets);

  for (int32_t slot : FormationWalkOrder) {
    if (slot >= 0) SetActorField(Actor(slot), GS::kActorArrivals, 0);
  }
  StartFrameWait(0);
  DrawStillFrames(true);
  // The pose is taken only after the still frames, so the party first stands a moment as it
  // arrived.
  for (int32_t slot : FormationWalkOrder) {
    if (slot >= 0) StandInFormation(slot, members);
  }
}

bool FormationMusicStep(int32_t k) {
  // The state lasts between calls, so the caller must poll until true; stopping halfway leaves the
  // next fanfare to resume at that stage. k counts only in the call that starts the track.
  switch (FormationMusicState) {
    case 0:
      ChangeMusicAfterFade(k + kFanfareFirstTrack);
      FormationMusicState = 1;
      AnimateParty();
      return false;
    case 1:
      // The end is only noted here; the map's music comes back on the next poll.
      if (IsBgmEnd()) FormationMusicState = 2;
      AnimateParty();
      return false;
    default:
      ChangeMusicAfterFade(CurrentState.I32(GS::kMusicTrack));
      // Back to 0, so that the next fanfare starts from its beginning.
      FormationMusicState = 0;
      return true;
  }
}

void FormationRegroup(uint32_t direction) {
  Targets targets{};
  for (size_t k = 0; k < FormationWalkOrder.size(); ++k) {
    const int32_t slot = FormationWalkOrder[k];
    if (slot < 0) continue;
    SetActorField(Actor(slot), GS::kActorArrivals, 0);
    // Members outside the formation were left at speed 0 and need the walking speed again.
    SetSpeed(Actor(slot), kWalkSpeed);
    // The direction is not masked to 0-7 as in FormationWalk, because 8 stands for the spot
    // itself.
    targets[k] = RegroupTarget(slot, direction);
  }
  WalkUntilArrived(targets);

  for (int32_t slot : FormationWalkOrder) {
    if (slot < 0) continue;
    SetActorField(Actor(slot), GS::kActorFlags, ActorFlag::kDisabled);
    SetActorField(Actor(slot), GS::kActorArrivals, 0);
    SetActorField(Actor(slot), GS::kActorSpeed, kWalkSpeed);
    SetActorAnimPeriod(Actor(slot), kStandingPeriod);
  }
  // Must follow the loop above: slot 0 can be among the actors just disabled, and this gives actor
  // 0 its flags and speed back.
  RestoreFieldParty();
  DrawStillFrames(true);
}

void ScrOpFormationWalk(ScriptContext& ctx) {
  const uint8_t direction = ScrReadByte(ctx);
  // FormationWalk adds the first item back to the row, so a choice of 0 becomes a negative row and
  // then item 0 again.
  FormationWalk(ChosenFormation() - kFirstFormationItem, direction);
}

void ScrOpFormationMusic(ScriptContext& ctx) {
  // Formation item i plays track i - 111.
  ctx.value = FormationMusicStep(ChosenFormation() - kFirstFormationItem - 1) ? 1 : 0;
}

void ScrOpFormationRegroup(ScriptContext& ctx) {
  FormationRegroup(ScrReadByte(ctx));
}

}  // namespace zr3
