// The battle's status display over the play view: a small HP gauge above each party member whose
// lost part drains away, and a number over each participant hit or healed that jumps up and
// blinks (red-toned for damage, green-toned for healing).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/pixel_view.h"
#include "state/battle_char.h"

namespace zr3 {

constexpr int32_t kGaugeWidth = 24;

// The filled part of a gauge in pixels: 0 at HP 0, full at max HP, else HP x 24 / max HP; a
// maximum of 0 or HP above the maximum gives a full gauge.
int32_t GaugeWidth(uint32_t hp, uint32_t max_hp);

class BattleHud {
 public:
  static constexpr uint32_t kNumberShown = 0x1;
  static constexpr uint32_t kDamage = 0x2;
  static constexpr uint32_t kHeal = 0x4;
  static constexpr int32_t kNumberFrames = 90;
  static constexpr int32_t kRiseSpeed = 20;
  static constexpr int32_t kDrainHold = 40;
  static constexpr int32_t kDrainStep = 20;

  struct Slot {
    uint32_t flags = 0;
    int32_t amount = 0;
    int32_t rise = 0;
    int32_t rise_speed = 0;
    int32_t number_timer = 0;
    int32_t gauge = kGaugeWidth;
    int32_t drain = 0;
    int32_t empty = 0;
    int32_t drain_timer = 0;
  };

  // Every slot cleared, the display hidden, and the gauges of the slots in use matched to HP.
  void Init();
  void Show() { visible_ |= 1; }
  void Hide() { visible_ &= ~1u; }
  bool Visible() const { return (visible_ & 1) != 0; }
  // Gauges and numbers into the locked back buffer (the battle field's origin from
  // BattleOrigin).
  void Draw();
  void ShowDamage(const BattleChar& who, int32_t amount);
  // Returns the new gauge.
  int32_t ShowHeal(const BattleChar& who, int32_t amount);
  void Update();

  const Slot& At(size_t slot) const { return slots_[slot & 15]; }

 private:
  std::array<Slot, 16> slots_{};
  uint32_t visible_ = 0;
};

// The one status display of the battle.
extern BattleHud BattleHudObject;

void InitBattleHud();
void ShowBattleHud();
void HideBattleHud();
void DrawBattleHud();
void ShowDamageNumber(const BattleChar& who, int32_t amount);
int32_t ShowHealNumber(const BattleChar& who, int32_t amount);
void UpdateBattleHud();

// A gauge of filled, drained and empty pixels with its border, its inner left pixel at (x + 0,
// y + 1).
void DrawHpGauge(const PixelView& view, int32_t x, int32_t y, int32_t filled, int32_t drained,
                 int32_t empty);
// The hundreds, tens and units of value mod 1000 in three 8-pixel MiniFont cells; leading zeros
// are left empty.
void DrawNumber3(const PixelView& view, int32_t x, int32_t y, int32_t value, uint8_t colour);

}  // namespace zr3
