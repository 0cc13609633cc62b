/*
 * Drives the place name box through its life: showing it fills the text and starts a countdown,
 * and one call per drawn frame runs that down until the window closes. The box, its text buffer
 * and the countdown are globals, so the fixture closes all windows around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/ui/message_loops.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "field/map/place_names.h"

namespace zr3 {
namespace {

class PlaceNameBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AllocWorkAreas());
    // One place, "Port", its name behind the records.
    std::memset(TownName, 0, WorkAreaSize(WorkArea::TownName));
    // The cleared table makes this byte the whole offset of place 0's name, 0x20 from the table's
    // start.
    TownName[0] = 0x20;
    // Five bytes take the terminating zero along.
    std::memcpy(TownName + 0x20, "Port", 5);
    CloseAllWindows();
  }
  void TearDown() override {
    CloseAllWindows();
    FreeWorkAreas();
  }
};

TEST_F(PlaceNameBoxTest, ShowsThePlaceCentredInOneLineAtTheTopOfTheView) {
  ShowPlaceNameBox(0);
  EXPECT_TRUE(IsWindowOpen(&PlaceNameBox));
  EXPECT_FALSE(PlaceNameBox.IsAutoClose());
  EXPECT_EQ(PlaceNameBox.x, 240);
  EXPECT_EQ(PlaceNameBox.y, 80);
  EXPECT_EQ(PlaceNameBox.width_units, 18) << "16 columns";
  EXPECT_EQ(PlaceNameBox.height_units, 7) << "one row";
  EXPECT_EQ(PlaceNameBox.frame_style, 0u);
  EXPECT_EQ(PlaceNameBox.redraw_always, 1);
  EXPECT_EQ(PlaceNameBox.text.bytes, PlaceNameBuffer);
  // Four letters in 16 columns leave 12 blank, so six go in front.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(PlaceNameBuffer)), "      Port");
  EXPECT_EQ(PlaceNameCountdown, kPlaceNameFrames);
  EXPECT_EQ(kPlaceNameFrames, 180u);
}

TEST_F(PlaceNameBoxTest, ClosesAfterOneHundredEightyDrawnFrames) {
  ShowPlaceNameBox(0);
  for (uint32_t frame = 1; frame < 180; ++frame) {
    CountDownPlaceNameBox();
    ASSERT_TRUE(IsWindowOpen(&PlaceNameBox)) << frame;
  }
  CountDownPlaceNameBox();
  EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
  EXPECT_EQ(PlaceNameCountdown, 0u);

  // A box opened without a countdown (the camp menu's) stays.
  OpenWindow(&PlaceNameBox, 1);
  // With the countdown already at 0, the call must neither close the box nor wrap the unsigned
  // counter.
  CountDownPlaceNameBox();
  EXPECT_TRUE(IsWindowOpen(&PlaceNameBox));
  EXPECT_EQ(PlaceNameCountdown, 0u);
}

TEST_F(PlaceNameBoxTest, ShowingItAgainCountsFromTheStart) {
  ShowPlaceNameBox(0);
  // This leaves 80 frames; without a restart the box would close during the 179 calls below.
  for (int frame = 0; frame < 100; ++frame) CountDownPlaceNameBox();
  ShowPlaceNameBox(0);
  EXPECT_EQ(PlaceNameCountdown, 180u);
  for (int frame = 0; frame < 179; ++frame) CountDownPlaceNameBox();
  EXPECT_TRUE(IsWindowOpen(&PlaceNameBox));
  CountDownPlaceNameBox();
  EXPECT_FALSE(IsWindowOpen(&PlaceNameBox));
}

}  // namespace
}  // namespace zr3
