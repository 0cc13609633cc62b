// Builder of cut-scene archives for fixtures and the sample data: a directory of 28-byte entries
// from offset 0 (a 20-byte zero-padded name, the data's size and offset as little-endian u32),
// then the entries' data back to back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zr3::tools {

struct CutsceneArchiveEntry {
  std::string name;  // at most 19 characters kept
  std::vector<uint8_t> data;
};

std::vector<uint8_t> BuildCutsceneArchive(const std::vector<CutsceneArchiveEntry>& entries);

// The name that addresses entry index of archive digit archive: "%d%04d." ("00012.").
std::string CutsceneEntryName(int archive, int index);

}  // namespace zr3::tools
