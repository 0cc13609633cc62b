// The participants' bodies on the battle field: the ActorRecord that shows and moves each
// participant, its cell relative to the field, its size class, and which other body is in its way.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/battle_char.h"

namespace zr3 {

// The battle field: 37 x 23 cells, row-major, index y x 37 + x.
constexpr int32_t kFieldColumns = 37;
constexpr int32_t kFieldRows = 23;
constexpr size_t kFieldCells = size_t{kFieldColumns} * kFieldRows;  // 851

constexpr int kNoSlot = -1;
// The body index of a participant whose record link is out of range: reads as zeros, takes no
// writes.
constexpr uint32_t kNoBody = 0xFFFFFFFF;

// Bits of the ActorRecord attribute word that the battle reads.
constexpr uint32_t kBodyHidden = 0x02;
constexpr uint32_t kBodyIgnoresCollisions = 0x20;
constexpr uint32_t kBodyFree = 0x80;

struct FieldCell {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const FieldCell&) const = default;
};

// The index in the grids of a field cell, or -1 outside 0-36 x 0-22.
int32_t FieldIndexOf(FieldCell c);

int SlotOf(const BattleChar& actor);
bool Occupied(const BattleChar& actor);
uint32_t BodyRecord(const BattleChar& actor);
uint32_t BodyAttributes(uint32_t body);
uint32_t BodySizeClass(uint32_t body);
// The body's cell relative to the battle field.
FieldCell BodyCell(uint32_t body);
void SetBodyCell(uint32_t body, FieldCell c);
FieldCell ParticipantCell(const BattleChar& actor);

// The participant whose body overlaps actor's (same height within 48 pixels), skipping the slot
// given to ignore; kNoSlot when none, or when actor's body ignores collisions.
int FindActorCollision(const BattleChar& actor, int ignore = kNoSlot);

}  // namespace zr3
