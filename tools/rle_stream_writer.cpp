/*
 * Codes pictures as changes from the one before and packs the records into a stream.
 * EncodeRleRecord makes the code of one record, and BuildRleStream adds the header and lengths; as
 * each record builds on the last picture, their order matters.
 */
#include "tools/rle_stream_writer.h"

#include <algorithm>
#include <cstddef>

namespace zr3::tools {

namespace {

constexpr uint8_t kFirstCode = 0xFC;
constexpr uint8_t kSkip = 0xFC;
constexpr uint8_t kRun = 0xFD;
// Counts are one byte, so longer stretches are split: 600 unchanged pixels become skips of 255,
// 255 and 90.
constexpr size_t kMaxCount = 255;
// A run costs three bytes, so two equal pixels are shorter as literals.
constexpr size_t kShortestRun = 3;

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::vector<uint8_t> BuildRleStream(int width, int height, const std::array<RgbColor, 256>& colors,
                                    const std::vector<std::vector<uint8_t>>& records,
                                    uint16_t first_word) {
  std::vector<uint8_t> out;
  Put16(out, first_word);
  Put16(out, static_cast<uint16_t>(width));
  Put16(out, static_cast<uint16_t>(height));
  for (const RgbColor& color : colors) {
    out.insert(out.end(), {color.blue, color.green, color.red, 0});
  }
  for (const std::vector<uint8_t>& record : records) {
    Put32(out, static_cast<uint32_t>(record.size()));
    out.insert(out.end(), record.begin(), record.end());
  }
  return out;
}

std::vector<uint8_t> EncodeRleRecord(const std::vector<uint8_t>& previous,
                                     const std::vector<uint8_t>& next) {
  std::vector<uint8_t> code;
  size_t p = 0;
  while (p < next.size()) {
    size_t same = 0;
    // Pixels past the end of previous count as changed, so an empty previous codes the whole
    // picture.
    while (p + same < next.size() && same < kMaxCount && p + same < previous.size() &&
           previous[p + same] == next[p + same]) {
      ++same;
    }
    if (same > 0) {
      code.insert(code.end(), {kSkip, static_cast<uint8_t>(same)});
      p += same;
      continue;
    }
    size_t run = 1;
    while (p + run < next.size() && run < kMaxCount && next[p + run] == next[p]) ++run;
    // Values from 0xFC up would read as codes if written as literals, so even a single one becomes
    // a run.
    if (run >= kShortestRun || next[p] >= kFirstCode) {
      code.insert(code.end(), {kRun, static_cast<uint8_t>(run), next[p]});
      p += run;
    } else {
      code.push_back(next[p++]);
    }
  }
  return code;
}

}  // namespace zr3::tools
