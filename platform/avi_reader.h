// AVI files: the frames of the first video stream as bare 8-bit index rows. Reads RIFF 'AVI '
// files as common encoders write them: 'LIST' and 'JUNK' chunks anywhere, odd chunk sizes padded
// to even, an 'odml' header list, audio and other streams beside the video (ignored), frames in
// 'rec ' lists. The frames are found through the 'idx1' index (offsets from the 'movi' list or
// from the file's start), or by a scan of 'movi' when the index is missing or does not fit.
// Frames are uncompressed 8-bit (BI_RGB, bottom-up or top-down) or RLE8; the palette comes from
// the stream format and its palette-change chunks. Any other video is refused with the reason.
//
// Chunk sizes are bounded by the file and by their parent; a frame's data never leaves its
// chunk, and decoding never leaves the picture.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/riff.h"
#include "platform/types.h"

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

  int width() const { return width_; }
  int height() const { return height_; }
  // The stream header's frame rectangle, as written (encoders may leave it empty).
  Rect frame_rect() const { return frame_rect_; }
  // Frames present in the file, and the length the stream header declares.
  uint32_t frame_count() const { return static_cast<uint32_t>(frames_.size()); }
  uint32_t stream_length() const { return stream_length_; }

  // Makes frame n the current picture: decoded on from the current frame when no key frame lies
  // between, else from the last key frame at or before n on a cleared picture. A frame without
  // data repeats the picture before it. False for n past the last frame or when the file
  // cannot be read; the picture then stays as it was.
  bool ReadFrame(uint32_t n);
  int32_t current_frame() const { return current_; }
  // The current picture: width x height pixels, top row first.
  std::span<const uint8_t> pixels() const { return picture_; }
  // The palette of the current frame (the format's, changed by the palette chunks before it).
  const std::array<PaletteEntry, 256>& palette() const { return palette_; }
  // The first damage found in a frame's data, empty while none was found.
  const std::string& damage() const { return damage_; }

 private:
  struct Chunk {
    uint64_t offset = 0;  // of the data
    uint32_t size = 0;
  };
  struct Frame {
    Chunk data;
    bool key = false;
  };
  struct PaletteChange {
    uint32_t from_frame = 0;  // the first frame it applies to
    Chunk data;
  };
  enum class Coding { kRgb, kRle8 };

  AviReader(RiffReader read, uint64_t size) : read_(std::move(read)), size_(size) {}
  static std::unique_ptr<AviReader> Parse(std::unique_ptr<AviReader> reader, std::string* error);
  bool ReadHeaders(const RiffChunk& hdrl, std::string* error);
  bool ReadVideoFormat(const RiffChunk& strh, const RiffChunk& strf, std::string* error);
  bool ReadIndex(const RiffChunk& idx1, const RiffChunk& movi);
  void ScanMovi(const RiffChunk& movi);
  bool IsStreamChunk(uint32_t id) const;
  void AddChunk(uint32_t id, Chunk data, bool key);
  bool ReadChunk(const Chunk& chunk, std::vector<uint8_t>* out);
  bool DecodeFrame(uint32_t n);
  void DecodeRgb(std::span<const uint8_t> data);
  void DecodeRle8(std::span<const uint8_t> data);
  void UpdatePalette(uint32_t n);
  void NoteDamage(const std::string& what);

  RiffReader read_;
  uint64_t size_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool top_down_ = false;
  Coding coding_ = Coding::kRgb;
  Rect frame_rect_;
  uint32_t stream_length_ = 0;
  std::string stream_tag_;  // the two digits of the video stream's chunk ids
  std::array<PaletteEntry, 256> format_palette_{};
  std::vector<Frame> frames_;
  std::vector<PaletteChange> palette_changes_;
  std::vector<uint8_t> picture_;
  std::vector<uint8_t> chunk_bytes_;
  std::array<PaletteEntry, 256> palette_{};
  int32_t current_ = -1;
  std::string damage_;
};

}  // namespace platform
