#include "sound/bgm.h"

#include "engine/hooks.h"
#include "sound/sound_effects.h"

namespace zr3 {

// No music player listens until the players exist.
void BgmOnDeviceChange(uint32_t /*event*/) {}
void BgmOnMciNotify(uint32_t /*flags*/, uint32_t /*device_id*/) {}

void InstallSoundHooks() {
  Hooks.music_device_change = BgmOnDeviceChange;
  Hooks.music_notify = BgmOnMciNotify;
  Hooks.play_se = PlaySE;
}

}  // namespace zr3
