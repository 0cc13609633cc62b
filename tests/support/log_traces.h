// The pieces the debug log holds (each written with its zero byte), for tests that check what
// was traced and in which order.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

// The pieces of the log at path that start with one of the prefixes, in order.
inline std::vector<std::string> LogTraces(const std::string& path,
                                          std::vector<std::string_view> prefixes) {
  std::ifstream in(path, std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  std::vector<std::string> traces;
  for (size_t at = 0; at < log.size();) {
    const size_t end = log.find('\0', at);
    const std::string piece = log.substr(at, end - at);
    for (std::string_view prefix : prefixes) {
      if (piece.starts_with(prefix)) {
        traces.push_back(piece);
        break;
      }
    }
    at = end == std::string::npos ? log.size() : end + 1;
  }
  return traces;
}
