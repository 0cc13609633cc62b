// Cut-scene pictures as files: an 8-bit Windows bitmap stored as it is, or a 'Z' image (the
// byte 'Z', the unpacked and the packed size as little-endian u32, then the packed body in the
// block compression, which unpacks to a whole bitmap file).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/bitmap_file.h"

namespace zr3 {

class PackFile;

// The largest picture a cut-scene shows is 4 x 4 tiles of 640 x 480 pixels.
constexpr int kDemoTileWidth = 640;
constexpr int kDemoTileHeight = 480;
constexpr int kDemoTileGrid = 4;
constexpr int kDemoMaxPictureWidth = kDemoTileGrid * kDemoTileWidth;
constexpr int kDemoMaxPictureHeight = kDemoTileGrid * kDemoTileHeight;
// The largest file such a picture makes: the longest information header (124 bytes), a full
// colour table and the pixels. A 'Z' image that unpacks to more is refused.
constexpr size_t kDemoMaxPictureFile =
    14 + 124 + 256 * 4 + size_t{kDemoMaxPictureWidth} * kDemoMaxPictureHeight;

// Reads a picture from its first byte in memory. nullopt with *why set for a file it cannot read.
std::optional<Bitmap8> ReadDemoPicture(std::span<const uint8_t> file, std::string* why = nullptr);

// Reads a picture from the open file's current position to the end of its data, in pieces of
// 512 KB with a 2-ms sleep after each full piece.
std::optional<Bitmap8> ReadDemoPicture(PackFile& file, std::string* why = nullptr);

// Opens path (as PackFile names files), reads the picture and closes the file. A picture that
// cannot be read says why once on stderr, naming the path.
std::optional<Bitmap8> LoadDemoPicture(std::string_view path);
// Says once on stderr why the picture at path is not shown.
void ReportDemoPicture(std::string_view path, const std::string& why);

}  // namespace zr3
