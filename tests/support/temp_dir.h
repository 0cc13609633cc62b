// A fresh temporary directory per test, removed afterwards. The working and program directories,
// which tests point into it, are put back when the test ends, and the archives' index tables read
// from it (they lie in the work areas, freed by then) are forgotten.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/archive.h"
#include "platform/system.h"

// The process's working directory as it was when it was built; the program and user directories
// unset (asking for the program directory would fix it there); no archive index.
class SavedDirectories {
 public:
  SavedDirectories() : working_(std::filesystem::current_path()) {}
  ~SavedDirectories() {
    std::error_code error;
    std::filesystem::current_path(working_, error);
    platform::detail::ForgetHostDirectories();
    zr3::ReleaseArchiveIndexes();
  }
  SavedDirectories(const SavedDirectories&) = delete;
  SavedDirectories& operator=(const SavedDirectories&) = delete;

 private:
  std::filesystem::path working_;
};

class TempDirTest : public testing::Test {
  SavedDirectories saved_directories_;

 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zr3-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = std::filesystem::canonical(pattern).string() + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Path of name inside the directory.
  std::string At(const std::string& name) const { return dir_ + name; }

  void WriteText(const std::string& name, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(At(name)).parent_path());
    std::ofstream(At(name), std::ios::binary) << text;
  }

  std::string ReadText(const std::string& name) const {
    std::ifstream in(At(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;  // ends in '/'
};
