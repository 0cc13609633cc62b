/*
 * Checks the bounds test for points on the 640 x 480 screen, and that the pointer position follows
 * an event injected into the headless backend.
 */
#include "engine/mouse.h"

#include <gtest/gtest.h>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

TEST(Mouse, PointOnScreenBounds) {
  // The upper bounds are exclusive: 639 and 479 are the last column and row on the screen.
  const std::pair<platform::Point, bool> cases[] = {
      {{0, 0}, true},    {{639, 479}, true}, {{640, 0}, false},
      {{0, 480}, false}, {{-1, 0}, false},   {{0, -1}, false},
  };
  for (auto [p, on] : cases) EXPECT_EQ(IsPointOnScreen(p), on) << p.x << ", " << p.y;
}

TEST(Mouse, GetMousePosFollowsThePointerDevice) {
  ASSERT_TRUE(StartHeadless());
  platform::headless::InjectEvent({.type = platform::EventType::MouseMove, .x = 123, .y = 45});
  EXPECT_EQ(GetMousePos().x, 123);
  EXPECT_EQ(GetMousePos().y, 45);
  EXPECT_EQ(GetVirtualMousePos().x, 0);  // the logic's position moves only with ReadInput
  platform::StopBackend();
}

}  // namespace
}  // namespace zr3
