// The window toolkit's test set-up: the headless display, the work areas with fixture frame
// patterns, the identity blend table, fake glyphs, and pages read back as plain 640 x 480 images.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/archive.h"
#include "engine/color_tables.h"
#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/font.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/sjis.h"
#include "engine/ui/text_renderer.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/headless_backend.h"
#include "tests/support/item_tables.h"
#include "tests/support/pages.h"
#include "tests/support/saved_globals.h"

namespace zr3 {

// Frame pattern fixtures: style 0 is 20 + row in every pixel, style 1 is 100 + column, so that a
// drawn frame names the pattern row and column of each pixel; the opaque forms are flat.
inline uint8_t PatternRowValue(int row) {
  return static_cast<uint8_t>(20 + row);
}
inline uint8_t PatternColumnValue(int column) {
  return static_cast<uint8_t>(100 + column);
}
constexpr uint8_t kOpaquePattern0 = 70;
constexpr uint8_t kOpaquePattern1 = 71;

inline void FillFramePatterns() {
  for (int r = 0; r < 48; ++r) {
    for (int c = 0; c < 48; ++c) {
      MenuWindow[r * 48 + c] = PatternRowValue(r);
      MenuWindow[2304 + r * 48 + c] = PatternColumnValue(c);
      MenuWindow[2 * 2304 + r * 48 + c] = kOpaquePattern0;
      MenuWindow[3 * 2304 + r * 48 + c] = kOpaquePattern1;
    }
  }
}

// Scripted input: (delay from now in ms, input-script event) pairs. The script is extended far
// beyond its last event, so that its closing quit never reaches the code under test.
using ScriptLines = std::vector<std::pair<uint32_t, std::string>>;

inline ::testing::AssertionResult Script(const ScriptLines& lines) {
  std::string text;
  const uint32_t now = platform::headless::VirtualNow();
  for (const auto& [delay, event] : lines) text += std::to_string(now + delay) + " " + event + "\n";
  text += std::to_string(now + 100000) + " key-up f1\n";
  std::string error;
  if (!platform::headless::LoadInputScript(text, &error))
    return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

// Holds key for 40 ms from delay: one frame sees it, the repeat filter lets it through once.
inline ScriptLines Press(uint32_t delay, const char* key) {
  return {{delay, std::string("key-down ") + key}, {delay + 40, std::string("key-up ") + key}};
}

template <typename... More>
ScriptLines Presses(const More&... presses) {
  ScriptLines all;
  (all.insert(all.end(), presses.begin(), presses.end()), ...);
  return all;
}

// One press of each key in turn, the first at first ms and then every gap ms.
inline ScriptLines Keys(const std::vector<const char*>& keys, uint32_t first = 300,
                        uint32_t gap = 400) {
  ScriptLines all;
  uint32_t at = first;
  for (const char* key : keys) {
    const ScriptLines press = Press(at, key);
    all.insert(all.end(), press.begin(), press.end());
    at += gap;
  }
  return all;
}

// Both fonts on fake glyphs, the two global renderers and the half-width font.
inline ::testing::AssertionResult InitTestFonts() {
  platform::UseFakeGlyphs(true);
  if (!InitFonts()) return ::testing::AssertionFailure() << "fonts";
  return ::testing::AssertionSuccess();
}

// The fonts as the program starts, not set up: a test that set them up (InitTestFonts) frees
// them when it goes (a member of the fixture), as the game keeps them for the whole run.
class SavedFonts {
 public:
  SavedFonts() = default;
  ~SavedFonts() {
    GothicFont.Free();
    MinchoFont.Free();
  }
  SavedFonts(const SavedFonts&) = delete;
  SavedFonts& operator=(const SavedFonts&) = delete;
};

// Headless display with copy presents, work areas, identity blend table, fake glyphs; the game
// state, the engine globals, the windows, the fonts and the content tables put back at the end.
class UiTest : public ::testing::Test {
  SavedEngineGlobals saved_engine_;
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedGlobal<SelectMenu*> saved_active_{ActiveWindow};
  SavedGlobal<decltype(OpenWindowList)> saved_windows_{OpenWindowList};
  SavedContentTables saved_tables_;
  SavedFonts saved_fonts_;

 protected:
  void SetUp() override {
    platform::UseFakeGlyphs(true);
    ASSERT_TRUE(StartHeadless());
    ASSERT_TRUE(AllocWorkAreas());
    HardwareFlag = 0;
    Settings.Flip = 1;
    ASSERT_TRUE(InitDraw());
    ResetBlendTable();
    FillFramePatterns();
    platform::headless::ClearRecords();
  }
  void TearDown() override {
    ResetEngineHooks();
    ReleaseDraw();
    ReleaseArchiveIndexes();  // tables a test read lie in the work areas freed here
    FreeWorkAreas();
    platform::StopBackend();
  }
};

// Every item text of the menu (all pages) ends inside its frame: a text of n bytes is 8 n
// pixels wide, starts 16 pixels in, and must leave the frame's 8-pixel right border clear.
inline ::testing::AssertionResult TextsFitTheFrame(const SelectMenu& menu) {
  auto fits = [&](const PackedText* texts) -> ::testing::AssertionResult {
    for (int i = 0; texts != nullptr && texts[i].bytes != nullptr; ++i) {
      const char* text = reinterpret_cast<const char*>(texts[i].bytes);
      const int width = 8 * static_cast<int>(std::strlen(text));
      if (16 + width > menu.FrameWidth() - 8) {
        return ::testing::AssertionFailure()
               << "item " << i << " is " << width << " pixels wide in a frame " << menu.FrameWidth()
               << " wide";
      }
    }
    return ::testing::AssertionSuccess();
  };
  if (menu.page_texts == nullptr) return fits(menu.texts);
  for (int p = 0; p < std::max(menu.page_count, 1); ++p) {
    if (auto r = fits(menu.page_texts[p]); !r) return r << " on page " << p;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace zr3
