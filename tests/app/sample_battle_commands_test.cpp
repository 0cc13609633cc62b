// The sample battle fought by the player's commands: from the keys alone, a herb used on the
// hero, an attack on the first enemy, then the hero goes on alone to a victory; by the mouse,
// the ring opened with a click on the hero and an attack on the slime clicked; and a second
// battle left by the battle system menu's retreat; with nothing for battle in the bag, the empty
// item list. The ring shows every command's icon and the pointed command's large picture, in
// their colours, and leaves the commanded hero's head in sight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "battle/commands/command_ring.h"
#include "battle/commands/member_select.h"
#include "engine/game_mode.h"
#include "engine/ui/window.h"
#include "engine/ui/window_list.h"
#include "field/actors/actors.h"
#include "field/view/status_panels.h"
#include "rules/items.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/input_globals.h"
#include "tests/support/player_view.h"
#include "tests/support/program_run.h"
#include "tests/support/sample_play.h"
#include "tools/sample_data/battle_icons.h"
#include "tools/sample_data/battle_sample.h"

namespace zr3 {
namespace {

using BC = BattleChar;
using GS = GameState;
using platform::headless::PresentRecord;
using testing::CountSeen;
using testing::Rect;

constexpr uint32_t kFieldMode = 1;
constexpr uint32_t kBattleMode = 2;
constexpr int32_t kHerb = 300;

int32_t Herbs() {
  const int slot = FindInventorySlot(kHerb);
  return slot < 0 ? 0 : CurrentState.U16(GS::kInventoryCounts + 2 * static_cast<size_t>(slot));
}

struct Seen {
  bool formed = false;
  bool item_commanded = false;    // the hero's next state: the herb on itself
  bool attack_commanded = false;  // the hero's command: attack slot 6, on no tactics of its own
  bool attack_on_slime = false;   // the hero's command: attack slot 6, next state the attack
  int32_t fewest_herbs = 99;
  bool field_after = false;
  int32_t after_x = 0, after_y = 0;
  std::set<int32_t> offered;        // the commands the ring offered
  std::set<int32_t> icons_seen;     // of them, those whose icon showed in its colours
  std::set<int32_t> pictures_seen;  // those whose large picture showed while pointed at
  int head_covered = 0;  // the most pixels of the pointed picture's colours on the member's head
};
Seen Watched;

// The colours an icon is drawn in, as the frame's palette shows them; none when one is black.
bool IconColoursSeen(const PresentRecord& frame, int32_t command, Rgb3* badge, Rgb3* sign) {
  const sample::IconColours c = sample::CommandIconColours(command);
  *badge = Of(frame.palette[c.badge]);
  *sign = Of(frame.palette[c.sign]);
  return !testing::Dark(*badge) && !testing::Dark(*sign) && !(*badge == *sign);
}

// Where the pointed command's picture shows, by the sample data, from the ring's anchor.
Rect PictureRect(const CommandRing& ring) {
  return {ring.anchor_x + sample::kLargePictureX, ring.anchor_y + sample::kLargePictureY,
          sample::kLargePictureSize, sample::kLargePictureSize};
}

// The top cell row of the commanded member's figure, two cells wide and three high: the ring's
// anchor lies 24 pixels left of and 40 above the top-left corner of the cell the member stands
// on, and the figure rises two cells above that cell.
Rect HeadRect(const CommandRing& ring) {
  return {ring.anchor_x + 24, ring.anchor_y + 8, 2 * testing::kCell, testing::kCell};
}

// A colour of the hero's own figure, which his head may show whatever covers it or not.
bool HeroWears(const PresentRecord& frame, Rgb3 colour) {
  for (uint8_t ink : {sample::kFigureOutline, sample::kFigureSkin, sample::kHeroTunic,
                      sample::kHeroHair, sample::kTrousers}) {
    if (Of(frame.palette[ink]) == colour) return true;
  }
  return false;
}

// Once the ring has opened and stands still (every icon on its circle, one pointed at), each
// icon must show its badge and sign in their colours at its place, and the pointed command's
// picture its badge in the ring above the member's head, none of it on the head. An icon under
// the mouse pointer may be hidden then.
bool RingStandsOpen(const CommandRing& ring) {
  if (ring.cursor_shown == 0 || ring.selected < 0 || ring.selected >= ring.count) return false;
  for (size_t i = 0; i < static_cast<size_t>(ring.count); ++i) {
    const int dx = ring.x[i] - ring.anchor_x - 32, dy = ring.y[i] - ring.anchor_y;
    if (std::abs(dx * dx + dy * dy - kRingRadius * kRingRadius) > 2 * kRingRadius) return false;
  }
  return true;
}

void WatchRing(const PresentRecord& frame) {
  const CommandRing& ring = CommandRingObject;
  if (!RingStandsOpen(ring)) return;
  const auto pointed_entry = static_cast<size_t>(ring.selected);
  for (size_t i = 0; i < static_cast<size_t>(ring.count); ++i) {
    Rgb3 badge, sign;
    Watched.offered.insert(ring.command[i]);
    if (!IconColoursSeen(frame, ring.command[i], &badge, &sign)) continue;
    const Rect icon{ring.x[i], ring.y[i], 16, 16};
    if (CountSeen(frame, icon, badge) >= 30 && CountSeen(frame, icon, sign) >= 6) {
      Watched.icons_seen.insert(ring.command[i]);
    }
  }
  Rgb3 badge, sign;
  const int32_t pointed = ring.command[pointed_entry];
  if (!IconColoursSeen(frame, pointed, &badge, &sign)) return;
  const Rect picture = PictureRect(ring);
  if (CountSeen(frame, picture, badge) >= 200 && CountSeen(frame, picture, sign) >= 24) {
    Watched.pictures_seen.insert(pointed);
  }
  const Rect head = HeadRect(ring);
  int covered = 0;
  for (Rgb3 ink : {badge, sign}) {
    if (!HeroWears(frame, ink)) covered += CountSeen(frame, head, ink);
  }
  Watched.head_covered = std::max(Watched.head_covered, covered);
}

// Move, tactics, items and attack: the hero has no skills.
const std::set<int32_t> kHeroCommands = {6, 7, 8, 9};

void Watch(const PresentRecord& frame) {
  if (GetGameMode() == kBattleMode) {
    WatchRing(frame);
    const BC& hero = BattleChars[0];
    if (!Watched.formed && CurrentState.U32(GS::kBattlePhase) == 0) {
      Watched.formed = true;
      // The hero comes to this battle wounded (a herb is refused on a member at full HP), with
      // two herbs, and strong enough to outlast the bat's double strike.
      BattleChars[0].SetU32(BC::kMaxHp, 60);
      BattleChars[0].SetU32(BC::kHp, 40);
      ASSERT_TRUE(AddItem(kHerb, 2));
    }
    if (!Watched.formed) return;
    Watched.item_commanded |= hero.U8(BC::kNextState) == 6 && hero.U16(BC::kSavedMove) == kHerb &&
                              hero.U16(BC::kSavedTarget) == 0;
    Watched.attack_commanded |= hero.U8(BC::kCommand) == 4 && hero.U16(BC::kCommandTarget) == 6 &&
                                hero.U8(BC::kNextState) == 4 && hero.U16(BC::kControl) == 2;
    Watched.attack_on_slime |= hero.U8(BC::kCommand) == 4 && hero.U16(BC::kCommandTarget) == 6 &&
                               hero.U8(BC::kNextState) == 4;
    Watched.fewest_herbs = std::min(Watched.fewest_herbs, Herbs());
  }
  if (Watched.formed && !Watched.field_after && GetGameMode() == kFieldMode) {
    Watched.field_after = true;
    Watched.after_x = ActorField(0, GS::kActorX);
    Watched.after_y = ActorField(0, GS::kActorY);
  }
}

std::string Press(uint32_t t, const char* key) {
  return std::to_string(t) + " key-down " + key + "\n" + std::to_string(t + 40) + " key-up " + key +
         "\n";
}

// New game; out to the meadow and into the swordsman (as in the sample battle test); return once
// a second closes his warning and the appearance message. The fighting starts at about 54 s.
std::string ToTheFight() {
  std::string keys = testing::Keys({"down", "return"}, 10000) +
                     "30000 key-down right\n33000 key-up right\n"
                     "34000 key-down return\n34040 key-up return\n"
                     "35000 key-down down\n37500 key-up down\n"
                     "45000 key-down down\n47000 key-up down\n";
  for (uint32_t t = 49000; t <= 53000; t += 1000) keys += Press(t, "return");
  return keys;
}

class CommandedBattleTest : public testing::SamplePlayTest {
  // The mouse run leaves the pointer in use, in the corner, and the member cursor that its key
  // opened open; a program's run of its own starts with neither.
  SavedInputGlobals saved_input_;
  SavedGlobal<uint8_t> saved_member_cursor_{MemberCursorOpen};

 protected:
  void SetUp() override {
    SamplePlayTest::SetUp();
    Watched = Seen();
  }
};

TEST_F(CommandedBattleTest, AHerbAndAnAttackByKeysThenTheHeroWinsAlone) {
  std::string keys = ToTheFight();
  // Return opens the member cursor on the hero, return again opens its ring: move at the top,
  // then tactics, items, attack. Left twice turns to the items; return opens the list, return
  // takes the herb, down puts the target cursor on the hero and return confirms.
  keys += Press(55000, "return") + Press(55400, "return") + Press(56200, "left") +
          Press(56600, "left") + Press(57000, "return") + Press(57400, "return") +
          Press(57800, "down") + Press(58200, "return");
  // The ring opens on the items, remembered; left turns to the attack; down puts the target
  // cursor on the first enemy.
  keys += Press(62000, "return") + Press(62400, "return") + Press(63200, "left") +
          Press(63600, "return") + Press(64000, "down") + Press(64400, "return");
  // Then the pointer rests over nobody and clicks once a second, which lets time run and closes
  // the result boxes.
  keys += "65500 move 620 8\n";
  for (uint32_t t = 66000; t <= 130000; t += 1000) {
    keys += std::to_string(t) + " mouse-down left\n" + std::to_string(t + 40) + " mouse-up left\n";
  }
  keys += "140000 key-up f1\n";
  EXPECT_EQ(Play(keys, "", Watch), 0);
  ASSERT_TRUE(Watched.formed);
  EXPECT_TRUE(Watched.item_commanded);
  EXPECT_TRUE(Watched.attack_commanded);
  EXPECT_EQ(Watched.offered, kHeroCommands);
  EXPECT_EQ(Watched.icons_seen, kHeroCommands);
  // The ring opened on move, then on the items and the attack as it turned.
  EXPECT_EQ(Watched.pictures_seen, (std::set<int32_t>{6, 7, 8, 9}));
  EXPECT_EQ(Watched.head_covered, 0);
  EXPECT_EQ(Watched.fewest_herbs, 1);  // one used; the victory's drop brings another
  ASSERT_TRUE(Watched.field_after);
  EXPECT_TRUE(CurrentState.Flag(sample::kSampleBattleFlag));
  EXPECT_EQ(Herbs(), 2);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 1), 1);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 2), 1);
}

// The hero's status panel as the player reads it: its text (the panels' normal text colour) and
// the colours right beside the text's pixels. Colours seen beside the text on the plain panel
// (its background, labels and icons) are known; the colours new to a highlighted panel are its
// highlight, and each must stand clear of the text.
struct PanelSeen {
  std::set<std::tuple<int, int, int>> plain;  // beside the text while nothing is highlighted
  int selected_frames = 0;                    // frames that show the commanded highlight
  int targeted_frames = 0;                    // and the target cursor's
  double worst = 21;                          // the lowest contrast of the text with a highlight
  Rgb3 worst_ground{};
};
PanelSeen Panel;

constexpr Rect kHeroPanel{24, 373, 236, 35};
constexpr uint8_t kPanelText = 224 + 0x15;

std::set<std::tuple<int, int, int>> BesideText(const PresentRecord& frame, Rgb3 text) {
  std::set<std::tuple<int, int, int>> beside;
  const Rect& r = kHeroPanel;
  for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
    for (int x = r.x + 1; x < r.x + r.w - 1; ++x) {
      if (!(testing::SeenAt(frame, x, y) == text)) continue;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const Rgb3 c = testing::SeenAt(frame, x + dx, y + dy);
          if (!(c == text)) beside.insert({c.r, c.g, c.b});
        }
      }
    }
  }
  return beside;
}

void WatchPanel(const PresentRecord& frame) {
  Watch(frame);  // the hero wounded and given the herbs
  if (GetGameMode() != kBattleMode) return;
  const Rgb3 text = Of(frame.palette[kPanelText]);
  const auto beside = BesideText(frame, text);
  if (beside.empty()) return;
  const uint32_t marks = PanelHighlight[0];
  if (marks == 0) {
    Panel.plain.insert(beside.begin(), beside.end());
    return;
  }
  bool highlighted = false;
  for (const auto& [r, g, b] : beside) {
    if (Panel.plain.count({r, g, b}) != 0) continue;
    highlighted = true;
    const double ratio = testing::ContrastRatio(text, {r, g, b});
    if (ratio < Panel.worst) {
      Panel.worst = ratio;
      Panel.worst_ground = {r, g, b};
    }
  }
  if (!highlighted) return;  // the panel is not redrawn yet
  ++((marks & 2) != 0 ? Panel.targeted_frames : Panel.selected_frames);
}

TEST_F(CommandedBattleTest, TheHerosPanelTextStaysLegibleWhenSelectedAndWhenTargeted) {
  Panel = PanelSeen();
  // Return opens the member cursor on the hero and return again its ring; left twice turns to
  // the items, return opens the list and takes the herb, down puts the target cursor on the hero.
  const std::string keys = ToTheFight() + Press(55000, "return") + Press(55400, "return") +
                           Press(56200, "left") + Press(56600, "left") + Press(57000, "return") +
                           Press(57400, "return") + Press(57800, "down") + "59000 key-up f1\n";
  Play(keys, "", WatchPanel);
  EXPECT_FALSE(Panel.plain.empty());
  EXPECT_GE(Panel.selected_frames, 10);
  EXPECT_GE(Panel.targeted_frames, 10);
  EXPECT_GE(Panel.worst, 4.5) << "white text on " << Panel.worst_ground;
}

// Where the sample battle's figures and the ring's places show once the fight starts: the hero's
// body, and the ring opened over it (its middle at (336, 192), the icons 38 pixels around).
constexpr int kHeroX = 336, kHeroY = 228;
constexpr int kRingX = 336, kRingY = 192;

std::string Click(uint32_t t) {
  return std::to_string(t) + " mouse-down left\n" + std::to_string(t + 40) + " mouse-up left\n";
}
std::string MoveTo(uint32_t t, int x, int y) {
  return std::to_string(t) + " move " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

TEST_F(CommandedBattleTest, TheMouseAfterAKeyOpensTheRingAndClicksAnAttackOnTheSlime) {
  std::string keys = ToTheFight();
  // A key first hides the pointer; moving the mouse brings it back. A click on the hero opens
  // its ring; the pointer visits each icon in turn, then a click on the slime attacks it. The
  // pointer glides back onto the hero, where time stands, so it moves away and clicks on to the
  // victory.
  keys += Press(54500, "up") + MoveTo(55000, kHeroX - 4, kHeroY) + MoveTo(55100, kHeroX, kHeroY) +
          Click(55500);
  uint32_t t = 56500;
  for (auto [dx, dy] : {std::pair{-kRingRadius, 0}, {0, kRingRadius}, {kRingRadius, 0}, {0, -38}}) {
    keys += MoveTo(t, kRingX + dx, kRingY + dy);
    t += 500;
  }
  const Rect slime{testing::kViewX + (sample::kSlimeX - sample::kBattleFieldX) * testing::kCell,
                   testing::kViewY + (sample::kSlimeY - 2 - sample::kBattleFieldY) * testing::kCell,
                   32, 48};
  keys += MoveTo(t, slime.x + 16, slime.y + 36) + Click(t + 500) + MoveTo(t + 2000, 620, 8);
  for (uint32_t c = t + 3000; c <= 130000; c += 1000) keys += Click(c);
  keys += "140000 key-up f1\n";
  EXPECT_EQ(Play(keys, "", Watch), 0);
  ASSERT_TRUE(Watched.formed);
  EXPECT_EQ(Watched.offered, kHeroCommands);
  EXPECT_EQ(Watched.icons_seen, kHeroCommands);
  EXPECT_EQ(Watched.pictures_seen, kHeroCommands);
  EXPECT_EQ(Watched.head_covered, 0);
  EXPECT_TRUE(Watched.attack_on_slime);
  ASSERT_TRUE(Watched.field_after);
  EXPECT_TRUE(CurrentState.Flag(sample::kSampleBattleFlag));
}

// The battle's item list at (212, 32), open, and what its rows show. The list's window darkens
// the picture and the hero below it into the same few colours, so the ring's frames, with the
// same picture at the same place, judge the hero's head.
struct ListSeen {
  int frames = 0;
  uint32_t last_ms = 0;
  int letters = 0;          // pixels of the text colour among the list's rows
  bool ring_again = false;  // the ring stood open on the items after the list had closed
};
ListSeen List;

bool ItemListOpen() {
  for (const WindowObject* w : OpenWindowList) {
    const auto* window = dynamic_cast<const Window*>(w);
    if (window != nullptr && window->x == 212 && window->y == 32) return true;
  }
  return false;
}

void WatchList(const PresentRecord& frame) {
  if (GetGameMode() != kBattleMode) return;
  WatchRing(frame);
  const CommandRing& ring = CommandRingObject;
  if (!ItemListOpen()) {
    List.ring_again |= List.frames > 0 && RingStandsOpen(ring) &&
                       ring.command[static_cast<size_t>(ring.selected)] == kCommandItems;
    return;
  }
  ++List.frames;
  List.last_ms = frame.time_ms;
  // The rows: 8 of 20 pixels, 200 pixels wide, from 8 right of and 16 below the list's place.
  List.letters += CountSeen(frame, {220, 48, 200, 160}, Of(frame.palette[kPanelText]));
}

TEST_F(CommandedBattleTest, WithNothingForBattleInTheBagTheItemListIsEmptyAndOnlyEscapeClosesIt) {
  List = ListSeen();
  // The ring on the hero, turned to the items; return opens the list, return on it is refused,
  // escape closes it and escape again the ring.
  const std::string keys = ToTheFight() + Press(55000, "return") + Press(55400, "return") +
                           Press(56200, "left") + Press(56600, "left") + Press(57000, "return") +
                           Press(57800, "return") + Press(58600, "escape") +
                           Press(59400, "escape") + "61000 key-up f1\n";
  EXPECT_EQ(Play(keys, "", WatchList), 0);
  EXPECT_EQ(Herbs(), 0);
  EXPECT_GE(List.frames, 40) << "open from the first return to the escape";
  EXPECT_GT(List.last_ms, 58000u) << "still open after the second return";
  EXPECT_LT(List.last_ms, 59000u);
  EXPECT_EQ(List.letters, 0);
  EXPECT_TRUE(List.ring_again);
  EXPECT_TRUE(Watched.pictures_seen.count(kCommandItems));
  EXPECT_EQ(Watched.head_covered, 0);
}

TEST_F(CommandedBattleTest, EscapeOffersTheRetreatAndYesLeavesTheBattle) {
  // Escape opens the battle system menu: up moves the answer to yes, return confirms, and
  // return closes the retreat message.
  const std::string keys = ToTheFight() + Press(55000, "escape") + Press(56000, "up") +
                           Press(56400, "return") + Press(58000, "return") + "70000 key-up f1\n";
  EXPECT_EQ(Play(keys, "", Watch), 0);
  ASSERT_TRUE(Watched.formed);
  ASSERT_TRUE(Watched.field_after);
  EXPECT_FALSE(CurrentState.Flag(sample::kSampleBattleFlag));
  EXPECT_EQ(CurrentState.U32(GS::kMapNumber), 1u);
  EXPECT_EQ(CurrentState.U16(GS::Member(0) + BC::kLevel), 1);
  EXPECT_EQ(CurrentState.U32(GS::Member(0) + BC::kExp), 0u);
  EXPECT_EQ(CurrentState.U8(GS::kMonsterDefeatCounts + 1), 0);
}

}  // namespace
}  // namespace zr3
