// AVI files: the frames of the first video stream as bare 8-bit index rows. FFmpeg's AVI
// demuxer reads the container (OpenDML files over 1 GB too) and its decoders the frames; every
// video coded at 8 bits a pixel whose frames decode to palette indexes plays (uncompressed
// bottom-up or top-down, RLE8, MS Video 1 in its 8-bit mode, Cinepak in palette mode). Any
// other video is refused with the reason. The file's palette is not kept: the frames index the
// caller's palette.
//
// A key frame starts on a fresh decoder (a cleared picture), so a frame shows the same pixels
// whether it was reached by steps or by a seek. Damaged or cut files never leave the picture's
// bounds; a frame that cannot be decoded leaves the picture as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The largest video picture read; larger ones are refused.
constexpr int kAviMaxWidth = 2560;
constexpr int kAviMaxHeight = 1920;

class AviReader {
 public:
  // nullptr, with the reason in *error, when the file cannot be read or holds no video that
  // this reader decodes. path is a host path.
  static std::unique_ptr<AviReader> Open(const std::string& path, std::string* error);
  // The same over a file's bytes.
  static std::unique_ptr<AviReader> OpenBytes(std::vector<uint8_t> bytes, std::string* error);
  ~AviReader();

  int width() const { return width_; }
  int height() const { return height_; }
  // Frames present in the file (the last one's number + 1), and the length the stream header
  // declares.
  uint32_t frame_count() const { return frame_count_; }
  uint32_t stream_length() const { return stream_length_; }

  // Makes frame n the current picture: decoded on from the current frame when no key frame lies
  // between, else from the last key frame at or before n. A frame without data repeats the
  // picture before it. False for n past the last frame, or when frame n cannot be decoded (the
  // picture then shows the last frame before it that could).
  bool ReadFrame(uint32_t n);
  int32_t current_frame() const { return current_; }
  // The current picture: width x height pixels, top row first.
  std::span<const uint8_t> pixels() const { return picture_; }
  // The first damage found in the file's frames, empty while none was found.
  const std::string& damage() const { return damage_; }

 private:
  class Source;
  class Media;

  explicit AviReader(std::unique_ptr<Source> source);
  bool Start(std::string* error);
  bool ListFrames();
  bool Rewind(uint32_t key);
  bool DecodeThrough(uint32_t n);
  bool DecodePending(uint32_t number);
  bool PendingIsWhole(uint32_t number);
  void NoteDamage(const std::string& what);

  std::unique_ptr<Source> source_;
  std::unique_ptr<Media> media_;
  int width_ = 0;
  int height_ = 0;
  uint32_t frame_count_ = 0;
  uint32_t stream_length_ = 0;
  std::vector<uint32_t> keys_;  // the key frames' numbers, ascending; the first frame is one
  std::vector<uint8_t> picture_;
  int32_t current_ = -1;
  std::string damage_;
};

}  // namespace platform
