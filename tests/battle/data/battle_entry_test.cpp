// The battle's data block loaded from its archive entry and opened with its header checked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/battle_main.h"
#include "battle/data/battle_data.h"
#include "engine/archive.h"
#include "engine/loaders.h"
#include "engine/work_areas.h"
#include "platform/system.h"
#include "tests/support/battle_globals.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/battle_data_builder.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t kBattleEntry = 0x9030;

// Gives each test an archive of its own in a temporary directory. A test calls Install first, then
// LoadBattleEntry, then OpenBattleData, since each works on what the one before left behind.
class BattleEntryTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    platform::SetProgramDirectory(dir_);
    ASSERT_TRUE(AllocWorkAreas());
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp, with the indexes dropped before the work areas are
    // freed.
    detail::ForgetArchiveIndexes();
    FreeWorkAreas();
    TempDirTest::TearDown();
  }

  // Writes a minimal start-up archive with the block added under kBattleEntry. Indexes read
  // earlier would not know the new entry, so they are forgotten and loaded again before
  // BattleNumber selects it.
  void Install(const Bytes& block) {
    tools::StartUpContent content = tools::MinimalStartUpContent();
    content.more[kBattleEntry] = tools::StreamEntry(block);
    ASSERT_TRUE(tools::WriteStartUpData(dir_, content));
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
    BattleNumber = kBattleEntry;
  }

 private:
  // As members these are built before SetUp and destroyed after TearDown, so the saved values span
  // all that a test changes.
  SavedBattleDataReport data_report_;
  SavedGlobal<decltype(BattleNumber)> battle_number_{BattleNumber};
};

Bytes Block() {
  tools::BattleDataBuilder b(12, {{1, 2, 0, 0, {}, {}}}, {"A"});
  b.StartSetupScript();
  b.Script().End();
  return b.Finish();
}

TEST_F(BattleEntryTest, TheEntryOfTheBattleNumberIsLoadedAndOpened) {
  const Bytes block = Block();
  Install(block);
  ASSERT_TRUE(LoadBattleEntry());
  // Clears the damage flag first, so that the check at the end speaks for this opening alone.
  ResetBattleDataDamage();
  const std::optional<BattleData> data = OpenBattleData();
  ASSERT_TRUE(data);
  // The opened data is a view of the shared buffer, not a copy. Its size is the full 0x3000 bytes,
  // not the much shorter length of the entry.
  EXPECT_EQ(data->Block().data(), BattleDataBuffer().data());
  EXPECT_EQ(data->Block().size(), 0x3000u);
  EXPECT_EQ(data->Music(), 12);
  EXPECT_EQ(data->PositionCount(), 1u);
  EXPECT_FALSE(BattleDataDamaged());
}

TEST_F(BattleEntryTest, ADamagedHeaderIsReportedOnceWithTheBattleNumber) {
  Bytes block = Block();
  // Offset 2 lies within the 10-byte header. Loading still succeeds, because the header is checked
  // only on opening.
  block[BattleData::kSetupScript] = 2;
  block[BattleData::kSetupScript + 1] = 0;
  Install(block);
  ASSERT_TRUE(LoadBattleEntry());
  ResetBattleDataDamage();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(OpenBattleData());
  // The second opening fails as well but prints nothing; comparing the whole captured text with
  // one message proves it.
  EXPECT_FALSE(OpenBattleData());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "zr3: battle data 0x9030 is damaged: the set-up script lies inside the header; the "
            "battle does not start\n");
  EXPECT_TRUE(BattleDataDamaged());
}

}  // namespace
}  // namespace zr3
