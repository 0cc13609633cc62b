// Animation streams and AVI video in a playing cut-scene: the picture each frame shows, after
// switching away and back, and after a seek back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cutscene/demo_player.h"
#include "platform/system.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/archive_writer.h"
#include "tools/avi_writer.h"
#include "tools/cutscene_script_writer.h"
#include "tools/rle_stream_writer.h"

namespace zr3 {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kVideoX = 100;

class DemoMediaPlaybackTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    dir_ = temp_dir_.path();
    platform::SetProgramDirectory(dir_);

    // Stream record k and video frame k fill their pictures with k + 1 and 50 + k.
    std::vector<Bytes> records;
    for (int k = 0; k < 12; ++k) records.push_back({253, 8, static_cast<uint8_t>(k + 1)});
    ASSERT_TRUE(tools::WriteFileBytes(dir_ + "s.rle", tools::BuildRleStream(4, 2, {}, records)));
    tools::AviVideo video;
    video.width = 4;
    video.height = 1;
    for (int k = 0; k < 12; ++k)
      video.frames.push_back({Bytes(4, static_cast<uint8_t>(50 + k)), true, {}});
    ASSERT_TRUE(tools::WriteFileBytes(dir_ + "v.avi", tools::BuildAvi(video)));

    // Track 1: the stream from frame 2, first frame 1; track 2: the video from frame 3 at x 100.
    tools::CutsceneScriptWriter w;
    w.Add("Object", {1}).Add("View", {2}).Add("Delete", {20});
    w.Add("Load", {2, 10, 0, 5, std::string("s.rle")});
    w.Add("Object", {2}).Add("View", {3}).Add("Delete", {20});
    w.Add("Load", {3, 0, 0, 6, std::string("v.avi")});
    w.Add("MoveTo", {0, 17, kVideoX, 0, kVideoX, 0});
    const std::string text = w.Text();
    ASSERT_TRUE(player_.Open(false, platform::kShownSurface, 4));
    ASSERT_TRUE(player_.LoadScriptBytes(Bytes(text.begin(), text.end()), "test"));
    player_.Start();
  }
  void TearDown() override {
    player_.Close();
    UiTest::TearDown();
  }

  // Plays steps frames; for each presented one, the stream's and the video's first pixel.
  std::vector<std::pair<int, int>> Play(int steps) {
    platform::headless::ClearRecords();
    for (int i = 0; i < steps; ++i) player_.Step();
    std::vector<std::pair<int, int>> shown;
    for (const platform::headless::PresentRecord& p : platform::headless::Presents()) {
      shown.emplace_back(p.pixels[0], p.pixels[kVideoX]);
    }
    return shown;
  }

  TempDir temp_dir_;
  DemoPlayer player_;
  std::string dir_;
};

using Shown = std::vector<std::pair<int, int>>;

TEST_F(DemoMediaPlaybackTest, StreamAndVideoShowOnePictureAFrameFromTheirStart) {
  // The stream shows record 0 at relative frames 0 and 1, then record k at 1 + k; the video
  // shows frame k at relative frame k.
  EXPECT_EQ(Play(8), (Shown{{0, 0}, {0, 0}, {1, 0}, {1, 50}, {2, 51}, {3, 52}, {4, 53}, {5, 54}}));
}

TEST_F(DemoMediaPlaybackTest, SwitchingAwayAndBackContinuesWhereItStopped) {
  Play(8);
  player_.OnActivateApp(0);
  player_.OnActivateApp(1);
  EXPECT_EQ(Play(2), (Shown{{6, 55}, {7, 56}}));
}

TEST_F(DemoMediaPlaybackTest, ASeekBackShowsTheFrameItReaches) {
  Play(10);
  player_.Seek(4);
  EXPECT_EQ(Play(2), (Shown{{2, 51}, {3, 52}}));
}

// A stream whose first frame is its track's start shows record 0 on the frame that creates it and
// record k k frames later.
TEST_F(DemoMediaPlaybackTest, AStreamFromItsTracksStartShowsRecordZeroFirst) {
  DemoTrack track(10, 5, 14);
  track.object_count = 1;
  DemoObjectSlot& slot = track.slots[0];
  slot.start = 5;
  slot.type = kDemoRleStream;
  slot.file_name = "s.rle";
  std::vector<int> shown;
  for (uint32_t frame = 5; frame < 9; ++frame) {
    track.UpdateObjects(frame, DemoDirs{});
    ASSERT_NE(slot.object, nullptr);
    shown.push_back(slot.object->stream->pixels()[0] - 1);
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace zr3
