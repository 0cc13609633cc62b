// The sample data's title tune, an eight-bar piece composed for this project: as a standard MIDI
// file, and rendered by a small synthesiser as the WAV file the WAV stream player plays.
#pragma once

#include <cstdint>
#include <vector>

namespace zr3::sample {

std::vector<uint8_t> TitleTune();
// A WAV file of 44.1 kHz 16-bit stereo samples, the whole tune once (it loops from its start).
std::vector<uint8_t> TitleTuneWave();

}  // namespace zr3::sample
