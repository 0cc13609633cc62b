// Input: a game file name. Mapped under a base directory that holds links leading inside,
// outside and nowhere, a name either is refused or gives a path under the base whose real
// location (or that of its nearest existing parent) lies inside the base.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/dir_name.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

struct Setup {
  fs::path root;
  std::string base;       // ends in '/'
  std::string real_base;  // without the final '/'
  Setup() {
    root = fs::temp_directory_path() / zr3::fuzz::DirName("zr3_fuzz_path_");
    fs::create_directories(root / "base/SaveData/Deep");
    fs::create_directories(root / "outside");
    std::ofstream(root / "base/SaveData/ZR3SD000.DAT") << "x";
    std::ofstream(root / "outside/secret") << "x";
    fs::create_directory_symlink("SaveData", root / "base/Inside");
    fs::create_directory_symlink("../outside", root / "base/Outside");
    fs::create_symlink("../outside/secret", root / "base/SaveData/Secret.lnk");
    fs::create_symlink("nowhere", root / "base/Dangling");
    base = (root / "base").string() + "/";
    real_base = fs::canonical(root / "base").string();
  }
  ~Setup() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

bool Inside(const std::string& path, const std::string& real_base) {
  return path == real_base ||
         (path.compare(0, real_base.size(), real_base) == 0 && path[real_base.size()] == '/');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  const std::string name(reinterpret_cast<const char*>(data), size);
  const auto path = platform::MapGamePath(name, setup.base);
  if (!path) return 0;
  if (path->compare(0, setup.base.size(), setup.base) != 0) std::abort();
  // Where a file of that name would be read or created.
  std::error_code ec;
  fs::path existing = *path;
  while (!fs::exists(fs::symlink_status(existing, ec)) && existing.has_relative_path()) {
    existing = existing.parent_path();
  }
  const fs::path real = fs::canonical(existing, ec);
  if (ec || !Inside(real.string(), setup.real_base)) std::abort();
  return 0;
}
