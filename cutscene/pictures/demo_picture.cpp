/*
 * Turns a cut-scene picture file into a Bitmap8, unpacking it first when its first byte is 'Z'.
 * LoadDemoPicture opens the path and hands the file to the PackFile overload, which gathers the
 * bytes and passes them to the in-memory overload. That one picks the plain or the packed route,
 * and both end in ReadBitmap8. A failure travels back as nullopt with its reason in *why, which
 * LoadDemoPicture then reports.
 */
#include "cutscene/pictures/demo_picture.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "cutscene/pack_file.h"
#include "engine/decompress.h"
#include "platform/clock.h"
#include "state/little_endian.h"

namespace zr3 {

namespace {

constexpr uint8_t kZImageMark = 'Z';
constexpr size_t kZImageHeaderBytes = 9;  // the mark, the unpacked and the packed size
constexpr size_t kReadPiece = 0x80000;
constexpr uint32_t kPieceSleepMs = 2;

// Lets the readers refuse in one statement while why stays optional.
std::optional<Bitmap8> Refuse(std::string* why, std::string text) {
  if (why != nullptr) *why = std::move(text);
  return std::nullopt;
}

std::optional<Bitmap8> UnpackZImage(std::span<const uint8_t> file, std::string* why) {
  if (file.size() < kZImageHeaderBytes) return Refuse(why, "a 'Z' image cut short");
  const uint32_t unpacked = LoadLe32(file.data() + 1);
  const uint32_t packed = LoadLe32(file.data() + 5);
  // Checked before the buffer is allocated, since the size comes straight from the file.
  if (unpacked > kDemoMaxPictureFile)
    return Refuse(why, "a 'Z' image of " + std::to_string(unpacked) + " unpacked bytes (" +
                           std::to_string(kDemoMaxPictureFile) + " at most)");
  // The header check above keeps this subtraction from wrapping. Bytes after the packed body are
  // ignored.
  if (packed > file.size() - kZImageHeaderBytes) return Refuse(why, "a 'Z' image cut short");
  std::vector<uint8_t> bitmap(unpacked);
  uint8_t* out = bitmap.data();
  const uint8_t* in = file.data() + kZImageHeaderBytes;
  if (!Decompress(out, bitmap.size(), in, in + packed)) return Refuse(why, "a damaged 'Z' image");
  return ReadBitmap8(bitmap, why);
}

}  // namespace

void ReportDemoPicture(std::string_view path, const std::string& why) {
  static std::set<std::string, std::less<>> reported;
  // A path counts once for the whole run, so a later, different reason for it stays silent.
  if (!reported.emplace(path).second) return;
  std::fprintf(stderr, "zr3: cut-scene picture %.*s: %s\n", static_cast<int>(path.size()),
               path.data(), why.c_str());
}

std::optional<Bitmap8> ReadDemoPicture(std::span<const uint8_t> file, std::string* why) {
  if (!file.empty() && file[0] == kZImageMark) return UnpackZImage(file, why);
  return ReadBitmap8(file, why);
}

std::optional<Bitmap8> ReadDemoPicture(PackFile& file, std::string* why) {
  const size_t remaining = file.size() - std::min(file.Tell(), file.size());
  // Room for what tools write after the pixels (a colour profile); anything larger is no picture.
  if (remaining > 2 * kDemoMaxPictureFile)
    return Refuse(why, std::to_string(remaining) + " bytes, larger than any cut-scene picture");
  std::vector<uint8_t> bytes(remaining);
  for (size_t at = 0; at < bytes.size();) {
    const size_t piece = std::min(kReadPiece, bytes.size() - at);
    const size_t read = file.Read(std::span(bytes).subspan(at, piece));
    at += read;
    // A short read ends the loop, but the bytes that arrived are still parsed, and ReadBitmap8 or
    // the unpacking decides whether they suffice.
    if (read != piece) {
      bytes.resize(at);
      break;
    }
    // A smaller last piece gets no sleep: 0x90000 bytes make one full piece, a pause and a rest of
    // 0x10000.
    if (piece == kReadPiece) platform::SleepMs(kPieceSleepMs);
  }
  return ReadDemoPicture(bytes, why);
}

std::optional<Bitmap8> LoadDemoPicture(std::string_view path) {
  PackFile file;
  if (!file.Open(path)) {
    ReportDemoPicture(path, "cannot be opened");
    return std::nullopt;
  }
  std::string why;
  std::optional<Bitmap8> picture = ReadDemoPicture(file, &why);
  file.Close();
  if (!picture) ReportDemoPicture(path, why);
  return picture;
}

}  // namespace zr3
