// The cost of the effect scenes' raster primitives beside a memcpy of the frame: glow and dark
// discs, light rings, remapped discs and rings, and textured triangles, each covering the play
// view of a 640 x 480 buffer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "effects/raster/glow_discs.h"
#include "effects/raster/remap_primitives.h"
#include "effects/raster/scene_primitives.h"
#include "effects/raster/textured_triangles.h"
#include "engine/color_tables.h"

namespace {

using namespace zr3;

constexpr const char* kMemcpy = "memcpy_frame";
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// Since 7 and 191 share no factor, the bytes run through all values from 17 to 207 before
// repeating: 17, 24, 31 and so on.
std::vector<uint8_t> Frame() {
  std::vector<uint8_t> f(kWidth * kHeight);
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i * 7 % 191 + 17);
  return f;
}

// The view points into f without owning it, so f must outlive it. The pitch equals the width
// because the rows have no padding.
PixelView View(std::vector<uint8_t>& f) {
  return PixelView{f.data(), kWidth, kHeight, kWidth};
}

void CopyFrame(benchmark::State& state) {
  std::vector<uint8_t> from = Frame(), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

// Draws into the same frame every iteration: the remaps read what the last draw left, which
// costs the same as a fresh frame.
template <typename Draw>
void Drawing(benchmark::State& state, Draw draw) {
  // Fills rows 11 to 14 before timing starts; the remap_disc case passes 13. Inverting undoes
  // itself (100 becomes 155, then 100 again), so repeated draws do not settle on one colour.
  for (int r = 11; r <= 14; ++r) {
    for (int p = 0; p < 256; ++p) BlendTable[r * 256 + p] = static_cast<uint8_t>(255 - p);
  }
  std::vector<uint8_t> f = Frame();
  for (auto _ : state) {
    draw(View(f));
    benchmark::DoNotOptimize(f.data());
    benchmark::ClobberMemory();
  }
}

// Every 13th texel is 16 and the others lie between 20 and 219, so the triangle fillers meet both
// kinds throughout the texture.
std::vector<uint8_t> TextureBytes() {
  std::vector<uint8_t> t(64 * 64);
  for (size_t i = 0; i < t.size(); ++i)
    t[i] = static_cast<uint8_t>(i % 13 == 0 ? 16 : i % 200 + 20);
  return t;
}

// Two triangles sharing the edge from b to c, both wound the same way, cover the 576 x 352 play
// view. The texture coordinates run to 575 and 351, about one texel per pixel and well past the 64
// x 64 texture.
void Triangles(PixelView v, int filler) {
  // Built on the first call only, so later iterations time just the drawing.
  static const std::vector<uint8_t> texels = TextureBytes();
  static const int32_t offset = 3;
  const Texture tex{texels, 6, 6};
  const TexVertex a{32, 16, 0, 0, 0}, b{608, 16, 0, 575, 0}, c{32, 368, 0, 0, 351},
      d{608, 368, 0, 575, 351};
  DrawTexturedTriangle(v, tex, a, b, c, filler, &offset);
  DrawTexturedTriangle(v, tex, b, d, c, filler, &offset);
}

}  // namespace

int main(int argc, char** argv) {
  struct Case {
    const char* name;
    void (*draw)(PixelView);
  };
  // The discs and rings are centred on (320, 192), the middle of the play view: (32 + 608) / 2 and
  // (16 + 368) / 2. The lambdas capture nothing, which lets them convert to the plain function
  // pointer in Case.
  const Case cases[] = {
      {"glow_disc", [](PixelView v) { DrawGlowDisc(v, 320, 192, 330, 330, 1.0); }},
      {"dark_disc", [](PixelView v) { DrawDarkDisc(v, 320, 192, 330, 330, 1.0); }},
      {"light_rings", [](PixelView v) { DrawLightRings(v, 320, 192, 140, 140, 1.0); }},
      {"remap_disc", [](PixelView v) { RemapDisc(v, 320, 192, 400, 300, 13); }},
      {"fill_ring", [](PixelView v) { FillRing(v, 400, 100, 320, 192, 17); }},
      {"remap_ring_flat", [](PixelView v) { RemapRingFlat(v, 300, 50, 320, 192); }},
      {"textured_triangles", [](PixelView v) { Triangles(v, 0); }},
      {"textured_triangles_wave", [](PixelView v) { Triangles(v, 1); }},
  };
  benchmark::RegisterBenchmark(kMemcpy, CopyFrame);
  for (const Case& c : cases) {
    // The pointer is captured by value, as the benchmark runs later, inside RunBenchmarks.
    benchmark::RegisterBenchmark(
        c.name, [draw = c.draw](benchmark::State& state) { Drawing(state, draw); });
  }
  const bench::RunTimes times = bench::RunBenchmarks(argc, argv);
  std::printf("\nMedian time as a multiple of a memcpy of the frame:\n");
  for (const Case& c : cases) times.PrintCost(c.name, kMemcpy, "x memcpy");
  return 0;
}
