// Input: a screen picture as a loader leaves it (u32 width, u32 height, pixels), preceded by
// three bytes: a cell column and row (signed) and a dissolve step. Copies the picture into the
// surfaces in every way the picture screens and wipes do; the sanitizers watch the reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/display.h"
#include "engine/screen_picture.h"
#include "engine/work_areas.h"
#include "platform/backend.h"

namespace {

struct Setup {
  Setup() {
    platform::BackendOptions options;
    options.headless = true;
    std::string error;
    if (!platform::StartBackend(options, &error) || !zr3::AllocWorkAreas() || !zr3::InitDraw()) {
      std::abort();
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 3) return 0;
  const int cx = static_cast<int8_t>(data[0]);
  const int cy = static_cast<int8_t>(data[1]);
  const int step = data[2];
  const size_t length = std::min(size - 3, zr3::kScreenPictureBytes);
  std::memcpy(zr3::ScreenPicture, data + 3, length);
  std::memset(zr3::ScreenPicture + length, 0, zr3::kScreenPictureBytes - length);

  zr3::ViewMode = 0;
  zr3::CopyPictureToSurface(1);
  zr3::CopyPictureView(2);
  zr3::DissolvePicture(3, step);
  zr3::LockSurface(1);
  zr3::CopyPictureCell(cx, cy);
  const uint8_t mask[256] = {};
  zr3::CopyPictureCellMasked(cx, cy, mask);
  zr3::UnlockSurface();
  return 0;
}
