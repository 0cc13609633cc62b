/*
 * Builds data archives in memory and writes them, or any bytes or text, to host files.
 * WriteArchives sorts entries by id into one list per archive, BuildArchive lays each list out,
 * and WriteFileBytes does the final store for archives and text alike. Bad input throws, whereas
 * file errors come back as false.
 */
#include "tools/archive_writer.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace zr3::tools {

// Both positions must already exist: at() throws std::out_of_range instead of growing the vector.
void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
  bytes.at(at) = static_cast<uint8_t>(value);
  bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  PutU16(bytes, at, static_cast<uint16_t>(value));
  PutU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

std::vector<uint8_t> BuildArchive(const std::vector<std::vector<uint8_t>>& entries) {
  const size_t count = entries.size() + 1;
  // The count includes the end offset, so at most 65534 entries fit.
  if (count > 0xFFFF) throw std::invalid_argument("too many entries for a u16 count");
  std::vector<uint8_t> bytes(16 + 4 * count);
  PutU16(bytes, 8, static_cast<uint16_t>(count));
  for (size_t i = 0; i < entries.size(); ++i) {
    // The header and the full table are allocated beforehand, so the current size is the entry's
    // absolute offset. It has to be read before the entry is appended.
    PutU32(bytes, 16 + 4 * i, static_cast<uint32_t>(bytes.size()));
    bytes.insert(bytes.end(), entries[i].begin(), entries[i].end());
  }
  PutU32(bytes, 16 + 4 * entries.size(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

bool WriteArchives(const std::string& directory,
                   const std::map<int32_t, std::vector<uint8_t>>& entries) {
  std::map<int, std::vector<std::vector<uint8_t>>> archives;
  for (const auto& [id, bytes] : entries) {
    // Ids are sorted out before the first write, so a negative one leaves the disk untouched.
    if (id < 0) throw std::invalid_argument("a negative entry id");
    // Id 0x2003 goes to archive 2, index 3; the resize below fills indexes 0 to 2 with empty
    // entries.
    std::vector<std::vector<uint8_t>>& archive = archives[id >> 12];
    const size_t index = id & 0xFFF;
    if (archive.size() <= index) archive.resize(index + 1);
    archive[index] = bytes;
  }
  for (const auto& [number, archive] : archives) {
    // Stops at the first failure; archives written before it stay on disk.
    if (!WriteFileBytes(directory + ArchiveFileName(number), BuildArchive(archive))) return false;
  }
  return true;
}

std::string ArchiveFileName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "ZR3_DT%02d.DAT", number);
  return name;
}

bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  // If the open failed, the stream is already in a failed state, so this write does nothing and
  // the result is false.
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

bool WriteFileText(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  // The error code is not examined: if the folder cannot be made, opening the file fails and gives
  // the false result.
  std::filesystem::create_directories(path.parent_path(), ec);
  return WriteFileBytes(path.string(),
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

}  // namespace zr3::tools
