// Palette colours as plain values that tests compare and print.
#pragma once

#include <ostream>

#include "platform/types.h"

struct Rgb3 {
  int r, g, b;
  bool operator==(const Rgb3&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb3& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

inline Rgb3 Of(const platform::PaletteEntry& e) {
  return {e.red, e.green, e.blue};
}
