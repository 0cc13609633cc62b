/*
 * Runs two modal cursors over the stopped battle: one ends on a participant, the other on a field
 * cell. Both loops poll input, move their cursor, draw one frame and then test cancel before
 * confirm. The target cursor lists its candidates from BattleChars once, before its loop, and
 * follows keys or pointer as PointerInUse says in that frame. The cell cursor needs the move area
 * computed before its loop and borrows an effect sprite as its marker, which has to be given back
 * on the way out.
 */
#include "battle/commands/target_pickers.h"

#include <array>
#include <cstdlib>

#include "battle/combat/enemy_panels.h"
#include "battle/commands/battle_marks.h"
#include "battle/flow/battle_messages.h"
#include "battle/grid/battle_bodies.h"
#include "battle/grid/collision_maps.h"
#include "battle/grid/route_floods.h"
#include "battle/magic/effect_sprites.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/settings.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"
#include "field/actors/actors.h"
#include "field/menus/choice_windows.h"
#include "field/view/display_list.h"
#include "field/view/status_panels.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;
using BC = BattleChar;

constexpr int32_t kMoveSound = 0;
constexpr int32_t kConfirmSound = 1;
constexpr int32_t kCancelSound = 2;
constexpr int32_t kRefusedSound = 3;

constexpr int kNoCursor = -1;
constexpr int kPartySlots = 6;
constexpr int kFirstEnemy = 6;
constexpr int kLastEnemyPanel = 13;
constexpr uint8_t kNoDirection = 8;

constexpr int32_t kRecordFree = 0x80;
// Participants the pointer cannot pick (idWord).
constexpr uint16_t kNotPickable = 0xC0;
constexpr uint16_t kSideBits = BC::kPartySide | BC::kEnemySide;

void Play(int32_t n) {
  Hooks.play_se(n, 1, 0, 0);
}

void AddMenuTick() {
  SetMenuTick(GetMenuTick() + 1);
}

uint16_t IdWord(int slot) {
  return BattleChars[static_cast<size_t>(slot)].U16(BC::kIdWord);
}

bool RecordInUse(uint32_t record) {
  return record < GS::kActorSlots && (ActorField(record, GS::kActorFlags) & kRecordFree) == 0;
}

// ---- SelectBattleTarget

struct TargetCursor {
  uint16_t mask = 0;
  std::array<bool, kBattleSlots> present{};
  // A slot can be present but not valid: the cursor may rest on it, and a confirm there only plays
  // the refused sound.
  std::array<bool, kBattleSlots> valid{};
  // MoveEnemyCursor derives its last slot from this count, so the enemies are taken to stand in
  // consecutive slots from 6.
  int enemies = 0;
  int slot = kNoCursor;
  bool blink = true;
  int blink_counter = 0;
};

// An item test takes precedence over a magic test; with neither, a participant is valid while its
// HP is not 0. Slots marked absent or on neither side stay out.
void ListTargets(TargetCursor& c, uint8_t item_test, uint8_t magic_test) {
  for (int s = 0; s < static_cast<int>(kBattleSlots); ++s) {
    const uint16_t id = IdWord(s);
    if ((id & BC::kAbsent) != 0) continue;
    if ((id & BC::kEnemySide) != 0) ++c.enemies;
    if ((id & kSideBits) == 0) continue;
    const BattleChar& who = BattleChars[static_cast<size_t>(s)];
    c.present[static_cast<size_t>(s)] = true;
    c.valid[static_cast<size_t>(s)] = item_test    ? ItemTargetEligible(who)
                                      : magic_test ? SpellTargetEligible(who)
                                                   : who.U32(BC::kHp) != 0;
  }
}

// The six slots form three pairs. Directions 2 and 6 move to the neighbouring pair and stop at the
// ends; 0 and 4 choose the even or odd slot of the pair. From slot 3 the directions 2, 6, 0 and 4
// give 1, 5, 2 and 3. With no cursor yet, the first press enters at slot 0.
int MoveMemberCursor(int slot, uint8_t d) {
  if (slot == kNoCursor) return 0;
  switch (d) {
    case 2:
      return slot - 2 >= 0 ? slot - 2 : slot;
    case 6:
      return slot + 2 < kPartySlots ? slot + 2 : slot;
    case 0:
      return slot & ~1;
    case 4:
      return slot | 1;
    default:
      return slot;
  }
}

// Steps wrap round the enemies present: with three of them the last slot is 3 + 6 - 1 = 8, so
// direction 2 from slot 6 goes to 8 and direction 6 from slot 8 goes back to 6.
int MoveEnemyCursor(int slot, uint8_t d, int enemies) {
  const int last = enemies + kFirstEnemy - 1;
  if (slot == kNoCursor) return kFirstEnemy;
  switch (d) {
    case 2:
      return slot - 1 < kFirstEnemy ? last : slot - 1;
    case 6:
      return slot + 1 > last ? kFirstEnemy : slot + 1;
    case 0:
      return kFirstEnemy;
    case 4:
      return last;
    default:
      return slot;
  }
}

void MoveTargetByKeys(TargetCursor& c) {
  const uint8_t d = DirMaskToIndex(InputEdge);
  if (d == kNoDirection) return;
  Play(kMoveSound);
  c.slot = (c.mask & BC::kPartySide) != 0 ? MoveMemberCursor(c.slot, d)
                                          : MoveEnemyCursor(c.slot, d, c.enemies);
  c.blink = true;
  c.blink_counter = 0;
}

bool HoldsMask(int slot, uint16_t mask) {
  const uint16_t id = IdWord(slot);
  return (id & kNotPickable) == 0 && (id & mask) == mask;
}

// Panels are tried before bodies, so a panel wins over a body at the same point. Slots 14 and 15
// have no panel tested here and can be hit only through their bodies.
int TargetUnderPointer(uint16_t mask, platform::Point p) {
  for (int s = 0; s < kPartySlots; ++s) {
    if (HoldsMask(s, mask) && PartyPanelContains(static_cast<size_t>(s), p.x, p.y)) return s;
  }
  for (int s = kFirstEnemy; s <= kLastEnemyPanel; ++s) {
    if (HoldsMask(s, mask) && (IdWord(s) & BC::kEnemySide) != 0 &&
        EnemyPanels[static_cast<size_t>(s - kFirstEnemy)].HitTest(p.x, p.y)) {
      return s;
    }
  }
  uint32_t pickable = 0;
  for (int s = 0; s < static_cast<int>(kBattleSlots); ++s) {
    if (HoldsMask(s, mask)) pickable |= 1u << s;
  }
  return PickActorByHitBoxes(pickable, p.x, p.y);
}

void MoveTargetByPointer(TargetCursor& c) {
  const int candidate = TargetUnderPointer(c.mask, GetVirtualMousePos());
  // A pointer resting on the same target leaves the blink counter running; resetting it each frame
  // would keep the border lit and stop the blink.
  if (candidate == c.slot) return;
  c.slot = candidate;
  if (candidate != kNoCursor) {
    c.blink = true;
    c.blink_counter = 0;
  }
}

void MarkTarget(TargetCursor& c) {
  if (c.slot == kNoCursor) return;
  const auto s = static_cast<size_t>(c.slot);
  if (c.slot < kPartySlots) PanelHighlight[s] |= kPanelTargeted;
  if (c.present[s])
    MarkActorRecord(static_cast<int32_t>(BodyRecord(BattleChars[s])), kActorMarkPointed);
  if (++c.blink_counter > 10) {
    c.blink_counter = 0;
    c.blink = !c.blink;
  }
  if (c.slot >= kFirstEnemy && c.slot <= kLastEnemyPanel && c.blink) {
    EnemyPanels[s - kFirstEnemy].border = 1;
  }
}

void MarkCommander(int32_t character_id) {
  const int slot = FindPartySlot(character_id);
  if (slot >= 0)
    MarkActorRecord(static_cast<int32_t>(BodyRecord(BattleChars[static_cast<size_t>(slot)])),
                    kActorMarkPointed);
}

// ---- SelectMoveDestination

constexpr int32_t kMarkerBank = 0x590;
// The display value is the record's chip bank: the footprints lie among the shadows' chips. The
// copy keeps the member's tint and marks.
constexpr int32_t kMarkerChipBank = 0x280;
constexpr int32_t kMarkerState = 0x440;
constexpr int kCellPixels = 16;
constexpr int kLastColumn = 35;
constexpr int kLastRow = 21;

struct Destination {
  FieldCell cursor;
  FieldCell start;
  platform::Point remembered{0, 0};
  int32_t marker = kNoSprite;
};

// The marker: the member's record as an effect sprite that shows its footprint at the cursor.
int32_t TakeMarker(uint32_t body) {
  const int32_t marker = FindFreeEffectSpriteIndex();
  if (marker == kNoSprite || body == kNoBody) return kNoSprite;
  const auto m = static_cast<uint32_t>(marker);
  // The whole record is copied first and the fields below then replace parts of it; in the other
  // order the copy would overwrite them.
  for (size_t field = 0; field < GS::kActorSize; field += 4) {
    SetActorField(m, field, ActorField(body, field));
  }
  SetActorField(m, GS::kActorSpriteBase, kMarkerBank);
  // The low four bits hold the size class and the upper ones the body height, so 0x23 gives
  // pattern 3.
  SetActorField(m, GS::kActorPattern, ActorField(body, GS::kActorSizeClass) & 0x0F);
  SetActorField(m, GS::kActorTileBank, kMarkerChipBank);
  SetActorField(m, GS::kActorFlags, kMarkerState);
  SetActorField(m, GS::kActorNextLinked, kNoSprite);
  return marker;
}

void MoveMarker(int32_t marker, FieldCell cell) {
  if (marker == kNoSprite) return;
  const auto m = static_cast<uint32_t>(marker);
  SetBodyCell(m, cell);
  SetActorField(m, GS::kActorFineX, int64_t{kCellPixels} * ActorField(m, GS::kActorX));
  SetActorField(m, GS::kActorFineY, int64_t{kCellPixels} * ActorField(m, GS::kActorY));
}

// This frame's candidate cell, by keys while the pointer stays, else under the pointer.
FieldCell DestinationCandidate(Destination& d) {
  // The result may lie outside the field; the caller tests it and then leaves the cursor where it
  // was. A pointer that has moved wins over a direction key pressed in the same frame.
  const platform::Point p = GetVirtualMousePos();
  if (p.x == d.remembered.x && p.y == d.remembered.y) {
    const uint8_t dir = DirMaskToIndex(InputEdge);
    if (dir == kNoDirection) return d.cursor;
    const DirVector v = GetDirVector(dir);
    return {d.cursor.x + v.dx, d.cursor.y + v.dy};
  }
  d.remembered = p;
  return {(p.x - 32) / kCellPixels, (p.y - 16) / kCellPixels};
}

bool OnField(FieldCell c) {
  return c.x >= 0 && c.x <= kLastColumn && c.y >= 0 && c.y <= kLastRow;
}

// A body needs two map entries, the cell's own and the one after it, and both must be 0. A
// negative index is refused before the map is read.
bool FreeToStand(FieldCell c) {
  const int32_t index = FieldIndexOf(c);
  return index >= 0 && MoveAreaMap[static_cast<size_t>(index)] == 0 &&
         MoveAreaMap[static_cast<size_t>(index) + 1] == 0;
}

}  // namespace

// A result of 0 means the loop is still choosing, which is why slots are returned plus one: slot 0
// comes back as 1. A refused confirm keeps the loop running.
int SelectBattleTarget(int32_t character_id, uint16_t side_mask, uint8_t allow_protected,
                       uint8_t item_test, uint8_t magic_test) {
  ResetInputRepeat();
  TargetCursor c;
  c.mask = side_mask;
  ListTargets(c, item_test, magic_test);
  int result = 0;
  while (result == 0) {
    AddMenuTick();
    ClearBattleMarks();
    PollInput(kInputModeConfirm, nullptr, nullptr);
    if (PointerInUse == 0) {
      MoveTargetByKeys(c);
    } else {
      MoveTargetByPointer(c);
    }
    MarkTarget(c);
    DrawBattleFrames(1, true);
    PollFrameSkipKeys();
    if ((InputEdge & kInputCancel) != 0) {
      Play(kCancelSound);
      result = kTargetCancelled;
    } else if ((InputEdge & kInputConfirm) != 0 && c.slot != kNoCursor) {
      const auto s = static_cast<size_t>(c.slot);
      const bool shielded = (BattleChars[s].U16(BC::kBattleFlags) & BattleFlag::kUntargetable) != 0;
      if (c.valid[s] && (allow_protected != 0 || !shielded)) {
        Play(kConfirmSound);
        result = c.slot + 1;
      } else {
        Play(kRefusedSound);
      }
    }
  }
  ClearBattleMarks();
  MarkCommander(character_id);
  return result;
}

uint16_t SelectMoveDestination(int32_t character_id, int32_t radius) {
  const int slot = FindPartySlot(character_id);
  if (slot < 0) return kNoDestination;
  const BattleChar& member = BattleChars[static_cast<size_t>(slot)];
  const uint32_t body = BodyRecord(member);
  if (RecordInUse(body)) {
    SetActorField(
        body, GS::kActorDrawVariant,
        (ActorField(body, GS::kActorDrawVariant) & ~kActorMarkPointed) | kActorMarkCommanded);
  }
  ComputeMoveArea(member, radius);
  Destination d;
  d.marker = TakeMarker(body);
  d.start = BodyCell(body);
  // The offsets put the pointer in the middle of the member's cell, so DestinationCandidate maps
  // it back there: cell (10, 5) gives (200, 104), and (200 - 32) / 16 = 10, (104 - 16) / 16 = 5.
  SetMousePos(d.start.x * kCellPixels + 40, d.start.y * kCellPixels + 24);
  ResetInputRepeat();
  uint16_t result = 0;
  bool chosen = false;
  while (!chosen) {
    AddMenuTick();
    PollInput(kInputModeConfirm, nullptr, nullptr);
    FieldCell candidate = DestinationCandidate(d);
    const bool on_field = OnField(candidate);
    if (on_field) {
      // The last column has no right neighbour for the second entry FreeToStand reads, so column
      // 35 becomes 34.
      if (candidate.x == kLastColumn) candidate.x = kLastColumn - 1;
      d.cursor = candidate;
      MoveMarker(d.marker, d.cursor);
    }
    DrawBattleFrames(1, false);
    if ((InputEdge & kInputCancel) != 0) {
      Play(kCancelSound);
      result = kNoDestination;
      chosen = true;
    } else if ((InputEdge & kInputConfirm) != 0 && on_field) {
      // With a radius other than -1 the member's own cell is refused with a sound; a confirm
      // outside the field does nothing.
      if (FreeToStand(d.cursor) && (radius == -1 || d.cursor != d.start)) {
        Play(kConfirmSound);
        // Cell (10, 5) becomes 10 * 256 + 5 = 2565. The largest result, for (34, 21), is 8725, so
        // a cell cannot be mistaken for kNoDestination.
        result = static_cast<uint16_t>(d.cursor.x * 256 + d.cursor.y);
        chosen = true;
      } else {
        Play(kRefusedSound);
      }
    }
  }
  MarkActorRecord(static_cast<int32_t>(body), kActorMarkPointed);
  if (d.marker != kNoSprite) SetSpriteField(d.marker, EffectField::kAttributes, kSpriteFree);
  ResetDispWorkAll();
  return result;
}

}  // namespace zr3
