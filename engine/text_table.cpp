/*
 * Reads entries of offset tables without leaving the given bytes. TableText chains TableEntry and
 * ZeroTerminated; both signal failure by a null data pointer, while a text that is present but has
 * no characters is an empty span with a pointer, so callers test data() and not empty().
 */
#include "engine/text_table.h"

#include <cstdio>
#include <cstring>

namespace zr3 {
namespace {

void ReportOutside(size_t k) {
  // One flag for all tables and the whole run.
  static bool reported = false;
  if (reported) return;
  reported = true;
  std::fprintf(stderr,
               "zr3: entry %zu of a text table lies outside its data and reads as empty; further "
               "cases are not reported\n",
               k);
}

}  // namespace

std::span<const uint8_t> TableEntry(std::span<const uint8_t> area, size_t k) {
  // Halving the size keeps 2 * k from overflowing and refuses half an offset: 5 bytes hold entries
  // 0 and 1 only.
  if (k >= area.size() / 2) {
    ReportOutside(k);
    return {};
  }
  const size_t offset = area[2 * k] | size_t{area[2 * k + 1]} << 8;
  if (offset >= area.size()) {
    ReportOutside(k);
    return {};
  }
  return area.subspan(offset);
}

std::span<uint8_t> TableEntry(std::span<uint8_t> area, size_t k) {
  const std::span<const uint8_t> entry = TableEntry(std::span<const uint8_t>(area), k);
  if (entry.data() == nullptr) return {};
  return area.subspan(static_cast<size_t>(entry.data() - area.data()));
}

std::span<const uint8_t> ZeroTerminated(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return {};
  const void* end = std::memchr(bytes.data(), 0, bytes.size());
  if (end == nullptr) return {};
  return bytes.first(static_cast<size_t>(static_cast<const uint8_t*>(end) - bytes.data()));
}

std::span<uint8_t> ZeroTerminated(std::span<uint8_t> bytes) {
  const std::span<const uint8_t> text = ZeroTerminated(std::span<const uint8_t>(bytes));
  if (text.data() == nullptr) return {};
  return bytes.first(text.size());
}

std::span<const uint8_t> TableText(std::span<const uint8_t> area, size_t k) {
  const std::span<const uint8_t> entry = TableEntry(area, k);
  const std::span<const uint8_t> text = ZeroTerminated(entry);
  // TableEntry has already reported an entry without data; only a missing terminator is new here.
  if (text.data() == nullptr && entry.data() != nullptr) ReportOutside(k);
  return text;
}

const uint8_t* TableTextOrEmpty(std::span<const uint8_t> area, size_t k) {
  static const uint8_t kEmpty[1] = {0};
  const std::span<const uint8_t> text = TableText(area, k);
  // A found text is followed by its zero inside the area, so the bare pointer can be read as a
  // string.
  return text.data() != nullptr ? text.data() : kEmpty;
}

}  // namespace zr3
