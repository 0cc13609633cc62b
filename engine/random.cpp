#include "engine/random.h"

namespace zr3 {

uint32_t RandomState = 12345;

uint16_t Random(uint32_t n) {
  const uint32_t product = RandomState * 22695477u;
  RandomState = product + 1;
  const uint32_t divisor = n & 0xFFFF;
  // Every caller passes at least 1; a 0 would divide by zero.
  if (divisor == 0) return 0;
  return static_cast<uint16_t>(((product >> 16) & 0x7FFF) % divisor);
}

}  // namespace zr3
