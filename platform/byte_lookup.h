// A 256-entry byte table looked up 64 bytes at a time with AVX-512 byte permutes (VBMI), for
// the pixel loops that map every byte of a row through a table. Only x86-64 builds with GCC or
// Clang have it (ZR3_BYTE_LOOKUPS); callers check HasByteLookups() before they use it and keep a
// portable loop for other processors. Every function carries the target attribute, so that the
// rest of the program is built for the baseline processor.
#pragma once

#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZR3_BYTE_LOOKUPS 1
#define ZR3_BYTE_LOOKUP_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))
#endif

namespace platform {

#ifdef ZR3_BYTE_LOOKUPS

inline bool HasByteLookups() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vl") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

// The table's 256 bytes in four vectors.
struct ByteTable {
  __m512i part[4];
};

ZR3_BYTE_LOOKUP_TARGET inline ByteTable LoadByteTable(const uint8_t* bytes) {
  ByteTable t;
  for (int k = 0; k < 4; ++k) t.part[k] = _mm512_loadu_si512(bytes + 64 * k);
  return t;
}

// The table's byte for each of 64 indices: a two-table permute covers entries 0..127 and
// another 128..255; the top bit of the index picks between them.
ZR3_BYTE_LOOKUP_TARGET inline __m512i LookupBytes(const ByteTable& t, __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(t.part[0], index, t.part[1]);
  const __m512i high = _mm512_permutex2var_epi8(t.part[2], index, t.part[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

#else

inline bool HasByteLookups() {
  return false;
}

#endif

}  // namespace platform
