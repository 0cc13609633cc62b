#include "sound/settings_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/font.h"
#include "engine/ui/list_menus.h"
#include "engine/ui/select_menu.h"
#include "engine/ui/sjis.h"
#include "engine/ui/text_renderer.h"
#include "engine/ui/window_list.h"
#include "sound/bgm.h"
#include "sound/sound_effects.h"

namespace zr3 {

namespace {

// Where a menu opens: from the title's settings screen, or from the camp menu's system entries.
struct Place {
  int32_t x;
  int32_t y;
};
Place PlaceFor(bool from_system_menu, Place title, Place system) {
  return from_system_menu ? system : title;
}

// A null text after the entries ends each list.
template <size_t N>
std::array<PackedText, N + 1> TextsOf(const SjisLiteral (&literals)[N]) {
  std::array<PackedText, N + 1> texts{};
  for (size_t i = 0; i < N; ++i) texts[i] = PackedText(literals[i]);
  return texts;
}

// Lays the menu out in GothicFont and runs it as an auto-close window: the choice, or
// kMenuCancelled.
int RunSubMenu(SelectMenu& menu, const MenuDesc& desc, bool allow_cancel = true) {
  menu.Setup(desc);
  menu.SetFont(&GothicFont);
  return RunWindow(&menu, allow_cancel ? 1 : 0, 1, 0);
}

// The two-entry switches of sound effects and joystick: " 使用する" (needs the device) and
// "使用しない"; the cursor starts on the present state. The new state, or nothing on cancel.
const SjisLiteral kUseTexts[] = {SjisLiteral(" 使用する"), SjisLiteral("使用しない")};
SelectMenu SwitchMenu;
std::array<PackedText, 3> UseTexts;
std::array<int32_t, 2> UseEnabled;

void RunSwitchMenu(uint32_t& setting, uint8_t device_works) {
  UseTexts = TextsOf(kUseTexts);
  UseEnabled = {device_works, 1};
  const int choice = RunSubMenu(SwitchMenu, {.x = 424,
                                             .y = 280,
                                             .rows = 2,
                                             .columns = 10,
                                             .cursor_row = setting == 0 ? 1 : 0,
                                             .texts = UseTexts.data(),
                                             .enabled = UseEnabled.data()});
  if (choice >= 0) setting = choice == 0 ? 1 : 0;
}

// The music modes 0 to 5.
const SjisLiteral kBgmModeTexts[] = {SjisLiteral("Ｏ Ｆ Ｆ"), SjisLiteral("ＷＡＶＥ"),
                                     SjisLiteral("ＭＩＤＩ"), SjisLiteral("BGM MIDIStream"),
                                     SjisLiteral("BGM CDDA"), SjisLiteral("BGM ADPCM")};
constexpr int32_t kBgmModes = 6;
constexpr int32_t kBgmModeRows = 3;
// Wide enough for "BGM MIDIStream" (the list's own width of 8 let it run past the border).
constexpr int32_t kBgmModeColumns = 14;
ScrollMenu BgmMenu;
std::array<PackedText, kBgmModes + 1> BgmModeTexts;
std::array<int32_t, kBgmModes> BgmModeEnabled;

const SjisLiteral kVolumeTexts[] = {SjisLiteral("WAVE BGM"), SjisLiteral("効 果 音")};
SelectMenu VolumeChoice;
std::array<PackedText, 3> VolumeTexts;
std::array<int32_t, 2> VolumeEnabled;

// The slider lines of kinds 0 to 2: the name in eight columns, the nine cells over the four
// full-width blanks behind it, and the level digit between the marks.
const SjisLiteral kSliderTexts[] = {SjisLiteral("WAVE BGM　　　　< >"),
                                    SjisLiteral("CDDA BGM　　　　< >"),
                                    SjisLiteral("効 果 音　　　　< >")};
constexpr int32_t kSliderKinds = 3;
constexpr int32_t kLevelDigitOffset = 17;
// The gauge's column counts from the frame's inner edge, where column 1 holds the text's first
// byte: the first blank, byte 8, is column 9. Nine cells of 7 pixels fill its 64.
constexpr int32_t kFirstCellColumn = 9;
constexpr int32_t kCellWidth = 7;
constexpr int32_t kCellHeight = 16;
SliderMenu VolumeSlider;
std::array<uint8_t, 32> SliderLine;
std::array<PackedText, 2> SliderTexts;

// The cells take the system's text colours, which every palette a menu is drawn under carries: a
// bar in the shades of the default text's rows when filled, in the darkest shade of text colour
// 243 when empty; palette index 16 (transparent) around it, so that the cells stand apart and
// clear of the name and the marks.
constexpr uint8_t kTransparent = 16;
constexpr uint32_t kTextColour = 245;
constexpr uint8_t kEmptyShade = 214;
constexpr int32_t kBarTop = 3, kBarBottom = 12, kBarLeft = 1, kBarRight = 5;
using CellImage = std::array<uint8_t, kCellWidth * kCellHeight>;
CellImage CellOf(bool filled) {
  CellImage image{};
  for (int32_t r = 0; r < kCellHeight; ++r) {
    const uint8_t shade = filled ? GradientColour(kTextColour, r) : kEmptyShade;
    for (int32_t c = 0; c < kCellWidth; ++c) {
      const bool bar = r >= kBarTop && r <= kBarBottom && c >= kBarLeft && c <= kBarRight;
      image[static_cast<size_t>(r * kCellWidth + c)] = bar ? shade : kTransparent;
    }
  }
  return image;
}
const CellImage kFilledCell = CellOf(true);
const CellImage kEmptyCell = CellOf(false);

uint32_t& VolumeSetting(int kind) {
  if (kind == 0) return Settings.BgmVolume;
  if (kind == 1) return Settings.BgmVolumeCD;
  return Settings.SEVolume;
}

const SjisLiteral kPrecisionTexts[] = {SjisLiteral("標    準"), SjisLiteral("やや粗い"),
                                       SjisLiteral("粗    い")};
SelectMenu PrecisionMenu;
std::array<PackedText, 4> PrecisionTexts;

const SjisLiteral kFlipTexts[] = {SjisLiteral("自  動"), SjisLiteral("同  期")};
constexpr int kAutomatic = 0;
SelectMenu FlipMenu;
std::array<PackedText, 3> FlipTexts;

const SjisLiteral kSettingsTexts[] = {
    SjisLiteral("   Ｂ  Ｇ  Ｍ"), SjisLiteral("   効  果  音"), SjisLiteral(" ボ リ ュ ー ム"),
    SjisLiteral(" 描  画  精  度"), SjisLiteral("ジョイスティック")};
SelectMenu SettingsMenu;
std::array<PackedText, 6> SettingsTexts;

void OpenSettingsEntry(int choice) {
  switch (choice) {
    case 0:
      BgmModeMenu(false);
      break;
    case 1:
      SeSwitchMenu();
      break;
    case 2:
      VolumeMenu(false);
      break;
    case 3:
      DrawingPrecisionMenu(false);
      break;
    case 4:
      JoystickMenu();
      break;
    default:
      break;
  }
}

}  // namespace

void SettingsScreen() {
  SettingsTexts = TextsOf(kSettingsTexts);
  SettingsMenu.Setup({.x = 240, .y = 280, .rows = 5, .columns = 16, .texts = SettingsTexts.data()});
  SettingsMenu.SetFont(&GothicFont);
  for (;;) {
    const int choice = RunWindow(&SettingsMenu, 1, 0, 0);
    if (choice < 0) break;
    OpenSettingsEntry(choice);
    CloseAutoWindows();
  }
  CloseWindow(&SettingsMenu);
  SaveSettings();
}

void BgmModeMenu(bool from_system_menu) {
  BgmModeTexts = TextsOf(kBgmModeTexts);
  BgmModeEnabled = {1, SoundAvailable, MidiAvailable, MidiAvailable, 1, SoundAvailable};
  const auto current = static_cast<int32_t>(Settings.Bgm);
  // The cursor starts on the present mode, scrolled into view.
  const int32_t mode = std::clamp(current, 0, kBgmModes - 1);
  const int32_t top = std::min(mode, kBgmModes - kBgmModeRows);
  const Place at = PlaceFor(from_system_menu, {424, 280}, {312, 32});
  const int choice = RunSubMenu(BgmMenu, {.x = at.x,
                                          .y = at.y,
                                          .rows = kBgmModeRows,
                                          .columns = kBgmModeColumns,
                                          .item_count = kBgmModes,
                                          .cursor_row = mode - top,
                                          .scroll_top = top,
                                          .texts = BgmModeTexts.data(),
                                          .enabled = BgmModeEnabled.data()});
  if (choice < 0 || choice == current) return;
  const int32_t track = GetBgmNo();
  ReleaseBgm();
  Settings.Bgm = static_cast<uint32_t>(choice);
  InitBgm(choice);
  // -1: nothing was playing, and nothing starts.
  if (track >= 0) PlayBgm(track);
}

void SeSwitchMenu() {
  RunSwitchMenu(Settings.SE, SoundAvailable);
}

void JoystickMenu() {
  RunSwitchMenu(Settings.Joystick, JoystickAvailable);
}

void VolumeMenu(bool from_system_menu) {
  VolumeTexts = TextsOf(kVolumeTexts);
  VolumeEnabled = {SoundAvailable && Settings.Bgm == 1, SoundAvailable};
  const Place at = PlaceFor(from_system_menu, {424, 280}, {312, 32});
  VolumeChoice.Setup({.x = at.x,
                      .y = at.y,
                      .rows = 2,
                      .columns = 8,
                      .texts = VolumeTexts.data(),
                      .enabled = VolumeEnabled.data()});
  VolumeChoice.SetFont(&GothicFont);
  for (;;) {
    const int choice = RunWindow(&VolumeChoice, 1, 1, 0);
    if (choice < 0) break;
    VolumeSliders(choice == 0 ? 0 : 2, from_system_menu);
  }
}

void VolumeSliders(int kind, bool from_system_menu) {
  kind = std::clamp(kind, 0, kSliderKinds - 1);
  uint32_t& setting = VolumeSetting(kind);
  SliderTexts = {
      PackText(SliderLine.data(), SliderLine.size(), kSliderTexts[kind].bytes(), nullptr, 0),
      PackedText()};
  const Place at = PlaceFor(from_system_menu, {424, 372}, {312, 132});
  VolumeSlider.Setup({.x = at.x,
                      .y = at.y,
                      .rows = 1,
                      .columns = 20,
                      .cursor_row = std::clamp<int32_t>(static_cast<int32_t>(setting) - 1, 0,
                                                        SliderMenu::kSteps - 1),
                      .texts = SliderTexts.data()});
  VolumeSlider.SetFont(&GothicFont);
  VolumeSlider.SetLayout({.column = kFirstCellColumn,
                          .row = 0,
                          .cell_width = kCellWidth,
                          .cell_height = kCellHeight,
                          .digit_offset = kLevelDigitOffset,
                          .filled = kFilledCell.data(),
                          .empty = kEmptyCell.data()});
  VolumeSlider.level_text = std::span<uint8_t>(SliderLine);
  for (;;) {
    const int position = RunWindow(&VolumeSlider, 1, 1, 0);
    if (position < 0) break;
    const int32_t level = position + 1;
    setting = static_cast<uint32_t>(level);
    if (kind == 2) {
      SetSEVolumeLevel(level);
    } else {
      SetBgmVolume(level);
    }
  }
  CloseWindow(&VolumeSlider);
}

void DrawingPrecisionMenu(bool from_system_menu) {
  PrecisionTexts = TextsOf(kPrecisionTexts);
  const Place at = PlaceFor(from_system_menu, {424, 280}, {312, 32});
  const int frame = RunSubMenu(
      PrecisionMenu, {.x = at.x,
                      .y = at.y,
                      .rows = 3,
                      .columns = 8,
                      .cursor_row = static_cast<int32_t>(std::min<uint32_t>(Settings.Frame, 2)),
                      .texts = PrecisionTexts.data()});
  if (frame < 0) return;
  Settings.Frame = static_cast<uint32_t>(frame);
  FlipTexts = TextsOf(kFlipTexts);
  const Place second = PlaceFor(from_system_menu, {544, 280}, {440, 32});
  const int flip = RunSubMenu(FlipMenu,
                              {.x = second.x,
                               .y = second.y,
                               .rows = 2,
                               .columns = 6,
                               .cursor_row = Settings.Flip == 0 ? 1 : 0,
                               .texts = FlipTexts.data()},
                              false);
  Settings.Flip = flip == kAutomatic ? 1 : 0;
}

}  // namespace zr3
