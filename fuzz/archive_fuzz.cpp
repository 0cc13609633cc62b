// Input: the bytes of a data archive. Indexes it as archive 5 and reads the entries its table
// names (at most 32) and the ids just past them, in all three ways.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/archive.h"
#include "engine/bad_entry.h"
#include "engine/palette.h"
#include "engine/shell.h"
#include "engine/work_areas.h"
#include "platform/system.h"

namespace zr3 {

// Stand-ins for what the reader calls outside its own modules.
void PumpMessages() {}
void ShowBadEntry(int32_t, uint32_t, uint32_t) {}
Palette ScratchPalette{};

}  // namespace zr3

namespace {

namespace fs = std::filesystem;

struct Setup {
  fs::path dir;
  Setup() {
    dir =
        fs::temp_directory_path() / ("zr3_fuzz_archive_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    platform::SetProgramDirectory(dir.string() + "/");
    // The other data archives exist with empty tables, so indexing them costs one read each.
    const uint8_t empty[20] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0};
    for (const char* name : {"ZR3_DT00.DAT", "ZR3_DT01.DAT", "ZR3_DT02.DAT", "ZR3_DT03.DAT",
                             "ZR3_DT04.DAT", "ZR3_DT06.DAT", "ZR3_DT09.DAT"}) {
      std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(empty), 20);
    }
    if (!zr3::AllocWorkAreas()) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  {
    std::ofstream file(setup.dir / "ZR3_DT05.DAT", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  zr3::detail::ForgetArchiveIndexes();
  zr3::LoadArchiveIndexes();

  static uint8_t out[0x20000];
  const int entries = zr3::ArchiveOffsetCount[5] < 32 ? zr3::ArchiveOffsetCount[5] : 32;
  for (int i = 0; i <= entries; ++i) {
    const int32_t id = 0x5000 + i;
    zr3::ReadEntryRaw(std::span<uint8_t>(out, 4096), id);
    zr3::LoadEntry(out, id);
    zr3::LoadEntryWithPalette(std::span<uint8_t>(out, 0x10000), id);
  }
  return 0;
}
