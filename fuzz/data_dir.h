// A program and user directory of a fuzz target's own under the temporary directory, removed
// when the target ends: the data archives and the player's files of a run go there, never into
// the tree or the player's home. WriteEntry puts one input into the archives as the entry the
// reader under test reads.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "engine/archive.h"
#include "fuzz/dir_name.h"
#include "platform/system.h"
#include "tools/archive_writer.h"
#include "tools/start_up_archive.h"

namespace zr3::fuzz {

class DataDir {
 public:
  // Archive 9 holds the least start-up content and archives 0..6 are empty.
  explicit DataDir(const char* target)
      : dir_(std::filesystem::temp_directory_path() /
             DirName(std::string("zr3_fuzz_") + target + "_")) {
    std::filesystem::create_directories(dir_);
    path_ = dir_.string() + "/";
    platform::SetProgramDirectory(path_);
    platform::SetUserDirectory(path_);
    if (!tools::WriteStartUpData(path_, tools::MinimalStartUpContent())) std::abort();
  }
  ~DataDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  DataDir(const DataDir&) = delete;
  DataDir& operator=(const DataDir&) = delete;

  // Reads every archive's table anew (into the work areas, which must be allocated).
  static void ReadIndexes() {
    detail::ForgetArchiveIndexes();
    LoadArchiveIndexes();
  }

  // Host path ending in '/'.
  const std::string& path() const { return path_; }

  // Writes the archives that hold these entries (each archive's other indexes empty), empties
  // the archives that earlier entries went into, so that no run sees another's data, and reads
  // every archive's table anew.
  void WriteEntries(const std::map<int32_t, std::vector<uint8_t>>& entries) {
    std::set<int> now;
    for (const auto& [id, bytes] : entries) now.insert(id >> 12);
    for (int number : written_) {
      if (!now.contains(number) &&
          !tools::WriteFileBytes(path_ + tools::ArchiveFileName(number), tools::BuildArchive({}))) {
        std::abort();
      }
    }
    written_ = now;
    if (!tools::WriteArchives(path_, entries)) std::abort();
    ReadIndexes();
  }
  void WriteEntry(int32_t id, std::span<const uint8_t> stored) {
    WriteEntries({{id, std::vector<uint8_t>(stored.begin(), stored.end())}});
  }

 private:
  std::filesystem::path dir_;
  std::string path_;
  std::set<int> written_;
};

}  // namespace zr3::fuzz
