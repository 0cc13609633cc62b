#include "field/view/status_panels.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/game_mode.h"
#include "engine/settings.h"
#include "engine/shell.h"
#include "engine/ui/text_renderer.h"
#include "engine/work_areas.h"
#include "platform/headless/headless.h"
#include "rules/character_names.h"
#include "rules/magic_table.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/pages.h"
#include "tests/support/ui_fixture.h"
#include "tools/content_tables.h"

namespace zr3 {
namespace {

using GS = GameState;

// Text position and first icon place of each panel.
struct Place {
  int x;
  int y;
  int icon_x;
  int icon_y;
};
constexpr Place kPlaces[6] = {{44, 375, 200, 390},  {400, 375, 556, 390}, {44, 410, 200, 425},
                              {400, 410, 556, 425}, {44, 445, 200, 460},  {400, 445, 556, 460}};
// Rows of the twelve highlighted backgrounds in the menu picture.
constexpr int kMenuRows[12] = {5, 40, 75, 117, 152, 187, 229, 264, 299, 341, 376, 411};
constexpr int kNone = 255;

// Colour codes inside the panel texts.
const std::string kNorm = "\x15";
const std::string kWarn = "\x14";
const std::string kDanger = "\x17";
const std::string kDown = "\x11";
// The two-byte name アリア.
const std::string kKana = "\x83\x41\x83\x8A\x83\x41";

// What no drawing writes: the back buffer's paper.
constexpr uint8_t kMarker = 3;

// The pictures and chips: each pixel names where it came from.
uint8_t ScreenPixel(int x, int y) {
  return static_cast<uint8_t>(20 + (x + 3 * y) % 50);
}
uint8_t MenuPixel(int x, int y) {
  return static_cast<uint8_t>(70 + (7 * x + y) % 60);
}
uint8_t ChipPixel(int code, int i) {
  return i % 7 == 0 ? 16 : static_cast<uint8_t>(130 + (code + i) % 60);
}

void StoreHeader(uint8_t* picture, uint32_t width, uint32_t height) {
  for (int k = 0; k < 4; ++k) {
    picture[k] = static_cast<uint8_t>(width >> (8 * k));
    picture[4 + k] = static_cast<uint8_t>(height >> (8 * k));
  }
}

// A member's or participant's shown fields.
struct Values {
  uint16_t id_word = 0;
  uint16_t character = 0;
  uint16_t level = 1;
  uint32_t hp = 50;
  uint32_t max_hp = 100;
  uint32_t mp = 10;
  uint32_t max_mp = 20;
  uint32_t status = 0;
  uint8_t state = 1;       // no action icon
  uint8_t tactics = 0x08;  // no stance icon
  uint16_t magic = 0;
};

BattleChar Record(const Values& v) {
  BattleChar r;
  r.SetU16(BattleChar::kIdWord, v.id_word);
  r.SetU16(BattleChar::kNameIndex, v.character);
  r.SetU16(BattleChar::kLevel, v.level);
  r.SetU32(BattleChar::kHp, v.hp);
  r.SetU32(BattleChar::kMaxHp, v.max_hp);
  r.SetU32(BattleChar::kMp, v.mp);
  r.SetU32(BattleChar::kMaxMp, v.max_mp);
  r.SetU32(BattleChar::kStatus, v.status);
  r.SetU8(BattleChar::kState, v.state);
  r.SetU8(BattleChar::kTactics, v.tactics);
  r.SetU16(BattleChar::kMove, v.magic);
  return r;
}

// The page that the panels should leave, painted without the code under test: backgrounds
// copied, texts through the screen renderer, chips copied where they are not 16.
struct Expected {
  Page page = Page(640 * 480, kMarker);

  void Background(int s, int kind) { Background(s, kind, 0, 0, 236, 35); }
  void Background(int s, int kind, int dx, int dy, int w, int h) {
    const int left = kPlaces[s].x - 20;
    const int top = kPlaces[s].y - 2;
    for (int r = dy; r < dy + h; ++r) {
      for (int c = dx; c < dx + w; ++c) {
        page[(top + r) * 640 + left + c] =
            kind < 0 ? ScreenPixel(left + c, top + r) : MenuPixel(c, kMenuRows[kind] + r);
      }
    }
  }
  void Text(int x, int y, const std::string& text) {
    const Pen pen{page.data(), 640, 640, 480, x, y};
    ScreenText.DrawPlainText(pen, reinterpret_cast<const uint8_t*>(text.c_str()));
  }
  void Chip(int x, int y, int code) {
    for (int i = 0; i < 256; ++i) {
      const uint8_t p = ChipPixel(code, i);
      if (p != 16) page[(y + i / 16) * 640 + x + i % 16] = p;
    }
  }
  void Labels(int s) {
    const Place& p = kPlaces[s];
    Chip(p.x + 116, p.y, 216);
    Chip(p.x + 132, p.y, 217);
    Chip(p.x - 8, p.y + 16, 232);
    Chip(p.x + 8, p.y + 16, 233);
    Chip(p.x + 72, p.y + 16, 248);
    Chip(p.x + 88, p.y + 16, 249);
  }
  // A panel drawn in full with the action, stance and status icons (kNone: the background).
  void Panel(int s, int kind, const std::string& line1, const std::string& line2,
             std::array<int, 3> icons) {
    Background(s, kind);
    Text(kPlaces[s].x, kPlaces[s].y, line1);
    Text(kPlaces[s].x + 16, kPlaces[s].y + 16, line2);
    Labels(s);
    for (int k = 0; k < 3; ++k) {
      if (icons[k] != kNone) Chip(kPlaces[s].icon_x + 16 * k, kPlaces[s].icon_y, icons[k]);
    }
  }
};

::testing::AssertionResult SameFrame(const Page& expected, const Page& actual,
                                     const std::string& name) {
  ::testing::AssertionResult result = SamePage(expected, actual);
  if (!result) {
    // Both frames as PNG files for a person to look at.
    std::vector<platform::PaletteEntry> grey(256);
    for (int i = 0; i < 256; ++i) {
      grey[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    }
    const std::string base = std::string(ZR3_BINARY_DIR) + "/status_panels_" + name;
    platform::headless::WriteFramePng({0, expected, grey}, base + "_expected.png");
    platform::headless::WriteFramePng({0, actual, grey}, base + "_actual.png");
  }
  return result;
}

class StatusPanelsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(InitTestFonts());
    // Characters 0, 3 and 4 have names; magic 7 is of class 5, 199 of class 7, the rest of 2.
    std::vector<std::string> names(22);
    names[0] = "Aria";
    names[3] = "アリア";
    names[4] = "Bartholomew-Zed";
    const tools::MagicRow magic[] = {{.id = 0, .name = "", .category = 2},
                                     {.id = 7, .name = "", .category = 5},
                                     {.id = 199, .name = "", .category = 7}};
    std::string error;
    ASSERT_TRUE(InstallContentTable(kCharacterNameTableSchema, tools::CharacterNameTableText(names),
                                    &error))
        << error;
    ASSERT_TRUE(InstallContentTable(kMagicTableSchema, tools::MagicTableText(magic), &error))
        << error;
    StoreHeader(ScreenPicture, 640, 480);
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) ScreenPicture[8 + y * 640 + x] = ScreenPixel(x, y);
    }
    StoreHeader(MenuPicture, 256, 512);
    for (int y = 0; y < 512; ++y) {
      for (int x = 0; x < 256; ++x) MenuPicture[8 + y * 256 + x] = MenuPixel(x, y);
    }
    for (int code = 128; code < 256; ++code) {
      for (int i = 0; i < 256; ++i) Chip[(13824 + code) * 256 + i] = ChipPixel(code, i);
    }
    for (int s = 0; s < 6; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
    SetGameMode(1);
    FillBack();
  }

  static void FillBack() {
    FillSurface(1, [](int, int) { return kMarker; });
  }
  static void Join(int slot, int member, const Values& v) {
    CurrentState.SetI32(GS::PartySlot(slot), member);
    const BattleChar r = Record(v);
    if (member >= 0 && member < 24) {
      std::memcpy(CurrentState.Bytes() + GS::Member(member), r.Bytes(), BattleChar::kSize);
    }
  }
  // A party slot in battle: its record is the battle's.
  static void Fight(int slot, const Values& v) {
    CurrentState.SetI32(GS::PartySlot(slot), slot);
    BattleChars[slot] = Record(v);
  }
};

TEST_F(StatusPanelsTest, DrawsEveryPanelInFullFromTheMemberRecords) {
  Join(0, 0, {.character = 0, .level = 12, .hp = 50, .max_hp = 100, .mp = 7, .max_mp = 20});
  // Slot 1 empty; slot 2 poisoned with a two-byte name; slot 3 not in the party; slot 4 a
  // member id outside the records; slot 5 without a name and two statuses.
  Join(2, 5,
       {.character = 3, .level = 3, .hp = 0, .max_hp = 80, .mp = 0, .max_mp = 0, .status = 0x01});
  Join(3, 7, {.id_word = 0x80, .character = 0});
  Join(4, 30, {});
  Join(5, 23,
       {.character = 21,
        .level = 99,
        .hp = 999,
        .max_hp = 999,
        .mp = 999,
        .max_mp = 999,
        .status = 0x2002,
        .state = 0,
        .tactics = 0});
  PanelHighlight = {1, 1, 2, 2, 3, 3};  // only the battle's refresh shows highlights
  DrawPartyStatus();

  Expected want;
  want.Panel(0, -1, kNorm + "Aria          " + kNorm + "   12",
             kNorm + " 50" + kNorm + "/100     7/ 20", {kNone, kNone, kNone});
  want.Background(1, -1);
  want.Panel(2, -1, kWarn + kKana + "        " + kNorm + "    3",
             kDown + "  0" + kNorm + "/ 80     0/  0", {kNone, kNone, 0xF1});
  want.Background(3, -1);
  want.Background(4, -1);
  want.Panel(5, -1, kNorm + "              " + kNorm + "   99",
             kNorm + "999" + kNorm + "/999   999/999", {kNone, kNone, 0xF4});
  EXPECT_TRUE(SameFrame(want.page, SurfacePage(1), "field"));
}

TEST_F(StatusPanelsTest, AreDrawnOnlyInTheFieldBattleCasinoAndWorldMapModes) {
  Join(0, 0, {});
  for (uint32_t mode = 0; mode < 9; ++mode) {
    SCOPED_TRACE(mode);
    FillBack();
    SetGameMode(mode);
    DrawPartyStatus();
    const bool shown = mode == 1 || mode == 2 || mode == 6 || mode == 7;
    EXPECT_EQ(PageAt(SurfacePage(1), 24, 373) != kMarker, shown);
  }
}

TEST_F(StatusPanelsTest, InBattleTheFullDrawShowsTheBattleRecords) {
  Join(0, 0, {.character = 0, .level = 12});
  Join(1, 30, {});  // outside the member records, but the battle record counts
  SetGameMode(2);
  Fight(0, {.character = 4, .level = 40, .hp = 1, .max_hp = 100, .mp = 3, .max_mp = 9});
  Fight(1, {.character = 0, .level = 2, .status = 0x08});
  CurrentState.SetI32(GS::PartySlot(1), 30);
  DrawPartyStatus();

  Expected want;
  for (int s = 0; s < 6; ++s) want.Background(s, -1);
  want.Panel(0, -1, kNorm + "Bartholomew-Zed" + kNorm + "   40",
             kDanger + "  1" + kNorm + "/100     3/  9", {kNone, kNone, kNone});
  want.Panel(1, -1, kNorm + "Aria          " + kNorm + "    2",
             kNorm + " 50" + kNorm + "/100    10/ 20", {kNone, kNone, 0xF2});
  EXPECT_TRUE(SameFrame(want.page, SurfacePage(1), "battle_full"));
}

TEST_F(StatusPanelsTest, HpValueColourFollowsItsShareOfTheMaximum) {
  struct Case {
    uint32_t hp;
    uint32_t max_hp;
    std::string line;
  };
  const Case cases[] = {
      {0, 100, kDown + "  0" + kNorm + "/100     5/ 10"},
      {1, 100, kDanger + "  1" + kNorm + "/100     5/ 10"},
      {24, 100, kDanger + " 24" + kNorm + "/100     5/ 10"},
      {25, 100, kWarn + " 25" + kNorm + "/100     5/ 10"},
      {49, 100, kWarn + " 49" + kNorm + "/100     5/ 10"},
      {50, 100, kNorm + " 50" + kNorm + "/100     5/ 10"},
      {100, 100, kNorm + "100" + kNorm + "/100     5/ 10"},
      {1, 3, kNorm + "  1" + kNorm + "/  3     5/ 10"},  // a quarter and a half of 3 round down
      {0, 0, kDown + "  0" + kNorm + "/  0     5/ 10"},
      // Compared unsigned; printed as stored.
      {2000000000, 0xFFFFFFFF, kWarn + "2000000000" + kNorm + "/ -1     5/ 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hp);
    FillBack();
    Join(0, 0, {.level = 1, .hp = c.hp, .max_hp = c.max_hp, .mp = 5, .max_mp = 10});
    DrawPartyStatus();
    Expected want;
    for (int s = 0; s < 6; ++s) want.Background(s, -1);
    want.Panel(0, -1, kNorm + "Aria          " + kNorm + "    1", c.line, {kNone, kNone, kNone});
    EXPECT_TRUE(SameFrame(want.page, SurfacePage(1), "hp_" + std::to_string(c.hp)));
  }
  // Colour 241 for HP 0, 247 below a quarter: the ink of the value's first digit.
  for (const auto& [hp, ink] : {std::pair{0u, 241}, std::pair{1u, 247}}) {
    FillBack();
    Join(0, 0, {.hp = hp, .max_hp = 100});
    DrawPartyStatus();
    const Page page = SurfacePage(1);
    int found = 0;
    for (int y = 391; y < 407; ++y) {
      for (int x = 76; x < 84; ++x) found += PageAt(page, x, y) == ink;
    }
    EXPECT_GT(found, 0) << hp;
  }
}

class BattlePanelsTest : public StatusPanelsTest {
 protected:
  void SetUp() override {
    StatusPanelsTest::SetUp();
    SetGameMode(2);
    Fight(0, {.character = 0, .level = 12, .state = 0, .tactics = 0});
    Fight(1, {.character = 4, .level = 7, .hp = 20, .status = 0x04, .state = 5, .magic = 7});
    Fight(2, {.character = 3, .level = 1, .hp = 99, .max_hp = 99});
    ResetStatusPanelCache();
  }

  // The three panels as first drawn, with the MP of slot 1 given.
  static void Party(Expected& want, uint32_t mp1 = 10) {
    Panel0(want);
    Panel1(want, mp1);
    want.Panel(2, -1, kNorm + kKana + "        " + kNorm + "    1",
               kNorm + " 99" + kNorm + "/ 99    10/ 20", {kNone, kNone, kNone});
  }
  static void Panel0(Expected& want, int kind = -1) {
    want.Panel(0, kind, kNorm + "Aria          " + kNorm + "   12",
               kNorm + " 50" + kNorm + "/100    10/ 20", {0x86, 0xF5, kNone});
  }
  static void Panel3(Expected& want, int kind = -1) {
    want.Panel(3, kind, kNorm + "Aria          " + kNorm + "    5",
               kNorm + " 50" + kNorm + "/100    10/ 20", {kNone, kNone, kNone});
  }
  static void Panel1(Expected& want, uint32_t mp) {
    want.Panel(
        1, -1, kNorm + "Bartholomew-Zed" + kNorm + "    7",
        std::string(kDanger + " 20" + kNorm + "/100    ") + (mp == 10 ? "10" : " 9") + "/ 20",
        {0x85, kNone, 0xF3});
  }

  // One battle frame: a fresh back buffer, the refresh, what it drew, the present.
  static Page Frame() {
    FillBack();
    UpdatePartyStatus();
    Page page = SurfacePage(1);
    Present();
    return page;
  }
};

TEST_F(BattlePanelsTest, WithPageFlippingAChangeIsDrawnOnceIntoEachPage) {
  Settings.Flip = 0;
  HardwareFlag = 1;
  Expected full;
  Party(full);
  const Page nothing(640 * 480, kMarker);
  // Empty slots show the plain background already; the first two frames draw the party once
  // on each page.
  EXPECT_TRUE(SameFrame(full.page, Frame(), "flip_first_page"));
  EXPECT_TRUE(SameFrame(full.page, Frame(), "flip_second_page"));
  EXPECT_TRUE(SameFrame(nothing, Frame(), "flip_unchanged"));
  EXPECT_TRUE(SameFrame(nothing, Frame(), "flip_unchanged_other_page"));

  // MP alone redraws the panel's text, labels and icons, on both pages, then rests.
  BattleChars[1].SetU32(BattleChar::kMp, 9);
  Expected changed;
  Panel1(changed, 9);
  EXPECT_TRUE(SameFrame(changed.page, Frame(), "flip_change_first"));
  EXPECT_TRUE(SameFrame(changed.page, Frame(), "flip_change_second"));
  EXPECT_TRUE(SameFrame(nothing, Frame(), "flip_change_done"));
}

TEST_F(BattlePanelsTest, WithCopyPresentsAChangeIsDrawnOnce) {
  Expected full;
  Party(full);
  const Page nothing(640 * 480, kMarker);
  EXPECT_TRUE(SameFrame(full.page, Frame(), "copy_first"));
  EXPECT_TRUE(SameFrame(nothing, Frame(), "copy_unchanged"));
  BattleChars[1].SetU32(BattleChar::kMp, 9);
  Expected changed;
  Panel1(changed, 9);
  EXPECT_TRUE(SameFrame(changed.page, Frame(), "copy_change"));
  EXPECT_TRUE(SameFrame(nothing, Frame(), "copy_change_done"));
  EXPECT_EQ(PageParity, 0u);
}

TEST_F(BattlePanelsTest, HpOrEitherColourChangedAloneRedrawsThePanel) {
  const Values before = {
      .character = 4, .level = 7, .hp = 20, .status = 0x04, .state = 5, .magic = 7};
  const std::string name = "Bartholomew-Zed" + kNorm + "    7";
  struct Case {
    const char* what;
    Values after;
    std::string line1;
    std::string line2;
  };
  const Case cases[] = {
      {"hp",
       {.character = 4, .level = 7, .hp = 21, .status = 0x04, .state = 5, .magic = 7},
       kNorm + name,
       kDanger + " 21" + kNorm + "/100    10/ 20"},
      // 20 of 80 is below half, no longer below a quarter: only the maximum and the colour change.
      {"hp_colour",
       {.character = 4, .level = 7, .hp = 20, .max_hp = 80, .status = 0x04, .state = 5, .magic = 7},
       kNorm + name,
       kWarn + " 20" + kNorm + "/ 80    10/ 20"},
      // Poison beside a status whose icon comes first: the icons stay as they were.
      {"name_colour",
       {.character = 4, .level = 7, .hp = 20, .status = 0x05, .state = 5, .magic = 7},
       kWarn + name,
       kDanger + " 20" + kNorm + "/100    10/ 20"},
  };
  const Page nothing(640 * 480, kMarker);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fight(1, before);
    ResetStatusPanelCache();
    Frame();
    ASSERT_TRUE(SameFrame(nothing, Frame(), std::string("alone_before_") + c.what));
    Fight(1, c.after);
    Expected want;
    want.Panel(1, -1, c.line1, c.line2, {0x85, kNone, 0xF3});
    EXPECT_TRUE(SameFrame(want.page, Frame(), std::string("alone_") + c.what));
    EXPECT_TRUE(SameFrame(nothing, Frame(), std::string("alone_after_") + c.what));
  }
}

TEST_F(BattlePanelsTest, AnIconChangeDrawsOnlyTheIconPlaces) {
  Frame();
  // The action icon goes, the status icon comes: the first place is put back from the
  // background, the others are drawn again over what the page holds.
  BattleChars[0].SetU8(BattleChar::kState, 1);
  BattleChars[0].SetU32(BattleChar::kStatus, 0x02);
  Expected want;
  want.Background(0, -1, 176, 17, 16, 16);
  want.Chip(216, 390, 0xF5);
  want.Chip(232, 390, 0xF0);
  EXPECT_TRUE(SameFrame(want.page, Frame(), "icons_only"));
}

TEST_F(BattlePanelsTest, HighlightsChooseTheBackgroundAndEmptySlotsShowItToo) {
  CurrentState.SetI32(GS::PartySlot(2), -1);
  Fight(3, {.character = 0, .level = 5});
  Fight(5, {.id_word = 0x80, .character = 0, .level = 6});  // not in the party: nothing drawn
  // Commanded, plain, targeted (empty), both (targeted wins), commanded (empty), targeted.
  PanelHighlight = {kPanelCommanded, 0,
                    kPanelTargeted,  kPanelCommanded | kPanelTargeted,
                    kPanelCommanded, kPanelTargeted};
  Expected want;
  Panel0(want, 6);
  Panel1(want, 10);
  want.Background(2, 1);
  Panel3(want, 4);
  want.Background(4, 8);
  EXPECT_TRUE(SameFrame(want.page, Frame(), "highlights"));

  // Highlights cleared: each panel that had one goes back to the plain background.
  PanelHighlight.fill(0);
  Expected plain;
  Panel0(plain);
  plain.Background(2, -1);
  Panel3(plain);
  plain.Background(4, -1);
  EXPECT_TRUE(SameFrame(plain.page, Frame(), "highlights_cleared"));

  // Resetting the cache clears the highlights and draws every panel again.
  PanelHighlight = {1, 1, 1, 1, 1, 1};
  ResetStatusPanelCache();
  EXPECT_EQ(PanelHighlight, (std::array<uint32_t, 6>{}));
  Expected again;
  Panel0(again);
  Panel1(again, 10);
  Panel3(again);
  EXPECT_TRUE(SameFrame(again.page, Frame(), "after_reset"));
}

// Every slot's two highlighted backgrounds, over empty slots so that only the background shows.
TEST_F(BattlePanelsTest, EachSlotHasItsOwnTargetedAndCommandedBackground) {
  struct Case {
    uint32_t highlight;
    std::array<int, 6> kinds;
  };
  const Case cases[] = {{kPanelTargeted, {0, 3, 1, 4, 2, 5}},
                        {kPanelCommanded, {6, 9, 7, 10, 8, 11}}};
  for (int s = 0; s < 6; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
  for (const Case& c : cases) {
    ResetStatusPanelCache();
    PanelHighlight.fill(c.highlight);
    Expected want;
    for (int s = 0; s < 6; ++s) want.Background(s, c.kinds[s]);
    EXPECT_TRUE(SameFrame(want.page, Frame(), "kinds_" + std::to_string(c.highlight)));
  }
}

TEST_F(BattlePanelsTest, IconsFollowActionStateStanceAndStatus) {
  struct Case {
    uint8_t state;
    uint8_t tactics;
    uint16_t magic;
    uint32_t status;
    std::array<int, 3> icons;
  };
  // Magic 7 is of class 5, magic 0 (and every id of 200 and above) of class 2.
  const Case cases[] = {
      {0, 0x00, 0, 0x0000, {0x86, 0xF5, kNone}}, {1, 0x08, 0, 0x200F, {kNone, kNone, 0xF4}},
      {2, 0x10, 0, 0x000E, {kNone, 0xF6, 0xF3}}, {3, 0x18, 0, 0x000B, {0x85, kNone, 0xF2}},
      {4, 0xE7, 0, 0x0003, {0x88, 0xF5, 0xF1}},  // other bits of the byte do not count
      {5, 0x08, 7, 0x0002, {0x85, kNone, 0xF0}}, {5, 0x08, 250, 0x1000, {0x82, kNone, kNone}},
      {6, 0x08, 0, 0, {0x87, kNone, kNone}},     {7, 0x08, 0, 0, {kNone, kNone, kNone}},
      {19, 0x08, 0, 0, {kNone, kNone, kNone}},   {20, 0x08, 0, 0, {0x88, kNone, kNone}},
      {24, 0x08, 0, 0, {0x88, kNone, kNone}},    {25, 0x08, 0, 0, {kNone, kNone, kNone}},
      {28, 0x08, 0, 0, {kNone, kNone, kNone}},   {29, 0x08, 199, 0, {0x87, kNone, kNone}},
      {33, 0x08, 7, 0, {0x85, kNone, kNone}},    {34, 0x08, 0, 0, {0x87, kNone, kNone}},
      {35, 0x08, 0, 0, {0x85, kNone, kNone}},    {36, 0x08, 0, 0, {0x80, kNone, kNone}},
      {37, 0x08, 0, 0, {0x83, kNone, kNone}},    {38, 0x08, 0, 0, {0x87, kNone, kNone}},
      {39, 0x08, 0, 0, {kNone, kNone, kNone}},   {255, 0x08, 0, 0, {kNone, kNone, kNone}},
  };
  for (int s = 1; s < 3; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    ResetStatusPanelCache();
    Fight(0, {.character = 0,
              .level = 12,
              .status = c.status,
              .state = c.state,
              .tactics = c.tactics,
              .magic = c.magic});
    Expected want;
    want.Panel(0, -1, ((c.status & 1) ? kWarn : kNorm) + "Aria          " + kNorm + "   12",
               kNorm + " 50" + kNorm + "/100    10/ 20", c.icons);
    EXPECT_TRUE(SameFrame(want.page, Frame(), "icons_" + std::to_string(c.state)));
  }
}

TEST_F(BattlePanelsTest, BackgroundsOutsideAShortMenuPictureAreLeftOut) {
  for (int s = 0; s < 3; ++s) CurrentState.SetI32(GS::PartySlot(s), -1);
  PanelHighlight = {kPanelTargeted, kPanelTargeted, 0, 0, 0, 0};  // kinds 0 and 3
  StoreHeader(MenuPicture, 256, 60);  // rows 0..59: all of image 0, none of image 3
  Expected want;
  want.Background(0, 0);
  EXPECT_TRUE(SameFrame(want.page, Frame(), "short_menu_picture"));

  ResetStatusPanelCache();
  PanelHighlight = {kPanelTargeted, 0, 0, 0, 0, 0};
  StoreHeader(MenuPicture, 0xFFFFFFFF, 0xFFFFFFFF);  // not even one row fits the buffer
  EXPECT_TRUE(SameFrame(Page(640 * 480, kMarker), Frame(), "impossible_menu_picture"));
}

}  // namespace
}  // namespace zr3
