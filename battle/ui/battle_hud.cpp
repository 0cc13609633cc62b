/*
 * Keeps one animation record per battle slot and paints from those records. Init matches the
 * records to the participants' HP, ShowDamage and ShowHeal restart a slot's number and gauge,
 * Update moves the animations on by one tick, and Draw only reads what the others left. The gauge
 * is worked out from the HP stored in the participant, so HP has to be changed before a damage or
 * heal call. The free functions at the end pass their calls on to the one shared object.
 */
#include "battle/ui/battle_hud.h"

#include <algorithm>
#include <optional>

#include "battle/actors/participants.h"
#include "engine/display.h"
#include "engine/work_areas.h"
#include "field/actors/actors.h"
#include "state/battle_actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

BattleHud BattleHudObject;

namespace {

using BC = BattleChar;
using GS = GameState;

constexpr uint8_t kBorderColour = 240;
// Rows 1-3 of each part of the gauge: filled, drained, empty.
constexpr uint8_t kFilledColours[3] = {64, 75, 85};
constexpr uint8_t kDrainedColours[3] = {75, 85, 74};
constexpr uint8_t kEmptyColours[3] = {85, 74, 78};
constexpr uint8_t kDamageColours[4] = {247, 245, 247, 245};
constexpr uint8_t kHealColours[4] = {243, 245, 243, 245};

constexpr int kGlyphSize = 8;
constexpr int kGlyphBytes = 64;
constexpr int kFirstGlyph = 0x20;
constexpr uint8_t kTransparent = 16;

// Where the gauges and numbers may stand: inside the play view.
constexpr int32_t kViewLeft = 32;
constexpr int32_t kViewTop = 16;
// These limits hold the top left corner of a picture, not its far edge: a gauge at 575 has its
// right border at 599, and three digits at 583 end at 606.
constexpr int32_t kGaugeRight = 575;
constexpr int32_t kNumberRight = 583;
constexpr int32_t kViewBottom = 351;

// The id word carries the side and other flags beside the slot number, so it has to be masked
// before it can index slots_.
size_t SlotOf(const BC& who) {
  return who.U16(BC::kIdWord) & BC::kSlotBits;
}

// Drops pixels outside the surface one by one, so the drawing loops need no clipping of their own.
void Put(const PixelView& view, int32_t x, int32_t y, uint8_t colour) {
  if (x < 0 || y < 0 || x >= view.width || y >= view.height) return;
  view.Row(y)[x] = colour;
}

struct ScreenPlace {
  int32_t x, y, z;
};

// The body's fine position and height, or nullopt without a body.
std::optional<ScreenPlace> PlaceOf(const BC& who) {
  const int32_t body = BodyOf(who);
  if (body == BC::kNoBody) return std::nullopt;
  const uint32_t b = static_cast<uint32_t>(body);
  return ScreenPlace{ActorField(b, GS::kActorFineX), ActorField(b, GS::kActorFineY),
                     ActorField(b, GS::kActorFineZ)};
}

}  // namespace

// The test against max_hp also catches a maximum of 0, which keeps the division from dividing by
// zero. The product is taken in 64 bits so large HP cannot overflow it. HP 50 of 120 gives 50 x 24
// / 120 = 10 pixels; HP 1 of 100 rounds down to 0, so a living member can have no filled pixel.
int32_t GaugeWidth(uint32_t hp, uint32_t max_hp) {
  if (hp == 0) return 0;
  if (hp >= max_hp) return kGaugeWidth;
  return static_cast<int32_t>(uint64_t{hp} * kGaugeWidth / max_hp);
}

// Slots without a participant keep the defaults of Slot, a full gauge and no number. Init also
// hides the display, so Show has to come after it.
void BattleHud::Init() {
  for (Slot& s : slots_) s = Slot{};
  visible_ = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    const BC& who = BattleChars[i];
    if (!IsOccupied(who)) continue;
    Slot& s = slots_[i];
    s.gauge = GaugeWidth(who.U32(BC::kHp), who.U32(BC::kMaxHp));
    s.drain = 0;
    s.empty = kGaugeWidth - s.gauge;
    s.drain_timer = kDrainHold;
  }
}

void BattleHud::ShowDamage(const BC& who, int32_t amount) {
  Slot& s = slots_[SlotOf(who)];
  // The timer still holds its starting value only while no Update has run since the last hit, so
  // hits within one tick add up: 30 and then 12 show 42. A later hit, or one after a heal, starts
  // a new number.
  const bool merge = (s.flags & (kNumberShown | kDamage)) == (kNumberShown | kDamage) &&
                     s.number_timer == kNumberFrames;
  s.amount = merge ? s.amount + amount : amount;
  s.flags = (s.flags & ~kHeal) | kNumberShown | kDamage;
  s.number_timer = kNumberFrames;
  s.rise_speed = kRiseSpeed;
  s.rise = 0;
  const int32_t old = s.gauge;
  s.gauge = GaugeWidth(who.U32(BC::kHp), who.U32(BC::kMaxHp));
  s.drain_timer = kDrainHold;
  // Only the pixels lost since the last gauge value drain. A drained part left from an earlier hit
  // turns empty at once: 24 to 18 gives drain 6, and a further hit to 15 gives drain 3 and empty
  // 6.
  s.drain = old - s.gauge;
  s.empty = kGaugeWidth - s.drain - s.gauge;
}

// Merges amounts within one tick as ShowDamage does, but the gauge jumps straight to its new width
// and a drain still running is dropped.
int32_t BattleHud::ShowHeal(const BC& who, int32_t amount) {
  Slot& s = slots_[SlotOf(who)];
  const bool merge = (s.flags & (kNumberShown | kHeal)) == (kNumberShown | kHeal) &&
                     s.number_timer == kNumberFrames;
  s.amount = merge ? s.amount + amount : amount;
  s.flags = (s.flags & ~kDamage) | kNumberShown | kHeal;
  s.number_timer = kNumberFrames;
  s.rise_speed = kRiseSpeed;
  s.rise = 0;
  s.gauge = GaugeWidth(who.U32(BC::kHp), who.U32(BC::kMaxHp));
  s.drain_timer = 0;
  s.drain = 0;
  s.empty = kGaugeWidth - s.gauge;
  return s.gauge;
}

// The timers count calls, so the speed of the animations depends on calling this once per tick. A
// number is counted down for 90 calls and hidden by the next one.
void BattleHud::Update() {
  for (Slot& s : slots_) {
    if ((s.flags & kNumberShown) != 0) {
      if (s.number_timer != 0) {
        --s.number_timer;
      } else {
        s.flags &= ~kNumberShown;
      }
      if (s.rise_speed != 0) {
        --s.rise_speed;
        // The integer division makes the jump slow down: speeds 19 to 16 add 4 pixels each, 15 to
        // 12 add 3, and so on down to 0, which leaves the number 40 pixels up.
        s.rise += s.rise_speed / 4;
      }
    }
    if (s.drain > 0) {
      if (s.drain_timer != 0) {
        --s.drain_timer;
      } else {
        // The first pixel goes after the 40 held ticks, then one every 21 calls, as the timer runs
        // from 20 to 0 before the next step. The freed pixel moves to the empty part, so the three
        // parts still add up to 24.
        --s.drain;
        s.empty = kGaugeWidth - s.gauge - s.drain;
        s.drain_timer = kDrainStep;
      }
    }
  }
}

void BattleHud::Draw() {
  if (!Visible()) return;
  LockSurface(1);
  const PixelView view = LockedView();
  // The lock is released on this path too, so that every LockSurface is paired with an
  // UnlockSurface.
  if (view.pixels == nullptr) {
    UnlockSurface();
    return;
  }
  const int32_t ox = BattleOriginX * 16;
  const int32_t oy = BattleOriginY * 16;
  // The option governs the gauges alone; the numbers below are drawn whatever it says.
  if ((CurrentState.U32(GS::kSystemFlags) & SystemFlag::kHpBars) != 0) {
    for (size_t i = 0; i < kPartyBattleSlots; ++i) {
      const BC& who = BattleChars[i];
      const auto place = PlaceOf(who);
      if (!IsOccupied(who) || who.U32(BC::kHp) == 0 || !place) continue;
      const Slot& s = slots_[i];
      DrawHpGauge(view, std::clamp(place->x - ox + 36, kViewLeft, kGaugeRight),
                  std::clamp(place->y - oy + 34, kViewTop, kViewBottom), s.gauge, s.drain, s.empty);
    }
  }
  for (size_t i = 0; i < slots_.size(); ++i) {
    const BC& who = BattleChars[i];
    const Slot& s = slots_[i];
    const auto place = PlaceOf(who);
    if (!IsOccupied(who) || (s.flags & kNumberShown) == 0 || !place) continue;
    // The colour index changes every 4 ticks. As the tables hold two colours in turn, the number
    // blinks between them.
    const int phase = (s.number_timer / 4) % 4;
    const uint8_t colour = (s.flags & kDamage) != 0 ? kDamageColours[phase] : kHealColours[phase];
    // The body's height is taken off here but not for the gauge, so a number follows a body into
    // the air while the gauge stays at its ground position.
    DrawNumber3(view, std::clamp(place->x - ox + 36, kViewLeft, kNumberRight),
                std::clamp(place->y - place->z - oy - s.rise + 24, kViewTop, kViewBottom), s.amount,
                colour);
  }
  UnlockSurface();
}

void DrawHpGauge(const PixelView& view, int32_t x, int32_t y, int32_t filled, int32_t drained,
                 int32_t empty) {
  // The top and bottom edges span only the inner width and the side pixels only the inner rows,
  // which leaves the four corners open.
  for (int32_t i = 0; i < kGaugeWidth; ++i) {
    Put(view, x + i, y, kBorderColour);
    Put(view, x + i, y + 4, kBorderColour);
  }
  // Parts that would not fit the 24 inner pixels are cut.
  const int32_t a = std::clamp(filled, 0, kGaugeWidth);
  // Each part is limited to what the parts before it left over: 20, 10 and 5 are drawn as 20, 4
  // and 0. Negative widths count as 0.
  const int32_t b = std::clamp(drained, 0, kGaugeWidth - a);
  const int32_t c = std::clamp(empty, 0, kGaugeWidth - a - b);
  for (int32_t row = 0; row < 3; ++row) {
    const int32_t yy = y + 1 + row;
    Put(view, x - 1, yy, kBorderColour);
    Put(view, x + kGaugeWidth, yy, kBorderColour);
    int32_t xx = x;
    for (int32_t i = 0; i < a; ++i) Put(view, xx++, yy, kFilledColours[row]);
    for (int32_t i = 0; i < b; ++i) Put(view, xx++, yy, kDrainedColours[row]);
    for (int32_t i = 0; i < c; ++i) Put(view, xx++, yy, kEmptyColours[row]);
  }
}

void DrawNumber3(const PixelView& view, int32_t x, int32_t y, int32_t value, uint8_t colour) {
  if (MiniFont == nullptr) return;
  // Adding 1000 before the second remainder keeps the digits from going negative: 1234 gives 234,
  // and -7 gives 993.
  const int32_t v = (value % 1000 + 1000) % 1000;
  const int32_t digits[3] = {v / 100, v / 10 % 10, v % 10};
  bool leading = true;
  for (int cell = 0; cell < 3; ++cell) {
    const int32_t d = digits[cell];
    // The units cell is exempt, so 0 still shows one digit. A skipped cell keeps its width, which
    // leaves the number right-aligned.
    if (leading && d == 0 && cell < 2) continue;
    leading = false;
    // The font starts at the space character, so '5' is glyph 21, at byte 1344.
    const uint8_t* glyph = MiniFont + ('0' + d - kFirstGlyph) * kGlyphBytes;
    for (int row = 0; row < kGlyphSize; ++row) {
      for (int col = 0; col < kGlyphSize; ++col) {
        if (glyph[row * kGlyphSize + col] != kTransparent) {
          Put(view, x + cell * kGlyphSize + col, y + row, colour);
        }
      }
    }
  }
}

void InitBattleHud() {
  BattleHudObject.Init();
}
void ShowBattleHud() {
  BattleHudObject.Show();
}
void HideBattleHud() {
  BattleHudObject.Hide();
}
void DrawBattleHud() {
  BattleHudObject.Draw();
}
void ShowDamageNumber(const BC& who, int32_t amount) {
  BattleHudObject.ShowDamage(who, amount);
}
int32_t ShowHealNumber(const BC& who, int32_t amount) {
  return BattleHudObject.ShowHeal(who, amount);
}
void UpdateBattleHud() {
  BattleHudObject.Update();
}

}  // namespace zr3
