// The cost of one frame's pixel work beside a memcpy of the frame: a full 640 x 480 layer of
// 16 x 16 tiles in each blitter mode, a present in each backend, and the 8-to-32-bit conversion
// the windowed backend does on every present.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_report.h"
#include "engine/blitters.h"
#include "engine/color_tables.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/sdl/pixel_conversion.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Blitter = void (*)(int, int, int, const uint8_t*, const zr3::PixelView&, const uint8_t*, int);

constexpr int kWidth = platform::kScreenWidth;
constexpr int kHeight = platform::kScreenHeight;
constexpr int kPitch = 704;  // as the display's surfaces have
constexpr int kColumns = kWidth / zr3::kTileSize;
constexpr int kTiles = kColumns * (kHeight / zr3::kTileSize);
constexpr const char* kMemcpy = "memcpy_frame";

// Tiles with scattered transparent pixels (one in eight) and translucent shades (one in eight)
// among ordinary colours: the worst case for a per-pixel branch.
Bytes ScatteredTiles() {
  std::mt19937 rng(4);
  Bytes tiles(size_t{kTiles} * zr3::kTileBytes);
  for (uint8_t& p : tiles) {
    const unsigned r = rng();
    p = r % 8 == 0   ? zr3::kTransparent
        : r % 8 == 1 ? static_cast<uint8_t>(96 + (r >> 8) % 32)
                     : static_cast<uint8_t>(17 + (r >> 8) % 190);
  }
  return tiles;
}

// Sprite-like tiles: a solid disc, transparent around it, a few translucent rows.
Bytes RegularTiles() {
  Bytes tiles(size_t{kTiles} * zr3::kTileBytes);
  for (int t = 0; t < kTiles; ++t) {
    for (int y = 0; y < zr3::kTileSize; ++y) {
      for (int x = 0; x < zr3::kTileSize; ++x) {
        const int d = (x - 8) * (x - 8) + (y - 8) * (y - 8);
        uint8_t p = static_cast<uint8_t>(40 + t % 50 + y);
        if (d > 56) p = zr3::kTransparent;
        if (y == 12 && d <= 56) p = static_cast<uint8_t>(100 + x);
        tiles[size_t{zr3::kTileBytes} * t + y * zr3::kTileSize + x] = p;
      }
    }
  }
  return tiles;
}

void FillTables() {
  std::mt19937 rng(5);
  for (auto& row : zr3::RemapTables) {
    for (uint8_t& v : row) v = static_cast<uint8_t>(rng());
  }
  for (uint8_t& v : zr3::BlendTable) v = static_cast<uint8_t>(rng());
}

Bytes Frame() {
  Bytes frame(size_t{kPitch} * kHeight);
  std::mt19937 rng(6);
  for (uint8_t& p : frame) p = static_cast<uint8_t>(rng());
  return frame;
}

void Layer(benchmark::State& state, const Bytes& tiles, Blitter blit, int mode,
           const uint8_t* dither, zr3::TilePath path) {
  zr3::UseTilePath(path);
  Bytes frame = Frame();
  const zr3::PixelView view{frame.data(), kWidth, kHeight, kPitch};
  for ([[maybe_unused]] auto _ : state) {
    for (int i = 0; i < kTiles; ++i) {
      blit(i % kColumns * zr3::kTileSize, i / kColumns * zr3::kTileSize, mode,
           tiles.data() + size_t{zr3::kTileBytes} * i, view, dither, 0);
    }
    benchmark::ClobberMemory();
  }
  zr3::UseTilePath(zr3::TilePath::Vector);
}

// The floor of a layer: the plainest loop that does its work, tile by tile and pixel by pixel,
// with the mode's rule written out as op(p, b, x, y).
template <class PixelOp>
void FloorLayer(benchmark::State& state, const Bytes& tiles, PixelOp op) {
  Bytes frame = Frame();
  for ([[maybe_unused]] auto _ : state) {
    for (int i = 0; i < kTiles; ++i) {
      const uint8_t* tile = tiles.data() + size_t{zr3::kTileBytes} * i;
      uint8_t* out = frame.data() + size_t{kPitch} * (i / kColumns * zr3::kTileSize) +
                     i % kColumns * zr3::kTileSize;
      for (int y = 0; y < zr3::kTileSize; ++y) {
        for (int x = 0; x < zr3::kTileSize; ++x) {
          op(tile[y * zr3::kTileSize + x], out[y * kPitch + x], x, y);
        }
      }
    }
    benchmark::ClobberMemory();
  }
}

// Each mode's rule for one pixel p over background b, written without a jump so that the
// compiler makes the best of it (recolour and shadow through row 5, the translucent ones with
// base 96 and dither pattern 4, as the layers use). Transparent pixels keep the background.
void RegisterFloors(const char* set, const Bytes& tiles, std::vector<std::string>& names) {
  const auto add = [&](const char* mode, auto op) {
    names.push_back(std::string("floor/") + mode + "/" + set);
    benchmark::RegisterBenchmark(names.back().c_str(), [&tiles, op](benchmark::State& state) {
      FloorLayer(state, tiles, op);
    });
  };
  const auto keyed = [](uint8_t p, uint8_t b, uint8_t drawn) {
    return p == zr3::kTransparent ? b : drawn;
  };
  // A shade (96..127) names row p - 96 and is drawn through it; other pixels are drawn as they are.
  const auto translucent = [keyed](uint8_t p, uint8_t b) {
    const uint8_t shaded = zr3::RemapTables[(p - 96) & 31][b];
    return keyed(p, b, (p & 0xE0) == 0x60 ? shaded : p);
  };
  add("opaque", [](uint8_t p, uint8_t& b, int, int) { b = p; });
  add("keyed", [keyed](uint8_t p, uint8_t& b, int, int) { b = keyed(p, b, p); });
  add("blend_table",
      [keyed](uint8_t p, uint8_t& b, int, int) { b = keyed(p, b, zr3::BlendTable[p * 256 + b]); });
  add("recolour",
      [keyed](uint8_t p, uint8_t& b, int, int) { b = keyed(p, b, zr3::RemapTables[5][p]); });
  add("shadow",
      [keyed](uint8_t p, uint8_t& b, int, int) { b = keyed(p, b, zr3::RemapTables[5][b]); });
  add("translucent", [translucent](uint8_t p, uint8_t& b, int, int) { b = translucent(p, b); });
  add("translucent_dithered", [translucent](uint8_t p, uint8_t& b, int x, int y) {
    b = zr3::DitherPatterns[4][(y & 7) * 8 + (x & 7)] != 0 ? translucent(p, b) : b;
  });
}

void CopyFrame(benchmark::State& state) {
  const Bytes from(size_t{kWidth} * kHeight, 7);
  Bytes to(from.size());
  for ([[maybe_unused]] auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}

void Convert(benchmark::State& state, platform::sdl::ConversionPath path) {
  const Bytes frame = Frame();
  std::vector<platform::PaletteEntry> palette(256);
  for (int i = 0; i < 256; ++i) {
    palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3), static_cast<uint8_t>(~i)};
  }
  Bytes out(size_t{kWidth} * 4 * kHeight);
  for ([[maybe_unused]] auto _ : state) {
    platform::sdl::ConvertIndexedPixelsWith(path, frame.data(), kPitch, palette.data(), out.data(),
                                            kWidth * 4, kWidth, kHeight);
    benchmark::ClobberMemory();
  }
}

// Flips in a started backend, so each iteration is one present of a full page. The headless
// record ring is filled first, so that the loop sees its steady state.
void Present(benchmark::State& state, platform::BackendOptions options) {
  std::string error;
  if (!platform::StartBackend(options, &error) || !platform::OpenDisplay()) {
    state.SkipWithError(("cannot start the backend: " + error).c_str());
    return;
  }
  if (options.headless) {
    for (size_t i = 0; i < options.kept_presents; ++i) platform::Flip();
  }
  for ([[maybe_unused]] auto _ : state) platform::Flip();
  platform::StopBackend();
}

// A field frame's page traffic in a started headless backend that keeps no presents: a layer
// window of the play view copied from a ring surface onto the back buffer (keyed or not), then a
// present of the page.
void LayerAndPresent(benchmark::State& state, bool keyed) {
  platform::BackendOptions options;
  options.headless = true;
  options.kept_presents = 0;
  std::string error;
  if (!platform::StartBackend(options, &error) || !platform::OpenDisplay()) {
    state.SkipWithError(("cannot start the backend: " + error).c_str());
    return;
  }
  const int ring = platform::CreateSurface(704, 480);
  if (auto lock = platform::Lock(ring)) {
    std::mt19937 rng(8);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 704; ++x) lock->bits[y * lock->pitch + x] = rng() % 8 ? rng() : 16;
    }
  }
  const platform::Rect view{32, 16, 608, 368};
  const platform::Rect page{0, 0, kWidth, kHeight};
  for ([[maybe_unused]] auto _ : state) {
    platform::Copy(platform::kBackSurface, view, ring, platform::Rect{40, 8, 616, 360}, keyed);
    platform::Copy(platform::kShownSurface, page, platform::kBackSurface, page, false);
  }
  platform::StopBackend();
}

platform::BackendOptions Headless(size_t kept_presents) {
  platform::BackendOptions options;
  options.headless = true;
  options.kept_presents = kept_presents;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  FillTables();
  static const Bytes scattered = ScatteredTiles();
  static const Bytes regular = RegularTiles();
  const uint8_t* dither = zr3::DitherPatterns[4].data();
  static const struct {
    const char* name;
    Blitter blit;
    int mode;
    bool dithered;
    bool has_vector_path;
  } modes[] = {
      {"opaque", zr3::BlitTileOpaque, zr3::kModeNormal, false, false},
      {"keyed", zr3::BlitTileRemap, zr3::kModeNormal, false, false},
      {"blend_table", zr3::BlitTileMasked, zr3::kModeNormal, false, false},
      {"recolour", zr3::BlitTileRemap, 5, false, true},
      {"shadow", zr3::BlitTileRemap, zr3::kModeShadowFirst + 5, false, true},
      {"translucent", zr3::BlitTileRemap, zr3::kModeTranslucent, false, true},
      {"translucent_dithered", zr3::BlitTileRemap, zr3::kModeTranslucent, true, true},
  };
  std::vector<std::string> layers;
  std::vector<std::string> floors;
  benchmark::RegisterBenchmark(kMemcpy, CopyFrame);
  RegisterFloors("scattered", scattered, floors);
  RegisterFloors("regular", regular, floors);
  // Each layer in the fastest path this processor runs, and the table modes also in the
  // portable path ("/portable") where that is another one.
  const bool vectors = zr3::TilePathRuns(zr3::TilePath::Vector);
  for (const auto& m : modes) {
    for (const auto& [set, tiles] : {std::pair{"scattered", &scattered}, {"regular", &regular}}) {
      for (const zr3::TilePath path : {zr3::TilePath::Vector, zr3::TilePath::Portable}) {
        const bool portable = path == zr3::TilePath::Portable;
        if (portable && (!vectors || !m.has_vector_path)) continue;
        layers.push_back(std::string("layer/") + m.name + "/" + set +
                         (portable ? "/portable" : ""));
        benchmark::RegisterBenchmark(layers.back().c_str(), Layer, *tiles, m.blit, m.mode,
                                     m.dithered ? dither : nullptr, path);
      }
    }
  }
  // The conversion in each path this processor runs.
  std::vector<std::string> conversions;
  for (const auto& [name, path] :
       {std::pair{"byte_lookups", platform::sdl::ConversionPath::ByteLookups},
        {"table", platform::sdl::ConversionPath::Table}}) {
    if (!platform::sdl::ConversionPathRuns(path)) continue;
    conversions.push_back(std::string("convert_8_to_32/") + name);
    benchmark::RegisterBenchmark(conversions.back().c_str(), Convert, path);
  }
  // Tests keep the latest presents (2048 by default; 256 here: slots out of the caches alike);
  // the program keeps none.
  benchmark::RegisterBenchmark("present/headless_kept", Present, Headless(256));
  benchmark::RegisterBenchmark("present/headless", Present, Headless(0));
  benchmark::RegisterBenchmark("present/after_layer", LayerAndPresent, false);
  benchmark::RegisterBenchmark("present/after_keyed_layer", LayerAndPresent, true);
  platform::BackendOptions windowed;
  benchmark::RegisterBenchmark("present/sdl", Present, windowed);

  const zr3::bench::RunTimes times = zr3::bench::RunBenchmarks(argc, argv);
  std::printf("\nMedian time as a multiple of a memcpy of the frame:\n");
  for (const std::string& name : layers) times.PrintCost(name, kMemcpy, "x memcpy");
  for (const std::string& name : floors) times.PrintCost(name, kMemcpy, "x memcpy");
  std::printf("\nEach layer's median time as a multiple of its floor's:\n");
  for (const std::string& name : layers) {
    const std::string floor = "floor/" + name.substr(name.find('/') + 1);
    times.PrintCost(name, floor.substr(0, floor.find("/portable")), "x floor");
  }
  for (const std::string& name : conversions) times.PrintCost(name, kMemcpy, "x memcpy");
  for (const char* name : {"present/headless_kept", "present/headless", "present/sdl",
                           "present/after_layer", "present/after_keyed_layer"}) {
    times.PrintCost(name, kMemcpy, "x memcpy");
  }
  return 0;
}
