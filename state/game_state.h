// The game-state record: 28,784 bytes that scripts address by offset and save files store as is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/battle_char.h"
#include "state/byte_record.h"
#include "state/spline_work.h"

namespace zr3 {

class GameState : public ByteRecord<28784> {
 public:
  // System fields.
  static constexpr size_t kCameraX = 0x000;  // camera cell
  static constexpr size_t kCameraY = 0x004;
  static constexpr size_t kScrollLeft = 0x008;  // scroll limits of the camera cell
  static constexpr size_t kScrollRight = 0x00C;
  static constexpr size_t kScrollTop = 0x010;
  static constexpr size_t kScrollBottom = 0x014;
  static constexpr size_t kCameraFineX = 0x018;
  static constexpr size_t kCameraFineY = 0x01C;
  static constexpr size_t kSpeedIndex = 0x020;  // given to every field character at a new game
  static constexpr size_t kBlockX = 0x024;      // world block of the field map's upper left
  static constexpr size_t kBlockY = 0x028;
  static constexpr size_t kOriginX = 0x02C;  // field map origin in cells
  static constexpr size_t kOriginY = 0x030;
  static constexpr size_t kQuadrantBlocks = 0x034;  // 4 x u32 map block ids, 0xFFFF empty
  static constexpr size_t kBattlePhase = 0x044;
  static constexpr size_t kBattlePosition = 0x048;
  static constexpr size_t kWalkLock = 0x04C;
  static constexpr size_t kRenderMode = 0x050;
  static constexpr size_t kLayerFineX = 0x054;
  static constexpr size_t kLayerFineY = 0x058;
  static constexpr size_t kQuake = 0x05C;
  static constexpr size_t kEntryDirection = 0x060;
  static constexpr size_t kMapChips = 0x064;  // archive entry ids
  static constexpr size_t kMapPatterns = 0x068;
  static constexpr size_t kMusicTrack = 0x06C;
  static constexpr size_t kMapNumber = 0x070;
  static constexpr size_t kEntrance = 0x074;
  static constexpr size_t kFrameCount = 0x078;
  static constexpr size_t kFrameScriptRuns = 0x07C;
  static constexpr size_t kWaveAmplitude = 0x090;
  static constexpr size_t kWavePhase = 0x094;
  static constexpr size_t kEngineSwitches = 0x098;
  static constexpr size_t kSwayPhase = 0x09C;
  static constexpr size_t kLifetimeR = 0x0A0;
  static constexpr size_t kCollectionBitsA = 0x0A4;  // owned items 450 + bit
  static constexpr size_t kCollectionBitsB = 0x0A8;  // owned items 475 + bit
  static constexpr size_t kMoveRestriction = 0x0AC;
  static constexpr size_t kExtraMoves = 0x0B0;
  static constexpr size_t kMapEntryMark = 0x0B4;
  static constexpr size_t kWipeColour = 0x0B8;  // red, green, blue bytes
  static constexpr size_t kWorldMapSheet = 0x0BC;
  static constexpr size_t kMenuTick = 0x0C0;  // frames of the running menu
  static constexpr size_t kCasinoCoins = 0x0C8;
  static constexpr size_t kFormation = 0x0D4;
  static constexpr size_t kCategory16Bits = 0x0D8;  // owned items 240 + bit
  static constexpr size_t kFormationBits = 0x0DC;   // owned items 210 + bit
  static constexpr size_t kGemBits = 0x0E0;         // owned items 180 + bit
  static constexpr size_t kChosenMember = 0x0E4;
  static constexpr size_t kShownMember = 0x0E8;
  static constexpr size_t kActorCount = 0x0EC;
  static constexpr size_t kFollower = 0x0F0;  // actor index, -1 none
  static constexpr size_t kLastItem = 0x0F4;
  static constexpr size_t kLastMove = 0x0F8;
  static constexpr size_t kLastGold = 0x0FC;
  static constexpr size_t kLastR = 0x100;
  static constexpr size_t kGold = 0x104;
  static constexpr size_t kR = 0x108;
  static constexpr size_t kPlaceName = 0x10C;
  static constexpr size_t kSpriteSet = 0x110;
  static constexpr size_t kEntryReason = 0x11C;
  static constexpr size_t kLastSavePage = 0x120;
  static constexpr size_t kPartySlots = 0x124;  // 6 x i32 member ids, -1 empty
  static constexpr size_t kEquipSlots = 0x13C;  // 4 arrays of 24 u16 item ids
  static constexpr size_t kFormationCells = 0x1FC;
  static constexpr size_t kInventoryIds = 0x22C;
  static constexpr size_t kKeyItemIds = 0x2AC;
  static constexpr size_t kInventoryCounts = 0x2FC;
  static constexpr size_t kKeyItemCounts = 0x37C;
  static constexpr size_t kRawInput = 0x3CC;
  static constexpr size_t kSystemFlags = 0x3D0;
  static constexpr size_t kLastSaveEntry = 0x3D4;
  static constexpr size_t kGemSlots = 0x3D8;  // members 0-2, four u32 item ids each
  static constexpr size_t kGemHolderList = 0x418;
  static constexpr size_t kSkillLists = 0x428;
  static constexpr size_t kMoveListWork = 0x628;

  // Regions after the system fields.
  static constexpr size_t kEventFlags = 0x728;
  static constexpr size_t kActors = 0xB28;
  static constexpr size_t kProbeActor = 0x3B28;
  static constexpr size_t kMembers = 0x3B88;
  static constexpr size_t kFifthBlock = 0x4668;
  static constexpr size_t kSplineWorks = 0x4670;
  static constexpr size_t kMonsterDefeatCounts = 0x6F70;

  static constexpr uint32_t kFlagCount = 8192;
  static constexpr size_t kActorSlots = 128;
  static constexpr size_t kMemberCount = 24;
  static constexpr size_t kMemberSize = BattleChar::kSize;
  static constexpr size_t kPartySlotCount = 6;
  static constexpr size_t kEquipSlotCount = 4;
  static constexpr size_t kGemHolders = 3;
  static constexpr size_t kGemSlotCount = 4;
  static constexpr size_t kInventorySlots = 64;
  static constexpr size_t kKeyItemSlots = 16;
  static constexpr size_t kSplineSlots = 16;
  static constexpr size_t kSplineSize = SplineWork::kSize;

  // The field characters: 96-byte records; actor 0 is the leader.
  static constexpr size_t kActorSize = 96;
  static constexpr size_t kActorX = 0x00;  // cell
  static constexpr size_t kActorY = 0x04;
  static constexpr size_t kActorZ = 0x08;
  static constexpr size_t kActorDirection = 0x0C;  // 0-7, 8 or more none
  static constexpr size_t kActorSpriteBase = 0x10;
  static constexpr size_t kActorPattern = 0x14;
  static constexpr size_t kActorTileBank = 0x18;
  static constexpr size_t kActorDrawVariant = 0x1C;
  static constexpr size_t kActorSizeClass = 0x20;
  static constexpr size_t kActorArrivals = 0x24;
  static constexpr size_t kActorCounter = 0x28;
  static constexpr size_t kActorFlags = 0x2C;
  static constexpr size_t kActorSlideBits = 0x30;
  static constexpr size_t kActorWander = 0x34;
  static constexpr size_t kActorArc = 0x38;
  static constexpr size_t kActorFineX = 0x3C;
  static constexpr size_t kActorFineY = 0x40;
  static constexpr size_t kActorFineZ = 0x44;
  static constexpr size_t kActorBlockX = 0x48;
  static constexpr size_t kActorBlockY = 0x4C;
  static constexpr size_t kActorSpeed = 0x50;
  static constexpr size_t kActorAnimPeriod = 0x54;
  static constexpr size_t kActorAnimCountdown = 0x58;
  static constexpr size_t kActorNextLinked = 0x5C;  // -1 none

  // Offsets of indexed records and array entries.
  static constexpr size_t Actor(size_t k) { return kActors + k * kActorSize; }
  static constexpr size_t Member(size_t m) { return kMembers + m * kMemberSize; }
  static constexpr size_t Spline(size_t s) { return kSplineWorks + s * kSplineSize; }
  static constexpr size_t PartySlot(size_t i) { return kPartySlots + 4 * i; }
  static constexpr size_t EquipSlot(size_t slot, size_t member) {
    return kEquipSlots + slot * 2 * kMemberCount + 2 * member;
  }
  static constexpr size_t FormationCell(size_t member) { return kFormationCells + 2 * member; }
  static constexpr size_t GemSlot(size_t holder, size_t k) {
    return kGemSlots + 4 * (holder * kGemSlotCount + k);
  }

  // A copy of member record m (0..23; any other m gives a record of zeros).
  BattleChar MemberRecord(size_t m) const;

  // Event flag n is bit n mod 8 of byte n div 8 of the flag bytes; flags past the last read as
  // clear and are never set.
  bool Flag(uint32_t n) const;
  void SetFlag(uint32_t n);
  void ClearFlag(uint32_t n);
};

static_assert(GameState::Actor(GameState::kActorSlots) == GameState::kProbeActor);
static_assert(GameState::Member(GameState::kMemberCount) == GameState::kFifthBlock);
static_assert(GameState::Spline(GameState::kSplineSlots) == GameState::kMonsterDefeatCounts);
static_assert(GameState::kMonsterDefeatCounts + 256 == GameState::kSize);

// Bits of the SystemFlags word.
namespace SystemFlag {
constexpr uint32_t kAutoSlide = 0x0001;
constexpr uint32_t kMusicOn = 0x0002;
constexpr uint32_t kFastMessages = 0x0004;
constexpr uint32_t kPaletteChanged = 0x0020;
constexpr uint32_t kHpBars = 0x0040;
constexpr uint32_t kOpaqueWindows = 0x0080;
constexpr uint32_t kCameraFixed = 0x0100;
constexpr uint32_t kLeaderLocked = 0x0200;
constexpr uint32_t kFieldHidden = 0x0400;
constexpr uint32_t kNoEntryWipe = 0x0800;
constexpr uint32_t kNoLeaderProbe = 0x1000;
constexpr uint32_t kOverlayOnly = 0x2000;
constexpr uint32_t kMessageKeys = 0x4000;
constexpr uint32_t kInstantText = 0x8000;
}  // namespace SystemFlag

// Bits of the EngineSwitches word.
namespace EngineSwitch {
constexpr uint32_t kChipAnimFrozen = 0x01;
constexpr uint32_t kNoEntryPalette = 0x02;
constexpr uint32_t kMusicIgnored = 0x04;
constexpr uint32_t kNoTrackBanner = 0x08;
constexpr uint32_t kBattleCancelIgnored = 0x10;
}  // namespace EngineSwitch

// Why a map is entered (the EntryReason field).
enum EntryReason : uint32_t {
  kFreshEntry = 0,
  kImageEntry = 1,  // a saved or snapshot image: positions kept
  kAfterVictory = 2,
  kAfterRetreat = 3,
};

extern GameState CurrentState;
extern GameState StagingState;
extern GameState RamSnapshot;
// Set by every copy into RamSnapshot; a new game clears it.
extern uint8_t RamSnapshotValid;

// Sets event flag n of the live record.
void SetFlag(uint32_t n);
// Copies CurrentState into RamSnapshot with EntryReason 1 in the copy; the snapshot is valid.
void TakeSnapshot();
// Copies RamSnapshot over CurrentState.
void RestoreStateBackup();

}  // namespace zr3
