// The glyph service over FreeType, with the faces the game names mapped to IPA fonts.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/glyphs.h"
#include "platform/text_encoding.h"

namespace platform {

namespace {

// An entry with opened set and a null face is one whose load failed; LoadFace does not try it
// again.
struct FaceEntry {
  const char* name;     // the game's face name, UTF-8
  std::string path;     // the font file that stands in for it
  const char* package;  // the Debian package that installs it
  bool opened = false;  // an open was tried
  FT_Face face = nullptr;
};

// Allocated once and not freed, so no destructor runs at exit. The list keeps its size and order,
// which the pointers from FindFace and the numbers from OpenGlyphFace rely on.
std::vector<FaceEntry>& Faces() {
  static auto* faces = new std::vector<FaceEntry>{
      {"ＭＳ ゴシック", "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
       "fonts-ipafont-gothic"},
      {"ＭＳ 明朝", "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf", "fonts-ipafont-mincho"},
  };
  return *faces;
}

bool fake_glyphs = false;
uint64_t render_count = 0;

FaceEntry* FindFace(std::string_view utf8_name) {
  for (FaceEntry& entry : Faces()) {
    if (utf8_name == entry.name) return &entry;
  }
  return nullptr;
}

// The initialiser runs on the first call only, so a failure is reported once and remembered as
// null.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
      std::fprintf(stderr, "zr3: FreeType could not be started; text is drawn blank\n");
      return static_cast<FT_Library>(nullptr);
    }
    return lib;
  }();
  return library;
}

bool LoadFace(FaceEntry& entry) {
  if (entry.opened) return entry.face != nullptr;
  // Set before the attempt, so a failing font prints one message and not one for each glyph.
  entry.opened = true;
  FT_Library library = Library();
  if (library == nullptr) return false;
  // Tried before FreeType so that an absent file gets a message naming the package to install,
  // apart from the one for a file FreeType rejects.
  std::FILE* probe = std::fopen(entry.path.c_str(), "rb");
  if (probe == nullptr) {
    std::fprintf(stderr,
                 "zr3: font file %s for the face \"%s\" is missing (Debian package %s); its "
                 "text is drawn blank\n",
                 entry.path.c_str(), entry.name, entry.package);
    return false;
  }
  std::fclose(probe);
  if (FT_New_Face(library, entry.path.c_str(), 0, &entry.face) != 0) {
    std::fprintf(stderr, "zr3: font file %s for the face \"%s\" cannot be read\n",
                 entry.path.c_str(), entry.name);
    entry.face = nullptr;
    return false;
  }
  return true;
}

// Row of the baseline in a cell of the given height, so that the em square (its ideographic
// ascent and descent) fills rows 0 .. height - 1.
int BaselineRow(FT_Face face, int height) {
  double ascent = face->ascender;
  // FreeType gives the descender as a negative number below the baseline; it is negated to add up
  // with the ascent.
  double descent = -face->descender;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    if (os2->sTypoAscender > 0 && os2->sTypoDescender <= 0) {
      ascent = os2->sTypoAscender;
      descent = -os2->sTypoDescender;
    }
  }
  // Without usable metrics the baseline goes below the last row, which also avoids dividing by
  // zero.
  if (ascent + descent <= 0) return height;
  // Font units cancel out in the ratio. An ascent of 880 and a descent of 120 at height 16 give
  // 14.08, so row 14.
  return static_cast<int>(std::lround(height * ascent / (ascent + descent)));
}

// left and top place the bitmap's corner in the cell and may be negative; pixels outside width and
// height are dropped. Bits are only added, so the cell must be cleared beforehand, as RenderGlyph
// does.
void CopyMonoBitmap(const FT_Bitmap& bitmap, int left, int top, int width, int height,
                    GlyphCell* cell) {
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const int y = top + static_cast<int>(r);
    if (y < 0 || y >= height) continue;
    // pitch is the byte distance between rows, padding included, so it cannot be derived from the
    // width.
    const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
    for (unsigned c = 0; c < bitmap.width; ++c) {
      const int x = left + static_cast<int>(c);
      if (x < 0 || x >= width || !(row[c / 8] & (0x80 >> (c % 8)))) continue;
      // The highest bit is the leftmost pixel: x = 10 sets 0x20 in the second byte of the row.
      cell->bits[y * GlyphCell::kRowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
}

// Each early return leaves the cell blank, and RenderGlyph still reports success.
void RenderWithFreeType(FT_Face face, int height, uint16_t code, GlyphCell* cell) {
  std::optional<char32_t> point = Cp932CodePoint(code);
  if (!point) return;
  if (code == 0x5C) point = U'\u00A5';  // the JIS X 0201 set has the yen sign there
  const FT_UInt index = FT_Get_Char_Index(face, *point);
  // Index 0 is the font's missing-glyph shape, which would otherwise be drawn.
  if (index == 0) return;
  // The width of 0 means the same as the height. The face is shared by all heights, so the size is
  // set for each glyph.
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(height)) != 0) return;
  if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
  const FT_GlyphSlot slot = face->glyph;
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return;
  // One-byte codes get half a cell: at height 16 they are 8 pixels wide, two-byte codes 16.
  const int width = code < 0x100 ? height / 2 : height;
  // bitmap_top counts upwards from the baseline while rows count downwards: baseline row 14 and
  // bitmap_top 12 start the glyph at row 2.
  CopyMonoBitmap(slot->bitmap, slot->bitmap_left, BaselineRow(face, height) - slot->bitmap_top,
                 width, height, cell);
}

}  // namespace

int OpenGlyphFace(std::string_view cp932_name) {
  const std::optional<std::string> utf8 = Cp932ToUtf8(cp932_name);
  FaceEntry* entry = utf8 ? FindFace(*utf8) : nullptr;
  if (entry == nullptr) {
    std::fprintf(stderr, "zr3: no font stands in for the face \"%s\"\n",
                 utf8 ? utf8->c_str() : "(not CP932)");
    return 0;
  }
  if (!fake_glyphs && !LoadFace(*entry)) return 0;
  // The handle is the list position plus one, which leaves 0 to mean failure.
  return static_cast<int>(entry - Faces().data()) + 1;
}

bool RenderGlyph(int face, int height, uint16_t code, GlyphCell* cell) {
  // Cleared before the checks, so a refused call also leaves a blank cell; such calls are counted
  // too.
  cell->bits.fill(0);
  ++render_count;
  if (face < 1 || face > static_cast<int>(Faces().size())) return false;
  if (height < 1 || height > GlyphCell::kSize) return false;
  if (fake_glyphs) {
    detail::RenderFakeGlyph(height, code, cell);
    return true;
  }
  FaceEntry& entry = Faces()[face - 1];
  // Loads the font if the handle was opened under fake glyphs or the file was overridden since;
  // otherwise it returns the remembered result.
  if (!LoadFace(entry)) return false;
  RenderWithFreeType(entry.face, height, code, cell);
  return true;
}

void UseFakeGlyphs(bool fake) {
  fake_glyphs = fake;
}

uint64_t GlyphRenderCount() {
  return render_count;
}

void OverrideFaceFile(std::string_view utf8_name, std::string path) {
  FaceEntry* entry = FindFace(utf8_name);
  if (entry == nullptr) return;
  // The old face is released before its pointer is dropped. Handles already given out stay valid,
  // because the entry keeps its position and the next LoadFace opens the new path.
  if (entry->face != nullptr) FT_Done_Face(entry->face);
  entry->face = nullptr;
  entry->opened = false;
  entry->path = std::move(path);
}

}  // namespace platform
