#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "battle/actors/monsters/boss_steps.h"
#include "battle/actors/monsters/monster_behaviours.h"
#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "tests/battle/actors/monsters/boss_world.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/palette_values.h"
#include "tests/support/saved_globals.h"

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

// A component of the base colour moved toward 255 by f, truncated.
int TowardWhite(int base, double f) {
  return static_cast<int>((255 - base) * f + base);
}

// A component of the base colour 8/10 of the way to 255, in whole numbers.
int FlashedWhite(int base) {
  return base + (255 - base) * 8 / 10;
}

// The base colours of the fixture below, entry i being (i, 255 - i, 7).
Rgb3 BaseRgb(int i) {
  return {i, 255 - i, 7};
}

// Work colours that differ from the base ones in every entry.
Rgb3 WorkRgb(int i) {
  return {i / 2, 200, i % 3 * 10};
}

bool InScene(int i) {
  return i >= 16 && i <= 207;
}

// The first entry of the colours that differs from want, described; empty when none does.
template <typename Want>
std::string FirstDifference(int first, const std::vector<platform::PaletteEntry>& colours,
                            Want want) {
  for (size_t j = 0; j < colours.size(); ++j) {
    const int i = first + static_cast<int>(j);
    const Rgb3 expected = want(i);
    if (Of(colours[j]) != expected) {
      std::ostringstream out;
      out << "entry " << i << " is " << Of(colours[j]) << ", not " << expected;
      return out.str();
    }
  }
  return "";
}

std::vector<uint32_t>& SoundTimes() {
  static std::vector<uint32_t> times;
  return times;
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
  // The twin boss in the slot: head record = slot, tail records 20-24 (the fifth hidden), all
  // showing frame 3, pattern bank 900 and display value 33 on the head.
  static BattleChar& Twin(size_t slot) {
    const auto head = static_cast<int32_t>(slot);
    BattleChar& boss = Boss(slot, 109, {20, 5});
    for (int32_t k = 0; k < 5; ++k) {
      SetSpriteField(k == 0 ? head : 19 + k, F::kW38, 20 + k);
      SetSpriteField(20 + k, F::kAttributes, 0);
      SetSpriteField(20 + k, F::kFrame, 3);
    }
    SetSpriteField(head, F::kPatternBase, 900);
    SetSpriteField(head, F::kChipBank, 33);
    return boss;
  }
  // The red of entry 20 in each upload.
  static std::vector<int> RedsOfEntry20() {
    std::vector<int> reds;
    for (const auto& up : PaletteUploads()) {
      reds.push_back(up.entries.at(static_cast<size_t>(20 - up.first)).red);
    }
    return reds;
  }

 private:
  // The display settings, palettes and tint countdown the scenes change, put back for the tests
  // after them in the process.
  SavedEngineGlobals saved_engine_;
  SavedGlobal<Palette> base_{BasePalette};
  SavedGlobal<Palette> work_{WorkPalette};
  SavedGlobal<uint32_t> countdown_{PaletteCountdown};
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
    BattleChar& boss = Twin(c.slot);
    SetSpriteField(head, GS::kActorBlockX, c.block_x);
    SetSpriteField(head, GS::kActorBlockY, c.block_y);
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

TEST_F(DeathSceneTest, TheTwinsFlashFromTheBaseColoursToTheSavedOnesAndTintAllButTheFixedSixteen) {
  for (int i = 0; i < 256; ++i) {
    const Rgb3 w = WorkRgb(i);
    WorkPalette[static_cast<size_t>(i)] = {static_cast<uint8_t>(w.r), static_cast<uint8_t>(w.g),
                                           static_cast<uint8_t>(w.b), 0};
  }
  BattleChar& boss = Twin(7);
  boss.SetU32(BC::kHp, 0);
  boss.SetU8(BC::kState, S::kDying);
  boss.SetU16(BC::kStateFrame, 128);
  boss.SetU16(BC::kBattleFlags, BattleFlag::kDying);
  Boss109Flash(boss);

  // A flash: the scene colours 8/10 of the way from the base colours to white.
  const auto flash = [](int i) {
    if (!InScene(i)) return WorkRgb(i);
    const Rgb3 b = BaseRgb(i);
    return Rgb3{FlashedWhite(b.r), FlashedWhite(b.g), FlashedWhite(b.b)};
  };
  // Tint step k: the scene colours but the sixteen fixed ones k/64 of the way to white.
  const auto tint = [](int k) {
    return [k](int i) {
      if (!InScene(i) || (i >= 96 && i <= 111)) return WorkRgb(i);
      const Rgb3 b = BaseRgb(i);
      const double f = k / 64.0;
      return Rgb3{TowardWhite(b.r, f), TowardWhite(b.g, f), TowardWhite(b.b, f)};
    };
  };
  const auto& ups = PaletteUploads();
  ASSERT_EQ(ups.size(), 32u + 65 + 65);
  for (size_t n = 0; n < 16; ++n) {
    EXPECT_EQ(FirstDifference(ups[2 * n].first, ups[2 * n].entries, flash), "") << "flash " << n;
    EXPECT_EQ(FirstDifference(ups[2 * n + 1].first, ups[2 * n + 1].entries, WorkRgb), "")
        << "after flash " << n;
  }
  for (int k = 0; k <= 64; ++k) {
    const auto& in = ups[static_cast<size_t>(32 + k)];
    const auto& out = ups[static_cast<size_t>(32 + 65 + 64 - k)];
    EXPECT_EQ(FirstDifference(in.first, in.entries, tint(k)), "") << "toward white, k = " << k;
    EXPECT_EQ(FirstDifference(out.first, out.entries, tint(k)), "") << "back, k = " << k;
  }
  // The two frames of the hold show the scene white.
  ASSERT_EQ(Presents().size(), 2u);
  for (const auto& frame : Presents()) {
    const std::vector<platform::PaletteEntry> shown(frame.palette.begin() + 1,
                                                    frame.palette.end() - 1);
    EXPECT_EQ(FirstDifference(1, shown, tint(64)), "");
  }
  const std::vector<platform::PaletteEntry> left(WorkPalette.begin(), WorkPalette.end());
  EXPECT_EQ(FirstDifference(0, left, tint(0)), "");
}

TEST_F(DeathSceneTest, ADyingTwinWaitsOutOthersTurnsAndItsSceneRunsOnceSoundingBeforeTheTint) {
  SoundTimes().clear();
  Hooks.play_se = [](int32_t n, uint8_t, uint8_t, int32_t) {
    Log().sounds.push_back(n);
    SoundTimes().push_back(platform::headless::VirtualNow());
    return true;
  };
  constexpr uint16_t kAll =
      BattleControl::kActsAlone | BattleControl::kApproaching | BattleControl::kAutomatic;
  BattleChar& boss = Twin(7);
  boss.SetU32(BC::kHp, 0);
  boss.SetU8(BC::kState, S::kDying);
  boss.SetU16(BC::kStateFrame, 127);
  boss.SetU16(BC::kBattleFlags, BattleFlag::kDying);
  boss.SetU16(BC::kControl, kAll);
  boss.SetU32(BC::kStatus, BattleStatus::kReflect);
  SetSpriteField(7, F::kCellX, 3000);  // the shake's base
  SetSpriteField(7, F::kFineX, 3003);

  ExclusiveTurnFrames = 3;
  ExclusiveActor = 2;
  UpdateBoss109(boss);
  EXPECT_EQ(CounterOf(boss), 127);
  EXPECT_EQ(Field(7, F::kFineX), 3003);
  EXPECT_EQ(boss.U16(BC::kControl), kAll);

  ExclusiveTurnFrames = 0;
  UpdateBoss109(boss);  // the last shake: (128 / 2) mod 4 = 0
  EXPECT_EQ(CounterOf(boss), 128);
  EXPECT_EQ(Field(7, F::kFineX), 3000);
  EXPECT_EQ(boss.U16(BC::kControl), BattleControl::kActsAlone | BattleControl::kAutomatic);
  EXPECT_TRUE(PaletteUploads().empty());
  EXPECT_TRUE(Log().sounds.empty());

  UpdateBoss109(boss);
  const auto& ups = PaletteUploads();
  ASSERT_EQ(ups.size(), 32u + 65 + 65);
  // Sound 145 once, after the last flash's 2 units and before the first tint step.
  EXPECT_EQ(Log().sounds, std::vector<int32_t>{145});
  ASSERT_EQ(SoundTimes().size(), 1u);
  EXPECT_GE(SoundTimes()[0], ups[31].time_ms + 2 * 16);
  EXPECT_LT(SoundTimes()[0], ups[32].time_ms);
  // The two frames are shown within the 120 units after the tint's last step toward white.
  ASSERT_EQ(Presents().size(), 2u);
  for (const auto& frame : Presents()) {
    EXPECT_GE(frame.time_ms, ups[96].time_ms + 2 * 16);
    EXPECT_LE(frame.time_ms, ups[96].time_ms + 2 * 16 + 120 * 16);
  }
  EXPECT_EQ(boss.U32(BC::kStatus), 0u);
  EXPECT_EQ(boss.U16(BC::kBattleFlags), BattleFlag::kDead);
  const int32_t x = Field(7, F::kFineX), frame = FrameOf(7);

  // Defeated, the boss stays as it lies: no shake, no scene, control bit 1 left alone.
  platform::headless::ClearRecords();
  Log() = ActionLog();
  boss.SetU16(BC::kControl, kAll);
  for (int k = 0; k < 2; ++k) UpdateBoss109(boss);
  EXPECT_TRUE(PaletteUploads().empty());
  EXPECT_TRUE(Log().sounds.empty());
  EXPECT_EQ(CounterOf(boss), 128);
  EXPECT_EQ(boss.U16(BC::kControl), kAll);
  EXPECT_EQ(Field(7, F::kFineX), x);
  EXPECT_EQ(FrameOf(7), frame);
}

}  // namespace
}  // namespace zr3
