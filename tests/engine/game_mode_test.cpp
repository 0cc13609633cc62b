#include "engine/game_mode.h"

#include <gtest/gtest.h>

namespace zr3 {
namespace {

TEST(GameMode, LayersComeBackInReverseOrder) {
  // The title menu runs before any map visit: its pop gives back layer 0.
  PushControlLayer(0x11);
  EXPECT_EQ(PopControlLayer(), 0u);

  // A menu opened from a message on the field.
  ResetControlLayer(0x10);
  PushControlLayer(0x12);
  PushControlLayer(0x11);
  EXPECT_EQ(GetControlLayer(), 0x11u);
  EXPECT_EQ(PopControlLayer(), 0x12u);
  EXPECT_EQ(PopControlLayer(), 0x10u);
  EXPECT_EQ(GetControlLayer(), 0x10u);
}

TEST(GameMode, ResetDropsSavedLayersAndAnEmptyPopChangesNothing) {
  ResetControlLayer(0x10);
  PushControlLayer(0x12);
  PushControlLayer(0x11);
  PushControlLayer(0xFF);
  ResetControlLayer(0x10);
  EXPECT_EQ(PopControlLayer(), 0x10u);
  EXPECT_EQ(GetControlLayer(), 0x10u);
}

TEST(GameMode, PushOntoAFullStackIsIgnored) {
  ResetControlLayer(0);
  for (uint32_t layer = 1; layer <= 17; ++layer) PushControlLayer(layer);
  EXPECT_EQ(GetControlLayer(), 16u);  // the seventeenth push found the stack full
  for (uint32_t expected = 15;; --expected) {
    EXPECT_EQ(PopControlLayer(), expected);
    if (expected == 0) break;
  }
  EXPECT_EQ(PopControlLayer(), 0u);
}

}  // namespace
}  // namespace zr3
