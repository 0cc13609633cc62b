/*
 * The whole directory is laid down as zeros first; each pass then fills one entry's record and
 * appends its data behind everything written so far.
 */
#include "tools/cutscene_archive.h"

#include <algorithm>
#include <cstdio>

#include "tools/archive_writer.h"

namespace zr3::tools {

namespace {

constexpr size_t kEntrySize = 28;
constexpr size_t kNameField = 20;

}  // namespace

std::vector<uint8_t> BuildCutsceneArchive(const std::vector<CutsceneArchiveEntry>& entries) {
  std::vector<uint8_t> bytes(entries.size() * kEntrySize, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    const CutsceneArchiveEntry& entry = entries[i];
    const size_t at = i * kEntrySize;
    // One byte short of the field, so a zero always ends the name.
    std::copy_n(entry.name.begin(), std::min(entry.name.size(), kNameField - 1),
                bytes.begin() + at);
    PutU32(bytes, at + kNameField, static_cast<uint32_t>(entry.data.size()));
    // Taken before the insert below, so it is where this entry's data starts: 56 for the first of
    // two.
    PutU32(bytes, at + kNameField + 4, static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), entry.data.begin(), entry.data.end());
  }
  return bytes;
}

std::string CutsceneEntryName(int archive, int index) {
  char name[32];
  std::snprintf(name, sizeof name, "%d%04d.", archive, index);
  return name;
}

}  // namespace zr3::tools
