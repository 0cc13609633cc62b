#include "engine/random.h"

#include <gtest/gtest.h>

#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

// The generator at the state the program starts in, for one test; put back afterwards.
class StartState {
 public:
  StartState() { RandomState = 12345; }

 private:
  SavedGlobal<uint32_t> saved_{RandomState};
};

TEST(Random, FollowsTheGeneratorFromItsStartState) {
  const StartState start;
  const uint16_t expected[] = {1, 96, 21, 77, 16};  // Random(100) from the start state
  for (uint16_t e : expected) EXPECT_EQ(Random(100), e);
}

TEST(Random, ReturnsBits16To30OfTheProduct) {
  const StartState start;
  const uint16_t expected[] = {15301, 24996, 10921, 23577, 19316};
  for (uint16_t e : expected) EXPECT_EQ(Random(65535), e);
}

TEST(Random, OneIsAlwaysZeroAndStillAdvances) {
  const StartState start;
  EXPECT_EQ(Random(1), 0);
  EXPECT_EQ(RandomState, 12345u * 22695477u + 1u);
}

TEST(Random, OnlyTheLow16BitsOfTheCountMatter) {
  const StartState start;
  EXPECT_EQ(Random(0x10000 + 100), 1);
  EXPECT_EQ(Random(0), 0);  // no division by zero
  EXPECT_EQ(Random(100), 21);
}

}  // namespace
}  // namespace zr3
