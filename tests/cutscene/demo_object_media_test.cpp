// Cut-scene objects that show an animation stream or an AVI video: what they draw after opening,
// stepping and seeking, and objects whose file does not open.
#include "cutscene/demo_object_media.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/support/pages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/archive_writer.h"
#include "tools/avi_writer.h"
#include "tools/rle_stream_writer.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kSurface = 4;
constexpr uint8_t kBack = 9;
constexpr int kX = 10;
constexpr int kY = 20;

// Picture k of width x height: pixel (x, y) = 100 k + 8 y + x + 1.
Bytes Picture(int width, int height, int k) {
  Bytes pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<uint8_t>(100 * k + 8 * y + x + 1));
  }
  return pixels;
}

class DemoObjectMediaTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = temp_dir_.path();
    platform::SetProgramDirectory(dir_);
    FillSurface(kSurface, [](int, int) { return kBack; });
  }
  // Draws the object plainly at (kX, kY) on a cleared surface and checks that the surface shows
  // expected there (width x height) and the background elsewhere.
  void ExpectDrawn(DemoObject& object, int width, int height, const Bytes& expected) {
    FillSurface(kSurface, [](int, int) { return kBack; });
    object.Draw(kSurface, kX, kY, kDemoModePlain, kDemoPlainPower);
    const Page page = SurfacePage(kSurface);
    Page want(page.size(), kBack);
    for (int y = 0; y < height && !expected.empty(); ++y) {
      for (int x = 0; x < width; ++x) want[(kY + y) * 640 + kX + x] = expected[y * width + x];
    }
    EXPECT_EQ(page, want);
  }

  TempDir temp_dir_;
  std::string dir_;
};

TEST_F(DemoObjectMediaTest, StreamObjectDrawsItsCurrentRecord) {
  std::array<tools::RgbColor, 256> colors{};
  colors[200] = {255, 255, 255};
  const Bytes first = Picture(8, 4, 0);
  const Bytes second = Picture(8, 4, 1);
  ASSERT_TRUE(tools::WriteFileBytes(
      dir_ + "s.rle", tools::BuildRleStream(8, 4, colors,
                                            {tools::EncodeRleRecord(Bytes(32, 0), first),
                                             tools::EncodeRleRecord(first, second)})));
  DemoObject object(0, 0, 10);  // first frame 1, streamed
  ASSERT_TRUE(OpenDemoStream(object, "s.rle"));
  EXPECT_EQ(object.visible, 1u);
  EXPECT_EQ(object.width, 8);
  EXPECT_EQ(object.height, 4);
  EXPECT_EQ(object.palette[200], (DemoRgb{31, 31, 31}));
  ASSERT_TRUE(SeekDemoStream(object, 0));
  ExpectDrawn(object, 8, 4, first);
  StepDemoStream(object, 1);
  ExpectDrawn(object, 8, 4, first);
  StepDemoStream(object, 2);
  ExpectDrawn(object, 8, 4, second);
  ASSERT_TRUE(SeekDemoStream(object, 1));  // record 0 again, over what is shown
  ExpectDrawn(object, 8, 4, first);
}

TEST_F(DemoObjectMediaTest, VideoObjectDrawsItsCurrentFrameUpright) {
  tools::AviVideo avi;
  avi.width = 6;
  avi.height = 3;
  for (int k = 0; k < 4; ++k) {
    avi.frames.push_back({tools::AviRgbFrame(6, 3, Picture(6, 3, k)), true, {}});
  }
  ASSERT_TRUE(tools::WriteFileBytes(dir_ + "v.avi", tools::BuildAvi(avi)));
  DemoObject object(0, 0, 10);  // first frame 1
  ASSERT_TRUE(OpenDemoVideo(object, "v.avi", 0));
  EXPECT_EQ(object.visible, 1u);
  EXPECT_EQ(object.video_open, 1u);
  ExpectDrawn(object, 6, 3, Picture(6, 3, 0));
  StepDemoVideo(object, 3);
  ExpectDrawn(object, 6, 3, Picture(6, 3, 2));
  SeekDemoVideo(object, 0);
  ExpectDrawn(object, 6, 3, Picture(6, 3, 0));
  EXPECT_FALSE(OpenDemoVideo(object, "v.avi", 2));  // visible already
}

TEST_F(DemoObjectMediaTest, ObjectsWhoseFileDoesNotOpenDrawNothing) {
  DemoObject stream(0, 0, 1);
  EXPECT_FALSE(OpenDemoStream(stream, "none.rle"));
  EXPECT_FALSE(SeekDemoStream(stream, 0));
  StepDemoStream(stream, 3);
  DemoObject video(0, 0, 0);
  EXPECT_FALSE(OpenDemoVideo(video, "none.avi", 0));
  SeekDemoVideo(video, 1);
  StepDemoVideo(video, 2);
  for (DemoObject* object : {&stream, &video}) {
    EXPECT_EQ(object->visible, 0u);
    ExpectDrawn(*object, 0, 0, {});
  }
}

}  // namespace
}  // namespace zr3
