// A game of the sample data set played in two runs, each in a process of its own (the program
// runs once a process): a first run's state, changed as a test needs, is written as the copy of
// the latest save, and a second run continues it from the title menu.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "field/game/save_files.h"
#include "state/game_state.h"
#include "tests/support/child_process.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"

namespace zr3::testing {

// The title menu shows from about 10 s on; a new game reaches the village at about 24 s, a
// continued one at about 12 s.
constexpr uint32_t kAtTitle = 10000;
constexpr uint32_t kInVillage = 30000;

inline std::string EndAt(uint32_t ms) {
  return std::to_string(ms) + " key-up f1\n";
}
inline std::string Tap(uint32_t ms, const char* key) {
  return std::to_string(ms) + " key-down " + key + "\n" + std::to_string(ms + 40) + " key-up " +
         key + "\n";
}
inline std::string Hold(uint32_t from, uint32_t to, const char* key) {
  return std::to_string(from) + " key-down " + key + "\n" + std::to_string(to) + " key-up " + key +
         "\n";
}

class SampleSaveTest : public SamplePlayTest {
 protected:
  // The state a new game is in when the keys (after "new game" on the title menu) end.
  std::optional<GameState> NewGameState(const std::string& keys) {
    const int status = InChild([&] {
      if (Play(Keys({"down", "return"}, kAtTitle) + keys, "", nullptr) != 0) return 1;
      std::ofstream(At("played.state"), std::ios::binary)
          .write(reinterpret_cast<const char*>(CurrentState.Bytes()), GameState::kSize);
      return 0;
    });
    if (status != 0) return std::nullopt;
    GameState state;
    std::ifstream(At("played.state"), std::ios::binary)
        .read(reinterpret_cast<char*>(state.Bytes()), GameState::kSize);
    return state;
  }

  // Writes the state as the latest save's copy, entered again where it was saved.
  static bool SaveToContinue(GameState state) {
    state.SetU32(GameState::kEntryReason, 1);
    return WriteStateFile(state, 0, kLatestCopyEntry);
  }

  // Continues the saved game ("continue" is the title menu's first entry) and plays the keys,
  // each frame shown to the observer; then checks, in the same process. True when the run ended
  // well and the checks found no fault.
  bool Continue(const std::string& keys, platform::headless::PresentObserver observer,
                const std::function<void()>& check) {
    return InChild([&] {
             EXPECT_EQ(Play(Keys({"return"}, kAtTitle) + keys, "", observer), 0);
             check();
             return HasFailure() ? 1 : 0;
           }) == 0;
  }
};

}  // namespace zr3::testing
