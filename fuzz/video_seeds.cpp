// Writes the seed corpora of the animation streams and the AVI reader (uncompressed, RLE8, MS
// Video 1 and Cinepak video): <dir>/rle_stream/ and <dir>/avi/. Their output is kept in fuzz/corpus/; run it again when the formats change:
//   build-fuzz/fuzz/zr3_fuzz_video_seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/avi_writer.h"
#include "tools/rle_stream_writer.h"
#include "tools/video_encoders.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A picture of w x h pixels: a diagonal pattern that shifts with k.
Bytes Pattern(int w, int h, int k) {
  Bytes pixels;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels.push_back(static_cast<uint8_t>((x + y + k) % 7 * 40));
  }
  return pixels;
}

// Every code of the stream format: literals, skips, runs, copies both ways.
Bytes RleStreamSeed(uint8_t param) {
  std::array<zr3::tools::RgbColor, 256> colors{};
  colors[255] = {255, 255, 255};
  const Bytes first = Pattern(8, 4, 0);
  std::vector<Bytes> records = {zr3::tools::EncodeRleRecord(Bytes(32, 0), first),
                                {252, 3, 253, 5, 9, 254, 2, 0, 6, 255, 4, 0, 3, 7},
                                zr3::tools::EncodeRleRecord(first, Pattern(8, 4, 1))};
  Bytes out = {param, 0x1B};
  const Bytes stream = zr3::tools::BuildRleStream(8, 4, colors, records);
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}

Bytes AviSeed(bool rle8, const zr3::tools::AviLayout& layout) {
  zr3::tools::AviVideo video;
  video.width = 6;
  video.height = 3;
  video.rle8 = rle8;
  for (int k = 0; k < 3; ++k) {
    const Bytes pixels = Pattern(6, 3, k);
    video.frames.push_back(
        {rle8 ? zr3::tools::AviRle8Frame(6, 3, pixels) : zr3::tools::AviRgbFrame(6, 3, pixels),
         k != 2, std::nullopt});
  }
  video.frames[1].palette_change = zr3::tools::AviPaletteChange{250, {{1, 2, 3}, {4, 5, 6}}};
  if (rle8) video.frames.push_back({{0, 2, 1, 1, 3, 9, 0, 3, 1, 2, 3, 0, 0, 1}, false, {}});
  return zr3::tools::BuildAvi(video, layout);
}

// MS Video 1 or Cinepak: a key frame, a delta frame and a key frame of 8 x 8 pixels.
Bytes CodedAviSeed(uint32_t code) {
  zr3::tools::AviVideo video;
  video.width = video.height = 8;
  video.compression = code;
  const auto encode = code == 0x64697663 ? zr3::tools::CinepakFrame : zr3::tools::MsVideo1Frame;
  Bytes previous;
  for (int k = 0; k < 3; ++k) {
    const Bytes pixels = Pattern(8, 8, k);
    video.frames.push_back({encode(8, 8, pixels, k == 1 ? &previous : nullptr), k != 1, {}});
    previous = pixels;
  }
  return zr3::tools::BuildAvi(video);
}

bool Write(const fs::path& path, const Bytes& bytes) {
  return zr3::tools::WriteFileBytes(path.string(), bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const fs::path rle = fs::path(argv[1]) / "rle_stream";
  const fs::path avi = fs::path(argv[1]) / "avi";
  for (const fs::path& dir : {rle, avi}) fs::create_directories(dir);
  bool ok = Write(rle / "streamed", RleStreamSeed(20));
  ok = ok && Write(rle / "in_memory", RleStreamSeed(11));
  zr3::tools::AviLayout busy;
  busy.junk = busy.info = busy.odml = busy.audio_after = busy.rec_lists = true;
  zr3::tools::AviLayout bare;
  bare.index = zr3::tools::AviIndex::kNone;
  bare.audio_before = true;
  ok = ok && Write(avi / "rgb_indexed", AviSeed(false, {}));
  ok = ok && Write(avi / "rle8_busy", AviSeed(true, busy));
  ok = ok && Write(avi / "rle8_no_index", AviSeed(true, bare));
  ok = ok && Write(avi / "ms_video1", CodedAviSeed(0x4D415243));
  ok = ok && Write(avi / "cinepak", CodedAviSeed(0x64697663));
  if (!ok) std::fprintf(stderr, "cannot write the seeds\n");
  return ok ? 0 : 1;
}
