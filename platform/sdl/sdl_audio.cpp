#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

#include "platform/audio.h"
#include "platform/audio_mixer.h"

namespace platform::sdl {
namespace {

constexpr Uint16 kDeviceFrames = 1024;  // about 23 ms a callback

void RenderInto(void* user, Uint8* stream, int bytes) {
  static_cast<detail::Mixer*>(user)->Render(reinterpret_cast<int16_t*>(stream),
                                            static_cast<size_t>(bytes) / 4);
}

}  // namespace

bool SdlAudio::Open(detail::Mixer* mixer) {
  if (device_ != 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "zr3: no sound: %s\n", SDL_GetError());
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
    std::fprintf(stderr, "zr3: no sound: %s\n", SDL_GetError());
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
