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

// The translucent rows need AVX-512 byte compresses (VBMI2) besides the byte lookups' set.
#define ZR3_TRANSLUCENT_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2")))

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

// The dithered-away pixels of the even and the odd quarters (none without a pattern).
struct DitheredAway {
  __mmask64 half[2] = {0, 0};
};

ZR3_TRANSLUCENT_TARGET DitheredAway MaskDither(const uint8_t* dither) {
  DitheredAway away;
  if (dither == nullptr) return away;
  const __m512i pattern = _mm512_loadu_si512(dither);
  for (int half = 0; half < 2; ++half) {
    const __m512i index = _mm512_load_si512(kQuarterBytes.pattern_index[half]);
    const __m512i rules = _mm512_permutexvar_epi8(index, pattern);
    away.half[half] = _mm512_testn_epi8_mask(rules, rules);
  }
  return away;
}

// Four rows of a tile in the translucent modes, before their named shades are looked up.
struct Quarter {
  __m512i drawn;    // each pixel as drawn; a shade keeps the background for now
  __m512i rows;     // p - base: the remap row of each named shade
  __m512i b;        // the background
  __mmask64 named;  // the shades whose remap row exists
};

// A gather of a row's shades cost about as much as eight look-ups from the lists on the processor
// measured: a quarter whose rows with shades hold at least that many on average (sprite-like
// rows of shades) gathers them, scattered shades are listed.
constexpr int kGatheredRowShades = 8;

ZR3_TRANSLUCENT_TARGET bool GathersShades(__mmask64 named) {
  const __m128i row_bits = _mm_cvtsi64_si128(static_cast<long long>(named));
  const int rows = std::popcount(static_cast<unsigned>(_mm_test_epi16_mask(row_bits, row_bits)));
  const int shades = std::popcount(named);
  return shades > 0 && shades >= kGatheredRowShades * rows;
}

// Row k of the quarter with its named shades looked up in RemapTables. The gather reads the
// aligned 32-bit word that holds each entry, so it stays inside the tables.
template <int k>
ZR3_TRANSLUCENT_TARGET __m128i GatherRow(const Quarter& q) {
  const __m128i row = _mm512_extracti32x4_epi32(q.drawn, k);
  const auto lanes = static_cast<__mmask16>(q.named >> (16 * k));
  if (lanes == 0) return row;
  const __m512i remap_rows = _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(q.rows, k));
  const __m512i index = _mm512_or_si512(_mm512_slli_epi32(remap_rows, 8),
                                        _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(q.b, k)));
  const __m512i low_bits = _mm512_set1_epi32(3);
  const __m512i words = _mm512_mask_i32gather_epi32(
      _mm512_setzero_si512(), lanes, _mm512_andnot_si512(low_bits, index), RemapTables.data(), 1);
  const __m512i shifts = _mm512_slli_epi32(_mm512_and_si512(index, low_bits), 3);
  return _mm_mask_mov_epi8(row, lanes, _mm512_cvtepi32_epi8(_mm512_srlv_epi32(words, shifts)));
}

ZR3_TRANSLUCENT_TARGET void StoreGatheredRows(uint8_t* out, int pitch, const Quarter& q) {
  const auto row = [&](int i) {
    return reinterpret_cast<__m128i*>(out + static_cast<ptrdiff_t>(i) * pitch);
  };
  _mm_storeu_si128(row(0), GatherRow<0>(q));
  _mm_storeu_si128(row(1), GatherRow<1>(q));
  _mm_storeu_si128(row(2), GatherRow<2>(q));
  _mm_storeu_si128(row(3), GatherRow<3>(q));
}

// Lists of the translucent rows: where each listed shade goes, and its entry in RemapTables.
// Each store is a whole vector at a count of at most the pixels added before, so the lists' 256
// entries hold every store.
struct ShadeList {
  uint16_t offsets[kTileBytes];  // from the tile's top-left pixel: row * pitch + column
  uint16_t entries[kTileBytes];  // remap row * 256 + background pixel
};

// Adds the lanes of 32 pixels that listed selects at offsets and entries; returns how many.
ZR3_TRANSLUCENT_TARGET int AddShades(uint16_t* offsets, uint16_t* entries, __mmask32 listed,
                                     __m256i rows, __m256i backgrounds, __m512i places) {
  const __m512i indices = _mm512_or_si512(_mm512_slli_epi16(_mm512_cvtepu8_epi16(rows), 8),
                                          _mm512_cvtepu8_epi16(backgrounds));
  _mm512_storeu_si512(entries, _mm512_maskz_compress_epi16(listed, indices));
  _mm512_storeu_si512(offsets, _mm512_maskz_compress_epi16(listed, places));
  return std::popcount(listed);
}

// The translucent modes, four rows at a time: every pixel but the shades is drawn (or keeps the
// background) in one masked select, and the named shades (those whose p - base is a row of
// RemapTables) are looked up from the vectors already loaded: rows dense with them by gathers,
// scattered ones listed with their destination and table entry for a scalar loop at the end (the
// count stays in a register, not in the lists). Offsets are 16 bits, hence
// kTranslucentVectorPitchMax.
ZR3_TRANSLUCENT_TARGET void TranslucentRows(const uint8_t* tile, uint8_t* out, int pitch,
                                            const uint8_t* dither, int base, bool skip16) {
  const __m512i transparent = _mm512_set1_epi8(static_cast<char>(kTransparent));
  const __m512i shade_bits = _mm512_set1_epi8(static_cast<char>(0xE0));
  const __m512i shade_value = _mm512_set1_epi8(0x60);  // 96..127
  const int first = std::max(base, 96);
  const int last = std::min<int>(base + static_cast<int>(RemapTables.size()) - 1, 127);
  const __mmask64 any_named = first <= last ? ~__mmask64{0} : 0;
  const __m512i firsts = _mm512_set1_epi8(static_cast<char>(first));
  const __m512i lasts = _mm512_set1_epi8(static_cast<char>(last));
  const __m512i bases = _mm512_set1_epi8(static_cast<char>(base));
  // Offsets of the first and the last 32 pixels of a quarter from its top-left pixel.
  const __m512i columns = _mm512_load_si512(kQuarterBytes.columns);
  const __m512i pitches = _mm512_set1_epi16(static_cast<short>(pitch));
  const __m512i places[2] = {
      _mm512_mask_add_epi16(columns, 0xFFFF0000u, columns, pitches),
      _mm512_add_epi16(_mm512_mask_add_epi16(columns, 0xFFFF0000u, columns, pitches),
                       _mm512_slli_epi16(pitches, 1))};
  const DitheredAway away = MaskDither(dither);
  ShadeList list;
  int count = 0;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m512i p = _mm512_loadu_si512(tile + 64 * quarter);
    uint8_t* dst = out + static_cast<ptrdiff_t>(4 * quarter) * pitch;
    Quarter q;
    q.b = LoadRows(dst, pitch);
    __mmask64 keep = away.half[quarter & 1];
    if (skip16) keep |= _mm512_cmpeq_epi8_mask(p, transparent);
    const __mmask64 shade =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(p, shade_bits), shade_value) & ~keep;
    q.drawn = _mm512_mask_mov_epi8(p, keep | shade, q.b);
    q.rows = _mm512_sub_epi8(p, bases);
    q.named = _mm512_mask_cmpge_epu8_mask(shade, p, firsts) & _mm512_cmple_epu8_mask(p, lasts) &
              any_named;
    if (GathersShades(q.named)) {
      StoreGatheredRows(dst, pitch, q);
      continue;
    }
    StoreRows(dst, pitch, q.drawn);
    if (q.named == 0) continue;
    const __m512i down = _mm512_set1_epi16(static_cast<short>(4 * quarter * pitch));
    count += AddShades(list.offsets + count, list.entries + count, static_cast<__mmask32>(q.named),
                       _mm512_castsi512_si256(q.rows), _mm512_castsi512_si256(q.b),
                       _mm512_add_epi16(places[0], down));
    count += AddShades(list.offsets + count, list.entries + count,
                       static_cast<__mmask32>(q.named >> 32), _mm512_extracti64x4_epi64(q.rows, 1),
                       _mm512_extracti64x4_epi64(q.b, 1), _mm512_add_epi16(places[1], down));
  }
  const auto* remap = reinterpret_cast<const uint8_t*>(RemapTables.data());
  for (int i = 0; i < count; ++i) out[list.offsets[i]] = remap[list.entries[i]];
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
