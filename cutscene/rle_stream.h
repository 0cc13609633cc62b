// RLE animation streams: 8-bit pictures of one size, each coded as a change to the picture before
// it, one record per cut-scene frame. A stream is read from its file as it plays, or wholly into
// memory when it opens, so that seeking back needs no file access.
//
// Stream data (little-endian), a plain file or a cut-scene archive entry: a word the reader
// skips, the width and the height (i16), 256 colour entries (blue, green, red, reserved), then
// the records to the end of the data: a u32 length n and n bytes of code. The code's positions
// count pixels from the top left, row after row:
//   0 to 251          the pixel := the byte
//   252 n             skip n pixels (they keep the previous picture)
//   253 c v           c pixels := v
//   254 b1 b2 b3      copy c pixels from d pixels back; d = ((b2 & 0xF0) << 4) + b1,
//                     c = ((b2 & 0x0F) << 8) + b3
//   255 b1 b2 b3      the same from d pixels ahead (the previous picture not yet overwritten)
// Copies run four bytes at a time, then the last 0 to 3 bytes one by one, so an overlapping copy
// from fewer than four pixels back repeats in groups as that order gives.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cutscene/pack_file.h"
#include "engine/pixel_view.h"
#include "platform/types.h"

namespace zr3 {

constexpr size_t kRleStreamHeaderBytes = 1030;
// The largest picture a cut-scene object holds; larger streams are refused.
constexpr int kRleStreamMaxWidth = 2560;
constexpr int kRleStreamMaxHeight = 1920;

// Applies one record's code to picture (width x height pixels, row after row). Decoding stops
// when the code is used up or the position reaches the picture's end. False when the code
// reaches outside the picture (a run or copy past its end, a copy from before its start or from
// past its end, a code cut short): what lies inside is applied and the record stops there.
bool DecodeRleRecord(std::span<const uint8_t> code, std::span<uint8_t> picture);

class RleStream {
 public:
  // Opens the stream at path (a cut-scene file name: an archive entry or a plain file) as a
  // cut-scene object's param asks: held in memory when it ends in the digit 1, starting param / 10
  // frames after its track's start. Shows record 0. A stream already open is sought to frame 0
  // instead. False, leaving the stream not visible, when the file cannot be read or holds no stream
  // of a size the player holds; damaged data is named once on stderr.
  bool Open(std::string_view path, uint32_t param);
  // An in-memory stream from its whole data (header included); name only names it in messages.
  bool OpenData(std::span<const uint8_t> data, uint32_t first_frame, std::string_view name);
  void Close();
  bool IsOpen() const { return open_; }

  // Shows the picture of relative frame n: record 0 before first_frame, else the record of n
  // decoded onto the picture shown (an in-memory stream shows the record before it, one behind
  // a streamed one, until the next seek). False when no stream is open.
  bool Seek(int32_t n);
  // Advances record by record until relative frame n; at the end of the data the last picture
  // stays.
  void Step(int32_t n);

  bool visible() const { return visible_; }
  bool in_memory() const { return in_memory_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int32_t first_frame() const { return first_frame_; }
  int32_t current_frame() const { return current_frame_; }
  // The stream's colours, each component shifted right by 3 (flags 0).
  const std::array<platform::PaletteEntry, 256>& palette() const { return palette_; }
  // The current picture: width x height pixels, top row first.
  std::span<const uint8_t> pixels() const { return picture_; }
  // Copies the current picture to dst's top left corner, as far as both reach.
  void CopyTo(PixelView dst) const;

 private:
  bool ParseHeader(std::span<const uint8_t> header);
  void Allocate();
  // The next record's code into the frame buffer; false at the end of the data or at a record
  // that does not fit (which ends the stream).
  bool ReadNextRecord();
  bool ReadNextRecordFromFile();
  bool ReadNextRecordFromMemory();
  bool SkipRecords(int64_t count);
  void DecodeFrameBuffer();
  void Report(const std::string& what);

  PackFile file_;
  std::string name_;
  std::vector<uint8_t> data_;          // in memory: the records, after the header
  int64_t data_length_ = 0;            // in memory: the whole data's length, header included
  size_t read_position_ = 0;           // in memory: within data_
  std::vector<uint8_t> frame_buffer_;  // one record's code, at most width x height x 2 bytes
  size_t record_length_ = 0;
  std::vector<uint8_t> picture_;
  std::array<platform::PaletteEntry, 256> palette_{};
  int width_ = 0;
  int height_ = 0;
  int32_t first_frame_ = 0;
  int32_t current_frame_ = 0;
  bool in_memory_ = false;
  bool open_ = false;
  bool visible_ = false;
};

}  // namespace zr3
