/*
 * Finds entries in the numbered data archives and brings them into memory, raw or decompressed.
 * LoadArchiveIndexes must run first: it fills the offset tables that Locate turns into an offset
 * and a size. Reads then open the archive, copy the entry and close it again; the decompressing
 * loaders pass through the shared LoaderStaging buffer, so each load overwrites the one before.
 * Failures leave their reason in LastBadEntryReason, which LoadEntry hands to the bad-entry
 * screen.
 */
#include "engine/archive.h"

#include <cstdio>
#include <optional>
#include <string>

#include "engine/bad_entry.h"
#include "engine/decompress.h"
#include "engine/palette.h"
#include "engine/path.h"
#include "engine/shell.h"
#include "engine/work_areas.h"
#include "state/little_endian.h"

namespace zr3 {

File ArchiveFile;
uint8_t* ArchiveIndex[kArchiveCount] = {};
uint16_t ArchiveOffsetCount[kArchiveCount] = {};

namespace {

bool IndexesLoaded = false;

std::string ArchiveName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "ZR3_DT%02d.DAT", number);
  return name;
}

// What the last failed read found, for the bad-entry screen.
const char* LastBadEntryReason = "";

// Opens ArchiveFile on the archive, pumping messages between attempts (a quit request ends
// the program from inside the pump).
bool OpenArchive(int number) {
  const std::string name = ArchiveName(number);
  const std::optional<std::string> path = MakePath(name, ProgramDirectory());
  // Without a path no attempt is made and the failure is reported at once. Messages are pumped
  // only before the second and later attempts.
  for (int attempt = 0; path && attempt < kArchiveOpenAttempts; ++attempt) {
    if (attempt > 0) PumpMessages();
    if (ArchiveFile.OpenRead(*path)) return true;
  }
  std::fprintf(stderr, "zr3: cannot open data archive %s in %s\n", name.c_str(),
               ProgramDirectory().c_str());
  LastBadEntryReason = "the archive file cannot be opened";
  return false;
}

// On any failure ArchiveOffsetCount stays 0, which makes Locate refuse every id of this archive.
void IndexArchive(int number) {
  if (!OpenArchive(number)) return;
  uint8_t header[16];
  bool ok = ArchiveFile.Seek(0) && ArchiveFile.Read(header, sizeof header) == sizeof header;
  uint16_t count = 0;
  if (ok) {
    const uint16_t n = LoadLe16(header + 8);
    // The clamp keeps the table inside its slot: 1024 offsets of 4 bytes fill exactly 4096.
    count = n < kMaxArchiveOffsets ? n : kMaxArchiveOffsets;
    ok = ArchiveFile.Seek(16) && ArchiveFile.Read(ArchiveIndex[number], count * 4u) == count * 4u;
  }
  ArchiveFile.Close();
  if (!ok) {
    std::fprintf(stderr, "zr3: damaged offset table in %s\n", ArchiveName(number).c_str());
    return;
  }
  ArchiveOffsetCount[number] = count;
}

struct EntryLocation {
  uint32_t offset = 0;
  uint32_t size = 0;
};

// Where the entry lies by the table; nullopt for an id outside the indexed tables or offsets
// out of order.
std::optional<EntryLocation> Locate(int32_t id) {
  // Id 0x3005 is entry 5 of archive 3. This test also keeps the archive number within the arrays
  // indexed below.
  if (id < 0 || !IsDataArchive(ArchiveOf(id))) return std::nullopt;
  const int archive = ArchiveOf(id);
  const int index = EntryIndexOf(id);
  // An entry ends where the next one begins, so the last offset only closes the entry before it:
  // 10 offsets give entries 0 to 8.
  if (index + 1 >= ArchiveOffsetCount[archive]) return std::nullopt;
  const uint32_t begin = LoadLe32(ArchiveIndex[archive] + 4 * index);
  const uint32_t end = LoadLe32(ArchiveIndex[archive] + 4 * (index + 1));
  // Equal offsets pass as an entry of size 0. StageEntry refuses it later, while ReadEntryRaw
  // returns 0 for it just as for a failure.
  if (end < begin) return std::nullopt;
  return EntryLocation{begin, end - begin};
}

// Reads the whole entry into destination; its size, or nullopt (reported) when it cannot be read.
std::optional<uint32_t> ReadEntry(std::span<uint8_t> destination, int32_t id,
                                  const std::optional<EntryLocation>& where) {
  if (!where) {
    ReportBadEntry(id, "no such entry");
    return std::nullopt;
  }
  // Tested before the archive is opened, so an entry that is too large leaves the destination
  // untouched.
  if (where->size > destination.size()) {
    ReportBadEntry(id, "larger than its destination");
    return std::nullopt;
  }
  const int archive = ArchiveOf(id);
  if (!OpenArchive(archive)) return std::nullopt;
  const int64_t file_size = ArchiveFile.Size();
  // The size is compared with what remains after the offset; the earlier tests keep that
  // difference from going negative.
  bool ok =
      file_size >= 0 && where->offset <= file_size && where->size <= file_size - where->offset;
  ok = ok && ArchiveFile.Seek(where->offset) &&
       ArchiveFile.Read(destination.data(), where->size) == where->size;
  ArchiveFile.Close();
  if (!ok) {
    ReportBadEntry(id, "lies outside the archive or cannot be read");
    return std::nullopt;
  }
  return where->size;
}

// Decompresses the stream at source into destination; false (reported) on damaged data.
bool DecompressEntry(std::span<uint8_t> destination, const uint8_t*& source, const uint8_t* end,
                     int32_t id) {
  // source is a reference, so a second call can go on where the first stream ended;
  // LoadEntryWithPalette depends on this.
  uint8_t* out = destination.data();
  if (Decompress(out, destination.size(), source, end)) return true;
  ReportBadEntry(id, "damaged compressed data");
  return false;
}

// Reads the entry into LoaderStaging and checks the first block's length word against the
// entry's size; the entry's size, or nullopt.
std::optional<uint32_t> StageEntry(int32_t id, const std::optional<EntryLocation>& where) {
  // Without a staging buffer the span is empty, and any entry with data is refused as too large
  // instead of being written through null.
  const std::span<uint8_t> staging(LoaderStaging, LoaderStaging ? kLoaderStagingBytes : 0);
  const std::optional<uint32_t> size = ReadEntry(staging, id, where);
  if (!size) return std::nullopt;
  // An entry shorter than two bytes has no length word; it counts as 0 and fails the test below.
  const uint16_t length = *size >= 2 ? LoadLe16(staging.data()) : 0;
  if (length < 1 || length > *size) {
    ReportBadEntry(id, "bad length of its first block");
    return std::nullopt;
  }
  return size;
}

}  // namespace

void ReportBadEntry(int32_t id, const char* what) {
  // Only the pointer is kept, so what must outlive the call, as a string literal does.
  LastBadEntryReason = what;
  std::fprintf(stderr, "zr3: data entry 0x%04X (archive %d, entry %d): %s\n",
               static_cast<unsigned>(id), ArchiveOf(id), EntryIndexOf(id), what);
}

bool IsDataArchive(int number) {
  return (number >= 0 && number <= 6) || number == 9;
}

void LoadArchiveIndexes() {
  if (IndexesLoaded) return;
  for (int k = 0; k < kArchiveCount; ++k) {
    ArchiveIndex[k] = LibHeader ? LibHeader + k * kArchiveSlotBytes : nullptr;
    ArchiveOffsetCount[k] = 0;
    if (ArchiveIndex[k] && IsDataArchive(k)) IndexArchive(k);
  }
  // Set even when some archives failed, so those are not tried again until the indexes are
  // released or forgotten.
  IndexesLoaded = true;
}

void ReleaseArchiveIndexes() {
  for (int k = 0; k < kArchiveCount; ++k) {
    ArchiveIndex[k] = nullptr;
    ArchiveOffsetCount[k] = 0;
  }
  IndexesLoaded = false;
}

std::optional<uint32_t> EntrySize(int32_t id) {
  const std::optional<EntryLocation> where = Locate(id);
  if (!where) return std::nullopt;
  return where->size;
}

uint32_t ReadEntryRaw(std::span<uint8_t> destination, int32_t id) {
  return ReadEntry(destination, id, Locate(id)).value_or(0);
}

bool LoadEntry(std::span<uint8_t> destination, int32_t id) {
  const std::optional<EntryLocation> where = Locate(id);
  const std::optional<uint32_t> size = StageEntry(id, where);
  const uint8_t* source = LoaderStaging;
  if (!size || !DecompressEntry(destination, source, LoaderStaging + *size, id)) {
    // An id that Locate refused is shown with offset 0 and size 0.
    const EntryLocation shown = where.value_or(EntryLocation{});
    ShowBadEntry(id, shown.offset, shown.size, LastBadEntryReason);
    // Nothing is retried here: the caller has to call again after the screen, and a second failure
    // of the same id in a row makes ShowBadEntry quit.
    return false;
  }
  ForgetBadEntry(id);
  return true;
}

bool LoadEntryWithPalette(std::span<uint8_t> destination, int32_t id) {
  const std::optional<uint32_t> size = StageEntry(id, Locate(id));
  if (!size) return false;
  const uint8_t* source = LoaderStaging;
  const uint8_t* end = LoaderStaging + *size;
  const std::span<uint8_t> palette(reinterpret_cast<uint8_t*>(ScratchPalette.data()),
                                   sizeof ScratchPalette);
  // The palette stream comes first in the entry, so the order of the calls matters. ScratchPalette
  // is already overwritten when the second stream fails.
  return DecompressEntry(palette, source, end, id) && DecompressEntry(destination, source, end, id);
}

namespace detail {

void ForgetArchiveIndexes() {
  IndexesLoaded = false;
}

}  // namespace detail

}  // namespace zr3
