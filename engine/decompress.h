// The block decoder: a compressed stream is a chain of blocks, each coded either with byte
// tokens (literal runs, fills, back-references) or with bit flags (literals, matches, fills).
// Decoding is one pass without allocation; damaged data is an error, never a read or write
// outside the given buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zr3 {

struct DecompressContext {
  uint8_t* out_begin = nullptr;  // first byte of this stream's output
  uint8_t* out = nullptr;        // next byte to write
  uint8_t* out_end = nullptr;    // end of the destination
  const uint8_t* src = nullptr;  // next source byte: the block body on entry to a block decoder
  const uint8_t* src_end = nullptr;
  uint16_t length = 0;  // the current block's L, counting its own two bytes

  uint32_t Written() const { return static_cast<uint32_t>(out - out_begin); }
};

// Decode one block body of their kind; false on damaged data (the context is then undefined).
bool DecompressBlockByteLz(DecompressContext& ctx);
bool DecompressBlockBitLz(DecompressContext& ctx);

// Decodes one whole stream from source (up to source_end) into destination (capacity bytes).
// Returns the number of bytes written and leaves destination after the last byte written and
// source after the stream's final continuation byte, so a following stream can be decoded by
// calling again. nullopt on damaged data; both pointers are then unchanged.
std::optional<uint32_t> Decompress(uint8_t*& destination, size_t capacity, const uint8_t*& source,
                                   const uint8_t* source_end);

}  // namespace zr3
