// The magic table: one record per magic id 0..199 (spells, special moves, monster skills and the
// battle's own marks), read at start-up from the content table tables/magic.txt
// (docs/tables.md), with the accessors that apply the equipment modifiers, the magic help texts
// and the party slot of a character. Ids of 200 or more, and ids the file leaves out, read
// record 0.
#pragma once

#include <cstdint>
#include <string>

#include "engine/content_table.h"
#include "state/battle_char.h"

namespace zr3 {

constexpr int32_t kMagicCount = 200;

// Bits of MagicRecord::flags.
constexpr int32_t kMagicFieldUse = 0x80;    // the camp menu's move list offers it for use
constexpr int32_t kMagicBattleMove = 0x40;  // a member's battle move list takes it

// MagicRecord::target.
constexpr int32_t kMagicTargetOpponent = 0;
constexpr int32_t kMagicTargetAlly = 1;
constexpr int32_t kMagicTargetCell = 2;
constexpr int32_t kMagicTargetNone = 3;

struct MagicRecord {
  int32_t id = 0;    // record n holds id n; 0 in a record the table leaves out
  std::string name;  // CP932; may be empty
  int32_t flags = 0;
  int32_t category = 0;  // the skill group; the list colour is 16 + category
  int32_t range = 0;     // reach in map cells
  int32_t target = 0;
  int32_t cast_time = 0;
  int32_t mp_cost = 0;
  int32_t level = 0;  // a member can use it from this level on
  int32_t anim = 0;   // the effect sprite set
  int32_t power = 0;
};

const MagicRecord& GetMagicData(int32_t id);
const char* GetMagicName(int32_t id);
// The MP cost, 80 % with item 279 worn, else 60 % with item 280, for a caster on the party side.
int32_t GetMagicMpCost(int32_t id, const BattleChar& caster);
// The cast time, 60 % with item 281 worn by a caster on the party side, and that percentage
// halved for casters of kind 0x1002 or 0x1009.
int32_t GetMagicCastTime(int32_t id, const BattleChar& caster);
// The power, 150 % with item 282 worn, for a caster on the party side.
int32_t GetMagicPower(int32_t id, const BattleChar& caster);
int32_t GetMagicAnim(int32_t id);
// Text colour code 16 + the magic's category.
int32_t GetMagicCategoryColor(int32_t id);

// The help text of the magic last selected (MagicMessage: u16 offsets by magic id, then the
// texts); an empty text until one is selected.
extern const uint8_t* MagicHelpText;
void SelectMagicMessage(int32_t id);

// The index 0-5 of the party slot that holds the character, or -1.
int FindPartySlot(int32_t character_id);

extern const TableSchema kMagicTableSchema;
bool LoadMagicTable();

namespace detail {
// Makes every id read the empty magic again, as before the table is read: the tests run one after
// another in a process, the game reads the table once.
void ForgetMagicTable();
}  // namespace detail

}  // namespace zr3
