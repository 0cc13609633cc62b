/*
 * Checks how map chips are sorted into classes, how raw shade codes are renumbered and how layered
 * patterns are flattened into single chips. The class and shade tests call plain functions on
 * pixel arrays. The pattern tests write chips and a pattern table straight into the work areas: a
 * test edits the table in memory, installs it, and then composes or checks it. Chip numbers 0 to
 * 2047 name real chips, and 2048 to 3071 name the composites of patterns 0 to 1023, which is how
 * one pattern can contain another.
 */
#include "field/map/map_chips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/color_tables.h"
#include "engine/work_areas.h"
#include "tools/map_builder.h"

namespace zr3 {
namespace {

using tools::ChipPixels;

// A chip of base pixels whose first pixels are replaced by the given values.
ChipPixels ChipOf(uint8_t base, std::vector<uint8_t> first = {}) {
  // The copy below has no bound of its own, so first may hold at most the 256 pixels of a chip.
  ChipPixels chip = tools::PlainChip(base);
  std::copy(first.begin(), first.end(), chip.begin());
  return chip;
}

std::vector<uint8_t> Repeat(uint8_t value, size_t n) {
  return std::vector<uint8_t>(n, value);
}

struct ClassCase {
  const char* what;
  ChipPixels chip;
  uint8_t expected;
};

// A 16 among colours makes a chip see-through, but a shade code (11 to 14) beside a pixel of
// another kind makes it mixed. So 255 transparent pixels and one 14 are mixed, not see-through.
TEST(ChipClasses, FollowTheFirstRuleThatApplies) {
  std::vector<uint8_t> all_darken = Repeat(12, 256);
  all_darken[255] = 11;
  std::vector<uint8_t> shades_and_clear = Repeat(16, 256);
  shades_and_clear[0] = 14;
  const ClassCase cases[] = {
      {"opaque colours", ChipOf(20, {0, 10, 15, 17, 124, 127, 255}), ChipClass::kOpaque},
      {"all transparent", ChipOf(16), ChipClass::kEmpty},
      {"all 11 or 12", ChipOf(0, all_darken), ChipClass::kDarken},
      {"all 13", ChipOf(13), ChipClass::kLighten},
      {"all 14 but one 13", ChipOf(14, {13}), ChipClass::kLighten},
      {"one transparent pixel", ChipOf(20, {16}), ChipClass::kSeeThrough},
      {"one shade code among colours", ChipOf(20, {11}), ChipClass::kMixed},
      {"a lightening code over transparency", ChipOf(0, shades_and_clear), ChipClass::kMixed},
      {"darkening and lightening codes", ChipOf(12, {13}), ChipClass::kMixed},
      {"255 darkening codes and a colour", ChipOf(11, {20}), ChipClass::kMixed},
  };
  for (const ClassCase& c : cases) {
    EXPECT_EQ(ClassifyChip(c.chip.data()), c.expected) << c.what;
  }
}

TEST(ChipClasses, MapChipShadeCodesAreConvertedAtTheTopOfThePalette) {
  // 124 to 127 become 14, 13, 11 and 12. The neighbours 123 and 128 and an 11 that is already
  // there pass unchanged.
  std::vector<uint8_t> pixels = {123, 124, 125, 126, 127, 128, 11, 16, 60};
  ConvertMapChipShades(pixels);
  EXPECT_EQ(pixels, (std::vector<uint8_t>{123, 14, 13, 11, 12, 128, 11, 16, 60}));
}

// Map chips and patterns written straight into the work areas.
class CompositeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AllocWorkAreas());
    ResetBlendTable();
  }
  void TearDown() override { FreeWorkAreas(); }

  void SetChip(int n, const ChipPixels& pixels) {
    std::memcpy(Chip + n * kChipBytes, pixels.data(), kChipBytes);
  }
  // Edits to table_ reach the composing code only through this copy, so it has to follow the last
  // edit.
  void InstallPatterns() {
    const tools::Bytes raw = table_.Raw();
    std::memcpy(MapPat, raw.data(), raw.size());
  }
  ChipPixels Composite(int p) const {
    ChipPixels chip;
    std::memcpy(chip.data(), PatternChips + p * kChipBytes, kChipBytes);
    return chip;
  }

  tools::PatternTableData table_;
};

// Upper: 0..63 transparent, 64..127 colour 40, 128..255 shade code 12. Lower: 0..31 transparent,
// then colour 50. Bottom: colour 60.
const ChipPixels kUpper = [] {
  ChipPixels c = tools::PlainChip(12);
  std::fill_n(c.begin(), 64, 16);
  std::fill_n(c.begin() + 64, 64, 40);
  return c;
}();
const ChipPixels kLower = ChipOf(50, Repeat(16, 32));

TEST_F(CompositeTest, UpperPixelsBlendOverLowerOnesThroughTheBlendTable) {
  // The table index is the upper pixel times 256 plus the lower one: 40 over 50 gives 99.
  BlendTable[40 * 256 + 50] = 99;
  BlendTable[12 * 256 + 50] = 7;  // the shade code darkens colour 50
  BlendTable[50 * 256 + 60] = 33;
  // Three layers blend from the top down. 40 over 50 gives 99, and that result over 60 gives 101;
  // starting from the bottom would look up 50 over 60 first and never reach this entry.
  BlendTable[99 * 256 + 60] = 101;
  BlendTable[7 * 256 + 60] = 102;
  SetChip(1, kUpper);
  SetChip(2, kLower);
  SetChip(3, tools::PlainChip(60));
  // Pattern 0: two layers with an empty one between; pattern 1: three; pattern 2: none.
  table_.patterns[0].layers = {2, 0, 1};
  table_.patterns[1].layers[0] = 3;
  table_.patterns[1].layers[5] = 2;
  table_.patterns[1].layers[13] = 1;
  InstallPatterns();
  // The marker 77 shows that old contents are replaced, also for pattern 2, which has no layers
  // and must come out transparent.
  std::fill_n(PatternChips, 3 * kChipBytes, 77);
  ComposePatternChips();

  ChipPixels two = ChipOf(99, Repeat(16, 32));
  std::fill(two.begin() + 32, two.begin() + 64, 50);
  std::fill(two.begin() + 128, two.end(), 7);
  EXPECT_EQ(Composite(0), two);
  ChipPixels three = ChipOf(101, Repeat(60, 32));
  std::fill(three.begin() + 32, three.begin() + 64, 33);
  std::fill(three.begin() + 128, three.end(), 102);
  EXPECT_EQ(Composite(1), three);
  EXPECT_EQ(Composite(2), tools::PlainChip(16));
}

TEST_F(CompositeTest, ThreePassesSettleNestingThreeDeepAndNoDeeper) {
  SetChip(5, tools::PlainChip(21));
  // 0 -> 1 -> 2 -> 3 -> chip 5: each pattern's only layer names the next one.
  for (int p = 0; p < 3; ++p) table_.patterns[p].layers[0] = tools::PatternCell(p + 1);
  table_.patterns[3].layers[0] = 5;
  // A pattern that names its own composite reads it whole.
  table_.patterns[4].layers = {tools::PatternCell(4), 5};
  InstallPatterns();
  std::fill_n(PatternChips, 5 * kChipBytes, 77);
  // Patterns are composed in ascending order, in place. Pass one settles pattern 3, pass two
  // pattern 2 and pass three pattern 1; pattern 0 has by then read pattern 1 while it still held
  // 77.
  for (int pass = 0; pass < 3; ++pass) ComposePatternChips();
  EXPECT_EQ(Composite(0), tools::PlainChip(77)) << "the fourth level keeps the third pass's state";
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(Composite(p), tools::PlainChip(21)) << "pattern " << p;
  EXPECT_EQ(Composite(4), tools::PlainChip(21));
}

TEST_F(CompositeTest, LayersAndFramesOutsideTheMapsChipsAreLeftOut) {
  // 3071 is the last valid number and 3072 the first beyond it. Numbers past the end become 0, the
  // empty layer, while their valid neighbours keep their places.
  table_.patterns[0].layers = {3071, 3072, 0xFFFF, 2048};
  table_.patterns[1023].frames = {0, 3072, 2047, 0x8000, 0, 0, 0, 3071};
  InstallPatterns();
  CheckPatternTable();
  const uint16_t layers[] = {3071, 0, 0, 2048};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(PatternLayer(0, i), layers[i]) << "layer " << i;
  const uint16_t frames[] = {0, 0, 2047, 0, 0, 0, 0, 3071};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(PatternFrame(1023, f), frames[f]) << "frame " << f;
  // Records outside the table read as empty.
  EXPECT_EQ(PatternLayer(1024, 0), 0);
  EXPECT_EQ(PatternFlags(-1), 0);
}

}  // namespace
}  // namespace zr3
