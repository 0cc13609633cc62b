/*
 * Keeps the open windows in a fixed list, draws them in slot order and runs a menu modally until
 * it gives an answer. The list borrows its pointers: opening does not take ownership, and a
 * destroyed window removes itself through ForgetWindow. RunWindow lists the menu, paints the scene
 * on both pages, then repeats a frame of input, repainting, waiting, presenting and sound. Later
 * slots are drawn over earlier ones, so the order of the list is the stacking order.
 */
#include "engine/ui/window_list.h"

#include <algorithm>

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/mouse.h"
#include "engine/screen_picture.h"
#include "engine/timers.h"
#include "engine/ui/pointer.h"
#include "engine/ui/select_menu.h"

namespace zr3 {

std::array<WindowObject*, kOpenWindowCount> OpenWindowList = {};
// Set by RunWindow and still set when it returns; ForgetWindow clears it when that menu is
// destroyed.
SelectMenu* ActiveWindow = nullptr;

namespace {

constexpr uint32_t kMenuLayer = 0x11;

// The menu sounds.
constexpr int32_t kCursorSound = 0;
constexpr int32_t kConfirmSound = 1;
constexpr int32_t kCancelSound = 2;
constexpr int32_t kRefusedSound = 3;

void PlayMenuSound(int32_t n) {
  Hooks.play_se(n, 1, 0, 0);
}

void DrawListed(bool blend_anew) {
  // No lock without a window: a lock of the back buffer makes it fetch what it still shares
  // with the shown page.
  if (std::all_of(OpenWindowList.begin(), OpenWindowList.end(),
                  [](const WindowObject* w) { return w == nullptr; })) {
    return;
  }
  LockSurface(1);
  if (LockedBits != nullptr) {
    for (WindowObject* window : OpenWindowList) {
      if (window == nullptr) continue;
      // Without its flag, a caching window blends against the scene now on the surface and stores
      // the result again.
      if (blend_anew) window->frame_cached = 0;
      window->Draw(LockedView());
    }
  }
  UnlockSurface();
}

// One frame of the modal loop; returns the menu's answer.
int RunMenuFrame(SelectMenu* menu, uint8_t allow_cancel) {
  // Input runs before drawing, so a repaint it asks for through scene_dirty happens in the same
  // frame.
  const int result = RunMenuInput(menu);
  if (menu->scene_dirty) {
    menu->scene_dirty = 0;
    // The scene is painted twice with a present between, so both pages receive it; the present
    // below shows the second.
    RenderScene();
    DrawWindows();
    PresentWithCursor();
    RenderScene();
    DrawWindows();
  } else if (menu->redraw_always) {
    RenderScene();
    DrawWindows();
  }
  WaitBSkippable();
  PresentAndStartWaitB(1);
  PlayMenuResultSound(result, allow_cancel);
  return result;
}

}  // namespace

void PaintSceneBehind() {
  const uint32_t mode = GetGameMode();
  const bool rendered = mode == 1 || mode == 2 || mode == 3 || mode == 4 || mode == 8;
  // In the remaining modes nothing is painted here, and the windows are not drawn either.
  if (!rendered && mode != 5) return;
  for (int page = 0; page < 2; ++page) {
    if (rendered) {
      RenderScene();
    } else {
      CopyPictureToSurface(1);
    }
    DrawWindows();
    PresentWithCursor();
  }
}

// A cancel that is not allowed counts as no answer, so the loop goes on.
bool MenuKeepsRunning(int result, uint8_t allow_cancel) {
  return result == kMenuGoOn || result == kMenuRefused ||
         (result == kMenuCancelled && !allow_cancel);
}

int RunMenuInput(SelectMenu* menu) {
  // Cleared before OnInput, so the cursor sound below answers only to a direction handled in this
  // frame.
  menu->input_flags &= static_cast<uint16_t>(~kDirectionHandled);
  const uint16_t keys = ReadRepeatedInput(kInputModeMenu, nullptr, menu);
  SetMenuTick(GetMenuTick() + 1);
  const platform::Point p = GetVirtualMousePos();
  UpdateCursorShape();
  LockSurface(1);
  const int result = menu->OnInput(LockedView(), keys, p.x, p.y);
  UnlockSurface();
  ++menu->tick;
  if (menu->input_flags & kDirectionHandled) PlayMenuSound(kCursorSound);
  return result;
}

void PlayMenuResultSound(int result, uint8_t allowCancel) {
  if (result == kMenuRefused) {
    PlayMenuSound(kRefusedSound);
  } else if (result == kMenuCancelled) {
    // A cancel that is not allowed stays silent, in step with MenuKeepsRunning.
    if (allowCancel) PlayMenuSound(kCancelSound);
  } else if (result != kMenuGoOn) {
    PlayMenuSound(kConfirmSound);
  }
}

void OpenWindow(WindowObject* window, uint8_t autoClose) {
  if (window == nullptr) return;
  // Reopening runs CloseHook and moves the window to the top, so it is never listed twice.
  if (IsWindowOpen(window)) CloseWindow(window);
  // Closing the gaps makes the first free slot lie behind all open windows: A, empty, B becomes A,
  // B, then the new one. When the list is full, the window is not added.
  CompactWindowList();
  auto free = std::find(OpenWindowList.begin(), OpenWindowList.end(), nullptr);
  if (free == OpenWindowList.end()) return;
  *free = window;
  window->SetAutoClose(autoClose);
}

void CloseWindow(WindowObject* window) {
  for (WindowObject*& entry : OpenWindowList) {
    // Without the null test, a null argument would match an empty slot and call CloseHook through
    // it.
    if (entry != nullptr && entry == window) {
      entry->CloseHook();
      entry = nullptr;
    }
  }
}

void CloseAllWindows() {
  for (WindowObject*& entry : OpenWindowList) {
    if (entry != nullptr) entry->CloseHook();
    entry = nullptr;
  }
}

void CloseAutoWindows() {
  for (WindowObject*& entry : OpenWindowList) {
    if (entry != nullptr && entry->IsAutoClose()) {
      entry->CloseHook();
      entry = nullptr;
    }
  }
}

bool IsWindowOpen(const WindowObject* window) {
  return window != nullptr &&
         std::find(OpenWindowList.begin(), OpenWindowList.end(), window) != OpenWindowList.end();
}

void CompactWindowList() {
  // The partition must be stable, since the order of the windows decides which covers which.
  std::stable_partition(OpenWindowList.begin(), OpenWindowList.end(),
                        [](const WindowObject* w) { return w != nullptr; });
}

// Runs from the WindowObject destructor, so it touches pointers only and calls nothing on the
// window.
void ForgetWindow(const WindowObject* window) {
  for (WindowObject*& entry : OpenWindowList) {
    if (entry == window) entry = nullptr;
  }
  if (ActiveWindow == window) ActiveWindow = nullptr;
}

void DrawWindows() {
  DrawListed(false);
}

void DrawWindowsFull() {
  DrawListed(true);
}

void SetWndText(Window* window, PackedText text) {
  if (window != nullptr) window->SetText(text);
}

// Blocks until the menu answers. The menu stays in the list afterwards, so closing it is left to
// the caller.
int RunWindow(SelectMenu* menu, uint8_t allowCancel, uint8_t autoClose, uint8_t restorePointer) {
  if (menu == nullptr) return kMenuCancelled;
  int result = kMenuGoOn;
  PushControlLayer(kMenuLayer);
  RestoreMouseCursor(1);

  OpenWindow(menu, autoClose);
  ActiveWindow = menu;
  menu->frame_cached = 0;
  menu->ResetBlink();
  // Saved before MovePointerToCursor moves the pointer, so that RestorePointer can bring back the
  // earlier position.
  menu->SavePointer();
  PaintSceneBehind();

  menu->MovePointerToCursor();
  UpdateCursorShape();
  ResetInputRepeat();
  StartWaitB(1);
  while (MenuKeepsRunning(result, allowCancel)) result = RunMenuFrame(menu, allowCancel);

  // The confirm or cancel feedback stays on the screen.
  RestoreMouseCursor(1);
  LockSurface(1);
  menu->Draw(LockedView());
  UnlockSurface();

  // Matches the push above; the only early return comes before that push.
  PopControlLayer();
  if (restorePointer) menu->RestorePointer();
  ResetInputRepeat();
  return result;
}

}  // namespace zr3
