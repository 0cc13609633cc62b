// The cut-scene script reader on an open player. Built twice: zr3_fuzz_cutscene_text reads the
// input as a text script (inputs that start "BI" are left to the binary target), and
// zr3_fuzz_cutscene_binary puts "BI" in front, so every input is a binary script. A script
// that makes or writes more than a million frame values is refused: the format bounds frames and
// tracks but not commands, and a few kilobytes of group moves would otherwise bake for minutes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "cutscene/demo_player.h"
#include "cutscene/demo_script.h"

namespace {

// About a tenth of a second of baking under the sanitizers.
constexpr uint64_t kWorkLimit = 1'000'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zr3::DemoPlayer player;
  zr3::detail::LimitDemoScriptWork(kWorkLimit);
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
