// The three routine tables walked over every magic id: the ids without magic run nothing, the
// draw routines sit exactly where the effects draw themselves, and only the routines of the
// issues still open stand in. When an issue lands its ids leave these lists.
#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <utility>

#include "battle/magic/cast_magic.h"
#include "battle/magic/magic_tables.h"
#include "battle/magic/magic_tasks.h"
#include "battle/magic/routines/magic_routines.h"

namespace zr3 {
namespace {

using Ranges = std::initializer_list<std::pair<int32_t, int32_t>>;

std::set<int32_t> Ids(Ranges ranges) {
  std::set<int32_t> ids;
  for (const auto& [first, last] : ranges) {
    for (int32_t id = first; id <= last; ++id) ids.insert(id);
  }
  return ids;
}

const std::set<int32_t> kDrawIds = Ids({{2, 2},
                                        {6, 6},
                                        {10, 10},
                                        {12, 12},
                                        {14, 14},
                                        {18, 18},
                                        {22, 22},
                                        {25, 30},
                                        {65, 65},
                                        {78, 78},
                                        {84, 84},
                                        {86, 86},
                                        {168, 168},
                                        {177, 177},
                                        {178, 181},
                                        {186, 186},
                                        {193, 193}});

TEST(RoutineTablesTest, EveryIdHasItsRoutinesAndOnlyOpenIssuesStandIn) {
  // Every routine is built: nothing stands in any more.
  const std::set<int32_t> cast_standing;
  const std::set<int32_t> update_standing;
  ASSERT_EQ(kMagicCount, 200);
  for (int32_t id = 0; id < kMagicCount; ++id) {
    SCOPED_TRACE(id);
    const auto index = static_cast<size_t>(id);
    if (IsNoMagicId(id)) {
      EXPECT_EQ(MagicCastTable[index], &StartMagicNone);
      EXPECT_EQ(MagicUpdateTable[index], &NullHandler);
    } else {
      EXPECT_EQ(CastStandsIn(id), cast_standing.contains(id));
      EXPECT_EQ(UpdateStandsIn(id), update_standing.contains(id));
      EXPECT_NE(MagicUpdateTable[index], &NullHandler);
    }
    EXPECT_EQ(MagicDrawTable[index] != &NullHandler, kDrawIds.contains(id));
  }
  // The ends of the id range, and ids outside it.
  EXPECT_TRUE(IsNoMagicId(0));
  EXPECT_TRUE(IsNoMagicId(199));
  EXPECT_FALSE(CastStandsIn(1));
  EXPECT_FALSE(CastStandsIn(-1));
  EXPECT_FALSE(UpdateStandsIn(kMagicCount));
}

}  // namespace
}  // namespace zr3
