#include "platform/avi_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace platform {
namespace {

constexpr uint32_t kCompressionRgb = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kIndexKeyFrame = 0x10;
constexpr uint32_t kIndexList = 0x01;
constexpr size_t kIndexEntryBytes = 16;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kListTypeBytes = 4;
constexpr size_t kBitmapHeaderBytes = 40;
constexpr size_t kStreamLengthAt = 32;
constexpr size_t kFrameRectAt = 48;
constexpr size_t kStreamHeaderBytes = 56;
constexpr int kMaxStreams = 100;  // chunk ids carry the stream's number in two digits

uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}
int16_t I16(const uint8_t* p) {
  return static_cast<int16_t>(U16(p));
}

// A chunk id as it is stored, from two digits and a two-letter kind ("00" "dc").
uint32_t ChunkId(const std::string& digits, const char* kind) {
  return static_cast<uint8_t>(digits[0]) | static_cast<uint8_t>(digits[1]) << 8 |
         static_cast<uint8_t>(kind[0]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(kind[1])) << 24;
}

// A four-character code as text when it is printable, else as a number.
std::string CodeName(uint32_t code) {
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = static_cast<char>(code >> shift & 0xFF);
    if (c < 0x20 || c > 0x7E) return std::to_string(code);
    text += c;
  }
  return "'" + text + "'";
}

}  // namespace

std::unique_ptr<AviReader> AviReader::Open(const std::string& path, std::string* error) {
  std::shared_ptr<FileHandle> file = OpenForReading(path);
  if (!file) {
    *error = "it cannot be opened";
    return nullptr;
  }
  const int64_t size = file->Size();
  if (size < 0) {
    *error = "it cannot be read";
    return nullptr;
  }
  auto read = [file](uint64_t offset, uint8_t* out, size_t bytes) {
    return file->Seek(static_cast<int64_t>(offset), FileHandle::Origin::Begin) &&
           file->Read(out, bytes) == static_cast<long>(bytes);
  };
  return Parse(std::unique_ptr<AviReader>(new AviReader(read, static_cast<uint64_t>(size))), error);
}

std::unique_ptr<AviReader> AviReader::OpenBytes(std::vector<uint8_t> bytes, std::string* error) {
  auto image = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  auto read = [image](uint64_t offset, uint8_t* out, size_t count) {
    if (offset > image->size() || count > image->size() - offset) return false;
    std::memcpy(out, image->data() + offset, count);
    return true;
  };
  return Parse(std::unique_ptr<AviReader>(new AviReader(read, image->size())), error);
}

std::unique_ptr<AviReader> AviReader::Parse(std::unique_ptr<AviReader> reader, std::string* error) {
  std::optional<RiffWalker> top = OpenRiff(reader->read_, reader->size_, FourCc("AVI "));
  if (!top) {
    *error = "it is not an AVI file (no RIFF 'AVI ' header)";
    return nullptr;
  }
  std::optional<RiffChunk> hdrl, movi, idx1;
  while (std::optional<RiffChunk> chunk = top->Next()) {
    uint8_t type[kListTypeBytes];
    if (chunk->id == FourCc("LIST") && chunk->size >= kListTypeBytes &&
        reader->read_(chunk->offset, type, sizeof type)) {
      if (!hdrl && U32(type) == FourCc("hdrl")) hdrl = chunk;
      if (!movi && U32(type) == FourCc("movi")) movi = chunk;
    } else if (!idx1 && chunk->id == FourCc("idx1")) {
      idx1 = chunk;
    }
  }
  if (!hdrl) {
    *error = "it has no header list";
    return nullptr;
  }
  if (!reader->ReadHeaders(*hdrl, error)) return nullptr;
  if (!movi) {
    *error = "it has no 'movi' list of frames";
    return nullptr;
  }
  if (!idx1 || !reader->ReadIndex(*idx1, *movi)) {
    reader->frames_.clear();
    reader->palette_changes_.clear();
    reader->ScanMovi(*movi);
  }
  if (reader->frames_.empty()) {
    *error = "its video stream holds no frames";
    return nullptr;
  }
  // The first frame starts the picture; uncompressed frames are whole pictures.
  for (Frame& frame : reader->frames_) {
    if (reader->coding_ == Coding::kRgb) frame.key = frame.data.size > 0;
  }
  reader->frames_[0].key = true;
  reader->picture_.assign(static_cast<size_t>(reader->width_) * reader->height_, 0);
  reader->palette_ = reader->format_palette_;
  return reader;
}

bool AviReader::ReadHeaders(const RiffChunk& hdrl, std::string* error) {
  RiffWalker lists(read_, hdrl.offset + kListTypeBytes, hdrl.offset + hdrl.size);
  int stream = 0;
  while (std::optional<RiffChunk> chunk = lists.Next()) {
    uint8_t type[kListTypeBytes];
    if (chunk->id != FourCc("LIST") || chunk->size < kListTypeBytes ||
        !read_(chunk->offset, type, sizeof type) || U32(type) != FourCc("strl")) {
      continue;
    }
    RiffWalker parts(read_, chunk->offset + kListTypeBytes, chunk->offset + chunk->size);
    std::optional<RiffChunk> strh, strf;
    while (std::optional<RiffChunk> part = parts.Next()) {
      if (!strh && part->id == FourCc("strh")) strh = part;
      if (!strf && part->id == FourCc("strf")) strf = part;
    }
    uint8_t kind[4];
    if (strh && strh->size >= sizeof kind && read_(strh->offset, kind, sizeof kind) &&
        U32(kind) == FourCc("vids")) {
      if (!strf) {
        *error = "its video stream has no format";
        return false;
      }
      if (stream >= kMaxStreams) break;
      stream_tag_ = {static_cast<char>('0' + stream / 10), static_cast<char>('0' + stream % 10)};
      return ReadVideoFormat(*strh, *strf, error);
    }
    ++stream;
  }
  *error = "it has no video stream";
  return false;
}

bool AviReader::ReadVideoFormat(const RiffChunk& strh, const RiffChunk& strf, std::string* error) {
  uint8_t header[kStreamHeaderBytes] = {};
  size_t header_bytes = std::min<size_t>(strh.size, sizeof header);
  if (!read_(strh.offset, header, header_bytes)) header_bytes = 0;
  if (header_bytes >= kStreamLengthAt + 4) stream_length_ = U32(header + kStreamLengthAt);
  if (header_bytes >= kStreamHeaderBytes) {
    const uint8_t* rect = header + kFrameRectAt;
    frame_rect_ = {I16(rect), I16(rect + 2), I16(rect + 4), I16(rect + 6)};
  }

  uint8_t format[kBitmapHeaderBytes];
  if (strf.size < sizeof format || !read_(strf.offset, format, sizeof format)) {
    *error = "its video format is too short";
    return false;
  }
  const auto width = static_cast<int32_t>(U32(format + 4));
  const auto height = static_cast<int32_t>(U32(format + 8));
  const uint16_t bits = U16(format + 14);
  const uint32_t compression = U32(format + 16);
  if (compression != kCompressionRgb && compression != kCompressionRle8) {
    *error = "its video is coded as " + CodeName(compression) +
             " (only uncompressed and RLE8 video is read)";
    return false;
  }
  if (bits != 8) {
    *error = "its video has " + std::to_string(bits) + " bits a pixel (only 8 are read)";
    return false;
  }
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  if (width <= 0 || rows == 0 || width > kAviMaxWidth || rows > kAviMaxHeight ||
      (compression == kCompressionRle8 && height < 0)) {
    *error = "its video picture of " + std::to_string(width) + " x " + std::to_string(height) +
             " pixels is not one this reader holds";
    return false;
  }
  width_ = width;
  height_ = static_cast<int>(rows);
  top_down_ = height < 0;
  coding_ = compression == kCompressionRle8 ? Coding::kRle8 : Coding::kRgb;

  // The colours follow the header (its own size when that lies inside the chunk).
  const uint32_t header_size = U32(format);
  const uint64_t at = header_size >= kBitmapHeaderBytes && header_size <= strf.size
                          ? header_size
                          : kBitmapHeaderBytes;
  uint32_t colours = U32(format + 32);
  if (colours == 0 || colours > format_palette_.size()) colours = format_palette_.size();
  colours = std::min<uint32_t>(colours, static_cast<uint32_t>((strf.size - at) / 4));
  for (uint32_t i = 0; i < colours; ++i) {
    uint8_t bgr[4];
    if (!read_(strf.offset + at + 4 * i, bgr, sizeof bgr)) break;
    format_palette_[i] = {bgr[2], bgr[1], bgr[0], 0};
  }
  return true;
}

bool AviReader::ReadIndex(const RiffChunk& idx1, const RiffChunk& movi) {
  std::vector<uint8_t> entries(idx1.size / kIndexEntryBytes * kIndexEntryBytes);
  if (entries.empty() || !read_(idx1.offset, entries.data(), entries.size())) return false;
  const uint64_t movi_begin = movi.offset + kListTypeBytes;
  const uint64_t movi_end = movi.offset + movi.size;

  // Offsets count from the 'movi' list's type or from the file's start: the first entry of a
  // chunk (not of a 'rec ' list) tells which.
  size_t first = 0;
  while (first < entries.size() && (U32(&entries[first + 4]) & kIndexList) != 0) {
    first += kIndexEntryBytes;
  }
  if (first == entries.size()) return false;
  std::optional<uint64_t> base;
  for (const uint64_t candidate : {movi.offset, uint64_t{0}}) {
    uint8_t id[4];
    const uint64_t at = candidate + U32(&entries[first + 8]);
    if (read_(at, id, sizeof id) && U32(id) == U32(&entries[first])) {
      base = candidate;
      break;
    }
  }
  if (!base) return false;
  for (size_t e = 0; e < entries.size(); e += kIndexEntryBytes) {
    const uint8_t* entry = &entries[e];
    if (!IsStreamChunk(U32(entry))) continue;
    // The entry must lead to a chunk of its id inside 'movi', else the index is not trusted; the
    // chunk's own size bounds it.
    const uint64_t header = *base + U32(entry + 8);
    uint8_t chunk[kChunkHeaderBytes];
    if (header < movi_begin || header > movi_end || movi_end - header < kChunkHeaderBytes ||
        !read_(header, chunk, sizeof chunk) || U32(chunk) != U32(entry)) {
      NoteDamage("an index entry does not lead to its chunk; the frames are found by a scan");
      return false;
    }
    const uint64_t data = header + kChunkHeaderBytes;
    const uint64_t size = std::min<uint64_t>({U32(entry + 12), U32(chunk + 4), movi_end - data});
    AddChunk(U32(entry), {data, static_cast<uint32_t>(size)},
             (U32(entry + 4) & kIndexKeyFrame) != 0);
  }
  return !frames_.empty();
}

void AviReader::ScanMovi(const RiffChunk& movi) {
  RiffWalker walker(read_, movi.offset + kListTypeBytes, movi.offset + movi.size);
  while (std::optional<RiffChunk> chunk = walker.Next()) {
    uint8_t type[kListTypeBytes];
    if (chunk->id == FourCc("LIST") && chunk->size >= kListTypeBytes &&
        read_(chunk->offset, type, sizeof type) && U32(type) == FourCc("rec ")) {
      RiffWalker record(read_, chunk->offset + kListTypeBytes, chunk->offset + chunk->size);
      while (std::optional<RiffChunk> part = record.Next()) {
        AddChunk(part->id, {part->offset, part->size}, false);
      }
    } else {
      AddChunk(chunk->id, {chunk->offset, chunk->size}, false);
    }
  }
}

bool AviReader::IsStreamChunk(uint32_t id) const {
  return id == ChunkId(stream_tag_, "db") || id == ChunkId(stream_tag_, "dc") ||
         id == ChunkId(stream_tag_, "pc");
}

void AviReader::AddChunk(uint32_t id, Chunk data, bool key) {
  if (id == ChunkId(stream_tag_, "db") || id == ChunkId(stream_tag_, "dc")) {
    frames_.push_back({data, key});
  } else if (id == ChunkId(stream_tag_, "pc")) {
    palette_changes_.push_back({static_cast<uint32_t>(frames_.size()), data});
  }
}

bool AviReader::ReadChunk(const Chunk& chunk, std::vector<uint8_t>* out) {
  out->resize(chunk.size);
  return chunk.size == 0 || read_(chunk.offset, out->data(), chunk.size);
}

bool AviReader::ReadFrame(uint32_t n) {
  if (n >= frames_.size()) return false;
  if (current_ >= 0 && static_cast<uint32_t>(current_) == n) return true;
  uint32_t key = n;
  while (key > 0 && !frames_[key].key) --key;
  uint32_t from = key;
  if (current_ >= 0 && static_cast<uint32_t>(current_) < n &&
      static_cast<uint32_t>(current_) >= key) {
    from = static_cast<uint32_t>(current_) + 1;
  } else {
    std::fill(picture_.begin(), picture_.end(), 0);
  }
  for (uint32_t f = from; f <= n; ++f) {
    if (!DecodeFrame(f)) {
      current_ = -1;
      return false;
    }
  }
  current_ = static_cast<int32_t>(n);
  UpdatePalette(n);
  return true;
}

bool AviReader::DecodeFrame(uint32_t n) {
  if (!ReadChunk(frames_[n].data, &chunk_bytes_)) return false;
  if (chunk_bytes_.empty()) return true;  // a dropped frame repeats the picture
  if (coding_ == Coding::kRgb) {
    DecodeRgb(chunk_bytes_);
  } else {
    DecodeRle8(chunk_bytes_);
  }
  return true;
}

void AviReader::DecodeRgb(std::span<const uint8_t> data) {
  const size_t width = static_cast<size_t>(width_);
  const size_t stride = (width + 3) & ~size_t{3};
  const size_t rows = std::min<size_t>(static_cast<size_t>(height_), data.size() / stride);
  if (rows < static_cast<size_t>(height_)) NoteDamage("a frame holds less than its picture");
  for (size_t r = 0; r < rows; ++r) {
    const size_t row = top_down_ ? r : static_cast<size_t>(height_) - 1 - r;
    std::memcpy(&picture_[row * width], &data[r * stride], width);
  }
}

// RLE8: pairs of a count and a value; a count of 0 escapes: 0 end of row, 1 end of picture,
// 2 a move right and up, 3 to 255 that many literal pixels padded to an even length. Rows go
// from the bottom; what falls outside the picture is dropped.
void AviReader::DecodeRle8(std::span<const uint8_t> data) {
  const size_t width = static_cast<size_t>(width_);
  const size_t height = static_cast<size_t>(height_);
  size_t x = 0;
  size_t y = 0;
  size_t i = 0;
  auto put = [&](const uint8_t* values, uint8_t value, size_t count) {
    const size_t shown = x < width ? std::min(count, width - x) : 0;
    uint8_t* row = &picture_[(height - 1 - y) * width];
    for (size_t k = 0; k < shown; ++k) row[x + k] = values ? values[k] : value;
    x = std::min(x + count, width);
  };
  while (data.size() - i >= 2 && y < height) {
    const uint8_t count = data[i];
    const uint8_t value = data[i + 1];
    i += 2;
    if (count > 0) {
      put(nullptr, value, count);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (data.size() - i < 2) break;
      x = std::min(x + data[i], width);
      y += data[i + 1];
      i += 2;
    } else {
      const size_t present = std::min<size_t>(value, data.size() - i);
      put(&data[i], 0, present);
      i += present;
      if (present < value) break;
      i += std::min<size_t>(value & 1, data.size() - i);
    }
  }
}

void AviReader::UpdatePalette(uint32_t n) {
  palette_ = format_palette_;
  std::vector<uint8_t> bytes;
  for (const PaletteChange& change : palette_changes_) {
    if (change.from_frame > n || !ReadChunk(change.data, &bytes) || bytes.size() < 4) continue;
    const size_t first = bytes[0];
    const size_t count = bytes[1] == 0 ? palette_.size() : bytes[1];
    const size_t fits = std::min({count, palette_.size() - first, (bytes.size() - 4) / 4});
    for (size_t k = 0; k < fits; ++k) {
      const uint8_t* entry = &bytes[4 + 4 * k];
      palette_[first + k] = {entry[0], entry[1], entry[2], 0};
    }
  }
}

void AviReader::NoteDamage(const std::string& what) {
  if (damage_.empty()) damage_ = what;
}

}  // namespace platform
