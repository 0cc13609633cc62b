// The disc as the two disc players use it: the disc-audio device in the directory of the
// "CdRoot" setting, a whole track played with its end notified, and the disc's volume control,
// whose volume is saved when it is found and put back whenever a track stops.
#pragma once

#include <cstdint>

#include "platform/cd_audio.h"

namespace zr3 {

// The disc volume control's full level.
constexpr int32_t kCdLevelFull = 256;

class CdDevice {
 public:
  // Looks for the volume control and saves its present volume and its halves; trace: report
  // what was found in the debug log.
  void FindVolumeControl(bool trace);
  bool HasVolumeControl() const { return has_volume_control_; }

  bool Open();
  // A notification comes from this device while it is open.
  bool Sent(uint32_t device_id) const { return device_ != 0 && device_id == device_; }
  // Seeks to the track's start, asks its length and plays it to its end with notification.
  bool PlayTrack(uint32_t track);
  // Stops, puts the saved volume back and closes.
  void Close();
  // The control gets each half of the saved volume times level / 256, with level clamped to
  // 0..256 (returned); without a control nothing is written.
  int32_t SetLevel(int32_t level);

 private:
  platform::CdDeviceId device_ = 0;
  bool has_volume_control_ = false;
  uint32_t saved_volume_ = 0;
  uint32_t left_ = 0;
  uint32_t right_ = 0;
};

// The disc track that plays a track: its loop record's, track 2 when that names none.
uint32_t DiscTrack(int32_t track);

// A settings level 0 to 9 on the control's scale: level × 256 / 9, clamped to 0..256.
int32_t CdSettingLevel(int64_t level);

}  // namespace zr3
