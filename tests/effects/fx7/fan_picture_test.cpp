// The great pulse's fan picture: archive entry 0x901F, a palette stream and a 512 x 512 picture
// stream whose pixels start 8 bytes into the loaded data, unfolded on eight textured triangles.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "effects/fx7/fx7_work.h"
#include "effects/fx7/great_pulse.h"
#include "effects/raster/textured_triangles.h"
#include "engine/archive.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "platform/system.h"
#include "state/game_state.h"
#include "tests/effects/raster/raster_screen.h"
#include "tests/support/headless_backend.h"
#include "tests/support/temp_dir.h"
#include "tools/start_up_archive.h"

namespace zr3 {
namespace {

// Colours run from 100 to 189, so index 0 never occurs. They step by one every 8 columns, so a
// picture read from 8 bytes too early or too late comes out one colour off almost everywhere and
// fails the comparison.
tools::PictureData FanPicture() {
  tools::PictureData p = tools::PlainPicture(512, 512, 0);
  for (uint32_t y = 0; y < 512; ++y) {
    for (uint32_t x = 0; x < 512; ++x)
      p.pixels[y * 512 + x] = static_cast<uint8_t>((x / 8 + y / 4) % 90 + 100);
  }
  return p;
}

class FanPictureTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    platform::SetProgramDirectory(dir_);
    CurrentState = GameState{};
    content_ = tools::MinimalStartUpContent();
  }
  void TearDown() override {
    // Done before the temporary directory goes, so that the next test of the process does not
    // start with indexes of this test's archives.
    detail::ForgetArchiveIndexes();
    FreeWorkAreas();
    platform::StopBackend();
    TempDirTest::TearDown();
  }
  // Entries must be in content_ before this call, which writes the archives and then loads their
  // indexes afresh.
  void Install() {
    ASSERT_TRUE(tools::WriteStartUpData(dir_, content_));
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
  }
  // Step 80 of stage 101: the fan's set-up, which loads the picture.
  void StartFan() {
    FxStep = 80;
    FxVal[3] = 150;
    RunFxStage101();
  }
  tools::StartUpContent content_;
};

TEST_F(FanPictureTest, TheOpenFanShowsThePictureOfEntry901F) {
  const tools::PictureData picture = FanPicture();
  content_.more[kFanPictureEntry] = tools::PictureEntry(picture);
  Install();
  StartFan();
  EXPECT_EQ(FxStep, 90);
  EXPECT_EQ(FxLevel, 10);
  // The rim of step 100 at phase 0 (w = 0), the base 40 rows below actor 7's row.
  for (size_t i = 0; i < 9; ++i) FxObjA[i] = FxObjB[i] = 0;
  FxObjB[2] = FxObjB[3] = FxObjB[4] = FxObjB[6] = FxObjB[7] = FxObjB[8] = 256;
  FxObjA[2] = FxObjA[8] = 160;
  FxObjA[4] = FxObjA[5] = FxObjA[6] = 352;
  FxVal[2] = 120.0;
  test::Screen drawn, recipe;
  DrawFxFan(drawn.View());
  const Texture t{picture.pixels, 9, 9};
  const auto vx = [](int x, int y, uint16_t u, uint16_t v) {
    return TexVertex{static_cast<int16_t>(x), static_cast<int16_t>(y), 0, u, v};
  };
  // Points 0 and 1 coincide, so the first and last triangles have no area and the wedge above the
  // centre stays open. Elsewhere one texel falls on one pixel: u = x - 64, v = y + 40.
  const std::array<TexVertex, 9> v = {
      vx(320, 120, 256, 160), vx(320, 120, 256, 0),   vx(576, -40, 512, 0),
      vx(576, 120, 512, 160), vx(576, 472, 512, 512), vx(320, 472, 256, 512),
      vx(64, 472, 0, 512),    vx(64, 120, 0, 160),    vx(64, -40, 0, 0)};
  const int tris[8][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5},
                          {0, 5, 6}, {0, 6, 7}, {8, 0, 7}, {0, 8, 1}};
  for (const auto& k : tris)
    DrawTexturedTriangle(recipe.View(), t, v[k[0]], v[k[1]], v[k[2]], 0, nullptr);
  // Without this, two untouched screens would pass as equal.
  EXPECT_NE(recipe.bytes, test::Screen().bytes);
  EXPECT_EQ(drawn.bytes, recipe.bytes);
}

TEST_F(FanPictureTest, AMissingEntryIsReportedAndNothingIsDrawn) {
  Install();
  // Capture starts before the set-up call because the message is written while the picture loads.
  testing::internal::CaptureStderr();
  StartFan();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("0x901F cannot be read"), std::string::npos) << err;
  // A failed load still moves the step on, so the stage does not wait for the picture.
  EXPECT_EQ(FxStep, 90);
  FxObjB[2] = FxObjB[4] = 256;
  FxObjA[4] = 352;
  FxVal[2] = 120.0;
  test::Screen drawn;
  DrawFxFan(drawn.View());
  EXPECT_EQ(drawn.bytes, test::Screen().bytes);
}

}  // namespace
}  // namespace zr3
