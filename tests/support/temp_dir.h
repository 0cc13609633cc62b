// A fresh temporary directory per test, removed afterwards. The working, program and user
// directories, which tests point into it, are put back when the test ends, and the archives' index
// tables read from it (they lie in the work areas, freed by then) are forgotten.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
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

// A fresh directory of the test's own under the temporary directory, ending in '/', removed
// when it goes, with the directories the test points into it put back (SavedDirectories): two
// copies of a test binary running at once never write into the same folder. A member of a
// fixture whose base is not TempDirTest.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zr3-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a temporary directory from " + pattern);
    }
    path_ = std::filesystem::canonical(pattern).string() + "/";
  }
  ~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }  // ends in '/'

 private:
  SavedDirectories saved_directories_;
  std::string path_;
};

class TempDirTest : public testing::Test {
  TempDir temp_dir_;

 protected:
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

  const std::string dir_ = temp_dir_.path();  // ends in '/'
};
