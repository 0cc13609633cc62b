// Playing the sample data set from the title menu with scripted keys: a fixture that runs the
// program in the test's own process on a copy of the data, and where a field figure must show
// on the screen by the camera's rule.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "app/game_main.h"
#include "cutscene/demo_player.h"
#include "engine/random.h"
#include "engine/ui/window_list.h"
#include "field/field_hooks.h"
#include "field/menus/camp_menu.h"
#include "field/script/script.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "sound/bgm.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/item_tables.h"
#include "tests/support/player_view.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3::testing {

// Where a figure two cells wide and three high stands whose foot is at cell (x, y) of a map of
// (w, h) cells, the camera keeping the leader (at (lx, ly)) mid-view inside the map: the camera's
// cell is the leader's less 17 columns and 11 rows, held between 0 and the map's size less the
// view's 36 x 22 cells.
inline Rect FigureOnScreen(int x, int y, int lx, int ly, int w, int h) {
  const int camera_x = std::clamp(lx - 17, 0, w - 36);
  const int camera_y = std::clamp(ly - 11, 0, h - 22);
  return {kViewX + (x - camera_x) * kCell, kViewY + (y - 2 - camera_y) * kCell, 2 * kCell,
          3 * kCell};
}

// The pixels of the play view that have the value, and how many of them lie inside the rect.
struct Count {
  int all = 0;
  int inside = 0;
};
inline Count CountInView(const platform::headless::PresentRecord& frame, uint8_t value, Rect rect) {
  Count c;
  for (int y = kViewY; y < kViewY + kViewH; ++y) {
    for (int x = kViewX; x < kViewX + kViewW; ++x) {
      if (frame.pixels[y * 640 + x] != value) continue;
      ++c.all;
      c.inside += rect.Contains(x, y);
    }
  }
  return c;
}

// The figure of the tunic's colour stands in the rect and nowhere else in the view.
inline void ExpectFigureAt(const platform::headless::PresentRecord& frame, uint8_t tunic, Rect rect,
                           const char* who) {
  const Count c = CountInView(frame, tunic, rect);
  EXPECT_GT(c.all, 100) << who;
  EXPECT_EQ(c.inside, c.all) << who << " at " << rect.x << ", " << rect.y;
}

class SamplePlayTest : public TempDirTest {
  // The program's run changes all of these as the game does (the game state among the engine's).
  SavedEngineGlobals saved_engine_;
  SavedGlobal<uint32_t> saved_random_{RandomState};
  SavedGlobal<std::span<const uint8_t>> saved_script_base_{ScriptBase};
  SavedGlobal<decltype(OpenWindowList)> saved_windows_{OpenWindowList};
  SavedGlobal<SelectMenu*> saved_active_{ActiveWindow};
  SavedGlobal<uint8_t> saved_close_camp_{CloseCampMenu};
  SavedContentTables saved_tables_;

 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The game's random sequence starts where it does in a process of its own.
    RandomState = 12345;
    // The game writes its suspend file next to its data: a copy of the sample data set.
    std::filesystem::copy(std::string(ZR3_BINARY_DIR) + "/data", dir_,
                          std::filesystem::copy_options::recursive);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    platform::UseFakeGlyphs(true);
    platform::SetProgramDirectory(dir_);
    InstallGameHooks();
  }
  void TearDown() override {
    platform::headless::SetPresentObserver(nullptr);
    platform::StopBackend();
    ASSERT_EQ(chdir("/"), 0);
    TempDirTest::TearDown();
  }

  // The program's run on the input script, each frame shown to the observer; its exit status.
  int Play(const std::string& keys, const std::string& command_line,
           platform::headless::PresentObserver observer) {
    platform::BackendOptions options;
    options.kept_presents = 0;
    EXPECT_TRUE(StartHeadless(options));
    std::string error;
    EXPECT_TRUE(platform::headless::LoadInputScript(keys, &error)) << error;
    platform::headless::SetPresentObserver(observer);
    return RunGame(command_line);
  }
};

}  // namespace zr3::testing
