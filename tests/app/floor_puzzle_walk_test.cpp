// A new game on the sample data set: the hero leaves the village for the meadow, where the mason
// left of the path leads him into the floor-switch hall. He steps up to the bridge's rows and walks
// east over the mosaic onto the plate by the water channel: planks take the water's place and he
// walks on across them to the hall's east wall. From there, one cell beside the east door, whose
// plate has opened it, he walks up through the door into the lit alcove.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "field/actors/actors.h"
#include "state/game_state.h"
#include "tests/support/player_view.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tests/support/sample_walks.h"
#include "tools/sample_data/field_sprites.h"
#include "tools/sample_data/floor_puzzle.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using testing::CountSeen;
using testing::Rect;
using GS = GameState;

constexpr uint32_t kEndMs = 60000;

struct Walk {
  bool in_hall = false;
  PresentRecord shut;                // the last frame before the plate was stepped on
  PresentRecord latest;              // the last frame in the hall before the run ends
  std::vector<uint8_t> zone_values;  // byte 16 each time it changed
};
Walk Seen;

void KeepFrame(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != sample::kFloorPuzzleMap) return;
  const uint8_t value = CurrentState.U8(GS::kEventFlags + 16);
  if (!Seen.in_hall || value != Seen.zone_values.back()) Seen.zone_values.push_back(value);
  Seen.in_hall = true;
  if (!CurrentState.Flag(1)) Seen.shut = frame;
  if (frame.time_ms < kEndMs) Seen.latest = frame;
}

// Over the bridge to the hall's east wall; the run ends soon after.
std::string Keys() {
  return testing::ToTheHallsEastWallKeys() + std::to_string(kEndMs) + " key-up f1\n";
}

Rgb3 Colour(sample::FloorRgb c) {
  return {c.r, c.g, c.b};
}

class FloorPuzzleWalkTest : public testing::SamplePlayTest {};

TEST_F(FloorPuzzleWalkTest, ThePlateByTheChannelLaysABridgeThatTheHeroCrosses) {
  Seen = {};
  EXPECT_EQ(Play(Keys(), "", KeepFrame), 0);
  ASSERT_TRUE(Seen.in_hall);
  ASSERT_EQ(Seen.shut.pixels.size(), 640u * 480u);

  // With the hero on row 80 the camera stands at the hall's top (row 70), its left column 8:
  // the bridge's cells (32..33, 80..81) lie at (416, 176) on the screen.
  const Rect bridge{32 + (sample::kFloorChannelX - 8) * 16, 16 + (sample::kFloorBridgeY - 70) * 16,
                    32, 32};
  // Water: 15 of a chip's 16 rows; planks: 12 (every fourth row is a dark seam).
  EXPECT_EQ(CountSeen(Seen.shut, bridge, Colour(sample::kWaterRgb)), 4 * 15 * 16);
  EXPECT_EQ(CountSeen(Seen.shut, bridge, Colour(sample::kPlankRgb)), 0);
  EXPECT_EQ(CountSeen(Seen.latest, bridge, Colour(sample::kPlankRgb)), 4 * 12 * 16);
  EXPECT_EQ(CountSeen(Seen.latest, bridge, Colour(sample::kWaterRgb)), 0);

  // The hero crossed: he stands against the east wall (column 43), his two cells at 41..42, and
  // all of his tunic shows east of the channel.
  EXPECT_EQ(ActorField(0, GS::kActorX), 160 * 17 + 41);
  EXPECT_EQ(ActorField(0, GS::kActorY), 138 * 41 + 80);
  const Rect east{bridge.x + bridge.w, testing::kViewY, 640 - bridge.x - bridge.w, testing::kViewH};
  const Rect view = testing::kPlayView;
  const int tunic_east = CountSeen(Seen.latest, east, Colour({40, 80, 200}));
  EXPECT_GT(tunic_east, 50);
  EXPECT_EQ(CountSeen(Seen.latest, view, Colour({40, 80, 200})), tunic_east);

  // The party panel's LV, HP and MP labels show in the hall's colours as on every map: in the
  // figures' skin tone, which every map's chip set gives.
  const Rect panels{testing::kViewX, testing::kViewY + testing::kViewH, testing::kViewW, 112};
  EXPECT_GT(CountSeen(Seen.latest, panels, Colour({246, 200, 160})), 40);

  // Along row 80 the hero walked over the mosaic's upper quarters, value 1 then 2, and off it.
  EXPECT_EQ(Seen.zone_values, (std::vector<uint8_t>{0, 1, 2, 0}));
  EXPECT_TRUE(CurrentState.Flag(1));
  EXPECT_FALSE(CurrentState.Flag(2)) << "the door's plate was not stepped on";
}

// From the east wall (41, 80) four cells left, to (37, 80), so that his last step sideways was
// to the left; then up, four cells to row 76, where he stands one cell left of the alcove's door
// (38..39 in the wall on row 75), half on the door's plate, which has opened it. Up is held on
// until he is through.
constexpr uint32_t kUpMs = 60000, kUpEndMs = 60600, kDoorEndMs = 62000;
std::string DoorKeys() {
  return testing::ToTheHallsEastWallKeys() + "59000 key-down left\n59260 key-up left\n" +
         std::to_string(kUpMs) + " key-down up\n" + std::to_string(kUpEndMs) + " key-up up\n" +
         std::to_string(kDoorEndMs) + " key-up f1\n";
}

struct DoorWalk {
  int64_t x_at_up = 0, y_at_up = 0;
  int64_t least_x = INT64_MAX;  // while up is held
  PresentRecord latest;
};
DoorWalk Door;

void KeepDoorFrame(const PresentRecord& frame) {
  if (CurrentState.U32(GS::kMapNumber) != sample::kFloorPuzzleMap) return;
  const int64_t x = ActorField(0, GS::kActorX) - 160 * 17;
  if (frame.time_ms < kUpMs) {
    Door.x_at_up = x;
    Door.y_at_up = ActorField(0, GS::kActorY) - 138 * 41;
  } else {
    Door.least_x = std::min(Door.least_x, x);
  }
  if (frame.time_ms < kDoorEndMs) Door.latest = frame;
}

// Walking up into the wall one cell beside an open door, the hero is drawn in line with the
// door and goes through it, rather than along the wall away from it.
TEST_F(FloorPuzzleWalkTest, OneCellBesideTheOpenDoorUpLeadsThroughIt) {
  Door = {};
  EXPECT_EQ(Play(DoorKeys(), "", KeepDoorFrame), 0);
  ASSERT_EQ(Door.latest.pixels.size(), 640u * 480u);
  EXPECT_EQ(Door.x_at_up, 37);
  EXPECT_EQ(Door.y_at_up, 80);
  EXPECT_TRUE(CurrentState.Flag(2)) << "the door's plate was stepped on";
  EXPECT_EQ(Door.least_x, 37) << "never a step to the left of where he stood";

  // He stands in the alcove (rows 71..74, its top row the highest a figure may reach, 72), in
  // line with the door; with the camera at the hall's top he shows there on the screen, the
  // alcove's light around him.
  const int64_t x = ActorField(0, GS::kActorX) - 160 * 17;
  const int64_t y = ActorField(0, GS::kActorY) - 138 * 41;
  EXPECT_EQ(x, 38);
  EXPECT_GE(y, 72);
  EXPECT_LE(y, 74);
  const Rect hero{32 + (38 - 8) * 16, 16 + static_cast<int>(y - 2 - 70) * 16, 32, 48};
  const int tunic = CountSeen(Door.latest, hero, Colour({40, 80, 200}));
  EXPECT_GT(tunic, 100);
  EXPECT_EQ(CountSeen(Door.latest, testing::kPlayView, Colour({40, 80, 200})), tunic);
  const Rect alcove{32 + (34 - 8) * 16, 16 + (71 - 70) * 16, 9 * 16, 4 * 16};
  EXPECT_GT(CountSeen(Door.latest, alcove, {250, 240, 160}), 9 * 4 * 40);
}

}  // namespace
}  // namespace zr3
