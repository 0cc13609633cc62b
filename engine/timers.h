// Frame timers A and B, the general timers C to G, and the frame-rate measurement.
#pragma once

#include <cstdint>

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
}  // namespace detail

}  // namespace zr3
