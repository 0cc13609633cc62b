// The three routine tables walked over every magic id: each id runs the cast and update routines
// that its row names, the ids without magic run nothing, the draw routines sit exactly where the
// effects draw themselves, and only the routines of the issues still open stand in. When an
// issue lands its ids leave these lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>
#include <vector>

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

// The cast and update routine of every numbered routine; the number is the routine's own id.
struct Routine {
  int32_t number;
  MagicCastRoutine cast;
  MagicTaskRoutine update;
};
#define ROUTINE(n)                                 \
  Routine {                                        \
    std::atoi(#n), &StartMagic##n, &UpdateMagic##n \
  }
const Routine kRoutines[] = {
    ROUTINE(001), ROUTINE(002), ROUTINE(004), ROUTINE(005), ROUTINE(006), ROUTINE(007),
    ROUTINE(008), ROUTINE(009), ROUTINE(010), ROUTINE(012), ROUTINE(013), ROUTINE(014),
    ROUTINE(016), ROUTINE(017), ROUTINE(018), ROUTINE(019), ROUTINE(021), ROUTINE(022),
    ROUTINE(023), ROUTINE(024), ROUTINE(025), ROUTINE(031), ROUTINE(033), ROUTINE(035),
    ROUTINE(038), ROUTINE(044), ROUTINE(051), ROUTINE(052), ROUTINE(055), ROUTINE(057),
    ROUTINE(058), ROUTINE(059), ROUTINE(060), ROUTINE(061), ROUTINE(062), ROUTINE(064),
    ROUTINE(065), ROUTINE(067), ROUTINE(068), ROUTINE(069), ROUTINE(070), ROUTINE(071),
    ROUTINE(072), ROUTINE(073), ROUTINE(074), ROUTINE(076), ROUTINE(077), ROUTINE(078),
    ROUTINE(080), ROUTINE(084), ROUTINE(085), ROUTINE(086), ROUTINE(099), ROUTINE(100),
    ROUTINE(104), ROUTINE(107), ROUTINE(109), ROUTINE(110), ROUTINE(113), ROUTINE(116),
    ROUTINE(117), ROUTINE(122), ROUTINE(123), ROUTINE(128), ROUTINE(131), ROUTINE(144),
    ROUTINE(145), ROUTINE(148), ROUTINE(149), ROUTINE(154), ROUTINE(159), ROUTINE(160),
    ROUTINE(161), ROUTINE(162), ROUTINE(163), ROUTINE(164), ROUTINE(166), ROUTINE(167),
    ROUTINE(168), ROUTINE(169), ROUTINE(170), ROUTINE(171), ROUTINE(172), ROUTINE(173),
    ROUTINE(174), ROUTINE(175), ROUTINE(176), ROUTINE(177), ROUTINE(178), ROUTINE(181),
    ROUTINE(184), ROUTINE(185), ROUTINE(186), ROUTINE(187), ROUTINE(196), ROUTINE(197),
};
#undef ROUTINE

// The ids that share a cast routine: the routine numbered by the first of them runs them all.
const std::vector<std::vector<int32_t>> kSharedCasts = {
    {1, 81},
    {5, 82},
    {9, 11, 83},
    {17, 20},
    {25, 26, 27, 28, 29, 30},
    {31, 32, 34, 43, 87, 88, 129, 133, 136, 150, 151, 152, 156, 157, 158},
    {33, 89, 132},
    {35, 36, 37, 92, 138, 139},
    {38, 39, 40, 41, 42, 90, 91, 134, 137},
    {44, 45, 46, 47, 48, 49, 50, 53, 54, 56, 95, 97, 98},
    {55, 111, 114, 115, 120, 125, 127, 130, 135, 140, 142, 153},
    {61, 195},
    {65, 193},
    {68, 183, 194},
    {70, 191},
    {72, 192},
    {73, 182, 190},
    {78, 79},
    {104, 105, 106, 108},
    {116, 143},
    {145, 146},
    {161, 165},
    {164, 188, 189},
    {178, 179, 180},
};

// The ids whose update routine is not the one numbered like their cast routine.
const std::map<int32_t, MagicTaskRoutine> kOwnUpdates = {
    {20, &UpdateMagic020},  {43, &UpdateMagic043},  {156, &UpdateMagic043}, {157, &UpdateMagic043},
    {158, &UpdateMagic043}, {53, &UpdateMagic053},  {111, &UpdateMagic111}, {114, &UpdateMagic114},
    {115, &UpdateMagic115}, {120, &UpdateMagic114}, {125, &UpdateMagic114}, {127, &UpdateMagic114},
    {130, &UpdateMagic114}, {135, &UpdateMagic114}, {140, &UpdateMagic114}, {142, &UpdateMagic114},
    {153, &UpdateMagic114}, {79, &UpdateMagic079},  {108, &UpdateMagic108},
};

TEST(RoutineTablesTest, EachIdRunsTheRoutinesOfItsRow) {
  std::map<int32_t, Routine> by_number;
  for (const Routine& r : kRoutines) by_number.emplace(r.number, r);
  ASSERT_EQ(by_number.size(), 96u);
  std::map<int32_t, int32_t> number_of;  // id -> the number of its cast routine
  for (int32_t id = 0; id < kMagicCount; ++id) number_of[id] = id;
  for (const std::vector<int32_t>& ids : kSharedCasts) {
    for (int32_t id : ids) number_of[id] = ids.front();
  }
  int32_t without_magic = 0;
  for (int32_t id = 0; id < kMagicCount; ++id) {
    SCOPED_TRACE(id);
    const auto index = static_cast<size_t>(id);
    const auto routine = by_number.find(number_of[id]);
    if (routine == by_number.end()) {
      ++without_magic;
      EXPECT_EQ(MagicCastTable[index], &StartMagicNone);
      EXPECT_EQ(MagicUpdateTable[index], &NullHandler);
      continue;
    }
    EXPECT_EQ(MagicCastTable[index], routine->second.cast);
    const auto own = kOwnUpdates.find(id);
    EXPECT_EQ(MagicUpdateTable[index],
              own != kOwnUpdates.end() ? own->second : routine->second.update);
  }
  EXPECT_EQ(without_magic, 23);
}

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
