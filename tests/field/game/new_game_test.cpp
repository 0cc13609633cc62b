/*
 * Checks the state record that starting a new game leaves behind, byte for byte. The first test
 * fills the live record with a pattern, runs InitNewGame and compares the result with an image
 * built by hand at literal offsets, skipping the bytes that adding items changes. The second
 * installs the item tables and checks those skipped bytes, and the third checks that an old
 * snapshot stops counting as valid.
 */
#include "field/game/new_game.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "state/game_state.h"
#include "tests/support/item_tables.h"
#include "tests/support/saved_globals.h"

namespace zr3 {
namespace {

// The new-game image written out from the record's table of new-game values, with offsets
// spelled out rather than taken from the code under test.
class Image {
 public:
  Image() : bytes_(28784, 0) {}
  // Stores the value low byte first, so Put32(0x034, 0x6000) leaves 00 60 00 00.
  void Put(size_t off, uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes_[off + i] = static_cast<uint8_t>(value >> (8 * i));
  }
  // A negative value keeps its two's complement pattern: -1 becomes four bytes of 0xFF.
  void Put32(size_t off, int64_t value) { Put(off, static_cast<uint64_t>(value), 4); }
  void Put16(size_t off, uint32_t value) { Put(off, value, 2); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

Image ExpectedNewGame() {
  Image e;
  e.Put32(0x00C, 124);
  e.Put32(0x014, 116);
  e.Put32(0x020, 2);
  e.Put32(0x024, 41);
  e.Put32(0x028, 16);
  e.Put32(0x034, 0x6000);
  e.Put32(0x064, 0x1000);
  e.Put32(0x068, 0x1001);
  e.Put32(0x06C, 1);
  e.Put32(0x074, 3);
  e.Put32(0x0BC, 1);
  e.Put32(0x0EC, 1);
  e.Put32(0x0F0, -1);
  e.Put32(0x124, 0);
  // Only the first of the six slots holds 0; the other five hold -1.
  for (int i = 1; i < 6; ++i) e.Put32(0x124 + 4 * i, -1);
  e.Put16(0x13C, 1);    // member 0, equipment slot 0
  e.Put16(0x16C, 140);  // member 0, equipment slot 1
  for (int m = 0; m < 24; ++m) e.Put16(0x1FC + 2 * m, 1);
  e.Put32(0x3D0, 0x43);
  for (int k = 0; k < 6; ++k) {
    const size_t a = 0xB28 + 96 * k;
    e.Put32(a + 0x0C, 8);
    e.Put32(a + 0x10, 128 * k);
    e.Put32(a + 0x18, 64 * k);
    e.Put32(a + 0x2C, k == 0 ? 1 : 0x82);
    e.Put32(a + 0x50, 2);
    e.Put32(a + 0x54, 14);
    e.Put32(a + 0x58, 14);
    e.Put32(a + 0x5C, -1);
  }
  const uint16_t stats[6] = {4, 4, 3, 4, 3, 3};
  for (int m = 0; m < 24; ++m) {
    const size_t r = 0x3B88 + 116 * m;
    // Member 0 gets 16 and the others 144 + m, so member 1 gets 145 and member 23 gets 167.
    e.Put16(r + 0x00, m == 0 ? 16 : 144 + m);
    e.Put16(r + 0x06, 1);
    for (int i = 0; i < 6; ++i) e.Put16(r + 0x08 + 2 * i, stats[i]);
    e.Put16(r + 0x16, 0xFFFF);
    for (size_t f : {0x18, 0x1C, 0x20, 0x24}) e.Put32(r + f, 20);
    e.Put16(r + 0x48, 3);
    e.Put16(r + 0x4E, 1);
    e.Put16(r + 0x50, 1);
    e.Put16(r + 0x5C, 0xFFFF);
    e.Put16(r + 0x5E, 0xFFFF);
    e.Put(r + 0x6A, 6, 1);
  }
  return e;
}

// Where the two new-game items go: the item ownership words, the last item id and the lists.
bool InItemRegion(size_t off) {
  for (size_t word : {0x0A4, 0x0A8, 0x0D8, 0x0DC, 0x0E0, 0x0F4}) {
    if (off >= word && off < word + 4) return true;
  }
  return off >= 0x22C && off < 0x39C;
}

TEST(InitNewGame, WritesTheNewGameImageOverAnyEarlierState) {
  SavedGlobal<GameState> saved_state{CurrentState};
  // As 37 is odd, the pattern runs through all 256 byte values, so a byte that InitNewGame fails
  // to write shows up at nearly every offset, even where the new game has 0.
  for (size_t i = 0; i < GameState::kSize; ++i) {
    CurrentState.SetU8(i, static_cast<uint8_t>(i * 37 + 11));
  }
  InitNewGame();
  const Image image = ExpectedNewGame();
  const std::vector<uint8_t>& expected = image.bytes();
  int mismatches = 0;
  for (size_t off = 0; off < GameState::kSize && mismatches < 10; ++off) {
    // These bytes depend on the item tables, which this test does not install; the next test
    // checks them.
    if (InItemRegion(off)) continue;
    if (CurrentState.U8(off) != expected[off]) {
      ADD_FAILURE() << "byte 0x" << std::hex << off << ": 0x" << int{CurrentState.U8(off)}
                    << " where the new game has 0x" << int{expected[off]};
      ++mismatches;
    }
  }
}

TEST(InitNewGame, AddsItems428And211AndNothingElse) {
  SavedGlobal<GameState> saved_state{CurrentState};
  const SavedContentTables saved_tables;
  InstallItemTables();  // 428 a key item, 211 a formation
  InitNewGame();
  using GS = GameState;
  EXPECT_EQ(CurrentState.U16(0x2AC), 428);  // key-item list, slot 0
  EXPECT_EQ(CurrentState.U16(0x37C), 1);
  // Formation bits count from item 210, so 211 is bit 1 and the word is 2.
  EXPECT_EQ(CurrentState.U32(0x0DC), 1u << (211 - 210));  // formation bits
  EXPECT_EQ(CurrentState.U32(0x0F4), 211u);               // the last item added
  for (size_t off = 0x22C; off < 0x39C; off += 2) {
    if (off == 0x2AC || off == 0x37C) continue;
    EXPECT_EQ(CurrentState.U16(off), 0) << std::hex << off;
  }
  for (size_t word :
       {GS::kCollectionBitsA, GS::kCollectionBitsB, GS::kCategory16Bits, GS::kGemBits}) {
    EXPECT_EQ(CurrentState.U32(word), 0u);
  }
}

TEST(InitNewGame, ForgetsTheSnapshotOfAnEarlierGame) {
  SavedGlobal<GameState> saved_state{CurrentState};
  SavedGlobal<decltype(RamSnapshotValid)> saved_snapshot{RamSnapshotValid};
  RamSnapshotValid = 1;
  InitNewGame();
  EXPECT_EQ(RamSnapshotValid, 0);
}

}  // namespace
}  // namespace zr3
