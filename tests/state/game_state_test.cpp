/*
 * Checks the game state as a flat byte record that is read and written by offset. The layout tests
 * pin the named offsets to literal numbers, so moving a field fails here before saved data is
 * misread. The flag tests reach the same bytes through bit numbers, and the snapshot test copies
 * the live global record out and back. Apart from that last test, the cases work on local records
 * and share nothing.
 */
#include "state/game_state.h"
#include "tests/support/saved_globals.h"

#include <gtest/gtest.h>

namespace zr3 {
namespace {

TEST(ByteRecord, ReadsAndWritesLittleEndianAndIgnoresTheOutside) {
  GameState s;
  s.SetU32(0x104, 0x12345678);
  EXPECT_EQ(s.U8(0x104), 0x78);
  EXPECT_EQ(s.U8(0x107), 0x12);
  // An unaligned read: the bytes from 0x104 are 78 56 34 12, so the two at 0x105 are 56 34, low
  // byte first.
  EXPECT_EQ(s.U16(0x105), 0x3456);
  s.SetI32(0xF0, -1);
  EXPECT_EQ(s.U32(0xF0), 0xFFFFFFFFu);
  s.SetF64(GameState::Spline(15) + SplineWork::kSy + 8 * 15, -0.1);  // the last double
  EXPECT_EQ(s.F64(GameState::Spline(15) + SplineWork::kSy + 8 * 15), -0.1);

  // The last bytes can be reached; a field that crosses the end reads 0 and is not written.
  s.SetU32(GameState::kSize - 4, 0xA1B2C3D4);
  EXPECT_EQ(s.U32(GameState::kSize - 4), 0xA1B2C3D4u);
  // Only two of the four bytes would fit. The write is dropped whole, so the last two bytes keep
  // B2 A1 from the write before and read as 0xA1B2.
  s.SetU32(GameState::kSize - 2, 0xFFFFFFFF);
  EXPECT_EQ(s.U32(GameState::kSize - 2), 0u);
  EXPECT_EQ(s.U16(GameState::kSize - 2), 0xA1B2);
  EXPECT_EQ(s.U8(GameState::kSize), 0);
  // Offset plus width wraps round to 2 here, so a bounds check that adds them would let this read
  // through.
  EXPECT_EQ(s.U32(SIZE_MAX - 1), 0u);
  // These two writes have no expectation after them: they must simply return without storing. The
  // second wraps too, as SIZE_MAX - 3 plus 8 gives 4.
  s.SetU8(GameState::kSize, 1);
  s.SetF64(SIZE_MAX - 3, 1.0);
}

TEST(GameStateLayout, RecordsLieAtTheirFileOffsets) {
  EXPECT_EQ(GameState::kSize, 28784u);
  // Actor records are 96 bytes apart from 0xB28, the byte after the last event flag.
  EXPECT_EQ(GameState::Actor(1) + GameState::kActorNextLinked, 0xB28u + 96 + 0x5C);
  EXPECT_EQ(GameState::Member(23) + BattleChar::kActorLink, 0x3B88u + 23 * 116 + 0x70);
  EXPECT_EQ(BattleChar::kSize, 116u);
  EXPECT_EQ(GameState::Spline(1), 0x4670u + 656);
  EXPECT_EQ(GameState::EquipSlot(3, 23), 0x1CCu + 46);
  EXPECT_EQ(GameState::GemSlot(2, 3), 0x404u);
  EXPECT_EQ(GameState::PartySlot(5), 0x138u);
  EXPECT_EQ(GameState::FormationCell(23), 0x22Au);
}

// Scripts and save files address the member records' fields by these offsets.
TEST(BattleCharLayout, EveryFieldLiesAtItsOffsetInTheRecord) {
  using BC = BattleChar;
  // Pairs of a named constant and its literal offset. The last field, four bytes at 0x70, ends the
  // 116-byte record.
  const size_t fields[][2] = {
      {BC::kIdWord, 0x00},       {BC::kBattleFlags, 0x02},  {BC::kNameIndex, 0x04},
      {BC::kLevel, 0x06},        {BC::kAttack, 0x08},       {BC::kDefence, 0x0A},
      {BC::kLuck, 0x0C},         {BC::kSpeed, 0x0E},        {BC::kMagicPower, 0x10},
      {BC::kMagicDefence, 0x12}, {BC::kKind, 0x14},         {BC::kCommandTarget, 0x16},
      {BC::kHp, 0x18},           {BC::kMaxHp, 0x1C},        {BC::kMp, 0x20},
      {BC::kMaxMp, 0x24},        {BC::kExp, 0x28},          {BC::kElementMask, 0x2C},
      {BC::kRewardR, 0x30},      {BC::kTintIndex, 0x34},    {BC::kHopFrame, 0x38},
      {BC::kMagicCell, 0x3C},    {BC::kStatus, 0x40},       {BC::kPartner, 0x44},
      {BC::kBodyHeight, 0x48},   {BC::kBehaviour, 0x4A},    {BC::kFlashColour, 0x4C},
      {BC::kWait, 0x4E},         {BC::kStateFrame, 0x50},   {BC::kCharId, 0x52},
      {BC::kMoves, 0x54},        {BC::kMove, 0x58},         {BC::kSavedMove, 0x5A},
      {BC::kTarget, 0x5C},       {BC::kSavedTarget, 0x5E},  {BC::kSpeedClass, 0x60},
      {BC::kStepPhase, 0x61},    {BC::kControl, 0x62},      {BC::kPushDir, 0x64},
      {BC::kState, 0x66},        {BC::kNextState, 0x67},    {BC::kElementClass, 0x68},
      {BC::kSubCounter, 0x69},   {BC::kTactics, 0x6A},      {BC::kFlashFrames, 0x6B},
      {BC::kCommand, 0x6C},      {BC::kCommandParam, 0x6E}, {BC::kActorLink, 0x70},
  };
  for (const auto& [field, offset] : fields) EXPECT_EQ(field, offset) << std::hex << offset;
}

TEST(EventFlags, FlagNIsBitNMod8OfByteNDiv8) {
  struct Case {
    size_t byte;
    uint32_t flag;
    uint8_t bit;
  };
  // Flag 255 lies in byte 255 / 8 = 31, at 0x728 + 0x1F = 0x747, as bit 255 % 8 = 7, which is
  // 0x80.
  const Case cases[] = {{0x728, 0, 0x01},   {0x728, 7, 0x80},          {0x729, 8, 0x01},
                        {0x747, 255, 0x80}, {0x728 + 640, 5120, 0x01}, {0xB27, 8191, 0x80}};
  for (const Case& c : cases) {
    // A fresh zeroed state for each case, so the byte can equal the bit only if no other bit was
    // set.
    GameState s;
    s.SetFlag(c.flag);
    EXPECT_EQ(s.U8(c.byte), c.bit) << c.flag;
    EXPECT_TRUE(s.Flag(c.flag));
    // Starting from all ones shows that clearing takes away one bit alone: flag 7 leaves 0x7F.
    s.SetU8(c.byte, 0xFF);
    s.ClearFlag(c.flag);
    EXPECT_EQ(s.U8(c.byte), 0xFF ^ c.bit) << c.flag;
    EXPECT_FALSE(s.Flag(c.flag));
  }
  // Past the last flag nothing is read or touched: the actor records follow. Flag 8192 is read
  // and cleared over a first actor byte of 0xFF, and set over one of 0.
  GameState s;
  // Flag 8192 would fall in byte 0x728 + 1024 = 0xB28. Unchecked, it would read as set here and
  // clearing it would leave 0xFE.
  s.SetU8(GameState::Actor(0), 0xFF);
  const GameState before = s;
  EXPECT_FALSE(s.Flag(8192));
  s.ClearFlag(8192);
  EXPECT_EQ(s, before);
  GameState t;
  t.SetFlag(8192);
  EXPECT_EQ(t, GameState());
}

// The game state put back for the next test of the process.
class Snapshot : public ::testing::Test {
  SavedGlobal<GameState> saved_state_{CurrentState};
};

TEST_F(Snapshot, CopiesTheLiveRecordWithEntryReasonOneInTheCopyOnly) {
  CurrentState.SetU32(GameState::kGold, 1234);
  CurrentState.SetU32(GameState::kEntryReason, kAfterVictory);
  // Cleared first, so that the 1 below can only come from TakeSnapshot.
  RamSnapshotValid = 0;
  TakeSnapshot();
  EXPECT_EQ(RamSnapshotValid, 1);
  EXPECT_EQ(RamSnapshot.U32(GameState::kGold), 1234u);
  EXPECT_EQ(RamSnapshot.U32(GameState::kEntryReason), kImageEntry);
  EXPECT_EQ(CurrentState.U32(GameState::kEntryReason), kAfterVictory);

  // Makes the live record differ from the copy before restoring. Afterwards the live entry reason
  // is kImageEntry as well, since the whole copy comes back.
  CurrentState.SetU32(GameState::kGold, 5);
  RestoreStateBackup();
  EXPECT_EQ(CurrentState, RamSnapshot);
}

}  // namespace
}  // namespace zr3
