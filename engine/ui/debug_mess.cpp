/*
 * A two-choice message box is shown at most once until ForgetDebugMess allows it again. DebugMess
 * claims that one showing through Once, then either runs the box directly on the main thread or
 * leaves a copy of the text for ShowPendingDebugMess to collect there. ShowBox runs its own loop
 * of input, drawing and presenting until the go-on choice ends it or a message pump throws the
 * quit.
 */
#include "engine/ui/debug_mess.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/mouse.h"
#include "engine/timers.h"
#include "engine/ui/font.h"
#include "engine/ui/pointer.h"
#include "engine/ui/sjis.h"
#include "platform/events.h"

namespace zr3 {

SelectMenu DebugMessWindow;

namespace {

constexpr uint32_t kDiagnosticLayer = 0xFF;
constexpr int kQuitChoice = 0;
constexpr int kGoOnChoice = 1;
// 40 cells of 16 pixels blank a band 640 pixels wide.
constexpr int kBandCells = 40;
// A message handed over from another thread is kept up to this many bytes.
constexpr size_t kPendingLimit = 1024;

const SjisLiteral kQuitText("強制終了");
const SjisLiteral kGoOnText("強制継続");
std::array<PackedText, 3> ChoiceTexts;

std::atomic<uint32_t> Once{0};
// Static initialisation runs on the main thread.
const std::thread::id MainThread = std::this_thread::get_id();
std::atomic<bool> Pending{false};
std::mutex PendingMutex;
std::string PendingText;

// Blanks the top 16-pixel band and writes the message there.
void DrawMessage(PackedText text) {
  static constexpr std::array<uint8_t, kTileBytes> kBlack = {};
  LockSurface(1);
  for (int cx = 0; cx < kBandCells; ++cx) BlitGlyph16(cx, 0, kBlack.data());
  UnlockSurface();
  LockSurface(1);
  ScreenText.DrawText(LockedPen(0, 0), text);
  UnlockSurface();
}

void SetUpChoices() {
  ChoiceTexts = {PackedText(kQuitText), PackedText(kGoOnText), PackedText()};
  DebugMessWindow.Setup({.x = 48, .y = 240, .rows = 2, .columns = 8, .texts = ChoiceTexts.data()});
  DebugMessWindow.SetFont(&GothicFont);
}

// One frame of the box; returns the window's answer.
int RunBoxFrame() {
  // A count of 0 still gives a short wait, 8 ms at FlameSpeed 16 or 17 ms, which WaitBSkippable
  // below sits out to pace the loop.
  StartWaitB(0);
  const uint16_t keys = ReadRepeatedInput(kInputModeMenu, nullptr, &DebugMessWindow);
  const platform::Point p = GetVirtualMousePos();
  UpdateCursorShape();
  RestoreMouseCursor(1);
  LockSurface(1);
  const int result = DebugMessWindow.OnInput(LockedView(), keys, p.x, p.y);
  UnlockSurface();
  DrawMouseCursor(1);
  WaitBSkippable();
  Present();
  StartWaitB(0);
  return result;
}

void ShowBox(PackedText text) {
  DebugPrint("DebugMess : \n");
  DrawMessage(text);
  SetUpChoices();
  PushControlLayer(kDiagnosticLayer);
  PresentWithCursor();
  BltSurface(1, 0);
  for (;;) {
    const int result = RunBoxFrame();
    if (result == kGoOnChoice) break;
    // The box stays until the next pump meets the quit.
    if (result == kQuitChoice) {
      // The loop carries on after posting; WaitBSkippable in the next RunBoxFrame pumps messages,
      // so the quit leaves through ShowBox by then at the latest.
      platform::Event quit;
      quit.type = platform::EventType::Quit;
      platform::PostEvent(quit);
    }
  }
  PopControlLayer();
}

}  // namespace

void DebugMess(PackedText text) {
  // The exchange lets one caller through even when two threads arrive together, and it comes
  // before the box opens, so a call made while the box runs returns here.
  if (Once.exchange(1) != 0) return;
  if (std::this_thread::get_id() == MainThread) {
    ShowBox(text);
    return;
  }
  // A null text becomes an empty one. The bytes are copied because the caller goes on before the
  // main thread shows them.
  const char* bytes = text.bytes != nullptr ? reinterpret_cast<const char*>(text.bytes) : "";
  std::lock_guard<std::mutex> lock(PendingMutex);
  PendingText.assign(bytes, strnlen(bytes, kPendingLimit));
  Pending = true;
}

void ShowPendingDebugMess() {
  // Cleared before the box opens: the box pumps messages itself, and those pumps must return here
  // instead of opening it again.
  if (!Pending.exchange(false)) return;
  std::string text;
  {
    std::lock_guard<std::mutex> lock(PendingMutex);
    // The text moves to a local so that the lock is free while the box waits for an answer and the
    // bytes last until it closes.
    text.swap(PendingText);
  }
  ShowBox(PackedText(reinterpret_cast<const uint8_t*>(text.c_str())));
}

namespace detail {

void ForgetDebugMess() {
  std::lock_guard<std::mutex> lock(PendingMutex);
  PendingText.clear();
  Pending = false;
  Once = 0;
  DebugMessWindow.frame_cached = 0;
}

}  // namespace detail

}  // namespace zr3
