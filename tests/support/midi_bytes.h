// Standard MIDI files from raw track bytes, and stream records, for tests that need bytes the
// MIDI writer never makes (running status, system-exclusive and text events, damage).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace midi_bytes {

using Bytes = std::vector<uint8_t>;

inline void PutBig(Bytes& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutLittle32(Bytes& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// "MThd" with a 6-byte header, then one "MTrk" chunk around each body.
inline Bytes Smf(uint16_t division, std::initializer_list<Bytes> tracks) {
  Bytes file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  PutBig(file, static_cast<uint32_t>(tracks.size()), 2);
  PutBig(file, division, 2);
  for (const Bytes& body : tracks) {
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutBig(file, static_cast<uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
  }
  return file;
}

// One stream record: {delta, stream id, event} and the message bytes that follow it.
inline Bytes Record(uint32_t delta, uint32_t stream_id, uint32_t event, Bytes message = {}) {
  Bytes out;
  PutLittle32(out, delta);
  PutLittle32(out, stream_id);
  PutLittle32(out, event);
  out.insert(out.end(), message.begin(), message.end());
  return out;
}

// A channel message record.
inline Bytes Short(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2 = 0) {
  return Record(delta, 0, status | data1 << 8 | data2 << 16);
}

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

}  // namespace midi_bytes
