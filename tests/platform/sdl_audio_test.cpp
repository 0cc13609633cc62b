// The SDL backend's sound output under SDL's dummy audio driver, and without any driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/events.h"

namespace platform {
namespace {

// Returns void because ASSERT_TRUE needs that. The last argument 0 keeps a video driver already
// named in the environment.
void StartSdl() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  BackendOptions options;
  options.headless = false;
  std::string error;
  ASSERT_TRUE(StartBackend(options, &error)) << error;
}

TEST(SdlAudio, OpensTheDeviceAndClosesItWithTheBackend) {
  // Overwrites the variable, since the other test in this file names a driver that does not exist.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  StartSdl();
  ASSERT_TRUE(OpenAudio());
  const SoundBufferId buffer = CreateSoundBuffer(AudioFormat{}, 44100 * 4);
  ASSERT_NE(buffer, 0u);
  EXPECT_TRUE(PlaySoundBuffer(buffer, true));
  EXPECT_TRUE(SoundBufferPlaying(buffer));
  CloseAudio();
  EXPECT_FALSE(SoundBufferPlaying(buffer));
  ASSERT_TRUE(OpenAudio()) << "the device opens again";
  // The device is still open here, so stopping the backend has to close it.
  StopBackend();
  EXPECT_FALSE(AudioIsOpen());
}

TEST(SdlAudio, AFailedDeviceOpenLeavesTheProgramSilentAndRunning) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  StartSdl();
  EXPECT_FALSE(OpenAudio());
  EXPECT_FALSE(AudioIsOpen());
  // 0 is the id that means no buffer.
  EXPECT_EQ(CreateSoundBuffer(AudioFormat{}, 4), 0u);
  ASSERT_TRUE(OpenDisplay());
  Event event;
  // The display and its event queue must work without sound.
  while (PollEvent(&event)) {
  }
  CloseDisplay();
  StopBackend();
}

}  // namespace
}  // namespace platform
