// AVI video of a cut-scene object: the frames of the file's first video stream, one a cut-scene
// frame, starting first_frame frames after the track's start. Frames are 8-bit indexes into the
// cut-scene's palette; the file's own palette is not used. AVI files are opened by their path and
// cannot be archive entries.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/pixel_view.h"
#include "platform/avi_reader.h"

namespace zr3 {

class DemoVideo {
 public:
  // Opens the video at path (a cut-scene file name) showing its frame 0, with first_frame the
  // object's param / 10. A video already open is sought to n instead (true). False, leaving the
  // video not visible, when the file cannot be read or holds no video this player shows; stderr
  // names the file and the reason once.
  bool Open(std::string_view path, int32_t n, uint32_t first_frame);
  void Close();
  bool IsOpen() const { return reader_ != nullptr; }

  // Shows relative frame n: video frame 0 before first_frame, else frame n - first_frame.
  // Nothing for n below 0 or from the frame count on.
  void Seek(int32_t n);
  // The same, each cut-scene frame; nothing when n is the frame shown already.
  void Step(int32_t n);

  bool visible() const { return visible_; }
  int width() const { return reader_ ? reader_->width() : 0; }
  int height() const { return reader_ ? reader_->height() : 0; }
  // Frames present in the file.
  int32_t frame_count() const { return frame_count_; }
  int32_t first_frame() const { return first_frame_; }
  int32_t current_frame() const { return current_frame_; }
  // The frame shown: width x height pixels, top row first; empty while closed.
  std::span<const uint8_t> pixels() const;
  // Copies the frame shown to dst's top left corner, as far as both reach.
  void CopyTo(PixelView dst) const;

 private:
  void Show(int32_t video_frame);

  std::unique_ptr<platform::AviReader> reader_;
  std::string name_;
  int32_t frame_count_ = 0;
  int32_t first_frame_ = 0;
  int32_t current_frame_ = 0;
  bool visible_ = false;
};

namespace detail {
// Lets each file's trouble be named again: the tests run one after another in a process, the
// game once.
void ForgetVideoReports();
}  // namespace detail

}  // namespace zr3
