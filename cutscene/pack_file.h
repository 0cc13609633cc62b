// The files a cut-scene object reads: a plain file, or one entry of a cut-scene archive. A name
// that ends in a full stop addresses an archive entry: the directory, the archive digit (0 to 2,
// one of the archive-name slots), the entry index in four digits and the full stop ("00012.").
//
// A cut-scene archive is a directory of 28-byte entries from offset 0, without count or
// signature: a 20-byte name (ignored), the size and the offset of the entry's data (u32,
// little-endian). Reads never leave the entry's data, and an entry that does not lie inside its
// file is refused.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/file.h"

namespace zr3 {

constexpr int kDemoArchiveCount = 3;
constexpr size_t kDemoArchiveEntrySize = 28;
constexpr size_t kDemoArchiveNameLength = 20;  // the zero-padded name field of an entry

// The file names of archives 0 to 2, shared by the whole cut-scene player.
extern std::array<std::string, kDemoArchiveCount> DemoArchiveNames;

// Host path of a cut-scene file named the game's way: a name that starts with the program
// directory is looked up below it, any other name relative to it. nullopt for a name that would
// leave the program directory.
std::optional<std::string> DemoFilePath(std::string_view name);

class PackFile {
 public:
  PackFile() = default;
  PackFile(const PackFile&) = delete;
  PackFile& operator=(const PackFile&) = delete;

  // Opens name as above. False when a file is already open, when the file cannot be opened, or
  // when an archive name is damaged (shorter than the six characters of digit, index and full
  // stop, an archive digit other than 0 to 2, a negative index) or its entry lies outside the
  // archive; damaged archives say so once on stderr.
  bool Open(std::string_view name);
  void Close();
  bool IsOpen() const { return file_.IsOpen(); }

  // Reads from the current position, at most to the end of the data; the bytes read.
  size_t Read(std::span<uint8_t> buffer);
  // The next byte; nullopt at the end of the data.
  std::optional<uint8_t> ReadByte();
  // Positions within the data (0 is its first byte); false beyond its end.
  bool Seek(uint32_t position);
  uint32_t Tell() const { return position_; }
  bool AtEnd() const { return position_ >= size_; }

  // The data's size and its offset in the file (0 for a plain file).
  uint32_t size() const { return size_; }
  uint32_t offset() const { return offset_; }
  bool IsPlainFile() const { return plain_file_; }

 private:
  bool OpenEntry(std::string_view name);
  bool OpenPlain(std::string_view name);

  File file_;
  uint32_t size_ = 0;
  uint32_t offset_ = 0;
  uint32_t position_ = 0;
  bool plain_file_ = false;
};

}  // namespace zr3
