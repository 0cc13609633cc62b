/*
 * Drawing code fills a back surface through one global lock, and the result reaches the screen by
 * a page flip or a copy. A lock stores surface number, pixel pointer and pitch in globals, so a
 * second lock taken before UnlockSurface would overwrite the first. Present picks its path from
 * Settings.Flip and HardwareFlag; the variants around it add the cursor and a timer start. After a
 * display loss, RedrawScreen restores the surfaces and RepaintScreen rebuilds the picture through
 * ModeRepaint, indexed by GameMode.
 */
#include "engine/display.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/log.h"
#include "engine/palette.h"
#include "engine/screen_picture.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "platform/display.h"

namespace zr3 {

platform::Rect ClientRect{0, 0, static_cast<int>(ScreenWidth), static_cast<int>(ScreenHeight)};
ViewRect GameView = kNormalGameView;
int LockedSurface = -1;
uint8_t* LockedBits = nullptr;
int32_t LockedPitch = 0;

PixelView LockedView() {
  if (LockedBits == nullptr) return PixelView{};
  return PixelView{LockedBits, static_cast<int>(ScreenWidth), static_cast<int>(ScreenHeight),
                   LockedPitch};
}
uint32_t PageParity = 0;
int DemoRestartFlag = 0;

namespace {

constexpr uint8_t kColourKey = 16;
constexpr uint8_t kGameViewFill = 47;
constexpr platform::Rect kWholeScreen{0, 0, static_cast<int>(ScreenWidth),
                                      static_cast<int>(ScreenHeight)};
constexpr platform::Rect kNormalViewRect{kNormalGameView.x, kNormalGameView.y,
                                         kNormalGameView.x + kNormalGameView.width,
                                         kNormalGameView.y + kNormalGameView.height};

// CP932 trace lines: "リフレッシュレートの設定に失敗しました。\n" and "リフレッシュレート=\n".
constexpr char kRefreshRateFailed[] =
    "\x83\x8A\x83t\x83\x8C\x83"
    "b\x83V\x83\x85\x83\x8C\x81[\x83g\x82\xCC\x90\xDD\x92\xE8\x82\xC9\x8E\xB8\x94s\x82\xB5\x82\xDC"
    "\x82\xB5\x82\xBD\x81"
    "B\n";
constexpr char kRefreshRateIs[] =
    "\x83\x8A\x83t\x83\x8C\x83"
    "b\x83V\x83\x85\x83\x8C\x81[\x83g=\n";

// The platform display has one mode; a refresh-rate request of 0 is the driver's default.
bool SetDisplayMode(int /*refresh_hz*/) {
  return platform::OpenDisplay();
}

void PresentByFlip() {
  platform::Flip();
  // The lock after a flip returns only once the flip has been taken.
  if (platform::Lock(platform::kBackSurface)) platform::Unlock(platform::kBackSurface);
  PageParity ^= 1;
}

void PresentByCopy() {
  platform::Copy(platform::kShownSurface, ClientRect, platform::kBackSurface, kWholeScreen, false);
}

// Draws a still screen into both pages: the frame in surface 1 is shown, copied back, shown.
void PresentOnBothPages() {
  // On the flip path the first Present leaves the older page in surface 1. Copying the shown page
  // back makes both pages equal, so a later partial redraw starts from the same picture whichever
  // page it lands on.
  Present();
  BltSurface(1, 0);
  Present();
}

// The order is the stacking order: picture, scene, windows, then the party panels over them.
void RepaintScene(bool with_render, bool with_panels) {
  Hooks.reset_disp_work();
  ClearSurface(1);
  CopyPictureToSurface(1);
  if (with_render && RenderCallback) RenderCallback();
  DrawWindows();
  if (with_panels) Hooks.draw_party_status();
}

void RepaintPlay() {
  RepaintScene(true, true);
}
void RepaintStill() {
  RepaintScene(false, false);
}
void RepaintBlank() {
  ClearSurface(1);
}

void RepaintWorldMap() {
  Hooks.reset_disp_work();
  ClearSurface(1);
  CopyPictureToSurface(1);
  Hooks.draw_party_status();
  Hooks.centre_map_on_party();
}

}  // namespace

// Indexed by GameMode: 0 has no repaint, 3 is blanked, 5 shows picture and windows only, and 7 is
// the world map.
std::array<RepaintFunction, kGameModeCount> ModeRepaint = {
    nullptr,      RepaintPlay, RepaintPlay,     RepaintBlank, RepaintPlay,
    RepaintStill, RepaintPlay, RepaintWorldMap, RepaintPlay,
};

bool InitDraw() {
  if (!SetDisplayMode(60)) {
    DebugPrint(kRefreshRateFailed);
    if (!SetDisplayMode(0)) return false;
  }
  for (int id = 0; id < platform::kFixedSurfaces; ++id) platform::SetColorKey(id, kColourKey);
  InitPalette();
  platform::WaitVerticalBlank();
  // Clearing and presenting twice blanks both pages when presents flip. PageParity is zeroed
  // afterwards because each flip toggles it.
  ClearSurface(1);
  Present();
  ClearSurface(1);
  Present();
  PageParity = 0;
  if (std::optional<int> hz = platform::MonitorFrequency()) {
    DebugPrint(kRefreshRateIs);
    DebugPrintInt(*hz);
  }
  return true;
}

bool ReleaseDraw() {
  // A lock still held must end while its surface exists, so this comes before CloseDisplay.
  if (LockedBits != nullptr) UnlockSurface();
  ReleasePalette();
  platform::CloseDisplay();
  return true;
}

namespace {

// A failed lock still records n but leaves LockedBits null. Callers therefore test LockedBits
// before drawing, and UnlockSurface then skips the platform call.
void TakeLock(int n, const std::optional<platform::LockedSurface>& lock) {
  LockedSurface = n;
  LockedBits = lock ? lock->bits : nullptr;
  LockedPitch = lock ? lock->pitch : 0;
}

}  // namespace

void LockSurface(int n) {
  TakeLock(n, platform::Lock(n));
}

void LockSurfaceArea(int n, platform::Rect area) {
  TakeLock(n, platform::Lock(n, area));
}

void UnlockSurface() {
  if (LockedSurface >= 0 && LockedBits != nullptr) platform::Unlock(LockedSurface);
  LockedSurface = -1;
  LockedBits = nullptr;
}

void ClearSurface(int n) {
  LockSurface(n);
  if (LockedBits != nullptr) {
    // Cleared row by row because the pitch can be larger than the 640 visible bytes.
    for (uint32_t y = 0; y < ScreenHeight; ++y) {
      std::memset(LockedBits + y * LockedPitch, 0, ScreenWidth);
    }
  }
  UnlockSurface();
}

void FillGameView(int n) {
  LockSurface(n);
  if (LockedBits != nullptr) {
    // Clipped to the screen so a narrowed or odd view never writes outside the surface.
    const int left = std::max(GameView.x, 0);
    const int top = std::max(GameView.y, 0);
    const int right = std::min(GameView.x + GameView.width, static_cast<int>(ScreenWidth));
    const int bottom = std::min(GameView.y + GameView.height, static_cast<int>(ScreenHeight));
    for (int y = top; y < bottom; ++y) {
      // Without this test a view wholly off one side would give a negative width, which memset
      // would take as a huge size. The normal view fills columns 32 to 607 of rows 16 to 367.
      if (right > left)
        std::memset(LockedBits + y * LockedPitch + left, kGameViewFill, right - left);
    }
  }
  UnlockSurface();
}

// The source is ClientRect, the area PresentByCopy writes to, so BltSurface(1, 0) reads back what
// was presented.
void BltSurface(int dst, int src) {
  platform::Copy(dst, kWholeScreen, src, ClientRect, false);
}

// Copies the fixed rectangle (32, 16) to (608, 368), even while GameView is narrowed.
void BltGameView(int dst, int src) {
  platform::Copy(dst, kNormalViewRect, src, kNormalViewRect, false);
}

// With Flip at 0, the page is flipped if HardwareFlag is set, otherwise copied after a vertical
// blank. With any other Flip value it is copied at once, without waiting.
void Present() {
  if (Settings.Flip == 0) {
    if (HardwareFlag != 0) {
      PresentByFlip();
      return;
    }
    platform::WaitVerticalBlank();
  }
  PresentByCopy();
}

void PresentWithCursor() {
  DrawMouseCursor(1);
  Present();
  RestoreMouseCursor(1);
}

void PresentAndStartWaitB(uint16_t n) {
  // With Flip at 0 the present itself waits for the display, so the timer starts after it and
  // counts from the shown picture. Otherwise it starts first, and the time spent on cursor and
  // copy falls inside the period.
  if (Settings.Flip != 0) StartWaitB(n);
  PresentWithCursor();
  if (Settings.Flip == 0) StartWaitB(n);
}

void PresentAndStartFrameWait(uint16_t n) {
  if (Settings.Flip != 0) StartFrameWaitCount(n);
  PresentWithCursor();
  if (Settings.Flip == 0) StartFrameWaitCount(n);
}

bool RedrawScreen() {
  if (GameMode == 0) return true;
  for (int id = 0; id < platform::kFixedSurfaces; ++id) {
    // The first surface that cannot be restored ends the attempt before anything is repainted, so
    // the caller can simply try again later.
    if (!platform::Restore(id)) return false;
  }
  RepaintScreen();
  return true;
}

void RepaintScreen() {
  if (GameMode >= ModeRepaint.size() || ModeRepaint[GameMode] == nullptr) return;
  ModeRepaint[GameMode]();
  PresentOnBothPages();
  if (GameMode == 3) DemoRestartFlag = 1;
}

}  // namespace zr3
