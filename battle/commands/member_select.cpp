/*
 * Decides, one call at a time, which party member the player points at for a command.
 * SelectBattleMember takes a slot from the pointer or from the key cursor, highlights it and
 * returns the member's id, or a code for nobody or for one who cannot act. The key cursor's place
 * and open state last between calls. It reads InputEdge without polling, so the caller has to poll
 * first.
 */
#include "battle/commands/member_select.h"

#include "battle/actors/participants.h"
#include "battle/commands/battle_marks.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/timers.h"
#include "engine/ui/select_menu.h"
#include "field/actors/actors.h"
#include "field/view/status_panels.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

int32_t MemberCursor = 0;
uint8_t MemberCursorOpen = 0;

namespace {

using BC = BattleChar;
using GS = GameState;

constexpr int32_t kPanelsTop = 368;
constexpr int32_t kRecordBusy = 0x02;
constexpr int32_t kRecordFree = 0x80;
constexpr uint16_t kNotSelectable = BC::kThirdSide | BC::kAbsent;
// Asleep, stopped, sides swapped, deep sleep or petrified: no command is taken.
constexpr uint32_t kNoCommandStatus = BattleStatus::kCannotAct | BattleStatus::kSidesSwapped;
constexpr uint8_t kNoDirectionIndex = 8;
constexpr int kMoveSound = 0;
constexpr int kCancelSound = 2;
constexpr int kOpeningWaits = 5;
constexpr int kMovingWaits = 2;

void PlaySound(int n) {
  Hooks.play_se(n, 1, 0, 0);
}

// Takes the press out of this frame's edge and passes the raw state on as it was, so later readers
// of InputEdge do not act on it again.
void DropFromEdge(uint16_t bits) {
  SetFrameInput(InputRaw, static_cast<uint16_t>(InputEdge & ~bits));
}

void ExtendWait(int times) {
  for (int i = 0; i < times; ++i) ExtendFrameWait();
}

bool CanTakeCommand(const BC& c) {
  return c.U32(BC::kHp) != 0 && (c.U32(BC::kStatus) & kNoCommandStatus) == 0;
}

// The pointer passes over members who cannot take a command, while the key cursor may rest on them
// and gets kMemberCannotAct.
bool PointerCandidate(size_t s) {
  const BC& c = BattleChars[s];
  if ((c.U16(BC::kIdWord) & kNotSelectable) != 0) return false;
  const int32_t body = BodyOf(c);
  if (body == BC::kNoBody) return false;
  if ((ActorField(static_cast<uint32_t>(body), GS::kActorFlags) & (kRecordBusy | kRecordFree)) !=
      0) {
    return false;
  }
  return CanTakeCommand(c);
}

// Slots form pairs, 0-1, 2-3 and so on: 0 and 4 pick the even or odd one, 2 and 6 go a pair back
// or on. From slot 1, direction 2 would give -1, so the cursor stays.
void MoveCursor(uint8_t d) {
  switch (d) {
    case 0:
      MemberCursor &= ~1;
      break;
    case 2:
      if (MemberCursor - 2 >= 0) MemberCursor -= 2;
      break;
    case 4:
      MemberCursor |= 1;
      break;
    case 6:
      if (MemberCursor + 2 < static_cast<int32_t>(kPartyBattleSlots)) MemberCursor += 2;
      break;
    default:
      break;
  }
}

int32_t PartyListEntry(int32_t slot) {
  return CurrentState.I32(GS::PartySlot(static_cast<size_t>(slot)));
}

// The slot under the keyboard cursor, or -1 when the cursor stays closed or was cancelled.
int32_t SlotByKeys() {
  const uint8_t d = DirMaskToIndex(InputEdge);
  if (MemberCursorOpen == 0) {
    if (d == kNoDirectionIndex && (InputEdge & kInputConfirm) == 0) return -1;
    ExtendWait(kOpeningWaits);
    // The confirm that opens the cursor is used up here, so it does not also choose the member.
    DropFromEdge(kInputConfirm);
    MemberCursorOpen = 1;
    PlaySound(kMoveSound);
    return MemberCursor;
  }
  if (d != kNoDirectionIndex) {
    ExtendWait(kMovingWaits);
    MoveCursor(d);
    PlaySound(kMoveSound);
  }
  // Confirming on an empty slot leaves the cursor open. On a filled one it closes, but the press
  // stays in InputEdge.
  if ((InputEdge & kInputConfirm) != 0 && PartyListEntry(MemberCursor) != -1) {
    MemberCursorOpen = 0;
  }
  if ((InputEdge & kInputCancel) != 0) {
    DropFromEdge(kInputCancel);
    MemberCursorOpen = 0;
    PlaySound(kCancelSound);
    return -1;
  }
  return MemberCursor;
}

int32_t SlotByPointer() {
  const platform::Point p = GetVirtualMousePos();
  // Above the panels the bodies on the field are tested, below that line the status panels.
  if (p.y < kPanelsTop) {
    uint32_t slots = 0;
    for (size_t s = 0; s < kPartyBattleSlots; ++s) {
      if ((BattleChars[s].U16(BC::kIdWord) & BC::kPartySide) != 0 && PointerCandidate(s)) {
        slots |= 1u << s;
      }
    }
    return PickActorByHitBoxes(slots, p.x, p.y);
  }
  for (size_t s = 0; s < kPartyBattleSlots; ++s) {
    if (PointerCandidate(s) && PartyPanelContains(s, p.x, p.y)) return static_cast<int32_t>(s);
  }
  return -1;
}

}  // namespace

int32_t SelectBattleMember() {
  ClearBattleMarks();
  PanelHighlight.fill(0);
  SetMenuTick(GetMenuTick() + 1);

  const int32_t slot = PointerInUse != 0 ? SlotByPointer() : SlotByKeys();
  if (slot < 0 || slot >= static_cast<int32_t>(kPartyBattleSlots)) return kNoMemberSelected;
  MarkActorRecord(slot, kActorMarkPointed);
  PanelHighlight[static_cast<size_t>(slot)] |= kPanelCommanded;
  const int32_t id = PartyListEntry(slot);
  if (id != -1 && CanTakeCommand(BattleChars[static_cast<size_t>(slot)])) return id;
  return kMemberCannotAct;
}

}  // namespace zr3
