/*
 * Sets and clears the bits and borders that show what a battle cursor points at, and tests what
 * lies under the pointer. Party members are found by fixed panel rectangles, participants on the
 * field by boxes computed from their body record, their height and the battle origin.
 * PickActorByHitBoxes settles overlapping boxes by the nearest centre.
 */
#include "battle/commands/battle_marks.h"

#include <array>
#include <cstdlib>

#include "battle/actors/participants.h"
#include "battle/combat/enemy_panels.h"
#include "field/actors/actors.h"
#include "field/view/status_panels.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

namespace {

using GS = GameState;

constexpr int32_t kRecordFree = 0x80;
constexpr uint32_t kMarkedRecords = 16;

constexpr int32_t kLeftPanelX = 36;
constexpr int32_t kRightPanelX = 392;
constexpr std::array<int32_t, 3> kPanelRowY = {374, 409, 444};
constexpr int32_t kPanelWidth = 216;
constexpr int32_t kPanelHeight = 35;

// Per size class: the box's first column relative to the body, and its width, in cells.
constexpr std::array<int32_t, 12> kBoxColumn = {0, 0, 0, 1, -1, 0, -1, 0, -1, -2, 0, 0};
constexpr std::array<int32_t, 12> kBoxWidth = {2, 2, 1, 1, 3, 3, 3, 3, 4, 6, 2, 2};

bool InUse(int32_t record) {
  return (ActorField(static_cast<uint32_t>(record), GS::kActorFlags) & kRecordFree) == 0;
}

}  // namespace

void MarkActorRecord(int32_t record, int32_t bit) {
  // The range test comes first because InUse reads the record; a negative number is dropped before
  // it is cast to an index.
  if (record < 0 || record >= static_cast<int32_t>(GS::kActorSlots) || !InUse(record)) return;
  const auto k = static_cast<uint32_t>(record);
  SetActorField(k, GS::kActorDrawVariant, ActorField(k, GS::kActorDrawVariant) | bit);
}

void ClearBattleMarks() {
  for (uint32_t k = 0; k < kMarkedRecords; ++k) {
    if (!InUse(static_cast<int32_t>(k))) continue;
    SetActorField(
        k, GS::kActorDrawVariant,
        ActorField(k, GS::kActorDrawVariant) & ~(kActorMarkPointed | kActorMarkCommanded));
  }
  for (GaugeBox& panel : EnemyPanels) panel.border = 0;
  for (uint32_t& mark : PanelHighlight) mark &= ~kPanelTargeted;
}

bool PartyPanelContains(size_t slot, int32_t px, int32_t py) {
  if (slot >= kPartyBattleSlots) return false;
  // Slots run left to right, then down: slot 3 lies at x 392, y 409. Stacked panels share an edge,
  // so y 409 fits slot 1 as well.
  const int32_t x = (slot & 1) != 0 ? kRightPanelX : kLeftPanelX;
  const int32_t y = kPanelRowY[slot / 2];
  return px >= x && px <= x + kPanelWidth && py >= y && py <= y + kPanelHeight;
}

bool ActorHitBox::Contains(int32_t px, int32_t py) const {
  return left < px && px <= left + width && top < py && py <= top + height;
}

ActorHitBox HitBoxOf(const BattleChar& who) {
  const int32_t body = BodyOf(who);
  if (body == BattleChar::kNoBody) return {};
  const auto k = static_cast<uint32_t>(body);
  // Classes 12 to 15 fall outside the tables and get width 0, which PickActorByHitBoxes skips.
  const auto size_class = static_cast<size_t>(ActorField(k, GS::kActorSizeClass) & 0xF);
  const int32_t column = size_class < kBoxColumn.size() ? kBoxColumn[size_class] : 0;
  const int32_t cells = size_class < kBoxWidth.size() ? kBoxWidth[size_class] : 0;
  const int32_t h = who.U16(BattleChar::kBodyHeight);
  ActorHitBox box;
  box.left = (column - BattleOriginX + 2) * 16 + ActorField(k, GS::kActorFineX);
  // The bottom edge does not depend on the height: with origin 0, fine y 160 and z 0, a height of
  // 3 gives top 144 and bottom 192, a height of 2 gives 160 and 192. A raised body lifts its box.
  box.top = (2 - h - BattleOriginY) * 16 + ActorField(k, GS::kActorFineY) -
            ActorField(k, GS::kActorFineZ);
  box.width = 16 * cells;
  box.height = 16 * h;
  return box;
}

int32_t PickActorByHitBoxes(uint32_t slots, int32_t px, int32_t py) {
  int32_t best = -1;
  int32_t best_distance = 0;
  for (size_t s = 0; s < kBattleSlots; ++s) {
    if ((slots & (1u << s)) == 0) continue;
    const ActorHitBox box = HitBoxOf(BattleChars[s]);
    if (box.width == 0 || !box.Contains(px, py)) continue;
    const int32_t distance =
        std::abs(py - box.height / 2 - box.top) + std::abs(px - box.width / 2 - box.left);
    // Testing best first lets the first hit in whatever its distance; after that a smaller
    // distance is needed to replace it.
    if (best < 0 || distance < best_distance) {
      best = static_cast<int32_t>(s);
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace zr3
