#include "engine/tile_vectors.h"

#include <bit>
#include <cstddef>
#include <cstring>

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

// For each quarter of the tile (four rows, 64 pixels) the byte of the 8x8 dither pattern that
// rules each pixel: pixel 16 k + c of the quarter takes pattern row (4 half + k), column c % 8.
ZR3_BYTE_LOOKUP_TARGET __m512i PatternIndex(int half) {
  alignas(64) uint8_t index[64];
  for (int i = 0; i < 64; ++i) index[i] = static_cast<uint8_t>((4 * half + i / 16) * 8 + i % 8);
  return _mm512_load_si512(index);
}

// The translucent modes, four rows at a time: every shade first keeps the background while the
// named ones (those whose p - base is a row of RemapTables) are gathered in short lists of
// position, row and background; a scalar loop then looks those up. Shades are few, and a
// vector gather costs about as much as sixteen scalar reads whatever its mask.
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
  alignas(64) uint8_t lanes[64];
  for (int i = 0; i < 64; ++i) lanes[i] = static_cast<uint8_t>(i);
  const __m512i lane = _mm512_load_si512(lanes);
  __mmask64 away[2] = {0, 0};  // dithered-away pixels of the even and the odd quarters
  if (dither != nullptr) {
    const __m512i pattern = _mm512_loadu_si512(dither);
    for (int half = 0; half < 2; ++half) {
      const __m512i rules = _mm512_permutexvar_epi8(PatternIndex(half), pattern);
      away[half] = _mm512_testn_epi8_mask(rules, rules);
    }
  }
  // Quarter q stores a whole vector at an entry count of at most 64 q, so each list's 256 bytes
  // hold every store.
  uint8_t positions[kTileBytes];  // row * 16 + column
  uint8_t rows[kTileBytes];
  uint8_t backgrounds[kTileBytes];
  int count = 0;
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
    const __m512i position =
        _mm512_add_epi8(lane, _mm512_set1_epi8(static_cast<char>(64 * quarter)));
    _mm512_storeu_si512(positions + count, _mm512_maskz_compress_epi8(named, position));
    _mm512_storeu_si512(rows + count, _mm512_maskz_compress_epi8(named, _mm512_sub_epi8(p, bases)));
    _mm512_storeu_si512(backgrounds + count, _mm512_maskz_compress_epi8(named, b));
    count += std::popcount(named);
  }
  for (int i = 0; i < count; ++i) {
    out[static_cast<ptrdiff_t>(positions[i] >> 4) * pitch + (positions[i] & 15)] =
        RemapTables[rows[i]][backgrounds[i]];
  }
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
