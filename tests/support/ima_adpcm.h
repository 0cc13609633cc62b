// An IMA ADPCM encoder and a reference decoder for tests, written apart from the decoder under
// test: the encoder picks each nibble by successive comparison with the step, the reference
// decodes sample by sample, finding each nibble by its place in the block.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ima {

inline const int kSteps[89] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The predictor and step index after one nibble.
inline void Apply(int& predictor, int& index, int nibble) {
  const int step = kSteps[index];
  int delta = step >> 3;
  for (int bit = 2; bit >= 0; --bit) {
    if (nibble & (1 << bit)) delta += step >> (2 - bit);
  }
  predictor += (nibble & 8) ? -delta : delta;
  predictor = std::max(-32768, std::min(32767, predictor));
  static const int kShift[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
  index = std::max(0, std::min(88, index + kShift[nibble]));
}

inline int EncodeSample(int& predictor, int& index, int sample) {
  int diff = sample - predictor;
  int nibble = 0;
  if (diff < 0) {
    nibble = 8;
    diff = -diff;
  }
  int step = kSteps[index];
  for (int bit = 4; bit >= 1; bit >>= 1) {
    if (diff >= step) {
      nibble |= bit;
      diff -= step;
    }
    step >>= 1;
  }
  Apply(predictor, index, nibble);
  return nibble;
}

// Frames of one block of block_align bytes.
inline size_t SamplesPerBlock(int channels, size_t block_align) {
  return (block_align - 4 * channels) * 2 / channels + 1;
}

// Encodes interleaved samples (frames * channels) into whole blocks; the last block is padded
// with frames of its last sample.
inline std::vector<uint8_t> Encode(const std::vector<int16_t>& samples, int channels,
                                   size_t block_align) {
  const size_t per_block = SamplesPerBlock(channels, block_align);
  const size_t frames = samples.size() / channels;
  std::vector<uint8_t> out;
  int predictor[2] = {0, 0};
  int index[2] = {0, 0};
  auto at = [&](size_t frame, int c) {
    return samples[std::min(frame, frames - 1) * channels + c];
  };
  for (size_t first = 0; first < frames; first += per_block) {
    for (int c = 0; c < channels; ++c) {
      predictor[c] = at(first, c);
      out.push_back(static_cast<uint8_t>(predictor[c]));
      out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(predictor[c]) >> 8));
      out.push_back(static_cast<uint8_t>(index[c]));
      out.push_back(0);
    }
    for (size_t group = first + 1; group < first + per_block; group += 8) {
      for (int c = 0; c < channels; ++c) {
        for (size_t k = 0; k < 8; k += 2) {
          const int low = EncodeSample(predictor[c], index[c], at(group + k, c));
          const int high = EncodeSample(predictor[c], index[c], at(group + k + 1, c));
          out.push_back(static_cast<uint8_t>(low | high << 4));
        }
      }
    }
  }
  return out;
}

// Decodes the blocks of data one sample at a time; a last block cut short ends after its last
// whole group.
inline std::vector<int16_t> ReferenceDecode(const std::vector<uint8_t>& data, int channels,
                                            size_t block_align) {
  std::vector<int16_t> out;
  const size_t header = 4 * static_cast<size_t>(channels);
  for (size_t start = 0; start + header <= data.size(); start += block_align) {
    const size_t size = std::min(block_align, data.size() - start);
    const size_t frames = 1 + (size - header) / (4 * channels) * 8;
    const uint8_t* block = data.data() + start;
    int predictor[2];
    int index[2];
    for (int c = 0; c < channels; ++c) {
      predictor[c] = static_cast<int16_t>(block[4 * c] | block[4 * c + 1] << 8);
      index[c] = std::min<int>(block[4 * c + 2], 88);
    }
    for (size_t f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) {
        if (f > 0) {
          const size_t n = f - 1;
          const uint8_t byte = block[header + (n / 8) * 4 * channels + 4 * c + (n % 8) / 2];
          Apply(predictor[c], index[c], n % 2 ? byte >> 4 : byte & 15);
        }
        out.push_back(static_cast<int16_t>(predictor[c]));
      }
    }
  }
  return out;
}

// A WAV image of IMA ADPCM data: a 20-byte "fmt " chunk, a "fact" chunk and the "data" chunk.
inline std::vector<uint8_t> WavImage(const std::vector<uint8_t>& data, int channels, uint32_t rate,
                                     size_t block_align) {
  std::vector<uint8_t> out;
  auto u16 = [&out](uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  auto id = [&out](const char* four) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(four[i]));
  };
  const size_t per_block = SamplesPerBlock(channels, block_align);
  const size_t pad = data.size() & 1;
  id("RIFF");
  u32(static_cast<uint32_t>(4 + 28 + 12 + 8 + data.size() + pad));
  id("WAVE");
  id("fmt ");
  u32(20);
  u16(0x11);
  u16(channels);
  u32(rate);
  u32(static_cast<uint32_t>(rate * block_align / per_block));
  u16(static_cast<uint32_t>(block_align));
  u16(4);
  u16(2);
  u16(static_cast<uint32_t>(per_block));
  id("fact");
  u32(4);
  u32(static_cast<uint32_t>(data.size() / block_align * per_block));
  id("data");
  u32(static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (pad) out.push_back(0);
  return out;
}

}  // namespace ima
