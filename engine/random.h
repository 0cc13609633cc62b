// The game's rule random numbers: one fixed sequence, the same on every run.
#pragma once

#include <cstdint>

namespace zr3 {

extern uint32_t RandomState;  // starts at 12345 and is never reseeded

// A number from 0 to n - 1; only the low 16 bits of n count. Random(0) yields 0.
uint16_t Random(uint32_t n);

}  // namespace zr3
