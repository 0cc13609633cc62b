// Small encoders of 8-bit video frames for AVI fixtures, in the two codecs of that era that
// index a palette: MS Video 1 ('CRAM') in its 8-bit mode and Cinepak ('cvid') in palette mode.
// Pictures are width x height indexes, top row first; width and height are multiples of 4.
#pragma once

#include <cstdint>
#include <vector>

namespace zr3::tools {

// An MS Video 1 frame: 4 x 4 blocks from the bottom block row up, each of one colour, two
// colours, or two colours in each 2 x 2 quarter (exact for blocks whose quarters hold at most
// two colours each). With previous (a delta frame), blocks equal to it are skipped.
std::vector<uint8_t> MsVideo1Frame(int width, int height, const std::vector<uint8_t>& pixels,
                                   const std::vector<uint8_t>* previous = nullptr);

// A Cinepak frame of one strip whose blocks are all coded by four 2 x 2 vectors of palette
// indexes (exact); with previous (an inter frame), blocks equal to it are skipped. Empty when the
// strip would need more than the 256 vectors a codebook holds.
std::vector<uint8_t> CinepakFrame(int width, int height, const std::vector<uint8_t>& pixels,
                                  const std::vector<uint8_t>* previous = nullptr);

}  // namespace zr3::tools
