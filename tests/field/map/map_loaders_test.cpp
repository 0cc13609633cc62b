/*
 * Drives the map loaders against an archive built in memory and checks what lands in the drawing
 * planes, palettes, chip classes and caches. A test fills entries_, calls Install to make them
 * readable, sets the wanted ids in the game state and runs a loader. Debug traces count how often
 * a loader did its work, and version numbers coded into the cells tell a cached block from one
 * read again. The fixed map fixture builds on the plain loader fixture and adds a whole map: chip
 * set, patterns and five blocks.
 */
#include "field/map/map_loaders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/frame_step.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "field/map/map_chips.h"
#include "state/game_state.h"
#include "tests/support/map_fixture.h"
#include "tests/support/palette_values.h"

namespace zr3 {
namespace {

using GS = GameState;
using tools::Cell;

constexpr int32_t kChipSetId = 0x0200;
constexpr int32_t kPatternId = 0x0201;
const std::string kMapTrace = "Ld Map:\n";

// Block k of version v: every cell names chip 100 v + k.
tools::Bytes BlockEntry(int k, int v = 1) {
  tools::MapBlockData block;
  block.Fill(Cell(static_cast<uint16_t>(100 * v + k)));
  return block.Stored();
}

class MapLoadersTest : public MapDataTest {
 protected:
  // Blocks 0x0100 + k, k 0..count - 1, of version v.
  void PutBlocks(int count, int v = 1) {
    // This only changes the entries in memory. A test has to call Install afterwards before the
    // loaders can see the new version.
    for (int k = 0; k < count; ++k) entries_[0x0100 + k] = BlockEntry(k, v);
  }
  std::vector<std::pair<int32_t, int32_t>> Cache() const {
    std::vector<std::pair<int32_t, int32_t>> slots;
    for (const MapCacheSlot& s : MapCacheSlots) slots.emplace_back(s.id, s.age);
    return slots;
  }
};

TEST_F(MapLoadersTest, TheCacheReadsABlockOnceAndEvictsTheLeastRecentlyUsed) {
  PutBlocks(9);
  Install();
  StartLog();
  // A load gives its slot age 100 and lowers the age of the other filled slots by one, so after
  // eight loads the first slot stands at 93 and the last at 100.
  for (int k = 0; k < 8; ++k) ASSERT_TRUE(LoadMap(0x0100 + k, 0));
  EXPECT_EQ(Cache(), (std::vector<std::pair<int32_t, int32_t>>{{0x100, 93},
                                                               {0x101, 94},
                                                               {0x102, 95},
                                                               {0x103, 96},
                                                               {0x104, 97},
                                                               {0x105, 98},
                                                               {0x106, 99},
                                                               {0x107, 100}}));
  // From here on a block read from the archive shows version 2.
  PutBlocks(9, 2);
  Install();
  // The hit raises slot 0 to 100 and lowers slot 1 to 93. Slot 1 is now the oldest, so block
  // 0x0108 replaces 0x0101 although 0x0100 was loaded before it.
  ASSERT_TRUE(LoadMap(0x0100, 1));
  EXPECT_EQ(MapCell(0, 160, 0), Cell(100)) << "a hit is not read again";
  ASSERT_TRUE(LoadMap(0x0108, 0));
  EXPECT_EQ(MapCell(0, 0, 0), Cell(208));
  EXPECT_EQ(Cache(), (std::vector<std::pair<int32_t, int32_t>>{{0x100, 99},
                                                               {0x108, 100},
                                                               {0x102, 93},
                                                               {0x103, 94},
                                                               {0x104, 95},
                                                               {0x105, 96},
                                                               {0x106, 97},
                                                               {0x107, 98}}));
  // Block 0x0101 takes the slot of 0x0102, the oldest at 93. Block 0x0100 is still cached and
  // therefore still shows version 1 in the last load below.
  ASSERT_TRUE(LoadMap(0x0101, 0));
  EXPECT_EQ(MapCell(0, 0, 0), Cell(201)) << "the evicted block is read again";
  ASSERT_TRUE(LoadMap(0x0100, 0));
  EXPECT_EQ(MapCell(0, 0, 0), Cell(100));
  CloseDebugLog();
  // Eight first loads and four later ones make twelve traces, whether or not the archive was read.
  EXPECT_EQ(Traces(), std::vector<std::string>(12, kMapTrace)) << "hits are traced too";
}

TEST_F(MapLoadersTest, BlocksGoToTheirQuadrantsOfTheThreeDrawingPlanes) {
  PutBlocks(4);
  Install();
  struct Place {
    int q, plane, x, y;
  };
  // A quadrant number holds plane, row and column: q / 4 is the plane, q % 4 / 2 the row and q % 2
  // the column. So 11 is plane 2, lower right, which starts at cell (160, 138).
  const Place places[] = {{0, 0, 0, 0},     {1, 0, 160, 0}, {2, 0, 0, 138},
                          {3, 0, 160, 138}, {4, 1, 0, 0},   {11, 2, 160, 138}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.q);
    ASSERT_TRUE(LoadMap(0x0100 + p.q % 4, p.q));
    const uint16_t cell = Cell(static_cast<uint16_t>(100 + p.q % 4));
    EXPECT_EQ(MapCell(p.plane, p.x, p.y), cell);
    // The far corner shows that the whole 160 by 138 block was copied. The next check looks across
    // to the other column, which must not hold this block's chip.
    EXPECT_EQ(MapCell(p.plane, p.x + 159, p.y + 137), cell);
    EXPECT_NE(MapCell(p.plane, (p.x + 160) % 320, p.y), cell);
  }
  // Three planes of four quadrants give the numbers 0 to 11, so 12 and -1 are refused on either
  // side.
  EXPECT_FALSE(LoadMap(0x0100, 12));
  EXPECT_FALSE(LoadMap(0x0100, -1));
  EXPECT_EQ(MapCell(3, 0, 0), 0) << "the battle's plane is never written";
}

TEST_F(MapLoadersTest, BlockSixtyFiveThousandFiveHundredThirtyFiveClearsWithoutTheCache) {
  PutBlocks(1);
  Install();
  ASSERT_TRUE(LoadMap(0x0100, 2));
  // The slots are copied before the clear, because the ages would give away a lookup even if the
  // ids stayed the same.
  const auto cache = Cache();
  StartLog();
  ASSERT_TRUE(LoadMap(kEmptyBlockId, 2));
  CloseDebugLog();
  EXPECT_EQ(MapCell(0, 0, 138), 0);
  EXPECT_EQ(MapCell(0, 159, 275), 0);
  EXPECT_EQ(Cache(), cache);
  EXPECT_TRUE(Traces().empty());
}

TEST_F(MapLoadersTest, AnUnreadableBlockLeavesItsQuadrantAndAnEmptySlot) {
  PutBlocks(1);
  entries_[0x0101] = {0x05, 0x00, 0x01, 'a', 0x80};  // damaged
  Install();
  ASSERT_TRUE(LoadMap(0x0100, 0));
  EXPECT_FALSE(LoadMap(0x0101, 0));
  EXPECT_FALSE(LoadMap(0x0177, 0));  // no such entry
  // Slots without a block carry the id -1, so a request for -1 has to be refused before it can
  // match one of them.
  EXPECT_FALSE(LoadMap(-1, 0)) << "an empty slot holds no block";
  EXPECT_EQ(MapCell(0, 0, 0), Cell(100));
  EXPECT_EQ(MapCacheSlots[0].id, 0x0100);
  // The failed loads had slot 1 as their target. It must go back to -1, or a later request for the
  // damaged id would count as a hit.
  EXPECT_EQ(MapCacheSlots[1].id, -1);
}

// A chip set whose colour k (entry 16 + k) is (k, 2k, 255 - k), and whose chips hold the
// shade codes of the top of the palette.
tools::ChipSetData SampleChipSet() {
  tools::ChipSetData set;
  for (int k = 0; k < 80; ++k) {
    set.SetColour(16 + k, static_cast<uint8_t>(k), static_cast<uint8_t>(2 * k),
                  static_cast<uint8_t>(255 - k));
  }
  set.SetChip(1, tools::PlainChip(127));
  set.SetChip(2, tools::PlainChip(16));
  // Pixel 255 holds 125, which turns into shade code 13 on loading. One shade code among colours
  // then gives the last chip the class mixed.
  tools::ChipPixels mixed = tools::PlainChip(20);
  mixed[255] = 125;
  set.SetChip(2047, mixed);
  return set;
}

TEST_F(MapLoadersTest, AChipSetBringsItsColoursAndClassedChipsOnce) {
  entries_[kChipSetId] = SampleChipSet().Stored();
  Install();
  // The marker is set before the load, so a loader that writes whole palette entries instead of
  // the three colours would be caught.
  for (auto& entry : BasePalette) entry.flags = 0x5A;
  CurrentState.SetU32(GS::kMapChips, kChipSetId);
  StartLog();
  ASSERT_TRUE(LoadMapChip());
  for (int k = 0; k < 80; ++k) {
    SCOPED_TRACE(k);
    const platform::PaletteEntry expected{static_cast<uint8_t>(k), static_cast<uint8_t>(2 * k),
                                          static_cast<uint8_t>(255 - k), 0x5A};
    EXPECT_EQ(Of(BasePalette[16 + k]), Of(expected));
    EXPECT_EQ(BasePalette[16 + k].flags, 0x5A) << "the flags stay";
    EXPECT_EQ(Of(MapPaletteCopy[16 + k]), Of(expected));
  }
  // The saved and the base palette have to agree over their full length, not just in the 80
  // entries the chip set brings.
  EXPECT_EQ(std::memcmp(SavedPalette.data(), BasePalette.data(), sizeof BasePalette), 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(Of(WorkPalette[i]), Of(BasePalette[i])) << i;
  EXPECT_EQ(MapChipSet[1 * 256], 12) << "127 becomes the darkening code 12";
  EXPECT_EQ(MapChipSet[2047 * 256 + 255], 13) << "125 becomes the lightening code 13";
  const std::span<uint8_t> classes = ChipAttributes();
  EXPECT_EQ(classes[0], ChipClass::kOpaque);
  EXPECT_EQ(classes[1], ChipClass::kDarken);
  EXPECT_EQ(classes[2], ChipClass::kEmpty);
  EXPECT_EQ(classes[2047], ChipClass::kMixed);
  EXPECT_EQ(LoadedChipSet, kChipSetId);

  // LoadMapChip finds its set already loaded and returns without a trace. ReloadMapChip reads the
  // set regardless, which accounts for the second trace.
  ASSERT_TRUE(LoadMapChip());
  ASSERT_TRUE(ReloadMapChip());
  CloseDebugLog();
  EXPECT_EQ(Traces(), (std::vector<std::string>{"Ld MapChip:\n", "Ld MapChip:\n"}));
}

TEST_F(MapLoadersTest, ADamagedOrShortChipSetIsNotTakenForLoaded) {
  tools::Bytes damaged = SampleChipSet().Stored();
  damaged.resize(400);  // the chip stream cut short
  entries_[kChipSetId] = damaged;
  entries_[kChipSetId + 1] = tools::Bytes(319, 0);
  entries_[kChipSetId + 2] = {};
  Install();
  for (int32_t id : {kChipSetId, kChipSetId + 1, kChipSetId + 2, kChipSetId + 3}) {
    SCOPED_TRACE(id);
    // The marker differs from the ids under test, so the loader cannot take the set for loaded and
    // has to try the read.
    LoadedChipSet = 0x0999;
    CurrentState.SetU32(GS::kMapChips, id);
    EXPECT_FALSE(LoadMapChip());
    EXPECT_NE(LoadedChipSet, id);
  }
  // The last id of the loop has no entry in the archive, so the marker set just before that
  // attempt is still in place.
  EXPECT_EQ(LoadedChipSet, 0x0999) << "an entry that is not read changes nothing";
  CurrentState.SetU32(GS::kMapChips, kChipSetId);
  // Here the damaged stream has already written some chips when it fails. Keeping the former id
  // would pass those chips off as a complete set, hence -1.
  EXPECT_FALSE(LoadMapChip());
  EXPECT_EQ(LoadedChipSet, -1) << "chips half overwritten belong to no set";
}

// Four blocks, a fifth block, the chip set and a pattern table whose patterns 0..3 animate
// with period bytes 0, 1, 64 and 65.
class FixedMapTest : public MapLoadersTest {
 protected:
  // The base fixture must be set up first, since the entries and game state written here build on
  // it. Tests change entries_ or table_ further before they call Install; a changed table_ also
  // has to be stored in entries_ again.
  void SetUp() override {
    MapLoadersTest::SetUp();
    PutBlocks(5);
    entries_[kChipSetId] = SampleChipSet().Stored();
    const uint8_t periods[] = {0, 1, 64, 65};
    for (int p = 0; p < 4; ++p) {
      table_.patterns[p].flags = tools::kPatternAnimated;
      table_.patterns[p].period = periods[p];
    }
    table_.patterns[5].layers[0] = 1;
    entries_[kPatternId] = table_.Stored();
    CurrentState.SetU32(GS::kMapChips, kChipSetId);
    CurrentState.SetU32(GS::kMapPatterns, kPatternId);
    // The quadrant ids are 32-bit values side by side in the state, hence the step of four bytes.
    for (int q = 0; q < 4; ++q) CurrentState.SetU32(GS::kQuadrantBlocks + 4 * q, 0x0100 + q);
    CurrentState.SetU32(GS::kFifthBlock, 0x0104);
  }
  tools::PatternTableData table_;
};

TEST_F(FixedMapTest, LoadsChipsPatternsBlocksAndAttributesAndLaterOnlyTheBlocks) {
  // Replaces the block that goes to the lower left quadrant with one whose cells also carry
  // attribute 6.
  entries_[0x0102] = [] {
    tools::MapBlockData block;
    block.Fill(Cell(102, 6));
    return block.Stored();
  }();
  Install();
  StartLog();
  ASSERT_TRUE(LoadMapPat());
  for (int q = 0; q < 4; ++q) {
    // The mask keeps the chip number in the low 12 bits. Without it quadrant 2 would not compare
    // equal to 102, because its cells hold the attribute above those bits.
    EXPECT_EQ(MapCell(0, q % 2 * 160 + 5, q / 2 * 138 + 5) & 0xFFF, 100 + q) << "quadrant " << q;
  }
  EXPECT_EQ(MapCell(1, 0, 0), Cell(104)) << "the fifth block";
  // Plane 4 receives the attributes on their own: 6 below the lower left quadrant and 0 below its
  // right neighbour.
  EXPECT_EQ(MapCell(4, 0, 138), 6);
  EXPECT_EQ(MapCell(4, 160, 138), 0);
  EXPECT_EQ(PatternChips[5 * 256], 12) << "pattern 5 shows chip 1";
  const std::span<uint8_t> classes = ChipAttributes();
  EXPECT_EQ(classes[2047], ChipClass::kMixed);
  // Numbers from 2048 on are pattern composites. They are classed as mixed across the range,
  // without regard to their pixels: pattern 5 shows nothing but the darkening chip 1.
  for (int n : {2048, 2053, 3071}) EXPECT_EQ(classes[n], ChipClass::kMixed) << n;
  EXPECT_EQ(LoadedPatternId, kPatternId);

  ASSERT_TRUE(LoadMapPat());
  CloseDebugLog();
  std::vector<std::string> expected = {"Ld MapChip:\n", "Ld MapPat:\n"};
  // Each call loads five blocks, which makes ten block traces for two calls. Chips and patterns
  // leave one trace each, as their ids already match on the second call.
  expected.insert(expected.end(), 10, kMapTrace);
  EXPECT_EQ(Traces(), expected);
}

TEST_F(FixedMapTest, TheDoorUnderTheLeaderOpensOnceTheMapIsLoaded) {
  // Block 0x0101 goes to the upper right quadrant, which starts at x 160. The drawing begins at
  // cell (4, 8) of the block, so the door's left half in the third row lands on (164, 10), where
  // the leader stands.
  entries_[0x0101] = [] {
    tools::MapBlockData block;
    tools::DrawAscii(block, 4, 8, {"..", "..", "[]"},
                     {{'.', Cell(1)}, {'[', Cell(3018, 1)}, {']', Cell(3019, 1)}});
    return block.Stored();
  }();
  Install();
  CurrentState.SetI32(GS::kOriginX, 0);
  CurrentState.SetI32(GS::kOriginY, 0);
  CurrentState.SetI32(GS::Actor(0) + GS::kActorX, 164);
  CurrentState.SetI32(GS::Actor(0) + GS::kActorY, 10);
  ASSERT_TRUE(LoadMapPat());
  EXPECT_EQ(MapCell(0, 164, 10), 3012);
  EXPECT_EQ(MapCell(0, 165, 8), 3009);
  // The closed door had attribute 1 here. Opening has to come before the attributes are split off,
  // or plane 4 would keep blocking values of a door that is no longer shown.
  EXPECT_EQ(MapCell(4, 165, 10), 0) << "the attributes follow the opened door";
}

TEST_F(FixedMapTest, AnimatedPatternsStepEveryPeriodPlusOneFrames) {
  Install();
  ASSERT_TRUE(LoadMapPat());
  // Period byte b: a frame lasts (4 b mod 256) + 1 steps, and there are eight frames.
  const int steps_per_frame[] = {1, 5, 1, 5};
  EXPECT_EQ(MapAnime[4 * 4 + 1], 255) << "not animated";
  // Forty steps take the five-step patterns through eight frames, so the last rounds also see them
  // return to frame 0. The check comes before the advance, which makes step 0 the state right
  // after loading.
  for (int step = 0; step <= 41; ++step) {
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(MapAnime[4 * p], step / steps_per_frame[p] % 8)
          << "pattern " << p << " step " << step;
    }
    AdvanceChipAnim();
  }
}

TEST_F(FixedMapTest, ADamagedPatternTableIsReadAgainNextTime) {
  entries_[kPatternId] = {0x05, 0x00, 0x01, 'a', 0x80};
  Install();
  // An id other than the wanted one forces a read and also shows that the -1 below comes from the
  // failure.
  LoadedPatternId = kPatternId + 1;
  StartLog();
  // A damaged table does not fail the map as a whole. The id of -1 is what makes the second call
  // read the table again and leave a second trace.
  EXPECT_TRUE(LoadMapPat());
  EXPECT_EQ(LoadedPatternId, -1);
  EXPECT_TRUE(LoadMapPat());
  CloseDebugLog();
  EXPECT_EQ(Traces({"Ld MapPat"}), std::vector<std::string>(2, "Ld MapPat:\n"));
}

TEST_F(FixedMapTest, APatternTableThatBreaksOffLeavesNoUncheckedLayers) {
  // Layers and frames naming chips past the map in the first records, and the stream's last
  // bytes cut off: its first blocks decode before the damage is found.
  table_.patterns[0].layers = {4000, 3072, 4095};
  table_.patterns[1] = {.flags = tools::kPatternAnimated, .frames = {3500, 4095}};
  tools::Bytes stored = table_.Stored();
  stored.resize(stored.size() - 2);
  entries_[kPatternId] = stored;
  Install();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(LoadMapPat());
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(LoadedPatternId, -1);
  for (int p : {0, 1}) {
    for (int layer = 0; layer < kPatternLayers; ++layer) EXPECT_EQ(PatternLayer(p, layer), 0);
    for (int frame = 0; frame < kPatternFrames; ++frame) EXPECT_EQ(PatternFrame(p, frame), 0);
    // The flags must be gone as well: pattern 1 was stored as animated, and its frames named chips
    // past the end.
    EXPECT_EQ(PatternFlags(p), 0);
  }
}

TEST_F(MapLoadersTest, AWorldBlockMapTakesTheNeighboursThatShareItsChipsAndPatterns) {
  // Home (10, 20); the right and lower-right neighbours share its chips and patterns, the lower
  // one has other chips.
  const auto record = [](uint16_t block, uint16_t chips) {
    return tools::WorldBlockRecord{
        .block = block, .chips = chips, .patterns = kPatternId, .map = 0x3000};
  };
  world_.At(10, 20) = record(0x0100, kChipSetId);
  world_.At(11, 20) = record(0x0101, kChipSetId);
  world_.At(10, 21) = record(0x0102, kChipSetId + 1);
  world_.At(11, 21) = record(0x0103, kChipSetId);
  PutBlocks(5);
  entries_[kChipSetId] = SampleChipSet().Stored();
  entries_[kPatternId] = tools::PatternTableData().Stored();
  Install();
  CurrentState.SetU32(GS::kQuadrantBlocks, kEmptyBlockId);
  // Quadrant 2 gets an id and a marker cell of its own. Both must survive, since the lower
  // neighbour's chip set differs and its block may not be drawn with the home block's chips.
  CurrentState.SetU32(GS::kQuadrantBlocks + 8, 0x0777);
  SetMapCell(0, 0, 138, Cell(777));
  CurrentState.SetI32(GS::kBlockX, 10);
  CurrentState.SetI32(GS::kBlockY, 20);
  CurrentState.SetI32(GS::kCameraX, 10 * 160 + 20);
  CurrentState.SetI32(GS::kCameraY, 20 * 138 + 20);
  CurrentState.SetU32(GS::kMapNumber, 0x3000);
  CurrentState.SetU32(GS::kFifthBlock, 0x0104);
  ASSERT_TRUE(LoadMapPat());

  EXPECT_EQ(CurrentState.U32(GS::kMapChips), static_cast<uint32_t>(kChipSetId));
  EXPECT_EQ(CurrentState.U32(GS::kMapPatterns), static_cast<uint32_t>(kPatternId));
  const uint32_t ids[] = {0x0100, 0x0101, 0x0777, 0x0103};
  const uint16_t cells[] = {Cell(100), Cell(101), Cell(777), Cell(103)};
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(CurrentState.U32(GS::kQuadrantBlocks + 4 * q), ids[q]);
    EXPECT_EQ(MapCell(0, q % 2 * 160, q / 2 * 138), cells[q]);
  }
  EXPECT_EQ(MapCell(1, 0, 0), Cell(104));
  // The window was recomputed: the right neighbour joins, the lower one does not.
  EXPECT_EQ(CurrentState.I32(GS::kScrollRight), 1600 + 284);
  EXPECT_EQ(CurrentState.I32(GS::kScrollBottom), 2760 + 116);
  EXPECT_EQ(LoadedChipSet, kChipSetId);
}

}  // namespace
}  // namespace zr3
