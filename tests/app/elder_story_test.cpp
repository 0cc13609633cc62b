// A new game on the sample data set: the hero walks to the village elder, who offers his story;
// the screen flashes white, the story is told as a picture scene that closes on confirm, and the
// village comes back, drawn as before, with the hero below the elder; the story is told once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tools/sample_data/field_sprites.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;

constexpr uint32_t kLastEnterMs = 85000;            // the Enter that closes the story
constexpr uint32_t kQuitMs = kLastEnterMs + 31000;  // the input script's end, which quits

// Frames shown in the flash's white, frames shown in the scene palette (its entry 1 is the first
// grey of the text's ink ramp), and the village 10 s and 30 s after the story's close.
struct Seen {
  int white_frames = 0;
  uint32_t last_white_ms = 0;
  int scene_frames = 0;
  uint32_t last_scene_ms = 0;
  PresentRecord last_scene;
  PresentRecord after_10s;
  PresentRecord after_30s;
};
Seen Frames;

bool White(const PresentRecord& f) {
  for (int i : {16, 100, 207}) {
    if (f.palette[i].red != 255 || f.palette[i].green != 255 || f.palette[i].blue != 255) {
      return false;
    }
  }
  return true;
}

void KeepFrame(const PresentRecord& frame) {
  if (White(frame)) {
    ++Frames.white_frames;
    Frames.last_white_ms = frame.time_ms;
  }
  if (frame.palette[1].red == 76 && frame.palette[1].green == 76) {
    ++Frames.scene_frames;
    Frames.last_scene_ms = frame.time_ms;
    Frames.last_scene = frame;
  }
  if (frame.time_ms <= kLastEnterMs + 10000) Frames.after_10s = frame;
  if (frame.time_ms <= kLastEnterMs + 30000) Frames.after_30s = frame;
}

// New game; right held for ten cells of the main street (76 ms a cell) to stand below the
// elder at (20, 11); up into him; return to close his words; return again once the story's last
// block is up.
std::string Keys() {
  return testing::Keys({"down", "return"}, 10000) +
         "30000 key-down right\n"
         "30700 key-up right\n"
         "32500 key-down up\n"
         "33500 key-up up\n"
         "34500 key-down return\n"
         "34540 key-up return\n"
         "85000 key-down return\n"
         "85040 key-up return\n" +
         std::to_string(kQuitMs) + " key-up f1\n";
}

class ElderStoryTest : public testing::SamplePlayTest {};

TEST_F(ElderStoryTest, TheElderFlashesTheScreenWhiteAndTellsHisStoryAsAPictureScene) {
  Frames = {};
  EXPECT_EQ(Play(Keys(), "", KeepFrame), 0);
  EXPECT_GE(Frames.white_frames, 2) << "the flash shows the scene twice at full white";

  // Scene 1 runs 621 frames of text before its end waits for confirm.
  EXPECT_GT(Frames.scene_frames, 621);
  ASSERT_EQ(Frames.last_scene.pixels.size(), 640u * 480u);
  const auto at = [](const PresentRecord& f, int x, int y) { return f.pixels[y * 640 + x]; };
  // The window shows the story's picture (its colours 16..63) at its middle, and the closing
  // block's ink (1..15) stands below it.
  const uint8_t middle = at(Frames.last_scene, 320, 180);
  EXPECT_GE(middle, 16);
  EXPECT_LE(middle, 63);
  int ink = 0;
  for (int y = 320; y < 420; ++y) {
    for (int x = 120; x < 520; ++x)
      ink += at(Frames.last_scene, x, y) >= 1 && at(Frames.last_scene, x, y) <= 15;
  }
  EXPECT_GT(ink, 100);

  // The story is told once: nothing of the flash or the scene after its close.
  EXPECT_LT(Frames.last_white_ms, kLastEnterMs);
  EXPECT_LT(Frames.last_scene_ms, kLastEnterMs + 100);

  // Back in the village (44 x 28 cells) 10 s and 30 s later, as its map draws it in its own
  // colours: the main street's stone and the grass, the hero below the elder (at 20, 11).
  EXPECT_EQ(CurrentState.U32(GameState::kMapNumber), 0u);
  const Rgb3 kStreet{176, 164, 140}, kGrass{76, 152, 60};
  for (const PresentRecord* f : {&Frames.after_10s, &Frames.after_30s}) {
    SCOPED_TRACE(f->time_ms);
    ASSERT_EQ(f->pixels.size(), 640u * 480u);
    EXPECT_TRUE(testing::ShowsPicture(*f, testing::kPlayView, 20, 0.05));
    EXPECT_GT(testing::CountSeen(*f, testing::kPlayView, kStreet), 10000);
    EXPECT_GT(testing::CountSeen(*f, testing::kPlayView, kGrass), 20000);
    testing::ExpectFigureAt(*f, sample::kHeroTunic, testing::FigureOnScreen(20, 12, 20, 12, 44, 28),
                            "the hero");
  }
}

}  // namespace
}  // namespace zr3
