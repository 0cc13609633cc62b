/*
 * Turns platform events into calls on the game and offers the loops that wait for the player.
 * Those loops empty the queue through DrainEvents, which passes events other than quit to WndProc;
 * WndProc records mouse presses in MouseButtons, where WaitMouseClick looks for them.
 */
#include "engine/shell.h"

#include "engine/control_code.h"
#include "engine/display.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/screenshot.h"
#include "engine/timers.h"
#include "engine/ui/debug_mess.h"
#include "platform/clock.h"
#include "platform/display.h"

namespace zr3 {

uint8_t HardwareFlag = 1;
uint8_t DirectInputAvailable = 0;
uint8_t SoundAvailable = 0;
uint8_t MidiAvailable = 0;
uint8_t JoystickAvailable = 0;
uint32_t MouseButtons[3] = {};
bool ShutDownBegun = false;
int ProgramExitStatus = 0;
bool StartUpFinished = false;

namespace {

using platform::EventType;

// A wait for a click sleeps between looks at the queue; a click wakes it at once.
constexpr uint32_t kClickPollMs = 50;

void OnMouseButton(const platform::Event& event, bool down) {
  if (event.button == platform::MouseButton::Left) {
    // A release leaves the latch set, so a click that starts and ends between two looks at it
    // still counts.
    if (down) MouseButtons[0] = 1;
    MouseButtons[1] = down ? 1 : 0;
  } else {
    MouseButtons[2] = down ? 1 : 0;
  }
}

// Hands every queued event to WndProc; a quit event throws, unless the shut-down runs already.
void DrainEvents() {
  platform::Event event;
  while (platform::PollEvent(&event)) {
    if (event.type != EventType::Quit) {
      WndProc(event);
    } else if (!ShutDownBegun) {
      // The throw leaves any later events in the queue.
      ThrowControl(kQuitProgram);
    }
  }
}

bool ShownSurfaceLost() {
  return platform::IsLost(platform::kShownSurface);
}

}  // namespace

void WndProc(const platform::Event& event) {
  switch (event.type) {
    case EventType::Paint:
      RedrawScreen();
      break;
    case EventType::Activate:
      Hooks.activate_app(event.active);
      break;
    case EventType::KeyDown:
      if (event.key == platform::Key::NumLock) ReleaseArrowKeys();
      break;
    case EventType::KeyUp:
      if (event.key == platform::Key::PrintScreen) SaveScreenshot();
      break;
    case EventType::MouseDown:
      OnMouseButton(event, true);
      break;
    case EventType::MouseUp:
      OnMouseButton(event, false);
      break;
    case EventType::DeviceChange:
      Hooks.music_device_change(event.code);
      break;
    case EventType::Notify:
      Hooks.music_notify(event.param1, event.param2);
      break;
    case EventType::Quit:
    case EventType::MouseMove:
      break;
  }
}

void PumpMessages() {
  // The queue is drained at least once. Events go on being handled while the surface is lost, and
  // the debug message waits until it is back.
  do {
    DrainEvents();
  } while (ShownSurfaceLost());
  ShowPendingDebugMess();
}

void WaitMouseClick() {
  // Drops a click made before the wait.
  MouseButtons[0] = 0;
  for (;;) {
    platform::IdleFor(kClickPollMs);
    DrainEvents();
    // A click made while the surface is lost stays latched and ends the wait once it is back.
    if (ShownSurfaceLost()) continue;
    if (MouseButtons[0]) {
      MouseButtons[0] = 0;
      return;
    }
  }
}

void WaitConfirmPumping() {
  for (;;) {
    // Started before the frame's work and awaited after it, so the wait covers only what the work
    // left over; confirm or cancel returns without it.
    StartTimerC(1);
    PumpMessages();
    PresentWithCursor();
    if (PollInput(kInputModeConfirm, nullptr, nullptr) & (kInputConfirm | kInputCancel)) return;
    WaitTimerC();
  }
}

}  // namespace zr3
