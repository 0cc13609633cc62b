// The magic effects' test world: the headless display and virtual clock, a small magic table,
// participants in battle slots shown by actor records at chosen places, every other record free,
// a fresh task pool and curve paths, the map's saved palette with a known pattern, and fakes
// that record the sound effects, the effect-sprite loads, the damage (single, area and
// physical), the on-hit effects, knockbacks and pushed states, the action queue, and attack pose
// rows that a test gives.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "battle/install_hooks.h"
#include "battle/magic/effect_sprites.h"
#include "battle/magic/magic_hooks.h"
#include "battle/magic/magic_tasks.h"
#include "engine/hooks.h"
#include "engine/palette.h"
#include "rules/curve_paths.h"
#include "state/battle_actors.h"
#include "state/game_state.h"
#include "tests/support/battle_globals.h"
#include "tests/support/item_tables.h"
#include "tests/support/ui_fixture.h"

namespace zr3 {

// Magic 1: element 1, power 30, 5 MP; magic 81 runs its course with power 70; 55 is task-only;
// 77 the rebound; 8 is a single-target spell of element 2.
inline std::vector<tools::MagicRow> WorldMagic() {
  return {{.id = 0, .name = "なし", .level = 1},
          {.id = 1,
           .name = "炎の矢",
           .flags = 0x44,
           .range = 6,
           .cast_time = 20,
           .mp_cost = 5,
           .level = 1,
           .anim = 1,
           .power = 30},
          {.id = 8, .name = "氷", .flags = 0x44, .mp_cost = 4, .level = 1, .power = 12},
          {.id = 55, .name = "印", .target = 3, .level = 1},
          {.id = 77, .name = "反射", .target = 3, .level = 1, .power = 1},
          {.id = 81,
           .name = "炎の雨",
           .flags = 0x44,
           .mp_cost = 9,
           .level = 1,
           .anim = 1,
           .power = 70}};
}

struct DamageCall {
  int32_t caster, target, element, power;
  bool with_sound;
  bool operator==(const DamageCall&) const = default;
};

struct AreaDamageCall {
  int32_t caster, element, power;
  bool with_sound;
  bool operator==(const AreaDamageCall&) const = default;
};

struct MagicWorldLog {
  std::vector<int32_t> sounds;
  std::vector<uint8_t> sound_overlaps;
  std::vector<int32_t> sprite_loads;
  std::vector<DamageCall> damage;
  std::vector<int32_t> queued;    // slots
  std::vector<int32_t> dequeued;  // slots, -1 for none
  std::vector<AreaDamageCall> area_damage;
  // Physical hits: element 0, and as power the attacker's attack value at the hit.
  std::vector<DamageCall> physical_damage;
  uint32_t physical_hp_loss = 0;  // each physical hit takes this much HP
  // On-hit effects tried: {code, amount}; the one in cast_code says the move is cast.
  std::vector<std::pair<int32_t, int32_t>> hit_effects;
  int32_t cast_code = -1;
  std::vector<int32_t> knocked;                     // slots
  std::vector<std::pair<int32_t, int32_t>> pushed;  // {slot, state}
  std::map<int32_t, std::vector<uint8_t>> pose_rows;
};

inline MagicWorldLog& WorldLog() {
  static MagicWorldLog log;
  return log;
}

inline int32_t SlotOf(const BattleChar* who) {
  return who == nullptr ? -1 : who->U16(BattleChar::kIdWord) & 0x0F;
}

class MagicWorld : public UiTest {
  SavedBattleGlobals saved_globals_;

 protected:
  static constexpr int32_t kCaster = 0;  // slot 0, body record 1
  static constexpr int32_t kEnemy = 6;   // slot 6, body record 7

  void SetUp() override {
    UiTest::SetUp();
    InstallItemTables();
    InstallMagicTables(WorldMagic());
    InstallBattleHooks();
    CurrentState = GameState();
    for (size_t slot = 0; slot < 6; ++slot) CurrentState.SetI32(0x124 + 4 * slot, -1);
    for (int32_t k = 0; k < 128; ++k) {
      SetSpriteField(k, EffectField::kAttributes, kSpriteFree);
      SetSpriteField(k, EffectField::kLink, kNoSprite);
    }
    for (BattleChar& who : BattleChars) {
      who = BattleChar();
      who.SetU16(BattleChar::kIdWord, BattleChar::kAbsent);
      who.SetI32(BattleChar::kActorLink, -1);
    }
    ResetMagicEffectTasks();
    ResetSplineWorks();
    for (size_t i = 0; i < SavedPalette.size(); ++i) {
      SavedPalette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7, 0};
    }
    WorldLog() = MagicWorldLog();
    Hooks.play_se = [](int32_t n, uint8_t allow_dup, uint8_t, int32_t) {
      WorldLog().sounds.push_back(n);
      WorldLog().sound_overlaps.push_back(allow_dup);
      return true;
    };
    MagicHooks.load_effect_sprite = [](int32_t magic) { WorldLog().sprite_loads.push_back(magic); };
    MagicHooks.magic_damage = [](BattleChar& caster, BattleChar& target, int32_t element,
                                 int32_t power, bool with_sound) {
      WorldLog().damage.push_back({SlotOf(&caster), SlotOf(&target), element, power, with_sound});
      return true;
    };
    MagicHooks.area_magic_damage = [](BattleChar& caster, int32_t element, int32_t power,
                                      bool with_sound) {
      WorldLog().area_damage.push_back({SlotOf(&caster), element, power, with_sound});
    };
    MagicHooks.physical_damage = [](BattleChar& attacker, BattleChar& target, bool with_sound) {
      WorldLog().physical_damage.push_back(
          {SlotOf(&attacker), SlotOf(&target), 0, attacker.U16(BattleChar::kAttack), with_sound});
      const uint32_t hp = target.U32(BattleChar::kHp);
      const uint32_t loss = std::min(hp, WorldLog().physical_hp_loss);
      target.SetU32(BattleChar::kHp, hp - loss);
      return hp != loss;
    };
    MagicHooks.apply_hit_effect = [](BattleChar&, BattleChar&, int32_t code, int32_t amount) {
      WorldLog().hit_effects.push_back({code, amount});
      return code == WorldLog().cast_code;
    };
    MagicHooks.knock_back = [](BattleChar& who, uint32_t) {
      WorldLog().knocked.push_back(SlotOf(&who));
      return true;
    };
    MagicHooks.push_actor_state = [](BattleChar& who, uint8_t state) {
      WorldLog().pushed.push_back({SlotOf(&who), state});
    };
    MagicHooks.attack_pose_step = [](int32_t row, int32_t index) -> uint8_t {
      const auto it = WorldLog().pose_rows.find(row);
      if (it == WorldLog().pose_rows.end() || index < 0 ||
          static_cast<size_t>(index) >= it->second.size()) {
        return 0xFF;
      }
      return it->second[static_cast<size_t>(index)];
    };
    MagicHooks.queue_actor_action = [](BattleChar& who) {
      WorldLog().queued.push_back(SlotOf(&who));
    };
    MagicHooks.dequeue_actor_action = [](BattleChar* who) {
      WorldLog().dequeued.push_back(SlotOf(who));
    };
    Place(kCaster, 1, 160, 96, BattleChar::kPartySide);
    Place(kEnemy, 7, 320, 192, BattleChar::kEnemySide);
  }

  void TearDown() override {
    ResetMagicHooks();
    UiTest::TearDown();
  }

  // Puts a participant into the battle slot, shown by the body record at fine (x, y).
  static BattleChar& Place(int32_t slot, int32_t body, int32_t x, int32_t y, uint16_t side) {
    BattleChar& who = BattleChars[static_cast<size_t>(slot)];
    who = BattleChar();
    who.SetU16(BattleChar::kIdWord, static_cast<uint16_t>(side | slot));
    who.SetU32(BattleChar::kHp, 100);
    who.SetU32(BattleChar::kMp, 50);
    who.SetU16(BattleChar::kTarget, 0xFFFF);
    who.SetI32(BattleChar::kActorLink, body);
    SetSpriteField(body, EffectField::kAttributes, kSpriteShadow);
    SetSpriteField(body, EffectField::kFineX, x);
    SetSpriteField(body, EffectField::kFineY, y);
    SetSpriteField(body, EffectField::kCellX, x / 16);
    SetSpriteField(body, EffectField::kCellY, y / 16);
    SetSpriteField(body, EffectField::kTint, 22);
    SetSpriteField(body, EffectField::kChipBank, 100 + slot);
    return who;
  }

  static BattleChar& Slot(int32_t slot) { return BattleChars[static_cast<size_t>(slot)]; }
  static int32_t Field(int32_t record, size_t field) { return SpriteField(record, field); }

  // Battle frames: the update pass, n times.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) UpdateMagicEffects();
  }

  // Takes every free effect sprite but count.
  static void LeaveFreeSprites(int32_t count) {
    int32_t left = 0;
    for (int32_t k = 127; k >= kFirstEffectSprite; --k) {
      if ((Field(k, EffectField::kAttributes) & kSpriteFree) == 0) continue;
      if (left < count) {
        ++left;
      } else {
        SetSpriteField(k, EffectField::kAttributes, 0);
      }
    }
  }
};

}  // namespace zr3
