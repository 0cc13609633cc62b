#include "platform/avi_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include "platform/files.h"

namespace platform {
namespace {

constexpr int kIoBufferBytes = 32 * 1024;
constexpr size_t kChunkHeaderBytes = 8;
// Frame numbers past this are not believed (over four days of video at 15 frames a second).
constexpr int64_t kMaxFrames = int64_t{1} << 22;

uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A four-character code as text when it is printable, else as a number.
std::string CodeName(uint32_t code) {
  if (code == 0) return "uncompressed";
  std::string text;
  for (int shift = 0; shift < 32; shift += 8) {
    const char c = static_cast<char>(code >> shift & 0xFF);
    if (c < 0x20 || c > 0x7E) return std::to_string(code);
    text += c;
  }
  return "'" + text + "'";
}

// The reader names damage once in its own words; FFmpeg's messages would repeat it per frame.
void QuietLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// A packet's frame number in the stream (AVI video counts frames in its time base).
int64_t PacketFrame(const AVPacket& packet) {
  return packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
}

}  // namespace

// The file's bytes, read at a cursor that FFmpeg's reads and seeks move.
class AviReader::Source {
 public:
  // Bytes read at offset, up to size; 0 at the end, -1 on an error.
  using ReadAt = std::function<long(uint64_t offset, uint8_t* out, size_t size)>;

  Source(ReadAt read, uint64_t size) : read_(std::move(read)), size_(size) {}
  long Read(uint64_t offset, uint8_t* out, size_t size) { return read_(offset, out, size); }
  uint64_t size() const { return size_; }

  static int ReadForLibrary(void* opaque, uint8_t* out, int size) {
    auto* source = static_cast<Source*>(opaque);
    const long got = source->Read(source->position_, out, static_cast<size_t>(size));
    if (got < 0) return AVERROR(EIO);
    if (got == 0) return AVERROR_EOF;
    source->position_ += static_cast<uint64_t>(got);
    return static_cast<int>(got);
  }

  static int64_t SeekForLibrary(void* opaque, int64_t offset, int whence) {
    auto* source = static_cast<Source*>(opaque);
    const auto size = static_cast<int64_t>(source->size_);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return size;
    int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<int64_t>(source->position_);
    if (whence == SEEK_END) base = size;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return AVERROR(EINVAL);
    if (offset < -base || offset > INT64_MAX - base) return AVERROR(EINVAL);
    source->position_ = static_cast<uint64_t>(base + offset);
    return base + offset;
  }

  void Rewind() { position_ = 0; }

 private:
  ReadAt read_;
  uint64_t size_;
  uint64_t position_ = 0;
};

// FFmpeg's demuxer over the source, the decoder of the first video stream and the packet read
// ahead of the frame being decoded.
class AviReader::Media {
 public:
  ~Media() { Close(); }

  bool OpenDemuxer(Source& source, std::string* error) {
    Close();
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
    if (!buffer) return Fail("there is no memory to read it", error);
    source.Rewind();
    io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, &source, Source::ReadForLibrary, nullptr,
                             Source::SeekForLibrary);
    if (!io_) {
      av_free(buffer);
      return Fail("there is no memory to read it", error);
    }
    format_ = avformat_alloc_context();
    if (!format_) return Fail("there is no memory to read it", error);
    format_->pb = io_;
    if (avformat_open_input(&format_, nullptr, av_find_input_format("avi"), nullptr) < 0) {
      return Fail("it is not an AVI file that can be read", error);
    }
    for (unsigned i = 0; i < format_->nb_streams && stream_ < 0; ++i) {
      if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        stream_ = static_cast<int>(i);
      }
    }
    if (stream_ < 0) return Fail("it has no video stream", error);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (!packet_ || !frame_) return Fail("there is no memory to read it", error);
    return true;
  }

  AVStream* stream() const { return format_->streams[stream_]; }
  const AVCodecParameters& parameters() const { return *stream()->codecpar; }

  // A decoder of the stream's own format; false, with the reason, when none decodes it.
  bool OpenDecoder(std::string* error) {
    avcodec_free_context(&codec_);
    used_ = false;
    const AVCodec* decoder = avcodec_find_decoder(parameters().codec_id);
    if (!decoder) {
      return Fail("its video is coded as " + CodeName(parameters().codec_tag) +
                      ", which no decoder here reads",
                  error);
    }
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream()->codecpar) < 0) {
      return Fail("there is no memory to decode it", error);
    }
    codec_->thread_count = 1;
    codec_->max_pixels = int64_t{kAviMaxWidth} * kAviMaxHeight;
    if (avcodec_open2(codec_, decoder, nullptr) < 0) {
      return Fail("its video decoder does not take its format", error);
    }
    return true;
  }

  // The pixel format the decoder announced before its first frame (none when it tells later).
  AVPixelFormat announced_format() const { return codec_->pix_fmt; }

  // The next packet of the video stream, kept as the pending one; false at the end of the file
  // or on an error of the container.
  bool ReadPending() {
    if (pending_) return true;
    while (av_read_frame(format_, packet_) >= 0) {
      if (packet_->stream_index == stream_) {
        pending_ = true;
        return true;
      }
      av_packet_unref(packet_);
    }
    return false;
  }
  AVPacket& pending() { return *packet_; }
  void DropPending() {
    av_packet_unref(packet_);
    pending_ = false;
  }

  // Sends the pending packet (dropped after) to the decoder; the decoded frame, or nullptr.
  const AVFrame* DecodePending() {
    av_frame_unref(frame_);
    const int sent = avcodec_send_packet(codec_, packet_);
    DropPending();
    used_ = true;
    if (sent < 0 || avcodec_receive_frame(codec_, frame_) < 0) return nullptr;
    return frame_;
  }

  // True when the decoder holds a picture that a key frame must not be drawn over (a codec
  // whose frames are all whole pictures holds none).
  bool decoder_holds_picture() const {
    const AVCodecDescriptor* codec = avcodec_descriptor_get(parameters().codec_id);
    return used_ && !(codec && (codec->props & AV_CODEC_PROP_INTRA_ONLY));
  }

  bool SeekTo(int64_t frame) {
    DropPending();
    return av_seek_frame(format_, stream_, frame, AVSEEK_FLAG_BACKWARD) >= 0;
  }

  void Close() {
    if (packet_) av_packet_unref(packet_);
    pending_ = false;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    if (io_) av_freep(&io_->buffer);
    avio_context_free(&io_);
    stream_ = -1;
  }

 private:
  static bool Fail(const std::string& why, std::string* error) {
    *error = why;
    return false;
  }

  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  bool pending_ = false;
  bool used_ = false;
};

AviReader::AviReader(std::unique_ptr<Source> source)
    : source_(std::move(source)), media_(std::make_unique<Media>()) {}

AviReader::~AviReader() = default;

std::unique_ptr<AviReader> AviReader::Open(const std::string& path, std::string* error) {
  std::unique_ptr<FileHandle> file = OpenForReading(path);
  if (!file) {
    *error = "it cannot be opened";
    return nullptr;
  }
  const int64_t size = file->Size();
  if (size < 0) {
    *error = "it cannot be read";
    return nullptr;
  }
  std::shared_ptr<FileHandle> shared = std::move(file);
  auto read = [shared](uint64_t offset, uint8_t* out, size_t count) -> long {
    if (!shared->Seek(static_cast<int64_t>(offset), FileHandle::Origin::Begin)) return -1;
    return shared->Read(out, count);
  };
  std::unique_ptr<AviReader> reader(
      new AviReader(std::make_unique<Source>(read, static_cast<uint64_t>(size))));
  if (!reader->Start(error)) return nullptr;
  return reader;
}

std::unique_ptr<AviReader> AviReader::OpenBytes(std::vector<uint8_t> bytes, std::string* error) {
  auto image = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  auto read = [image](uint64_t offset, uint8_t* out, size_t count) -> long {
    if (offset >= image->size()) return 0;
    count = std::min<size_t>(count, image->size() - offset);
    std::memcpy(out, image->data() + offset, count);
    return static_cast<long>(count);
  };
  std::unique_ptr<AviReader> reader(new AviReader(std::make_unique<Source>(read, image->size())));
  if (!reader->Start(error)) return nullptr;
  return reader;
}

bool AviReader::Start(std::string* error) {
  QuietLibraryLog();
  if (!media_->OpenDemuxer(*source_, error)) return false;
  const AVCodecParameters& format = media_->parameters();
  if (format.width <= 0 || format.height <= 0 || format.width > kAviMaxWidth ||
      format.height > kAviMaxHeight) {
    *error = "its video picture of " + std::to_string(format.width) + " x " +
             std::to_string(format.height) + " pixels is not one this reader holds";
    return false;
  }
  const std::string refusal = "its video is coded as " + CodeName(format.codec_tag) + " with " +
                              std::to_string(format.bits_per_coded_sample) +
                              " bits a pixel; only 8-bit palette indexes are shown";
  if (format.bits_per_coded_sample != 8) {
    *error = refusal;
    return false;
  }
  if (!media_->OpenDecoder(error)) return false;
  const AVPixelFormat announced = media_->announced_format();
  if (announced != AV_PIX_FMT_NONE && announced != AV_PIX_FMT_PAL8) {
    *error = refusal;
    return false;
  }
  width_ = format.width;
  height_ = format.height;
  stream_length_ =
      static_cast<uint32_t>(std::clamp<int64_t>(media_->stream()->nb_frames, 0, UINT32_MAX));
  picture_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0);
  if (!ListFrames()) {
    *error = "its video stream holds no frames";
    return false;
  }
  // A decoder that tells its pixels only with a frame shows them on the first.
  if (announced == AV_PIX_FMT_NONE && !ReadFrame(0)) {
    *error = refusal;
    return false;
  }
  return true;
}

// The frames' numbers and key frames from the container's index, or from a pass over the
// packets when it has none (then only the first frame is known as a key frame).
bool AviReader::ListFrames() {
  AVStream* stream = media_->stream();
  int64_t last = -1;
  const int entries = avformat_index_get_entries_count(stream);
  for (int i = 0; i < entries; ++i) {
    const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
    if (!entry || entry->timestamp < 0 || entry->timestamp >= kMaxFrames) continue;
    last = std::max(last, entry->timestamp);
    if (entry->flags & AVINDEX_KEYFRAME) keys_.push_back(static_cast<uint32_t>(entry->timestamp));
  }
  if (entries == 0) {
    int64_t first = -1;
    while (media_->ReadPending()) {
      const int64_t frame = PacketFrame(media_->pending());
      media_->DropPending();
      if (frame < 0 || frame >= kMaxFrames) continue;
      if (first < 0) first = frame;
      last = std::max(last, frame);
    }
    if (first >= 0) keys_.push_back(static_cast<uint32_t>(first));
    std::string ignored;
    if (!media_->OpenDemuxer(*source_, &ignored) || !media_->OpenDecoder(&ignored)) return false;
  }
  if (last < 0) return false;
  std::sort(keys_.begin(), keys_.end());
  keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
  // Frames before the first key frame are decoded from the start on a cleared picture.
  if (keys_.empty() || keys_.front() != 0) keys_.insert(keys_.begin(), 0);
  frame_count_ = static_cast<uint32_t>(last + 1);
  return true;
}

bool AviReader::ReadFrame(uint32_t n) {
  if (n >= frame_count_) return false;
  if (current_ >= 0 && static_cast<uint32_t>(current_) == n) return true;
  const uint32_t key = *std::prev(std::upper_bound(keys_.begin(), keys_.end(), n));
  const bool onward = current_ >= 0 && static_cast<uint32_t>(current_) < n &&
                      static_cast<uint32_t>(current_) >= key;
  if (!onward && !Rewind(key)) {
    NoteDamage("the file cannot be read again from frame " + std::to_string(key));
    current_ = -1;
    return false;
  }
  current_ = static_cast<int32_t>(n);
  return DecodeThrough(n);
}

// Puts the demuxer at the key frame, on a fresh decoder; from the file's start when the
// container cannot seek there.
bool AviReader::Rewind(uint32_t key) {
  std::string ignored;
  if (!media_->SeekTo(key) && !media_->OpenDemuxer(*source_, &ignored)) return false;
  return media_->OpenDecoder(&ignored);
}

// Decodes the packets up to frame n; true when frame n was decoded or has no data of its own.
bool AviReader::DecodeThrough(uint32_t n) {
  bool shown = true;
  for (;;) {
    if (!media_->ReadPending()) {
      NoteDamage("the file ends before frame " + std::to_string(n));
      return false;
    }
    const int64_t frame = PacketFrame(media_->pending());
    if (frame > static_cast<int64_t>(n)) return shown;
    if (frame < 0) {
      media_->DropPending();
      continue;
    }
    shown = DecodePending(static_cast<uint32_t>(frame));
    if (frame == static_cast<int64_t>(n)) return shown;
  }
}

bool AviReader::DecodePending(uint32_t number) {
  if (!PendingIsWhole(number)) {
    media_->DropPending();
    return false;
  }
  if (std::binary_search(keys_.begin(), keys_.end(), number) && media_->decoder_holds_picture()) {
    std::string ignored;
    if (!media_->OpenDecoder(&ignored)) return false;
  }
  const AVFrame* frame = media_->DecodePending();
  if (!frame || frame->format != AV_PIX_FMT_PAL8 || frame->width != width_ ||
      frame->height != height_) {
    NoteDamage("frame " + std::to_string(number) + " cannot be decoded");
    return false;
  }
  const auto columns = static_cast<size_t>(width_);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    std::memcpy(&picture_[static_cast<size_t>(y) * columns], row, columns);
  }
  return true;
}

// False for a packet that the index put where its chunk is not. A packet that the file's end
// cut short is noted and decodes as far as it goes: its missing bytes read as zeros.
bool AviReader::PendingIsWhole(uint32_t number) {
  AVPacket& packet = media_->pending();
  if (packet.pos < static_cast<int64_t>(kChunkHeaderBytes)) return true;
  const auto data = static_cast<uint64_t>(packet.pos);
  AVStream* stream = media_->stream();
  const int at = av_index_search_timestamp(stream, number, AVSEEK_FLAG_ANY);
  const AVIndexEntry* entry = at >= 0 ? avformat_index_get_entry(stream, at) : nullptr;
  if (entry && entry->timestamp == number &&
      static_cast<uint64_t>(entry->pos) + kChunkHeaderBytes != data) {
    NoteDamage("the index does not lead to frame " + std::to_string(number) + "'s chunk");
    return false;
  }
  uint8_t header[kChunkHeaderBytes];
  if (data + static_cast<uint64_t>(packet.size) < source_->size() ||
      source_->Read(data - kChunkHeaderBytes, header, sizeof header) !=
          static_cast<long>(sizeof header) ||
      U32(header + 4) <= static_cast<uint32_t>(packet.size)) {
    return true;
  }
  NoteDamage("frame " + std::to_string(number) + " is cut short by the end of the file");
  // More than a frame's picture can take in any of the codecs is not believed.
  const uint64_t missing = U32(header + 4) - static_cast<uint32_t>(packet.size);
  if (missing > 4 * picture_.size() + kIoBufferBytes) return false;
  const int had = packet.size;
  if (av_grow_packet(&packet, static_cast<int>(missing)) < 0) return false;
  std::memset(packet.data + had, 0, missing);
  return true;
}

void AviReader::NoteDamage(const std::string& what) {
  if (damage_.empty()) damage_ = what;
}

}  // namespace platform
