// The sample data's tunes, composed for this project: the eight-bar title tune, a four-bar battle
// tune and a two-bar victory fanfare, each as a standard MIDI file and rendered by a small
// synthesiser as the WAV file the WAV stream player plays.
#pragma once

#include <cstdint>
#include <vector>

namespace zr3::sample {

std::vector<uint8_t> TitleTune();
// A WAV file of 44.1 kHz 16-bit stereo samples, the whole tune once (it loops from its start).
std::vector<uint8_t> TitleTuneWave();
std::vector<uint8_t> BattleTune();
std::vector<uint8_t> BattleTuneWave();
std::vector<uint8_t> VictoryTune();
std::vector<uint8_t> VictoryTuneWave();
// The logo's chime (two bars), track 3.
std::vector<uint8_t> LogoChime();
std::vector<uint8_t> LogoChimeWave();

}  // namespace zr3::sample
