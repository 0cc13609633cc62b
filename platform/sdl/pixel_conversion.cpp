#include "platform/sdl/pixel_conversion.h"

#include <array>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZR3_BYTE_LOOKUPS 1
#endif

namespace platform::sdl {
namespace {

uint32_t Pixel(const PaletteEntry& e) {
  return 0xFF000000u | uint32_t{e.red} << 16 | uint32_t{e.green} << 8 | e.blue;
}

// Pixels [first, width) of each row through the table.
void ConvertRowsByTable(const uint8_t* in, int in_pitch, const std::array<uint32_t, 256>& colours,
                        uint8_t* out, int out_pitch, int first, int width, int height) {
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = in + static_cast<ptrdiff_t>(y) * in_pitch;
    uint8_t* to = out + static_cast<ptrdiff_t>(y) * out_pitch;
    for (int x = first; x < width; ++x) std::memcpy(to + 4 * x, &colours[from[x]], 4);
  }
}

std::array<uint32_t, 256> Colours(const PaletteEntry* palette) {
  std::array<uint32_t, 256> colours;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = Pixel(palette[i]);
  return colours;
}

#ifdef ZR3_BYTE_LOOKUPS

constexpr int kBlock = 64;  // pixels per vector

// One colour channel of all 256 entries, held in four vectors of 64 bytes.
struct Channel {
  __m512i part[4];
};

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) Channel LoadChannel(
    const PaletteEntry* palette, uint8_t PaletteEntry::*field) {
  alignas(64) uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = palette[i].*field;
  Channel c;
  for (int k = 0; k < 4; ++k) c.part[k] = _mm512_load_si512(bytes + 64 * k);
  return c;
}

// The channel's byte for each of 64 indices: a two-table permute covers entries 0..127 and
// another 128..255; the top bit of the index picks between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) __m512i Lookup(const Channel& c,
                                                                      __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(c.part[0], index, c.part[1]);
  const __m512i high = _mm512_permutex2var_epi8(c.part[2], index, c.part[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// The byte interleaves below work within 16-byte lanes, so each 64-pixel block is first put in
// the order that makes them come out in place: position 16 k + j takes pixel
// (j / 4) * 16 + 4 k + j % 4.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) __m512i LaneOrder() {
  alignas(64) uint8_t order[kBlock];
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 16; ++j)
      order[16 * k + j] = static_cast<uint8_t>(j / 4 * 16 + 4 * k + j % 4);
  }
  return _mm512_load_si512(order);
}

// Pixels [0, width rounded down to 64) of each row.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int ConvertBlocks(
    const uint8_t* in, int in_pitch, const PaletteEntry* palette, uint8_t* out, int out_pitch,
    int width, int height) {
  const int blocks_end = width / kBlock * kBlock;
  const Channel red = LoadChannel(palette, &PaletteEntry::red);
  const Channel green = LoadChannel(palette, &PaletteEntry::green);
  const Channel blue = LoadChannel(palette, &PaletteEntry::blue);
  const __m512i order = LaneOrder();
  const __m512i alpha = _mm512_set1_epi8(static_cast<char>(0xFF));
  for (int y = 0; y < height; ++y) {
    const uint8_t* from = in + static_cast<ptrdiff_t>(y) * in_pitch;
    uint8_t* to = out + static_cast<ptrdiff_t>(y) * out_pitch;
    for (int x = 0; x < blocks_end; x += kBlock) {
      // The masked form with every lane taken: the plain one starts from an undefined vector,
      // which the compiler warns about.
      const __m512i index =
          _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_loadu_si512(from + x));
      const __m512i b = Lookup(blue, index);
      const __m512i g = Lookup(green, index);
      const __m512i r = Lookup(red, index);
      const __m512i bg_low = _mm512_unpacklo_epi8(b, g);
      const __m512i bg_high = _mm512_unpackhi_epi8(b, g);
      const __m512i ra_low = _mm512_unpacklo_epi8(r, alpha);
      const __m512i ra_high = _mm512_unpackhi_epi8(r, alpha);
      uint8_t* block = to + 4 * x;
      _mm512_storeu_si512(block, _mm512_unpacklo_epi16(bg_low, ra_low));
      _mm512_storeu_si512(block + 64, _mm512_unpackhi_epi16(bg_low, ra_low));
      _mm512_storeu_si512(block + 128, _mm512_unpacklo_epi16(bg_high, ra_high));
      _mm512_storeu_si512(block + 192, _mm512_unpackhi_epi16(bg_high, ra_high));
    }
  }
  return blocks_end;
}

bool HasByteLookups() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

#endif

}  // namespace

void ConvertIndexedPixelsByTable(const uint8_t* in, int in_pitch, const PaletteEntry* palette,
                                 uint8_t* out, int out_pitch, int width, int height) {
  ConvertRowsByTable(in, in_pitch, Colours(palette), out, out_pitch, 0, width, height);
}

void ConvertIndexedPixels(const uint8_t* in, int in_pitch, const PaletteEntry* palette,
                          uint8_t* out, int out_pitch, int width, int height) {
  int done = 0;
#ifdef ZR3_BYTE_LOOKUPS
  if (HasByteLookups()) done = ConvertBlocks(in, in_pitch, palette, out, out_pitch, width, height);
#endif
  if (done < width) {
    ConvertRowsByTable(in, in_pitch, Colours(palette), out, out_pitch, done, width, height);
  }
}

}  // namespace platform::sdl
