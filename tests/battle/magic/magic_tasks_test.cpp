// The task pool: taking records, the update and draw passes in pool order, and the routine
// tables' stand-ins.
#include "battle/magic/magic_tasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/magic/cast_magic.h"
#include "battle/magic/magic_tables.h"
#include "engine/game_mode.h"
#include "tests/support/magic_world.h"

namespace zr3 {
namespace {

using MagicTasksTest = MagicWorld;

// Drives the task pool with small recording routines placed in the update and draw tables, and
// with real casts. The recorders append the index of the record they are called for to Visited, so
// a pass can be compared as a list of indices. The tables are global, so a test that replaces
// entries copies the table first and puts it back at the end. Other tests cast until records,
// sprites or routines run out, and check that a refused cast costs no MP and leaves no task
// behind.
std::vector<size_t> Visited;

// The distance from the start of the pool, so the task has to be a record of the pool itself.
size_t IndexOf(const MagicEffectTask& task) {
  return static_cast<size_t>(&task - MagicEffectTaskPool.data());
}

void RecordVisit(MagicEffectTask& task) {
  Visited.push_back(IndexOf(task));
}

// Starts a follow-up task from inside the pass, once.
void StartFollowUp(MagicEffectTask& task) {
  Visited.push_back(IndexOf(task));
  // The counter is raised on each visit, but only the first finds 0 and goes on; later visits are
  // just recorded.
  if (task.frame++ != 0) return;
  MagicEffectTask* next = TakeMagicTask();
  ASSERT_NE(next, nullptr);
  // Starting the record is what makes it count as taken; TakeMagicTask alone leaves it free.
  StartMagicTask(*next, 198, nullptr, nullptr, -1);
}

TEST_F(MagicTasksTest, PassesVisitRunningTasksInPoolOrderAndSkipIdMinusOne) {
  const auto update = MagicUpdateTable;
  const auto draw = MagicDrawTable;
  // Ids 198 and 199 have no magic of their own, so their table entries can be borrowed for
  // recorders.
  MagicUpdateTable[199] = RecordVisit;
  MagicDrawTable[199] = RecordVisit;
  // Started out of order on purpose: a result of 0, 3, 127 then has to come from the pool's order
  // and not from the order of starting.
  for (size_t k : {3u, 0u, 127u, 64u})
    StartMagicTask(MagicEffectTaskPool[k], 199, nullptr, nullptr, -1);
  MagicEffectTaskPool[64].magic_id = -1;
  Visited.clear();
  UpdateMagicEffects();
  EXPECT_EQ(Visited, (std::vector<size_t>{0, 3, 127}));
  Visited.clear();
  DrawMagicEffects();
  EXPECT_EQ(Visited, (std::vector<size_t>{0, 3, 127}));
  EXPECT_EQ(CountRunningMagicTasks(), 4u) << "a task of id -1 keeps its record";

  // With this layer on top the draw pass visits nothing, while the update pass still reaches its
  // three tasks.
  PushControlLayer(0x11);  // a modal menu window
  Visited.clear();
  DrawMagicEffects();
  EXPECT_TRUE(Visited.empty());
  UpdateMagicEffects();
  EXPECT_EQ(Visited.size(), 3u) << "effects still advance under the menu";
  PopControlLayer();
  MagicUpdateTable = update;
  MagicDrawTable = draw;
}

// The pass walks upward through the pool and sees changes made on the way. Task 0 starts its
// follow-up in record 1, which the same pass has yet to reach.
TEST_F(MagicTasksTest, AFollowUpTaskAtAHigherIndexMovesInTheSamePass) {
  const auto update = MagicUpdateTable;
  MagicUpdateTable[199] = StartFollowUp;
  MagicUpdateTable[198] = RecordVisit;
  StartMagicTask(MagicEffectTaskPool[0], 199, nullptr, nullptr, -1);
  Visited.clear();
  UpdateMagicEffects();
  EXPECT_EQ(Visited, (std::vector<size_t>{0, 1}));

  // With record 0 free, the follow-up of a task at 5 lands at 0 and first moves a frame later.
  ResetMagicEffectTasks();
  StartMagicTask(MagicEffectTaskPool[5], 199, nullptr, nullptr, -1);
  Visited.clear();
  UpdateMagicEffects();
  EXPECT_EQ(Visited, (std::vector<size_t>{5}));
  UpdateMagicEffects();
  // The second pass visits 0 before 5, since the follow-up took the lowest free record, which the
  // first pass had already gone by.
  EXPECT_EQ(Visited, (std::vector<size_t>{5, 0, 5}));
  MagicUpdateTable = update;
}

TEST_F(MagicTasksTest, ATakenRecordIsClearedAndStaysFreeUntilStarted) {
  MagicEffectTask& first = MagicEffectTaskPool[0];
  // Leftovers in a free record, to show that taking it resets frame and work to 0 and sprite to
  // -1.
  first.frame = 9;
  first.work[4] = 7;
  first.sprite = 20;
  MagicEffectTask* task = TakeMagicTask();
  ASSERT_EQ(task, &first);
  EXPECT_EQ(task->flags, kTaskFree);
  EXPECT_EQ(task->frame, 0);
  EXPECT_EQ(task->work[4], 0);
  EXPECT_EQ(task->sprite, -1);
  // Two takes without a start between them give the same record, so a caller has to start one
  // before it takes the next.
  EXPECT_EQ(TakeMagicTask(), &first) << "not taken until its routine starts it";
  StartMagicTask(*task, 1, &Slot(kCaster), &Slot(kEnemy), 16);
  EXPECT_EQ(task->flags, 0);
  EXPECT_EQ(TakeMagicTask(), &MagicEffectTaskPool[1]);
}

TEST_F(MagicTasksTest, ARoutineNotBuiltYetEndsItsTaskAtItsFirstUpdate) {
  // An id whose cast is built and whose update routine stands in, while there is one.
  int32_t m = -1;
  for (int32_t id = 0; id < kMagicCount && m < 0; ++id) {
    if (UpdateStandsIn(id) && !CastStandsIn(id) && !IsNoMagicId(id)) m = id;
  }
  // Once no such id is left there is nothing to try, and the test passes without checking more.
  if (m < 0) return;
  const std::string name = "magic " + std::to_string(m);
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, m, false));
  EXPECT_EQ(MagicEffectTaskPool[0].caster, &Slot(kCaster));
  EXPECT_EQ(MagicEffectTaskPool[0].target, &Slot(kEnemy));
  // A second task of the same id, without a target, so that the check below can show one message
  // for two ended tasks.
  ASSERT_TRUE(CastMagic(Slot(kCaster), 0xFFFF, m, false));
  EXPECT_EQ(MagicEffectTaskPool[1].target, nullptr);
  BasePalette.fill({1, 2, 3, 0});
  testing::internal::CaptureStderr();
  UpdateMagicEffects();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("update routine of " + name + " is not built yet"), std::string::npos)
      << said;
  // Searches again from one character past the first match; finding nothing proves that the name
  // was printed once.
  EXPECT_EQ(said.find(name, said.find(name) + 1), std::string::npos) << "once";
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  EXPECT_EQ(WorldLog().dequeued, (std::vector<int32_t>{kCaster, kCaster}));
  EXPECT_EQ(BasePalette[100].red, SavedPalette[100].red) << "the end steps ran";

  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, m, false));
  testing::internal::CaptureStderr();
  UpdateMagicEffects();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once";
}

TEST_F(MagicTasksTest, EveryIdWithoutMagicCastsNothingAndCostsNothing) {
  const int32_t none[] = {0,   3,   15,  63,  66,  75,  93,  94,  96,  101, 102, 103,
                          112, 118, 119, 121, 124, 126, 141, 147, 155, 198, 199};
  // The total of 23 equals the length of the list, so together with the loop below no other id
  // counts as being without magic.
  int32_t count = 0;
  for (int32_t id = 0; id < kMagicCount; ++id) count += IsNoMagicId(id);
  EXPECT_EQ(count, 23);
  for (int32_t id : none) {
    EXPECT_TRUE(IsNoMagicId(id)) << id;
    EXPECT_FALSE(CastMagic(Slot(kCaster), kEnemy, id, true)) << id;
    EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), 50u) << id;
    // The update entry is a real routine that does nothing, not a null pointer.
    EXPECT_EQ(MagicUpdateTable[static_cast<size_t>(id)], MagicTaskRoutine{NullHandler}) << id;
  }
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  // A cast routine not built yet (the first one left, while any is) refuses with nothing paid.
  int32_t standing = -1;
  for (int32_t id = 0; id < kMagicCount && standing < 0; ++id) {
    if (CastStandsIn(id)) standing = id;
  }
  if (standing < 0) return;
  std::vector<tools::MagicRow> rows = WorldMagic();
  // The row gives the id a cost of 4, so the 50 MP left at the end show that the refusal came
  // before any payment.
  rows.push_back({.id = standing, .name = "体当たり", .mp_cost = 4, .level = 1});
  InstallMagicTables(rows);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CastMagic(Slot(kCaster), kEnemy, standing, true)) << "a cast routine not built yet";
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cast routine of magic " +
                                                        std::to_string(standing)),
            std::string::npos);
  EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), 50u);
}

TEST_F(MagicTasksTest, AFullPoolOrNoFreeSpriteRefusesTheCastWithNothingPaid) {
  // Fills all records but the last, so the first cast succeeds and the next ones find the pool
  // full.
  for (size_t k = 0; k < kMagicTaskCount - 1; ++k) {
    StartMagicTask(MagicEffectTaskPool[k], 198, nullptr, nullptr, -1);
  }
  ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, 1, true)) << "the last record";
  EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), 45u);
  EXPECT_FALSE(CastMagic(Slot(kCaster), kEnemy, 1, true));
  EXPECT_FALSE(CastMagic(Slot(kCaster), kEnemy, 55, true));
  EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), 45u);
  // Just the successful cast loaded sprites; the two refused ones stopped before that.
  EXPECT_EQ(WorldLog().sprite_loads.size(), 1u);

  // The pool is emptied first, so the lack of sprites is the one reason left to refuse. No task
  // may remain from the failed cast.
  ResetMagicEffectTasks();
  LeaveFreeSprites(0);
  EXPECT_FALSE(CastMagic(Slot(kCaster), kEnemy, 1, true));
  EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), 45u);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
}

// Both ways of having no target are tried: 0xFFFF, and a slot that exists but has no body.
TEST_F(MagicTasksTest, CastsThatNeedATargetRefuseNoTarget) {
  for (int32_t id : {1, 77}) {
    EXPECT_FALSE(CastMagic(Slot(kCaster), 0xFFFF, id, true)) << id;
    EXPECT_FALSE(CastMagic(Slot(kCaster), 9, id, true)) << id << ": a slot without a body";
  }
  EXPECT_EQ(Slot(kCaster).U32(BattleChar::kMp), 50u);
  EXPECT_EQ(CountRunningMagicTasks(), 0u);
  // The first effect record is still free, so the refused casts did not hold on to a sprite.
  EXPECT_EQ(FindFreeEffectSpriteIndex(), kFirstEffectSprite);
}

}  // namespace
}  // namespace zr3
