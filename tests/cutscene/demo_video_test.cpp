// AVI video of cut-scene objects: which video frame shows at which relative frame, seeks, and
// files that do not open.
#include "cutscene/demo_video.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/support/temp_dir.h"
#include "tools/archive_writer.h"
#include "tools/avi_writer.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;

class DemoVideoTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    detail::ForgetVideoReports();
    platform::SetProgramDirectory(dir_);
    // 100 frames of 4 x 1 pixels; every pixel of frame k holds k.
    tools::AviVideo video;
    video.width = 4;
    video.height = 1;
    for (int k = 0; k < 100; ++k)
      video.frames.push_back({Bytes(4, static_cast<uint8_t>(k)), true, {}});
    ASSERT_TRUE(tools::WriteFileBytes(At("v.avi"), tools::BuildAvi(video)));
  }

  static int Shown(const DemoVideo& video) {
    return video.pixels().empty() ? -1 : video.pixels()[3];
  }
};

TEST_F(DemoVideoTest, ShowsOneVideoFrameAFrameFromItsFirstFrameOn) {
  struct Case {
    uint32_t param;
    std::vector<std::pair<int, int>> frame_and_shown;
  };
  const Case cases[] = {
      {0, {{0, 0}, {1, 1}, {57, 57}, {99, 99}, {100, 99}, {140, 99}}},
      {50, {{0, 0}, {5, 0}, {6, 1}, {50, 45}, {99, 94}, {100, 94}}},
  };
  for (const Case& c : cases) {
    DemoVideo video;
    ASSERT_TRUE(video.Open(dir_ + "v.avi", 0, c.param / 10));
    EXPECT_TRUE(video.visible());
    EXPECT_EQ(video.width(), 4);
    EXPECT_EQ(video.height(), 1);
    EXPECT_EQ(video.frame_count(), 100);
    EXPECT_EQ(Shown(video), 0);
    for (const auto& [frame, shown] : c.frame_and_shown) {
      video.Step(frame);
      EXPECT_EQ(Shown(video), shown) << "param " << c.param << ", frame " << frame;
    }
  }
}

TEST_F(DemoVideoTest, SeekShowsTheFrameDueAtOnce) {
  DemoVideo video;
  ASSERT_TRUE(video.Open("v.avi", 0, 5));
  const struct {
    int n;
    int shown;
    int current;
  } seeks[] = {{60, 55, 60}, {3, 0, 5}, {99, 94, 99}, {100, 94, 99}, {-1, 94, 99}, {5, 0, 5}};
  for (const auto& seek : seeks) {
    video.Seek(seek.n);
    EXPECT_EQ(Shown(video), seek.shown) << seek.n;
    EXPECT_EQ(video.current_frame(), seek.current) << seek.n;
  }
  EXPECT_FALSE(video.Open("v.avi", 10, 5));  // already showing
}

// Each is named in one line with the reason; a video of 4 or 16 bits a pixel is not palette
// indexes and is not shown.
TEST_F(DemoVideoTest, AFileThatHoldsNoVideoItShowsStaysNotVisible) {
  auto write = [&](const char* name, uint32_t compression, uint16_t bits) {
    tools::AviVideo coded;
    coded.width = 4;
    coded.height = 1;
    coded.compression = compression;
    coded.bits = bits;
    coded.frames.push_back({Bytes(static_cast<size_t>(4 * bits + 31) / 32 * 4, 1), true, {}});
    ASSERT_TRUE(tools::WriteFileBytes(At(name), tools::BuildAvi(coded)));
  };
  write("x.avi", 0x44495658, 8);  // 'XVID'
  write("four.avi", 0, 4);
  write("sixteen.avi", 0, 16);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"none.avi", "it cannot be opened"},
      {"x.avi",
       "its video is coded as 'XVID' with 8 bits a pixel; only 8-bit palette indexes are shown"},
      {"four.avi",
       "its video is coded as uncompressed with 4 bits a pixel; only 8-bit palette indexes are "
       "shown"},
      {"sixteen.avi",
       "its video is coded as uncompressed with 16 bits a pixel; only 8-bit palette indexes are "
       "shown"},
  };
  for (const auto& c : cases) {
    DemoVideo video;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(video.Open(c.name, 0, 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, std::string("zr3: video ") + c.name + ": " + c.reason + "\n");
    EXPECT_FALSE(video.visible());
    EXPECT_TRUE(video.pixels().empty());
    video.Step(1);
    video.Seek(1);
  }
}

TEST_F(DemoVideoTest, AVideoCutByItsFileEndIsNamedOnceAndShowsWhatItHolds) {
  // Three RLE8 frames of 4 x 4 filled with 1, 2 and 3; the index and the last frame's upper
  // rows are cut off (each row codes as a run and the end of the row, four bytes).
  tools::AviVideo video;
  video.width = video.height = 4;
  video.rle8 = true;
  for (uint8_t k = 1; k <= 3; ++k)
    video.frames.push_back({tools::AviRle8Frame(4, 4, Bytes(16, k)), true, {}});
  Bytes file = tools::BuildAvi(video);
  file.resize(file.size() - (8 + 16 * 3) - (video.frames[2].data.size() - 4));
  ASSERT_TRUE(tools::WriteFileBytes(At("cut.avi"), file));

  DemoVideo player;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(player.Open("cut.avi", 0, 0));
  for (const int n : {1, 2, 0, 2}) player.Seek(n);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(said, "zr3: video cut.avi: frame 2 is cut short by the end of the file\n");
  // Its bottom row over frame 1, as nothing marks frame 2 a key frame without the index.
  Bytes expected(16, 2);
  std::fill_n(expected.begin() + 12, 4, uint8_t{3});
  EXPECT_EQ(Bytes(player.pixels().begin(), player.pixels().end()), expected);
}

}  // namespace
}  // namespace zr3
