// What a backend supplies. The public service functions forward to the current backend; the
// software surfaces, the palette and the key and pointer state are shared (surfaces.h,
// input_state.h), so a backend only adds time, events and presentation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/input.h"

namespace platform::detail {

class Mixer;

class Backend {
 public:
  virtual ~Backend() = default;

  virtual uint32_t NowMs() = 0;
  virtual void SleepMs(uint32_t ms) = 0;
  virtual void YieldThread() = 0;
  virtual void IdleUntil(uint32_t /*deadline_ms*/) {}
  virtual void IdleFor(uint32_t /*timeout_ms*/) {}
  virtual TimerId StartPeriodicTimer(uint32_t period_ms, std::function<void()> callback) = 0;
  virtual void StopPeriodicTimer(TimerId id) = 0;

  virtual bool PollEvent(Event* event) = 0;
  virtual void PostEvent(const Event& event) = 0;

  // The shared surfaces (surfaces.h) exist before OpenDisplay and until CloseDisplay returns.
  virtual bool OpenDisplay() = 0;
  virtual void CloseDisplay() = 0;
  // Surface 0 or the palette changed: show the current picture.
  virtual void ShowPicture() = 0;
  // A present (Flip or a copy onto surface 0) was shown, and palette entries were uploaded:
  // the headless backend records them; others need not.
  virtual void Presented() {}
  virtual void PaletteUploaded(int /*first*/, int /*count*/) {}
  virtual void WaitVerticalBlank() = 0;
  virtual std::optional<int> MonitorFrequency() = 0;

  // Sends the shared mixer's output (audio_mixer.h) to the backend's output; false when there
  // is none, and the program runs silent.
  virtual bool OpenAudio(Mixer* /*mixer*/) { return false; }
  virtual void CloseAudio() {}
  // Called before the audio service reads or changes the mix (headless renders up to the
  // present virtual time here).
  virtual void CatchUpAudio() {}

  virtual void SetPointerPosition(Point point) = 0;
  virtual int JoystickCount() = 0;
  virtual bool JoystickCapabilities(int index, JoystickCaps* caps) = 0;
  virtual bool ReadJoystick(int index, JoystickState* state) = 0;
};

Backend* CurrentBackend();  // never null: a headless backend with default options until started

std::unique_ptr<Backend> MakeHeadlessBackend(const BackendOptions& options, std::string* error);
std::unique_ptr<Backend> MakeSdlBackend(const BackendOptions& options, std::string* error);

}  // namespace platform::detail
