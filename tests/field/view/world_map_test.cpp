#include "field/view/world_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/loaders.h"
#include "engine/palette.h"
#include "engine/shell.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/field_hooks.h"
#include "field/map/place_names.h"
#include "platform/headless/headless.h"
#include "state/game_state.h"
#include "state/little_endian.h"
#include "tests/support/map_fixture.h"
#include "tests/support/ui_fixture.h"
#include "tools/map_builder.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

using GS = GameState;
using View = std::vector<uint8_t>;  // the play view, 576 x 352

constexpr int kVw = 576;
constexpr int kVh = 352;
constexpr int32_t kChipSetId = 0x0200;
constexpr uint8_t kFieldFill = 77;  // what the stand-in field renderer paints
// The party's block in the world block table.
constexpr int kBlockX = 3;
constexpr int kBlockY = 4;

// The picture: values below 128 (the loader keeps them), a step of 4 in any direction changes
// every pixel.
uint8_t PicturePixel(int x, int y) {
  return static_cast<uint8_t>(17 + (x * 3 + y * 7) % 97);
}

// Icons 128..143: a colour of their own, every third diagonal transparent.
uint8_t IconPixel(int icon, int i, int j) {
  return (i + j) % 3 == 0 ? 16 : static_cast<uint8_t>(150 + icon - 128);
}

tools::PictureData TestPicture() {
  tools::PictureData p = tools::PlainPicture(kWorldMapWidth, kWorldMapHeight, 0);
  for (int y = 0; y < kWorldMapHeight; ++y) {
    for (int x = 0; x < kWorldMapWidth; ++x)
      p.pixels[size_t(y) * kWorldMapWidth + x] = PicturePixel(x, y);
  }
  return p;
}

uint16_t CellWord(int column, int row) {
  return static_cast<uint16_t>(column << 8 | row);
}

// An icon whose top-left corner lies at picture (x, y).
struct Mark {
  int x;
  int y;
  int icon;
};

Mark MarkerAt(int column, int row, int frame) {
  return {(column + 1) * 16, (row + 1) * 14 - 4, 136 + frame};
}
Mark PartyAt(int column, int row, int frame) {
  return {(column + 1) * 16, (row + 1) * 14 - 8, 128 + frame};
}

View ExpectedView(int vx, int vy, const std::vector<Mark>& marks) {
  View view(size_t(kVw) * kVh);
  for (int r = 0; r < kVh; ++r) {
    for (int c = 0; c < kVw; ++c) view[size_t(r) * kVw + c] = PicturePixel(vx + c, vy + r);
  }
  for (const Mark& m : marks) {
    for (int j = 0; j < 16; ++j) {
      for (int i = 0; i < 16; ++i) {
        const int c = m.x - vx + i;
        const int r = m.y - vy + j;
        const uint8_t p = IconPixel(m.icon, i, j);
        if (p != 16 && c >= 0 && c < kVw && r >= 0 && r < kVh) view[size_t(r) * kVw + c] = p;
      }
    }
  }
  return view;
}

View ViewOf(const std::vector<uint8_t>& page) {
  View view(size_t(kVw) * kVh);
  for (int r = 0; r < kVh; ++r)
    std::memcpy(&view[size_t(r) * kVw], &page[(16 + r) * 640 + 32], kVw);
  return view;
}

::testing::AssertionResult SameView(const View& expected, const View& actual) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (expected[i] == actual[i]) continue;
    return ::testing::AssertionFailure()
           << "view pixel (" << i % kVw << "," << i / kVw << "): " << int(expected[i])
           << " expected, " << int(actual[i]) << " found";
  }
  return ::testing::AssertionSuccess();
}

class WorldMapTest : public MapDataTest {
  SavedFonts saved_fonts_;

 protected:
  void SetUp() override {
    MapDataTest::SetUp();
    // A button that an earlier test left held would cancel or pan at once.
    std::ranges::fill(MouseButtons, 0u);
    ASSERT_TRUE(InitTestFonts());
    HardwareFlag = 0;
    Settings.Flip = 1;
    ASSERT_TRUE(InitDraw());
    ResetBlendTable();
    FillFramePatterns();
    InstallFieldHooks();
    RenderCallback = [] { platform::Fill(1, {32, 16, 608, 368}, kFieldFill); };
    content_.more[kWorldMapPictureEntry] = tools::PictureEntry(TestPicture());
    tools::ChipSetData chips;
    for (int k = 0; k < 80; ++k)
      chips.SetColour(16 + k, uint8_t(k), uint8_t(2 * k), uint8_t(3 * k));
    chips.SetChip(0, tools::PlainChip(33));
    entries_[kChipSetId] = chips.Stored();
    CurrentState.SetU32(GS::kMapChips, kChipSetId);
    CurrentState.SetI32(GS::kBlockX, kBlockX);
    CurrentState.SetI32(GS::kBlockY, kBlockY);
    for (int icon = 128; icon < 144; ++icon) {
      for (int j = 0; j < 16; ++j) {
        for (int i = 0; i < 16; ++i) IconSheet[icon * 256 + j * 16 + i] = IconPixel(icon, i, j);
      }
    }
    SetMarkers({});
  }
  void TearDown() override {
    RenderCallback = nullptr;
    ResetEngineHooks();
    ReleaseDraw();
    MapDataTest::TearDown();
    platform::StopBackend();
  }

  void SetMarkers(const std::vector<tools::MarkerSet>& sets) {
    content_.more[kWorldMapTableEntry] = tools::StreamEntry(tools::MarkerSetTable(sets));
  }
  void SetPlaces(const std::vector<tools::Place>& places) {
    const tools::Bytes table = tools::PlaceTable(places);
    std::memcpy(TownName, table.data(), table.size());
  }
  // The party's cell in its world block record (after Install).
  static void SetPartyCell(int column, int row) {
    StoreLe16(MapTable + (size_t(kBlockY) * 48 + kBlockX) * 12 + 10, CellWord(column, row));
  }
  // Install, the picture and markers loaded as the viewer loads them.
  void LoadMap() {
    Install();
    ASSERT_TRUE(LoadWorldMapPicture());
    std::fill_n(TableScratch().data(), TableScratch().size(), 0);
    WorldMap.markers_loaded = LoadWorldMapTable();
  }
};

TEST_F(WorldMapTest, TheViewStartsAroundThePartyClampedToThePicture) {
  LoadMap();
  const struct {
    int column, row, x, y;
  } cases[] = {
      {0, 0, 0, 0},          // the top-left corner
      {16, 12, 0, 12},       // px 272 - 280 < 0; py 182 -> 180 - 168
      {17, 13, 8, 28},       // px 288, py 196
      {20, 16, 56, 68},      // py 238: its low bits are cleared first
      {31, 27, 232, 224},    // py 392 - 168 is the bottom edge itself
      {32, 28, 244, 224},    // px 528 - 280 = 248 and y 236: both clamped
      {255, 255, 244, 224},  // far outside the picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cell " << c.column << "," << c.row);
    SetPartyCell(c.column, c.row);
    WorldMap.ring_x = 100;
    WorldMap.ring_y = 40;
    ClearSurface(1);
    CentreMapOnParty();
    EXPECT_EQ(WorldMap.view_x, c.x);
    EXPECT_EQ(WorldMap.view_y, c.y);
    EXPECT_EQ(WorldMap.ring_x, 0);
    EXPECT_EQ(WorldMap.ring_y, 0);
    const View expected = ExpectedView(c.x, c.y, {});
    EXPECT_TRUE(SameView(expected, ViewOf(SurfacePage(1))));
    // The ring holds the same window at its top-left.
    const Page ring = SurfacePage(kPanRing);
    View ring_view(size_t(kVw) * kVh);
    for (int r = 0; r < kVh; ++r) std::memcpy(&ring_view[size_t(r) * kVw], &ring[r * 640], kVw);
    EXPECT_TRUE(SameView(expected, ring_view));
    EXPECT_EQ(PageAt(SurfacePage(1), 31, 16), 0) << "nothing left of the view";
    EXPECT_EQ(PageAt(SurfacePage(1), 32, 368), 0) << "nothing below the view";
  }
}

TEST(WorldMapPan, DirectionsLoseThePartsThatWouldLeaveThePicture) {
  const struct {
    uint32_t direction;
    int x, y;
    uint32_t expected;
  } cases[] = {
      {1, 0, 0, 8},      // up-left in the top-left corner
      {0, 0, 100, 8},    // left at x 0
      {1, 0, 100, 2},    // up-left at x 0 goes up
      {1, 100, 0, 0},    // up-left at y 0 goes left
      {3, 244, 100, 2},  // up-right at the right edge goes up
      {5, 244, 224, 8},  // down-right in the bottom-right corner
      {5, 244, 100, 6},  // down-right at the right edge goes down
      {5, 100, 224, 4},  // down-right at the bottom goes right
      {7, 0, 224, 8},    // down-left in the bottom-left corner
      {7, 4, 220, 7},    // one step from both edges
      {4, 240, 0, 4},    // right one step before the edge
      {4, 244, 0, 8},    //
      {6, 0, 220, 6},    //
      {6, 0, 224, 8},    //
      {2, 0, 4, 2},      //
      {8, 0, 0, 8},      // none stays none
      {9, 244, 224, 9},  // values above 8 pass unchanged
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampPanDirection(c.direction, c.x, c.y), c.expected)
        << c.direction << " at " << c.x << "," << c.y;
  }
}

TEST_F(WorldMapTest, TheRingReachesThePlayViewUnwrappedInUpToFourPieces) {
  auto ring = [](int x, int y) { return static_cast<uint8_t>((x * 5 + y * 11) % 251); };
  FillSurface(kPanRing, ring);
  const std::pair<int, int> offsets[] = {{0, 0}, {100, 0}, {0, 60}, {4, 4}, {572, 348}};
  for (const auto& offset : offsets) {
    const int rx = offset.first;
    const int ry = offset.second;
    SCOPED_TRACE(testing::Message() << "ring " << rx << "," << ry);
    ClearSurface(1);
    CopyWorldMapRing(rx, ry);
    const Page expected = MakePage([&](int x, int y) -> uint8_t {
      if (x < 32 || x >= 608 || y < 16 || y >= 368) return 0;
      return ring((rx + x - 32) % kVw, (ry + y - 16) % kVh);
    });
    EXPECT_TRUE(SamePage(expected, SurfacePage(1)));
  }
}

TEST_F(WorldMapTest, IconsAreClippedToTheViewAndTransparentWhere16) {
  const int vx = 100;
  const int vy = 60;
  // Picture positions: inside, across each edge of the view, and just touching its left edge.
  const std::pair<int, int> places[] = {{300, 200}, {92, 150},  {670, 150},
                                        {300, 58},  {300, 410}, {84, 150}};
  for (const auto& place : places) {
    const int x = place.first;
    const int y = place.second;
    SCOPED_TRACE(testing::Message() << "icon at " << x << "," << y);
    FillSurface(1, [](int, int) { return uint8_t{5}; });
    LockSurface(1);
    DrawWorldMapIcon(vx, vy, x, y, 131);
    UnlockSurface();
    const Page expected = MakePage([&](int sx, int sy) -> uint8_t {
      const int i = sx - (32 + x - vx);
      const int j = sy - (16 + y - 4 - vy);
      const bool in_view = sx >= 32 && sx < 608 && sy >= 16 && sy < 368;
      if (!in_view || i < 0 || i >= 16 || j < 0 || j >= 16 || IconPixel(131, i, j) == 16) return 5;
      return IconPixel(131, i, j);
    });
    EXPECT_TRUE(SamePage(expected, SurfacePage(1)));
  }
}

TEST_F(WorldMapTest, MarkersShowTheGemsNotYetFoundOfTheCurrentSet) {
  tools::MarkerSet set0{};
  tools::MarkerSet set1{};
  set0[1] = CellWord(20, 20);
  set1[0] = CellWord(21, 14);   // owned: no marker
  set1[1] = CellWord(25, 15);   // shown
  set1[2] = 0;                  // no place
  set1[23] = CellWord(12, 10);  // shown, the last gem
  set1[22] = CellWord(60, 10);  // right of the view: nothing drawn
  SetMarkers({set0, set1});
  LoadMap();
  SetPartyCell(17, 13);  // view (8, 28)
  CurrentState.SetU32(GS::kGemBits, 0x1);
  const struct {
    uint32_t set;
    std::vector<Mark> markers;
  } cases[] = {
      {1, {MarkerAt(25, 15, 2), MarkerAt(12, 10, 2)}},
      {0, {MarkerAt(20, 20, 2)}},
      {70000, {}},  // past the loaded table: none
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    CurrentState.SetU32(GS::kWorldMapSheet, c.set);
    WorldMap.blink = 10;  // the drawing advances it to 11: frame 2
    WorldMap.phase = 25;  // party frame 2
    CentreMapOnParty();
    DrawWorldMapIcons();
    std::vector<Mark> marks = c.markers;
    marks.push_back(PartyAt(17, 13, 2));
    EXPECT_TRUE(SameView(ExpectedView(8, 28, marks), ViewOf(SurfacePage(1))));
  }
}

TEST_F(WorldMapTest, ThePlaceUnderThePointerIsFoundInItsCellBox) {
  SetPlaces({{"ZERO", 0, 0}, {"B", 10, 5}, {"SAME", 10, 5}, {"D", 0, 1}});
  MousePointer.shown = 1;
  // B's box: picture (176, 84) to (191, 97); with the view at (100, 40) screen (108, 60) on.
  const struct {
    int vx, vy, px, py, expected;
  } cases[] = {
      {100, 40, 108, 60, 1},  {100, 40, 123, 73, 1},   // the box's corners; the first record wins
      {100, 40, 124, 60, -1}, {100, 40, 107, 60, -1},  // just outside it
      {100, 40, 108, 74, -1}, {100, 40, 108, 59, -1},  //
      {0, 0, 50, 35, -1},                              // the box of cell (0, 0) is skipped
      {0, 0, 50, 44, 3},      {0, 0, 48, 57, 3},       // cell (0, 1): (16, 28) to (31, 41)
      {0, 0, 31, 50, -1},                              // left of the view
      {256, 0, 607, 367, -1}, {0, 0, 608, 100, -1},    //
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindPlaceAtPointer(c.vx, c.vy, c.px, c.py), c.expected)
        << "view " << c.vx << "," << c.vy << " pointer " << c.px << "," << c.py;
  }
  MousePointer.shown = 0;
  EXPECT_EQ(FindPlaceAtPointer(100, 40, 108, 60), -1) << "a hidden pointer points at nothing";
}

TEST_F(WorldMapTest, ThePointerOverATownShowsItsNameInABoxAsWideAsTheName) {
  SetPlaces({{"TOWN", 0, 0}, {"PORTCITY", 20, 20}});
  LoadMap();
  SetPartyCell(17, 13);  // view (8, 28)
  CentreMapOnParty();
  MousePointer.shown = 1;
  // Cell (20, 20): picture (336, 294), screen (360, 282).
  SetMousePos(365, 290);
  DrawWorldMapIcons();
  ASSERT_TRUE(IsWindowOpen(&PlaceNameBox));
  EXPECT_TRUE(PlaceNameBox.IsAutoClose());
  EXPECT_EQ(PlaceNameBox.x, 64);
  EXPECT_EQ(PlaceNameBox.y, 32);
  EXPECT_EQ(PlaceNameBox.width_units, 8 + 2) << "eight columns for eight bytes";
  EXPECT_EQ(PlaceNameBox.height_units, 5 + 2) << "one row";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PlaceNameBuffer)), "PORTCITY");
  // The box is drawn over the map at once: its frame starts at (56, 32).
  EXPECT_NE(PageAt(SurfacePage(1), 56 + 20, 32 + 10), PicturePixel(8 + 20 + 24, 28 + 10 + 16));
  SetMousePos(400, 300);
  DrawWorldMapIcons();
  EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
}

// The viewer's frames: the two field repaints on opening and on leaving around the viewer's own.
struct ViewerRun {
  std::vector<platform::headless::PresentRecord> viewer;
  std::vector<platform::headless::PresentRecord> all;
};

ViewerRun RunViewer() {
  platform::headless::ClearRecords();
  WorldMapViewer();
  ViewerRun run;
  run.all = platform::headless::Presents();
  if (run.all.size() >= 4) run.viewer.assign(run.all.begin() + 2, run.all.end() - 2);
  return run;
}

// The origin among the previous one and its eight neighbours whose picture crop the frame shows
// (sampled, so that icons do not decide).
std::pair<int, int> FindOrigin(const View& view, std::pair<int, int> previous) {
  std::pair<int, int> best = previous;
  int best_misses = 1 << 30;
  for (int dy = -4; dy <= 4; dy += 4) {
    for (int dx = -4; dx <= 4; dx += 4) {
      const int x = previous.first + dx;
      const int y = previous.second + dy;
      if (x < 0 || y < 0 || x > kWorldViewMaxX || y > kWorldViewMaxY) continue;
      int misses = 0;
      for (int r = 0; r < kVh; r += 7) {
        for (int c = 0; c < kVw; c += 7)
          misses += view[size_t(r) * kVw + c] != PicturePixel(x + c, y + r);
      }
      if (misses < best_misses) best = {x, y}, best_misses = misses;
    }
  }
  return best;
}

// Checks every viewer frame against the crop at its origin with the markers and the party at
// their frames; returns the origins.
std::vector<std::pair<int, int>> CheckFrames(const ViewerRun& run, std::pair<int, int> start,
                                             uint32_t blink_before,
                                             std::vector<Mark> (*marks)(int, int)) {
  std::vector<std::pair<int, int>> origins;
  std::pair<int, int> origin = start;
  for (size_t k = 0; k < run.viewer.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "viewer frame " << k);
    const View view = ViewOf(run.viewer[k].pixels);
    origin = k == 0 ? start : FindOrigin(view, origin);
    const int blink_frame = static_cast<int>((blink_before + 1 + k) % 32 / 4);
    const int party_frame = static_cast<int>((k == 0 ? 0 : k - 1) % 80 / 10);
    EXPECT_TRUE(
        SameView(ExpectedView(origin.first, origin.second, marks(blink_frame, party_frame)), view));
    origins.push_back(origin);
  }
  return origins;
}

// The direction of each step between frames, runs of one direction collapsed.
std::vector<int> StepDirections(const std::vector<std::pair<int, int>>& origins) {
  static const int kByStep[3][3] = {{1, 2, 3}, {0, 8, 4}, {7, 6, 5}};  // [dy + 1][dx + 1]
  std::vector<int> directions;
  for (size_t k = 1; k < origins.size(); ++k) {
    const int dx = (origins[k].first - origins[k - 1].first) / 4;
    const int dy = (origins[k].second - origins[k - 1].second) / 4;
    const int d = kByStep[dy + 1][dx + 1];
    if (directions.empty() || directions.back() != d) directions.push_back(d);
  }
  return directions;
}

constexpr int kPartyColumn = 31;  // view (232, 96)
constexpr int kPartyRow = 18;

std::vector<Mark> PanMarks(int blink_frame, int party_frame) {
  return {MarkerAt(40, 20, blink_frame), MarkerAt(48, 39, blink_frame),
          PartyAt(kPartyColumn, kPartyRow, party_frame)};
}

TEST_F(WorldMapTest, APanShowsThePictureCropWithTheIconsInEveryFrame) {
  tools::MarkerSet set{};
  set[3] = CellWord(40, 20);
  set[9] = CellWord(48, 39);  // the bottom-right corner of the picture
  SetMarkers({set});
  Install();
  SetPartyCell(kPartyColumn, kPartyRow);
  CurrentState.SetU32(GS::kWorldMapSheet, 0);
  WorldMap.blink = 29;
  // Down-right into the right edge and on down into the corner, held there; then up, left,
  // down-left and up-right; cancel.
  ASSERT_TRUE(Script({{0, "key-down down"},
                      {0, "key-down right"},
                      {2400, "key-up down"},
                      {2400, "key-up right"},
                      {2400, "key-down up"},
                      {2600, "key-up up"},
                      {2600, "key-down left"},
                      {2800, "key-down down"},
                      {2900, "key-up down"},
                      {2900, "key-up left"},
                      {2900, "key-down up"},
                      {2900, "key-down right"},
                      {3000, "key-up up"},
                      {3000, "key-up right"},
                      {3000, "key-down escape"},
                      {3040, "key-up escape"}}));
  const ViewerRun run = RunViewer();
  ASSERT_GT(run.viewer.size(), 60u);
  const auto origins = CheckFrames(run, {232, 96}, 29, PanMarks);
  EXPECT_EQ(StepDirections(origins), (std::vector<int>{5, 6, 8, 2, 0, 7, 3, 8}));
  EXPECT_GT(std::count(origins.begin(), origins.end(), std::make_pair(244, 224)), 3)
      << "the corner holds";
  EXPECT_EQ(origins.back(), std::make_pair(WorldMap.view_x, WorldMap.view_y));
  EXPECT_EQ(origins.back(), origins[origins.size() - 2]) << "the leaving frame shows the last view";
}

TEST_F(WorldMapTest, TheLeftButtonPansTowardThePointer) {
  Install();
  SetPartyCell(kPartyColumn - 10, kPartyRow);  // view (72, 96)
  WorldMap.blink = 0;
  ASSERT_TRUE(Script({{0, "move 600 190"},
                      {1, "mouse-down left"},
                      {1500, "mouse-up left"},
                      {1600, "mouse-down right"}}));
  const ViewerRun run = RunViewer();
  const auto origins = CheckFrames(run, {72, 96}, 0, [](int, int party_frame) {
    return std::vector<Mark>{PartyAt(kPartyColumn - 10, kPartyRow, party_frame)};
  });
  EXPECT_EQ(StepDirections(origins), (std::vector<int>{4, 8}));
  EXPECT_GT(WorldMap.view_x, 72);
}

TEST_F(WorldMapTest, CancelLeavesAtOnceAndTheFieldComesBack) {
  SetPlaces({{"TOWN", 5, 5}, {"HARBOUR", 6, 6}});
  const std::pair<std::string, ScriptLines> cancels[] = {
      {"a held key", {{0, "key-down escape"}}},
      {"a right click", {{0, "key-up escape"}, {0, "move 300 200"}, {1, "mouse-down right"}}},
  };
  for (const auto& [name, lines] : cancels) {
    SCOPED_TRACE(name);
    Install();
    SetPartyCell(10, 10);
    CurrentState.SetU32(GS::kPlaceName, 1);
    SetGameMode(1);
    ASSERT_TRUE(Script(lines));
    const ViewerRun run = RunViewer();
    // Opening repaint, the opened view, the leaving view, closing repaint.
    ASSERT_EQ(run.all.size(), 6u);
    EXPECT_EQ(GetGameMode(), 1u);
    for (size_t k = 4; k < 6; ++k) EXPECT_EQ(PageAt(run.all[k].pixels, 100, 100), kFieldFill);
    EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
    EXPECT_EQ(PlaceNameBox.x, 240);
    EXPECT_EQ(PlaceNameBox.y, 32);
    EXPECT_EQ(PlaceNameBox.width_units, 18);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PlaceNameBuffer)), "    HARBOUR");
    // The chip set and its colours are back, faded in.
    EXPECT_EQ(Chip[0], 33);
    EXPECT_EQ(LoadedChipSet, kChipSetId);
    EXPECT_EQ(BasePalette[20].green, 8);
    EXPECT_EQ(PaletteLevel, 16);
    const auto& upload = platform::headless::PaletteUploads().back();
    ASSERT_LE(upload.first, 20);
    EXPECT_EQ(upload.entries.at(20 - upload.first).green, 8);
  }
}

TEST_F(WorldMapTest, ADisplayRestoreShowsTheViewCentredOnTheParty) {
  LoadMap();
  SetPartyCell(17, 13);
  WorldMap.view_x = 100;
  WorldMap.ring_x = 40;
  WorldMap.ring_y = 8;
  SetGameMode(7);
  ASSERT_TRUE(RedrawScreen());
  EXPECT_EQ(WorldMap.view_x, 8);
  EXPECT_EQ(WorldMap.ring_x, 0);
  EXPECT_TRUE(SameView(ExpectedView(8, 28, {}), ViewOf(SurfacePage(0))));
}

TEST_F(WorldMapTest, WithoutItsPictureTheViewerReturnsToTheField) {
  content_.more.erase(kWorldMapPictureEntry);
  Install();
  SetGameMode(1);
  ASSERT_TRUE(Script({}));
  testing::internal::CaptureStderr();
  const ViewerRun run = RunViewer();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("0x900A"), std::string::npos) << err;
  EXPECT_EQ(run.all.size(), 4u) << "the two repaints on opening and leaving";
  EXPECT_EQ(GetGameMode(), 1u);
  EXPECT_EQ(LoadedChipSet, kChipSetId);
  EXPECT_EQ(PaletteLevel, 16);
}

TEST_F(WorldMapTest, PlaceNamesGoLeftAlignedOrCentredIntoTheSharedBuffer) {
  SetPlaces({{"AB", 1, 2}, {"LONGER THAN SIXTEEN", 3, 4}});
  EXPECT_EQ(PlaceCount(), 2u);
  EXPECT_EQ(PlaceCellOf(1).column, 3);
  EXPECT_EQ(PlaceCellOf(1).row, 4);
  EXPECT_EQ(LeftAlignPlaceName(0), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PlaceNameBuffer)), "AB");
  EXPECT_EQ(PlaceNameBuffer[3], ' ');
  EXPECT_EQ(LeftAlignPlaceName(1), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PlaceNameBuffer)), "LONGER THAN SIXT");
  CenterPlaceName(0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PlaceNameBuffer)), "       AB");
}

}  // namespace
}  // namespace zr3
