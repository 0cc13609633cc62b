// The end of every field and battle frame: chip animation, the "Frame"/"Flip" skip and drop
// rules, the current renderer, pacing, and the end-of-frame palette work.
#pragma once

#include <cstdint>

namespace zr3 {

using RenderFunction = void (*)();

// The current frame renderer; NullHandler draws nothing.
extern RenderFunction RenderCallback;
void NullHandler();
// One frame of the current renderer, when there is one.
inline void RenderScene() {
  if (RenderCallback) RenderCallback();
}

// Bits 0-1 count the frames skipped or dropped since the last drawn frame.
extern uint32_t FrameSkipPhase;

// The value callers may pass is ignored.
void FrameStep(int unused = 0);
// One step of the map-chip animation (the MapAnime records).
void AdvanceChipAnim();
// Fills the MapAnime records from the map pattern records.
void BuildChipAnimTable();

}  // namespace zr3
