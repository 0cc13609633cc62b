// What a won battle hands out: for now the experience each level needs.
#pragma once

#include <array>
#include <cstdint>

namespace zr3 {

constexpr int kMaxLevel = 50;

// Entry L: the total experience at which a member of level L reaches level L + 1.
extern const std::array<uint32_t, kMaxLevel + 1> ExpTable;

}  // namespace zr3
