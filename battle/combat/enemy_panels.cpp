/*
 * Keeps the enemy status boxes in step with the battle records. RefreshEnemyPanel turns a slot
 * into a panel index, chooses a new place and label when opening, and otherwise hands the panel
 * its present ones back with fresh HP. The label texts sit in static buffers, so they stay valid
 * after the call.
 */
#include "battle/combat/enemy_panels.h"

#include <algorithm>
#include <cstdint>

#include "battle/actors/participants.h"
#include "battle/data/battle_data.h"
#include "field/actors/actors.h"
#include "state/battle_state.h"
#include "state/game_state.h"

namespace zr3 {

std::array<GaugeBox, kEnemyPanelCount> EnemyPanels;

namespace {

using BC = BattleChar;

constexpr int32_t kLeftPanelX = 48;
constexpr int32_t kRightPanelX = 480;
constexpr int32_t kLeaderColumnForLeft = 20;
constexpr int32_t kPanelTop = 32;
constexpr int32_t kPanelStep = 40;
constexpr uint32_t kLeaderRecord = 0;

// The panels' labels: each enemy's name, terminated, cut to the buffer.
constexpr size_t kLabelBytes = 64;
std::array<std::array<uint8_t, kLabelBytes>, kEnemyPanelCount> Labels{};

const uint8_t* LabelFor(size_t panel, uint16_t name_index) {
  std::array<uint8_t, kLabelBytes>& label = Labels[panel];
  // Clearing first and copying at most 63 bytes leaves a closing 0; without data or a name the
  // label is empty.
  label.fill(0);
  if (const std::optional<BattleData> data = OpenBattleData()) {
    if (const auto name = data->Name(name_index)) {
      std::copy_n(name->begin(), std::min(name->size(), kLabelBytes - 1), label.begin());
    }
  }
  return label.data();
}

}  // namespace

void RefreshEnemyPanel(const BC& who, bool open) {
  const size_t slot = who.U16(BC::kIdWord) & BC::kSlotBits;
  if (slot < kFirstEnemySlot || slot > kLastEnemySlot) return;
  const size_t k = slot - kFirstEnemySlot;
  GaugeBox& panel = EnemyPanels[k];
  int32_t x = panel.x;
  int32_t y = panel.y;
  PackedText label = panel.label;
  if (open) {
    const int32_t leader_column = ActorField(kLeaderRecord, GameState::kActorX) - BattleOriginX;
    x = leader_column >= kLeaderColumnForLeft ? kLeftPanelX : kRightPanelX;
    // Slot 9 gives k = 3, so its box sits at y = 32 + 3 * 40 = 152.
    y = kPanelTop + kPanelStep * static_cast<int32_t>(k);
    label = PackedText(LabelFor(k, who.U16(BC::kNameIndex)));
  }
  panel.SetBox(x, y, static_cast<int32_t>(who.U32(BC::kHp)),
               static_cast<int32_t>(who.U32(BC::kMaxHp)), label);
}

}  // namespace zr3
