// The sample data's title tune, an eight-bar standard MIDI file composed for this project.
#pragma once

#include <cstdint>
#include <vector>

namespace zr3::sample {

std::vector<uint8_t> TitleTune();

}  // namespace zr3::sample
