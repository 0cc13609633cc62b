/*
 * Builds an 8-bit bitmap file in memory from the palette and the shown surface, then writes it out
 * in one call. SaveScreenshotAt drives the steps: it makes the name, appends headers, colour table
 * and pixel rows to one vector in that order, and hands the vector over only when the rows could
 * be read. The headers state sizes fixed at compile time, so the appended parts must add up to
 * kFileBytes.
 */
#include "engine/screenshot.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/display.h"
#include "engine/log.h"
#include "engine/path.h"
#include "platform/display.h"
#include "platform/files.h"

namespace zr3 {

uint32_t ScreenshotCounter = 0;

namespace {

constexpr uint32_t kWidth = ScreenWidth;
constexpr uint32_t kHeight = ScreenHeight;
constexpr uint32_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kColourTableBytes = 256 * 4;
// 14 + 40 + 1024 = 1078: the pixels start right behind the colour table.
constexpr uint32_t kPixelOffset = kFileHeaderBytes + kInfoHeaderBytes + kColourTableBytes;
// No padding is counted or written after a row; the format wants rows of a multiple of four bytes,
// so kWidth must be one.
constexpr uint32_t kImageBytes = kWidth * kHeight;
constexpr uint32_t kFileBytes = kPixelOffset + kImageBytes;

// Low byte first, whatever the machine's own order: 0x1234 becomes 34, 12.
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

void PutHeaders(std::vector<uint8_t>& out) {
  out.push_back('B');
  out.push_back('M');
  Put32(out, kFileBytes);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, kPixelOffset);
  Put32(out, kInfoHeaderBytes);
  Put32(out, kWidth);
  Put32(out, kHeight);  // positive: rows bottom-up
  Put16(out, 1);        // planes
  Put16(out, 8);        // bits per pixel
  Put32(out, 0);        // no compression
  Put32(out, kImageBytes);
  Put32(out, 0);  // resolutions
  Put32(out, 0);
  Put32(out, 0);  // colours used: all 256
  Put32(out, 0);
}

// The colours on the screen now, as blue, green, red, 0.
void PutColourTable(std::vector<uint8_t>& out) {
  std::array<platform::PaletteEntry, 256> palette{};
  platform::GetPalette(0, palette);
  for (const platform::PaletteEntry& e : palette) {
    out.insert(out.end(), {e.blue, e.green, e.red, 0});
  }
}

// The shown page's client rectangle, bottom row first; false while the display is away.
bool PutShownRows(std::vector<uint8_t>& out) {
  const std::optional<platform::LockedSurface> lock = platform::Lock(platform::kShownSurface);
  if (!lock) return false;
  // A client rectangle partly off the surface would make the copy read outside the locked pixels.
  // No row is appended then, but the surface is still unlocked below.
  const bool fits = ClientRect.left >= 0 && ClientRect.top >= 0 &&
                    ClientRect.left + static_cast<int>(kWidth) <= lock->width &&
                    ClientRect.top + static_cast<int>(kHeight) <= lock->height;
  if (fits) {
    const uint8_t* first = lock->bits + ClientRect.top * lock->pitch + ClientRect.left;
    // y is signed so that the loop can end below row 0.
    for (int y = kHeight - 1; y >= 0; --y) {
      const uint8_t* row = first + y * lock->pitch;
      out.insert(out.end(), row, row + kWidth);
    }
  }
  platform::Unlock(platform::kShownSurface);
  return fits;
}

void ReportFailure(const std::string& name) {
  const std::string line = "Screenshot failed: " + name + "\n";
  DebugPrint(line.c_str());
  std::fprintf(stderr, "zr3: cannot write the screenshot %s in %s\n", name.c_str(),
               UserDirectory().c_str());
}

}  // namespace

std::string ScreenshotName(const platform::LocalTime& now, uint32_t counter) {
  char name[96];
  std::snprintf(name, sizeof name, "BMP\\ZR3_%02d-%02d-%02d-%02d-%02u.BMP", now.month, now.day,
                now.hour, now.minute, counter);
  return name;
}

void SaveScreenshot() {
  SaveScreenshotAt(platform::GetLocalTime());
}

bool SaveScreenshotAt(const platform::LocalTime& now) {
  // The counter moves on before anything can fail, so a failed attempt uses up its number. After
  // 99 the field grows to three digits.
  const std::string name = ScreenshotName(now, ScreenshotCounter++);
  const std::string directory = UserDirectory();
  // An existing folder is fine; a failure shows when the file is written.
  if (const std::optional<std::string> folder = MakePath("BMP", directory)) {
    platform::CreateDirectory(*folder);
  }
  std::vector<uint8_t> image;
  image.reserve(kFileBytes);
  PutHeaders(image);
  PutColourTable(image);
  const std::optional<std::string> path = MakePath(name, directory);
  // The rows come first: when they cannot be read, && stops before the write, so headers without
  // pixels never reach the disk.
  const bool written = PutShownRows(image) && path && platform::ReplaceFileContents(*path, image);
  if (!written) ReportFailure(name);
  return written;
}

}  // namespace zr3
