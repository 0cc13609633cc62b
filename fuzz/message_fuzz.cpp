// Input: a mode byte (bit 0 key pages, bit 1 fast, bit 2 a first line before the message), the
// keys of every call, the text origin as two signed bytes (in units of 4 pixels), then the
// message text. The message window typesets it into a screen of exactly its own size, a call
// at a time with 100 ms of virtual time between calls, until its end or 200 calls; the
// sanitizers watch every read and write.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/color_tables.h"
#include "engine/ui/font.h"
#include "engine/ui/message_window.h"
#include "engine/ui/sjis.h"
#include "engine/ui/text_renderer.h"
#include "engine/work_areas.h"
#include "platform/backend.h"
#include "platform/glyphs.h"
#include "platform/headless/headless.h"
#include "state/game_state.h"

namespace {

constexpr int kPitch = 640;
constexpr int kCalls = 200;

struct Setup {
  Setup() {
    platform::UseFakeGlyphs(true);
    platform::BackendOptions options;
    options.headless = true;
    std::string error;
    if (!platform::StartBackend(options, &error) || !zr3::AllocWorkAreas() || !zr3::InitFonts() ||
        !zr3::MessageWindow.Create()) {
      std::abort();
    }
    zr3::ResetBlendTable();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < 4) return 0;
  const uint8_t mode = data[0];
  const uint16_t keys = data[1];
  const int x = 4 * static_cast<int8_t>(data[2]);
  const int y = 4 * static_cast<int8_t>(data[3]);
  std::vector<uint8_t> text(data + 4, data + size);
  text.push_back(0);

  zr3::CurrentState.SetU32(zr3::GameState::kSystemFlags,
                           (mode & 1) != 0 ? zr3::SystemFlag::kMessageKeys : 0);
  zr3::MsgWnd& window = zr3::MessageWindow;
  window.ClearStatus();
  window.SetPos(x, y);
  window.SetFontSize(0);
  std::vector<uint8_t> screen(kPitch * 480);
  const zr3::PixelView view{screen.data(), kPitch, 480, kPitch};
  const uint8_t* p = text.data();
  if ((mode & 4) != 0) p = window.TypesetLine(view, p);
  for (int call = 0; call < kCalls && p < text.data() + text.size() && window.GetStatus() >= 0;
       ++call) {
    p = window.Render(view, p, keys, (mode & 2) != 0);
    platform::headless::AdvanceClock(100);
  }
  window.Present(view);
  return 0;
}
