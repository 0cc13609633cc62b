// A new game on the sample data set, played from the title menu with scripted keys: the hero
// walks along the village's main street into the greeter, who talks; the message closes; the
// hero walks down the road out of the south gate into the meadow. Frames of four moments are
// compared with what the village's layout and the camera's rule say they must show.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_main.h"
#include "cutscene/demo_player.h"
#include "field/field_hooks.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "state/game_state.h"
#include "tests/support/headless_backend.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_data/field_sprites.h"

namespace zr3 {
namespace {

namespace fs = std::filesystem;
using platform::headless::PresentRecord;

// The moments looked at: the last frame presented before each of these times (virtual ms).
enum Moment { kStart, kTalking, kClosed, kMeadow, kMoments };
constexpr std::array<uint32_t, kMoments> kMomentTimes = {30000, 33500, 34900, 44000};

std::array<PresentRecord, kMoments> Frames;

void KeepFrame(const PresentRecord& frame) {
  for (int m = 0; m < kMoments; ++m) {
    if (frame.time_ms < kMomentTimes[m]) Frames[m] = frame;
  }
}

// The keys: new game on the title menu (the village shows from about 17 s on); right held from
// the start position until well after the greeter stopped the hero; return to close the message;
// down held to the gate (about a second away) and let go while the meadow loads, before it takes
// input again.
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

// The play view on the screen, and the cell sizes.
constexpr int kViewX = 32, kViewY = 16, kViewW = 576, kViewH = 352;
constexpr int kCell = 16;

struct Rect {
  int x, y, w, h;
  bool Contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

// Where a figure two cells wide and three high stands whose foot is at cell (x, y) of a map of
// (w, h) cells, the camera keeping the leader (at (lx, ly)) mid-view inside the map: the camera's
// cell is the leader's less 17 columns and 11 rows, held between 0 and the map's size less the
// view's 36 x 22 cells.
Rect FigureOnScreen(int x, int y, int lx, int ly, int w, int h) {
  const int camera_x = std::clamp(lx - 17, 0, w - 36);
  const int camera_y = std::clamp(ly - 11, 0, h - 22);
  return {kViewX + (x - camera_x) * kCell, kViewY + (y - 2 - camera_y) * kCell, 2 * kCell,
          3 * kCell};
}

// The pixels of the play view that have the value, and how many of them lie inside the rect.
struct Count {
  int all = 0;
  int inside = 0;
};
Count CountInView(const PresentRecord& frame, uint8_t value, Rect rect) {
  Count c;
  for (int y = kViewY; y < kViewY + kViewH; ++y) {
    for (int x = kViewX; x < kViewX + kViewW; ++x) {
      if (frame.pixels[y * 640 + x] != value) continue;
      ++c.all;
      c.inside += rect.Contains(x, y);
    }
  }
  return c;
}

// The figure of the tunic's colour stands in the rect and nowhere else in the view.
void ExpectFigureAt(const PresentRecord& frame, uint8_t tunic, Rect rect, const char* who) {
  const Count c = CountInView(frame, tunic, rect);
  EXPECT_GT(c.all, 100) << who;
  EXPECT_EQ(c.inside, c.all) << who << " at " << rect.x << ", " << rect.y;
}

class NewGameWalkTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The game writes its suspend file next to its data: a copy of the sample data set.
    fs::copy(std::string(ZR3_BINARY_DIR) + "/data", dir_, fs::copy_options::recursive);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    platform::UseFakeGlyphs(true);
    platform::SetProgramDirectory(dir_);
    InstallSoundHooks();
    InstallFieldHooks();
    InstallCutsceneHooks();
  }
  void TearDown() override {
    platform::headless::SetPresentObserver(nullptr);
    platform::StopBackend();
    ASSERT_EQ(chdir("/"), 0);
    TempDirTest::TearDown();
  }

  // The program's run on the keys; its exit status.
  int Play(const std::string& command_line) {
    platform::BackendOptions options;
    options.kept_presents = 0;
    EXPECT_TRUE(StartHeadless(options));
    std::string error;
    EXPECT_TRUE(platform::headless::LoadInputScript(Keys(), &error)) << error;
    platform::headless::SetPresentObserver(KeepFrame);
    return RunGame(command_line);
  }
};

TEST_F(NewGameWalkTest, TheHeroTalksToTheGreeterAndLeavesThroughTheSouthGate) {
  EXPECT_EQ(Play(""), 0);
  for (int m = 0; m < kMoments; ++m) ASSERT_EQ(Frames[m].pixels.size(), 640u * 480u) << m;

  // The village is 44 x 28 cells; a new game starts at (10, 14); the greeter stands at (28, 14)
  // on the same street, so the hero walking right stops with his two cells at 26 and 27.
  constexpr int kW = 44, kH = 28;
  ExpectFigureAt(Frames[kStart], sample::kHeroTunic, FigureOnScreen(10, 14, 10, 14, kW, kH),
                 "the hero at the start");
  ExpectFigureAt(Frames[kTalking], sample::kHeroTunic, FigureOnScreen(26, 14, 26, 14, kW, kH),
                 "the hero by the greeter");
  ExpectFigureAt(Frames[kTalking], sample::kGreeterTunic, FigureOnScreen(28, 14, 26, 14, kW, kH),
                 "the greeter");
  ExpectFigureAt(Frames[kClosed], sample::kHeroTunic, FigureOnScreen(26, 14, 26, 14, kW, kH),
                 "the hero after the message");

  // The message window covers the top of the view while it is open (the hero stands in the lower
  // half of it): nearly every pixel there changes when it closes; the map below the figures
  // stays the same.
  int changed = 0, inside = 0;
  const Rect window{130, 45, 370, 65};
  for (int y = window.y; y < window.y + window.h; ++y) {
    for (int x = window.x; x < window.x + window.w; ++x, ++inside) {
      changed += Frames[kTalking].pixels[y * 640 + x] != Frames[kClosed].pixels[y * 640 + x];
    }
  }
  EXPECT_GT(changed, inside * 9 / 10);
  for (int y = 220; y < kViewY + kViewH; ++y) {
    for (int x = kViewX; x < kViewX + kViewW; ++x) {
      ASSERT_EQ(Frames[kTalking].pixels[y * 640 + x], Frames[kClosed].pixels[y * 640 + x])
          << x << ", " << y;
    }
  }

  // The meadow (40 x 24 cells) takes the hero in at (18, 4); its ground is its own grass, with
  // none of the village's grass or roofs left in the view.
  ExpectFigureAt(Frames[kMeadow], sample::kHeroTunic, FigureOnScreen(18, 4, 18, 4, 40, 24),
                 "the hero in the meadow");
  const Rect nowhere{0, 0, 0, 0};
  int meadow = 0;
  for (uint8_t grass : {34, 35, 36}) meadow += CountInView(Frames[kMeadow], grass, nowhere).all;
  EXPECT_GT(meadow, kViewW * kViewH / 2);
  for (uint8_t village : {17, 18, 19, 23, 24, 25}) {
    EXPECT_EQ(CountInView(Frames[kMeadow], village, nowhere).all, 0) << int{village};
  }
  EXPECT_EQ(CurrentState.U32(GameState::kMapNumber), 1u);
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
  const std::vector<std::string> expected = {"WaveFadeOutWaitStart\n",  // the opening's end
                                             "Ld Shadow:\n",
                                             "Ld MapChip:\n",
                                             "Ld MapPat:\n",
                                             "Ld Map:\n",
                                             "WaveFadeOutWaitStart\n",
                                             "WavePlayOk\n",  // the village's music
                                             "Ld Shadow:\n",
                                             "Ld Map:\n",
                                             "WaveFadeOutWaitStart\n"};  // the meadow plays the
                                                                         // track already playing
  EXPECT_EQ(loads, expected);
}

}  // namespace
}  // namespace zr3
