// The name of a fuzz target's own folder under the temporary directory: unique among the running
// processes (it holds the process id), and of one length and one kind of character whatever the
// id, so that the code under test takes the same paths in every run of a fixed seed.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

namespace zr3::fuzz {

inline std::string DirName(const std::string& stem) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%010d", static_cast<int>(getpid()));
  return stem + digits;
}

}  // namespace zr3::fuzz
