// The music-player interface as the rest of the program calls it.
#pragma once

#include <cstdint>

namespace zr3 {

// A media device arrived or left (the window's device-change notice).
void BgmOnDeviceChange(uint32_t event);
// A music device reported the end of a command.
void BgmOnMciNotify(uint32_t flags, uint32_t device_id);

// Hands the engine's music notices to the players.
void InstallSoundHooks();

}  // namespace zr3
