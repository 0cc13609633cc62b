/*
 * Checks how map cells are put together from 16 by 16 chips of one byte per pixel, where colour 16
 * is transparent. The fixtures build on each other: the base sets up work areas, blend table and
 * an empty cache, and the others add palettes, chips or display lists. Sprite effects are compared
 * pixel by pixel with small formulas. The cache tests follow the numbers given to stacked chips
 * and the probes spent on finding them. The bucket tests link display nodes, call ComposeBuckets
 * once and compare the chip chosen or drawn for each cell.
 */
#include "field/view/cell_composition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/color_tables.h"
#include "engine/palette.h"
#include "engine/work_areas.h"
#include "field/map/map_chips.h"
#include "state/game_state.h"
#include "tests/support/saved_globals.h"
#include "tools/map_builder.h"

namespace zr3 {
namespace {

using tools::ChipPixels;

class CompositionTest : public testing::Test {
  // A member is constructed before SetUp runs, so this sees CurrentState as it was before the test
  // resets it.
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    // Has to come first: the chips that the tests write live in these work areas, which TearDown
    // frees again.
    ASSERT_TRUE(AllocWorkAreas());
    CurrentState = GameState();
    ResetBlendTable();
    EmptyCompositeChipCache();
  }
  void TearDown() override { FreeWorkAreas(); }

  static void SetChip(uint32_t n, const ChipPixels& pixels) {
    std::memcpy(Chip + size_t(n) * kChipBytes, pixels.data(), kChipBytes);
    // Composition treats opaque, see-through and mixing chips differently, so the chip is
    // classified again whenever its pixels change.
    ClassifyChips(static_cast<int>(n), 1);
  }
  static ChipPixels ChipAt(uint32_t n) {
    ChipPixels c;
    std::memcpy(c.data(), Chip + size_t(n) * kChipBytes, kChipBytes);
    return c;
  }
  static ChipPixels Make(const std::function<int(int x, int y)>& pixel_at) {
    ChipPixels c;
    // Pixels are stored row by row: index 35 is x = 3, y = 2.
    for (int i = 0; i < 256; ++i) c[i] = static_cast<uint8_t>(pixel_at(i % 16, i / 16));
    return c;
  }
};

// --- Sprite effects ---

// Pixel i of the source is i: every value once, 16 among them.
constexpr uint32_t kSource = 4000;

// The dissolve masks, as rows 0..3 of the set columns (pixel x mod 4) by level 0..6.
const char* const kDissolveRows[7][4] = {
    {"0", "", "2", ""},
    {"02", "", "02", ""},
    {"02", "1", "02", "3"},
    {"02", "13", "02", "13"},
    {"02", "013", "02", "123"},
    {"02", "0123", "02", "0123"},
    {"012", "0123", "023", "0123"},
};
// The masks repeat every four pixels both ways. At level 0, pixel (6, 2) has column 6 % 4 = 2 in
// row 2, whose set is "2", so it is gone, while (5, 2) stays. From level 7 on nothing is left.
bool Dissolved(int level, int x, int y) {
  if (level >= 7) return true;
  const std::string columns = kDissolveRows[level][y % 4];
  return columns.find(char('0' + x % 4)) != std::string::npos;
}

struct EffectCase {
  std::string what;
  uint32_t effect;
  uint32_t menu_tick;
  std::function<int(int p, int x, int y)> expected;  // for a source pixel p other than 16
};

class SpriteEffectTest : public CompositionTest {
 protected:
  // Fills the tables with values that identify themselves, so an output pixel tells which table
  // and row it came from.
  void SetUp() override {
    CompositionTest::SetUp();
    // A grey ramp: entry p has luma p.
    for (int p = 0; p < 256; ++p) {
      BasePalette[p].red = BasePalette[p].green = BasePalette[p].blue = static_cast<uint8_t>(p);
    }
    // Reads the palette, so it must follow the loop that sets the ramp.
    BuildLumaTable();
    for (int k = 0; k < 32; ++k) {
      // Rows differ by 37 modulo 256, so no two of the 32 rows give the same result for one pixel.
      for (int p = 0; p < 256; ++p) RemapTables[k][p] = static_cast<uint8_t>(k * 37 + p);
    }
    // Row 12 is the one shading uses; inverting the pixel makes a shaded result easy to recognize.
    for (int p = 0; p < 256; ++p) BlendTable[12 * 256 + p] = static_cast<uint8_t>(255 - p);
    SetChip(kSource, Make([](int x, int y) { return y * 16 + x; }));
  }
};

// One row per ramp level. The first four columns are chosen by p / 64, the fifth is for source
// colour 0: at level 1, pixel 130 gives column 2, which is 70, and pixel 0 gives 69.
const int kRamp[8][5] = {
    {0, 0, 0, 0, 87},     {69, 71, 70, 70, 69}, {66, 65, 65, 65, 66}, {80, 80, 79, 79, 81},
    {67, 64, 64, 64, 67}, {75, 75, 75, 75, 64}, {0, 0, 9, 0, 0},      {0, 9, 0, 0, 0},
};

std::vector<EffectCase> EffectCases() {
  auto same = [](int p, int, int) { return p; };
  // Expected glow rows rise from 16 at level 0 to 23 at level 7 and fall back the same way, so 8
  // gives 23 and 15 gives 16. The white pulse does this from row 24, using half the menu tick as
  // its level: tick 18 gives 9, mirrored to 15 - 9 = 6, so row 30. With a tick of 0xFFFFFFFF the
  // effect's own level counts instead: 12 is mirrored to 3, row 27.
  auto remap = [](int row) { return [row](int p, int, int) { return (row * 37 + p) & 0xFF; }; };
  // Several cases set the bits of two effects to fix which one wins. A silhouette's colour is the
  // low byte, so 0x430 also carries dissolve bits but must paint 0x30. Grey is p / 32 + 122, with
  // 17 in place of 128 and above: pixel 100 gives 125, pixel 200 gives 17.
  std::vector<EffectCase> cases = {
      {"none", 0, 0, same},
      {"a level alone", 0x0F, 0, same},
      {"the marker request", 0x8000, 0, same},
      {"silhouette", 0x4A5, 0, [](int, int, int) { return 0xA5; }},
      {"silhouette before dissolve", 0x430, 0, [](int, int, int) { return 0x30; }},
      {"grey", 0x40, 0, [](int p, int, int) { return p / 32 + 122 >= 128 ? 17 : p / 32 + 122; }},
      {"grey before shade", 0xC0, 0,
       [](int p, int, int) { return p / 32 + 122 >= 128 ? 17 : p / 32 + 122; }},
      {"shade", 0x80, 0, [](int p, int, int) { return 255 - p; }},
      {"shade before glow", 0x280, 0, [](int p, int, int) { return 255 - p; }},
      {"glow level 0", 0x200, 0, remap(16)},
      {"glow level 3", 0x203, 0, remap(19)},
      {"glow level 7", 0x207, 0, remap(23)},
      {"glow level 8", 0x208, 0, remap(23)},
      {"glow level 15, glow before ramp", 0x30F, 0, remap(16)},
      {"ramp level 8 draws the chip", 0x108, 0, same},
      {"white pulse, menu tick 0", 0x4000, 0, remap(24)},
      {"white pulse, menu tick 18", 0x4000, 18, remap(24 + 6)},
      {"white pulse, menu tick 31", 0x4003, 31, remap(24)},
      {"white pulse, no menu, level 4", 0x4004, 0xFFFFFFFF, remap(28)},
      {"white pulse, no menu, level 12", 0x400C, 0xFFFFFFFF, remap(27)},
  };
  for (int level = 0; level < 8; ++level) {
    cases.push_back(
        {"ramp level " + std::to_string(level), 0x100u | level, 0,
         [level](int p, int, int) { return p == 0 ? kRamp[level][4] : kRamp[level][p / 64]; }});
    cases.push_back({"dissolve level " + std::to_string(level), 0x10u | level, 0,
                     [level](int p, int x, int y) { return Dissolved(level, x, y) ? 16 : p; }});
  }
  cases.push_back(
      {"dissolve by its other bit, level 15", 0x2F, 0, [](int, int, int) { return 16; }});
  // 0x73 holds both dissolve bits, the grey bit and level 3; pixels that survive must keep their
  // colour, not turn grey.
  cases.push_back({"dissolve before grey", 0x73, 0,
                   [](int p, int x, int y) { return Dissolved(3, x, y) ? 16 : p; }});
  return cases;
}

TEST_F(SpriteEffectTest, EachEffectChangesEveryPixelButTheTransparentOnes) {
  for (const EffectCase& c : EffectCases()) {
    // The white pulse reads this tick, so it is set anew for each case.
    CurrentState.SetU32(GameState::kMenuTick, c.menu_tick);
    uint8_t out[256];
    // Prefilled so that a pixel the effect fails to write stands out, transparent ones included.
    std::memset(out, 0xEE, sizeof out);
    ApplySpriteEffect(out, kSource, c.effect);
    ChipPixels expected;
    for (int i = 0; i < 256; ++i) {
      // Source colour 16 stays 16 under each effect, even a silhouette, so the formulas are not
      // asked about it.
      expected[i] = i == 16 ? 16 : static_cast<uint8_t>(c.expected(i, i % 16, i / 16));
    }
    EXPECT_EQ(std::vector<uint8_t>(out, out + 256),
              std::vector<uint8_t>(expected.begin(), expected.end()))
        << c.what;
  }
}

TEST_F(SpriteEffectTest, DissolveLevelsRemoveEightMorePixelsOfEverySixtyFourEachLevel) {
  // The chip has no transparent pixel of its own, so each 16 counted below was put there by the
  // dissolve.
  SetChip(kSource, tools::PlainChip(40));
  for (int level = 0; level <= 7; ++level) {
    uint8_t out[256];
    ApplySpriteEffect(out, kSource, 0x10u | level);
    const int gone = static_cast<int>(std::count(out, out + 256, 16));
    // 256 pixels are four groups of 64, each losing 8 per step: 32 at level 0, 224 at level 6.
    // Level 7 then takes the remaining 32.
    EXPECT_EQ(gone, level < 7 ? 4 * 8 * (level + 1) : 256) << "level " << level;
  }
}

// --- The composite-chip cache ---

constexpr uint32_t kA = 100, kB = 101, kM = 102, kZero = 0;

class CacheTest : public CompositionTest {
 protected:
  void SetUp() override {
    CompositionTest::SetUp();
    // Colours 20 to 23 along the diagonals; the variation shows whether the right pixel of the
    // bottom chip comes through.
    SetChip(kA, Make([](int x, int y) { return 20 + (x + y) % 4; }));            // opaque
    SetChip(kB, Make([](int x, int) { return x < 8 ? 30 + x : 16; }));           // see-through
    // Rows 0 to 3 hold shade code 12, rows 4 and 5 colour 50, and the rest is transparent, so one
    // chip exercises both kinds of mixing and a gap.
    SetChip(kM, Make([](int, int y) { return y < 4 ? 12 : y < 6 ? 50 : 16; }));  // mixed
    SetChip(kZero, Make([](int x, int y) { return x == y ? 60 : 16; }));
    // The row is the upper pixel and the column the lower one, so shading a pixel p gives p + 100.
    for (int p = 0; p < 256; ++p) BlendTable[12 * 256 + p] = static_cast<uint8_t>(p + 100);
    // A single blending pair: 50 over 20 gives 222, while 50 over the other colours used here
    // stays 50.
    BlendTable[50 * 256 + 20] = 222;
  }
  static ChipPixels Cached(int64_t chip) { return ChipAt(static_cast<uint32_t>(chip)); }
};

TEST_F(CacheTest, StacksAreComposedOnceAndFoundByTheirChips) {
  // The last argument is the number of chips in the stack. It is needed because 0 is a valid chip
  // number and cannot mark an unused place.
  const int64_t ab = GetCompositeChip(kA, kB, 0, 0, 2);
  EXPECT_EQ(ab, kFirstCompositeChip);
  EXPECT_EQ(Cached(ab), Make([](int x, int y) { return x < 8 ? 30 + x : 20 + (x + y) % 4; }));
  // A lookup compares with the cached stacks in order. The empty cache costs no probe, finding the
  // first entry costs one, and the miss for the swapped stack below costs another.
  EXPECT_EQ(CompositeProbeCount(), 0u);
  EXPECT_EQ(GetCompositeChip(kA, kB, 0, 0, 2), ab);
  EXPECT_EQ(CompositeProbeCount(), 1u);
  EXPECT_EQ(GetCompositeChip(kB, kA, 0, 0, 2), ab + 1) << "the order counts";
  EXPECT_EQ(CompositeProbeCount(), 2u);
  // A stack whose top is chip 0 is another stack than the one without it.
  const int64_t ab0 = GetCompositeChip(kA, kB, kZero, 0, 3);
  EXPECT_EQ(ab0, ab + 2);
  EXPECT_EQ(Cached(ab0), Make([](int x, int y) {
              return x == y ? 60 : x < 8 ? 30 + x : 20 + (x + y) % 4;
            }));
  EXPECT_EQ(CompositeChipCount(), 3);
}

TEST_F(CacheTest, ChipsUnderAMixingChipAreBlendedAndOthersOnlyFillTheGaps) {
  // Over A the shade code darkens it and colour 50 blends; B above M only fills M's gaps.
  const int64_t amb = GetCompositeChip(kA, kM, kB, 0, 3);
  // At (9, 0) B has a gap, M has 12 and A has 21, giving 121. At (8, 4) M's 50 lies over A's 20
  // and gives 222, at (9, 4) over 21 and stays 50.
  const ChipPixels expected = Make([](int x, int y) {
    const int a = 20 + (x + y) % 4;
    if (x < 8) return 30 + x;  // B's own pixels stay: nothing mixing lies above B
    if (y < 4) return a + 100;
    if (y < 6) return a == 20 ? 222 : 50;
    return a;
  });
  EXPECT_EQ(Cached(amb), expected);
  // With M on top, B is blended under it too (BlendTable[12][B], [50][B] = 50), then A.
  const int64_t abm = GetCompositeChip(kA, kB, kM, 0, 3);
  // Blending runs down through the whole stack: at (0, 4) M's 50 over B's 30 stays 50, and then
  // over A's 20 becomes 222, although B is not transparent there. At (0, 0) code 12 turns B's 30
  // into 130, which A leaves alone.
  EXPECT_EQ(Cached(abm), Make([](int x, int y) {
              const int a = 20 + (x + y) % 4;
              const int under = x < 8 ? 30 + x : a;
              if (y < 4) return under + 100;
              if (y < 6) return a == 20 ? 222 : 50;
              return under;
            }));
}

TEST_F(CacheTest, AFullCacheAnswersOnlyWhatItHoldsUntilAFrameEmptiesIt) {
  // Filled over frames of fewer than 65,536 probes each.
  for (uint32_t k = 0; k < kCompositeChips; ++k) {
    ASSERT_EQ(GetCompositeChip(kA, k + 1000, 0, 0, 2), kFirstCompositeChip + k);
    // Starting a frame clears the probe count but keeps a cache that is neither full nor over the
    // limit. A miss costs at most 1,023 probes, so 50 of them stay below 51,150.
    if (k % 50 == 0) StartCompositeFrame();
  }
  ASSERT_LE(CompositeProbeCount(), 65536u);
  // A stack that is not cached gets -1 when no place is free; the next line shows that cached ones
  // are still found.
  EXPECT_EQ(GetCompositeChip(kA, kB, 0, 0, 2), -1);
  EXPECT_EQ(GetCompositeChip(kA, 1000 + 1023, 0, 0, 2), kFirstCompositeChip + 1023);
  StartCompositeFrame();
  EXPECT_EQ(CompositeChipCount(), 0) << "full";
  EXPECT_EQ(CompositeProbeCount(), 0u);
}

TEST_F(CacheTest, AFrameOfMoreThan65536ProbesEmptiesTheCacheAtTheNextStart) {
  // The two values land on either side of the limit: 65,341 + 195 = 65,536 keeps the cache, and
  // one probe more empties it.
  for (const uint32_t extra : {195u, 196u}) {
    EmptyCompositeChipCache();
    // 362 stacks make 362 x 361 / 2 = 65,341 probes; finding stack k makes k + 1 more.
    for (uint32_t k = 0; k < 362; ++k) GetCompositeChip(kA, k + 1000, 0, 0, 2);
    GetCompositeChip(kA, 1000 + extra - 1, 0, 0, 2);
    ASSERT_EQ(CompositeProbeCount(), 65341u + extra);
    StartCompositeFrame();
    EXPECT_EQ(CompositeChipCount(), extra == 195 ? 362 : 0) << CompositeProbeCount();
    EXPECT_EQ(CompositeProbeCount(), 0u);
  }
}

// --- Buckets ---

constexpr uint32_t kOpaque = 200, kSprite = 201;

class BucketTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    SetChip(kOpaque, tools::PlainChip(70));
    // Transparent where x + y is a multiple of 3; elsewhere the colour is 90 plus the row, so a
    // shifted part can be told by its colours.
    SetChip(kSprite, Make([](int x, int y) { return (x + y) % 3 == 0 ? 16 : 90 + y; }));
    BucketHeads.fill(kNoNode);
    BucketCount = 0;
    NodeCount = 0;
  }
  // A bucket of these nodes, bottom first.
  static int Bucket(const std::vector<DisplayNode>& nodes) {
    const int b = BucketCount++;
    // The chain starts with a head node that stands for no chip; the real nodes hang behind it.
    int32_t last = NodeCount++;
    BucketHeads[b] = last;
    DisplayNodes()[last] = {kNoNode, 0, 0, 0, 0, 0, {}};
    for (DisplayNode node : nodes) {
      // Each node is appended at the tail, so it must end the chain until the next one is linked.
      node.next = kNoNode;
      DisplayNodes()[NodeCount] = node;
      DisplayNodes()[last].next = NodeCount;
      last = NodeCount++;
    }
    return b;
  }
  static DisplayNode Whole(uint32_t chip, uint32_t effect = 0) {
    return {kNoNode, chip, 0, 1, effect, 0, {}};
  }
  // A part copies from (sx, sy) of the chip to (dx, dy) of the cell, as far as both 16 by 16
  // squares reach.
  static DisplayNode Part(uint32_t chip, uint8_t sx, uint8_t sy, uint8_t dx, uint8_t dy) {
    return {kNoNode, chip, 0, 1, 0, 3, {sx, sy, dx, dy}};
  }
  static ChipPixels Shown(int b) {
    // A CellChip of 0 means the bucket was drawn into its own scratch chip, numbered by bucket;
    // otherwise it names the chip to show.
    return ChipAt(CellChip[b] != 0 ? CellChip[b] : kFirstScratchChip + b);
  }
};

TEST_F(BucketTest, TheChipOfEachBucketFollowsItsStack) {
  const int top_opaque = Bucket({Whole(kA), Part(kSprite, 0, 0, 4, 4), Whole(kOpaque)});
  const int opaque_with_effect = Bucket({Whole(kA), Whole(kOpaque, 0x80), Whole(kSprite)});
  const int restart = Bucket({Whole(kSprite, 0x200), Whole(kOpaque), Whole(kSprite)});
  const int two = Bucket({Whole(kA), Whole(kSprite)});
  const int four = Bucket({Whole(kA), Whole(kB), Whole(kZero), Whole(kSprite)});
  const int five = Bucket({Whole(kA), Whole(kB), Whole(kZero), Whole(kSprite), Whole(kB)});
  const int alone = Bucket({Whole(kSprite)});
  // Composes the buckets in the order they were made, which is why the two cached stacks below get
  // consecutive numbers.
  ComposeBuckets();
  EXPECT_EQ(CellChip[top_opaque], kOpaque) << "an opaque top hides everything below";
  EXPECT_EQ(CellChip[opaque_with_effect], 0u) << "an opaque node with an effect hides nothing";
  EXPECT_EQ(Shown(opaque_with_effect), Make([](int x, int y) {
              return (x + y) % 3 == 0 ? 170 : 90 + y;  // the opaque chip shaded
            }));
  EXPECT_EQ(CellChip[restart], 0u) << "an effect below the opaque node still counts";
  EXPECT_EQ(Shown(restart), Make([](int x, int y) { return (x + y) % 3 == 0 ? 70 : 90 + y; }));
  EXPECT_EQ(CellChip[two], kFirstCompositeChip);
  EXPECT_EQ(CellChip[four], kFirstCompositeChip + 1);
  EXPECT_EQ(CellChip[five], 0u) << "more than four chips";
  EXPECT_EQ(CellChip[alone], 0u) << "one chip";
  EXPECT_EQ(Shown(alone), ChipAt(kSprite));
  // From the top down: B's left half, then the sprite, then chip 0's diagonal, and A where these
  // three are transparent.
  EXPECT_EQ(Shown(five), Make([](int x, int y) {
              if (x < 8) return 30 + x;
              if ((x + y) % 3 != 0) return 90 + y;
              return x == y ? 60 : 20 + (x + y) % 4;
            }));
}

TEST_F(BucketTest, PartsAreClippedToTheirPlaceInTheCell) {
  // A sprite tile's part at (5, 3) of its cell, and the part of its neighbour above-left that
  // reads from (11, 13): what it does not cover stays transparent.
  const int b = Bucket({Part(kSprite, 11, 13, 0, 0), Part(kSprite, 0, 0, 5, 3)});
  ComposeBuckets();
  ASSERT_EQ(CellChip[b], 0u);
  const ChipPixels sprite = ChipAt(kSprite);
  // Pixel (5, 3) is the sprite's (0, 0), and (4, 2) is its (15, 15) from the other part. The
  // return type is spelled out because the branches yield uint8_t and int, which a lambda cannot
  // deduce together.
  EXPECT_EQ(Shown(b), Make([&](int x, int y) -> int {
              if (x >= 5 && y >= 3) return sprite[(y - 3) * 16 + x - 5];
              if (x < 5 && y < 3) return sprite[(y + 13) * 16 + x + 11];
              return 16;
            }));
}

TEST_F(BucketTest, ShadeCodesBlendWithWhatLiesBelowWheneverAMixingChipWasWalked) {
  // The sprite's row 1 has colour 91 and the opaque chip 70, so this one entry makes blending
  // visible in that row.
  BlendTable[91 * 256 + 70] = 7;
  // The mixed chip lies below the opaque one that restarts the collection: blending still
  // applies to the sprite over the opaque chip.
  const int b = Bucket({Whole(kM), Whole(kOpaque), Part(kSprite, 0, 0, 0, 0)});
  const int plain = Bucket({Whole(kOpaque), Part(kSprite, 0, 0, 0, 0)});
  ComposeBuckets();
  EXPECT_EQ(Shown(b), Make([](int x, int y) {
              return (x + y) % 3 == 0 ? 70 : y == 1 ? 7 : 90 + y;
            }));
  // The same sprite over the same opaque chip keeps 91 in row 1, because this bucket holds no
  // mixing chip.
  EXPECT_EQ(Shown(plain), Make([](int x, int y) { return (x + y) % 3 == 0 ? 70 : 90 + y; }));
}

}  // namespace
}  // namespace zr3
