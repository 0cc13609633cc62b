// Data archives "ZR3_DT%02d.DAT" in the program directory, and the entry ids that address them:
// archive number x 4096 + entry index.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "engine/file.h"

namespace zr3 {

// Archives 0 to 6 and 9 hold data in the indexed format; 7, 8 and 10 are cut-scene archives.
constexpr int kArchiveCount = 16;
constexpr int kMaxArchiveOffsets = 1024;  // per 4096-byte table slot
// Open attempts of one archive read; messages are pumped between attempts.
constexpr int kArchiveOpenAttempts = 3;

constexpr int ArchiveOf(int32_t id) {
  return id >> 12;
}
constexpr int EntryIndexOf(int32_t id) {
  return id & 0xFFF;
}
bool IsDataArchive(int number);

// The one handle every archive read goes through; open only during a read.
extern File ArchiveFile;
// Slot k of LibHeader: up to 1024 little-endian u32 absolute offsets of archive k.
extern uint8_t* ArchiveIndex[kArchiveCount];
// Offsets read into each slot; 0 for archives not indexed or whose table could not be read.
extern uint16_t ArchiveOffsetCount[kArchiveCount];

// Reads the offset tables of the data archives once; later calls do nothing. Needs the work
// areas (the tables live in LibHeader).
void LoadArchiveIndexes();
// Forgets the tables when the work areas are freed, so that no pointer into LibHeader outlives
// it and a later LoadArchiveIndexes reads them again.
void ReleaseArchiveIndexes();

// The entry's size by the offset table; nullopt when the id is not an entry there.
std::optional<uint32_t> EntrySize(int32_t id);

// Copies the entry verbatim into destination; returns its size, 0 when the id is not a readable
// entry, the entry does not fit or the read falls short.
uint32_t ReadEntryRaw(std::span<uint8_t> destination, int32_t id);

// Decompresses the entry's first stream into destination. On an unreadable entry, a failed
// length check of the first block or damaged data: the bad-entry screen, then false.
bool LoadEntry(std::span<uint8_t> destination, int32_t id);

// One line on stderr naming the entry and what is wrong with it.
void ReportBadEntry(int32_t id, const char* what);

// For entries of two streams: the first into ScratchPalette, the second into destination.
// False, without a screen, when either cannot be read.
bool LoadEntryWithPalette(std::span<uint8_t> destination, int32_t id);

namespace detail {
// Lets the next LoadArchiveIndexes read the tables again (the fuzzer swaps archive files); the
// game itself reads them once.
void ForgetArchiveIndexes();
}  // namespace detail

}  // namespace zr3
