#include "engine/memblock.h"

#include <cstdio>
#include <new>

#include "engine/log.h"

namespace zr3 {

uint32_t MemTotal = 0;

namespace {

// CP932 bytes of "メモリ確保[%8d][%8d]\n" and "メモリ開放[%8d][%8d]\n".
constexpr char kAllocLine[] = "\x83\x81\x83\x82\x83\x8A\x8Am\x95\xDB[%8d][%8d]\n";
constexpr char kFreeLine[] = "\x83\x81\x83\x82\x83\x8A\x8AJ\x95\xFA[%8d][%8d]\n";

void LogMemoryLine(const char* format, uint32_t size) {
  if (!LogEnabled) return;
  char line[64];
  std::snprintf(line, sizeof line, format, static_cast<int>(MemTotal), static_cast<int>(size));
  DebugPrint(line);
}

}  // namespace

uint8_t* MemBlock::Alloc(uint32_t size) {
  if (allocated_) return nullptr;
  bytes_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]());
  if (!bytes_) return nullptr;
  allocated_ = true;
  size_ = size;
  MemTotal += size;
  LogMemoryLine(kAllocLine, size);
  return bytes_.get();
}

void MemBlock::Free() {
  if (!allocated_) return;
  bytes_.reset();
  MemTotal -= size_;
  LogMemoryLine(kFreeLine, size_);
  allocated_ = false;
  size_ = 0;
}

}  // namespace zr3
