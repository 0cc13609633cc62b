// Input: u16 capacity / 4 (little-endian), then the compressed bytes. Decodes one stream and,
// when that succeeds, the stream that follows it, into exactly sized buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "engine/decompress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t capacity = (data[0] | data[1] << 8) * size_t{4};
  const size_t length = size - 2;
  std::unique_ptr<uint8_t[]> source(new uint8_t[length == 0 ? 1 : length]);
  for (size_t i = 0; i < length; ++i) source[i] = data[2 + i];
  std::unique_ptr<uint8_t[]> output(new uint8_t[capacity == 0 ? 1 : capacity]);

  const uint8_t* const end = source.get() + length;
  const uint8_t* src = source.get();
  uint8_t* dst = output.get();
  const auto first = zr3::Decompress(dst, capacity, src, end);
  if (!first) return 0;
  if (dst != output.get() + *first || src > end || *first > capacity) std::abort();
  const auto second = zr3::Decompress(dst, capacity - *first, src, end);
  if (second && (dst > output.get() + capacity || src > end)) std::abort();
  return 0;
}
