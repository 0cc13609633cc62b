// Input: one byte choosing the data archive (its value modulo 8 picks 0-6 or 9), then the bytes
// of that archive; the other data archives exist with empty tables. Indexes them all and reads
// the entries the table names (at most 32) and the id just past them, in all three ways, into
// destinations large enough for any entry and into one too small for most.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/archive.h"
#include "engine/bad_entry.h"
#include "engine/palette.h"
#include "engine/shell.h"
#include "engine/work_areas.h"
#include "fuzz/dir_name.h"
#include "platform/system.h"

namespace zr3 {

// Stand-ins for what the reader calls outside its own modules.
void PumpMessages() {}
void ShowBadEntry(int32_t, uint32_t, uint32_t, const char*) {}
void ForgetBadEntry(int32_t) {}
Palette ScratchPalette{};

}  // namespace zr3

namespace {

namespace fs = std::filesystem;

constexpr int kDataArchives[] = {0, 1, 2, 3, 4, 5, 6, 9};

std::string ArchiveName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "ZR3_DT%02d.DAT", number);
  return name;
}

void WriteBytes(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

constexpr uint8_t kEmptyArchive[20] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0};

struct Setup {
  fs::path dir;
  Setup() {
    dir = fs::temp_directory_path() / zr3::fuzz::DirName("zr3_fuzz_archive_");
    fs::create_directories(dir);
    platform::SetProgramDirectory(dir.string() + "/");
    for (int number : kDataArchives) WriteBytes(dir / ArchiveName(number), kEmptyArchive, 20);
    if (!zr3::AllocWorkAreas()) std::abort();
  }
  ~Setup() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size == 0) return 0;
  static int last = 0;  // the archive that holds the previous input
  const int archive = kDataArchives[data[0] % std::size(kDataArchives)];
  if (archive != last) WriteBytes(setup.dir / ArchiveName(last), kEmptyArchive, 20);
  WriteBytes(setup.dir / ArchiveName(archive), data + 1, size - 1);
  last = archive;
  zr3::detail::ForgetArchiveIndexes();
  zr3::LoadArchiveIndexes();

  static uint8_t out[0x20000];
  const int entries = zr3::ArchiveOffsetCount[archive] < 32 ? zr3::ArchiveOffsetCount[archive] : 32;
  for (int i = 0; i <= entries; ++i) {
    const int32_t id = archive * 0x1000 + i;
    zr3::ReadEntryRaw(out, id);
    zr3::ReadEntryRaw(std::span<uint8_t>(out, 64), id);
    zr3::LoadEntry(out, id);
    zr3::LoadEntryWithPalette(out, id);
  }
  return 0;
}
