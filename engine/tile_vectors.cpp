#include "engine/tile_vectors.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include "engine/blitters.h"
#include "engine/color_tables.h"
#include "platform/byte_lookup.h"

// GCC 12's AVX-512 intrinsics start some results from an undefined vector and then warn about
// it once inlined (fixed in GCC 13).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace zr3 {

#ifdef ZR3_BYTE_LOOKUPS

namespace {

// Four 16-pixel rows of the destination in one vector, the first in the lowest bytes; the tile
// holds the same four rows as 64 consecutive bytes.
ZR3_BYTE_LOOKUP_TARGET __m512i LoadRows(const uint8_t* out, int pitch) {
  const auto row = [&](int i) {
    return _mm_loadu_si128(
        reinterpret_cast<const __m128i*>(out + static_cast<ptrdiff_t>(i) * pitch));
  };
  __m512i rows = _mm512_castsi128_si512(row(0));
  rows = _mm512_inserti32x4(rows, row(1), 1);
  rows = _mm512_inserti32x4(rows, row(2), 2);
  return _mm512_inserti32x4(rows, row(3), 3);
}

ZR3_BYTE_LOOKUP_TARGET void StoreRows(uint8_t* out, int pitch, __m512i rows) {
  const auto row = [&](int i) {
    return reinterpret_cast<__m128i*>(out + static_cast<ptrdiff_t>(i) * pitch);
  };
  _mm_storeu_si128(row(0), _mm512_castsi512_si128(rows));
  _mm_storeu_si128(row(1), _mm512_extracti32x4_epi32(rows, 1));
  _mm_storeu_si128(row(2), _mm512_extracti32x4_epi32(rows, 2));
  _mm_storeu_si128(row(3), _mm512_extracti32x4_epi32(rows, 3));
}

template <bool by_background, bool skip16>
ZR3_BYTE_LOOKUP_TARGET void LookupRows(const uint8_t* tile, uint8_t* out, int pitch,
                                       const uint8_t* row) {
  const platform::ByteTable table = platform::LoadByteTable(row);
  const __m512i transparent = _mm512_set1_epi8(static_cast<char>(kTransparent));
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m512i p = _mm512_loadu_si512(tile + 64 * quarter);
    uint8_t* rows = out + static_cast<ptrdiff_t>(4 * quarter) * pitch;
    const __m512i b = LoadRows(rows, pitch);
    __m512i drawn = platform::LookupBytes(table, by_background ? b : p);
    if constexpr (skip16) {
      drawn = _mm512_mask_blend_epi8(_mm512_cmpeq_epi8_mask(p, transparent), drawn, b);
    }
    StoreRows(rows, pitch, drawn);
  }
}

// The blend table is too large for a permute and a gather is slower than scalar reads, so each
// row's indices are made in one vector and then looked up one by one; transparent pixels get the
// background back in one masked store.
ZR3_BYTE_LOOKUP_TARGET void BlendRows(const uint8_t* tile, uint8_t* out, int pitch) {
  const __m128i transparent = _mm_set1_epi8(static_cast<char>(kTransparent));
  for (int r = 0; r < kTileSize; ++r, tile += kTileSize, out += pitch) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(tile));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    alignas(16) uint16_t index[kTileSize];  // tile pixel * 256 + background pixel
    _mm_store_si128(reinterpret_cast<__m128i*>(index), _mm_unpacklo_epi8(b, p));
    _mm_store_si128(reinterpret_cast<__m128i*>(index + 8), _mm_unpackhi_epi8(b, p));
#pragma GCC unroll 16
    for (int i = 0; i < kTileSize; ++i) out[i] = BlendTable[index[i]];
    _mm_mask_storeu_epi8(out, _mm_cmpeq_epi8_mask(p, transparent), b);
  }
}

// Constants of the translucent rows: the column of each of 32 pixels, and for the even and the odd
// quarters of a tile (four rows, 64 pixels) the byte of the 8x8 dither pattern that rules each
// pixel: pixel 16 k + c of the quarter takes pattern row 4 half + k, column c % 8.
struct QuarterBytes {
  alignas(64) uint16_t columns[32];  // of the first 32 pixels of a quarter
  alignas(64) uint8_t pattern_index[2][64];
};
constexpr QuarterBytes kQuarterBytes = [] {
  QuarterBytes q{};
  for (int i = 0; i < 64; ++i) {
    if (i < 32) q.columns[i] = static_cast<uint16_t>(i % 16);
    for (int half = 0; half < 2; ++half) {
      q.pattern_index[half][i] = static_cast<uint8_t>((4 * half + i / 16) * 8 + i % 8);
    }
  }
  return q;
}();

// Lists of the translucent rows: where each named shade goes, and its entry in RemapTables.
struct ShadeList {
  uint16_t offsets[kTileBytes];  // from the tile's top-left pixel: row * pitch + column
  uint16_t entries[kTileBytes];  // remap row * 256 + background pixel
  int count = 0;
};

// Adds the lanes of 32 pixels that named selects. Each store is a whole vector at a count of at
// most the pixels added before, so the lists' 256 entries hold every store.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"))) void AddShades(
    ShadeList& list, __mmask32 named, __m256i rows, __m256i backgrounds, __m512i offsets) {
  const __m512i entries = _mm512_or_si512(_mm512_slli_epi16(_mm512_cvtepu8_epi16(rows), 8),
                                          _mm512_cvtepu8_epi16(backgrounds));
  _mm512_storeu_si512(list.entries + list.count, _mm512_maskz_compress_epi16(named, entries));
  _mm512_storeu_si512(list.offsets + list.count, _mm512_maskz_compress_epi16(named, offsets));
  list.count += std::popcount(named);
}

// The translucent modes, four rows at a time: every shade first keeps the background while the
// named ones (those whose p - base is a row of RemapTables) are listed with their destination and
// table entry; a scalar loop then looks those up. Shades are few, and on the processors measured
// a vector gather cost about as much as sixteen scalar reads whatever its mask. Offsets are 16
// bits, hence kTranslucentVectorPitchMax.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2"))) void TranslucentRows(
    const uint8_t* tile, uint8_t* out, int pitch, const uint8_t* dither, int base, bool skip16) {
  const __m512i transparent = _mm512_set1_epi8(static_cast<char>(kTransparent));
  const __m512i shade_bits = _mm512_set1_epi8(static_cast<char>(0xE0));
  const __m512i shade_value = _mm512_set1_epi8(0x60);  // 96..127
  const int first = std::max(base, 96);
  const int last = std::min<int>(base + static_cast<int>(RemapTables.size()) - 1, 127);
  const bool any_named = first <= last;
  const __m512i firsts = _mm512_set1_epi8(static_cast<char>(first));
  const __m512i lasts = _mm512_set1_epi8(static_cast<char>(last));
  const __m512i bases = _mm512_set1_epi8(static_cast<char>(base));
  // Offsets of the first and the last 32 pixels of a quarter from its top-left pixel.
  const __m512i columns = _mm512_load_si512(kQuarterBytes.columns);
  const __m512i offsets[2] = {
      _mm512_mask_add_epi16(columns, 0xFFFF0000u, columns,
                            _mm512_set1_epi16(static_cast<short>(pitch))),
      _mm512_add_epi16(_mm512_mask_add_epi16(columns, 0xFFFF0000u, columns,
                                             _mm512_set1_epi16(static_cast<short>(pitch))),
                       _mm512_set1_epi16(static_cast<short>(2 * pitch)))};
  __mmask64 away[2] = {0, 0};  // dithered-away pixels of the even and the odd quarters
  if (dither != nullptr) {
    const __m512i pattern = _mm512_loadu_si512(dither);
    for (int half = 0; half < 2; ++half) {
      const __m512i index = _mm512_load_si512(kQuarterBytes.pattern_index[half]);
      const __m512i rules = _mm512_permutexvar_epi8(index, pattern);
      away[half] = _mm512_testn_epi8_mask(rules, rules);
    }
  }
  ShadeList list;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m512i p = _mm512_loadu_si512(tile + 64 * quarter);
    uint8_t* dst = out + static_cast<ptrdiff_t>(4 * quarter) * pitch;
    const __m512i b = LoadRows(dst, pitch);
    __mmask64 keep = away[quarter & 1];
    if (skip16) keep |= _mm512_cmpeq_epi8_mask(p, transparent);
    const __mmask64 shade =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(p, shade_bits), shade_value) & ~keep;
    StoreRows(dst, pitch, _mm512_mask_mov_epi8(p, keep | shade, b));
    if (!any_named) continue;
    const __mmask64 named =
        _mm512_mask_cmpge_epu8_mask(shade, p, firsts) & _mm512_cmple_epu8_mask(p, lasts);
    const __m512i rows = _mm512_sub_epi8(p, bases);
    const __m512i down = _mm512_set1_epi16(static_cast<short>(4 * quarter * pitch));
    AddShades(list, static_cast<__mmask32>(named), _mm512_castsi512_si256(rows),
              _mm512_castsi512_si256(b), _mm512_add_epi16(offsets[0], down));
    AddShades(list, static_cast<__mmask32>(named >> 32), _mm512_extracti64x4_epi64(rows, 1),
              _mm512_extracti64x4_epi64(b, 1), _mm512_add_epi16(offsets[1], down));
  }
  const auto* remap = reinterpret_cast<const uint8_t*>(RemapTables.data());
  for (int i = 0; i < list.count; ++i) out[list.offsets[i]] = remap[list.entries[i]];
}

}  // namespace

bool HasTileVectors() {
  // The translucent rows also compress bytes (VBMI2).
  static const bool has = platform::HasByteLookups() && __builtin_cpu_supports("avx512vbmi2");
  return has;
}

void LookupTileVectors(const uint8_t* tile, uint8_t* out, int pitch, const uint8_t* row,
                       bool by_background, bool skip16) {
  if (by_background && skip16) LookupRows<true, true>(tile, out, pitch, row);
  if (by_background && !skip16) LookupRows<true, false>(tile, out, pitch, row);
  if (!by_background && skip16) LookupRows<false, true>(tile, out, pitch, row);
  if (!by_background && !skip16) LookupRows<false, false>(tile, out, pitch, row);
}

void BlendTileVectors(const uint8_t* tile, uint8_t* out, int pitch) {
  BlendRows(tile, out, pitch);
}

void TranslucentTileVectors(const uint8_t* tile, uint8_t* out, int pitch, const uint8_t* dither,
                            int base, bool skip16) {
  TranslucentRows(tile, out, pitch, dither, base, skip16);
}

#else

bool HasTileVectors() {
  return false;
}

void LookupTileVectors(const uint8_t*, uint8_t*, int, const uint8_t*, bool, bool) {}

void BlendTileVectors(const uint8_t*, uint8_t*, int) {}

void TranslucentTileVectors(const uint8_t*, uint8_t*, int, const uint8_t*, int, bool) {}

#endif

}  // namespace zr3
