/*
 * Keeps two fixed arrays of move ids, one row per member and one per gem, each filled from its own
 * content table. An accept step builds a zeroed array, writes the rows the file gives and copies
 * the whole over the stored one. Lookups return references to the stored rows, or to a constant
 * row of zeros for a number outside the table, so callers can walk the result without a null
 * check.
 */
#include "rules/move_tables.h"

#include "rules/magic_table.h"

namespace zr3 {

namespace {

struct MemberMoves {
  MemberMoveRow own{};
  MemberMoveRow level{};
};

std::array<MemberMoves, kMoveTableMembers>& MemberRows() {
  static std::array<MemberMoves, kMoveTableMembers> rows{};
  return rows;
}

std::array<GemMoveRow, kMoveGems>& GemRows() {
  static std::array<GemMoveRow, kMoveGems> rows{};
  return rows;
}

// Positions in kMemberColumns; GemColumn pairs with kGemColumns in the same way. Reordering one
// means reordering the other.
enum MemberColumn { kMember, kOwn, kLevel };
constexpr TableColumn kMemberColumns[] = {
    {.name = "member", .type = ColumnType::Int, .min = 0, .max = kMoveTableMembers - 1},
    {.name = "own", .type = ColumnType::Int, .min = 0, .max = kMagicCount - 1, .count = 8},
    {.name = "level", .type = ColumnType::Int, .min = 0, .max = kMagicCount - 1, .count = 8},
};

enum GemColumn { kGem, kMoves };
constexpr TableColumn kGemColumns[] = {
    {.name = "gem",
     .type = ColumnType::Int,
     .min = kFirstMoveGem,
     .max = kFirstMoveGem + kMoveGems - 1},
    {.name = "moves", .type = ColumnType::Int, .min = 0, .max = kMagicCount - 1, .count = 6},
};

// N comes from the destination row, 8 for members and 6 for gems, and has to match the column's
// count.
template <size_t N>
void ReadMoves(const TableRow& row, size_t column, std::array<int32_t, N>* moves) {
  for (size_t k = 0; k < N; ++k) (*moves)[k] = static_cast<int32_t>(row.Int(column, k));
}

bool AcceptMemberMoves(const ContentTable& table, std::string* /*error*/) {
  // Starting from zeros means that a second load keeps nothing of the first.
  std::array<MemberMoves, kMoveTableMembers> rows{};
  for (const TableRow& row : table.rows()) {
    MemberMoves& moves = rows[static_cast<size_t>(row.Int(kMember))];
    ReadMoves(row, kOwn, &moves.own);
    ReadMoves(row, kLevel, &moves.level);
  }
  MemberRows() = rows;
  return true;
}

bool AcceptGemMoves(const ContentTable& table, std::string* /*error*/) {
  std::array<GemMoveRow, kMoveGems> rows{};
  for (const TableRow& row : table.rows()) {
    // Gem 180 is row 0, so gem 185 goes to row 5. The column's bounds keep the index in 0..23.
    ReadMoves(row, kMoves, &rows[static_cast<size_t>(row.Int(kGem) - kFirstMoveGem)]);
  }
  GemRows() = rows;
  return true;
}

const MemberMoves& MemberRow(int32_t member) {
  // Static, because the caller gets a reference that must outlive this call.
  static const MemberMoves kNone{};
  return member >= 0 && member < kMoveTableMembers ? MemberRows()[static_cast<size_t>(member)]
                                                   : kNone;
}

}  // namespace

constexpr TableSchema kMemberMoveTableSchema{.file = "member_moves.txt",
                                             .columns = kMemberColumns,
                                             .max_rows = kMoveTableMembers,
                                             .keyed = true,
                                             .accept = AcceptMemberMoves};
constexpr TableSchema kGemMoveTableSchema{.file = "gem_moves.txt",
                                          .columns = kGemColumns,
                                          .max_rows = kMoveGems,
                                          .keyed = true,
                                          .accept = AcceptGemMoves};

bool LoadMoveTables() {
  // The gem table is read only after the member table has loaded; if the gem table then fails, the
  // member rows already accepted stay.
  return LoadContentTable(kMemberMoveTableSchema) && LoadContentTable(kGemMoveTableSchema);
}

const MemberMoveRow& OwnMoves(int32_t member) {
  return MemberRow(member).own;
}

const MemberMoveRow& LevelMoves(int32_t member) {
  return MemberRow(member).level;
}

const GemMoveRow& GemMoves(int32_t gem) {
  static const GemMoveRow kNone{};
  const int32_t k = gem - kFirstMoveGem;
  // Gem 179 gives -1 and gem 204 gives 24; both read the row without moves.
  return k >= 0 && k < kMoveGems ? GemRows()[static_cast<size_t>(k)] : kNone;
}

namespace detail {

void ForgetMoveTables() {
  // The arrays are overwritten in place, so rows handed out earlier stay valid and now read zeros.
  MemberRows() = {};
  GemRows() = {};
}

}  // namespace detail

}  // namespace zr3
