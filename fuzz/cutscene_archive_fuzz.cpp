// The cut-scene archive directory and entry reads. Input: bytes 0-1 the entry index (u16, as
// four digits), byte 2 how the entry is read back, the rest the archive file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cutscene/pack_file.h"
#include "platform/files.h"
#include "platform/system.h"

namespace {

// Stores the tail of the input as an archive on disk, opens one entry by number and checks that
// sequential reads, the reported size and seeks agree. An archive or entry that Open refuses ends
// the run quietly; a contradiction after a successful Open aborts.
constexpr size_t kHeader = 3;

struct Setup {
  Setup() {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / "zr3-cutscene-archive-fuzz";
    std::filesystem::create_directories(dir);
    directory = dir.string() + "/";
    platform::SetProgramDirectory(directory);
    zr3::DemoArchiveNames[0] = "fuzz.dat";
  }
  std::string directory;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < kHeader) return 0;
  // The remainder keeps the number to four digits: 65535 becomes 5535, and the name "05535.".
  const int index = (data[0] | data[1] << 8) % 10000;
  const uint8_t mode = data[2];
  {
    // The handle is destroyed at the end of this block, before the reader opens the same file.
    const std::unique_ptr<platform::FileHandle> out =
        platform::OpenForWriting(setup.directory + "fuzz.dat");
    if (!out || out->Write(data + kHeader, size - kHeader) != static_cast<long>(size - kHeader)) {
      std::abort();
    }
  }
  char name[16];
  std::snprintf(name, sizeof name, "0%04d.", index);
  zr3::PackFile file;
  if (!file.Open(setup.directory + name)) return 0;
  // From 1 to 64 bytes, never empty: mode 7 reads in pieces of 8.
  std::vector<uint8_t> buffer(1 + mode % 64);
  uint64_t total = 0;
  while (size_t n = file.Read(buffer)) {
    total += n;
    if (total > file.size()) std::abort();
  }
  if (total != file.size() || file.ReadByte().has_value()) std::abort();
  if (file.Seek(file.size() / 2) && file.size() > 0 && !file.ReadByte().has_value()) std::abort();
  if (file.Seek(file.size() + 1)) std::abort();
  return 0;
}
