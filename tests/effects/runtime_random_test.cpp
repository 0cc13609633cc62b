// The runtime library's generator of the casino games and the visual effects.
#include <gtest/gtest.h>

#include "effects/runtime_random.h"

namespace zr3 {
namespace {

TEST(RuntimeRandom, FollowsTheRuntimeLibrarysSequence) {
  RuntimeSrand(1);
  for (int want : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(RuntimeRand(), want);
  RuntimeSrand(0);
  EXPECT_EQ(RuntimeRand(), 38);  // (2531011 >> 16) & 0x7FFF
}

}  // namespace
}  // namespace zr3
