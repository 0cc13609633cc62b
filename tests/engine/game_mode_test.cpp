#include "engine/game_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/log.h"
#include "tests/support/engine_globals.h"
#include "tests/support/saved_globals.h"
#include "tests/support/temp_dir.h"

namespace zr3 {
namespace {

// The layer stack put back for the next test of the process.
class GameMode : public ::testing::Test {
  SavedEngineGlobals saved_engine_;  // the layer stack among them
};

TEST_F(GameMode, LayersComeBackInReverseOrder) {
  ResetControlLayer(0);  // as at start-up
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

TEST_F(GameMode, ResetDropsSavedLayersAndAnEmptyPopChangesNothing) {
  ResetControlLayer(0x10);
  PushControlLayer(0x12);
  PushControlLayer(0x11);
  PushControlLayer(0xFF);
  ResetControlLayer(0x10);
  EXPECT_EQ(PopControlLayer(), 0x10u);
  EXPECT_EQ(GetControlLayer(), 0x10u);
}

TEST_F(GameMode, PushOntoAFullStackIsIgnored) {
  ResetControlLayer(0);
  for (uint32_t layer = 1; layer <= 17; ++layer) PushControlLayer(layer);
  EXPECT_EQ(GetControlLayer(), 16u);  // the seventeenth push found the stack full
  for (uint32_t expected = 15;; --expected) {
    EXPECT_EQ(PopControlLayer(), expected);
    if (expected == 0) break;
  }
  EXPECT_EQ(PopControlLayer(), 0u);
}

TEST_F(GameMode, StackMisuseIsLoggedOnlyOnce) {
  namespace fs = std::filesystem;
  const TempDir temp_dir;
  const fs::path dir = temp_dir.path();
  const SavedGlobal<uint8_t> saved_log_enabled(LogEnabled);
  fs::current_path(dir);
  detail::ForgetControlLayerMisuse();
  LogEnabled = 1;
  OpenDebugLog();
  ResetControlLayer(0);
  for (uint32_t layer = 1; layer <= 18; ++layer) PushControlLayer(layer);
  for (int i = 0; i < 18; ++i) PopControlLayer();
  CloseDebugLog();

  std::ifstream in(dir / "ZR3TXT.LOG", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  const auto count = [&log](const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("PushControlLayer"), 1u);
  EXPECT_EQ(count("PopControlLayer"), 1u);
}

}  // namespace
}  // namespace zr3
