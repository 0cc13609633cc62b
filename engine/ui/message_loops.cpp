#include "engine/ui/message_loops.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/game_mode.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/palette.h"
#include "engine/timers.h"
#include "engine/ui/message_window.h"
#include "engine/ui/pointer.h"
#include "engine/ui/window_list.h"
#include "engine/work_areas.h"
#include "state/game_state.h"

namespace zr3 {

uint32_t TalkCooldown = 0;
Window PlaceNameBox;
uint32_t PlaceNameCountdown = 0;

namespace {

constexpr uint32_t kMessageLayer = 0x12;
constexpr uint32_t kTalkCooldownFrames = 10;

// Sound effects: a page turned by a key, and the typing sound.
constexpr int32_t kPageSound = 0;
constexpr int32_t kTypingSound = 5;

// Typing steps of timer B: auto pages type slowly, key pages at the frame rate.
constexpr uint16_t kAutoStep = 4;
constexpr uint16_t kKeyStep = 0;

// The caption: lines of at most 99 bytes, 19 of them, 24 pixels apart from (32, 16), drawn in
// 32 bands; the glyphs land 8 rows below their pen.
constexpr int kCaptionLines = 19;
constexpr size_t kCaptionLineBytes = 99;
constexpr int kCaptionX = 32;
constexpr int kCaptionY = 16;
constexpr int kCaptionLineStep = 24;
constexpr uint32_t kCaptionBands = 32;
constexpr int kCaptionGlyphTop = 8;
constexpr uint8_t kLineBreak = 0x01;
// Scene colours dimmed to half under the caption; entries 112-127 become its glow ramp.
constexpr int kSceneFirst = 16;
constexpr int kSceneCount = 192;
constexpr int kDimLevel = 8;
constexpr int kFullLevel = 16;
constexpr int kRampFirst = 112;
constexpr int kRampCount = 16;

bool MessageKeyMode() {
  return (CurrentState.U32(GameState::kSystemFlags) & SystemFlag::kMessageKeys) != 0;
}

bool FastMessages() {
  return (CurrentState.U32(GameState::kSystemFlags) &
          (SystemFlag::kInstantText | SystemFlag::kFastMessages)) != 0;
}

// One frame of RunMessage; true once the end is reached.
bool MessageFrame(const uint8_t** position) {
  const uint16_t keys = ReadRepeatedInput(kInputModeConfirm, nullptr, nullptr);
  const bool key_mode = MessageKeyMode();
  LockSurface(1);
  *position = MessageWindow.Render(LockedView(), *position, key_mode ? keys : 0,
                                   key_mode && FastMessages());
  UnlockSurface();
  WaitBSkippable();
  PresentAndStartWaitB(key_mode ? kKeyStep : kAutoStep);
  // The next frame starts from a back buffer that shows the box as typeset so far.
  LockSurface(1);
  MessageWindow.Present(LockedView());
  UnlockSurface();
  if (MessageWindow.GetStatus() < 0) return true;
  if (MessageWindow.status & MsgWnd::kVisible) {
    const bool page_turned = (MessageWindow.status & MsgWnd::kClearPending) != 0;
    Hooks.play_se(page_turned ? kPageSound : kTypingSound, 0, 0, 0);
  }
  return false;
}

// The fixed control strings of the prompts.
constexpr uint8_t kPageWaitText[] = {2, 0};
constexpr uint8_t kWaitAndCloseText[] = {10, 2, 0};
constexpr uint8_t kCloseText[] = {10, 0};
constexpr uint8_t kHomeAndClearText[] = {3, 4, 0};

void CloseSequence() {
  MessageWindow.ClearStatus();
  CloseWindow(&MessageWindow);
  MessageWindow.CloseAnim();
  Hooks.reset_disp_work();
  UpdateCursorShape();
  RestoreMouseCursor(1);
  for (int page = 0; page < 2; ++page) {
    RenderScene();
    DrawWindows();
    PresentWithCursor();
  }
}

// The first line at once, without waiting; returns the byte behind its terminator.
const uint8_t* ShowFirstLine(const uint8_t* text) {
  ClosePlaceNameBox();
  RestoreMouseCursor(1);
  RenderScene();
  DrawWindows();
  MessageWindow.OpenAnim();
  RenderScene();
  DrawWindows();
  LockSurface(1);
  const uint8_t* after = MessageWindow.TypesetLine(LockedView(), text);
  UnlockSurface();
  PresentWithCursor();
  RenderScene();
  DrawWindows();
  LockSurface(1);
  MessageWindow.Present(LockedView());
  UnlockSurface();
  DrawMouseCursor(1);
  OpenWindow(&MessageWindow, 0);
  return after;
}

// Waits for timer B, presents, starts timer B for frames and copies the shown page back, so
// that the next step draws over what is shown.
void CaptionStep(uint16_t frames) {
  WaitBSkippable();
  Present();
  StartWaitB(frames);
  BltSurface(1, 0);
}

void DrawCaptionBands(const uint8_t* line, int index, uint32_t first, uint32_t last) {
  LockSurface(1);
  for (uint32_t band = first; band < last; ++band) {
    CaptionText.DrawTextBand(LockedPen(kCaptionX, kCaptionY + kCaptionLineStep * index), line,
                             band);
  }
  UnlockSurface();
}

// Steps the scene colours from one level to another, 4 units of timer C a step.
void FadeScene(int from, int to) {
  const int step = from < to ? 1 : -1;
  for (int level = from;; level += step) {
    StartTimerC(4);
    FadePaletteRange(kSceneFirst, kSceneCount, level);
    WaitTimerC();
    UpdatePalette();
    if (level == to) break;
  }
}

}  // namespace

void ClosePlaceNameBox() {
  PlaceNameCountdown = 0;
  CloseWindow(&PlaceNameBox);
}

const uint8_t* RunMessage(const uint8_t* text) {
  PushControlLayer(kMessageLayer);
  ClosePlaceNameBox();
  UpdateCursorShape();
  RestoreMouseCursor(1);
  if (!IsWindowOpen(&MessageWindow)) {
    MessageWindow.OpenAnim();
    RenderScene();
    DrawWindows();
  }
  MessageWindow.ResetKanaMode();
  MessageWindow.SetFontSize(0);
  OpenWindow(&MessageWindow, 0);
  StartWaitB(0);
  const uint8_t* position = text;
  while (!MessageFrame(&position)) {
  }
  PopControlLayer();
  return position;
}

void WaitMessageKey() {
  RunMessage(kPageWaitText);
}

void WaitKeyAndCloseMessage() {
  TalkCooldown = kTalkCooldownFrames;
  RunMessage(kWaitAndCloseText);
  CloseSequence();
}

void CloseMessage() {
  TalkCooldown = kTalkCooldownFrames;
  RunMessage(kCloseText);
  CloseSequence();
}

void ClearMessageWithChime() {
  RunMessage(kHomeAndClearText);
  Hooks.play_se(kPageSound, 1, 0, 0);
}

void ShowMessageNow(const uint8_t* text) {
  ShowFirstLine(text);
}

const uint8_t* ShowMessageLineNow(const uint8_t* text) {
  return ShowFirstLine(text);
}

const uint8_t* ShowCaptionScroll(const uint8_t* text) {
  for (int page = 0; page < 2; ++page) {
    RestoreMouseCursor(1);
    RenderScene();
    Present();
  }
  StartWaitB(10);

  // Lines at the byte 1 up to the terminator; longer lines are cut and further lines dropped.
  std::array<std::array<uint8_t, kCaptionLineBytes + 1>, kCaptionLines> lines{};
  int line_count = 0;
  size_t length = 0;
  const uint8_t* p = text;
  for (; p != nullptr; ++p) {
    const bool end = *p == 0;
    if (end || *p == kLineBreak) {
      if (line_count < kCaptionLines) lines[line_count++][std::min(length, kCaptionLineBytes)] = 0;
      length = 0;
      if (end) break;
      continue;
    }
    if (line_count < kCaptionLines && length < kCaptionLineBytes) lines[line_count][length] = *p;
    ++length;
  }
  const uint8_t* after = p != nullptr ? p + 1 : nullptr;

  LockSurface(1);
  if (LockedBits != nullptr && GameViewSave != nullptr) {
    for (uint32_t y = 0; y < ScreenHeight; ++y) {
      std::memcpy(GameViewSave + y * ScreenWidth, LockedBits + y * LockedPitch, ScreenWidth);
    }
  }
  UnlockSurface();

  FadeScene(kFullLevel, kDimLevel);
  // The ramp replaces part of the scene's colours only while the caption is up.
  std::array<platform::PaletteEntry, kRampCount> kept{};
  std::copy_n(BasePalette.begin() + kRampFirst, kRampCount, kept.begin());
  SetPaletteGradient(kRampFirst, kRampCount, Rgb(0, 0, 0), Rgb(255, 255, 255));
  UpdatePalette();

  bool fast = false;
  for (int i = 0; i < line_count; ++i) {
    for (uint32_t band = 0; band < kCaptionBands && !fast; ++band) {
      if (ReadInput(kInputModeConfirm, nullptr, nullptr) & (kInputConfirm | kInputCancel)) {
        fast = true;
        break;
      }
      DrawCaptionBands(lines[i].data(), i, band, band + 1);
      CaptionStep(2);
    }
    if (fast) {
      DrawCaptionBands(lines[i].data(), i, 0, kCaptionBands);
      CaptionStep(0);
    }
  }
  WaitConfirm(false);

  for (int s = 0; s < kCaptionLineStep; ++s) {
    LockSurface(1);
    for (int k = 0; k < line_count && LockedBits != nullptr && GameViewSave != nullptr; ++k) {
      const int row = kCaptionY + kCaptionGlyphTop + kCaptionLineStep * k + s;
      std::memcpy(LockedBits + row * LockedPitch, GameViewSave + row * ScreenWidth, ScreenWidth);
    }
    UnlockSurface();
    CaptionStep(1);
  }
  StartWaitB(10);
  WaitBSkippable();

  std::copy(kept.begin(), kept.end(), BasePalette.begin() + kRampFirst);
  FadeScene(kDimLevel - 1, kFullLevel);
  return after;
}

}  // namespace zr3
