// What the cast routines share: the participants' entries by slot, effect parts made as copies
// of bodies, and the three-point flight path.
#pragma once

#include <cstdint>

#include "battle/magic/magic_tasks.h"
#include "state/battle_char.h"

namespace zr3 {

// Chip banks and pattern bases of the effect sprite sets.
constexpr int32_t kOwnSetBank = 720;  // the magic's own set (LoadEffectSprite)
constexpr int32_t kOwnSetPatterns = 1792;
constexpr int32_t kCommonSetABank = 656;  // loaded at every battle start
constexpr int32_t kCommonSetAPatterns = 1536;

// The common magic set B's and the sprite sets at 487.
constexpr int32_t kCommonSetBBank = 688;
constexpr int32_t kCommonSetBPatterns = 1664;

// The caster's entry of the battle slots (by the low four bits of its id word).
BattleChar& CasterEntry(BattleChar& caster);
// The target's entry, or null for a target outside 0-15 (0xFFFF: no single target).
BattleChar* TargetEntry(int32_t target);

// Makes free record part a copy of the body: the magic's own set, frame 0, link -1.
void MakePartCopy(int32_t part, int32_t body);
// Takes the first free effect record and makes it a copy of the body; kNoSprite when none is
// free (the caller stores it as a missing part).
int32_t TakePartCopy(int32_t body);

// The fine x at which a path aims at a body: 8 pixels left for size class 4 and 8 right for size
// class 5 (the low four bits of the size word), where a copy of the body stands.
int32_t AimX(int32_t body);

// Gives path the points from, the midpoint and to (fine positions of the two records).
void SetFlightPath(int32_t path, int32_t from, int32_t to);
// Gives path the points from, P and to, P being from moved 32 + 8 x Random(4) pixels in x and,
// with a second draw, in y, each away from the side on which to lies.
void SetDetourPath(int32_t path, int32_t from, int32_t to);
// D, the speed of a flight: 256 / (M / 2 + 4), M the distance in cells (|dx| + |dy|) of the two
// records' cells.
int32_t FlightStep(int32_t from, int32_t to);
// The column: four copies of the body at heights 0, 128, 256 and 384 with the attribute bits,
// in work1 to work4 of the task (kNoSprite for a copy that found no free record).
void PlaceColumn(MagicEffectTask& task, int32_t body, int32_t attributes);

// Sets or clears attribute bits of a part.
void AddAttributes(int32_t part, int32_t bits);
void ClearAttributes(int32_t part, int32_t bits);
// Puts the part on field cell (x, y): the cell x columns right of and y rows below the battle
// field's corner, its fine position that cell x 16.
void PlaceAtFieldCell(int32_t part, int32_t x, int32_t y);
// Chains the part directly behind the record: the part takes the record's link, so that parts
// already riding on a body (another mark, a status) stay on its chain.
void LinkAfter(int32_t record, int32_t part);

// Whether the participant is one of the caster's opponents (in a slot, not dying, on a side the
// caster fights).
bool IsOpponentOf(const BattleChar& caster, const BattleChar& who);
// Lists in a task's work words run from work1 on and hold at most eight entries.
constexpr size_t kTaskListEntries = 8;

// The list of at most eight entries from work1 on: all -1 first, then the caster's opponents'
// slots in slot order; opponents past the eighth are left out.
void StoreOpponentSlots(MagicEffectTask& task, const BattleChar& caster);

}  // namespace zr3
