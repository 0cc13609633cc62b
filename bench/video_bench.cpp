// The cost of one cut-scene video frame at 320 x 240: decoded from the file (read, demuxed,
// decoded, copied into the reader's picture) and copied into a surface, as each cut-scene frame
// does, in each codec that plays; the budget is well under 1 ms. Also as a multiple of a memcpy
// of the frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "platform/avi_reader.h"
#include "tools/avi_writer.h"
#include "tools/video_encoders.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFrames = 30;
constexpr int kSurfacePitch = 336;  // a surface's pitch is wider than its picture
constexpr const char* kMemcpy = "memcpy_frame";

enum class Codec { kUncompressed, kRle8, kMsVideo1, kCinepak };
constexpr const char* kNames[] = {"uncompressed", "rle8", "ms_video1", "cinepak"};

// Frame k: horizontal bands of 8 rows that move down a row a frame, in 16 colours, so that the
// blocks of every codec see few colours (and Cinepak's codebook few vectors).
Bytes Picture(int k) {
  Bytes pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      pixels[y * kWidth + x] = static_cast<uint8_t>(((y + k) / 8 + x / 64) % 16 * 9);
  }
  return pixels;
}

Bytes Video(Codec codec) {
  zr3::tools::AviVideo video;
  video.width = kWidth;
  video.height = kHeight;
  video.rle8 = codec == Codec::kRle8;
  if (codec == Codec::kMsVideo1) video.compression = 0x4D415243;
  if (codec == Codec::kCinepak) video.compression = 0x64697663;
  Bytes previous;
  for (int k = 0; k < kFrames; ++k) {
    const Bytes pixels = Picture(k);
    const bool key = k % 10 == 0;
    const Bytes* before = key ? nullptr : &previous;
    Bytes data;
    switch (codec) {
      case Codec::kUncompressed:
        data = zr3::tools::AviRgbFrame(kWidth, kHeight, pixels);
        break;
      case Codec::kRle8:
        data = zr3::tools::AviRle8Frame(kWidth, kHeight, pixels);
        break;
      case Codec::kMsVideo1:
        data = zr3::tools::MsVideo1Frame(kWidth, kHeight, pixels, before);
        break;
      case Codec::kCinepak:
        data = zr3::tools::CinepakFrame(kWidth, kHeight, pixels, before);
        break;
    }
    video.frames.push_back(
        {data, key || codec == Codec::kUncompressed || codec == Codec::kRle8, {}});
    previous = pixels;
  }
  return zr3::tools::BuildAvi(video);
}

void CopyFrame(benchmark::State& state) {
  const Bytes from = Picture(0);
  Bytes to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// Steps through the frames one a cut-scene frame, starting over (a seek back) after the last.
void StepFrames(benchmark::State& state, Codec codec) {
  std::string error;
  const std::unique_ptr<platform::AviReader> reader =
      platform::AviReader::OpenBytes(Video(codec), &error);
  if (!reader) {
    state.SkipWithError(error.c_str());
    return;
  }
  Bytes surface(static_cast<size_t>(kSurfacePitch) * kHeight);
  uint32_t k = 0;
  for (auto _ : state) {
    reader->ReadFrame(k);
    const uint8_t* frame = reader->pixels().data();
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(&surface[static_cast<size_t>(y) * kSurfacePitch], frame + y * kWidth, kWidth);
    benchmark::DoNotOptimize(surface.data());
    k = (k + 1) % kFrames;
  }
  if (!reader->damage().empty()) state.SkipWithError(reader->damage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark(kMemcpy, CopyFrame);
  for (const Codec codec :
       {Codec::kUncompressed, Codec::kRle8, Codec::kMsVideo1, Codec::kCinepak}) {
    benchmark::RegisterBenchmark(
        (std::string("video_frame/") + kNames[static_cast<int>(codec)]).c_str(),
        [codec](benchmark::State& state) { StepFrames(state, codec); });
  }
  const zr3::bench::RunTimes times = zr3::bench::RunBenchmarks(argc, argv);
  std::printf("A 320 x 240 frame decoded and copied (budget: well under 1 ms):\n");
  for (const char* name : kNames) {
    const std::string bench = std::string("video_frame/") + name;
    if (const std::optional<double> ns = times.Time(bench))
      std::printf("  %s: %.1f us\n", name, *ns / 1000.0);
    times.PrintCost(bench, kMemcpy, "x memcpy of the frame");
  }
  return 0;
}
