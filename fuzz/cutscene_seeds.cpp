// Writes the seed corpora of the cut-scene readers: <dir>/cutscene_text/, cutscene_binary/ (the
// binary scripts without their "BI", which the target puts in front), cutscene_archive/ and
// cutscene_picture/ (bitmaps of the layouts tools write and a 'Z' image). Their
// output is kept in fuzz/corpus/; run it again when the formats change:
//   build-fuzz/fuzz/zr3_fuzz_cutscene_seeds fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/archive_writer.h"
#include "tools/bitmap_writer.h"
#include "tools/cutscene_archive.h"
#include "tools/cutscene_script_writer.h"

namespace {

namespace fs = std::filesystem;
using zr3::tools::CutsceneForm;
using zr3::tools::CutsceneScriptWriter;
using Bytes = std::vector<uint8_t>;

// A scene that uses every command of both forms.
CutsceneScriptWriter EveryCommand() {
  CutsceneScriptWriter w;
  w.Add("Play", {0, 5, 40, 1, "bgm"}).Add("Seek", {3}).Add("Last", {90});
  w.Device(0, "CD", "cd\\", 7).Device(1, "HD", "pics\\", 8);
  w.Add("Object", {2}).Add("ColorKey", {1, 0, 16}).Add("View", {0}).Add("Delete", {50});
  w.Add("Load", {0, 31, 1, 1, "back.bmp"}).Add("Load", {0, 31, 1, 2, "mask.bmp"});
  w.Add("Mode", {4}).Add("St", {1});
  w.Add("MoveTo", {0, 20, -10, 0, 30, 60}).Add("MoveTo2", {10, 40, 30, 60, 0, 0, 0, 0});
  w.Add("MoveTo2", {0, 50, 0, 0, 640, 480, -205000, 503499});
  w.Add("PowerTo", {0, 10, 0, 64}).Add("PowerTo2", {10, 20, 64, 127, 50, 200});
  w.Add("ClipTo", {0, 5, 0, 0, 640, 480, 10, 20, 600, 400});
  w.Add("ClipTo2", {5, 15, 10, 20, 600, 400, 0, 0, 640, 480, 100, 0});
  w.Add("Object", {7}).Add("View", {10}).Add("Delete", {30}).Add("Loop", {1});
  w.Add("LoadBat", {10, 0, "0%04d.", 0, 9}, CutsceneForm::TextOnly);
  w.Add("LoadBat", {10, 0, "00000", 0, 9, 2}, CutsceneForm::BinaryOnly);
  w.Add("NumberTo", {0, 20, 0, 10}).Add("NumberTo2", {0, 4, 0, 9, 0, 0});
  w.Add("Object", {3}).Add("View", {0}).Add("Delete", {60});
  w.Add("Load", {0, 1254, 0, 10, "pal.bmp"});
  w.Add("Object", {1}).Add("View", {20}).Add("Delete", {25}).Add("Load", {20, 0, 2, 4, "v"});
  w.Add("Object", {4}).Add("View", {0}).Add("Delete", {40});
  w.Add("Object", {0}).Add("View", {0}).Add("Delete", {40}).Add("Load", {0, 0, 0, 9, "g"});
  w.Add("Matome", {4, 7, -1}, CutsceneForm::TextOnly);
  w.Add("LoadBat2", {0, 2, "2%03d.", 0, 3, 5}, CutsceneForm::TextOnly);
  w.Add("MoveTo", {0, 10, 0, 0, 50, -20});
  return w;
}

bool Write(const fs::path& path, const Bytes& bytes) {
  return zr3::tools::WriteFileBytes(path.string(), bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
    return 2;
  }
  const fs::path text = fs::path(argv[1]) / "cutscene_text";
  const fs::path binary = fs::path(argv[1]) / "cutscene_binary";
  const fs::path archive = fs::path(argv[1]) / "cutscene_archive";
  const fs::path picture = fs::path(argv[1]) / "cutscene_picture";
  for (const fs::path& dir : {text, binary, archive, picture}) fs::create_directories(dir);

  const CutsceneScriptWriter scene = EveryCommand();
  const std::string scene_text = scene.Text();
  Bytes scene_binary = *scene.Binary();
  scene_binary.erase(scene_binary.begin(), scene_binary.begin() + 2);
  bool ok = Write(text / "every_command", Bytes(scene_text.begin(), scene_text.end()));
  ok = ok && Write(binary / "every_command", scene_binary);

  // Index 1, read back in pieces of 8, then an archive of three entries.
  Bytes input = {1, 0, 7};
  const Bytes entries = zr3::tools::BuildCutsceneArchive(
      {{"first", Bytes(5, 1)}, {"second", Bytes(300, 2)}, {"third", {}}});
  input.insert(input.end(), entries.begin(), entries.end());
  ok = ok && Write(archive / "three_entries", input);

  // A 7 x 5 picture bottom-up with a full table, top-down with 16 colours, and as a 'Z' image.
  Bytes pixels(35);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 5);
  std::vector<platform::PaletteEntry> colours(256);
  for (int i = 0; i < 256; ++i) colours[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
  const Bytes bmp = zr3::tools::BuildBitmap8(7, 5, pixels, colours);
  ok = ok && Write(picture / "bottom_up", bmp);
  ok = ok && Write(picture / "top_down_16",
                   zr3::tools::BuildBitmap8(7, 5, pixels, colours,
                                            {.top_down = true, .colours_used = 16}));
  ok = ok && Write(picture / "z_image", zr3::tools::BuildZImage(bmp));
  if (!ok) std::fprintf(stderr, "cannot write the seeds\n");
  return ok ? 0 : 1;
}
