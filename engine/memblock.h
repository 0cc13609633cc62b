// MemBlock: one zero-filled allocation that keeps the running total of bytes held for the log.
#pragma once

#include <cstdint>
#include <memory>

namespace zr3 {

// Sum of the sizes of all allocated MemBlocks.
extern uint32_t MemTotal;

class MemBlock {
 public:
  MemBlock() = default;
  ~MemBlock() { Free(); }
  MemBlock(const MemBlock&) = delete;
  MemBlock& operator=(const MemBlock&) = delete;

  // Zero-filled bytes; nullptr when this block is already allocated (it stays unchanged) or the
  // memory is not available.
  uint8_t* Alloc(uint32_t size);
  // Harmless when nothing is allocated.
  void Free();

  bool Allocated() const { return allocated_; }
  uint8_t* Pointer() const { return bytes_.get(); }
  uint32_t Size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  bool allocated_ = false;
  uint32_t size_ = 0;
};

}  // namespace zr3
