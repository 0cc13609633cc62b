// One frame of each element family's effect as the battle display list shows it, with solid
// colour chips: the part of the effect's own sprite set stands where its update put it.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "battle/magic/cast_magic.h"
#include "battle/magic/effect_sprites.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "field/map/map_chips.h"
#include "field/view/cell_composition.h"
#include "field/view/display_list.h"
#include "tests/support/magic_world.h"
#include "tools/sprite_builder.h"

namespace zr3 {
namespace {

using GS = GameState;
namespace F = EffectField;

constexpr int kCameraX = 20;
constexpr int kCameraY = 10;
constexpr int kViewWidth = kRingColumns * 16;
constexpr int kViewHeight = kRingRows * 16;
constexpr uint8_t kGround = 30;
constexpr int kGroundChip = 1;
constexpr int kOwnBank = 720;
constexpr int kOwnPatterns = 1792;
// The frames shown: frame f of the own set is one tile of colour 100 + f.
constexpr int kFrames = 6;
constexpr int32_t kTargetX = 16 * 30 + 5;
constexpr int32_t kTargetY = 16 * 20 + 3;

int ChipOfTile(int bank, int tile) {
  return (bank + 224) * 16 + tile;
}

class EffectFramesTest : public MagicWorld {
 protected:
  void SetUp() override {
    MagicWorld::SetUp();
    std::vector<tools::MagicRow> rows = WorldMagic();
    for (int32_t id : {4, 12}) rows.push_back({.id = id, .name = "術", .level = 1, .power = 9});
    InstallMagicTables(rows);
    Place(kCaster, 1, 16 * 26, 16 * 14, BattleChar::kPartySide);
    Place(kEnemy, 7, kTargetX, kTargetY, BattleChar::kEnemySide);

    Solid(kGroundChip, kGround);
    // The own set starts on a slot boundary: patterns 1792 + f, four to a slot.
    std::vector<tools::SpritePatternData> patterns(kFrames);
    for (int f = 0; f < kFrames; ++f) {
      Solid(ChipOfTile(kOwnBank, f), static_cast<uint8_t>(100 + f));
      patterns[size_t(f)].Fill(1, 1, static_cast<uint16_t>(f));
    }
    patterns.resize(8);
    StoreCharPat(kOwnPatterns / 4, 2, tools::SpritePatternsRaw(patterns).data());
    ClassifyChips(0, int(kChipCount));
    for (int y = 0; y < kFieldMapHeight; ++y) {
      for (int x = 0; x < kFieldMapWidth; ++x) SetMapCell(0, x, y, kGroundChip | 0x3000);
    }
    CurrentState.SetI32(GS::kActorCount, 128);
    // The camera arrives one cell at a time.
    ResetDispWork();
    for (int step = 0; step <= 3; ++step) {
      CurrentState.SetI32(GS::kCameraX, kCameraX - 3 + step);
      CurrentState.SetI32(GS::kCameraY, kCameraY - 2 + std::min(step, 2));
      UpdateMainLayerCells();
    }
  }

  static void Solid(int chip, uint8_t colour) {
    std::memset(Chip + size_t(chip) * kChipBytes, colour, kChipBytes);
  }

  // The bodies stay out of the picture: only the effect's part is drawn.
  static void HideBodies() {
    for (int32_t body : {1, 7}) {
      SetSpriteField(body, F::kAttributes, SpriteField(body, F::kAttributes) | kSpriteHidden);
    }
  }

  static void DrawBattleFrame() {
    StartDisplayList();
    UpdateMainLayerCells();
    BuildBattleDisplayList();
    ComposeBuckets();
  }

  // The view on the ground colour with one square of colour at fine (x, y - height).
  static std::vector<uint8_t> Expected(int32_t x, int32_t g, uint8_t colour) {
    std::vector<uint8_t> view(size_t{kViewWidth} * kViewHeight, kGround);
    for (int dy = 0; dy < 16; ++dy) {
      for (int dx = 0; dx < 16; ++dx) {
        const int px = x - 16 * kCameraX + dx;
        const int py = g - 16 * kCameraY + dy;
        view[size_t(py) * kViewWidth + px] = colour;
      }
    }
    return view;
  }

  static ::testing::AssertionResult Shows(const std::vector<uint8_t>& expected) {
    std::ostringstream wrong;
    int count = 0;
    for (int dy = 0; dy < kRingRows; ++dy) {
      for (int dx = 0; dx < kRingColumns; ++dx) {
        const uint16_t v = DispCell(DispTable::MainCells, RingPosition(kMainLayer, dx, dy));
        uint32_t chip = v;
        if (v >= kFirstScratchChip && CellChip[v - kFirstScratchChip] != 0) {
          chip = CellChip[v - kFirstScratchChip];
        }
        const uint8_t* drawn = Chip + size_t(chip) * kChipBytes;
        for (int i = 0; i < 256; ++i) {
          const uint8_t want = expected[size_t(16 * dy + i / 16) * kViewWidth + 16 * dx + i % 16];
          if (drawn[i] == want) continue;
          if (++count <= 4) {
            wrong << " cell (" << dx << ", " << dy << ") pixel (" << i % 16 << ", " << i / 16
                  << "): " << int(drawn[i]) << " for " << int(want) << ";";
          }
          break;
        }
      }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:" << wrong.str();
  }
};

TEST_F(EffectFramesTest, EachElementFamilysPartStandsWhereItsCourseHasIt) {
  struct Case {
    int32_t id;
    int updates;
    int32_t height;  // above the target
    int frame;
  };
  // Element 1: the dropped rock after eight updates, 64 - (3 + 4 + ... + 10) / 2 rounded per
  // step = 40 high, still in its falling frame 4. Element 2: the burst after five updates,
  // frame (5 / 2) & 3. Element 3: the burst after thirteen updates, frame 3 at height 16.
  const Case cases[] = {{4, 8, 40, 4}, {8, 5, 0, 2}, {12, 13, 16, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ResetMagicEffectTasks();
    for (int32_t k = 16; k < 128; ++k) SetSpriteField(k, F::kAttributes, kSpriteFree);
    SetSpriteField(1, F::kAttributes, kSpriteShadow);
    SetSpriteField(7, F::kAttributes, kSpriteShadow);
    ASSERT_TRUE(CastMagic(Slot(kCaster), kEnemy, c.id, false));
    HideBodies();
    Frames(c.updates);
    DrawBattleFrame();
    EXPECT_TRUE(
        Shows(Expected(kTargetX, kTargetY - c.height, static_cast<uint8_t>(100 + c.frame))));
  }
}

}  // namespace
}  // namespace zr3
