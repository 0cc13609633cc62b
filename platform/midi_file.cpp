#include "platform/midi_file.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <queue>
#include <utility>

namespace platform {

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kHeaderMinBytes = 6;
constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kSysEx = 0xF0;
constexpr uint8_t kSysExContinued = 0xF7;
constexpr uint8_t kVolumeController = 7;
// The largest message a record can carry inside one block.
constexpr uint32_t kMaxLongMessage = kMidiBlockBytes - kMidiRecordBytes;

uint32_t Big32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint16_t Big16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

bool IsChunk(std::span<const uint8_t> file, size_t at, const char* id) {
  return std::memcmp(file.data() + at, id, 4) == 0;
}

// A track's bytes and where its reading stands. A read that would pass the track's end ends
// the track.
struct Track {
  std::span<const uint8_t> bytes;
  size_t pos = 0;
  uint32_t next_tick = 0;  // of the next event; times count in 32 bits, as the records' deltas
  uint8_t running_status = 0;
  bool ended = false;

  bool AtEnd() const { return pos >= bytes.size(); }

  // 0 past the end.
  uint8_t Byte() {
    if (AtEnd()) {
      ended = true;
      return 0;
    }
    return bytes[pos++];
  }

  // Any number of bytes; the value keeps its low 32 bits.
  uint32_t VariableLength() {
    uint32_t value = 0;
    uint8_t b = 0;
    do {
      if (AtEnd()) {
        ended = true;
        return value;
      }
      b = bytes[pos++];
      value = value << 7 | (b & 0x7F);
    } while ((b & 0x80) != 0);
    return value;
  }

  // length bytes from the read position; a length past the end gives the bytes up to it.
  std::span<const uint8_t> Data(uint32_t length) {
    const size_t kept = std::min<size_t>(length, bytes.size() - pos);
    if (kept < length) ended = true;
    const std::span<const uint8_t> data = bytes.subspan(pos, kept);
    pos += kept;
    return data;
  }
};

struct Event {
  uint32_t tick = 0;
  uint8_t status = 0;
  uint8_t data1 = 0;
  uint8_t data2 = 0;
  uint8_t meta_type = 0;
  std::span<const uint8_t> data;  // system-exclusive or meta data
};

bool HasOneDataByte(uint8_t status) {
  return status >= 0xC0 && status <= 0xDF;
}

bool IsEndOfTrack(const Event& event) {
  return event.status == kMetaEvent && event.meta_type == kMetaEndOfTrack;
}

void PutLittle32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

class Converter {
 public:
  explicit Converter(std::string* error) : error_(error) {}

  std::optional<MidiSong> Convert(std::span<const uint8_t> file);

 private:
  bool Fail(const char* reason) {
    if (error_ != nullptr) *error_ = reason;
    return false;
  }
  bool ReadHeader(std::span<const uint8_t> file, size_t* pos, uint16_t* tracks);
  bool ReadTracks(std::span<const uint8_t> file, size_t pos, uint16_t count);
  bool Merge();
  bool GetTrackEvent(Track& track, Event* event);
  void ReadChannelMessage(Track& track, uint8_t first, Event* event);
  void AddStreamEvent(const Event& event);
  uint8_t* Room(uint32_t bytes);
  void SetChannelVolumes();

  std::string* error_;
  MidiSong song_;
  std::vector<Track> tracks_;
  uint32_t last_tick_ = 0;
  std::array<uint64_t, kMidiChannels> volume_sums_{};
  std::array<uint64_t, kMidiChannels> volume_counts_{};
};

std::optional<MidiSong> Converter::Convert(std::span<const uint8_t> file) {
  size_t pos = 0;
  uint16_t count = 0;
  if (!ReadHeader(file, &pos, &count) || !ReadTracks(file, pos, count) || !Merge()) {
    return std::nullopt;
  }
  SetChannelVolumes();
  return std::move(song_);
}

bool Converter::ReadHeader(std::span<const uint8_t> file, size_t* pos, uint16_t* tracks) {
  if (file.size() < kChunkHeaderBytes || !IsChunk(file, 0, "MThd")) {
    return Fail("no \"MThd\" header");
  }
  const uint32_t length = Big32(file.data() + 4);
  if (length < kHeaderMinBytes || length > file.size() - kChunkHeaderBytes) {
    return Fail("the header chunk is shorter than 6 bytes or runs past the end");
  }
  const uint8_t* header = file.data() + kChunkHeaderBytes;
  *tracks = Big16(header + 2);
  song_.division = Big16(header + 4);
  *pos = kChunkHeaderBytes + length;
  return true;
}

// A track's record is made only once its chunk is there, so that a count the file does not
// hold costs nothing.
bool Converter::ReadTracks(std::span<const uint8_t> file, size_t pos, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    if (file.size() - pos < kChunkHeaderBytes) return Fail("a track chunk runs past the end");
    if (!IsChunk(file, pos, "MTrk")) return Fail("a chunk other than \"MTrk\" holds a track");
    const uint32_t length = Big32(file.data() + pos + 4);
    pos += kChunkHeaderBytes;
    if (length > file.size() - pos) return Fail("a track chunk runs past the end");
    Track& track = tracks_.emplace_back();
    track.bytes = file.subspan(pos, length);
    pos += length;
    if (length == 0) {
      track.ended = true;
      continue;
    }
    track.next_tick = track.VariableLength();
    if (track.ended) return Fail("a track is shorter than its first delta time");
  }
  return true;
}

bool Converter::Merge() {
  // The next event of every track that has not ended, earliest first, the lower track first on
  // equal times.
  using Next = std::pair<uint32_t, size_t>;
  std::priority_queue<Next, std::vector<Next>, std::greater<>> pending;
  for (size_t i = 0; i < tracks_.size(); ++i) {
    if (!tracks_[i].ended) pending.emplace(tracks_[i].next_tick, i);
  }
  while (!pending.empty()) {
    const size_t i = pending.top().second;
    pending.pop();
    Track& track = tracks_[i];
    // A delta time that closes the track's bytes leads to no event.
    if (track.AtEnd()) continue;
    Event event;
    if (!GetTrackEvent(track, &event)) return false;
    if (!IsEndOfTrack(event)) AddStreamEvent(event);
    if (track.ended) continue;
    const uint32_t delta = track.VariableLength();
    if (track.ended) continue;
    track.next_tick += delta;
    pending.emplace(track.next_tick, i);
  }
  return true;
}

// One event of a track; false for a status byte that makes the file invalid. A read past the
// track's end ends the track, and so does its end-of-track event.
bool Converter::GetTrackEvent(Track& track, Event* event) {
  event->tick = track.next_tick;
  const uint8_t first = track.Byte();
  if (first < 0xF0) {
    ReadChannelMessage(track, first, event);
    return true;
  }
  if (first != kSysEx && first != kSysExContinued && first != kMetaEvent) {
    return Fail("a status byte from 0xF1 to 0xFE");
  }
  event->status = first;
  if (first == kMetaEvent) event->meta_type = track.Byte();
  event->data = track.Data(track.VariableLength());
  if (IsEndOfTrack(*event)) track.ended = true;
  return true;
}

void Converter::ReadChannelMessage(Track& track, uint8_t first, Event* event) {
  if (first < 0x80) {
    event->status = track.running_status;
    event->data1 = first;
  } else {
    event->status = track.running_status = first;
    event->data1 = track.Byte();
  }
  if (!HasOneDataByte(event->status)) event->data2 = track.Byte();
  if ((event->status & 0xF0) == 0xB0 && event->data1 == kVolumeController) {
    const int channel = event->status & 0x0F;
    volume_sums_[channel] += event->data2 & 0x7F;
    volume_counts_[channel] += 1;
  }
}

uint8_t* Converter::Room(uint32_t bytes) {
  if (song_.blocks.empty() || kMidiBlockBytes - song_.blocks.back().size() < bytes) {
    song_.blocks.emplace_back();
    song_.blocks.back().reserve(kMidiBlockBytes);
  }
  std::vector<uint8_t>& block = song_.blocks.back();
  block.resize(block.size() + bytes);
  return block.data() + block.size() - bytes;
}

void Converter::AddStreamEvent(const Event& event) {
  uint32_t stream_id = 0;
  uint32_t word = 0;
  uint32_t message = 0;  // bytes of a long message
  if (event.status < 0xF0) {
    word = kMidiEventShort | event.status | event.data1 << 8 | event.data2 << 16;
  } else if (event.status != kMetaEvent) {
    // A message that no block holds is left out.
    if (event.data.size() >= kMaxLongMessage) return;
    message = static_cast<uint32_t>(event.data.size() + 1);
    word = kMidiEventLong | message;
  } else if (event.meta_type == kMetaTempo && event.data.size() >= 3) {
    stream_id = kMidiTempoStreamId;
    word = kMidiEventTempo | event.data[0] << 16 | event.data[1] << 8 | event.data[2];
  } else {
    return;  // its time passes to the next record
  }
  const uint32_t padded = (message + 3) / 4 * 4;
  uint8_t* p = Room(kMidiRecordBytes + padded);
  PutLittle32(p, event.tick - last_tick_);
  PutLittle32(p + 4, stream_id);
  PutLittle32(p + 8, word);
  if (message != 0) {
    p[kMidiRecordBytes] = kSysEx;
    std::copy(event.data.begin(), event.data.end(), p + kMidiRecordBytes + 1);
  }
  last_tick_ = event.tick;
}

void Converter::SetChannelVolumes() {
  for (int c = 0; c < kMidiChannels; ++c) {
    song_.channel_volumes[c] = volume_counts_[c] > 0
                                   ? static_cast<uint8_t>(volume_sums_[c] / volume_counts_[c])
                                   : kMidiDefaultVolume;
  }
}

}  // namespace

bool ValidMidiDivision(uint32_t division) {
  if (division == 0 || division > 0xFFFF) return false;
  if ((division & 0x8000) == 0) return true;
  const int frames = -static_cast<int8_t>(division >> 8);
  return (frames == 24 || frames == 25 || frames == 29 || frames == 30) && (division & 0xFF) != 0;
}

std::optional<MidiSong> ConvertMidiFile(std::span<const uint8_t> file, std::string* error) {
  return Converter(error).Convert(file);
}

}  // namespace platform
