/*
 * Gives each MemBlock one zeroed heap buffer and keeps MemTotal as the sum of the sizes requested,
 * logging each change with the new total.
 */
#include "engine/memblock.h"

#include <cstdio>
#include <new>
#include <string>

#include "engine/log.h"
#include "platform/text_encoding.h"

namespace zr3 {

uint32_t MemTotal = 0;

namespace {

// Game texts are CP932; converted once and never destroyed, since blocks freed by static
// destructors at exit still log.
const std::string& GameText(const char* utf8) {
  return *new std::string(platform::Utf8ToCp932(utf8).value_or(utf8));
}

const std::string& AllocLine() {
  static const std::string& line = GameText("メモリ確保[%8d][%8d]\n");
  return line;
}

const std::string& FreeLine() {
  static const std::string& line = GameText("メモリ開放[%8d][%8d]\n");
  return line;
}

void LogMemoryLine(const std::string& format, uint32_t size) {
  if (!LogEnabled) return;
  char line[64];
  std::snprintf(line, sizeof line, format.c_str(), static_cast<int>(MemTotal),
                static_cast<int>(size));
  DebugPrint(line);
}

}  // namespace

uint8_t* MemBlock::Alloc(uint32_t size) {
  // A block in use must be freed first; the null returned here leaves its old buffer intact.
  if (allocated_) return nullptr;
  // Size 0 still gets one byte, so success never looks like failure, yet it adds 0 to MemTotal.
  bytes_.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]());
  if (!bytes_) return nullptr;
  allocated_ = true;
  size_ = size;
  MemTotal += size;
  LogMemoryLine(AllocLine(), size);
  return bytes_.get();
}

void MemBlock::Free() {
  if (!allocated_) return;
  bytes_.reset();
  MemTotal -= size_;
  // Logged before size_ is cleared, since the line reports it.
  LogMemoryLine(FreeLine(), size_);
  allocated_ = false;
  size_ = 0;
}

}  // namespace zr3
