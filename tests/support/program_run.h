// Driving a whole run of the program: key presses for an input script, and the debug log read
// back as the pieces it was written in.
#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zr3::testing {

// Input-script lines: the keys pressed 200 ms apart from start, each held 40 ms.
inline std::string Keys(const std::vector<std::string>& keys, uint32_t start) {
  std::string text;
  uint32_t t = start;
  for (const std::string& key : keys) {
    text += std::to_string(t) + " key-down " + key + "\n";
    text += std::to_string(t + 40) + " key-up " + key + "\n";
    t += 200;
  }
  return text;
}

// The pieces of a debug log, each of which was written with its zero byte.
inline std::vector<std::string> LogPieces(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string log{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t end; (end = log.find('\0', start)) != std::string::npos; start = end + 1) {
    pieces.push_back(log.substr(start, end - start));
  }
  return pieces;
}

// The first of expected that does not follow the previous one in pieces; "" when all do.
inline std::string MissingInOrder(const std::vector<std::string>& pieces,
                                  const std::vector<std::string>& expected) {
  auto at = pieces.begin();
  for (const std::string& e : expected) {
    at = std::find(at, pieces.end(), e);
    if (at == pieces.end()) return e;
    ++at;
  }
  return "";
}

}  // namespace zr3::testing
