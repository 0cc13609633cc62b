// Builder of data archives for fixtures: a 16-byte header whose u16 at offset 8 is the number
// of offsets N, the table of N u32 absolute offsets, then the entries back to back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace zr3::tools {

// The archive's bytes; the table holds one offset more than there are entries (the end).
std::vector<uint8_t> BuildArchive(const std::vector<std::vector<uint8_t>>& entries);

// Writes the archives that hold the entries, given by entry id (archive number x 4096 + index),
// into directory (a host path ending in '/'); indexes without an entry are empty entries. An
// archive written here replaces the whole file. False when a file cannot be written.
bool WriteArchives(const std::string& directory,
                   const std::map<int32_t, std::vector<uint8_t>>& entries);

// "ZR3_DT%02d.DAT".
std::string ArchiveFileName(int number);

// Writes bytes to a host path, replacing the file; false on failure.
bool WriteFileBytes(const std::string& path, std::span<const uint8_t> bytes);
// Writes text to a host path, creating its folder when missing; false on failure.
bool WriteFileText(const std::filesystem::path& path, const std::string& text);

// Little-endian stores for patching fixture bytes.
void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

}  // namespace zr3::tools
