// A new game on the sample data set, played from the title menu with scripted keys: the hero
// walks along the village's main street into the greeter, who talks; the message closes; the
// hero walks down the road out of the south gate into the meadow. Frames of four moments are
// compared, in the colours a player sees, with what the village's layout and the camera's rule
// say they must show.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tests/support/village_view.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using testing::CountSeen;
using testing::FigureOnScreen;
using testing::InVillage;
using testing::kViewH;
using testing::kViewW;
using testing::kViewX;
using testing::kViewY;
using testing::Rect;
using testing::SeenAt;

// The moments looked at: the last frame presented before each of these times (virtual ms).
enum Moment { kStart, kTalking, kClosed, kMeadow, kMoments };
constexpr std::array<uint32_t, kMoments> kMomentTimes = {30000, 33500, 34900, 44000};

std::array<PresentRecord, kMoments> Frames;

void KeepFrame(const PresentRecord& frame) {
  for (int m = 0; m < kMoments; ++m) {
    if (frame.time_ms < kMomentTimes[m]) Frames[m] = frame;
  }
}

// The keys: new game on the title menu (the village shows after the opening, from about 24 s on);
// right held from the start position until well after the greeter stopped the hero; return to close
// the message; down held to the gate (about a second away) and let go while the meadow loads,
// before it takes input again.
std::string Keys() {
  return testing::Keys({"down", "return"}, 10000) +
         "30000 key-down right\n"
         "33000 key-up right\n"
         "34000 key-down return\n"
         "34040 key-up return\n"
         "35000 key-down down\n"
         "37500 key-up down\n"
         "45000 key-up f1\n";
}

class NewGameWalkTest : public testing::SamplePlayTest {
 protected:
  int Play(const std::string& command_line) {
    Frames = {};
    return SamplePlayTest::Play(Keys(), command_line, KeepFrame);
  }
};

// The hero's tunic shows in the rect and nowhere else in the view.
void ExpectHeroAt(const PresentRecord& frame, Rect rect, const char* when) {
  const int inside = CountSeen(frame, rect, testing::kHeroTunicSeen);
  EXPECT_GT(inside, 100) << when;
  EXPECT_EQ(CountSeen(frame, testing::kPlayView, testing::kHeroTunicSeen), inside) << when;
}

TEST_F(NewGameWalkTest, TheHeroTalksToTheGreeterAndLeavesThroughTheSouthGate) {
  EXPECT_EQ(Play(""), 0);
  for (int m = 0; m < kMoments; ++m) ASSERT_EQ(Frames[m].pixels.size(), 640u * 480u) << m;

  // A new game starts at (10, 14) in the village, drawn in its colours; the greeter stands at
  // (28, 14) on the same street, so the hero walking right stops with his two cells at 26 and 27.
  testing::ExpectVillageShown(Frames[kStart]);
  ExpectHeroAt(Frames[kStart], InVillage(10, 14, 10, 14), "the hero at the start");
  ExpectHeroAt(Frames[kTalking], InVillage(26, 14, 26, 14), "the hero by the greeter");
  testing::ExpectWearerIn(Frames[kTalking], testing::kKeeperTunicSeen, InVillage(28, 14, 26, 14),
                          "the greeter");
  ExpectHeroAt(Frames[kClosed], InVillage(26, 14, 26, 14), "the hero after the message");
  testing::ExpectVillageShown(Frames[kClosed]);

  // The message window covers the top of the view while it is open (the hero stands in the lower
  // half of it): nearly every pixel there changes when it closes; the map below the figures
  // stays the same.
  int changed = 0, inside = 0;
  const Rect window{130, 45, 370, 65};
  for (int y = window.y; y < window.y + window.h; ++y) {
    for (int x = window.x; x < window.x + window.w; ++x, ++inside) {
      changed += SeenAt(Frames[kTalking], x, y) != SeenAt(Frames[kClosed], x, y);
    }
  }
  EXPECT_GT(changed, inside * 9 / 10);
  for (int y = 220; y < kViewY + kViewH; ++y) {
    for (int x = kViewX; x < kViewX + kViewW; ++x) {
      ASSERT_EQ(SeenAt(Frames[kTalking], x, y), SeenAt(Frames[kClosed], x, y)) << x << ", " << y;
    }
  }

  // The meadow (40 x 24 cells) takes the hero in at (18, 4); its ground is its own grass, with
  // none of the village's grass or roofs left in the view.
  ExpectHeroAt(Frames[kMeadow], FigureOnScreen(18, 4, 18, 4, 40, 24), "the hero in the meadow");
  int meadow = 0;
  for (Rgb3 grass : {Rgb3{128, 168, 52}, Rgb3{158, 196, 72}, Rgb3{190, 218, 104}}) {
    meadow += CountSeen(Frames[kMeadow], testing::kPlayView, grass);
  }
  EXPECT_GT(meadow, kViewW * kViewH / 2);
  for (Rgb3 village : {Rgb3{52, 120, 44}, testing::kGrassSeen, Rgb3{110, 180, 80},
                       Rgb3{120, 36, 30}, testing::kRoofSeen, Rgb3{212, 96, 70}}) {
    EXPECT_EQ(CountSeen(Frames[kMeadow], testing::kPlayView, village), 0) << village;
  }
  EXPECT_EQ(CurrentState.U32(GameState::kMapNumber), 1u);
  EXPECT_EQ(CurrentState.U32(GameState::kPlaceName), 5u) << "花の野原, not the village's name";
}

// The loading steps of both visits in the debug log, after the opening: the village's shadow,
// chips, patterns and block, then the wait for the music's fade before its track starts; the
// meadow shares the village's chips and patterns, so its visit reads only the shadow and its block.
TEST_F(NewGameWalkTest, EachVisitLoadsInOrderAndTheMeadowReadsOnlyWhatChanged) {
  EXPECT_EQ(Play("/LOG"), 0);
  const std::vector<std::string> log = testing::LogPieces(At("ZR3TXT.LOG"));
  const auto opening = std::find(log.begin(), log.end(), "ZR3_DT07.DAT");
  ASSERT_NE(opening, log.end());
  std::vector<std::string> loads;
  for (auto it = opening; it != log.end(); ++it) {
    if (it->starts_with("Ld ") || *it == "WaveFadeOutWaitStart\n" || *it == "WavePlayOk\n") {
      loads.push_back(*it);
    }
  }
  const std::vector<std::string> expected = {"WavePlayOk\n",            // the opening's music
                                             "WaveFadeOutWaitStart\n",  // the opening's end
                                             "Ld Shadow:\n",           "Ld MapChip:\n",
                                             "Ld MapPat:\n",           "Ld Map:\n",
                                             "WaveFadeOutWaitStart\n",
                                             "WavePlayOk\n",  // the village's music
                                             "Ld Shadow:\n",           "Ld Map:\n",
                                             "WaveFadeOutWaitStart\n"};  // the meadow plays the
                                                                         // track already playing
  EXPECT_EQ(loads, expected);
}

}  // namespace
}  // namespace zr3
