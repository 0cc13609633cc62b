// A new game on the sample data set: the hero leaves the village for the meadow, where the mason
// left of the path leads him into the floor-switch hall. He steps up to the bridge's rows and walks
// east over the mosaic onto the plate by the water channel: planks take the water's place and he
// walks on across them to the hall's east wall.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "field/actors/actors.h"
#include "state/game_state.h"
#include "tests/support/player_view.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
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

// New game; to the meadow as in the village walk; left into the mason, yes (pressed twice, as a
// first press may only show the message whole); in the hall (from about 49 s) up six cells to
// row 80, the plate's upper row, then right along it to the east wall.
std::string Keys() {
  return testing::Keys({"down", "return"}, 10000) +
         "30000 key-down right\n33000 key-up right\n"
         "34000 key-down return\n34040 key-up return\n"
         "35000 key-down down\n37500 key-up down\n"
         "45000 key-down left\n45400 key-up left\n"
         "47000 key-down return\n47040 key-up return\n"
         "48500 key-down return\n48540 key-up return\n"
         "55000 key-down up\n55300 key-up up\n"
         "56000 key-down right\n58500 key-up right\n" +
         std::to_string(kEndMs) + " key-up f1\n";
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

}  // namespace
}  // namespace zr3
