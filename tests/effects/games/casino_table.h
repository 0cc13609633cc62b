// The casino games' test table: the headless display and work areas, a fresh game state and
// field map, cards by suit and rank, and steps of a game one call at a time.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "effects/effect_state.h"
#include "engine/archive.h"
#include "engine/settings.h"
#include "field/map/map_blocks.h"
#include "field/script/script.h"
#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/riff.h"
#include "state/game_state.h"
#include "tests/support/field_grid.h"
#include "tests/support/input_globals.h"
#include "tests/support/short_effects.h"
#include "tests/support/sound_globals.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_fixture.h"
#include "tools/archive_writer.h"

namespace zr3 {

// Card of a suit 0 to 3 and a rank: 1 the ace, 2 to 10, 11 jack, 12 queen, 13 king.
constexpr uint8_t C(int suit, int rank) {
  return static_cast<uint8_t>(13 * suit + rank - 1);
}

class CasinoTest : public UiTest {
  SavedInputGlobals saved_input_;

 protected:
  void SetUp() override {
    UiTest::SetUp();
    ClearFieldPlanes();
    CurrentState = GameState{};
  }

  static uint8_t Byte(size_t n) { return EffectByte(n); }
  static void SetByte(size_t n, uint8_t v) { SetEffectByte(n, v); }
  static int32_t Coins() { return CurrentState.I32(GameState::kCasinoCoins); }
  static void SetCoins(int32_t c) { CurrentState.SetI32(GameState::kCasinoCoins, c); }

  // One script step of the routine, a frame of virtual time after the last.
  template <typename Routine>
  void Step(Routine routine) {
    platform::headless::AdvanceClock(17);
    routine(ctx_);
  }
  // Steps until the state byte leaves its value; the number of steps taken.
  template <typename Routine>
  int StepWhile(Routine routine, size_t state_byte, uint8_t value, int limit = 2000) {
    int n = 0;
    while (Byte(state_byte) == value && n < limit) {
      Step(routine);
      ++n;
    }
    return n;
  }

  ScriptContext ctx_{};
};

// The table with the sound device open and archive 5 holding every effect as 50 ms of one
// sample value: a step's sounds are the effects it leaves sounding.
class CasinoSoundTest : public CasinoTest {
  SavedSoundGlobals saved_sound_;
  TempDir dir_;

 protected:
  void SetUp() override {
    CasinoTest::SetUp();
    platform::SetProgramDirectory(dir_.path());
    Settings.SE = 1;
    Settings.SEVolume = 9;
    OpenSoundOverShortEffects(dir_.path(), 50);
  }
  void TearDown() override {
    ShutDownSound();
    CasinoTest::TearDown();
  }

  // The effects sounding, each once, in ascending order; then every effect is stopped.
  static std::vector<int> Sounding() {
    std::set<int> ids;
    for (int slot = 0; slot < kSeCacheSlots; ++slot) {
      if (SeCacheIds[slot] >= 0 && platform::SoundBufferPlaying(SeCacheBuffers[slot])) {
        ids.insert(SeCacheIds[slot]);
      }
    }
    StopAllSE();
    return {ids.begin(), ids.end()};
  }
};

}  // namespace zr3
