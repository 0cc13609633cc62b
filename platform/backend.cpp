// The public service functions: each forwards to the current backend or to the shared state.
#include "platform/backend.h"

#include <memory>
#include <utility>

#include "platform/audio.h"
#include "platform/backend_impl.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/events.h"
#include "platform/input.h"
#include "platform/input_state.h"
#include "platform/surfaces.h"

namespace platform {
namespace {

// Not a static with a destructor: exit() runs those, and a window system taken down from an exit
// handler can wait for ever on a connection that is gone. The program stops the backend itself
// (StopBackend) on its way out.
detail::Backend* current = nullptr;
bool current_is_headless = true;

}  // namespace

namespace detail {

Backend* CurrentBackend() {
  if (!current) {
    BackendOptions options;
    options.headless = true;
    std::string ignored;
    current = MakeHeadlessBackend(options, &ignored).release();
    current_is_headless = true;
  }
  return current;
}

}  // namespace detail

bool StartBackend(const BackendOptions& options, std::string* error) {
  StopBackend();
  std::string reason;
  std::unique_ptr<detail::Backend> backend = options.headless
                                                 ? detail::MakeHeadlessBackend(options, &reason)
                                                 : detail::MakeSdlBackend(options, &reason);
  if (!backend) {
    if (error != nullptr) *error = reason.empty() ? "cannot start the display backend" : reason;
    return false;
  }
  current = backend.release();
  current_is_headless = options.headless;
  return true;
}

void StopBackend() {
  if (!current) return;
  CloseAudio();
  CloseDisplay();
  delete std::exchange(current, nullptr);
  current_is_headless = true;
}

bool IsHeadless() {
  detail::CurrentBackend();
  return current_is_headless;
}

// Clock.
uint32_t NowMs() {
  return detail::CurrentBackend()->NowMs();
}
void SleepMs(uint32_t ms) {
  detail::CurrentBackend()->SleepMs(ms);
}
void YieldThread() {
  detail::CurrentBackend()->YieldThread();
}
void IdleUntil(uint32_t deadline_ms) {
  detail::CurrentBackend()->IdleUntil(deadline_ms);
}
void IdleFor(uint32_t timeout_ms) {
  detail::CurrentBackend()->IdleFor(timeout_ms);
}
TimerId StartPeriodicTimer(uint32_t period_ms, std::function<void()> callback) {
  return detail::CurrentBackend()->StartPeriodicTimer(period_ms, std::move(callback));
}
void StopPeriodicTimer(TimerId id) {
  detail::CurrentBackend()->StopPeriodicTimer(id);
}

// Events.
bool PollEvent(Event* event) {
  return detail::CurrentBackend()->PollEvent(event);
}
void PostEvent(const Event& event) {
  detail::CurrentBackend()->PostEvent(event);
}

// Display: the surfaces exist whenever the backend's display is open.
bool OpenDisplay() {
  if (DisplayIsOpen()) return true;
  detail::CreateFixedSurfaces();
  if (detail::CurrentBackend()->OpenDisplay()) return true;
  detail::DestroyAllSurfaces();
  return false;
}

void CloseDisplay() {
  if (!DisplayIsOpen()) return;
  detail::CurrentBackend()->CloseDisplay();
  detail::DestroyAllSurfaces();
}

void WaitVerticalBlank() {
  detail::CurrentBackend()->WaitVerticalBlank();
}
std::optional<int> MonitorFrequency() {
  return detail::CurrentBackend()->MonitorFrequency();
}

// Input.
void SetPointerPosition(Point point) {
  detail::SetPointerState(point);
  detail::CurrentBackend()->SetPointerPosition(PointerPosition());
}
int JoystickCount() {
  return detail::CurrentBackend()->JoystickCount();
}
bool JoystickCapabilities(int index, JoystickCaps* caps) {
  return caps != nullptr && detail::CurrentBackend()->JoystickCapabilities(index, caps);
}
bool ReadJoystick(int index, JoystickState* state) {
  return state != nullptr && detail::CurrentBackend()->ReadJoystick(index, state);
}

}  // namespace platform
