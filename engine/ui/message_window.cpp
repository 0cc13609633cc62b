/*
 * Types a message into a framed box and keeps that box visible over a redrawn scene. Render walks
 * the text from the position the caller passes in: bytes from 0x20 up become glyphs at the caret,
 * lower ones go to ApplyCode. The low byte of status carries the open box, used first line,
 * pending clear and timed wait between calls; the high byte reports what the latest Render did.
 * Glyphs are added to pixels already in the view and the result is saved from there, so after a
 * scene redraw Present has to come before Render.
 */
#include "engine/ui/message_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/display.h"
#include "engine/frame_step.h"
#include "engine/hooks.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/timers.h"
#include "engine/ui/font.h"
#include "engine/ui/sjis.h"
#include "engine/ui/window_list.h"
#include "state/game_state.h"

namespace zr3 {

MsgWnd MessageWindow;

const SjisLiteral GoldName("Ｇ");
const SjisLiteral RName("Ｒ");

namespace {

constexpr int kScreenW = static_cast<int>(ScreenWidth);
constexpr int kScreenH = static_cast<int>(ScreenHeight);
constexpr uint32_t kImageBytes = MsgWnd::kWidth * MsgWnd::kHeight;

// The page area: 416 x 80 from 16 pixels left of and 2 above the text origin; the first line
// takes its top 20 rows.
constexpr int kAreaWidth = 416;
constexpr int kAreaHeight = 80;
constexpr int kFirstLineHeight = 20;
// The caret row from which a new line waits for the next page instead.
constexpr int32_t kLastLineTop = 60;
// The key-wait mark: raw IconSheet indices 112-119, at the right end of the caret's row.
constexpr int kWaitMark = 112;
constexpr int kWaitMarkX = 384;
constexpr int kWaitMarkSide = 16;
constexpr int32_t kWaitPhases = 32;

constexpr uint16_t kHighBits = 0xFF00;
constexpr uint16_t kPageKeys = kInputConfirm | kInputCancel;
constexpr uint16_t kAutoPageTicks = 180;
constexpr uint16_t kTimedWaitTicks = 60;

// The immediate first line: at most this many bytes between its colour bytes.
constexpr size_t kFirstLineText = MsgWnd::kLineBytes - 3;
constexpr uint8_t kFirstLineColour = 0x14;
constexpr uint8_t kPlainColour = 0x15;

bool KeyMode() {
  return (CurrentState.U32(GameState::kSystemFlags) & SystemFlag::kMessageKeys) != 0;
}

bool IsBlank(const uint8_t* p) {
  return p[0] == 0x20 || (p[0] == 0x81 && p[1] == 0x40);
}

}  // namespace

bool MsgWnd::Create() {
  DebugPrint("MsgWnd       : ");
  composed_ = composed_block_.Alloc(kImageBytes);
  if (composed_ == nullptr) return false;
  DebugPrint("MsgWndClr    : ");
  clean_ = clean_block_.Alloc(kImageBytes);
  if (clean_ == nullptr) return false;
  SetPos(120, 38);
  status = 0;
  wait_counter = 0;
  SetFont(&GothicFont);
  return true;
}

void MsgWnd::Destroy() {
  if (composed_block_.Allocated()) {
    DebugPrint("MsgWnd       : ");
    composed_block_.Free();
  }
  if (clean_block_.Allocated()) {
    DebugPrint("MsgWndClr    : ");
    clean_block_.Free();
  }
  composed_ = nullptr;
  clean_ = nullptr;
}

void MsgWnd::SetPos(int x_, int y_) {
  text_x = x_;
  text_y = y_;
  frame_x = x_ - 24;
  frame_y = y_ - 14;
  caret_x = 0;
  caret_y = 0;
}

// x_ and y_ count from the frame's corner. The range is cut to the request, the image and the
// screen at once: with frame_x at -10, a copy from column 0 starts at image column 10, which is
// screen column 0.
void MsgWnd::CopyBox(Copy direction, const PixelView& view, uint8_t* image, int x_, int y_, int w,
                     int h) const {
  if (view.pixels == nullptr || image == nullptr) return;
  const int left = std::max({x_, 0, -frame_x});
  const int right = std::min({x_ + w, kWidth, kScreenW - frame_x});
  if (right <= left) return;
  for (int r = std::max({y_, 0, -frame_y}); r < std::min({y_ + h, kHeight, kScreenH - frame_y});
       ++r) {
    uint8_t* screen = view.Row(frame_y + r) + frame_x + left;
    uint8_t* box = image + r * kWidth + left;
    if (direction == Copy::ToImage) {
      std::memcpy(box, screen, right - left);
    } else {
      std::memcpy(screen, box, right - left);
    }
  }
}

// The clean image has to be taken after the frame is drawn and before any glyph, as it later
// erases text. Assigning kOpen alone also drops a used first line, a pending clear and a timed
// wait.
void MsgWnd::OpenBox(const PixelView& view) {
  DrawFrame(view, frame_x, frame_y, kWidthUnits, kHeightUnits, 0);
  SaveBox(view, clean_, 0, 0, kWidth, kHeight);
  status = kOpen;
  caret_x = 0;
  caret_y = 0;
  wait_counter = 0;
}

// At the default position the area starts at box row 12 and is 80 rows high; a used first line
// moves it to row 32 and leaves 60.
void MsgWnd::ClearTextArea(const PixelView& view) {
  const int left = text_x - 16 - frame_x;
  int top = text_y - 2 - frame_y;
  int height = kAreaHeight;
  if (status & kFirstLineUsed) {
    top += kFirstLineHeight;
    height -= kFirstLineHeight;
  }
  RestoreBox(view, clean_, left, top, kAreaWidth, height);
  status &= static_cast<uint16_t>(~kClearPending);
}

void MsgWnd::Present(const PixelView& view) {
  RestoreBox(view, composed_, 0, 0, kWidth, kHeight);
}

void MsgWnd::DrawWaitCursor(const PixelView& view, int caret_row, int phase) {
  const int mark_x = text_x + kWaitMarkX;
  const int mark_y = text_y + caret_row;
  RestoreBox(view, clean_, mark_x - frame_x, mark_y - frame_y, kWaitMarkSide, kWaitMarkSide);
  DrawSheetIcon(view, mark_x, mark_y, kWaitMark + phase);
}

const uint8_t* MsgWnd::Render(const PixelView& view, const uint8_t* text, uint16_t keys,
                              bool fast) {
  if (!(status & kOpen)) OpenBox(view);
  status &= 0x00FF;
  if (text == nullptr) {
    status |= kEnd;
    return text;
  }
  const bool skip = (keys & kInputCancel) != 0;
  const uint8_t* p = text;
  for (;;) {
    // One glyph or one stop per call, unless the rest of the page is wanted at once.
    if (!skip && !fast) {
      // A glyph sets kGlyphDrawn and so ends the call, while colour, font and plain newline codes
      // set no high bit and are worked through in the same call.
      if (status & kHighBits) break;
    } else if (status & (kEnd | kStopped)) {
      break;
    }
    const uint8_t c = *p;
    if (c >= 0x20) {
      // The finished page stays readable until something new is drawn: the clear is put off to the
      // next glyph or to a code from 4 to 9.
      if (status & kClearPending) ClearTextArea(view);
      status |= kGlyphDrawn;
      if (!IsBlank(p)) status |= kVisible;
      const Pen pen = ScreenPen(view, text_x + caret_x, text_y + caret_y);
      caret_x += text_renderer.DrawChar(pen, &p).x - pen.x;
      ++p;
    } else {
      if (c >= 4 && c <= 9 && (status & kClearPending)) ClearTextArea(view);
      // p moves behind the code first, because PageWait steps it back by one to meet the same code
      // again in the next call.
      ++p;
      ApplyCode(view, c, &p, keys);
    }
  }
  SaveBox(view, composed_, 0, 0, kWidth, kHeight);
  return p;
}

void MsgWnd::ApplyCode(const PixelView& view, uint8_t code, const uint8_t** position,
                       uint16_t keys) {
  switch (code) {
    case 0:
      status |= kEnd;
      break;
    case 1:
      caret_x = 0;
      // With a line height of 20, rows 0, 20, 40 and 60 are used. A newline at 60 waits and leaves
      // caret_y alone, so the repeated code arrives here again.
      if (caret_y >= kLastLineTop) {
        PageWait(view, position, keys);
      } else {
        caret_y += kGlyphMetrics[text_renderer.GetFontSize()].line_height;
      }
      break;
    case 2:
      PageWait(view, position, keys);
      break;
    case 3:
      caret_x = 0;
      caret_y = PageTop();
      status |= kClearPending;
      break;
    case 4:
      if (!(status & kOpen)) OpenBox(view);
      RestoreBox(view, clean_, 0, 0, kWidth, kHeight);
      status &= static_cast<uint16_t>(~kClearPending);
      caret_x = 0;
      caret_y = 0;
      break;
    case 5:
      break;
    case 6:
    case 7:
    case 8:
    case 9:
      DrawInserted(view, code);
      break;
    case 10:
    case 11:
    case 12:
      SetFontSize(code - 10u);
      break;
    case 13:
      // The call stops here but the timer is not awaited: the text goes on in the next call, and
      // the next page wait runs on this timer instead of on a key.
      StartTimerF(kTimedWaitTicks);
      status |= kTimedWait | kStopped;
      break;
    case 14:
      SetFontSize(3);
      break;
    default:
      // Codes 15 to 31 end up here and are passed on as colour numbers.
      text_renderer.SetColor(code);
      break;
  }
}

void MsgWnd::TurnPage() {
  caret_x = 0;
  caret_y = PageTop();
  status |= kClearPending;
}

// Entered again by each Render while the wait lasts. A wait already timed ignores the keys;
// otherwise the key mode decides between a key and a new timer of 180 ticks.
void MsgWnd::PageWait(const PixelView& view, const uint8_t** position, uint16_t keys) {
  const auto stay = [&] {
    wait_counter = (wait_counter + 1) % kWaitPhases;
    --*position;
    status |= kStopped;
  };
  if (!(status & kTimedWait) && !KeyMode()) {
    StartTimerF(kAutoPageTicks);
    status |= kTimedWait;
  }
  if (status & kTimedWait) {
    if (!TimerFExpired()) {
      stay();
      return;
    }
    status &= static_cast<uint16_t>(~kTimedWait);
    TurnPage();
    status |= kStopped;
    return;
  }
  // Keys count if this call has done nothing yet. A cancel that rushed through the page therefore
  // stops at its end with the mark, and the page turns in a later call.
  if ((keys & kPageKeys) && !(status & kHighBits)) {
    TurnPage();
    status |= kVisible | kStopped;
    return;
  }
  // A wait_counter of 13 gives phase 3, which is icon 115.
  DrawWaitCursor(view, caret_y, wait_counter / 4);
  stay();
}

void MsgWnd::DrawInserted(const PixelView& view, uint8_t code) {
  status |= kGlyphDrawn | kVisible;
  const Pen pen = ScreenPen(view, text_x + caret_x, text_y + caret_y);
  if (code == 6) {
    caret_x +=
        text_renderer.DrawText(pen, Hooks.item_name(CurrentState.U32(GameState::kLastItem))).x -
        pen.x;
    return;
  }
  // An amount of at most five digits, then the currency's name for codes 7 and 8.
  std::string format = "%w";
  if (code == 7) format += GoldName.c_str();
  if (code == 8) format += RName.c_str();
  const TextArg amount = CurrentState.U32(code == 8 ? GameState::kLastR : GameState::kLastGold);
  uint8_t packed[64];
  const PackedText text =
      PackText(packed, sizeof packed, reinterpret_cast<const uint8_t*>(format.c_str()), &amount, 1);
  caret_x += text_renderer.DrawText(pen, text).x - pen.x;
}

void MsgWnd::TypesetAll(const PixelView& view, const uint8_t* text) {
  if (!(status & kOpen)) OpenBox(view);
  if (status & kClearPending) {
    // Unlike ClearTextArea, this wipes the old first line too.
    RestoreBox(view, clean_, 0, 0, kWidth, kHeight);
    status &= static_cast<uint16_t>(~kClearPending);
  }
  // Whole characters only: a two-byte character that does not fit ends the line.
  size_t n = 0;
  // The longest line fills the 48 bytes exactly: colour at 0, 45 text bytes, plain colour at 46,
  // zero at 47. With 44 text bytes stored, a two-byte character would make 46 and is left out.
  line_buffer[n++] = kFirstLineColour;
  for (const uint8_t* p = text; p != nullptr && *p != 0;) {
    const size_t length = IsSjisLeadByte(*p) ? 2 : 1;
    if ((length == 2 && p[1] == 0) || n - 1 + length > kFirstLineText) break;
    std::memcpy(&line_buffer[n], p, length);
    n += length;
    p += length;
  }
  line_buffer[n++] = kPlainColour;
  line_buffer[n] = 0;
  status |= kFirstLineUsed;
  // A speaker's line is drawn as it is: a percent sign in it is a character, not an escape.
  text_renderer.DrawPlainText(ScreenPen(view, text_x, text_y), line_buffer.data());
  caret_x = 0;
  caret_y = kFirstLineHeight;
  SaveBox(view, composed_, 0, 0, kWidth, kHeight);
}

const uint8_t* MsgWnd::TypesetLine(const PixelView& view, const uint8_t* text) {
  TypesetAll(view, text);
  if (text == nullptr) return nullptr;
  // Measured on the whole text, so whatever the 45-byte limit cut off is skipped as well.
  return text + std::strlen(reinterpret_cast<const char*>(text)) + 1;
}

void MsgWnd::AnimationFrame(int top, int width_units_, int height_units_) {
  RenderScene();
  DrawWindows();
  LockSurface(1);
  DrawFrame(LockedView(), frame_x, top, width_units_, height_units_, 0);
  UnlockSurface();
  WaitBSkippable();
  PresentAndStartWaitB(0);
}

void MsgWnd::OpenAnim() {
  if (status & kOpen) return;
  for (int k = 1; k <= 8; ++k) {
    // Multiplying before dividing gives sizes from 6 x 2 units at k = 1 to the full 52 x 20 at k =
    // 8. kOpen stays clear, so the next Render or TypesetAll still opens the box.
    AnimationFrame(frame_y, kWidthUnits * k / 8, kHeightUnits * k / 8);
  }
  caret_x = 0;
  caret_y = 0;
  wait_counter = 0;
}

void MsgWnd::CloseAnim() {
  for (int k = 0; k < 4; ++k) {
    AnimationFrame(frame_y + 5 * k, kWidthUnits, kHeightUnits - 5 * k);
  }
}

}  // namespace zr3
