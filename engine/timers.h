// Frame timers A and B, the general timers C to G, and the frame-rate measurement.
#pragma once

#include <cstdint>
#include <vector>

namespace zr3 {

extern uint32_t FlameSpeed;
extern uint16_t FrameHold;

void StartFrameWait(uint16_t n);
void StartFrameWaitCount(uint16_t n);
void WaitFrame();
int32_t FrameTimeLeft();
void ExtendFrameWait();
void StartWaitB(uint16_t n);
uint16_t WaitBSkippable();
void StartTimerC(uint16_t n);
void WaitTimerC();
void BusyWaitTimerC();
void WaitTimerCPresent();
uint16_t WaitTimerCOrKey();
void StartTimerD(uint16_t n);
void WaitTimerD();
void StartTimerE(uint16_t n);
bool TimerEExpired();
void StartTimerF(uint16_t n);
bool TimerFExpired();
void StartTimerG(uint16_t n);
bool TimerGExpired();
void ResetFrameCount();
void MeasureFrameRate();

namespace detail {
// Disarms the key skip of the next skippable wait, as at start-up: the tests run one after
// another in a process, the game once.
void DisarmWaitSkip();
// Puts timers A to G back as at start-up (run out, of no length) and disarms the key skip: a
// test that leaves a long wait running would make a later test's first wait last that long.
void ForgetTimers();
// Each timer's start and length, A to G, then whether the key skip is armed: what ForgetTimers
// puts back, for tests that check a fixture left nothing running.
std::vector<uint32_t> TimerState();
}  // namespace detail

}  // namespace zr3
