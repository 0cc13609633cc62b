/*
 * Plays a video through an AVI reader, translating relative cut-scene frames into video frames.
 * Open creates the reader and shows the first picture; Seek and Step then pick a frame and hand it
 * to Show, which has the reader decode it. The picture stays in the reader, so pixels and CopyTo
 * work on whatever was read last.
 */
#include "cutscene/demo_video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>

#include "cutscene/pack_file.h"

namespace zr3 {

namespace {

std::set<std::string>& ReportedVideos() {
  static std::set<std::string> reported;
  return reported;
}

// Each file's trouble is named once; the scene goes on without the video.
void ReportVideo(const std::string& name, const std::string& what) {
  if (!ReportedVideos().insert(name).second) return;
  std::fprintf(stderr, "zr3: video %s: %s\n", name.c_str(), what.c_str());
}

}  // namespace

namespace detail {

void ForgetVideoReports() {
  ReportedVideos().clear();
}

}  // namespace detail

bool DemoVideo::Open(std::string_view path, int32_t n, uint32_t first_frame) {
  if (visible_) return false;
  if (reader_) {
    Seek(n);
    return true;
  }
  name_ = path;
  const std::optional<std::string> host = DemoFilePath(path);
  std::string error = "its name leaves the program directory";
  if (host) reader_ = platform::AviReader::Open(*host, &error);
  if (!reader_) {
    ReportVideo(name_, error);
    return false;
  }
  frame_count_ = static_cast<int32_t>(std::min<uint32_t>(reader_->frame_count(), INT32_MAX));
  first_frame_ = static_cast<int32_t>(std::min<uint32_t>(first_frame, INT32_MAX));
  // Video frame 0 belongs to relative frame first_frame_, so a Step to that frame finds it already
  // shown.
  current_frame_ = first_frame_;
  Show(0);
  visible_ = true;
  return true;
}

void DemoVideo::Close() {
  reader_.reset();
  frame_count_ = 0;
  current_frame_ = 0;
  visible_ = false;
}

void DemoVideo::Seek(int32_t n) {
  if (!reader_ || n < 0 || n >= frame_count_) return;
  if (n < first_frame_) {
    current_frame_ = first_frame_;
    Show(0);
  } else {
    current_frame_ = n;
    // With first_frame_ 30, n = 45 shows video frame 15. As n is below the frame count, the
    // difference is too.
    Show(n - first_frame_);
  }
}

void DemoVideo::Step(int32_t n) {
  // Before first_frame_ the picture already shown simply stays.
  if (!reader_ || n < 0 || n < first_frame_ || n >= frame_count_ || current_frame_ == n) return;
  Show(n - first_frame_);
  current_frame_ = n;
}

void DemoVideo::Show(int32_t video_frame) {
  // A frame that cannot be read leaves the picture shown.
  reader_->ReadFrame(static_cast<uint32_t>(video_frame));
  if (!reader_->damage().empty()) ReportVideo(name_, reader_->damage());
}

std::span<const uint8_t> DemoVideo::pixels() const {
  return reader_ ? reader_->pixels() : std::span<const uint8_t>{};
}

void DemoVideo::CopyTo(PixelView dst) const {
  const std::span<const uint8_t> frame = pixels();
  // While closed, height() is 0, so the loop never indexes the empty span.
  const int rows = std::min(height(), dst.height);
  const auto columns = static_cast<size_t>(std::min(width(), dst.width));
  for (int y = 0; y < rows; ++y) {
    std::memcpy(dst.Row(y), &frame[static_cast<size_t>(y) * static_cast<size_t>(width())], columns);
  }
}

}  // namespace zr3
