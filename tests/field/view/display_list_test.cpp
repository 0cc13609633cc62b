#include "field/view/display_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/color_tables.h"
#include "engine/work_areas.h"
#include "field/map/map_blocks.h"
#include "field/map/map_chips.h"
#include "field/view/cell_composition.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/saved_globals.h"
#include "tools/map_builder.h"
#include "tools/sprite_builder.h"

namespace zr3 {
namespace {

using GS = GameState;
using tools::ChipPixels;
using tools::SpritePatternData;

constexpr int kCameraX = 20;
constexpr int kCameraY = 10;
constexpr int kViewWidth = kRingColumns * 16;
constexpr int kViewHeight = kRingRows * 16;

// The character's figure: two tiles wide, three high, tiles 0..5 of chip-bank unit 10, drawn as
// pattern 41 (sprite base 40 + pattern word 1).
constexpr int kFigureUnit = 10;
constexpr int kFigurePattern = 41;
// Shadow (size class 2) and battle marker (size 0x29: row 9, column 2, entry 37) in bank 640.
constexpr int kShadowSize = 2;
constexpr int kMarkerSize = 0x29;
constexpr int kShadowPattern = 1408 + kShadowSize;
constexpr int kMarkerPattern = 1424 + 37;
constexpr int kShadowUnit = 640;

// Map chips: 1..8 plain ground, 9 grass, 10 a trunk, 11 a crown, 12..15 four column bands.
constexpr uint16_t kGrass = 9, kTrunk = 10, kCrown = 11, kBand = 12;
constexpr int kTree = 0;       // pattern: grass, trunk on layer 1, crown on layer 3
constexpr int kBandsTree = 1;  // pattern: grass, the four bands (pattern 2, split) on layer 1
constexpr int kBands = 2;

int ChipOfTile(int unit, int tile) {
  return (unit + 224) * 16 + tile;
}

ChipPixels MakeChip(auto pixel_at) {
  ChipPixels c;
  for (int i = 0; i < 256; ++i) c[i] = static_cast<uint8_t>(pixel_at(i % 16, i / 16));
  return c;
}

const ChipPixels kTrunkChip = MakeChip([](int x, int) { return x >= 6 && x <= 9 ? 60 : 16; });
const ChipPixels kCrownChip = MakeChip([](int, int y) { return y >= 2 && y <= 9 ? 70 : 16; });
ChipPixels GroundChip(int n) {
  return MakeChip([n](int x, int y) { return 17 + n + (x + 2 * y) % 5; });
}
ChipPixels BandChip(int k) {
  return MakeChip([k](int x, int) { return x / 4 == k ? 80 + k : 16; });
}
// Figure tile t: colours 200 + 8t .. 203 + 8t with holes along diagonals.
ChipPixels FigureChip(int t) {
  return MakeChip([t](int x, int y) { return (x + y) % 5 == 0 ? 16 : 200 + 8 * t + x % 4; });
}
// The shadow: darkening code 12 in the lowest six rows.
const ChipPixels kShadowChip = MakeChip([](int, int y) { return y >= 10 ? 12 : 16; });
const ChipPixels kMarkerChip = MakeChip([](int, int y) { return y >= 12 ? 250 : 16; });

// The view as the layer shows it, in pixels, view cell (0, 0) at the top left.
struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kViewWidth * kViewHeight, 0);

  uint8_t& At(int x, int y) { return pixels[size_t(y) * kViewWidth + x]; }
  // A chip's pixels other than 16 at view pixel (x, y), through BlendTable when blending.
  void Paint(const ChipPixels& chip, int64_t x, int64_t y, bool blend = false) {
    for (int i = 0; i < 256; ++i) {
      const int64_t px = x + i % 16, py = y + i / 16;
      if (chip[i] == 16 || px < 0 || py < 0 || px >= kViewWidth || py >= kViewHeight) continue;
      uint8_t& under = At(static_cast<int>(px), static_cast<int>(py));
      under = blend ? BlendTable[chip[i] * 256 + under] : chip[i];
    }
  }
};

struct Actor {
  int64_t x, y, z;  // fine position and height
  uint32_t flags = 0;
  uint32_t variant = 0;
  uint32_t size = kShadowSize;
  int64_t pattern = kFigurePattern;
  int64_t unit = kFigureUnit;
};

class DisplayListTest : public testing::Test {
  SavedEngineGlobals saved_engine_;
  SavedGlobal<GameState> saved_state_{CurrentState};

 protected:
  void SetUp() override {
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    detail::ForgetMapFaults();
    CurrentState = GameState();
    ResetBlendTable();
    for (int p = 0; p < 256; ++p) BlendTable[12 * 256 + p] = static_cast<uint8_t>(p + 100);
    for (int n = 1; n <= 8; ++n) SetChip(n, GroundChip(n));
    SetChip(kGrass, GroundChip(9));
    SetChip(kTrunk, kTrunkChip);
    SetChip(kCrown, kCrownChip);
    for (int k = 0; k < 4; ++k) SetChip(kBand + k, BandChip(k));
    for (int t = 0; t < 6; ++t) SetChip(ChipOfTile(kFigureUnit, t), FigureChip(t));
    SetChip(ChipOfTile(kShadowUnit, 0), kShadowChip);
    SetChip(ChipOfTile(kShadowUnit, 1), kShadowChip);
    SetChip(ChipOfTile(kShadowUnit, 2), kMarkerChip);
    SetChip(ChipOfTile(kShadowUnit, 3), kMarkerChip);
    ClassifyChips(0, int(kChipCount));

    for (int y = 0; y < kFieldMapHeight; ++y) {
      for (int x = 0; x < kFieldMapWidth; ++x) {
        SetMapCell(0, x, y, static_cast<uint16_t>((1 + (7 * x + 3 * y) % 8) | 0x3000));
      }
    }
    patterns_.patterns[kTree].layers = {kGrass, kTrunk, 0, kCrown};
    patterns_.patterns[kBandsTree].layers = {kGrass, tools::PatternCell(kBands)};
    patterns_.patterns[kBands].layers = {kBand, kBand + 1, kBand + 2, kBand + 3};
    patterns_.patterns[kBands].flags = tools::kPatternSplit;
    InstallPatterns();

    SpritePatternData figure;
    figure.Fill(2, 3, 0);
    InstallSheetPattern(kFigurePattern, figure);
    SpritePatternData shadow;
    shadow.Fill(2, 1, 0);
    InstallSheetPattern(kShadowPattern, shadow);
    SpritePatternData marker;
    marker.Fill(2, 1, 2);
    InstallSheetPattern(kMarkerPattern, marker);

    // The camera arrives one cell at a time, so the ring origin is (3, 2).
    ResetDispWork();
    for (int step = 0; step <= 3; ++step) {
      SetCamera(kCameraX - 3 + step, kCameraY - 2 + std::min(step, 2));
      UpdateMainLayerCells();
    }
  }
  void TearDown() override { FreeWorkAreas(); }

  void SetChip(int n, const ChipPixels& pixels) {
    std::memcpy(Chip + size_t(n) * kChipBytes, pixels.data(), kChipBytes);
  }
  void InstallPatterns() {
    const tools::Bytes raw = patterns_.Raw();
    std::memcpy(MapPat, raw.data(), raw.size());
    for (int pass = 0; pass < 3; ++pass) ComposePatternChips();
    std::fill_n(ChipAttributes().begin() + kFirstPatternCell, kPatternCount, ChipClass::kMixed);
  }
  static void InstallSheetPattern(int pattern, const SpritePatternData& data) {
    std::vector<SpritePatternData> slot(4);
    slot[pattern % 4] = data;
    StoreCharPat(pattern / 4, 1, tools::SpritePatternsRaw(slot).data());
  }
  static void SetCamera(int x, int y) {
    CurrentState.SetI32(GS::kCameraX, x);
    CurrentState.SetI32(GS::kCameraY, y);
  }
  static void FillCells(int x0, int y0, int x1, int y1, uint16_t cell) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) SetMapCell(0, x, y, cell);
    }
  }
  static void PlaceActor(int k, const Actor& a) {
    const size_t base = GS::Actor(k);
    CurrentState.SetI32(base + GS::kActorFineX, static_cast<int32_t>(a.x));
    CurrentState.SetI32(base + GS::kActorFineY, static_cast<int32_t>(a.y));
    CurrentState.SetI32(base + GS::kActorFineZ, static_cast<int32_t>(a.z));
    CurrentState.SetI32(base + GS::kActorSpriteBase, static_cast<int32_t>(a.pattern - 1));
    CurrentState.SetI32(base + GS::kActorPattern, 1);
    CurrentState.SetI32(base + GS::kActorTileBank, static_cast<int32_t>(a.unit));
    CurrentState.SetU32(base + GS::kActorDrawVariant, a.variant);
    CurrentState.SetU32(base + GS::kActorSizeClass, a.size);
    CurrentState.SetU32(base + GS::kActorFlags, a.flags);
    CurrentState.SetI32(GS::kActorCount, std::max(CurrentState.I32(GS::kActorCount), k + 1));
  }
  static void DrawFrame(bool battle = false) {
    StartDisplayList();
    UpdateMainLayerCells();
    if (battle) {
      BuildBattleDisplayList();
    } else {
      BuildFieldDisplayList();
    }
    ComposeBuckets();
  }

  // The chip the layer renderer copies for view cell (dx, dy).
  static uint32_t DrawnChip(int dx, int dy) {
    const uint16_t v = DispCell(DispTable::MainCells, RingPosition(kMainLayer, dx, dy));
    if (v < kFirstScratchChip) return v;
    const uint32_t c = CellChip[v - kFirstScratchChip];
    return c != 0 ? c : v;
  }

  // Every view cell compared with the picture; the first few that differ are named.
  static ::testing::AssertionResult ShowsPicture(Picture& expected) {
    std::ostringstream wrong;
    int count = 0;
    for (int dy = 0; dy < kRingRows; ++dy) {
      for (int dx = 0; dx < kRingColumns; ++dx) {
        const uint8_t* drawn = Chip + size_t(DrawnChip(dx, dy)) * kChipBytes;
        for (int i = 0; i < 256; ++i) {
          if (drawn[i] == expected.At(16 * dx + i % 16, 16 * dy + i / 16)) continue;
          if (++count <= 4) {
            wrong << " cell (" << dx << ", " << dy << ") pixel (" << i % 16 << ", " << i / 16
                  << "): " << int(drawn[i]) << " for "
                  << int(expected.At(16 * dx + i % 16, 16 * dy + i / 16)) << ";";
          }
          break;
        }
      }
    }
    if (count == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " cells differ:" << wrong.str();
  }

  // The map as it stands: each cell's ground chip, and the pieces above the ground of pattern
  // cells whose base line lies above (behind) or below (in front of) the line foot.
  void PaintMap(Picture& p, int64_t foot, bool in_front) const {
    for (int dy = 0; dy < kRingRows; ++dy) {
      for (int dx = 0; dx < kRingColumns; ++dx) {
        const int wy = kCameraY + dy;
        const uint16_t v = MapCell(0, kCameraX + dx, wy) & 0xFFF;
        if (v < 2048) {
          if (!in_front) p.Paint(ChipAt(v), 16 * dx, 16 * dy);
          continue;
        }
        for (const auto& [chip, base] : Pieces(v - 2048, wy)) {
          const bool front = base != kGroundBase && base > foot;
          if (front == in_front) p.Paint(ChipAt(chip), 16 * dx, 16 * dy);
        }
      }
    }
  }
  // A figure of the sheet pattern with its tiles' chips in bank unit, at fine (x, g).
  static void PaintSprite(Picture& p, const SpritePatternData& figure, int unit, int64_t x,
                          int64_t g, bool blend = false) {
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        const uint16_t tile = figure.tiles[r * 8 + c];
        if (tile == tools::kEmptyTile) continue;
        p.Paint(ChipAt(ChipOfTile(unit, tile)), x - 48 + 16 * c - 16 * kCameraX,
                g - 112 + 16 * r - 16 * kCameraY, blend);
      }
    }
  }
  // The nodes of the bucket of view cell (dx, dy) of a layer, bottom first; none without one.
  static std::vector<DisplayNode> BucketNodes(int layer, int dx, int dy) {
    const uint16_t v = DispCell(CellsOf(layer), RingPosition(layer, dx, dy));
    std::vector<DisplayNode> nodes;
    if (v < kFirstScratchChip) return nodes;
    for (int32_t n = DisplayNodes()[BucketHeads[v - kFirstScratchChip]].next; n != kNoNode;
         n = DisplayNodes()[n].next) {
      nodes.push_back(DisplayNodes()[n]);
    }
    return nodes;
  }
  static SpritePatternData Figure(int columns, int rows, uint16_t first) {
    SpritePatternData f;
    f.Fill(columns, rows, first);
    return f;
  }

  static ChipPixels ChipAt(int n) {
    ChipPixels c;
    std::memcpy(c.data(), Chip + size_t(n) * kChipBytes, kChipBytes);
    return c;
  }

  static constexpr int64_t kGroundBase = -1;
  // The pieces of pattern p in cell row wy, bottom first, with their base lines: the ground,
  // then each layer 16 lower per layer; a split pattern's four layers 12, 8, 4 and 0 above it.
  std::vector<std::pair<int, int64_t>> Pieces(int p, int wy) const {
    std::vector<std::pair<int, int64_t>> pieces;
    const auto& layers = patterns_.patterns[p].layers;
    for (int i = 0; i < 14; ++i) {
      const uint16_t e = layers[i];
      if (e == 0) continue;
      const int64_t base = i == 0 ? kGroundBase : 16 * wy + 16 * i;
      if (e >= 2048 && (patterns_.patterns[e - 2048].flags & tools::kPatternSplit)) {
        for (int k = 0; k < 4; ++k) {
          pieces.emplace_back(patterns_.patterns[e - 2048].layers[k], base - 12 + 4 * k);
        }
      } else {
        pieces.emplace_back(e, base);
      }
    }
    return pieces;
  }

  tools::PatternTableData patterns_;
};

struct Offsets {
  int fx, fy;
};
constexpr Offsets kOffsets[] = {{0, 0}, {8, 0}, {0, 8}, {8, 8}, {3, 13}};

TEST_F(DisplayListTest, ACharacterOverPlainChipsShowsItsTilesWhereverTheyFall) {
  for (const Offsets o : kOffsets) {
    SCOPED_TRACE(testing::Message() << "fine x " << o.fx << ", y " << o.fy);
    const Actor a = {.x = 16 * 26 + o.fx, .y = 16 * 18 + o.fy, .z = 0};
    PlaceActor(0, a);
    DrawFrame();
    Picture expected;
    PaintMap(expected, 0, false);
    PaintSprite(expected, Figure(2, 3, 0), kFigureUnit, a.x, a.y);
    EXPECT_TRUE(ShowsPicture(expected));
  }
}

TEST_F(DisplayListTest, ACharacterAmongPatternPiecesIsCoveredOnlyByThoseBelowItsFoot) {
  FillCells(25, 15, 28, 19, tools::PatternCell(kTree));
  // Raised by 4 or sunk by 20, so that no base line meets the foot; sunk, its lowest tiles
  // fall on cells whose ground lies below its foot, and the ground still stays below it.
  const std::pair<bool, int> kinds[] = {{false, 4}, {false, -20}, {true, 4}};
  for (const auto& [on_top, z] : kinds) {
    for (const Offsets o : kOffsets) {
      SCOPED_TRACE(testing::Message() << "fine x " << o.fx << ", y " << o.fy << ", height " << z
                                      << (on_top ? ", on top" : ""));
      const Actor a = {
          .x = 16 * 26 + o.fx, .y = 16 * 18 + o.fy + z, .z = z, .flags = on_top ? 0x40u : 0u};
      PlaceActor(0, a);
      DrawFrame();
      const int64_t foot = on_top ? INT64_MAX : a.y + 16;
      Picture expected;
      PaintMap(expected, foot, false);
      PaintSprite(expected, Figure(2, 3, 0), kFigureUnit, a.x, a.y - a.z);
      PaintMap(expected, foot, true);
      EXPECT_TRUE(ShowsPicture(expected));
    }
  }
}

TEST_F(DisplayListTest, TheFourPiecesOfASplitLayerSortAroundTheFoot) {
  FillCells(24, 16, 29, 20, tools::PatternCell(kBandsTree));
  // Bands 0 and 1 have their base lines 4 and 8 below the cell row's top (plus 16 for layer
  // 1), bands 2 and 3 at 12 and 16: a foot at 10 lies between them.
  for (const int fx : {0, 8}) {
    SCOPED_TRACE(testing::Message() << "fine x " << fx);
    const Actor a = {.x = 16 * 26 + fx, .y = 16 * 18 + 10, .z = 0};
    PlaceActor(0, a);
    DrawFrame();
    Picture expected;
    PaintMap(expected, a.y + 16, false);
    PaintSprite(expected, Figure(2, 3, 0), kFigureUnit, a.x, a.y);
    PaintMap(expected, a.y + 16, true);
    EXPECT_TRUE(ShowsPicture(expected));
  }
}

TEST_F(DisplayListTest, AShadowLiesOnTheGroundBelowItsCharacterAndDarkensIt) {
  for (const int z : {0, 20}) {
    for (const Offsets o : kOffsets) {
      SCOPED_TRACE(testing::Message() << "fine x " << o.fx << ", y " << o.fy << ", height " << z);
      const Actor a = {.x = 16 * 26 + o.fx, .y = 16 * 18 + o.fy, .z = z, .flags = 0x01};
      PlaceActor(0, a);
      DrawFrame();
      Picture expected;
      PaintMap(expected, 0, false);
      PaintSprite(expected, Figure(2, 1, 0), kShadowUnit, a.x, a.y, true);
      PaintSprite(expected, Figure(2, 3, 0), kFigureUnit, a.x, a.y - z);
      EXPECT_TRUE(ShowsPicture(expected));
    }
  }
}

TEST_F(DisplayListTest, ABattleFootprintMarkerIsDrawnAboveEverythingInItsCells) {
  FillCells(25, 15, 28, 19, tools::PatternCell(kTree));
  for (const Offsets o : kOffsets) {
    SCOPED_TRACE(testing::Message() << "fine x " << o.fx << ", y " << o.fy);
    const Actor a = {.x = 16 * 26 + o.fx,
                     .y = 16 * 18 + o.fy + 4,
                     .z = 4,
                     .variant = 0x8000,
                     .size = kMarkerSize};
    PlaceActor(0, a);
    DrawFrame(true);
    const int64_t foot = a.y + 16;
    Picture expected;
    PaintMap(expected, foot, false);
    PaintSprite(expected, Figure(2, 3, 0), kFigureUnit, a.x, a.y - a.z);
    PaintMap(expected, foot, true);
    PaintSprite(expected, Figure(2, 1, 2), kShadowUnit, a.x, a.y - a.z);
    EXPECT_TRUE(ShowsPicture(expected));
  }
}

// One-tile patterns: tile 0 (pattern 45) and tile 1 (pattern 46) at the grid's bottom right, so
// that the tile stands in the character's column + 4 and its row.
constexpr int kTilePattern = 45;
SpritePatternData OneTile(uint16_t tile) {
  SpritePatternData one;
  one.Set(7, 7, tile);
  return one;
}
void InstallOneTilePatterns() {
  std::vector<SpritePatternData> slot = {{}, OneTile(0), OneTile(1), {}};
  StoreCharPat(kTilePattern / 4, 1, tools::SpritePatternsRaw(slot).data());
}

struct NodeCase {
  int fx, fy;
  struct Part {
    int dx, dy;
    int height;
    uint8_t clip[4];
  };
  std::vector<Part> parts;  // in the order they are placed
  uint32_t split;
};

TEST_F(DisplayListTest, EachTilePartCarriesItsCellClipAndSortKeys) {
  InstallOneTilePatterns();
  const NodeCase cases[] = {
      {0, 0, {{6, 5, 1, {0, 0, 0, 0}}}, 0},
      {0, 5, {{6, 5, 17, {0, 0, 0, 5}}, {6, 6, 1, {0, 11, 0, 0}}}, 1},
      {3, 0, {{6, 5, 1, {0, 0, 3, 0}}, {7, 5, 1, {13, 0, 0, 0}}}, 2},
      {3,
       5,
       {{6, 5, 17, {0, 0, 3, 5}},
        {6, 6, 1, {0, 11, 3, 0}},
        {7, 6, 1, {13, 11, 0, 0}},
        {7, 5, 17, {13, 0, 0, 5}}},
       3},
  };
  for (const bool on_top : {false, true}) {
    for (const NodeCase& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << "fine x " << c.fx << ", y " << c.fy << (on_top ? ", on top" : ""));
      // Cell (26, 15) is view cell (6, 5).
      const Actor a = {.x = 16 * 22 + c.fx,
                       .y = 16 * 15 + c.fy,
                       .z = 0,
                       .flags = on_top ? 0x40u : 0u,
                       .variant = 0x4005,
                       .pattern = kTilePattern};
      PlaceActor(0, a);
      DrawFrame();
      EXPECT_EQ(NodeCount, 3 * static_cast<int>(c.parts.size())) << "a head, ground, the part";
      for (const NodeCase::Part& part : c.parts) {
        SCOPED_TRACE(testing::Message() << "cell " << part.dx << ", " << part.dy);
        const std::vector<DisplayNode> nodes = BucketNodes(kMainLayer, part.dx, part.dy);
        ASSERT_EQ(nodes.size(), 2u);
        const DisplayNode& ground = nodes[0];
        EXPECT_EQ(ground.chip, MapCell(0, kCameraX + part.dx, kCameraY + part.dy) & 0xFFF);
        EXPECT_EQ(ground.depth, 16 * (kCameraY + part.dy)) << "the cell's top";
        EXPECT_EQ(ground.height, 0);
        EXPECT_EQ(ground.effect | ground.placement, 0u);
        const DisplayNode& tile = nodes[1];
        EXPECT_EQ(tile.chip, uint32_t(ChipOfTile(kFigureUnit, 0)));
        EXPECT_EQ(tile.depth, a.y + 16 + (on_top ? 1024 : 0));
        EXPECT_EQ(tile.height, part.height);
        EXPECT_EQ(tile.effect, 0x4005u);
        EXPECT_EQ(tile.placement, c.split | (on_top ? 0x400u : 0u));
        EXPECT_EQ(std::vector<uint8_t>(tile.clip, tile.clip + 4),
                  std::vector<uint8_t>(part.clip, part.clip + 4));
      }
    }
  }
}

// The camera cell is (20, 10) and the view 37 x 23 cells. The grid's bottom-right tile stands in
// column x / 16 + 4 and row (y - z) / 16 (a shadow's in row y / 16), its top-left one 7 columns
// left and 7 rows up; at a sub-cell offset of 8 a tile reaches half into the next cell. Each
// character stands as far out as it can with a tile still in the view; a shadow whose own column
// lies left of the view is left out, even where half of it would show.
TEST_F(DisplayListTest, SpritesAndShadowsAtTheViewsEdgesKeepEveryTileThatShows) {
  constexpr int kCorners = 48;
  constexpr int kNoFigure = 49;
  constexpr uint32_t kCornersShadow = 5;
  SpritePatternData corners;
  corners.Set(0, 0, 0);
  corners.Set(7, 0, 1);
  corners.Set(0, 7, 2);
  corners.Set(7, 7, 3);
  InstallSheetPattern(kCorners, corners);
  SpritePatternData shadow;
  for (const int row : {0, 7}) {
    shadow.Set(0, row, 0);
    shadow.Set(7, row, 1);
  }
  InstallSheetPattern(1408 + kCornersShadow, shadow);
  auto figure = [](int64_t x, int64_t y, int64_t z) {
    return Actor{.x = x, .y = y, .z = z, .pattern = kCorners};
  };
  auto shadow_only = [](int64_t x, int64_t y) {
    return Actor{
        .x = x, .y = y, .z = 0, .flags = 0x01, .size = kCornersShadow, .pattern = kNoFigure};
  };
  struct Case {
    const char* what;
    Actor actor;
    bool drawn;
  };
  const Case cases[] = {
      {"sprite: right halves in view column 0", figure(16 * 15 + 8, 16 * 20, 0), true},
      {"sprite: lower halves in view row 0", figure(16 * 26, 16 * 9 + 8, 0), true},
      {"sprite: left column in view column 36", figure(16 * 59, 16 * 20, 0), true},
      {"sprite, raised 40: top row in view row 22", figure(16 * 26, 16 * 39 + 40, 40), true},
      {"shadow: right column in view column 0", shadow_only(16 * 16, 16 * 20), true},
      {"shadow: its column left of the view", shadow_only(16 * 15 + 8, 16 * 20), false},
      {"shadow: lower halves in view row 0", shadow_only(16 * 26, 16 * 9 + 8), true},
      {"shadow: left column in view column 36", shadow_only(16 * 59, 16 * 20), true},
      {"shadow: top row in view row 22", shadow_only(16 * 26, 16 * 39), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaceActor(0, c.actor);
    DrawFrame();
    EXPECT_EQ(NodeCount > 0, c.drawn);
    Picture expected;
    PaintMap(expected, 0, false);
    if (c.drawn && c.actor.flags == 0x01) {
      PaintSprite(expected, shadow, kShadowUnit, c.actor.x, c.actor.y, true);
    } else if (c.drawn) {
      PaintSprite(expected, corners, kFigureUnit, c.actor.x, c.actor.y - c.actor.z);
    }
    EXPECT_TRUE(ShowsPicture(expected));
  }
}

TEST_F(DisplayListTest, TwoCharactersOnOnePlainChipAreOneCachedStackFromTheSecondFrameOn) {
  InstallOneTilePatterns();
  PlaceActor(0, {.x = 16 * 22, .y = 16 * 15, .z = 0, .pattern = kTilePattern});
  PlaceActor(1, {.x = 16 * 22, .y = 16 * 15, .z = 0, .pattern = kTilePattern + 1});
  DrawFrame();
  const std::vector<DisplayNode> nodes = BucketNodes(kMainLayer, 6, 5);
  ASSERT_EQ(nodes.size(), 3u);
  // Equal keys: the one added later lies below, so the first character is drawn over the second.
  EXPECT_EQ(nodes[1].chip, uint32_t(ChipOfTile(kFigureUnit, 1)));
  EXPECT_EQ(nodes[2].chip, uint32_t(ChipOfTile(kFigureUnit, 0)));
  const uint16_t v = DispCell(DispTable::MainCells, RingPosition(kMainLayer, 6, 5));
  const uint32_t chip = CellChip[v - kFirstScratchChip];
  EXPECT_EQ(chip, kFirstCompositeChip);
  EXPECT_EQ(CompositeChipCount(), 1);

  DrawFrame();
  EXPECT_EQ(CellChip[v - kFirstScratchChip], chip);
  EXPECT_EQ(CompositeChipCount(), 1) << "served from the cache";
  EXPECT_EQ(CompositeProbeCount(), 1u);
  Picture expected;
  PaintMap(expected, 0, false);
  PaintSprite(expected, OneTile(1), kFigureUnit, 16 * 22, 16 * 15);
  PaintSprite(expected, OneTile(0), kFigureUnit, 16 * 22, 16 * 15);
  EXPECT_TRUE(ShowsPicture(expected));
}

TEST_F(DisplayListTest, WhoIsDrawnFollowsTheFlagsAndTheListsOrder) {
  InstallOneTilePatterns();
  // Hidden or disabled characters, and their shadows, are not drawn.
  for (const uint32_t flags : {0x02u, 0x80u, 0x03u, 0x81u, 0x1002u}) {
    PlaceActor(0, {.x = 16 * 22, .y = 16 * 15, .z = 0, .flags = flags, .pattern = kTilePattern});
    DrawFrame();
    EXPECT_EQ(NodeCount, 0) << "flags " << flags;
  }
  // In battle the first pass comes first and so lies above at equal keys; in the field the
  // lower actor number does.
  PlaceActor(0, {.x = 16 * 22, .y = 16 * 15, .z = 0, .pattern = kTilePattern});
  PlaceActor(1, {.x = 16 * 22, .y = 16 * 15, .z = 0, .flags = 0x400, .pattern = kTilePattern + 1});
  DrawFrame(true);
  std::vector<DisplayNode> nodes = BucketNodes(kMainLayer, 6, 5);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[2].chip, uint32_t(ChipOfTile(kFigureUnit, 1)));
  DrawFrame();
  nodes = BucketNodes(kMainLayer, 6, 5);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[2].chip, uint32_t(ChipOfTile(kFigureUnit, 0)));
}

TEST_F(DisplayListTest, SecondLayerCharactersGoToTheSecondLayerAndNeverIntoAnOldBucket) {
  InstallOneTilePatterns();
  CurrentState.SetI32(GS::kLayerFineX, 16 * 3 + 5);
  CurrentState.SetI32(GS::kLayerFineY, 16 * 2);
  SetMapCell(2, 26, 15, 7);
  // Cell (26, 15) of the world is view cell (23, 13) of the second layer (its camera is (3, 2))
  // and view cell (6, 5) of the main layer.
  PlaceActor(0, {.x = 16 * 22, .y = 16 * 15, .z = 0, .flags = 0x1000, .pattern = kTilePattern});
  std::vector<DisplayNode> nodes;
  for (const bool battle : {false, true}) {
    SCOPED_TRACE(battle ? "battle" : "field");
    StartDisplayList();
    UpdateMainLayerCells();
    UpdateSecondLayerCells();
    if (battle) {
      BuildBattleDisplayList();
    } else {
      BuildFieldDisplayList();
    }
    nodes = BucketNodes(kSecondLayer, 23, 13);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].chip, 7u);
    EXPECT_TRUE(BucketNodes(kMainLayer, 6, 5).empty()) << "nothing on the main layer";
    EXPECT_EQ(NodeCount, 3);
  }

  // Next frame the second layer is not refreshed: its cell still names bucket 0, which now
  // belongs to a main-layer cell.
  PlaceActor(1, {.x = 16 * 22, .y = 16 * 15, .z = 0, .pattern = kTilePattern + 1});
  StartDisplayList();
  UpdateMainLayerCells();
  BuildFieldDisplayList();
  nodes = BucketNodes(kMainLayer, 6, 5);
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[1].chip, uint32_t(ChipOfTile(kFigureUnit, 1)));
  EXPECT_EQ(NodeCount, 3);
}

TEST_F(DisplayListTest, SpritesNamingPatternsTilesOrMarkersOutsideTheirTablesAreLeftOut) {
  InstallOneTilePatterns();
  struct Case {
    const char* what;
    Actor actor;
    bool battle;
    bool drawn;
  };
  const Actor at = {.x = 16 * 22, .y = 16 * 15, .z = 0};
  auto with = [&](auto change) {
    Actor a = at;
    change(a);
    return a;
  };
  const Case cases[] = {
      {"the last pattern", with([](Actor& a) { a.pattern = 1919; }), false, true},
      {"past the last pattern", with([](Actor& a) { a.pattern = 1920; }), false, false},
      {"a negative pattern", with([](Actor& a) { a.pattern = -1; }), false, false},
      {"the last chip", with([](Actor& a) { a.pattern = kTilePattern, a.unit = 831; }), false,
       true},
      {"past the last chip", with([](Actor& a) { a.pattern = kTilePattern, a.unit = 832; }), false,
       false},
      {"a negative chip", with([](Actor& a) { a.pattern = kTilePattern, a.unit = -225; }), false,
       false},
      {"marker row 9, column 7", with([](Actor& a) { a.variant = 0x8000, a.size = 0x79; }), true,
       true},
      {"marker row 10", with([](Actor& a) { a.variant = 0x8000, a.size = 0x0A; }), true, false},
      {"marker column 8", with([](Actor& a) { a.variant = 0x8000, a.size = 0x89; }), true, false},
  };
  // The last pattern and the marker's pattern hold a tile; the last chip is tile 0 of unit 831.
  InstallSheetPattern(1919, OneTile(0));
  InstallSheetPattern(1424 + 39, OneTile(2));
  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    // Markers alone: the character itself is hidden from the sprite passes by its pattern.
    Actor a = c.actor;
    if (c.battle) a.pattern = 1920;
    PlaceActor(0, a);
    DrawFrame(c.battle);
    EXPECT_EQ(NodeCount > 0, c.drawn) << c.what;
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "zr3: display list: a field character names a sprite pattern, tile or marker outside "
            "the sprite area; those tiles are not drawn\n");
}

TEST_F(DisplayListTest, AFrameKeepsTo512BucketsAnd9216NodesAndSaysSoOnce) {
  // A figure filling all 8 x 8 tiles.
  constexpr int kFull = 49;
  InstallSheetPattern(kFull, Figure(8, 8, 0));
  testing::internal::CaptureStderr();
  // Fifteen figures side by side cover every cell of the view: 851 cells want a bucket.
  int k = 0;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column) {
      PlaceActor(k++, {.x = 16 * (kCameraX + 8 * column + 3),
                       .y = 16 * (kCameraY + 8 * row + 7),
                       .z = 0,
                       .pattern = kFull});
    }
  }
  DrawFrame();
  EXPECT_EQ(BucketCount, 512);
  EXPECT_EQ(NodeCount, 3 * 512);
  int buckets = 0;
  for (int dy = 0; dy < kRingRows; ++dy) {
    for (int dx = 0; dx < kRingColumns; ++dx) {
      const uint16_t v = DispCell(DispTable::MainCells, RingPosition(kMainLayer, dx, dy));
      if (v >= kFirstScratchChip) {
        ++buckets;
      } else {
        EXPECT_EQ(v, MapCell(0, kCameraX + dx, kCameraY + dy) & 0xFFF) << "keeps the map";
      }
    }
  }
  EXPECT_EQ(buckets, 512);

  // 128 figures split four ways on one spot want 81 buckets and 128 x 256 tile nodes.
  for (k = 0; k < 128; ++k) {
    PlaceActor(k, {.x = 16 * 30 + 8, .y = 16 * 20 + 8, .z = 0, .pattern = kFull});
  }
  DrawFrame();
  EXPECT_EQ(BucketCount, 81);
  EXPECT_LE(NodeCount, kMaxNodes);
  EXPECT_GT(NodeCount, kMaxNodes - 3);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "zr3: display list: a frame needs more than 512 display buckets or 9,216 nodes; the "
            "further sprite tiles are not drawn\n");
}

TEST_F(DisplayListTest, TheRingOriginFollowsTheCameraOneCellAtATime) {
  ResetDispWork();
  struct Step {
    int camera_x, camera_y;
    int origin_x, origin_y;
  };
  const Step steps[] = {
      {5, 5, 0, 0},  // from none: a jump
      {6, 6, 1, 1},
      {5, 5, 0, 0},
      {4, 4, 36, 22},  // one less from 0 wraps
      {5, 5, 0, 0},    // one more from the last wraps back
      {5, 7, 0, 0},    // two cells: a jump
      {5, 7, 0, 0},    // no move
      {kCameraX, kCameraY, 0, 0},
  };
  for (const Step& step : steps) {
    SetCamera(step.camera_x, step.camera_y);
    UpdateMainLayerCells();
    EXPECT_EQ(ScreenRings[kMainLayer].origin_x, step.origin_x) << step.camera_x;
    EXPECT_EQ(ScreenRings[kMainLayer].origin_y, step.origin_y) << step.camera_y;
    for (int dy = 0; dy < kRingRows; ++dy) {
      for (int dx = 0; dx < kRingColumns; ++dx) {
        ASSERT_EQ(DispCell(DispTable::MainCells, RingPosition(kMainLayer, dx, dy)),
                  MapCell(0, step.camera_x + dx, step.camera_y + dy) & 0xFFF)
            << "view cell " << dx << ", " << dy;
      }
    }
  }
  EXPECT_EQ(RingPosition(kMainLayer, 0, 0), 0);
  SetCamera(kCameraX - 1, kCameraY - 1);
  UpdateMainLayerCells();
  EXPECT_EQ(RingPosition(kMainLayer, 0, 0), 22 * 37 + 36);
  EXPECT_EQ(RingPosition(kMainLayer, 1, 1), 0);
}

TEST_F(DisplayListTest, ScreenCellsShowAnimationFramesAndZeroOutsideTheMap) {
  // Pattern 5 animated, now at frame 2 (chip 4); pattern 6 animated, at frame 7 (pattern 0).
  patterns_.patterns[5] = {
      .layers = {1}, .flags = tools::kPatternAnimated, .frames = {3, 3, 4, 3, 3, 3, 3, 3}};
  patterns_.patterns[6] = {.layers = {1},
                           .flags = tools::kPatternAnimated,
                           .frames = {3, 3, 3, 3, 3, 3, 3, tools::PatternCell(kTree)}};
  InstallPatterns();
  MapAnime[5 * 4] = 2;
  MapAnime[6 * 4] = 7;
  SetMapCell(0, 30, 12, tools::PatternCell(5) | 0x2000);
  SetMapCell(0, 31, 12, tools::PatternCell(6));
  SetMapCell(0, 32, 12, tools::PatternCell(kTree) | 0xF000);
  // The quake can lift the view above the map's first row; the second layer can start left of
  // its plane and run past its last row.
  CurrentState.SetI32(GS::kOriginY, 2);
  SetCamera(20, 1);
  CurrentState.SetI32(GS::kLayerFineX, -2 * 16);
  CurrentState.SetI32(GS::kLayerFineY, 16 * (kFieldMapHeight - 10) + 15);
  for (int y = 0; y < kFieldMapHeight; ++y) SetMapCell(2, 0, y, 5);
  UpdateMainLayerCells();
  UpdateSecondLayerCells();
  auto main = [](int dx, int dy) {
    return DispCell(DispTable::MainCells, RingPosition(kMainLayer, dx, dy));
  };
  auto second = [](int dx, int dy) {
    return DispCell(DispTable::SecondCells, RingPosition(kSecondLayer, dx, dy));
  };
  // Plane row y shows in view row y + 1.
  EXPECT_EQ(main(10, 13), 4);
  EXPECT_EQ(main(11, 13), tools::PatternCell(kTree)) << "a frame naming a pattern";
  EXPECT_EQ(main(12, 13), tools::PatternCell(kTree)) << "without the attribute";
  EXPECT_EQ(main(0, 0), 0) << "above the map";
  EXPECT_EQ(main(0, 1), MapCell(0, 20, 0) & 0xFFF);
  EXPECT_EQ(second(1, 0), 0) << "left of the plane";
  EXPECT_EQ(second(2, 9), 5);
  EXPECT_EQ(second(2, 10), 0) << "below the plane";
  // -2 x 16 + 1 fine units still start at cell 0 of plane 2 (the division truncates).
  CurrentState.SetI32(GS::kLayerFineX, -15);
  UpdateSecondLayerCells();
  EXPECT_EQ(second(0, 0), 5);
  // A map cell naming a display bucket shows chip 0.
  SetMapCell(0, 20, 5, 3072 + 1);
  UpdateMainLayerCells();
  EXPECT_EQ(main(0, 6), 0);
}

TEST_F(DisplayListTest, ResetsAskForAFullRedrawAndOnlyTheBattleOneClearsTheShades) {
  for (const bool all : {false, true}) {
    SCOPED_TRACE(all ? "ResetDispWorkAll" : "ResetDispWork");
    std::fill_n(DispWork, WorkAreaSize(WorkArea::DispWork), 7);
    std::fill_n(MaskDispWork, WorkAreaSize(WorkArea::MaskDispWork), 1);
    ScreenRings = {ScreenRing{3, 4, 5, 6}, ScreenRing{7, 8, 9, 10}};
    GetCompositeChip(1, 2, 0, 0, 2);
    ASSERT_EQ(CompositeChipCount(), 1);
    all ? ResetDispWorkAll() : ResetDispWork();
    const uint16_t expected[8] = {
        0,       0,      uint16_t(all ? 0 : 0x0707), uint16_t(all ? 0 : 0x0707), kRedraw, kRedraw,
        kRedraw, kRedraw};
    for (int t = 0; t < 8; ++t) {
      for (const int p : {0, 425, kRingCells - 1}) {
        EXPECT_EQ(DispCell(DispTable(t), p), expected[t]) << "table " << t << ", cell " << p;
      }
    }
    EXPECT_TRUE(std::all_of(MaskDispWork, MaskDispWork + 0x353, [](uint8_t b) { return b == 0; }));
    for (const ScreenRing& ring : ScreenRings) {
      EXPECT_EQ(ring.origin_x, 0);
      EXPECT_EQ(ring.origin_y, 0);
      EXPECT_EQ(ring.last_x, -2);
      EXPECT_EQ(ring.last_y, -2);
    }
    EXPECT_EQ(CompositeChipCount(), 0);
    EXPECT_EQ(CompositeProbeCount(), 0u);
  }
}

TEST_F(DisplayListTest, ShadedCellsDrawTheirGroundShadedUnderTheCharacter) {
  InstallOneTilePatterns();
  FillCells(27, 14, 27, 16, tools::PatternCell(kTree));
  for (int dy = 0; dy < kRingRows; ++dy) {
    for (int dx = 0; dx < kRingColumns; ++dx) {
      SetDispCell(DispTable::ShadeCells, RingPosition(kMainLayer, dx, dy), dx == 6 || dx == 7);
    }
  }
  // Lifted so high that its foot lies below every piece of the tree.
  PlaceActor(0, {.x = 16 * 23 - 8, .y = 16 * 15 + 40, .z = 40, .pattern = kTilePattern});
  DrawFrame();
  // Cell (6, 5): a plain chip; (7, 5): the tree's pieces.
  for (const int dx : {6, 7}) {
    for (const DisplayNode& node : BucketNodes(kMainLayer, dx, 5)) {
      const bool tile = node.chip >= 3584;
      EXPECT_EQ(node.effect, tile ? 0u : 0x80u) << "cell " << dx << ", chip " << node.chip;
    }
  }
  Picture expected;
  PaintMap(expected, INT64_MAX, false);
  for (int y = 0; y < kViewHeight; ++y) {
    for (int x = 16 * 6; x < 16 * 8; ++x) {
      const bool bucket = y >= 16 * 5 && y < 16 * 6;
      // Cells without a character keep their chip; the renderer shades them itself.
      if (bucket) expected.At(x, y) = BlendTable[12 * 256 + expected.At(x, y)];
    }
  }
  PaintSprite(expected, OneTile(0), kFigureUnit, 16 * 23 - 8, 16 * 15);
  EXPECT_TRUE(ShowsPicture(expected));
}

// Every entry of the marker table by size class (rows) and marker variant (columns).
TEST(BattleMarkers, EveryEntryOfTheTable) {
  const int table[10][8] = {
      {0, 0, 1, 2, 3, 0, 0, 0},       {4, 4, 5, 6, 7, 0, 0, 0},
      {8, 8, 9, 10, 11, 0, 0, 0},     {12, 12, 13, 14, 15, 0, 0, 0},
      {16, 16, 17, 18, 16, 19, 0, 0}, {20, 20, 21, 22, 20, 23, 0, 0},
      {24, 24, 25, 26, 27, 0, 0, 0},  {28, 28, 29, 30, 31, 0, 0, 0},
      {32, 32, 33, 34, 32, 35, 0, 0}, {36, 37, 37, 37, 37, 37, 38, 39},
  };
  for (int size = 0; size < 10; ++size) {
    for (int variant = 0; variant < 8; ++variant) {
      EXPECT_EQ(BattleMarkerPattern(size, variant), table[size][variant])
          << "size " << size << ", variant " << variant;
    }
  }
}

}  // namespace
}  // namespace zr3
