// The sample data set's cut-scenes, played by the program from start-up: the logo before the
// title (skippable by a key), and the opening after the title menu's new game, which hands over to
// the play screen through the title picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "engine/ui/sjis.h"
#include "platform/glyphs.h"
#include "tests/support/log_traces.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tools/sample_data/cutscenes.h"
#include "tools/sample_data/pictures.h"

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

// From the opening's end to the play screen of a new game: the title picture, whole in its own
// colours once its palette has come up from black, then the dissolve into the play screen.
struct AfterOpening {
  tools::PictureData title, play;    // the title picture and the play screen's frame picture
  std::deque<PresentRecord> recent;  // the latest presents since the opening
  uint32_t title_put_ms = 0;         // the first present of the title's pixels, before its fade
  uint32_t title_full_ms = 0;        // the first present of the title in its own colours
  uint32_t title_last_ms = 0;        // and the last
  std::vector<uint32_t> mixed_ms;    // presents of the dissolve: title and play screen pixels only
  int other_pixels = 0;              // pixels of those presents that are neither
  uint32_t play_ms = 0;              // the first present of the whole play screen
};
AfterOpening After;

enum class Shows { kTitle, kPlay, kBoth, kOther };

// Whether every pixel of the frame shows the title's colour, the play screen's, either of them, or
// neither (step 8 looks at every eighth pixel of every eighth row).
Shows WhatShows(const PresentRecord& f, size_t step, int* neither) {
  bool title = true, play = true;
  *neither = 0;
  for (size_t y = 0; y < 480; y += step) {
    for (size_t x = 0; x < 640; x += step) {
      const size_t i = y * 640 + x;
      const Rgb3 seen = Of(f.palette[f.pixels[i]]);
      const auto colour = [i](const tools::PictureData& p) {
        const uint8_t q = p.pixels[i];
        return Rgb3{p.palette[4 * q], p.palette[4 * q + 1], p.palette[4 * q + 2]};
      };
      const bool is_title = seen == colour(After.title), is_play = seen == colour(After.play);
      title &= is_title;
      play &= is_play;
      *neither += !is_title && !is_play;
    }
  }
  return title ? Shows::kTitle : play ? Shows::kPlay : *neither == 0 ? Shows::kBoth : Shows::kOther;
}

void WatchAfterOpening(const PresentRecord& f) {
  const int opening_frames = Frames.opening_frames;
  KeepFrame(f);
  if (opening_frames == 0 || Frames.opening_frames != opening_frames || After.play_ms != 0) return;
  After.recent.push_back(f);
  if (After.recent.size() > 8) After.recent.pop_front();
  int neither = 0;
  Shows shows = WhatShows(f, 8, &neither);
  if (shows != Shows::kOther) shows = WhatShows(f, 1, &neither);
  switch (shows) {
    case Shows::kTitle:
      if (After.title_full_ms == 0) {
        After.title_full_ms = f.time_ms;
        // Its pixels went up before the fade, under the palette in force then.
        for (const PresentRecord& earlier : After.recent) {
          if (earlier.pixels == f.pixels) {
            After.title_put_ms = earlier.time_ms;
            break;
          }
        }
      }
      After.title_last_ms = f.time_ms;
      break;
    case Shows::kPlay:
      After.play_ms = f.time_ms;
      break;
    case Shows::kBoth:
    case Shows::kOther:
      if (After.title_full_ms != 0) {
        After.mixed_ms.push_back(f.time_ms);
        After.other_pixels += neither;
      }
      break;
  }
}

TEST_F(SampleCutscenesTest, AfterTheOpeningTheTitleFadesInFromBlackAndDissolvesIntoThePlayScreen) {
  Frames = {};
  After = AfterOpening();
  platform::UseFakeGlyphs(false);  // the pictures' letters come from the real face
  After.title = sample::TitlePicture();
  After.play = sample::PlayFramePicture();
  platform::UseFakeGlyphs(true);
  const std::string keys = testing::Keys({"down", "return"}, 10000) + "23000 key-up f1\n";
  EXPECT_EQ(Play(keys, "", WatchAfterOpening), 0);
  ASSERT_GE(Frames.opening_frames, 60);
  ASSERT_NE(After.title_full_ms, 0u) << "the title picture in its own colours after the opening";
  ASSERT_NE(After.title_put_ms, 0u);
  // Its palette comes up from black in 49 steps of 2 units of 16 ms, then 10 units pass before
  // the game puts the picture up again.
  EXPECT_GE(After.title_full_ms - After.title_put_ms, 49u * 32 + 160);
  EXPECT_LT(After.title_full_ms - After.title_put_ms, 49u * 32 + 160 + 100);
  // Another 10 units, then the dissolve: nine steps a frame period of 4 (85 ms) apart, of which
  // the last two cover every pixel.
  ASSERT_NE(After.play_ms, 0u) << "the play screen after the title";
  ASSERT_EQ(After.mixed_ms.size(), 7u);
  EXPECT_EQ(After.other_pixels, 0) << "the dissolve shows only the two pictures";
  EXPECT_GE(After.mixed_ms.front() - After.title_last_ms, 160u);
  for (size_t k = 1; k < After.mixed_ms.size(); ++k) {
    EXPECT_GE(After.mixed_ms[k] - After.mixed_ms[k - 1], 85u) << k;
  }
  EXPECT_GE(After.play_ms - After.mixed_ms.back(), 85u);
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
