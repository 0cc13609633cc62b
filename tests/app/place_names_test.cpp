// Each map of the sample data set names its own place: a new game walks into the village, the
// meadow, the game corner's card and roulette rooms and the floor-switch hall, and in each the
// camp menu's place window shows that map's name, centred in its sixteen columns.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "state/game_state.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tests/support/sample_save.h"
#include "tests/support/text_on_screen.h"

namespace zr3 {
namespace {

using platform::headless::PresentRecord;
using testing::Hold;
using testing::Tap;

// The ways into the maps after "new game" on the title menu (the village shows from about 24 s):
// through the south gate into the meadow, into the mason there and yes to the hall, or along the
// street into the host of the game corner, who gives his coins and asks: yes for the card room,
// no for the roulette room (each answer pressed twice, as a first press may only show the message
// whole).
std::string ToTheMeadow() {
  return Hold(30000, 33000, "right") + Tap(34000, "return") + Hold(35000, 37500, "down");
}
std::string ToTheHost() {
  return Tap(30000, "down") + Hold(30500, 34000, "right") + Hold(34500, 35500, "up") +
         Tap(36000, "return") + Tap(37500, "return");
}

struct Route {
  const char* map;
  uint32_t number;
  std::string keys;   // up to the map, where the hero stands still
  uint32_t menu;      // when Escape opens the camp menu
  const char* shown;  // the place window's sixteen columns
};

std::ostream& operator<<(std::ostream& os, const Route& r) {
  return os << r.map;
}

class PlaceNamesTest : public testing::SamplePlayTest,
                       public ::testing::WithParamInterface<Route> {};

PresentRecord MenuFrame;
uint32_t MenuShownBy = 0;

// The camp menu's place window is set up at (240, 32): its text starts at (256, 50) and holds
// 16 half-width columns, to column 384; a name of n bytes starts (16 - n) / 2 columns in.
TEST_P(PlaceNamesTest, TheCampMenuNamesTheMapsOwnPlace) {
  const Route& route = GetParam();
  MenuFrame = {};
  MenuShownBy = route.menu + 2000;
  const std::string keys = testing::Keys({"down", "return"}, testing::kAtTitle) + route.keys +
                           Tap(route.menu, "escape") + testing::EndAt(MenuShownBy + 1000);
  EXPECT_EQ(Play(keys, "",
                 [](const PresentRecord& frame) {
                   if (frame.time_ms < MenuShownBy) MenuFrame = frame;
                 }),
            0);
  ASSERT_EQ(MenuFrame.pixels.size(), 640u * 480u);
  EXPECT_EQ(CurrentState.U32(GameState::kMapNumber), route.number);
  EXPECT_TRUE(testing::ShowsLine(MenuFrame, 256, 50, route.shown, 384));
}

INSTANTIATE_TEST_SUITE_P(
    EachMap, PlaceNamesTest,
    ::testing::Values(
        Route{"village", 0, "", 30000, "  はじまりの村"},
        Route{"meadow", 1, ToTheMeadow(), 43000, "    花の野原"},
        Route{"card_room", 2, ToTheHost() + Tap(39000, "return"), 43000, "  カードの部屋"},
        Route{"roulette_room", 3, ToTheHost() + Tap(39000, "escape"), 44000, "ルーレットの部屋"},
        Route{"floor_switch_hall", 12,
              ToTheMeadow() + Hold(45000, 45400, "left") + Tap(47000, "return") +
                  Tap(48500, "return"),
              53000, "床の仕掛けの広間"}),
    [](const ::testing::TestParamInfo<Route>& info) { return std::string(info.param.map); });

}  // namespace
}  // namespace zr3
