/*
 * Assembles AVI files in memory, with switches for layout variants such as junk chunks, 'rec '
 * lists, audio placement and index style. Chunk and List produce the nested RIFF pieces, and
 * BuildAvi works from the inside out: it first builds the 'movi' data while recording an index
 * entry per chunk, then the headers, and finally joins them and appends the index. The two frame
 * functions turn 8-bit pixels into the data of a frame, stored either raw or as RLE8. Sizes and
 * offsets are taken from the buffers as they grow, so the order of the appends matters.
 */
#include "tools/avi_writer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>

namespace zr3::tools {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kIndexKeyFrame = 0x10;
constexpr uint32_t kIndexList = 0x01;
constexpr uint32_t kCompressionRle8 = 1;
// One second divided by 15 frames, rounded to the nearest microsecond.
constexpr uint32_t kMicrosecondsPerFrame = 66667;
// Run and literal lengths in RLE8 are stored in a single byte.
constexpr size_t kMaxCount = 255;

// Keeps the low 16 bits, so Put32 and negative sizes cast to unsigned pass through without a range
// check.
void Put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(Bytes& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void PutId(Bytes& out, const std::string& id) {
  // at() throws for an id shorter than four characters; anything after the fourth is ignored.
  for (size_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id.at(i)));
}

Bytes Chunk(const std::string& id, const Bytes& body) {
  Bytes out;
  PutId(out, id);
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  // RIFF chunks start on even offsets. The pad byte is not counted in the size written above, so a
  // 5-byte body says 5 but takes 14 bytes with its header.
  if (body.size() % 2 == 1) out.push_back(0);
  return out;
}

// The type is part of the body, so the list's size includes its four bytes. Children must be
// complete chunks, padding included.
Bytes List(const std::string& type, const std::vector<Bytes>& children) {
  Bytes body;
  PutId(body, type);
  for (const Bytes& child : children) body.insert(body.end(), child.begin(), child.end());
  return Chunk("LIST", body);
}

Bytes StreamHeader(const std::string& kind, const std::string& handler, uint32_t length, int width,
                   int height) {
  Bytes out;
  PutId(out, kind);
  PutId(out, handler);
  for (int i = 0; i < 3; ++i) Put32(out, 0);  // flags, priority and language, initial frames
  Put32(out, 1);                              // scale
  Put32(out, 15);                             // rate: 15 frames a second
  Put32(out, 0);                              // start
  Put32(out, length);
  Put32(out, 0);           // suggested buffer size
  Put32(out, 0xFFFFFFFF);  // quality
  Put32(out, 0);           // sample size
  // The frame rectangle as left, top, right and bottom, which brings the header to 56 bytes.
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<uint32_t>(width));
  Put16(out, static_cast<uint32_t>(height));
  return out;
}

// A 40-byte bitmap header followed by the palette at 4 bytes a colour. The height keeps its sign,
// since a negative height marks a top-down bitmap.
Bytes BitmapFormat(const AviVideo& video) {
  Bytes out;
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(video.width));
  Put32(out, static_cast<uint32_t>(video.height));
  Put16(out, 1);
  Put16(out, video.bits);
  // An explicit compression code takes precedence over the rle8 switch; 0 means uncompressed.
  Put32(out, video.compression != 0 ? video.compression : video.rle8 ? kCompressionRle8 : 0);
  Put32(out, 0);  // image size
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, video.colors_used);
  Put32(out, 0);
  for (const RgbColor& color : video.palette) {
    // Palette entries are stored blue first here, but red first in a palette change chunk.
    out.insert(out.end(), {color.blue, color.green, color.red, 0});
  }
  return out;
}

Bytes AudioStreamList(uint32_t frames) {
  Bytes format;
  Put16(format, 1);  // PCM, mono, 11025 Hz, 8 bits
  Put16(format, 1);
  Put32(format, 11025);
  Put32(format, 11025);
  Put16(format, 1);
  Put16(format, 8);
  Put16(format, 0);
  // 11025 samples a second at 15 frames a second make 735 samples, and so 735 bytes, per frame.
  return List("strl",
              {Chunk("strh", StreamHeader("auds", std::string(4, '\0'), frames * 735, 0, 0)),
               Chunk("strf", format)});
}

Bytes PaletteChangeBody(const AviPaletteChange& change) {
  // The count is a single byte, so 256 colours are stored as 0, which is how the AVI format writes
  // a full palette.
  Bytes out = {change.first, static_cast<uint8_t>(change.colors.size()), 0, 0};
  for (const RgbColor& color : change.colors) {
    out.insert(out.end(), {color.red, color.green, color.blue, 0});
  }
  return out;
}

struct IndexEntry {
  std::string id;
  uint32_t flags = 0;
  uint32_t offset = 0;  // of the chunk's header, from the 'movi' type
  uint32_t size = 0;
};

}  // namespace

Bytes BuildAvi(const AviVideo& video, const AviLayout& layout) {
  const auto frames = static_cast<uint32_t>(video.frames.size());
  // Stream numbers follow the order of the 'strl' lists in the header, so the video becomes stream
  // 01 when the audio list comes first.
  const std::string tag = layout.audio_before ? "01" : "00";
  const std::string audio_tag = layout.audio_before ? "00" : "01";
  const bool audio = layout.audio_before || layout.audio_after;
  const bool compressed = video.rle8 || video.compression != 0;
  std::string handler = video.rle8 ? "mrle" : "DIB ";
  // Spells the compression code as the four handler characters, lowest byte first, replacing the
  // default chosen from rle8.
  if (video.compression != 0) {
    for (int shift = 0; shift < 32; shift += 8)
      handler[shift / 8] = static_cast<char>(video.compression >> shift & 0xFF);
  }

  // The frames, with their palette changes and audio, and the index over them.
  Bytes movi_body;
  // The type goes in first so that positions in movi_body count from it: without junk or 'rec '
  // lists, the first chunk has offset 4.
  PutId(movi_body, "movi");
  std::vector<IndexEntry> index;
  // Records the index entry before appending, while the size of the target buffer is still the
  // chunk's own position. The recorded size leaves out the header and the pad byte.
  auto add = [&](Bytes& into, size_t base, const std::string& id, const Bytes& body,
                 uint32_t flags) {
    index.push_back(
        {id, flags, static_cast<uint32_t>(base + into.size()), static_cast<uint32_t>(body.size())});
    const Bytes chunk = Chunk(id, body);
    into.insert(into.end(), chunk.begin(), chunk.end());
  };
  if (layout.junk) {
    // Five bytes plus header and pad shift the first frame by 14 bytes. The chunk gets no index
    // entry.
    const Bytes junk = Chunk("JUNK", Bytes(5, 0));
    movi_body.insert(movi_body.end(), junk.begin(), junk.end());
  }
  for (const AviFrame& frame : video.frames) {
    Bytes group;
    // Chunks of a 'rec ' list lie 12 bytes further on: its header and its type. The index lists
    // the list itself first, as encoders do.
    const size_t base = movi_body.size() + (layout.rec_lists ? 12 : 0);
    // The list's entry has to precede those of its chunks, but its size is known only once the
    // group is filled, so the position is kept to patch it later.
    const size_t list_entry = index.size();
    if (layout.rec_lists)
      index.push_back({"rec ", kIndexList, static_cast<uint32_t>(movi_body.size()), 0});
    // A palette change goes ahead of the frame it belongs to, with no key frame flag.
    if (frame.palette_change)
      add(group, base, tag + "pc", PaletteChangeBody(*frame.palette_change), 0);
    // One frame's worth of silence: 0x80 is the midpoint of unsigned 8-bit samples. The odd length
    // of 735 also makes a pad byte necessary.
    if (audio) add(group, base, audio_tag + "wb", Bytes(735, 0x80), kIndexKeyFrame);
    // The suffix "dc" marks compressed frame data and "db" an uncompressed bitmap.
    add(group, base, tag + (compressed ? "dc" : "db"), frame.data, frame.key ? kIndexKeyFrame : 0);
    if (layout.rec_lists) {
      // The extra 4 is the 'rec ' type, which the list's size includes.
      index[list_entry].size = static_cast<uint32_t>(group.size() + 4);
      group = List("rec ", {group});
    }
    movi_body.insert(movi_body.end(), group.begin(), group.end());
  }
  const Bytes movi = Chunk("LIST", movi_body);

  // The header list.
  Bytes main_header;
  Put32(main_header, kMicrosecondsPerFrame);
  for (int i = 0; i < 3; ++i) Put32(main_header, 0);
  Put32(main_header, frames);
  Put32(main_header, 0);
  Put32(main_header, audio ? 2 : 1);
  Put32(main_header, 0);
  Put32(main_header, static_cast<uint32_t>(video.width));
  // The main header takes the plain height, while the bitmap format keeps the sign for the row
  // order.
  Put32(main_header, static_cast<uint32_t>(std::abs(video.height)));
  for (int i = 0; i < 4; ++i) Put32(main_header, 0);
  std::vector<Bytes> video_parts = {
      Chunk("strh", StreamHeader("vids", handler, frames, layout.frame_rect ? video.width : 0,
                                 layout.frame_rect ? std::abs(video.height) : 0)),
      Chunk("strf", BitmapFormat(video))};
  if (layout.junk) video_parts.push_back(Chunk("strn", Bytes{'v', 'i', 'd', 'e', 'o'}));
  std::vector<Bytes> header = {Chunk("avih", main_header)};
  // The audio list has to go on the side of the video list that matches the stream numbers chosen
  // at the top.
  if (layout.audio_before) header.push_back(AudioStreamList(frames));
  header.push_back(List("strl", video_parts));
  if (layout.audio_after) header.push_back(AudioStreamList(frames));
  if (layout.odml) {
    Bytes dmlh;
    Put32(dmlh, frames);
    // The frame count is the first field; the rest of the 248-byte body is zero.
    dmlh.resize(248, 0);
    header.push_back(List("odml", {Chunk("dmlh", dmlh)}));
  }
  if (layout.junk) header.push_back(Chunk("JUNK", Bytes(3, 0)));

  Bytes body;
  PutId(body, "AVI ");
  const Bytes hdrl = List("hdrl", header);
  body.insert(body.end(), hdrl.begin(), hdrl.end());
  if (layout.info) {
    // A five-byte text with a zero in the middle, so a reader meets both an embedded terminator
    // and an odd size.
    const Bytes info = List("INFO", {Chunk("ISFT", Bytes{'z', 'r', '3', 0, 'x'})});
    body.insert(body.end(), info.begin(), info.end());
  }
  if (layout.junk) {
    const Bytes junk = Chunk("JUNK", Bytes(7, 0));
    body.insert(body.end(), junk.begin(), junk.end());
  }
  // The 'movi' type's offset in the file: after "RIFF", the size and everything before it.
  const size_t movi_at = 8 + body.size() + 8;
  // Appended after movi_at has been computed, because that sum relies on body holding just what
  // precedes the list.
  body.insert(body.end(), movi.begin(), movi.end());
  if (layout.index != AviIndex::kNone) {
    Bytes idx1;
    for (const IndexEntry& entry : index) {
      PutId(idx1, entry.id);
      Put32(idx1, entry.flags);
      // Offsets were recorded from the 'movi' type. For an index counted from the file start, the
      // type's own position is added, so offset 4 becomes movi_at + 4.
      Put32(idx1, static_cast<uint32_t>(entry.offset +
                                        (layout.index == AviIndex::kFromFileStart ? movi_at : 0)));
      Put32(idx1, entry.size);
    }
    const Bytes chunk = Chunk("idx1", idx1);
    body.insert(body.end(), chunk.begin(), chunk.end());
  }
  return Chunk("RIFF", body);
}

// Copies 8-bit pixels into rows padded with zeros to a multiple of 4 bytes: a width of 5 gives a
// stride of 8. Without top_down the last image row is written first, as bitmaps are normally
// stored. The pixel buffer must hold width times height bytes.
Bytes AviRgbFrame(int width, int height, const Bytes& pixels, bool top_down) {
  const auto w = static_cast<size_t>(width);
  const size_t stride = (w + 3) & ~size_t{3};
  Bytes out(stride * static_cast<size_t>(height), 0);
  for (int r = 0; r < height; ++r) {
    const size_t row = static_cast<size_t>(top_down ? r : height - 1 - r);
    std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(row * w), w,
                out.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(r) * stride));
  }
  return out;
}

Bytes AviRle8Frame(int width, int height, const Bytes& pixels) {
  const auto w = static_cast<size_t>(width);
  Bytes out;
  for (int r = height - 1; r >= 0; --r) {
    const uint8_t* row = &pixels[static_cast<size_t>(r) * w];
    size_t x = 0;
    while (x < w) {
      size_t run = 1;
      while (x + run < w && run < kMaxCount && row[x + run] == row[x]) ++run;
      // With fewer than three pixels left no literal stretch is possible, so even a single pixel
      // is written as a run.
      if (run >= 2 || w - x < 3) {
        out.insert(out.end(), {static_cast<uint8_t>(run), row[x]});
        x += run;
        continue;
      }
      // Literal pixels until a run of three starts.
      size_t n = 1;
      // The bounds test keeps the look-ahead of two pixels inside the row. A run of only two does
      // not interrupt the stretch.
      while (x + n < w && n < kMaxCount &&
             !(x + n + 2 < w && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2])) {
        ++n;
      }
      // After a zero byte, the values 0, 1 and 2 are the RLE8 codes for end of line, end of bitmap
      // and a position jump, so a literal stretch needs at least three pixels. A shorter one gives
      // up one pixel as a run of 1 and tries again.
      if (n < 3) {
        out.insert(out.end(), {1, row[x]});
        x += 1;
        continue;
      }
      out.insert(out.end(), {0, static_cast<uint8_t>(n)});
      out.insert(out.end(), row + x, row + x + n);
      // Literal stretches are padded to an even length; the count does not include the pad byte.
      if (n % 2 == 1) out.push_back(0);
      x += n;
    }
    out.insert(out.end(), {0, 0});
  }
  // The end-of-bitmap code follows the last row's own end-of-line code.
  out.insert(out.end(), {0, 1});
  return out;
}

}  // namespace zr3::tools
