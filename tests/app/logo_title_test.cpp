// The start of the sample game as a player sees it: the logo's gold letters on black, then the
// title picture at full brightness in its own colours with the menu's four rows legible over it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/glyphs.h"
#include "tests/support/player_view.h"
#include "tests/support/sample_play.h"
#include "tools/sample_data/pictures.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;

constexpr uint32_t kQuitMs = 12000;  // the title menu has been up for seconds by then

// The logo's gold ramp (16 steps from (120, 70, 10) to (255, 240, 170)), as the sample data
// defines it; step 8 is the bar under the letters, steps 5..15 the letters' rows.
Rgb3 Gold(int step) {
  auto at = [step](int from, int to) {
    return static_cast<uint8_t>(std::lround(from + (to - from) * step / 15.0));
  };
  return {at(120, 255), at(70, 240), at(10, 170)};
}

// The bar: 300 x 2 pixels at (170, 272); the letters "ZR3" stand above it, the line of small
// grey letters below it.
constexpr testing::Rect kBar{170, 272, 300, 2};
constexpr testing::Rect kLetters{0, 120, 640, 140};
constexpr testing::Rect kSmallLine{0, 285, 640, 40};

// The title menu's box with its frame, and the four rows of its text.
constexpr testing::Rect kMenu{216, 132, 208, 112};
constexpr int kFirstRowY = 150, kRowPitch = 20, kRowH = 16;

struct Seen {
  int logo_frames = 0;  // frames with the whole bar in its gold: the logo at full brightness
  uint32_t last_logo_ms = 0;
  PresentRecord logo;
  uint32_t first_title_ms = 0;  // the first frame that shows the title picture to the eye
  PresentRecord title;          // the last frame
};
Seen Frames;

// The share of the screen that does not look black, on a grid of every eighth pixel: cheap
// enough for each of the thousand presents that measure the frame rate.
double LitShare(const PresentRecord& f) {
  int lit = 0, all = 0;
  for (int y = 0; y < 480; y += 8) {
    for (int x = 0; x < 640; x += 8, ++all) lit += !testing::Dark(testing::SeenAt(f, x, y));
  }
  return static_cast<double>(lit) / all;
}

void KeepFrame(const PresentRecord& f) {
  if (testing::CountSeen(f, kBar, Gold(8)) == kBar.w * kBar.h) {
    if (Frames.logo_frames++ == 0) Frames.logo = f;
    Frames.last_logo_ms = f.time_ms;
  }
  if (Frames.logo_frames > 0 && Frames.first_title_ms == 0 && LitShare(f) > 0.5) {
    Frames.first_title_ms = f.time_ms;
  }
  Frames.title = f;
}

class LogoTitleTest : public testing::SamplePlayTest {};

TEST_F(LogoTitleTest, TheLogoShowsItsGoldLettersThenTheTitleShowsItsPictureAndMenu) {
  // The picture with the letters of the font the generator drew them with; the program runs
  // with the tests' stand-in glyphs, which only its menu shows.
  platform::UseFakeGlyphs(false);
  const tools::PictureData picture = sample::TitlePicture();
  platform::UseFakeGlyphs(true);
  Frames = {};
  EXPECT_EQ(Play(std::to_string(kQuitMs) + " key-up f1\n", "", KeepFrame), 0);

  // The logo: 2 s of which the letters stand at full brightness from frame 8 to frame 22.
  EXPECT_GE(Frames.logo_frames, 10);
  ASSERT_EQ(Frames.logo.pixels.size(), 640u * 480u);
  int gold = 0;
  for (int step = 5; step <= 15; ++step)
    gold += testing::CountSeen(Frames.logo, kLetters, Gold(step));
  EXPECT_GT(gold, 10000) << "the letters ZR3 in their gold";
  int grey = 0;
  for (int y = kSmallLine.y; y < kSmallLine.y + kSmallLine.h; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Rgb3 c = testing::SeenAt(Frames.logo, x, y);
      grey += c.r >= 90 && c.r == c.g && c.b >= c.r;
    }
  }
  EXPECT_GT(grey, 1000) << "the line of small letters in grey to white";
  EXPECT_GT(testing::LookAt(Frames.logo, testing::kScreen).dark_share, 0.8) << "on black";

  // The title comes up only after the logo has gone.
  EXPECT_GT(Frames.first_title_ms, Frames.last_logo_ms);

  // At the end the title picture stands at full brightness: outside the menu every pixel shows
  // the picture's own colour.
  ASSERT_EQ(Frames.title.pixels.size(), 640u * 480u);
  int wrong = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      if (kMenu.Contains(x, y)) continue;
      const uint8_t p = picture.pixels[y * 640 + x];
      const Rgb3 want{picture.palette[4 * p], picture.palette[4 * p + 1],
                      picture.palette[4 * p + 2]};
      wrong += !(testing::SeenAt(Frames.title, x, y) == want);
    }
  }
  EXPECT_EQ(wrong, 0) << "pixels outside the menu that differ from the title picture";
  EXPECT_TRUE(testing::ShowsPicture(Frames.title, testing::kScreen, 40, 0.2));

  // The menu: each of its four rows carries light letters on the box's dark ground.
  for (int row = 0; row < 4; ++row) {
    const testing::Rect r{kMenu.x + 8, kFirstRowY + row * kRowPitch, kMenu.w - 16, kRowH};
    int light = 0, dark = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
      for (int x = r.x; x < r.x + r.w; ++x) {
        const Rgb3 c = testing::SeenAt(Frames.title, x, y);
        const int luma = (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
        light += luma >= 160;
        dark += luma <= 60;
      }
    }
    EXPECT_GT(light, 150) << "the letters of row " << row;
    EXPECT_GT(dark, r.w * r.h / 3) << "the ground of row " << row;
  }
}

}  // namespace
}  // namespace zr3
