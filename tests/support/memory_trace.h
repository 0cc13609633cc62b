// The line a memory block writes to the debug log when it is allocated or released.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// "メモリ確保" (allocated) or "メモリ開放" (released) in CP932, then the running total after the
// change and the block's size, each in eight columns.
inline std::string MemoryTrace(bool allocated, uint32_t total, uint32_t size) {
  char numbers[32];
  std::snprintf(numbers, sizeof numbers, "[%8u][%8u]\n", total, size);
  return std::string(allocated ? "\x83\x81\x83\x82\x83\x8A\x8Am\x95\xDB"
                               : "\x83\x81\x83\x82\x83\x8A\x8AJ\x95\xFA") +
         numbers;
}
