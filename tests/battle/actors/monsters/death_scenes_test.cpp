#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/actors/monsters/boss_steps.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "engine/display.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "tests/battle/actors/monsters/boss_world.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

namespace S = ActorState;
namespace F = EffectField;
using platform::headless::PaletteUploads;
using platform::headless::Presents;

// The next 1/60 s boundary after now, on the virtual clock's millisecond grid.
uint32_t NextBlank(uint32_t now) {
  uint32_t k = now * 60 / 1000;
  while (k * 1000 / 60 <= now) ++k;
  return k * 1000 / 60;
}

// The bosses on the headless display with a palette of known colours: entry i is (i, 255 - i, 7).
class DeathSceneTest : public BossWorld {
 protected:
  void SetUp() override {
    BossWorld::SetUp();
    ASSERT_TRUE(StartHeadless());
    HardwareFlag = 0;
    Settings.Flip = 1;
    ASSERT_TRUE(InitDraw());
    for (int i = 0; i < 256; ++i) {
      BasePalette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                             7, 0};
    }
    WorkPalette = BasePalette;
    platform::headless::ClearRecords();
  }
  void TearDown() override {
    ReleaseDraw();
    platform::StopBackend();
    BossWorld::TearDown();
  }

  // The times of the uploads that each hold the given timer units after it, starting now; a
  // hold of the rendering's units is marked by a negative value. Each upload waits for the next
  // vertical blank; the clock read that starts the timer is an idle poll, which takes 1 ms.
  static std::vector<uint32_t> UploadTimes(uint32_t now, const std::vector<int>& holds) {
    std::vector<uint32_t> times;
    for (const int hold : holds) {
      if (hold >= 0) {
        now = NextBlank(now);
        times.push_back(now);
      }
      now += 1 + 16 * static_cast<uint32_t>(hold < 0 ? -hold : hold);
    }
    return times;
  }
  static std::vector<uint32_t> RecordedTimes() {
    std::vector<uint32_t> times;
    for (const auto& up : PaletteUploads()) times.push_back(up.time_ms);
    return times;
  }
  // The red of entry 20 in each upload.
  static std::vector<int> RedsOfEntry20() {
    std::vector<int> reds;
    for (const auto& up : PaletteUploads()) {
      reds.push_back(up.entries.at(static_cast<size_t>(20 - up.first)).red);
    }
    return reds;
  }
};

TEST_F(DeathSceneTest, TheDeathFlashAlternatesItsFramesThenFlashesTintsAndDefeatsTheBoss) {
  BattleChar& boss = Boss(6, 140, {20, 5}, {20, 21});
  boss.SetU32(BC::kHp, 0);
  boss.SetU32(BC::kStatus, BattleStatus::kReflect);
  boss.SetU16(BC::kControl, BattleControl::kApproaching);
  UpdateSpecialActor(boss);  // starts dying; the first frame of the scene shows frame 20
  EXPECT_EQ(StateOf(boss), S::kDying);
  EXPECT_EQ(CounterOf(boss), 1);
  for (const int32_t record : {6, 20, 21}) EXPECT_EQ(FrameOf(record), 20);
  struct Case {
    uint16_t counter;
    int32_t frame;
  };
  for (const Case c : {Case{2, 20}, Case{3, 0}, Case{65535, 0}}) {
    boss.SetU16(BC::kStateFrame, c.counter);
    BossFlashScreen(boss);
    EXPECT_EQ(CounterOf(boss), static_cast<uint16_t>(c.counter + 1));
    for (const int32_t record : {6, 20, 21}) EXPECT_EQ(FrameOf(record), c.frame) << c.counter;
  }
  EXPECT_TRUE(PaletteUploads().empty());

  boss.SetU16(BC::kStateFrame, 1);
  const uint32_t start = platform::headless::VirtualNow();
  BossFlashScreen(boss);
  const std::vector<int> holds = {1, 10, 1, 8, 2, 2, 2, 2, 2, -10, 2, 2, 2, 2, 2};
  EXPECT_EQ(RecordedTimes(), UploadTimes(start, holds));
  // Twice white at 80 % and back; then toward white in quarters, held, and back.
  EXPECT_EQ(RedsOfEntry20(),
            (std::vector<int>{208, 20, 208, 20, 20, 78, 137, 196, 255, 255, 196, 137, 78, 20}));
  ASSERT_EQ(Presents().size(), 2u);
  EXPECT_GT(Presents()[0].time_ms, PaletteUploads()[8].time_ms);
  EXPECT_LT(Presents()[1].time_ms, PaletteUploads()[9].time_ms);
  EXPECT_EQ(Log().sounds, std::vector<int32_t>{145});
  EXPECT_EQ(boss.U16(BC::kBattleFlags) & (BattleFlag::kDying | BattleFlag::kDead),
            BattleFlag::kDead);
  EXPECT_EQ(boss.U32(BC::kStatus), 0u);
  EXPECT_NE(Field(6, F::kAttributes) & 0x20, 0);
  for (const int32_t record : {6, 20, 21}) EXPECT_EQ(FrameOf(record), 20);
  // Defeated, the scene is over for good.
  platform::headless::ClearRecords();
  UpdateSpecialActor(boss);
  EXPECT_TRUE(PaletteUploads().empty());
}

TEST_F(DeathSceneTest, TheTwinBossesShake128FramesThenFlashSixteenTimesAndLieDownAsCorpses) {
  struct Case {
    size_t slot;
    int32_t block_x, block_y;
    int32_t x, y, frame;
    int32_t dx[4], dz[4], tail_frames[4];
  };
  const Case cases[] = {
      {6, 1, 2, 2560 + 1408, 4416 + 1040, 49, {-1, 1, 0, 0}, {0, 0, 1, 0}, {48, 50, 51, 47}},
      {7, 0, 0, 1600, 976, 44, {1, 0, 0, 0}, {0, 1, 0, 0}, {45, 46, 47, 47}},
  };
  for (const Case& c : cases) {
    ClearSlots();
    Log() = ActionLog();
    const auto head = static_cast<int32_t>(c.slot);
    BattleChar& boss = Boss(c.slot, 109, {20, 5});
    for (int32_t k = 0; k < 5; ++k) {
      SetSpriteField(k == 0 ? head : 19 + k, F::kW38, 20 + k);
      SetSpriteField(20 + k, F::kAttributes, 0);
      SetSpriteField(20 + k, F::kFrame, 3);
    }
    SetSpriteField(head, GS::kActorBlockX, c.block_x);
    SetSpriteField(head, GS::kActorBlockY, c.block_y);
    SetSpriteField(head, F::kPatternBase, 900);
    SetSpriteField(head, F::kChipBank, 33);
    boss.SetU8(BC::kState, 8);
    boss.SetU32(BC::kHp, 0);
    const int32_t base = Field(head, F::kFineX);
    for (int frame = 1; frame <= 128; ++frame) {
      UpdateBoss109(boss);
      ASSERT_EQ(CounterOf(boss), frame);
      constexpr int32_t kShake[4] = {0, 1, 3, 2};
      ASSERT_EQ(Field(head, F::kFineX), base + kShake[(frame / 2) % 4]);
    }
    EXPECT_TRUE(PaletteUploads().empty());
    const uint32_t start = platform::headless::VirtualNow();
    UpdateBoss109(boss);
    std::vector<int> holds;
    for (const int hold : {10, 8, 2, 2, 8, 12, 8, 6, 3, 2, 2, 2, 2, 2, 2, 2}) {
      holds.push_back(1);
      holds.push_back(hold);
    }
    for (int k = 0; k <= 64; ++k) holds.push_back(2);
    holds.push_back(-120);
    for (int k = 0; k <= 64; ++k) holds.push_back(2);
    EXPECT_EQ(RecordedTimes(), UploadTimes(start, holds)) << c.slot;
    const std::vector<int> reds = RedsOfEntry20();
    ASSERT_EQ(reds.size(), 32u + 65 + 65);
    EXPECT_EQ(reds[0], 208);
    EXPECT_EQ(reds[31], 20);
    EXPECT_EQ(reds[32], 20);        // k = 0
    EXPECT_EQ(reds[32 + 32], 137);  // k = 32: half way
    EXPECT_EQ(reds[32 + 64], 255);
    EXPECT_EQ(reds[97], 255);
    EXPECT_EQ(reds[97 + 48], 78);  // k = 16
    EXPECT_EQ(reds.back(), 20);
    ASSERT_EQ(Presents().size(), 2u);
    EXPECT_EQ(Log().sounds, std::vector<int32_t>{145});
    EXPECT_EQ(boss.U16(BC::kBattleFlags) & (BattleFlag::kDying | BattleFlag::kDead),
              BattleFlag::kDead);
    EXPECT_NE(Field(head, F::kAttributes) & 0x20, 0);
    EXPECT_EQ(Field(head, F::kFineX), c.x);
    EXPECT_EQ(Field(head, F::kFineY), c.y);
    EXPECT_EQ(Field(head, F::kHeight), -256);
    EXPECT_EQ(FrameOf(head), c.frame);
    for (int32_t n = 0; n < 4; ++n) {
      const int32_t part = 20 + n;
      EXPECT_EQ(Field(part, F::kFineX), c.x + c.dx[n] * 128) << n;
      EXPECT_EQ(Field(part, F::kFineY), c.y) << n;
      EXPECT_EQ(Field(part, F::kHeight), -256 + c.dz[n] * 128) << n;
      EXPECT_EQ(Field(part, F::kPatternBase), 900);
      EXPECT_EQ(Field(part, F::kChipBank), 33);
      EXPECT_EQ(FrameOf(part), c.tail_frames[n]) << n;
    }
    EXPECT_EQ(FrameOf(24), 3);  // the hidden fifth record stays as it was
    platform::headless::ClearRecords();
  }
}

}  // namespace
}  // namespace zr3
