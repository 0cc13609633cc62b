// Builder of AVI files for fixtures and the sample data: one 8-bit video stream (uncompressed,
// RLE8, or frames of another codec named by its code, tools/video_encoders.h) with its palette and
// palette changes, in the chunk layouts common encoders write ('JUNK' and 'LIST' chunks, odd sizes
// padded, an 'odml' list, an audio stream beside the video, frames in 'rec ' lists, an 'idx1' index
// with offsets from 'movi' or from the file's start, or none).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/rle_stream_writer.h"

namespace zr3::tools {

enum class AviIndex { kFromMovi, kFromFileStart, kNone };

struct AviLayout {
  AviIndex index = AviIndex::kFromMovi;
  bool junk = false;          // 'JUNK' chunks of odd sizes in the header, at the top and in 'movi'
  bool info = false;          // a 'LIST' 'INFO' with an odd-length text
  bool odml = false;          // a 'LIST' 'odml' header with its 'dmlh'
  bool audio_before = false;  // an audio stream before the video one (the video is stream 1)
  bool audio_after = false;   // an audio stream after the video one
  bool rec_lists = false;     // each frame (with its audio) in a 'LIST' 'rec '
  bool frame_rect = true;     // the stream header's frame rectangle; false leaves it empty
};

struct AviPaletteChange {
  uint8_t first = 0;
  std::vector<RgbColor> colors;  // 1 to 256
};

struct AviFrame {
  std::vector<uint8_t> data;  // the chunk's bytes as stored ('db' uncompressed, else 'dc')
  bool key = true;
  std::optional<AviPaletteChange> palette_change;  // a chunk just before the frame
};

struct AviVideo {
  int width = 0;
  int height = 0;  // negative: uncompressed rows top-down
  bool rle8 = false;
  uint32_t compression = 0;  // a codec's code ('CRAM', 'cvid'), written as is when not 0
  uint16_t bits = 8;
  std::array<RgbColor, 256> palette{};
  uint32_t colors_used = 256;  // 0 is written as 0 (meaning 256); the table holds 256 either way
  std::vector<AviFrame> frames;
};

std::vector<uint8_t> BuildAvi(const AviVideo& video, const AviLayout& layout = {});

// An uncompressed frame from a picture of width x height pixels (top row first): rows bottom
// first (top first when top_down), each padded to a multiple of four bytes.
std::vector<uint8_t> AviRgbFrame(int width, int height, const std::vector<uint8_t>& pixels,
                                 bool top_down = false);
// An RLE8 key frame of a whole picture: runs and literal spans row by row from the bottom, an
// end-of-row code after each row and the end-of-picture code.
std::vector<uint8_t> AviRle8Frame(int width, int height, const std::vector<uint8_t>& pixels);

}  // namespace zr3::tools
