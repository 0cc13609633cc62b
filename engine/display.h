// The 640x480 display: the five surfaces, the one-at-a-time lock, whole-screen copies, the
// presents and the repaint after a display loss.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/pixel_view.h"

#include "platform/types.h"

namespace zr3 {

constexpr uint32_t ScreenWidth = 640;
constexpr uint32_t ScreenHeight = 480;

// The window's client area: the destination of every present and the source of BltSurface.
extern platform::Rect ClientRect;

struct ViewRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};
// The play view, normally (32, 16, 576, 352).
extern ViewRect GameView;
constexpr ViewRect kNormalGameView{32, 16, 576, 352};

// Lock state: pixel (x, y) of the locked surface is LockedBits + y * LockedPitch + x.
// LockedBits is null while nothing is locked or when the last lock failed.
extern int LockedSurface;  // -1 when nothing is locked
extern uint8_t* LockedBits;
extern int32_t LockedPitch;
// The locked surface as a 640 x 480 view; without pixels while nothing is locked.
PixelView LockedView();

// Toggled by every real page flip; 0 after InitDraw.
extern uint32_t PageParity;

// Set when a lost display was repainted blank during a cut-scene or picture scene.
extern int DemoRestartFlag;

bool InitDraw();
bool ReleaseDraw();

void LockSurface(int n);
// Locks surface n for reading and writing the pixels of area alone (a small drawing such as the
// pointer's), which spares the back buffer what it shares with the shown page elsewhere.
void LockSurfaceArea(int n, platform::Rect area);
void UnlockSurface();
void ClearSurface(int n);
void FillGameView(int n);
void BltSurface(int dst, int src);
void BltGameView(int dst, int src);

void Present();
void PresentWithCursor();
void PresentAndStartWaitB(uint16_t n);
void PresentAndStartFrameWait(uint16_t n);

// The repaint of each GameMode after a display loss. The engine's entries draw what it owns and
// reach the game layers through the hooks; a game layer may install an entry of its own. An empty
// entry (mode 0, start-up) leaves the screen alone.
using RepaintFunction = void (*)();
constexpr size_t kGameModeCount = 9;
extern std::array<RepaintFunction, kGameModeCount> ModeRepaint;

// Restores lost surfaces and repaints the screen of the current GameMode; false while the
// display is still away.
bool RedrawScreen();
// The repaint half of RedrawScreen on surfaces that are not lost: the whole screen of the current
// GameMode on both pages, for a window that reached outside the part its mode's frames redraw.
void RepaintScreen();

}  // namespace zr3
