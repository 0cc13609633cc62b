#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdio>
#include <string>

#include "platform/audio.h"
#include "platform/audio_mixer.h"

namespace platform::sdl {
namespace {

constexpr Uint16 kDeviceFrames = 1024;  // about 23 ms a callback

void RenderInto(void* user, Uint8* stream, int bytes) {
  static_cast<detail::Mixer*>(user)->Render(reinterpret_cast<int16_t*>(stream),
                                            static_cast<size_t>(bytes) / 4);
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library prints its own errors (a dozen lines for a machine without a sound card) to
// stderr. SDL loads it at run time; loading it first keeps the one instance that SDL then gets,
// whose error output this silences. Without the library there is nothing to silence.
void SilenceAlsaErrors() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (alsa == nullptr) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) {
      set_handler(IgnoreAlsaError);
    }
    return true;  // the library stays loaded: the handler lives in it
  }();
  (void)done;
}

bool NoSoundReported = false;

// One line for the whole run, however often the device is tried.
void ReportNoSound(const char* reason) {
  if (NoSoundReported) return;
  NoSoundReported = true;
  std::fprintf(stderr, "zr3: sound is off: %s\n", reason);
}

}  // namespace

bool SdlAudio::Open(detail::Mixer* mixer) {
  if (device_ != 0) return true;
  SilenceAlsaErrors();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    ReportNoSound(SDL_GetError());
    return false;
  }
  subsystem_started_ = true;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(kOutputRate);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kDeviceFrames;
  wanted.callback = RenderInto;
  wanted.userdata = mixer;
  // SDL converts to whatever the hardware wants.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device_ == 0) {
    ReportNoSound(SDL_GetError());
    Close();
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  // Returns once the callback has finished for good.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_started_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_started_ = false;
}

}  // namespace platform::sdl

namespace platform::detail {

void ForgetNoSoundReport() {
  sdl::NoSoundReported = false;
}

}  // namespace platform::detail
