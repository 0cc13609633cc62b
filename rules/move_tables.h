// The move tables that the move lists of the camp menu and of the battle are built from, read at
// start-up from two content tables (docs/tables.md): tables/member_moves.txt, per member 0..20
// its eight own moves and the eight moves it learns by level, and tables/gem_moves.txt, the six
// moves of each gem 180..203. A member or gem the file leaves out has no moves; 0 is no move.
#pragma once

#include <array>
#include <cstdint>

#include "engine/content_table.h"

namespace zr3 {

constexpr int32_t kMoveTableMembers = 21;
constexpr int32_t kFirstMoveGem = 180;
constexpr int32_t kMoveGems = 24;

using MemberMoveRow = std::array<int32_t, 8>;
using GemMoveRow = std::array<int32_t, 6>;

// The rows of a member or gem outside the tables hold no moves.
const MemberMoveRow& OwnMoves(int32_t member);
const MemberMoveRow& LevelMoves(int32_t member);
const GemMoveRow& GemMoves(int32_t gem);

extern const TableSchema kMemberMoveTableSchema;
extern const TableSchema kGemMoveTableSchema;
bool LoadMoveTables();

namespace detail {
// Leaves every member and gem without moves again, as before the tables are read: the tests run
// one after another in a process, the game reads the tables once.
void ForgetMoveTables();
}  // namespace detail

}  // namespace zr3
