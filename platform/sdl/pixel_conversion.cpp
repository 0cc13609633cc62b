#include "platform/sdl/pixel_conversion.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "platform/byte_lookup.h"

namespace platform::sdl {
namespace {

uint32_t Pixel(const PaletteEntry& e) {
  return 0xFF000000u | uint32_t{e.red} << 16 | uint32_t{e.green} << 8 | e.blue;
}

// Pixels [first, width) of each row through the table. The compiler's unrolled form of this plain
// loop measured faster than reading eight indices as one word or a vector gather of eight.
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

// One colour channel of all 256 entries.
ZR3_BYTE_LOOKUP_TARGET ByteTable LoadChannel(const PaletteEntry* palette,
                                             uint8_t PaletteEntry::*field) {
  uint8_t bytes[256];
  for (int i = 0; i < 256; ++i) bytes[i] = palette[i].*field;
  return LoadByteTable(bytes);
}

// The byte interleaves below work within 16-byte lanes, so each 64-pixel block is first put in
// the order that makes them come out in place: position 16 k + j takes pixel
// (j / 4) * 16 + 4 k + j % 4.
ZR3_BYTE_LOOKUP_TARGET __m512i LaneOrder() {
  alignas(64) uint8_t order[kBlock];
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 16; ++j)
      order[16 * k + j] = static_cast<uint8_t>(j / 4 * 16 + 4 * k + j % 4);
  }
  return _mm512_load_si512(order);
}

// Pixels [0, width rounded down to 64) of each row.
ZR3_BYTE_LOOKUP_TARGET int ConvertBlocks(const uint8_t* in, int in_pitch,
                                         const PaletteEntry* palette, uint8_t* out, int out_pitch,
                                         int width, int height) {
  const int blocks_end = width / kBlock * kBlock;
  const ByteTable red = LoadChannel(palette, &PaletteEntry::red);
  const ByteTable green = LoadChannel(palette, &PaletteEntry::green);
  const ByteTable blue = LoadChannel(palette, &PaletteEntry::blue);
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
      const __m512i b = LookupBytes(blue, index);
      const __m512i g = LookupBytes(green, index);
      const __m512i r = LookupBytes(red, index);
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

#endif

}  // namespace

bool ConversionPathRuns(ConversionPath path) {
  return path == ConversionPath::Table || HasByteLookups();
}

void ConvertIndexedPixelsWith(ConversionPath path, const uint8_t* in, int in_pitch,
                              const PaletteEntry* palette, uint8_t* out, int out_pitch, int width,
                              int height) {
  int done = 0;
#ifdef ZR3_BYTE_LOOKUPS
  if (path == ConversionPath::ByteLookups && HasByteLookups()) {
    done = ConvertBlocks(in, in_pitch, palette, out, out_pitch, width, height);
  }
#endif
  if (done < width) {
    ConvertRowsByTable(in, in_pitch, Colours(palette), out, out_pitch, done, width, height);
  }
}

void ConvertIndexedPixels(const uint8_t* in, int in_pitch, const PaletteEntry* palette,
                          uint8_t* out, int out_pitch, int width, int height) {
  const ConversionPath path = ConversionPathRuns(ConversionPath::ByteLookups)
                                  ? ConversionPath::ByteLookups
                                  : ConversionPath::Table;
  ConvertIndexedPixelsWith(path, in, in_pitch, palette, out, out_pitch, width, height);
}

}  // namespace platform::sdl
