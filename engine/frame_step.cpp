/*
 * Ends a frame by advancing the chip animation, then skipping, dropping or drawing the picture,
 * and last stepping the palette countdown. FrameSkipPhase carries the run of undrawn frames from
 * one call to the next.
 */
#include "engine/frame_step.h"

#include "engine/display.h"
#include "engine/palette.h"
#include "engine/settings.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "state/game_state.h"

namespace zr3 {

RenderFunction RenderCallback = NullHandler;
uint32_t FrameSkipPhase = 0;

namespace {

constexpr int kAnimRecords = 1024;
constexpr int kAnimRecordSize = 4;
constexpr int kPatternRecordSize = 48;
constexpr uint32_t kChipAnimFrozen = 0x01;

void CountFrame() {
  CurrentState.SetU32(GameState::kFrameCount, CurrentState.U32(GameState::kFrameCount) + 1);
}

void Render() {
  if (RenderCallback) RenderCallback();
  DrawWindows();
  UpdateCursorShape();
}

}  // namespace

void NullHandler() {}

// r[0] is the step (0 to 7), r[1] the period and r[2] the countdown. The step moves when the
// countdown wraps below 0, so a period of 12 holds each step for 13 calls.
void AdvanceChipAnim() {
  uint8_t* records = MapAnime;
  if (records == nullptr) return;
  for (int i = 0; i < kAnimRecords; ++i) {
    uint8_t* r = records + i * kAnimRecordSize;
    const uint8_t period = r[1];
    if (period == 255) continue;
    r[2] = static_cast<uint8_t>(r[2] - 1);
    if (r[2] == 255) {
      r[0] = static_cast<uint8_t>((r[0] + 1) % 8);
      r[2] = period;
    }
  }
}

void BuildChipAnimTable() {
  uint8_t* records = MapAnime;
  const uint8_t* patterns = MapPat;
  if (records == nullptr || patterns == nullptr) return;
  for (int i = 0; i < kAnimRecords; ++i) {
    const uint8_t* pattern = patterns + i * kPatternRecordSize;
    uint8_t* r = records + i * kAnimRecordSize;
    if (pattern[30] & 0x02) {
      r[0] = 0;
      // A pattern value of 3 gives period 12; values up to 63 fit the byte.
      r[1] = r[2] = static_cast<uint8_t>(pattern[31] * 4);
    } else {
      // 255 as the period makes AdvanceChipAnim pass over the record.
      r[0] = r[1] = r[2] = 255;
    }
  }
}

void FrameStep(int /*unused*/) {
  if (!(CurrentState.U32(GameState::kEngineSwitches) & kChipAnimFrozen)) AdvanceChipAnim();
  // With Frame at 2, phases 1 and 2 are skipped and 3 is drawn, so one frame in three appears.
  // Phase 0 is neither skipped nor dropped, which limits a run of undrawn frames to three.
  const uint32_t phase = (FrameSkipPhase + 1) % 4;
  const uint32_t limit = Settings.Frame;
  const uint16_t frames = static_cast<uint16_t>(limit);

  if (phase >= 1 && phase <= limit) {
    // Skipped: the game logic ran, nothing is drawn or waited for.
    CountFrame();
    FrameSkipPhase = phase;
  } else if (Settings.Flip == 0) {
    Render();
    WaitFrame();
    PresentAndStartFrameWait(frames);
    FrameSkipPhase = 0;
  } else if (FrameTimeLeft() < 1 && phase != 0) {
    // Late: dropped, and the next frame gets one more period.
    CountFrame();
    ExtendFrameWait();
    FrameSkipPhase = phase;
  } else {
    WaitFrame();
    // Started before drawing so that render time counts against the period; a slow frame then
    // shows up as too little FrameTimeLeft on the next call.
    StartFrameWaitCount(frames);
    Render();
    PresentWithCursor();
    FrameSkipPhase = 0;
  }
  StepPaletteCountdown();
}

}  // namespace zr3
