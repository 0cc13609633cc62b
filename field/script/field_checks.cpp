/*
 * Lets a frame script talk to characters, set off event areas and move the party on the field. The
 * talk and area checks do nothing while the walk lock is set, and otherwise run a map script
 * nested inside the calling one; the field tick counts that lock down. A tick that handled a menu
 * or a leader click leaves ScriptResult nonzero, which makes later ticks of the same run return at
 * once and keeps held direction keys from starting a talk. A map exit ends the tick by a thrown
 * control code, and poison is handled last.
 */
#include "field/script/field_checks.h"

#include <cstdint>

#include "engine/camera.h"
#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/palette.h"
#include "engine/timers.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/window_list.h"
#include "engine/wipe.h"
#include "field/actors/actors.h"
#include "field/actors/leader_follower.h"
#include "field/game/save_files.h"
#include "field/map/map_blocks.h"
#include "field/map/map_entry.h"
#include "field/menus/camp_menu.h"
#include "field/menus/camp_settings.h"
#include "field/menus/choice_windows.h"
#include "field/script/script_flow.h"
#include "field/view/status_panels.h"
#include "rules/equipment.h"
#include "sound/sound_effects.h"
#include "state/game_state.h"

namespace zr3 {

using GS = GameState;
using BC = BattleChar;

namespace {

constexpr uint32_t kMenuShown = 2;
constexpr uint16_t kDirectionKeys = 0x0F;
// The four direction bits together with kAreaConfirm; an area with none of these bits set needs no
// key at all.
constexpr uint32_t kAreaKeyFlags = 0x2F;
constexpr uint32_t kAreaProbe = 0x10;
constexpr uint32_t kAreaConfirm = 0x20;
constexpr uint16_t kWholeLine = 255;
constexpr uint32_t kNoTurn = 0x04;
constexpr uint32_t kPoisoned = 0x01;
constexpr int kExitWipeFrames = 80;
constexpr int kPickX = 320;
constexpr int kPickY = 16;
constexpr int kPickSound = 1;
constexpr int kPoisonSound = 36;
constexpr int kReviveSound = 12;
constexpr Colour kWhite = Rgb(255, 255, 255);

// A cell is 16 fine units wide, so an actor in the middle of a step fails this test on at least
// one axis.
bool OnCell(uint32_t actor) {
  return ActorField(actor, GS::kActorFineX) % 16 == 0 &&
         ActorField(actor, GS::kActorFineY) % 16 == 0;
}

bool WalkLocked() {
  return CurrentState.I32(GS::kWalkLock) != 0;
}

void PlaySound(int n) {
  PlaySE(n, 0, 0, 0);
}

// The first actor the leader would bump into one cell ahead in direction d.
int32_t ActorAhead(uint32_t d) {
  // Tries the step for real: the leader's own record is moved one cell, tested against the other
  // actors and put back. Nothing may return between the move and the restore, or the leader would
  // stay displaced, which is why the loop ends through its condition.
  const DirVector v = GetDirVector(d);
  const int32_t x = ActorField(0, GS::kActorX);
  const int32_t y = ActorField(0, GS::kActorY);
  const int32_t fx = ActorField(0, GS::kActorFineX);
  const int32_t fy = ActorField(0, GS::kActorFineY);
  // The cell and fine positions have to move together, 16 fine units for each cell; the sums are
  // made in 64 bits so that they cannot overflow an int32.
  SetActorField(0, GS::kActorX, int64_t{x} + v.dx);
  SetActorField(0, GS::kActorY, int64_t{y} + v.dy);
  SetActorField(0, GS::kActorFineX, int64_t{fx} + 16 * v.dx);
  SetActorField(0, GS::kActorFineY, int64_t{fy} + 16 * v.dy);
  const uint16_t mask = GetActorCollisionMask(0);
  int32_t found = kNoActor;
  const uint32_t count = MapActorCount();
  for (uint32_t k = 1; k < count && found == kNoActor; ++k) {
    if (ActorField(k, GS::kActorFlags) & (ActorFlag::kDisabled | ActorFlag::kGhost)) continue;
    if (ActorField(k, GS::kActorCounter) != 0) continue;
    // Both the height and its fine part must match, so an actor on another level, or partly
    // raised, does not count.
    if (ActorField(k, GS::kActorZ) != ActorField(0, GS::kActorZ) ||
        ActorField(k, GS::kActorFineZ) != ActorField(0, GS::kActorFineZ)) {
      continue;
    }
    if (!ActorsOverlap(0, mask, k)) found = static_cast<int32_t>(k);
  }
  SetActorField(0, GS::kActorX, x);
  SetActorField(0, GS::kActorY, y);
  SetActorField(0, GS::kActorFineX, fx);
  SetActorField(0, GS::kActorFineY, fy);
  return found;
}

// The direction of a talk attempt, or kNoDirection for none this frame.
uint32_t TalkDirection() {
  const uint16_t keys = InputRaw & kDirectionKeys;
  // A held direction decides alone: once ScriptResult is nonzero there is no attempt, even if
  // confirm is pressed in the same frame.
  if (keys != 0) return ScriptResult != 0 ? kNoDirection : DirMaskToIndex(keys);
  if ((InputEdge & kInputConfirm) == 0) return kNoDirection;
  return static_cast<uint32_t>(ActorField(0, GS::kActorDirection));
}

void Face(uint32_t actor, uint32_t d) {
  SetActorDirection(actor, d);
  SetActorFacing(actor, FacingOfDirection(d));
}

}  // namespace

void ScrOpTalkCheck(ScriptContext&) {
  if (ActorField(0, GS::kActorCounter) != 0 || WalkLocked()) return;
  // The cooldown runs down only in calls where the leader is at rest and the walk lock is zero,
  // because the return above comes first.
  if (TalkCooldown >= 1) {
    --TalkCooldown;
    return;
  }
  if (!OnCell(0)) return;
  uint32_t d = TalkDirection();
  // This test must come before the mask below, which would turn the no-direction value into an
  // ordinary direction.
  if (d >= kNoDirection) return;
  d &= 6;  // the straight directions alone
  // The direction is set even when nobody is found; the facing follows only once there is a talk
  // script to run.
  SetActorDirection(0, d);
  const int32_t found = ActorAhead(d);
  if (found == kNoActor) return;
  const auto k = static_cast<uint32_t>(found);
  // The actor's number picks its one-word record in the map's talk table; 0 means that the actor
  // has nothing to say.
  const uint16_t talk = MapTableWord(MapHeader::kTalkScripts, k, 1, 0, 0);
  if (talk == 0) return;
  Face(0, d);
  // Flipping bit 2 gives the opposite direction: 2 becomes 6 and 4 becomes 0. An actor with the
  // kNoTurn flag keeps its own direction.
  if ((ActorField(k, GS::kActorFlags) & kNoTurn) == 0) Face(k, d ^ 4);
  RedrawScriptFrame();
  RunNestedScript(talk);
}

namespace {

// Whether the area's cells hold the actor, along one axis: a window of cells, or the whole
// block line when the cell is 255.
bool AreaAxisHolds(int32_t pos, int32_t actor_block, uint16_t block, uint16_t cell, uint16_t extent,
                   int32_t block_cells) {
  // The window is measured in map cells, so it may run on into the next block. With 10 cells to a
  // block, block 2, cell 3 and extent 4 cover cells 23 to 26: position 26 gives d = 3 and holds,
  // 27 gives 4 and does not. An extent of 0 holds nothing, but the whole-line case ignores the
  // extent.
  if (cell == kWholeLine) return actor_block == block;
  const int64_t d = int64_t{pos} - int64_t{block} * block_cells - cell;
  return d >= 0 && d < extent;
}

// An area's words are block x and y (0, 1), first cell x and y (2, 3), height (4), flags (5),
// extents x and y (6, 7) and script (8).
uint16_t AreaWord(uint32_t a, uint32_t w) {
  return MapTableWord(MapHeader::kEventAreas, a, kEventAreaWords, w, 0);
}

bool AreaHolds(uint32_t a, uint16_t facing_keys) {
  const uint16_t flags = AreaWord(a, 5);
  const uint32_t actor = (flags & kAreaProbe) ? kProbeActorIndex : 0;
  // The leader must have finished its step; the probe actor is held only to the cell test below.
  if (actor == 0 && ActorField(0, GS::kActorCounter) != 0) return false;
  if (!OnCell(actor)) return false;
  if (flags & kAreaKeyFlags) {
    // Without the confirm flag a direction key must really be held. With it, facing_keys also lets
    // confirm stand in for the direction faced, so flags 0x21 accept direction bit 0x01 either
    // held or faced while confirm is down.
    const uint16_t keys = (flags & kAreaConfirm) ? facing_keys : InputRaw;
    if ((flags & kAreaKeyFlags & keys) == 0) return false;
  }
  const uint16_t z = AreaWord(a, 4);
  return AreaAxisHolds(ActorField(actor, GS::kActorX), ActorField(actor, GS::kActorBlockX),
                       AreaWord(a, 0), AreaWord(a, 2), AreaWord(a, 6), kBlockWidth) &&
         AreaAxisHolds(ActorField(actor, GS::kActorY), ActorField(actor, GS::kActorBlockY),
                       AreaWord(a, 1), AreaWord(a, 3), AreaWord(a, 7), kBlockHeight) &&
         (z == kWholeLine || z == ActorField(actor, GS::kActorZ));
}

}  // namespace

// Goes through the areas in table order and stops at the first that holds, so an earlier area
// hides a later one that overlaps it, even when its own script is 0.
void ScrOpEventAreaCheck(ScriptContext&) {
  // A damaged count cannot make every step scan areas that lie past the block.
  const uint32_t count = MapTableRecords(MapHeader::kEventAreas, kEventAreaWords,
                                         MapHeaderField(MapHeader::kEventAreaCount));
  if (count == 0 || WalkLocked()) return;
  uint16_t keys = InputRaw & kDirectionKeys;
  if (keys == 0 && (InputRaw & kInputConfirm)) {
    keys = FacingToDirMask(FacingOfDirection(ActorField(0, GS::kActorDirection)));
  }
  for (uint32_t a = 0; a < count; ++a) {
    if (!AreaHolds(a, keys)) continue;
    // Scripts read their variables out of the game state, so the keys have to be stored there
    // before the nested run starts.
    CurrentState.SetU32(GS::kRawInput, InputRaw);
    const uint16_t script = AreaWord(a, 8);
    if (script != 0) RunNestedScript(script);
    return;
  }
}

namespace {

// The member pick of a click on the leader; true when it ran.
bool PickLeaderByMouse() {
  // The latch is set by a tick that found confirm up and cleared by one that steered, so a press
  // that began as mouse steering does not turn into a pick when steering ends.
  if (!(InputRaw & kInputConfirm) || !PointerInUse || !MouseClickLatch) return false;
  const bool locked = CurrentState.U32(GS::kSystemFlags) & SystemFlag::kLeaderLocked;
  if (CountActiveMembers(0) != 1 && !locked) {
    PlaySound(kPickSound);
    ClosePlaceNameBox();
    const int answer = SelectPartyMember(kPickX, kPickY, false, false, false, false, false);
    CloseAutoWindows();
    // Answers count from 1 and leaders from 0; a cancelled window keeps the present leader.
    if (answer != kMenuCancelled) SetLeader(answer - 1);
  }
  // Also reached when no window was shown, with a single active member or a locked leader, so the
  // click still ends the tick.
  return true;
}

// On a map exit: the suspend file, the new map and entrance, the wipe; leaves the map.
void LeaveByExit() {
  UpdateLeaderScreenPos();
  // Written before the two lines below, while the game state still holds the old map number and
  // entrance.
  WriteSuspendData(true);  // a failure is reported there
  CurrentState.SetU32(GS::kMapNumber, PendingMapChange.map);
  CurrentState.SetU32(GS::kEntrance, PendingMapChange.entrance);
  const uint32_t facing = FacingOfDirection(ActorField(0, GS::kActorDirection));
  SetActorFacing(0, facing);
  CurrentState.SetU32(GS::kEntryDirection, facing);
  WipeOut(static_cast<int>(facing), kExitWipeFrames);
  // Unwinds to RunScriptAt, which reports kScriptLeftMap; the leader's step in WalkParty is not
  // reached.
  ThrowControl(kLeaveMap);
}

void WalkParty() {
  if (CheckBlockEntry()) LeaveByExit();
  StepLeader(0);
}

}  // namespace

void ScrOpFieldTick(ScriptContext&) {
  if (ScriptResult != 0) return;
  const int32_t lock = CurrentState.I32(GS::kWalkLock);
  if (lock != 0) {
    // A lock of 3 holds the leader for three ticks and frees it on the fourth; the follower and
    // the poison go on meanwhile.
    CurrentState.SetI32(GS::kWalkLock, lock - 1);
  } else {
    bool steer = false;
    // Direction keys come first: while one is held, neither the camp menu nor the mouse is looked
    // at.
    if ((InputRaw & kDirectionKeys) == 0) {
      if (CampMenu(InputEdge) != 0) {
        ScriptResult = kMenuShown;
        return;
      }
      const platform::Point p = GetVirtualMousePos();
      const uint8_t* leader = CurrentState.Bytes() + GS::Actor(0);
      steer = MouseDirectionFromActor(leader, p) != 0;
      if (steer) {
        MouseClickLatch = 0;
      } else if (PickLeaderByMouse()) {
        ScriptResult = kMenuShown;
        // Puts the pointer back where it was when the click was handled, since choosing in the
        // window may have moved it.
        GlideMouseTo(p.x, p.y);
        return;
      } else {
        MouseClickLatch = (InputRaw & kInputConfirm) ? 0 : 1;
      }
    }
    WalkParty();
  }
  const int32_t follower = FollowerActor();
  if (follower != kNoActor) MoveFollower(static_cast<uint32_t>(follower));
  PlayerInControl = 1;
  PoisonTick();
}

namespace {

// Poison takes the member's last HP: the revive item, when worn, restores the member and is
// used up.
void ReviveByItem(size_t slot, size_t record) {
  // The slot and the record must belong to the same party member: the equipment is looked up by
  // slot, the values are written by record.
  if (!IsEquippedBy(kReviveItem, static_cast<int32_t>(slot))) return;
  PlaySound(kReviveSound);
  CurrentState.SetU32(record + BC::kHp, CurrentState.U32(record + BC::kMaxHp));
  CurrentState.SetU32(record + BC::kMp, CurrentState.U32(record + BC::kMaxMp));
  // Clears the whole status word, not just the poison bit.
  CurrentState.SetU32(record + BC::kStatus, 0);
  Unequip(kReviveItem, static_cast<int32_t>(slot));
}

}  // namespace

void PoisonTick() {
  // Frames are not made up for: if the field tick returns early on a multiple of kPoisonPeriod,
  // that bite is lost rather than delayed.
  if (CurrentState.U32(GS::kFrameCount) % kPoisonPeriod != 0) return;
  bool drained = false;
  for (size_t s = 0; s < GS::kPartySlotCount; ++s) {
    const int32_t m = CurrentState.I32(GS::PartySlot(s));
    // A negative number or one past the member table marks a slot without a member, and must not
    // be turned into a record offset.
    if (m < 0 || static_cast<size_t>(m) >= GS::kMemberCount) continue;
    const size_t record = GS::Member(static_cast<size_t>(m));
    const int32_t hp = CurrentState.I32(record + BC::kHp);
    if ((CurrentState.U32(record + BC::kStatus) & kPoisoned) == 0 || hp <= 0) continue;
    CurrentState.SetI32(record + BC::kHp, hp - 1);
    PlaySound(kPoisonSound);
    drained = true;
    // hp is the value from before the bite, so 1 means that the record now holds 0.
    if (hp == 1) ReviveByItem(s, record);
  }
  if (!drained) return;
  // One flash and one redraw serve the whole party, however many members were hurt.
  FlashToColor(kWhite);
  DrawPartyStatus();
}

}  // namespace zr3
