/*
 * Checks that the engine reaches the game through the Hooks table and the ModeRepaint table.
 * Recording hooks append a word to the shared Calls list, so a test compares both which hooks ran
 * and in what order. Window events are passed straight to WndProc, while the repaint tests need a
 * running backend and call RedrawScreen.
 */
#include "engine/hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/shell.h"
#include "platform/backend.h"
#include "platform/events.h"
#include "platform/headless/headless.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"

namespace zr3 {
namespace {

// Shared by the recorders and the tests; it must be cleared after any set-up step whose calls
// should not count.
std::vector<std::string> Calls;

// Installs hooks that record their calls, from an empty record.
void InstallRecorders() {
  Calls.clear();
  Hooks.reset_disp_work = [] { Calls.push_back("reset"); };
  Hooks.draw_party_status = [] { Calls.push_back("panels"); };
  Hooks.centre_map_on_party = [] { Calls.push_back("world map"); };
  // No expected list contains "scroll", so a repaint that called this hook would fail.
  Hooks.step_scroll_picture = [] { Calls.push_back("scroll"); };
  Hooks.music_device_change = [](uint32_t e) { Calls.push_back("device " + std::to_string(e)); };
  Hooks.music_notify = [](uint32_t f, uint32_t d) {
    Calls.push_back("notify " + std::to_string(f) + " " + std::to_string(d));
  };
  Hooks.activate_app = [](bool a) { Calls.push_back(a ? "active" : "inactive"); };
}

TEST(EngineHooks, WndProcHandsNoticesAndActivationToTheInstalledHooks) {
  const SavedEngineGlobals saved_engine_globals;
  InstallRecorders();
  platform::Event e;
  e.type = platform::EventType::DeviceChange;
  // 0x8004 is 32772 in decimal, the form in which the recorder writes it.
  e.code = 0x8004;
  WndProc(e);
  e.type = platform::EventType::Notify;
  e.param1 = 1;
  e.param2 = 7;
  WndProc(e);
  e.type = platform::EventType::Activate;
  e.active = true;
  WndProc(e);
  e.active = false;
  WndProc(e);
  EXPECT_EQ(Calls, (std::vector<std::string>{"device 32772", "notify 1 7", "active", "inactive"}));

  ResetEngineHooks();
  Calls.clear();
  // The event is still the deactivation from above, which did reach a hook before the reset.
  WndProc(e);  // the defaults do nothing
  EXPECT_TRUE(Calls.empty());
}

TEST(EngineHooks, RepaintOfEachModeCallsTheGameLayersItNeeds) {
  const SavedEngineGlobals saved_engine_globals;
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(InitDraw());
  InstallRecorders();
  // The order within a list counts: reset comes before the panels, and the map is centred last.
  // Mode 3 calls no hook.
  const struct {
    uint32_t mode;
    std::vector<std::string> calls;
  } cases[] = {
      {1, {"reset", "panels"}}, {3, {}}, {5, {"reset"}}, {7, {"reset", "panels", "world map"}},
      {8, {"reset", "panels"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "GameMode " << c.mode);
    SetGameMode(c.mode);
    // Cleared after the mode is set, so only calls made from here on are compared.
    Calls.clear();
    platform::headless::LoseDisplay();
    platform::headless::RegainDisplay();
    EXPECT_TRUE(RedrawScreen());
    EXPECT_EQ(Calls, c.calls);
  }
  ReleaseDraw();
  platform::StopBackend();
}

TEST(EngineHooks, AnInstalledModeRepaintReplacesTheEnginesOwn) {
  const SavedEngineGlobals saved_engine_globals;
  ASSERT_TRUE(StartHeadless());
  ASSERT_TRUE(InitDraw());
  InstallRecorders();
  // The table is indexed by game mode. The engine's own repaint of mode 7 would record reset,
  // panels and world map; none of these may appear now.
  ModeRepaint[7] = [] { Calls.push_back("viewer"); };
  SetGameMode(7);
  Calls.clear();
  platform::headless::ClearRecords();
  EXPECT_TRUE(RedrawScreen());
  EXPECT_EQ(Calls, std::vector<std::string>{"viewer"});
  EXPECT_EQ(platform::headless::Presents().size(), 2u);  // still shown on both pages
  ReleaseDraw();
  platform::StopBackend();
}

}  // namespace
}  // namespace zr3
