// The sample data's sound effects: a short tone for each of the 229 effects, made by code.
#pragma once

#include <cstdint>
#include <vector>

namespace zr3::sample {

// The entries of archive 5 in order: entry n is effect n's WAV image (22.05 kHz, 8-bit mono).
std::vector<std::vector<uint8_t>> SoundEffectEntries();

}  // namespace zr3::sample
