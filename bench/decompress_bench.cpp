// Output throughput of the block decoder on realistic data, encoded in each block kind and in a
// stream that alternates the two, beside memcpy and zlib's inflate of the same output.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "engine/decompress.h"
#include "tools/stream_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 640 x 480 picture: gradient sky, dithered ground, outlined shapes, a little noise.
Bytes Picture() {
  // The fixed seed gives the same bytes on every run, so that timings can be compared; the other
  // generators do likewise with seeds of their own.
  std::mt19937 rng(1);
  Bytes pixels(640 * 480);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      // The sky steps one shade every 13 rows, from 32 to 47, which gives long runs of equal
      // bytes. The ground alternates two values 3 apart in a checkerboard, so its matches lie at
      // least two pixels back.
      uint8_t c = y < 200 ? static_cast<uint8_t>(32 + y / 13)
                          : static_cast<uint8_t>(64 + ((x ^ y) & 1) * 3 + y / 60);
      const int dx = x - 320, dy = y - 260;
      // Inside the disc the shade grows with the squared distance, from 120 at the centre to 128
      // at the rim. The bars and the noise come later and so paint over it.
      if (dx * dx + dy * dy < 90 * 90) c = static_cast<uint8_t>(120 + (dx * dx + dy * dy) / 900);
      if ((x / 40 + y / 40) % 9 == 0 && x % 40 < 20) c = 200;
      if (rng() % 50 == 0) c = static_cast<uint8_t>(rng());
      pixels[y * 640 + x] = c;
    }
  }
  return pixels;
}

// A map block: 160 x 138 little-endian u16 cells, terrain chips with roads and scattered objects.
Bytes MapBlock() {
  std::mt19937 rng(2);
  Bytes cells;
  for (int y = 0; y < 138; ++y) {
    for (int x = 0; x < 160; ++x) {
      // Ground chips come in 8 x 8 patches of four values. The order of the tests matters: roads
      // replace ground, and scattered objects replace either.
      uint16_t chip = static_cast<uint16_t>(0x100 + (x / 8 + y / 8) % 4);
      if (y % 23 == 5 || x % 31 == 7) chip = 0x140 + (x + y) % 2;
      if (rng() % 40 == 0) chip = static_cast<uint16_t>(0x200 + rng() % 64);
      // The low byte goes first, whatever the byte order of the machine, and the whole block comes
      // to 44160 bytes.
      cells.push_back(static_cast<uint8_t>(chip));
      cells.push_back(static_cast<uint8_t>(chip >> 8));
    }
  }
  return cells;
}

// A chip set: 2048 chips of 16 x 16, many sharing motifs, transparent index 16 around sprites.
Bytes ChipSet() {
  std::mt19937 rng(3);
  Bytes chips;
  for (int chip = 0; chip < 2048; ++chip) {
    const int motif = static_cast<int>(rng() % 24);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // The 24 motifs start 8 colours apart and use 5 shades each, so their ranges do not
        // overlap. Chips of the same motif repeat each other's bytes apart from the noise, which
        // gives the encoder distant matches.
        uint8_t c = static_cast<uint8_t>(16 + motif * 8 + ((x * motif + y) % 5));
        // On every third chip the pixels outside a circle become transparent. The noise follows
        // this step, so it also breaks up the transparent runs.
        if (chip % 3 == 0 && (x - 8) * (x - 8) + (y - 8) * (y - 8) > 40) c = 16;
        if (rng() % 16 == 0) c = static_cast<uint8_t>(16 + rng() % 192);
        chips.push_back(c);
      }
    }
  }
  return chips;
}

// The picture with a third of its pixels one step up or down: few long matches survive.
Bytes NoisyPicture() {
  std::mt19937 rng(8);
  Bytes pixels = Picture();
  for (uint8_t& p : pixels) {
    const unsigned r = rng() % 6;
    // Bytes wrap at the ends of their range, 255 up to 0 and 0 down to 255, so no special case is
    // needed.
    if (r == 0) ++p;
    if (r == 1) --p;
  }
  return pixels;
}

// Mostly bytes seen once: runs of 4..40 random bytes between short copies from up to 4 KB back.
Bytes LiteralHeavy() {
  std::mt19937 rng(9);
  Bytes out;
  // The size is tested only between rounds, so the result can run up to 51 bytes past 256 KB.
  while (out.size() < 256 * 1024) {
    const size_t run = 4 + rng() % 37;
    for (size_t i = 0; i < run; ++i) out.push_back(static_cast<uint8_t>(rng()));
    const size_t back = 16 + rng() % 4080;
    const size_t length = 4 + rng() % 9;
    // Early on the distance can reach back before the first byte, and the copy then starts at 0.
    // It may there overlap its own output, which works because each byte is appended before a
    // later one reads it.
    const size_t from = out.size() > back ? out.size() - back : 0;
    for (size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
  }
  return out;
}

// Encoding happens once, before the timed loop, so only the decoder is measured.
void Decode(benchmark::State& state, const Bytes& output, zr3::tools::BlockKind kind) {
  const Bytes stream = zr3::tools::Compress(output, kind);
  Bytes out(output.size());
  for ([[maybe_unused]] auto _ : state) {
    // Both pointers are set anew on each pass, so that every decode starts at the beginning of its
    // buffers.
    const uint8_t* source = stream.data();
    uint8_t* destination = out.data();
    benchmark::DoNotOptimize(
        zr3::Decompress(destination, out.size(), source, stream.data() + stream.size()));
    // Makes the compiler treat the output as read, so it cannot drop the writes.
    benchmark::ClobberMemory();
  }
  // Compared once after the loop, outside the timing, so the check covers what the last pass left
  // in the buffer.
  if (out != output) state.SkipWithError("decoded output differs");
  // Counts decoded bytes rather than stream bytes, as Copy and Inflate do, which makes the three
  // rates comparable. The ratio is stream size over output size, so smaller means better packed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output.size()));
  state.counters["ratio"] = static_cast<double>(stream.size()) / output.size();
}

void Copy(benchmark::State& state, const Bytes& output) {
  Bytes out(output.size());
  for ([[maybe_unused]] auto _ : state) {
    std::memcpy(out.data(), output.data(), output.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output.size()));
}

// Packs at zlib's highest level before timing starts. compressBound gives room for the worst case,
// and compress2 then lowers packed_size to the bytes really used, which is the length given to
// uncompress.
void Inflate(benchmark::State& state, const Bytes& output) {
  Bytes packed(compressBound(output.size()));
  uLongf packed_size = packed.size();
  if (compress2(packed.data(), &packed_size, output.data(), output.size(), 9) != Z_OK) {
    state.SkipWithError("deflate failed");
    return;
  }
  Bytes out(output.size());
  for ([[maybe_unused]] auto _ : state) {
    // uncompress takes the room available through this variable and overwrites it with the size
    // written, so it has to be reset on each pass.
    uLongf out_size = out.size();
    benchmark::DoNotOptimize(uncompress(out.data(), &out_size, packed.data(), packed_size));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * output.size()));
  state.counters["ratio"] = static_cast<double>(packed_size) / output.size();
}

constexpr struct {
  const char* name;
  zr3::tools::BlockKind kind;
} kKinds[] = {{"byte_token", zr3::tools::BlockKind::ByteToken},
              {"bit_flag", zr3::tools::BlockKind::BitFlag},
              {"alternating", zr3::tools::BlockKind::Alternating}};

}  // namespace

int main(int argc, char** argv) {
  static const struct {
    const char* name;
    Bytes data;
  } inputs[] = {{"picture_640x480", Picture()},
                {"map_block", MapBlock()},
                {"chip_set", ChipSet()},
                {"noisy_picture", NoisyPicture()},
                {"literal_heavy", LiteralHeavy()}};
  // Registers five benchmarks for each input, three block kinds and two baselines, under names
  // such as map_block/bit_flag. This has to be done before RunBenchmarks.
  for (const auto& in : inputs) {
    const std::string name = in.name;
    for (const auto& kind : kKinds) {
      benchmark::RegisterBenchmark((name + "/" + kind.name).c_str(), Decode, in.data, kind.kind);
    }
    benchmark::RegisterBenchmark((name + "/memcpy").c_str(), Copy, in.data);
    benchmark::RegisterBenchmark((name + "/zlib_inflate").c_str(), Inflate, in.data);
  }
  const zr3::bench::RunTimes times = zr3::bench::RunBenchmarks(argc, argv);
  std::printf("\nDecoder speed as a multiple of zlib's inflate, and as a share of memcpy:\n");
  // The results are looked up by name, so the names built here must match the registered ones
  // exactly.
  for (const auto& in : inputs) {
    const std::string name = in.name;
    for (const auto& kind : kKinds) {
      times.PrintSpeed(name + "/" + kind.name, name + "/zlib_inflate", "x zlib");
      times.PrintSpeed(name + "/" + kind.name, name + "/memcpy", "% of memcpy", 100);
    }
  }
  return 0;
}
