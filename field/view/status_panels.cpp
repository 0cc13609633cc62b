#include "field/view/status_panels.h"

#include <cstdio>
#include <optional>
#include <span>
#include <utility>

#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/screen_picture.h"
#include "engine/ui/text_renderer.h"
#include "engine/work_areas.h"
#include "rules/character_names.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/game_state.h"

namespace zr3 {

std::array<uint32_t, kStatusPanels> PanelHighlight{};

namespace {

using GS = GameState;

constexpr uint32_t kBattleMode = 2;

// Where panel s stands: its text position and the first of its three icon places.
struct PanelPlace {
  int x;
  int y;
  int icon_x;
  int icon_y;
};
constexpr std::array<PanelPlace, kStatusPanels> kPanels{{{44, 375, 200, 390},
                                                         {400, 375, 556, 390},
                                                         {44, 410, 200, 425},
                                                         {400, 410, 556, 425},
                                                         {44, 445, 200, 460},
                                                         {400, 445, 556, 460}}};

// The panel area: 236 x 35 pixels from 20 left of and 2 above the text position.
constexpr int kAreaWidth = 236;
constexpr int kAreaHeight = 35;
constexpr int kAreaLeft = 20;
constexpr int kAreaTop = 2;
constexpr int kSecondLineX = 16;
constexpr int kSecondLineY = 16;

// Backgrounds: kind -1 is the screen picture at the panel's own place; kinds 0..11 are images
// of the menu picture, from column 0 of these rows.
constexpr int kPlainBackground = -1;
constexpr std::array<int, 12> kBackgroundRows = {5,   40,  75,  117, 152, 187,
                                                 229, 264, 299, 341, 376, 411};
constexpr std::array<int, kStatusPanels> kTargetedBackgrounds = {0, 3, 1, 4, 2, 5};
constexpr std::array<int, kStatusPanels> kCommandedBackgrounds = {6, 9, 7, 10, 8, 11};

// Labels and icons are chips of bank 640: chip 13824 + code.
constexpr int kPanelChipBase = 13824;
constexpr int kIconSize = 16;
constexpr uint8_t kNoIcon = 255;
struct Label {
  int dx;
  int dy;
  uint8_t code;
};
constexpr Label kLabels[] = {{116, 0, 216}, {132, 0, 217}, {-8, 16, 232},
                             {8, 16, 233},  {72, 16, 248}, {88, 16, 249}};

// Text colour codes.
constexpr uint8_t kColourNormal = 0x15;
constexpr uint8_t kColourWarning = 0x14;  // a poisoned member's name; HP below half
constexpr uint8_t kColourDanger = 0x17;   // HP below a quarter
constexpr uint8_t kColourDown = 0x11;     // HP 0
constexpr uint32_t kPoisoned = 0x01;

// The status icon is the first of these bits that is set.
constexpr std::pair<uint32_t, uint8_t> kStatusIcons[] = {
    {0x2000, 0xF4}, {0x04, 0xF3}, {0x08, 0xF2}, {0x01, 0xF1}, {0x02, 0xF0}};
// The stance icon by bits 0x18 of the tactics byte; both bits together name none.
constexpr uint8_t kStanceBits = 0x18;
constexpr int kStanceShift = 3;
constexpr std::array<uint8_t, 4> kStanceIcons = {0xF5, kNoIcon, 0xF6, kNoIcon};
// The action icon by action state 0..38; later states show none. The magic icon shows the
// icon of the current magic's class instead.
constexpr std::array<uint8_t, 39> kActionIcons = {
    0x86, 255, 255, 0x85, 0x88, 0x81, 0x87, 255,  255,  255,  255,  255,  255,
    255,  255, 255, 255,  255,  255,  255,  0x88, 0x88, 0x88, 0x88, 0x88, 255,
    255,  255, 255, 0x81, 0x81, 0x81, 0x81, 0x81, 0x87, 0x85, 0x80, 0x83, 0x87};
constexpr uint8_t kMagicIcon = 0x81;
constexpr uint8_t kMagicClassIcons = 0x80;

// What a panel shows of its record.
struct PanelSnapshot {
  uint8_t name_colour = kColourNormal;
  uint8_t hp_colour = kColourNormal;
  uint16_t character = 0;
  uint16_t level = 0;
  uint32_t hp = 0;
  uint32_t max_hp = 0;
  uint32_t mp = 0;
  uint32_t max_mp = 0;
};

// What each page of the back buffer shows of each panel; -1: unknown.
struct PanelCacheEntry {
  int32_t kind = -1;
  int64_t hp = -1;
  int32_t hp_colour = -1;
  int64_t mp = -1;
  int64_t icons = -1;
  int32_t name_colour = -1;
};
std::array<std::array<PanelCacheEntry, kStatusPanels>, 2> PanelCache;

bool PanelsShown() {
  return GameMode == 1 || GameMode == kBattleMode || GameMode == 6 || GameMode == 7;
}

int AreaLeft(int s) {
  return kPanels[s].x - kAreaLeft;
}
int AreaTop(int s) {
  return kPanels[s].y - kAreaTop;
}

int HighlightBackground(int s) {
  if (PanelHighlight[s] & kPanelTargeted) return kTargetedBackgrounds[s];
  if (PanelHighlight[s] & kPanelCommanded) return kCommandedBackgrounds[s];
  return kPlainBackground;
}

// The picture of background kind and the top-left corner of panel s's area inside it.
struct PanelBackground {
  std::span<const uint8_t> picture;
  int x;
  int y;
};
PanelBackground GetPanelBackground(int s, int kind) {
  if (kind < 0 || kind >= static_cast<int>(kBackgroundRows.size())) {
    return {SubAreaBytes(ScreenPicture, kScreenPictureBytes), AreaLeft(s), AreaTop(s)};
  }
  return {SubAreaBytes(MenuPicture, kMenuPictureBytes), 0, kBackgroundRows[kind]};
}

// The width x height part at (dx, dy) of panel s's area, from background kind.
void CopyBackground(int s, int kind, int dx, int dy, int width, int height) {
  const PanelBackground background = GetPanelBackground(s, kind);
  CopyPictureArea(background.picture, background.x + dx, background.y + dy, AreaLeft(s) + dx,
                  AreaTop(s) + dy, width, height);
}

void CopyWholeBackground(int s, int kind) {
  CopyBackground(s, kind, 0, 0, kAreaWidth, kAreaHeight);
}

void DrawPanelChip(int x, int y, uint8_t code) {
  if (Chip == nullptr) return;
  BlitTileRemap(x, y, kModeNormal, Chip + (kPanelChipBase + code) * kChipBytes, LockedView(),
                nullptr, 0);
}

uint8_t HpColour(uint32_t hp, uint32_t max_hp) {
  if (hp == 0) return kColourDown;
  if (hp < max_hp / 4) return kColourDanger;
  if (hp < max_hp / 2) return kColourWarning;
  return kColourNormal;
}

PanelSnapshot CopyPanelSnapshot(const BattleChar& r) {
  PanelSnapshot snap;
  snap.name_colour = (r.U32(BattleChar::kStatus) & kPoisoned) ? kColourWarning : kColourNormal;
  snap.character = r.U16(BattleChar::kNameIndex);
  snap.level = r.U16(BattleChar::kLevel);
  snap.hp = r.U32(BattleChar::kHp);
  snap.max_hp = r.U32(BattleChar::kMaxHp);
  snap.mp = r.U32(BattleChar::kMp);
  snap.max_mp = r.U32(BattleChar::kMaxMp);
  snap.hp_colour = HpColour(snap.hp, snap.max_hp);
  return snap;
}

void DrawPanelLine(int x, int y, const char* text) {
  ScreenText.DrawPlainText(LockedPen(x, y), reinterpret_cast<const uint8_t*>(text));
}

// The values print as the signed numbers they were stored as.
void DrawPanelText(const PanelPlace& place, const PanelSnapshot& snap) {
  char line[64];
  std::snprintf(line, sizeof line, "%c%-14s%c   %2d", snap.name_colour,
                GetCharacterName(snap.character), kColourNormal, snap.level);
  DrawPanelLine(place.x, place.y, line);
  std::snprintf(line, sizeof line, "%c%3d%c/%3d   %3d/%3d", snap.hp_colour,
                static_cast<int32_t>(snap.hp), kColourNormal, static_cast<int32_t>(snap.max_hp),
                static_cast<int32_t>(snap.mp), static_cast<int32_t>(snap.max_mp));
  DrawPanelLine(place.x + kSecondLineX, place.y + kSecondLineY, line);
}

void DrawPanelLabels(const PanelPlace& place) {
  for (const Label& label : kLabels)
    DrawPanelChip(place.x + label.dx, place.y + label.dy, label.code);
}

uint8_t StatusIcon(const BattleChar& r) {
  const uint32_t status = r.U32(BattleChar::kStatus);
  for (const auto& [bit, icon] : kStatusIcons) {
    if (status & bit) return icon;
  }
  return kNoIcon;
}

uint8_t StanceIcon(const BattleChar& r) {
  return kStanceIcons[(r.U8(BattleChar::kTactics) & kStanceBits) >> kStanceShift];
}

uint8_t ActionIcon(const BattleChar& r) {
  const uint8_t state = r.U8(BattleChar::kState);
  if (state >= kActionIcons.size()) return kNoIcon;
  const uint8_t icon = kActionIcons[state];
  if (icon != kMagicIcon) return icon;
  const int32_t magic_class = GetMagicData(r.U16(BattleChar::kMove)).category;
  return static_cast<uint8_t>(kMagicClassIcons + magic_class);
}

void DrawFieldStatusIcon(const BattleChar& r, int s) {
  const uint8_t icon = StatusIcon(r);
  if (icon != kNoIcon) DrawPanelChip(kPanels[s].icon_x + 2 * kIconSize, kPanels[s].icon_y, icon);
}

// Action, stance and status, each drawn or put back from the background; nothing when the page
// shows them already.
void DrawStatusIcons(const BattleChar& r, int s, int kind, PanelCacheEntry& cache) {
  const uint8_t icons[] = {ActionIcon(r), StanceIcon(r), StatusIcon(r)};
  const int64_t packed = icons[2] << 16 | icons[1] << 8 | icons[0];
  if (cache.icons == packed) return;
  cache.icons = packed;
  const PanelPlace& place = kPanels[s];
  for (int k = 0; k < 3; ++k) {
    const int x = place.icon_x + k * kIconSize;
    if (icons[k] != kNoIcon) {
      DrawPanelChip(x, place.icon_y, icons[k]);
    } else {
      CopyBackground(s, kind, x - AreaLeft(s), place.icon_y - AreaTop(s), kIconSize, kIconSize);
    }
  }
}

// The record that panel s shows outside battle; none for an empty slot or a member id outside
// the records.
std::optional<BattleChar> PanelRecord(int s) {
  const int32_t member = CurrentState.I32(GS::PartySlot(s));
  if (member == -1) return std::nullopt;
  if (GameMode == kBattleMode) return BattleChars[s];
  if (member < 0 || member >= static_cast<int32_t>(GS::kMemberCount)) return std::nullopt;
  return CurrentState.MemberRecord(static_cast<size_t>(member));
}

bool Absent(const BattleChar& r) {
  return (r.U16(BattleChar::kIdWord) & BattleChar::kAbsent) != 0;
}

void DrawWholePanel(int s) {
  CopyWholeBackground(s, kPlainBackground);
  const std::optional<BattleChar> record = PanelRecord(s);
  if (!record || Absent(*record)) return;
  DrawPanelText(kPanels[s], CopyPanelSnapshot(*record));
  DrawPanelLabels(kPanels[s]);
  DrawFieldStatusIcon(*record, s);
}

void UpdatePanel(int s, PanelCacheEntry& cache) {
  const int kind = HighlightBackground(s);
  if (CurrentState.I32(GS::PartySlot(s)) == -1) {
    if (kind != cache.kind) {
      CopyWholeBackground(s, kind);
      cache.kind = kind;
    }
    return;
  }
  const BattleChar& r = BattleChars[s];
  if (Absent(r)) return;
  const PanelSnapshot snap = CopyPanelSnapshot(r);
  if (snap.hp != cache.hp || snap.mp != cache.mp || snap.hp_colour != cache.hp_colour ||
      snap.name_colour != cache.name_colour || kind != cache.kind) {
    cache.hp = snap.hp;
    cache.mp = snap.mp;
    cache.hp_colour = snap.hp_colour;
    cache.name_colour = snap.name_colour;
    cache.kind = kind;
    cache.icons = -1;
    CopyWholeBackground(s, kind);
    DrawPanelText(kPanels[s], snap);
    DrawPanelLabels(kPanels[s]);
  }
  DrawStatusIcons(r, s, kind, cache);
}

}  // namespace

void DrawPartyStatus() {
  if (!PanelsShown()) return;
  LockSurface(1);
  if (LockedBits != nullptr) {
    for (int s = 0; s < kStatusPanels; ++s) DrawWholePanel(s);
  }
  UnlockSurface();
}

void UpdatePartyStatus() {
  std::array<PanelCacheEntry, kStatusPanels>& page = PanelCache[PageParity & 1];
  LockSurface(1);
  if (LockedBits != nullptr) {
    for (int s = 0; s < kStatusPanels; ++s) UpdatePanel(s, page[s]);
  }
  UnlockSurface();
}

void ResetStatusPanelCache() {
  PanelHighlight.fill(0);
  for (auto& page : PanelCache) page.fill(PanelCacheEntry{});
}

}  // namespace zr3
