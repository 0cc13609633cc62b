// Field characters on a grid drawn by tests/support/field_grid.h: a lone map block at the field
// map's upper left with its camera bounds, every record disabled and unlinked, and helpers that
// place characters and read where they are.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "engine/camera.h"
#include "engine/random.h"
#include "engine/ui/debug_mess.h"
#include "field/actors/actors.h"
#include "state/game_state.h"
#include "tests/support/engine_globals.h"
#include "tests/support/field_grid.h"
#include "tests/support/saved_globals.h"

namespace zr3 {

// The run's one diagnostic box is raised on another thread and never pumped here, so falls
// below go on without a box.
inline void SpendDiagnosticBox() {
  std::thread([] { DebugMess("spent"); }).join();
}

class ActorsTest : public FieldGridTest {
  SavedGlobal<GameState> saved_state_{CurrentState};
  SavedGlobal<uint32_t> saved_random_{RandomState};  // route searches and idle walks draw on it
  SavedEngineGlobals saved_engine_;

 protected:
  void TearDown() override {
    detail::ForgetDebugMess();  // a test may spend the run's one box
    FieldGridTest::TearDown();
  }
  void SetUp() override {
    FieldGridTest::SetUp();
    CurrentState = GameState();
    SetLimits(0, 124, 0, 116);  // a lone block at the field map's upper left
    CurrentState.SetU32(GameState::kActorCount, 8);
    for (uint32_t k = 0; k <= kProbeActorIndex; ++k) {
      SetActorField(k, GameState::kActorFlags, ActorFlag::kDisabled);
      SetActorField(k, GameState::kActorNextLinked, -1);
    }
  }

  static void SetLimits(int32_t left, int32_t right, int32_t top, int32_t bottom) {
    CurrentState.SetI32(GameState::kScrollLeft, left);
    CurrentState.SetI32(GameState::kScrollRight, right);
    CurrentState.SetI32(GameState::kScrollTop, top);
    CurrentState.SetI32(GameState::kScrollBottom, bottom);
    SetCameraBounds();
  }

  static void Place(uint32_t k, GridCell at, uint32_t flags = 0, uint32_t size_class = 0,
                    uint32_t speed = 4) {
    SetActorField(k, GameState::kActorX, at.x);
    SetActorField(k, GameState::kActorY, at.y);
    SetActorField(k, GameState::kActorFineX, at.x * 16);
    SetActorField(k, GameState::kActorFineY, at.y * 16);
    SetActorField(k, GameState::kActorFlags, flags);
    SetActorField(k, GameState::kActorSizeClass, size_class);
    SetActorField(k, GameState::kActorSpeed, speed);
    SetActorField(k, GameState::kActorDirection, kNoDirection);
  }

  static MoveResult Step(uint32_t k, uint32_t direction) {
    const DirVector v = SetActorDirection(k, direction);
    return TryMoveActor(v, k, GetActorCollisionMask(k));
  }

  static GridCell CellOf(uint32_t k) {
    return {ActorField(k, GameState::kActorX), ActorField(k, GameState::kActorY)};
  }
  static GridCell FineOf(uint32_t k) {
    return {ActorField(k, GameState::kActorFineX), ActorField(k, GameState::kActorFineY)};
  }
};

}  // namespace zr3
