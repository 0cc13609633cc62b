// F10 on the sample data set, played from the title menu with scripted keys: the hero reaches a
// map, walks in it, presses F10 and answers "は  い"; the visit of that map starts again from its
// entrance, as he arrived, and the map he came from never shows on the way. Frames are judged
// through the palette in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "field/actors/actors.h"
#include "state/game_state.h"
#include "tests/support/player_view.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tests/support/sample_walks.h"
#include "tests/support/village_view.h"
#include "tools/sample_data/floor_puzzle.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using testing::CountSeen;
using testing::FigureOnScreen;
using testing::Rect;
using GS = GameState;

constexpr Rgb3 kMeadowGrass{158, 196, 72};
constexpr Rgb3 kHallFloor{140, 136, 146};
constexpr Rgb3 kFelt{30, 120, 66};
constexpr Rgb3 kWater{sample::kWaterRgb.r, sample::kWaterRgb.g, sample::kWaterRgb.b};

// The answer comes two seconds after F10; the run is judged eight seconds after the answer.
constexpr uint32_t kAnswerAfterMs = 2000;
constexpr uint32_t kJudgedAfterMs = 8000;

struct Restart {
  const char* name;
  std::string keys;  // from the title to the walk in the map
  uint32_t f10_ms;
  uint32_t map;
  int cell_x, cell_y;  // the entrance, as world cells
  Rect hero;           // where the hero shows on the entrance
  Rgb3 map_colour;     // covers much of the view when the map is shown
  Rgb3 left_colour;    // shown by the map he came from and not by this one
  void (*judge_state)(const PresentRecord& before, const PresentRecord& after) = nullptr;
};

// The meadow: right along the top of it, away from its entrance at (18, 4).
std::string MeadowWalk() {
  return testing::ToTheMeadowKeys() + "46000 key-down right\n47000 key-up right\n";
}

// New game; down a step, right to the east end of the street, up into the game corner's host:
// yes, his coins, yes to the card room; there a few cells down the walkway.
std::string CardRoomWalk() {
  return testing::Keys({"down", "return"}, 10000) +
         "30000 key-down down\n30060 key-up down\n"
         "30500 key-down right\n34000 key-up right\n"
         "34500 key-down up\n35500 key-up up\n"
         "36000 key-down return\n36040 key-up return\n"
         "37500 key-down return\n37540 key-up return\n"
         "39000 key-down return\n39040 key-up return\n"
         "43000 key-down down\n43600 key-up down\n";
}

// The hall lies at cells 8..43 x 70..93 of its block (17, 41); its camera column is 8.
Rect InHall(int x, int y) {
  return FigureOnScreen(x - sample::kFloorHallX, y - sample::kFloorHallY, x - sample::kFloorHallX,
                        y - sample::kFloorHallY, sample::kFloorHallW, sample::kFloorHallH);
}

// The bridge that the plate laid before F10 is gone after it: water fills the channel again. The
// channel's cells at the bridge are 32..33 x 80..81; before, the hero on row 80 keeps the camera
// at the hall's top row (70), after it, the hero at the entrance (row 86) puts it at row 72.
// Water shows 15 of a chip's 16 rows, planks 12.
void JudgeBridge(const PresentRecord& before, const PresentRecord& after) {
  const int x = 32 + (sample::kFloorChannelX - sample::kFloorHallX) * 16;
  const Rect laid{x, 16 + (sample::kFloorBridgeY - 70) * 16, 32, 32};
  const Rect taken{x, 16 + (sample::kFloorBridgeY - 72) * 16, 32, 32};
  const Rgb3 plank{sample::kPlankRgb.r, sample::kPlankRgb.g, sample::kPlankRgb.b};
  EXPECT_EQ(CountSeen(before, laid, plank), 4 * 12 * 16);
  EXPECT_EQ(CountSeen(after, taken, kWater), 4 * 15 * 16);
  EXPECT_EQ(CountSeen(after, taken, plank), 0);
}

const Restart kRestarts[] = {
    {"meadow", MeadowWalk(), 48000, 1, 41 * 160 + 18, 17 * 138 + 4,
     FigureOnScreen(18, 4, 18, 4, 40, 24), kMeadowGrass, testing::kGrassSeen},
    {"hall", testing::ToTheHallsEastWallKeys(), 59000, sample::kFloorPuzzleMap,
     17 * 160 + sample::kFloorEntranceX, 41 * 138 + sample::kFloorEntranceY,
     InHall(sample::kFloorEntranceX, sample::kFloorEntranceY), kHallFloor, kMeadowGrass,
     JudgeBridge},
    {"card room", CardRoomWalk(), 47000, 2, 43 * 160 + 27, 16 * 138 + 22,
     FigureOnScreen(27, 22, 27, 22, 36, 45), kFelt, testing::kGrassSeen},
};

struct Seen {
  const Restart* restart = nullptr;
  PresentRecord before;                // the last frame before F10
  int64_t before_x = 0, before_y = 0;  // the hero's cell then
  PresentRecord judged;                // the last frame before the run is judged
  int most_left = 0;  // the most pixels of the map left behind in one frame after the answer
  uint32_t most_left_ms = 0;
};
Seen Frames;

void KeepFrame(const PresentRecord& frame) {
  const Restart& r = *Frames.restart;
  const uint32_t answer = r.f10_ms + kAnswerAfterMs;
  if (frame.time_ms < r.f10_ms) {
    Frames.before = frame;
    Frames.before_x = ActorField(0, GS::kActorX);
    Frames.before_y = ActorField(0, GS::kActorY);
  }
  if (frame.time_ms < answer + kJudgedAfterMs) Frames.judged = frame;
  if (frame.time_ms < answer) return;
  const int left = CountSeen(frame, testing::kPlayView, r.left_colour);
  if (left > Frames.most_left) {
    Frames.most_left = left;
    Frames.most_left_ms = frame.time_ms;
  }
}

std::string Keys(const Restart& r) {
  const uint32_t answer = r.f10_ms + kAnswerAfterMs;
  return r.keys + std::to_string(r.f10_ms) + " key-down f10\n" + std::to_string(r.f10_ms + 100) +
         " key-up f10\n" + std::to_string(answer) + " key-down return\n" +
         std::to_string(answer + 40) + " key-up return\n" +
         std::to_string(answer + kJudgedAfterMs + 500) + " key-up f1\n";
}

// The hero's tunic shows in the rect and nowhere else in the view.
void ExpectHeroAt(const PresentRecord& frame, Rect rect, const std::string& when) {
  const int inside = CountSeen(frame, rect, testing::kHeroTunicSeen);
  EXPECT_GT(inside, 100) << when;
  EXPECT_EQ(CountSeen(frame, testing::kPlayView, testing::kHeroTunicSeen), inside) << when;
}

class MapRestartTest : public testing::SamplePlayTest {};

TEST_F(MapRestartTest, F10StartsTheVisitOfTheMapTheHeroIsOnAgainFromItsEntrance) {
  for (const Restart& r : kRestarts) {
    SCOPED_TRACE(r.name);
    Frames = {};
    Frames.restart = &r;
    EXPECT_EQ(Play(Keys(r), "", KeepFrame), 0);
    ASSERT_EQ(Frames.before.pixels.size(), 640u * 480u);
    ASSERT_EQ(Frames.judged.pixels.size(), 640u * 480u);

    // Before F10 the hero had walked away from the entrance, in this map.
    const int view = testing::kViewW * testing::kViewH;
    EXPECT_GT(CountSeen(Frames.before, testing::kPlayView, r.map_colour), view / 5);
    EXPECT_TRUE(Frames.before_x != r.cell_x || Frames.before_y != r.cell_y);

    // After it the map is shown again, lit, with the hero at its entrance.
    EXPECT_GT(CountSeen(Frames.judged, testing::kPlayView, r.map_colour), view / 5)
        << "at " << Frames.judged.time_ms << " ms";
    ExpectHeroAt(Frames.judged, r.hero, "the hero at the entrance");
    EXPECT_EQ(CurrentState.U32(GS::kMapNumber), r.map);
    EXPECT_EQ(ActorField(0, GS::kActorX), r.cell_x);
    EXPECT_EQ(ActorField(0, GS::kActorY), r.cell_y);

    if (r.judge_state != nullptr) r.judge_state(Frames.before, Frames.judged);

    // The map he came from, where the snapshot of his arrival was taken, never showed.
    EXPECT_EQ(Frames.most_left, 0) << "at " << Frames.most_left_ms << " ms";
  }
}

}  // namespace
}  // namespace zr3
