// The sample data's pictures and sheets, drawn from code.
#pragma once

#include <vector>

#include "tools/start_up_archive.h"

namespace zr3::sample {

// Frame pictures 0 (the title) .. 3; only the title's own art uses the colours 64..87 (a map's
// colours take those entries over while the game runs), the rest keep to the interface colours.
tools::PictureData TitlePicture();
tools::PictureData PlayFramePicture();
tools::PictureData SceneFramePicture();
tools::PictureData ScrollFramePicture();
// The party panel backgrounds in the interface colours.
tools::PictureData MenuPicture();
// Shapes 0..39 of the pointer, each in its four pre-shifted phases.
tools::Bytes PointerSheet();
// Window skins, scroll and page marks, wipe masks, key-wait marks, world map marks and icons.
tools::Bytes IconSheet();
// Glyphs 0x20..0x5F, 8 x 8, 16 transparent.
tools::Bytes MiniFontSheet();

struct TownMark {
  int column;
  int row;
};
// The world map: land around the towns' grid cells, sea elsewhere, in the colours 128..175.
tools::PictureData WorldMapPicture(const std::vector<TownMark>& towns);

}  // namespace zr3::sample
