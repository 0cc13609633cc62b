// The cut-scene script reader on an open player. Built twice: zr3_fuzz_cutscene_text reads the
// input as a text script (inputs that start "BI" are left to the binary target), and
// zr3_fuzz_cutscene_binary puts "BI" in front, so every input is a binary script.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cutscene/demo_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zr3::DemoPlayer player;
  std::vector<uint8_t> script;
#ifdef ZR3_FUZZ_BINARY_SCRIPT
  script = {'B', 'I'};
#else
  if (size >= 2 && data[0] == 'B' && data[1] == 'I') return 0;
#endif
  script.insert(script.end(), data, data + size);
  player.Close();
  player.Open(false, 0, 4);
  player.LoadScriptBytes(script, "fuzz", {std::string("dir/"), {}, {}});
  return 0;
}
