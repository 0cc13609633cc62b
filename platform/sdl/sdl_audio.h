// The SDL backend's sound output: SDL's audio device pulls the mix on its own thread.
#pragma once

#include <cstdint>

namespace platform::detail {
class Mixer;
// Lets the next failure to open the sound device say again that sound is off: the tests run one
// after another in a process, the game once.
void ForgetNoSoundReport();
}  // namespace platform::detail

namespace platform::sdl {

class SdlAudio {
 public:
  SdlAudio() = default;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;
  ~SdlAudio() { Close(); }

  // False, with a line on stderr, when SDL has no audio device to open.
  bool Open(detail::Mixer* mixer);
  void Close();

 private:
  uint32_t device_ = 0;
  bool subsystem_started_ = false;
};

}  // namespace platform::sdl
