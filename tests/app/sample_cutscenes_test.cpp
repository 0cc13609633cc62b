// The sample data set's cut-scenes, played by the program from start-up: the logo before the
// title (skippable by a key), and the opening after the title menu's new game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/ui/sjis.h"
#include "tests/support/log_traces.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tools/sample_data/cutscenes.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
namespace sample = zr3::sample;

struct Seen {
  int logo_frames = 0;     // gold letters in the logo's palette
  int opening_frames = 0;  // the sky in the opening's palette
  uint32_t last_logo_ms = 0;
  uint32_t first_opening_ms = 0;
  int captions = 0;  // opening frames with letters of the first caption
  int stars = 0;     // opening frames with the shooting star's white head (a video object)
  int most_green_in_water = 0;  // the hills' green seen through the waving water, at most
  int least_water = 640 * sample::kWaterH;  // the water strip's pixels in water colours, at least
};
Seen Frames;

int CountRange(const PresentRecord& f, int first, int last) {
  return static_cast<int>(std::count_if(f.pixels.begin(), f.pixels.end(),
                                        [&](uint8_t p) { return p >= first && p <= last; }));
}

void KeepFrame(const PresentRecord& f) {
  const platform::PaletteEntry gold = f.palette[sample::kCutsceneGold + 15];
  if (gold.red > 200 && CountRange(f, sample::kCutsceneGold, sample::kCutsceneGold + 15) > 2000 &&
      CountRange(f, 0, 0) > 200000) {
    ++Frames.logo_frames;
    Frames.last_logo_ms = f.time_ms;
  }
  const platform::PaletteEntry sky = f.palette[sample::kCutsceneSkyTop + 25];
  if (sky.red > 100 &&
      CountRange(f, sample::kCutsceneSkyTop, sample::kCutsceneSkyTop + 31) > 50000) {
    if (Frames.opening_frames++ == 0) Frames.first_opening_ms = f.time_ms;
    if (CountRange(f, sample::kCutsceneLetters, sample::kCutsceneLetters + 15) > 500)
      ++Frames.captions;
    int head = 0;
    for (int y = sample::kStarVideoY; y < sample::kStarVideoY + sample::kStarVideoHeight; ++y) {
      const auto row = f.pixels.begin() + y * 640 + sample::kStarVideoX;
      head += static_cast<int>(
          std::count(row, row + sample::kStarVideoWidth, sample::kCutsceneLetters + 15));
    }
    if (head > 0) ++Frames.stars;
    // The strip as the player sees it, whole in its colours for the opening's first 4 s (the
    // curtain closes over it later).
    int green = 0, water = 0;
    for (int y = sample::kWaterY; y < sample::kWaterY + sample::kWaterH; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint8_t p = f.pixels[y * 640 + x];
        green += p >= sample::kCutsceneHill && p <= sample::kCutsceneHill + 15;
        water += p >= sample::kCutsceneWater && p <= sample::kCutsceneWater + 7;
      }
    }
    Frames.most_green_in_water = std::max(Frames.most_green_in_water, green);
    if (f.time_ms < Frames.first_opening_ms + 4000)
      Frames.least_water = std::min(Frames.least_water, water);
  }
}

class SampleCutscenesTest : public testing::SamplePlayTest {
 protected:
  std::vector<std::string> Traces() {
    const std::string failed = SjisLiteral("スクリプト読み込み失敗\n").c_str();
    return LogTraces(dir_ + "/ZR3TXT.LOG",
                     {"Script", "Stop Script", "BGM start", failed.substr(0, 4)});
  }
};

// New game on the title menu at 10 s: the logo has played by then, the opening follows.
TEST_F(SampleCutscenesTest, TheLogoPlaysBeforeTheTitleAndTheOpeningAfterNewGame) {
  Frames = {};
  const std::string keys = testing::Keys({"down", "return"}, 10000) + "26000 key-up f1\n";
  EXPECT_EQ(Play(keys, "/LOG", KeepFrame), 0);
  EXPECT_GE(Frames.logo_frames, 15) << "the letters at full gold for most of the logo's 2 s";
  EXPECT_GE(Frames.opening_frames, 60);
  EXPECT_GE(Frames.captions, 20);
  EXPECT_GE(Frames.stars, 10) << "the star crosses in 13 frames of video";
  EXPECT_LE(Frames.stars, 13);
  // The wave shifts the water's rows by up to 10 pixels either way, and no grass shows at its
  // edges.
  EXPECT_EQ(Frames.most_green_in_water, 0);
  EXPECT_EQ(Frames.least_water, 640 * sample::kWaterH);
  EXPECT_LT(Frames.last_logo_ms, 10000u);
  EXPECT_GT(Frames.first_opening_ms, 10000u);
  EXPECT_EQ(Traces(),
            (std::vector<std::string>{"Script load OK\n", "BGM start\n", "Script end\n",
                                      "Script load OK\n", "BGM start\n", "Script end\n"}));
}

// Keys pressed all through the logo: it fades out early, and the title still comes.
TEST_F(SampleCutscenesTest, AKeySkipsTheLogo) {
  Frames = {};
  std::string keys;
  // Each held for 100 ms, longer than a cut-scene frame.
  for (uint32_t t = 1000; t < 8000; t += 250) {
    keys += std::to_string(t) + " key-down escape\n" + std::to_string(t + 100) + " key-up escape\n";
  }
  EXPECT_EQ(Play(keys + "12000 key-up f1\n", "/LOG", KeepFrame), 0);
  EXPECT_LT(Frames.logo_frames, 15);
  const std::vector<std::string> traces = Traces();
  EXPECT_EQ(std::count(traces.begin(), traces.end(), "Stop Script\n"), 1);
  EXPECT_EQ(std::count(traces.begin(), traces.end(), "Script end\n"), 1);
}

}  // namespace
}  // namespace zr3
