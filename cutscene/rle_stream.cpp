/*
 * Plays animation streams by applying one record after another to a single kept picture. Open and
 * OpenData check the header, size the buffers and decode record 0; Seek and Step then move on from
 * there. Each record passes through ReadNextRecord into frame_buffer_, and DecodeFrameBuffer
 * applies it to picture_, which CopyTo hands out. Streams in memory and streams from a file differ
 * in where records come from and in how Seek and Step count them. Since records are changes, the
 * result depends on what picture_ held before.
 */
#include "cutscene/rle_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/clock.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

constexpr uint8_t kSkip = 0xFC;
constexpr uint8_t kRun = 0xFD;
constexpr uint8_t kCopyBackward = 0xFE;
constexpr uint8_t kCopyForward = 0xFF;
constexpr size_t kLengthBytes = 4;
constexpr size_t kPaletteOffset = 6;
constexpr size_t kReadPiece = 0x80000;  // long reads are cut into pieces with a pause between
constexpr uint32_t kPieceSleepMs = 2;
constexpr uint32_t kDecodeSleepMs = 1;
// An in-memory stream stops stepping this many bytes before its data's end.
constexpr int64_t kMemoryEndMargin = 1080;

// Copies in increasing address order, four bytes at a time and then one by one, each group read
// before it is written: the order an overlapping copy's result depends on.
void CopyInGroups(std::span<uint8_t> picture, size_t from, size_t to, size_t count) {
  size_t k = 0;
  for (; count - k >= 4; k += 4) {
    uint8_t group[4];
    std::memcpy(group, &picture[from + k], 4);
    std::memcpy(&picture[to + k], group, 4);
  }
  for (; k < count; ++k) picture[to + k] = picture[from + k];
}

// The length includes the code byte itself; anything below 252 is a pixel value standing alone.
size_t CodeLength(uint8_t op) {
  switch (op) {
    case kSkip:
      return 2;
    case kRun:
      return 3;
    case kCopyBackward:
    case kCopyForward:
      return 4;
    default:
      return 1;
  }
}

// Reads count bytes, in pieces with a short sleep after each full piece; the bytes read.
size_t ReadInPieces(PackFile& file, std::span<uint8_t> out) {
  size_t done = 0;
  while (done < out.size()) {
    const size_t piece = std::min(kReadPiece, out.size() - done);
    const size_t read = file.Read(out.subspan(done, piece));
    done += read;
    if (read != piece) break;
    if (piece == kReadPiece) platform::SleepMs(kPieceSleepMs);
  }
  return done;
}

}  // namespace

bool DecodeRleRecord(std::span<const uint8_t> code, std::span<uint8_t> picture) {
  const size_t total = picture.size();
  size_t i = 0;
  size_t p = 0;
  while (i < code.size() && p < total) {
    const uint8_t op = code[i];
    const size_t length = CodeLength(op);
    // Tested before the arguments are used, so a code cut short at the record's end is not
    // applied.
    if (code.size() - i < length) return false;
    const uint8_t* arg = &code[i + 1];
    i += length;
    if (length == 1) {
      picture[p++] = op;
    } else if (op == kSkip) {
      // A skip may carry p past the end of the picture. The loop then stops, and this counts as
      // success, unlike a run or copy that is too long.
      p += arg[0];
    } else if (op == kRun) {
      const size_t count = std::min<size_t>(arg[0], total - p);
      std::fill_n(picture.begin() + static_cast<ptrdiff_t>(p), count, arg[1]);
      if (count < arg[0]) return false;
      p += count;
    } else {
      // The middle byte lends its high half to the distance and its low half to the count. Bytes
      // 0x40, 0x12, 0x03 give d = 0x140 (320) and c = 0x203 (515); both reach 4095 at most.
      const size_t d = ((arg[1] & 0xF0u) << 4) + arg[0];
      const size_t c = ((arg[1] & 0x0Fu) << 8) + arg[2];
      const bool backward = op == kCopyBackward;
      // The loop condition keeps p below total, so neither comparison wraps, nor does the
      // subtraction that follows.
      if (backward ? d > p : d > total - p) return false;
      const size_t from = backward ? p - d : p + d;
      // Whichever of source and destination lies nearer the end limits the count: at p = 900 of
      // 1000 with a source 50 ahead, 50 pixels fit.
      const size_t count = std::min(c, total - std::max(p, from));
      CopyInGroups(picture, from, p, count);
      if (count < c) return false;
      p += count;
    }
  }
  return true;
}

bool RleStream::Open(std::string_view path, uint32_t param) {
  // An open stream ignores the new path and param and rewinds; call Close first to switch streams.
  if (open_) return Seek(0);
  Close();
  name_ = path;
  // A param of 251 starts 25 frames in and plays from memory; 250 starts at the same frame but
  // reads from the file.
  first_frame_ = static_cast<int32_t>(param / 10);
  in_memory_ = param % 10 == 1;
  if (!file_.Open(path)) return false;
  if (in_memory_) {
    std::vector<uint8_t> data(file_.size());
    data.resize(ReadInPieces(file_, data));
    file_.Close();
    return OpenData(data, static_cast<uint32_t>(first_frame_), path);
  }
  uint8_t header[kRleStreamHeaderBytes];
  const bool whole = file_.Read(header) == sizeof header;
  if (!whole) Report("the data is shorter than its header");
  if (!whole || !ParseHeader(header)) {
    file_.Close();
    return false;
  }
  Allocate();
  // A missing or oversized first record does not fail the opening: the picture then stays all
  // zero.
  if (ReadNextRecord()) DecodeFrameBuffer();
  open_ = true;
  visible_ = true;
  current_frame_ = first_frame_;
  return true;
}

bool RleStream::OpenData(std::span<const uint8_t> data, uint32_t first_frame,
                         std::string_view name) {
  Close();
  name_ = name;
  first_frame_ = static_cast<int32_t>(first_frame);
  in_memory_ = true;
  if (data.size() < kRleStreamHeaderBytes || !ParseHeader(data.first(kRleStreamHeaderBytes))) {
    if (data.size() < kRleStreamHeaderBytes) Report("the data is shorter than its header");
    return false;
  }
  // The header counts in data_length_ but not in data_, so positions in data_ run 1030 bytes
  // behind it. Step's end test relies on this difference.
  data_length_ = static_cast<int64_t>(data.size());
  data_.assign(data.begin() + kRleStreamHeaderBytes, data.end());
  Allocate();
  read_position_ = 0;
  if (ReadNextRecord()) DecodeFrameBuffer();
  open_ = true;
  visible_ = true;
  current_frame_ = first_frame_;
  return true;
}

// Leaves name_, first_frame_, in_memory_ and the palette as they were, so the opening methods set
// the first three after calling this.
void RleStream::Close() {
  file_.Close();
  data_.clear();
  data_length_ = 0;
  read_position_ = 0;
  frame_buffer_.clear();
  record_length_ = 0;
  picture_.clear();
  width_ = 0;
  height_ = 0;
  current_frame_ = 0;
  open_ = false;
  visible_ = false;
}

bool RleStream::ParseHeader(std::span<const uint8_t> header) {
  // Read as signed, so a size of 0x8000 or more turns negative and is refused below.
  const auto width = static_cast<int16_t>(LoadLe16(&header[2]));
  const auto height = static_cast<int16_t>(LoadLe16(&header[4]));
  if (width <= 0 || height <= 0 || width > kRleStreamMaxWidth || height > kRleStreamMaxHeight) {
    Report("its picture of " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels is not one the player holds");
    return false;
  }
  width_ = width;
  height_ = height;
  for (size_t i = 0; i < palette_.size(); ++i) {
    // Entries are stored blue first, so the indexes run backwards. The shift turns 255 into 31.
    const uint8_t* entry = &header[kPaletteOffset + 4 * i];
    palette_[i] = {static_cast<uint8_t>(entry[2] >> 3), static_cast<uint8_t>(entry[1] >> 3),
                   static_cast<uint8_t>(entry[0] >> 3), 0};
  }
  return true;
}

void RleStream::Allocate() {
  const size_t pixels = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // Two bytes per pixel also set the longest record accepted, as both readers compare a record's
  // length with this buffer's size.
  frame_buffer_.assign(pixels * 2, 0);
  picture_.assign(pixels, 0);
  record_length_ = 0;
}

bool RleStream::ReadNextRecord() {
  return in_memory_ ? ReadNextRecordFromMemory() : ReadNextRecordFromFile();
}

bool RleStream::ReadNextRecordFromFile() {
  uint8_t length_bytes[kLengthBytes];
  if (!file_.IsOpen() || file_.AtEnd() || file_.Read(length_bytes) != sizeof length_bytes) {
    return false;
  }
  const uint32_t length = LoadLe32(length_bytes);
  if (length > frame_buffer_.size() || length > file_.size() - file_.Tell()) {
    Report("a record of " + std::to_string(length) + " bytes does not fit; the stream ends there");
    // Moving to the end makes later reads fail at once, since the bytes after a bad length cannot
    // be split into records.
    file_.Seek(file_.size());
    return false;
  }
  // Keeps the count really read, so after a short read only the bytes that arrived are decoded.
  record_length_ = ReadInPieces(file_, std::span(frame_buffer_).first(length));
  return true;
}

bool RleStream::ReadNextRecordFromMemory() {
  // read_position_ never passes data_.size(), which keeps this subtraction from wrapping.
  if (data_.size() - read_position_ < kLengthBytes) return false;
  const uint32_t length = LoadLe32(&data_[read_position_]);
  const size_t left = data_.size() - read_position_ - kLengthBytes;
  if (length > frame_buffer_.size() || length > left) {
    Report("a record of " + std::to_string(length) + " bytes does not fit; the stream ends there");
    read_position_ = data_.size();
    return false;
  }
  const auto code = data_.begin() + static_cast<ptrdiff_t>(read_position_ + kLengthBytes);
  std::copy(code, code + length, frame_buffer_.begin());
  record_length_ = length;
  read_position_ += kLengthBytes + length;
  return true;
}

// Passes over records without decoding them, so their changes never reach picture_. A length
// beyond the data lands at its end, and the next read then fails.
bool RleStream::SkipRecords(int64_t count) {
  for (int64_t k = 0; k < count; ++k) {
    if (in_memory_) {
      if (data_.size() - read_position_ < kLengthBytes) return false;
      const uint32_t length = LoadLe32(&data_[read_position_]);
      read_position_ +=
          std::min<size_t>(kLengthBytes + size_t{length}, data_.size() - read_position_);
    } else {
      uint8_t length_bytes[kLengthBytes];
      if (file_.Read(length_bytes) != sizeof length_bytes) return false;
      const uint32_t left = file_.size() - file_.Tell();
      file_.Seek(file_.Tell() + std::min(LoadLe32(length_bytes), left));
    }
  }
  return true;
}

void RleStream::DecodeFrameBuffer() {
  // A bad record is reported but does not stop play: the part applied before the error stays and
  // later records build on it.
  if (!DecodeRleRecord(std::span(frame_buffer_).first(record_length_), picture_)) {
    Report("a record reaches outside the picture");
  }
  platform::SleepMs(kDecodeSleepMs);
}

bool RleStream::Seek(int32_t n) {
  if (!open_) return false;
  if (in_memory_) {
    read_position_ = 0;
  } else {
    file_.Seek(kRleStreamHeaderBytes);
  }
  visible_ = true;
  // A negative n only rewinds and makes the stream visible; the picture and current_frame_ stay.
  if (n < 0) return true;
  current_frame_ = n < first_frame_ ? first_frame_ : n;
  // Widened to 64 bits so that the difference cannot overflow.
  const int64_t passed = int64_t{n} - first_frame_;
  if (in_memory_) {
    const int64_t m = n < first_frame_ ? 0 : n;
    // With first_frame_ 10 and n = 15, this skips 4 records and decodes record 4, where a file
    // stream skips 5 and decodes record 5. At n = 10 both decode record 0.
    if (m - 1 - first_frame_ > 0 && !SkipRecords(m - 1 - first_frame_)) return true;
  } else if (passed > 0 && !SkipRecords(passed)) {
    return true;
  }
  if (ReadNextRecord()) DecodeFrameBuffer();
  return true;
}

void RleStream::Step(int32_t n) {
  // Only moves forward; going back takes a Seek.
  if (!open_ || n < 0 || n < first_frame_ || current_frame_ >= n) return;
  if (in_memory_) {
    while (current_frame_ < n &&
           static_cast<int64_t>(read_position_) < data_length_ - kMemoryEndMargin) {
      if (!ReadNextRecord()) return;
      DecodeFrameBuffer();
      ++current_frame_;
    }
    return;
  }
  while (current_frame_ < n) {
    // On failure current_frame_ stays at the last frame decoded, so a later call tries again from
    // there.
    if (!ReadNextRecord()) return;
    platform::SleepMs(kDecodeSleepMs);
    DecodeFrameBuffer();
    ++current_frame_;
  }
}

void RleStream::CopyTo(PixelView dst) const {
  const int rows = std::min(height_, dst.height);
  const auto columns = static_cast<size_t>(std::min(width_, dst.width));
  // Copied row by row because dst may have a pitch other than width_. Palette indexes go over
  // unchanged.
  for (int y = 0; y < rows; ++y) {
    std::memcpy(dst.Row(y), &picture_[static_cast<size_t>(y) * static_cast<size_t>(width_)],
                columns);
  }
}

void RleStream::Report(const std::string& what) {
  // Shared by all streams and keyed by name, so only the first problem under a name is printed.
  static std::set<std::string> reported;
  if (!reported.insert(name_).second) return;
  std::fprintf(stderr, "zr3: animation stream %s: %s\n", name_.c_str(), what.c_str());
}

}  // namespace zr3
