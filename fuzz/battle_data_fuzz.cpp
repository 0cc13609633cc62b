// Input: byte 0 the position index, bytes 1-4 the random state, the rest a battle data block
// (at most the 0x3000 bytes of its buffer) in a buffer of exactly its size. The block is opened,
// its position and names read, and its set-up script run with the battle's set-up opcodes alone
// (any other opcode ends the run) and an instruction limit. Afterwards every body must lie
// among the actor records and no scripted body past the battle's own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "battle/actors/action_queue.h"
#include "battle/actors/battle_counters.h"
#include "battle/actors/participants.h"
#include "battle/data/battle_data.h"
#include "battle/data/setup_opcodes.h"
#include "engine/random.h"
#include "field/script/script.h"
#include "state/game_state.h"

namespace {

constexpr size_t kHeader = 5;
constexpr size_t kBlockRoom = 0x3000;
constexpr uint64_t kStepLimit = 20000;
constexpr size_t kNamesRead = 64;

struct Setup {
  Setup() {
    zr3::ScriptOpTable.fill(nullptr);
    zr3::InstallBattleSetupOpcodes();
  }
};

void FreshBattle(uint32_t random_state) {
  zr3::CurrentState = zr3::GameState{};
  zr3::RamSnapshot = zr3::GameState{};
  for (size_t k = 6; k < 122; ++k) {
    zr3::CurrentState.SetU32(zr3::GameState::Actor(k) + zr3::GameState::kActorFlags, 0x80);
    zr3::CurrentState.SetI32(zr3::GameState::Actor(k) + zr3::GameState::kActorNextLinked, -1);
  }
  zr3::RandomState = random_state;
  zr3::ClearBattleChars();
  zr3::ResetBattleCounters();
  zr3::ClearActionQueue();
  zr3::ResetBattleDataDamage();
}

void CheckBodies() {
  if (zr3::NextBattleSprite > zr3::kNoBattleSprite) __builtin_trap();
  for (const zr3::BattleChar& c : zr3::BattleChars) {
    const int32_t link = c.I32(zr3::BattleChar::kActorLink);
    if (link != zr3::BattleChar::kNoBody && (link < 0 || link >= 128)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < kHeader) return 0;
  FreshBattle(static_cast<uint32_t>(data[1] | data[2] << 8 | data[3] << 16) |
              static_cast<uint32_t>(data[4]) << 24);
  const size_t length = std::min(size - kHeader, kBlockRoom);
  const std::unique_ptr<uint8_t[]> block(new uint8_t[length]);
  std::copy(data + kHeader, data + kHeader + length, block.get());

  std::string error;
  const std::optional<zr3::BattleData> battle =
      zr3::BattleData::Open({block.get(), length}, &error);
  if (battle) {
    battle->Position(data[0]);
    for (size_t i = 0; i < kNamesRead; ++i) battle->Name(i);
    zr3::detail::LimitScriptSteps(kStepLimit);
    zr3::RunBattleSetupScript(*battle);
    CheckBodies();
  }
  zr3::SetScriptBase({});
  return 0;
}
