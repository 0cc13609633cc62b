// Input: byte 0 chooses the reader, bytes 1-4 are two u16 parameters a and b, byte 5 a count,
// the rest is the data as stored.
//   0: a chip entry into chip-bank unit a, count units, with colours when byte 0 is odd
//      (bit 3 of byte 0 set: through the required-set loader with the pixel conversion);
//   1: the same bytes as a chip entry into unit a and as a pattern entry into pattern slot b,
//      count units and slots, through the loader of the sets the game needs;
//   2: a script block of sprite lists at offsets a (pattern list) and b (chip list), whose
//      records may name entry 0x0300 (the list block itself) or any other.
// The loaders must refuse places outside the banks and sheets; the sanitizers watch the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "engine/display.h"
#include "engine/work_areas.h"
#include "field/actors/sprite_loaders.h"
#include "field/script/script.h"
#include "fuzz/data_dir.h"
#include "platform/backend.h"

namespace zr3 {

// The bad-entry screen waits for a click; the harness only needs the loader's stderr line.
void ShowBadEntry(int32_t, uint32_t, uint32_t, const char*) {}
void ForgetBadEntry(int32_t) {}

}  // namespace zr3

namespace {

constexpr size_t kHeader = 6;
constexpr int32_t kChipEntry = 0x0300;
constexpr int32_t kPatternEntry = 0x0301;

struct Setup {
  zr3::fuzz::DataDir dir{"sprites"};
  Setup() {
    platform::BackendOptions options;
    options.headless = true;
    std::string error;
    if (!platform::StartBackend(options, &error) || !zr3::AllocWorkAreas() || !zr3::InitDraw()) {
      std::abort();
    }
    // A set that cannot be read ends the game; here the loader returns instead.
    zr3::EndProcessHook = [](int) {};
  }
};

uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  if (size < kHeader) return 0;
  const std::span<const uint8_t> stored(data + kHeader, size - kHeader);
  const int a = U16(data + 1);
  const int b = U16(data + 3);
  const int count = data[5];
  const std::vector<uint8_t> bytes(stored.begin(), stored.end());
  setup.dir.WriteEntries({{kChipEntry, bytes}, {kPatternEntry, bytes}});
  switch (data[0] % 3) {
    case 0:
      if (data[0] & 8) {
        const zr3::SpritePlace place{.bank = a,
                                     .units = count,
                                     .pattern_slot = 0,
                                     .pattern_slots = 0,
                                     .colours = (data[0] & 1) != 0,
                                     .convert = true};
        zr3::LoadRequiredSprites(kChipEntry, zr3::kNoSprites, place);
      } else {
        zr3::LoadChipBank(kChipEntry, a, count, (data[0] & 1) != 0);
      }
      break;
    case 1: {
      const zr3::SpritePlace place{.bank = a,
                                   .units = count,
                                   .pattern_slot = b,
                                   .pattern_slots = count,
                                   .colours = (data[0] & 4) != 0,
                                   .convert = (data[0] & 8) != 0};
      zr3::LoadRequiredSprites(kChipEntry, kPatternEntry, place);
      break;
    }
    default: {
      const std::unique_ptr<uint8_t[]> block(new uint8_t[stored.size()]);
      std::copy(stored.begin(), stored.end(), block.get());
      zr3::SetScriptBase({block.get(), stored.size()});
      zr3::ChipSetListOffset = static_cast<uint16_t>(a);
      zr3::ChipBankListOffset = static_cast<uint16_t>(b);
      zr3::LoadChipSetList();
      zr3::LoadChipBankList();
      zr3::SetScriptBase({});
      break;
    }
  }
  return 0;
}
