#include "field/script/script_messages.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "engine/display.h"
#include "engine/loaders.h"
#include "engine/mouse.h"
#include "engine/ui/font.h"
#include "engine/ui/message_loops.h"
#include "engine/ui/message_window.h"
#include "engine/ui/pointer.h"
#include "engine/ui/text_renderer.h"
#include "engine/ui/window_list.h"
#include "field/menus/choice_windows.h"
#include "field/script/script_operands.h"
#include "field/view/display_list.h"
#include "rules/character_names.h"
#include "state/game_state.h"
#include "state/little_endian.h"

namespace zr3 {

SelectMenu ChoiceMenu;
ScrollMenu ChoiceListMenu;

namespace {

// Zeros behind a copied text: a reader that takes a trail byte after the terminator still stops.
constexpr size_t kTextPadding = 4;

// The map's speaker names: the header field that holds the list's offset; speakers below 6 all
// use the first text, speaker n from 6 on the text n + 1.
constexpr size_t kSpeakerListField = 0x1E;
constexpr uint8_t kFirstOwnSpeaker = 6;

// The message window's text origin in units of 16 pixels from (2, 1); 255 keeps the usual place.
constexpr uint8_t kUsualPlace = 255;
constexpr int kUsualTextX = 120;
constexpr int kUsualTextY = 38;

// The yes/no question's place.
constexpr int kYesNoX = 64;
constexpr int kYesNoY = 140;

// The choice list: 0x01 starts the next text, 0x00 ends the list.
constexpr uint8_t kNextChoice = 0x01;
constexpr int kChoiceMenuY = 32;
constexpr int kChoiceListRows = 8;

std::array<std::array<uint8_t, kChoiceTextRoom>, kChoiceListTexts> ChoiceTexts{};
std::array<PackedText, kChoiceListTexts + 1> ChoiceItems{};

// The pointer's position and shape while a prompt runs; the pointer is shown when the mouse is
// in use, and both are put back afterwards.
class PromptPointer {
 public:
  PromptPointer() : position_(GetMousePos()), shape_(GetCursorShape()) {
    if (PointerInUse) ShowMouseCursor();
  }
  ~PromptPointer() {
    SetMousePos(position_.x, position_.y);
    SetCursorShape(shape_);
  }
  PromptPointer(const PromptPointer&) = delete;
  PromptPointer& operator=(const PromptPointer&) = delete;

 private:
  platform::Point position_;
  int32_t shape_;
};

std::vector<uint8_t> PaddedCopy(std::span<const uint8_t> text) {
  std::vector<uint8_t> copy(text.begin(), text.end());
  copy.resize(text.size() + kTextPadding, 0);
  return copy;
}

// Shows the inline text at pc (size bytes with its terminator) from a padded copy, so that no
// reader passes the block, and goes on where the reader stopped. A text whose terminator lies
// past the block ends the run.
void ShowInlineText(ScriptContext& ctx, size_t size, const uint8_t* (*show)(const uint8_t*)) {
  const std::span<const uint8_t> rest = ScrRest(ctx);
  if (size > rest.size()) StopScript(ScriptFault::OutsideBlock, ctx);
  const std::vector<uint8_t> copy = PaddedCopy(rest.first(size));
  const uint8_t* after = show(copy.data());
  size_t used = size;
  if (after != nullptr && after >= copy.data()) {
    used = std::min(static_cast<size_t>(after - copy.data()), size);
  }
  ScrSkip(ctx, used);
}

void ShowSpeaker(std::span<const uint8_t> name) {
  const std::vector<uint8_t> copy = PaddedCopy(name);
  ShowMessageNow(copy.data());
}

// Text n of the map block's speaker list with its terminator; nothing when the list or the text
// runs past the block.
std::optional<std::span<const uint8_t>> SpeakerName(uint8_t n) {
  const std::span<const uint8_t> block = MapScriptBuffer();
  if (block.size() < kSpeakerListField + 2) return std::nullopt;
  size_t at = LoadLe16(block.data() + kSpeakerListField);
  const size_t index = n < kFirstOwnSpeaker ? 0 : size_t{n} + 1;
  for (size_t i = 0; at < block.size(); ++i) {
    const auto begin = block.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = std::find(begin, block.end(), uint8_t{0});
    if (end == block.end()) break;
    const size_t size = static_cast<size_t>(end - begin) + 1;
    if (i == index) return block.subspan(at, size);
    at += size;
  }
  return std::nullopt;
}

int TextOrigin(uint8_t v, int units_from, int usual) {
  return v == kUsualPlace ? usual : (v + units_from) * 16;
}

// The bytes of text that fit in room without splitting a character.
size_t FittingLength(std::span<const uint8_t> text, size_t room) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t n = IsSjisLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
    if (i + n > room) break;
    i += n;
  }
  return i;
}

// Reads the choice list at pc into the slots, at most limit texts each cut to 99 bytes; the list
// is passed over to its end all the same. The slot after the last text is empty. Returns the
// number of texts kept.
int ReadChoiceList(ScriptContext& ctx, int limit) {
  int kept = 0;
  for (;;) {
    const uint32_t start = ctx.pc;
    ScrReadByte(ctx);  // the first byte is text whatever it is
    uint8_t separator = ScrReadByte(ctx);
    while (separator > kNextChoice) separator = ScrReadByte(ctx);
    if (kept < limit) {
      const std::span<const uint8_t> text = ctx.block.subspan(start, ctx.pc - 1 - start);
      std::array<uint8_t, kChoiceTextRoom>& slot = ChoiceTexts[static_cast<size_t>(kept)];
      const size_t length = FittingLength(text, kChoiceTextRoom - 1);
      std::copy_n(text.begin(), length, slot.begin());
      slot[length] = 0;
      ChoiceItems[static_cast<size_t>(kept)] = PackedText(slot.data());
      ++kept;
    }
    if (separator != kNextChoice) break;
  }
  ChoiceItems[static_cast<size_t>(kept)] = PackedText();
  return kept;
}

// Both menus are centred on 68 text columns from x = 32, w - 2 columns wide.
int ChoiceMenuX(uint8_t w) {
  return 32 + 8 * ((68 - (w - 2)) / 2);
}

// Runs a choice menu; result 1, and the byte variable (a byte of the event flags) := the chosen
// index + 1, or 0 on cancel.
void RunChoiceMenu(SelectMenu& menu, const MenuDesc& desc, uint8_t variable) {
  ResetDispWork();
  const PromptPointer pointer;
  menu.Setup(desc);
  menu.SetFont(&GothicFont);
  const int choice = RunWindow(&menu, 1, 1, 0);
  CloseWindow(&menu);
  menu.RestorePointer();
  Present();
  CurrentState.SetU8(GameState::kEventFlags + variable,
                     static_cast<uint8_t>(choice >= 0 ? choice + 1 : 0));
  ScriptResult = 1;
}

}  // namespace

void ScrOpMessage(ScriptContext& ctx) {
  ShowInlineText(ctx, MessageTextSize(ScrRest(ctx)), RunMessage);
}

void ScrOpCloseMessageKey(ScriptContext&) {
  WaitKeyAndCloseMessage();
  ScriptResult = 1;
}

void ScrOpWaitKey(ScriptContext&) {
  WaitMessageKey();
}

// The list belongs to the map's block also while an external script runs.
void ScrOpMapSpeaker(ScriptContext& ctx) {
  const std::optional<std::span<const uint8_t>> name = SpeakerName(ScrReadByte(ctx));
  if (!name) {
    ReportScriptFault(ScriptFault::OutsideBlock, ctx);
    return;
  }
  ShowSpeaker(*name);
}

// A number past the character-name table shows no name.
void ScrOpCharSpeaker(ScriptContext& ctx) {
  const uint8_t n = ScrReadByte(ctx);
  if (n >= kCharacterCount) return;
  const char* name = GetCharacterName(n);
  const auto* bytes = reinterpret_cast<const uint8_t*>(name);
  ShowSpeaker({bytes, std::char_traits<char>::length(name) + 1});
}

void ScrOpMessageLine(ScriptContext& ctx) {
  ShowInlineText(ctx, LineTextSize(ScrRest(ctx)), ShowMessageLineNow);
}

void ScrOpYesNo(ScriptContext& ctx) {
  const bool yes_first = ScrReadByte(ctx) == 0;
  const PromptPointer pointer;
  ctx.value = AskYesNo(kYesNoX, kYesNoY, yes_first, true) ? 1 : 0;
}

void ScrOpCloseMessage(ScriptContext&) {
  CloseMessage();
  ScriptResult = 1;
}

void ScrOpClearMessage(ScriptContext&) {
  ClearMessageWithChime();
}

void ScrOpMessagePos(ScriptContext& ctx) {
  const uint8_t x = ScrReadByte(ctx);
  const uint8_t y = ScrReadByte(ctx);
  MessageWindow.SetPos(TextOrigin(x, 2, kUsualTextX), TextOrigin(y, 1, kUsualTextY));
  MessageWindow.ClearStatus();
}

void ScrOpCaption(ScriptContext& ctx) {
  ShowInlineText(ctx, CaptionTextSize(ScrRest(ctx)), ShowCaptionScroll);
}

void ScrOpChoice(ScriptContext& ctx) {
  const uint8_t variable = ScrReadByte(ctx);
  const uint8_t w = ScrReadByte(ctx);
  const uint8_t rows = ScrReadByte(ctx);
  const uint8_t cursor = ScrReadByte(ctx);
  ReadChoiceList(ctx, kChoiceMenuTexts);
  RunChoiceMenu(ChoiceMenu,
                {.x = ChoiceMenuX(w),
                 .y = kChoiceMenuY,
                 .rows = rows,
                 .columns = w - 2,
                 .cursor_row = cursor,
                 .texts = ChoiceItems.data()},
                variable);
}

// A count beyond the texts given is cut to them.
void ScrOpChoiceList(ScriptContext& ctx) {
  const uint8_t variable = ScrReadByte(ctx);
  const uint8_t w = ScrReadByte(ctx);
  const uint8_t count = ScrReadByte(ctx);
  ScrReadByte(ctx);  // not read by the menu
  const int items = std::min(int{count}, ReadChoiceList(ctx, kChoiceListTexts));
  RunChoiceMenu(ChoiceListMenu,
                {.x = ChoiceMenuX(w),
                 .y = kChoiceMenuY,
                 .rows = std::min(items, kChoiceListRows),
                 .columns = w - 2,
                 .item_count = items,
                 .texts = ChoiceItems.data()},
                variable);
}

}  // namespace zr3
