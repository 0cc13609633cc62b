// A fixed-size record of bytes read and written through little-endian accessors at offsets, so
// that its layout is the file and script layout, never one the compiler chooses.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zr3 {

template <size_t N>
class ByteRecord {
 public:
  static constexpr size_t kSize = N;

  // Reads past the end give 0.
  uint8_t U8(size_t off) const { return Fits(off, 1) ? bytes_[off] : 0; }
  uint16_t U16(size_t off) const { return static_cast<uint16_t>(Load(off, 2)); }
  uint32_t U32(size_t off) const { return static_cast<uint32_t>(Load(off, 4)); }
  int32_t I32(size_t off) const { return static_cast<int32_t>(U32(off)); }
  double F64(size_t off) const { return std::bit_cast<double>(Load(off, 8)); }

  // Writes past the end are dropped.
  void SetU8(size_t off, uint8_t v) {
    if (Fits(off, 1)) bytes_[off] = v;
  }
  void SetU16(size_t off, uint16_t v) { Store(off, 2, v); }
  void SetU32(size_t off, uint32_t v) { Store(off, 4, v); }
  void SetI32(size_t off, int32_t v) { SetU32(off, static_cast<uint32_t>(v)); }
  void SetF64(size_t off, double v) { Store(off, 8, std::bit_cast<uint64_t>(v)); }

  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }

  bool operator==(const ByteRecord&) const = default;

 private:
  static constexpr bool Fits(size_t off, size_t width) { return off <= N && width <= N - off; }

  uint64_t Load(size_t off, size_t width) const {
    if (!Fits(off, width)) return 0;
    // Copied out first: reading the array byte by byte after inlining makes GCC's bounds
    // analysis mistake one record size for another.
    std::array<uint8_t, 8> piece{};
    std::memcpy(piece.data(), bytes_.data() + off, width);
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) v |= static_cast<uint64_t>(piece[i]) << (8 * i);
    return v;
  }

  void Store(size_t off, size_t width, uint64_t v) {
    if (!Fits(off, width)) return;
    std::array<uint8_t, 8> piece{};
    for (size_t i = 0; i < width; ++i) piece[i] = static_cast<uint8_t>(v >> (8 * i));
    std::memcpy(bytes_.data() + off, piece.data(), width);
  }

  std::array<uint8_t, N> bytes_{};
};

}  // namespace zr3
