/*
 * Gives one reading interface to plain files and archive entries. Open chooses by the name's last
 * character, and both ways end by setting the size, offset and position that Read and Seek rely
 * on. Positions count from the start of the data, so callers need not know where an entry lies in
 * its archive. The file must be open before reading, and closed before another Open succeeds.
 */
#include "cutscene/pack_file.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/path.h"
#include "state/little_endian.h"

namespace zr3 {

// The archive digit is the index here, so the order matters. The names are looked up at each
// opening, so a change affects the next entry opened.
std::array<std::string, kDemoArchiveCount> DemoArchiveNames = {"op_data1.bin", "op_data2.bin",
                                                               "op_data3.bin"};

namespace {

constexpr size_t kEntryNameLength = 6;  // the archive digit, four index digits, the full stop
constexpr size_t kIndexDigits = 4;

// A damaged archive is reported once; the scene goes on without what it holds.
void ReportDamagedArchive(const std::string& path, const std::string& what) {
  static std::set<std::string> reported;
  if (!reported.insert(path).second) return;
  std::fprintf(stderr, "zr3: cut-scene archive %s: %s\n", path.c_str(), what.c_str());
}

// The decimal value of text: an optional sign, then digits up to the first other character.
int32_t EntryIndex(std::string_view text) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
  int32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

}  // namespace

std::optional<std::string> DemoFilePath(std::string_view name) {
  const std::string base = ProgramDirectory();
  // MakePath gets the part below the program directory, so a full name and a relative one lead to
  // the same lookup.
  if (!base.empty() && name.starts_with(base)) return MakePath(name.substr(base.size()), base);
  return MakePath(name, base);
}

bool PackFile::Open(std::string_view name) {
  if (IsOpen()) return false;
  return !name.empty() && name.back() == '.' ? OpenEntry(name) : OpenPlain(name);
}

bool PackFile::OpenPlain(std::string_view name) {
  const std::optional<std::string> path = DemoFilePath(name);
  if (!path || !file_.OpenRead(*path)) return false;
  const int64_t size = file_.Size();
  // A size that is unknown or does not fit 32 bits counts as 0: the file is open but reads as
  // empty.
  size_ = size < 0 || size > UINT32_MAX ? 0 : static_cast<uint32_t>(size);
  offset_ = 0;
  position_ = 0;
  plain_file_ = true;
  return true;
}

bool PackFile::OpenEntry(std::string_view name) {
  if (name.size() < kEntryNameLength) return false;
  const int32_t index = EntryIndex(name.substr(name.size() - 1 - kIndexDigits, kIndexDigits));
  // In "00012." the first 0 is the archive digit and "0012" the index, so the entry is read at 12
  // * 28 = 336. Anything before these six characters stays in front of the archive's name.
  const char digit = name[name.size() - kEntryNameLength];
  if (index < 0 || digit < '0' || digit >= '0' + kDemoArchiveCount) return false;
  const std::string archive =
      std::string(name.substr(0, name.size() - kEntryNameLength)) + DemoArchiveNames[digit - '0'];
  const std::optional<std::string> path = DemoFilePath(archive);
  if (!path || !file_.OpenRead(*path)) return false;

  const int64_t file_size = file_.Size();
  const uint64_t at = uint64_t{kDemoArchiveEntrySize} * static_cast<uint32_t>(index);
  uint8_t entry[kDemoArchiveEntrySize];
  if (file_size < 0 || at + sizeof entry > static_cast<uint64_t>(file_size) ||
      !file_.Seek(static_cast<uint32_t>(at)) || file_.Read(entry, sizeof entry) != sizeof entry) {
    ReportDamagedArchive(archive, "its directory holds no entry " + std::to_string(index));
    Close();
    return false;
  }
  const uint32_t size = LoadLe32(entry + kDemoArchiveNameLength);
  const uint32_t offset = LoadLe32(entry + kDemoArchiveNameLength + 4);
  // The offset is tested first, so the subtraction cannot wrap. The seek leaves the file at the
  // entry's first byte, matching position 0.
  if (offset > static_cast<uint64_t>(file_size) ||
      size > static_cast<uint64_t>(file_size) - offset || !file_.Seek(offset)) {
    ReportDamagedArchive(archive, "entry " + std::to_string(index) + " lies outside the file");
    Close();
    return false;
  }
  size_ = size;
  offset_ = offset;
  position_ = 0;
  plain_file_ = false;
  return true;
}

void PackFile::Close() {
  file_.Close();
  size_ = 0;
  offset_ = 0;
  position_ = 0;
  plain_file_ = false;
}

size_t PackFile::Read(std::span<uint8_t> buffer) {
  if (!IsOpen() || AtEnd()) return 0;
  const size_t count = std::min<size_t>(buffer.size(), size_ - position_);
  const uint32_t read = file_.Read(buffer.data(), static_cast<uint32_t>(count));
  // Advances by what was really read, so a short read keeps Tell in step with the file.
  position_ += read;
  return read;
}

std::optional<uint8_t> PackFile::ReadByte() {
  uint8_t byte = 0;
  if (Read({&byte, 1}) != 1) return std::nullopt;
  return byte;
}

bool PackFile::Seek(uint32_t position) {
  // A position equal to the size is accepted and leaves the reader at its end. A failed seek
  // leaves position_ unchanged.
  if (!IsOpen() || position > size_ || !file_.Seek(offset_ + position)) return false;
  position_ = position;
  return true;
}

}  // namespace zr3
