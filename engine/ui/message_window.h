// The message window: a 448 x 104 framed box that typesets a message one glyph per call, with
// the message control codes, the key-wait mark, and two images of itself (the box as last
// typeset, and the empty box as first blended over the scene) so that it can be put back over a
// changing scene every frame.
#pragma once

#include <array>
#include <cstdint>

#include "engine/memblock.h"
#include "engine/ui/window.h"

namespace zr3 {

class SjisLiteral;

// The names that message codes 7 and 8 put after an amount.
extern const SjisLiteral GoldName;
extern const SjisLiteral RName;

class MsgWnd : public Window {
 public:
  static constexpr int kWidth = 448;
  static constexpr int kHeight = 104;
  static constexpr int kWidthUnits = 52;
  static constexpr int kHeightUnits = 20;
  static constexpr size_t kLineBytes = 48;

  // Status bits; the high byte is cleared at the start of every Render.
  static constexpr uint16_t kOpen = 0x0001;
  static constexpr uint16_t kFirstLineUsed = 0x0002;
  static constexpr uint16_t kClearPending = 0x0008;
  static constexpr uint16_t kTimedWait = 0x0010;
  static constexpr uint16_t kGlyphDrawn = 0x1000;
  static constexpr uint16_t kStopped = 0x2000;
  static constexpr uint16_t kVisible = 0x4000;
  static constexpr uint16_t kEnd = 0x8000;

  MsgWnd() = default;
  ~MsgWnd() override { Destroy(); }

  // Allocates the two images and puts the box at its place near the top of the screen; false
  // as soon as an image cannot be allocated.
  bool Create();
  void Destroy();
  // Text origin (x, y), the frame 24 pixels left of and 14 above it, caret (0, 0).
  void SetPos(int x, int y);

  // Typesets from text: one glyph per call, or, with cancel in keys or fast set, up to the next
  // wait or the end. Returns where it stopped (behind the end code at the end).
  const uint8_t* Render(const PixelView& view, const uint8_t* text, uint16_t keys, bool fast);
  // The immediate first line (a speaker's name), in colour 244; pages then start on the second
  // line. TypesetLine returns the byte behind the text's terminator.
  void TypesetAll(const PixelView& view, const uint8_t* text);
  const uint8_t* TypesetLine(const PixelView& view, const uint8_t* text);

  // The box grows from its top-left corner over eight presented frames (only while it is not
  // open), or shrinks downward over four.
  void OpenAnim();
  void CloseAnim();

  // Copies the box as last typeset to the frame position.
  void Present(const PixelView& view);
  void Draw(const PixelView& view) override { Present(view); }
  // The key-wait mark of phase 0..7 at the caret row, over the empty box.
  void DrawWaitCursor(const PixelView& view, int caret_row, int phase);

  // Negative once the end is reached.
  int16_t GetStatus() const { return static_cast<int16_t>(status); }
  // The next message opens the box anew.
  void ClearStatus() { status = 0; }
  void ResetKanaMode() { text_renderer.SetKanaMode(0); }
  void SetFontSize(uint32_t size) { text_renderer.SetFontSize(size); }

  const uint8_t* ComposedImage() const { return composed_; }
  const uint8_t* CleanImage() const { return clean_; }

  int32_t frame_x = 96;
  int32_t frame_y = 24;
  int32_t text_x = 120;
  int32_t text_y = 38;
  int32_t caret_x = 0;
  int32_t caret_y = 0;
  uint16_t status = 0;
  int32_t wait_counter = 0;  // 0..31 frames spent at a key wait; the mark's phase is / 4
  std::array<uint8_t, kLineBytes> line_buffer{};

 private:
  // Draws the frame and takes the empty box over the scene behind it.
  void OpenBox(const PixelView& view);
  // The page area back to empty (its lower part only while the first line is used).
  void ClearTextArea(const PixelView& view);
  void ApplyCode(const PixelView& view, uint8_t code, const uint8_t** position, uint16_t keys);
  void PageWait(const PixelView& view, const uint8_t** position, uint16_t keys);
  void TurnPage();
  // Codes 6 to 9: a name or an amount at the caret.
  void DrawInserted(const PixelView& view, uint8_t code);
  int32_t PageTop() const { return (status & kFirstLineUsed) ? 20 : 0; }
  // One frame of the opening or closing animation: the scene, the windows, the frame.
  void AnimationFrame(int top, int width_units, int height_units);

  // Copies the rectangle (x, y, w, h) of the box from the screen into a box image, or back,
  // clipped to both.
  enum class Copy { ToImage, ToScreen };
  void CopyBox(Copy direction, const PixelView& view, uint8_t* image, int x, int y, int w,
               int h) const;
  void SaveBox(const PixelView& view, uint8_t* image, int x, int y, int w, int h) const {
    CopyBox(Copy::ToImage, view, image, x, y, w, h);
  }
  void RestoreBox(const PixelView& view, uint8_t* image, int x, int y, int w, int h) const {
    CopyBox(Copy::ToScreen, view, image, x, y, w, h);
  }

  MemBlock composed_block_;
  MemBlock clean_block_;
  uint8_t* composed_ = nullptr;
  uint8_t* clean_ = nullptr;
};

// The window every event script speaks through.
extern MsgWnd MessageWindow;

}  // namespace zr3
