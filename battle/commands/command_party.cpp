/*
 * Takes one party member through the command ring, from opening it to storing what was chosen.
 * CommandPartyMember builds and opens the ring, then alternates between RunCommandRing, which
 * returns a command and perhaps a cell or target, and CarryOut, which applies it or sends control
 * back to the ring. All of them work on the one CommandRingObject, so its entries and selection
 * last while menus open and close over it. Keys and pointer share one path: a turn by keys puts
 * the pointer on the selected icon, where the ring's hit test then finds it.
 */
#include "battle/commands/command_party.h"

#include "battle/actors/actor_states.h"
#include "battle/actors/participants.h"
#include "battle/combat/enemy_panels.h"
#include "battle/commands/battle_marks.h"
#include "battle/commands/command_memory.h"
#include "battle/commands/command_menus.h"
#include "battle/commands/command_ring.h"
#include "battle/commands/member_select.h"
#include "battle/commands/target_pickers.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "battle/grid/route_floods.h"
#include "battle/magic/effect_sprites.h"
#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/view/display_list.h"
#include "field/view/status_panels.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using BC = BattleChar;
using GS = GameState;

constexpr int kMoveSound = 0;
constexpr int kConfirmSound = 1;
constexpr int kCancelSound = 2;
constexpr int kRefusedSound = 3;

constexpr int kBackBuffer = 1;
constexpr int kWorkSurface = 4;

constexpr int32_t kOpeningFrames = 20;
// About 4 degrees. Over 20 frames the turn runs from 19 * 4 = 76 degrees down to 0 while the
// radius 2 * i grows from 0 to 38, which is kRingRadius, so the last opening frame has the icons
// where the finished ring wants them. Another frame count would break that match.
constexpr double kOpeningTurnStep = 0.06981317007777778;
// TurnRing draws steps 0 to 5 of the 7; the seventh, which completes the turn, is computed after
// its loop and shows in the caller's next frame.
constexpr int32_t kTurnSteps = 7;
constexpr int32_t kTurnFrames = 6;
constexpr uint8_t kNoDirectionIndex = 8;
constexpr uint32_t kInputMode = kInputModeConfirm;

// The field cursor's record.
constexpr int32_t kCursorPatterns = 0x58C;
constexpr int32_t kCursorChipBank = 0x280;  // its display value: it lies among the shadows' chips
constexpr int32_t kCursorState = 0x440;

// Next states of a commanded member.
constexpr uint8_t kStateStand = 2;
constexpr uint8_t kStateMove = 3;
constexpr uint8_t kStateAttack = 4;
constexpr int32_t kAttackCommand = 4;
constexpr uint16_t kControlCleared = BattleControl::kActsAlone | BattleControl::kAutomatic;
constexpr uint16_t kEnemiesMask = BC::kEnemySide;

// Clicks on the field: columns 0-35 (35 taken as 34) and rows 0-21.
constexpr int32_t kLastColumn = 35;
constexpr int32_t kLastRow = 21;

void PlaySound(int n) {
  Hooks.play_se(n, 1, 0, 0);
}

void TickMenu() {
  SetMenuTick(GetMenuTick() + 1);
}

// Rounds down for negative values too, where plain division would round towards zero: 20 gives 16,
// and -1 gives -((15 + 1) / 16 * 16) = -16.
int32_t FloorTo16(int32_t v) {
  return v >= 0 ? v / 16 * 16 : -((15 - v) / 16 * 16);
}

// CarryOut does this for skills, moves, items and attacks, but not for tactics.
void ClearControl(BC& m) {
  m.SetU16(BC::kControl, static_cast<uint16_t>(m.U16(BC::kControl) & ~kControlCleared));
}

// The + 8 aims at the icon's centre, the point HitTest measures from, so the next hit test finds
// the selected entry and a confirm by key lands on it.
void MovePointerToSelected() {
  const CommandRing& ring = CommandRingObject;
  const auto s = static_cast<size_t>(ring.selected);
  SetMousePos(ring.x[s] + 8, ring.y[s] + 8);
}

// The marker on the field cell under the pointer.
class FieldCursor {
 public:
  void Take(int32_t body) {
    record_ = FindFreeEffectSpriteIndex();
    if (record_ == kNoSprite) return;
    InitSpriteFromTemplate(record_, body);
    // The marker's own values are written after the template call so that they have the last word
    // over what came from the body.
    SetSpriteField(record_, GS::kActorSpriteBase, kCursorPatterns);
    SetSpriteField(record_, GS::kActorPattern, 0);
    SetSpriteField(record_, GS::kActorTileBank, kCursorChipBank);
    SetSpriteField(record_, GS::kActorSizeClass, SpriteField(body, GS::kActorSizeClass));
    SetSpriteField(record_, GS::kActorFlags, kCursorState);
    SetSpriteField(record_, GS::kActorNextLinked, kNoSprite);
  }
  // The field starts 32 pixels right and 16 down on the screen, hence the - 2 columns and the -
  // 16. With the origin at column 10, row 5, a pointer at (100, 70) gives x = 8 * 16 + 100 = 228,
  // floored to 224, column 14, and y = 80 + 70 - 16 = 134, floored to 128, row 8.
  void MoveTo(platform::Point p) const {
    const int32_t x = FloorTo16((BattleOriginX - 2) * 16 + p.x);
    const int32_t y = FloorTo16(BattleOriginY * 16 + p.y - 16);
    SetSpriteField(record_, GS::kActorFineX, x);
    SetSpriteField(record_, GS::kActorFineY, y);
    SetSpriteField(record_, GS::kActorX, x / 16);
    SetSpriteField(record_, GS::kActorY, y / 16);
  }
  void Show(bool shown) const {
    const int32_t flags = SpriteField(record_, GS::kActorFlags);
    SetSpriteField(record_, GS::kActorFlags,
                   shown ? flags & ~kSpriteHidden : flags | kSpriteHidden);
  }
  void Free() const { SetSpriteField(record_, GS::kActorFlags, kSpriteFree); }

 private:
  int32_t record_ = kNoSprite;
};

// Ends a frame: callers begin it with StartFrameWait and finish their drawing before they come
// here.
void PresentFrame() {
  UpdateCursorShape();
  WaitFrame();
  PresentWithCursor();
}

// The enemy under the pointer: first by the enemy panels, then by the hit boxes; -1 for none.
int32_t EnemyUnderPointer(platform::Point p) {
  for (size_t s = kFirstEnemySlot; s <= kLastEnemySlot; ++s) {
    const BC& c = BattleChars[s];
    if (IsOccupied(c) && (c.U16(BC::kIdWord) & BC::kEnemySide) != 0 &&
        EnemyPanels[s - kFirstEnemySlot].HitTest(p.x, p.y)) {
      return static_cast<int32_t>(s);
    }
  }
  // With no panel hit, the bodies on the field are tried. This covers all battle slots, so a
  // participant with the enemy bit outside the enemy slots can be found as well.
  uint32_t slots = 0;
  for (size_t s = 0; s < kBattleSlots; ++s) {
    const BC& c = BattleChars[s];
    if (IsOccupied(c) && (c.U16(BC::kIdWord) & BC::kEnemySide) != 0) slots |= 1u << s;
  }
  return PickActorByHitBoxes(slots, p.x, p.y);
}

void MarkPointedParticipant(int32_t e) {
  const BC& c = BattleChars[static_cast<size_t>(e)];
  MarkActorRecord(BodyOf(c), kActorMarkPointed);
  // The slot range is checked besides the side bit because the panels are indexed by slot; a
  // participant outside its side's range gets the mark on its body alone.
  const uint16_t id = c.U16(BC::kIdWord);
  if ((id & BC::kEnemySide) != 0 && e >= static_cast<int32_t>(kFirstEnemySlot) &&
      e <= static_cast<int32_t>(kLastEnemySlot)) {
    EnemyPanels[static_cast<size_t>(e) - kFirstEnemySlot].border = 1;
  }
  if ((id & BC::kPartySide) != 0 && e < static_cast<int32_t>(kPartyBattleSlots)) {
    PanelHighlight[static_cast<size_t>(e)] |= kPanelTargeted;
  }
}

void ClearEnemyPanelBorders() {
  for (GaugeBox& panel : EnemyPanels) panel.border = 0;
}

// Turns the ring by one entry in six drawn frames; gives the direction pressed meanwhile.
uint8_t TurnRing(uint8_t d) {
  CommandRing& ring = CommandRingObject;
  // The rotating cursor and the large picture both need cursor_shown, so they stay hidden until
  // the caller's next hit test finds an entry.
  ring.blink_counter = 0;
  ring.cursor_shown = 0;
  // The selection moves first because Rotate takes selected as the entry the turn ends on. Both
  // ends wrap: with 6 entries, direction 0 or 2 leads from 5 to 0, and 4 or 6 from 0 to 5.
  if (d == 4 || d == 6) ring.selected = ring.selected == 0 ? ring.count - 1 : ring.selected - 1;
  if (d == 0 || d == 2) ring.selected = ring.selected + 1 == ring.count ? 0 : ring.selected + 1;
  PlaySound(kMoveSound);
  ++ring.blink_counter;
  uint8_t queued = kNoDirectionIndex;
  for (int32_t k = 0; k < kTurnFrames; ++k) {
    StartFrameWait(0);
    RenderScene();
    DrawWindows();
    ring.Rotate(d, kTurnSteps, k);
    ring.Draw();
    PresentFrame();
    PollFrameSkipKeys();
    const uint16_t edge = PollInput(kInputMode, nullptr, nullptr);
    // The first direction pressed during the turn is kept and later ones are dropped;
    // RunCommandRing starts its next turn with it.
    if (queued == kNoDirectionIndex) queued = DirMaskToIndex(edge);
    TickMenu();
  }
  ring.Rotate(d, kTurnSteps, kTurnFrames);
  MovePointerToSelected();
  return queued;
}

// A click on the field: the move command with the cell, or kNoParameter when refused.
int32_t FieldClick(platform::Point p, bool restricted, const BattleGrid& area, bool* ignored) {
  int32_t cx = (p.x - 32) / 16;
  const int32_t cy = (p.y - 16) / 16;
  *ignored = cx < 0 || cx > kLastColumn || cy < 0 || cy > kLastRow;
  if (*ignored) return kNoParameter;
  // The area is tested at this column and the one to its right, so the last column cannot be the
  // left one of the pair.
  if (cx == kLastColumn) cx = kLastColumn - 1;
  // Returning with *ignored false makes the caller play the refused sound; a click outside the
  // field stays silent.
  if (restricted) return kNoParameter;
  const auto i = static_cast<size_t>(cy * kFieldColumns + cx);
  if (area[i] != 0 || area[i + 1] != 0) return kNoParameter;
  // Column in the high byte, row in the low one: column 5, row 3 gives 5 * 256 + 3 = 1283. The
  // largest cell, 34 * 256 + 21 = 8725, stays clear of kNoParameter.
  return cx * 256 + cy;
}

void OpenRing() {
  CommandRing& ring = CommandRingObject;
  RestoreMouseCursor(kBackBuffer);
  RenderScene();
  // The scene is saved before the windows go over it. The opening loop does not render it again:
  // each frame puts back the square around the ring from this copy and draws the rest on top.
  BltGameView(kWorkSurface, kBackBuffer);
  DrawWindows();
  UpdatePartyStatus();
  Present();
  BltGameView(kBackBuffer, kWorkSurface);
  for (int32_t i = 0; i < kOpeningFrames; ++i) {
    StartFrameWait(0);
    ring.BlitBackground(kBackBuffer, kWorkSurface);
    DrawWindows();
    UpdatePartyStatus();
    ring.PlaceOnCircle(2 * i, (kOpeningFrames - 1 - i) * kOpeningTurnStep);
    ring.Draw();
    MovePointerToSelected();
    PresentFrame();
  }
}

// The two frames here leave the ring out, and clearing cursor_shown first keeps
// DrawSelectedCommandIcon from drawing its picture. The pointer then goes back to where it stood
// before the ring opened.
void CloseRing(platform::Point pointer) {
  ClearBattleMarks();
  ResetDispWorkAll();
  CommandRingObject.cursor_shown = 0;
  CloseAutoWindows();
  for (int i = 0; i < 2; ++i) {
    StartFrameWait(0);
    RenderScene();
    DrawWindows();
    PresentFrame();
  }
  GlideMouseTo(pointer.x, pointer.y);
}

// Falls back to entry 0 when the command is not in the ring, such as a remembered skill group in
// which the member now has no skill.
int32_t EntryOf(int32_t command) {
  const CommandRing& ring = CommandRingObject;
  for (int32_t i = 0; i < ring.count; ++i) {
    if (ring.command[static_cast<size_t>(i)] == command) return i;
  }
  return 0;
}

// Carries the ring's command out: -1 goes back to the ring, 1 finishes with a new command.
int32_t CarryOut(int32_t id, BC& m, int32_t command, int32_t parameter) {
  if (command >= 0 && command < kSkillGroups) {
    if (!SkillListMenu(id, command)) return -1;
    ClearControl(m);
    return 1;
  }
  switch (command) {
    case kCommandMove: {
      // A click on the field has already given the cell; kNoParameter means the move icon was
      // chosen, so the picker has to ask.
      const int32_t cell = parameter != kNoParameter ? parameter : SelectMoveDestination(id, -1);
      const bool chosen = (cell & 0xFFFF) != kNoDestination;
      if (chosen) {
        ClearActorCommand(m);
        ClearControl(m);
        SetActorNextState(m, kStateMove);
        // kSavedTarget holds a packed cell for a move but a battle slot for an attack; the next
        // state set with it tells which.
        m.SetU16(BC::kSavedTarget, static_cast<uint16_t>(cell));
      }
      ClearBattleMarks();
      ComputeMoveArea(m, -1);
      return chosen ? 1 : -1;
    }
    case kCommandItems:
      if (!BattleItemMenu(id)) return -1;
      ClearActorCommand(m);
      ClearControl(m);
      return 1;
    case kCommandAttack: {
      const int32_t target =
          parameter != kNoParameter ? parameter : SelectBattleTarget(id, kEnemiesMask, 0, 0, 0);
      // Targets arrive as slot + 1, so 0 and below mean none: slot 9 comes in as 10 and is stored
      // as 9.
      if (target <= 0 || target > static_cast<int32_t>(kBattleSlots)) return -1;
      ClearActorCommand(m);
      ClearControl(m);
      SetActorNextState(m, kStateAttack);
      m.SetU16(BC::kSavedTarget, static_cast<uint16_t>(target - 1));
      SetActorCommand(m, kAttackCommand, target - 1, 0);
      return 1;
    }
    case kCommandTactics:
      // Whatever was done in the menu, the member loses its command and stands, and -1 keeps the
      // ring open for another choice.
      AutoTacticsMenu(id);
      ClearActorCommand(m);
      SetActorNextState(m, kStateStand);
      return -1;
    default:
      return -1;
  }
}

int32_t PartyPlaceOf(int32_t slot) {
  int32_t before = 0;
  for (int32_t i = 0; i < slot; ++i) {
    if (CurrentState.I32(GS::PartySlot(static_cast<size_t>(i))) != -1) ++before;
  }
  return before;
}

}  // namespace

void ClearCommandMemory() {
  CommandMemory.fill(CommandMemoryRecord{});
  MemberCursor = 0;
}

int32_t RunCommandRing(int32_t character_id, int32_t* parameter) {
  const int slot = FindPartySlot(character_id);
  if (slot < 0) return kRingCancelled;
  BC& member = BattleChars[static_cast<size_t>(slot)];
  const int32_t body = BodyOf(member);
  CommandRing& ring = CommandRingObject;
  const bool restricted = RingRestricts(character_id);
  ResetInputRepeat();
  FieldCursor cursor;
  cursor.Take(body);
  ComputeMoveArea(member, -1);
  const BattleGrid area = MoveAreaMap;
  MovePointerToSelected();

  uint8_t queued = kNoDirectionIndex;
  for (;;) {
    StartFrameWait(0);
    TickMenu();
    PollInput(kInputMode, nullptr, nullptr);
    if (PointerInUse != 0) {
      cursor.MoveTo(GetVirtualMousePos());
    } else {
      // A direction queued during the last turn goes ahead of this frame's keys and is used once.
      uint8_t d = queued != kNoDirectionIndex ? queued : DirMaskToIndex(InputEdge);
      queued = kNoDirectionIndex;
      if (d != kNoDirectionIndex) {
        queued = TurnRing(d);
        cursor.MoveTo(GetVirtualMousePos());
      }
    }
    ClearBattleMarks();
    MarkActorRecord(body, kActorMarkCommanded);

    const platform::Point p = GetVirtualMousePos();
    // This must come before the drawing, since it sets the pointed flag, selection and
    // cursor_shown that Draw reads. The same p, entry and enemy serve the input check below, so a
    // confirm acts on what this frame showed.
    const int32_t entry = ring.HitTest(p.x, p.y);
    int32_t enemy = -1;
    if (entry != kRingMissed) {
      cursor.Show(false);
    } else {
      cursor.Show(true);
      enemy = EnemyUnderPointer(p);
      if (enemy >= 0) {
        MarkPointedParticipant(enemy);
        cursor.Show(false);
      }
    }

    RenderScene();
    DrawWindows();
    UpdatePartyStatus();
    ++ring.blink_counter;
    ring.Draw();
    PresentFrame();
    PollFrameSkipKeys();

    // Stands for "nothing decided": commands are 0-9 and cancelling is -2, so neither can be
    // mistaken for it.
    int32_t result = kNoParameter;
    if ((InputEdge & kInputCancel) != 0) {
      PlaySound(kCancelSound);
      result = kRingCancelled;
    } else if ((InputEdge & kInputConfirm) != 0) {
      if (entry != kRingMissed) {
        if ((ring.flags[static_cast<size_t>(entry)] & kRingEntryDisabled) != 0) {
          PlaySound(kRefusedSound);
        } else {
          result = ring.command[static_cast<size_t>(entry)];
        }
      } else if (enemy >= 0) {
        const BC& e = BattleChars[static_cast<size_t>(enemy)];
        // An enemy without hit points or marked untargetable is still highlighted under the
        // pointer, but confirming on it is refused and the loop goes on.
        if (e.U32(BC::kHp) != 0 && (e.U16(BC::kBattleFlags) & BattleFlag::kUntargetable) == 0) {
          result = kCommandAttack;
          *parameter = enemy + 1;
        } else {
          PlaySound(kRefusedSound);
        }
      } else {
        bool ignored = false;
        const int32_t cell = FieldClick(p, restricted, area, &ignored);
        if (cell != kNoParameter) {
          result = kCommandMove;
          *parameter = cell;
        } else if (!ignored) {
          PlaySound(kRefusedSound);
        }
      }
    }
    if (result == kNoParameter) continue;
    if (result != kRingCancelled) PlaySound(kConfirmSound);
    // Commands and cancelling both leave the loop here, so the marker's sprite record is given
    // back either way.
    cursor.Free();
    ClearEnemyPanelBorders();
    return result;
  }
}

bool CommandPartyMember(int32_t character_id) {
  const int slot = FindPartySlot(character_id);
  if (slot < 0) return false;
  const auto s = static_cast<size_t>(slot);
  BC& member = BattleChars[s];
  const int32_t body = BodyOf(member);
  const platform::Point pointer = GetVirtualMousePos();
  UpdatePartyStatus();
  MemberCursor = PartyPlaceOf(slot);

  ClearBattleMarks();
  ResetDispWorkAll();
  ComputeMoveArea(member, -1);
  ClearBattleMarks();
  PanelHighlight.fill(0);
  PanelHighlight[s] |= kPanelCommanded;

  CommandRing& ring = CommandRingObject;
  const uint32_t k = body == BC::kNoBody ? 0 : static_cast<uint32_t>(body);
  // Turns the field position into a screen one: fine x 320 with origin column 4 gives 320 - 64 + 8
  // = 264, and fine y 240 with origin row 2 gives 240 - 32 - 24 = 184.
  ring.Build(character_id, ActorField(k, GS::kActorFineX) - 16 * BattleOriginX + 8,
             ActorField(k, GS::kActorFineY) - 16 * BattleOriginY - 24);
  // Has to follow Build, which resets selected to 0, and precede OpenRing, which spreads the icons
  // with the selected one ending at the top.
  ring.selected = EntryOf(CommandMemory[s].command);
  OpenRing();

  int32_t outcome = -1;
  while (outcome < 0) {
    TickMenu();
    // RunCommandRing writes this for clicks on the field or an enemy; left at kNoParameter, it
    // makes CarryOut open the picker.
    int32_t parameter = kNoParameter;
    const int32_t command = RunCommandRing(character_id, &parameter);
    if (command == kRingCancelled) {
      ClearActorCommand(member);
      SetActorNextState(member, kStateStand);
      outcome = 0;
      break;
    }
    // Stored before the command is carried out, so one that is backed out of is remembered too.
    CommandMemory[s].command = command;
    outcome = CarryOut(character_id, member, command, parameter);
  }
  CloseRing(pointer);
  return outcome == 1;
}

}  // namespace zr3
