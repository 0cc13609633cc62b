#include "sound/bgm.h"

namespace zr3 {

// No music player listens until the players exist.
void BgmOnDeviceChange(uint32_t /*event*/) {}
void BgmOnMciNotify(uint32_t /*flags*/, uint32_t /*device_id*/) {}

}  // namespace zr3
