// The game's pictures as surfaces: .grp files (the battle side's own
// format, read and written here) and .bmp files, plain or LZ-expansion
// packed, read through the BMP reader (bmp_file.h).
//
// GRP file, little-endian: "GR", the version ('2' packed, any other raw), u16
// depth (8, 15, 16 or 24), u32 width, u32 height, then the data block of
// width x height pixels (for 8 bpp followed by a 768-byte R, G, B palette),
// as it is or as one LZSS stream.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster/display.h"

// A .grp picture in memory. `data` holds width x height pixels in the file's
// depth, then for 8 bpp the 768-byte (R, G, B) palette.
struct GrpImage {
  uint16_t bpp = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> data;
  const uint8_t* palette() const {
    return bpp == 8 ? data.data() + static_cast<size_t>(width) * static_cast<size_t>(height)
                    : nullptr;
  }
};

// A .bmp (name ending in ".bmp", case-sensitive) or else a .grp picture as a
// new surface; out (may be null) receives width and height. Palette start and
// count are unused (always 0).
DisplaySurface* LoadImageSurface(const char* path, int32_t palette_start, int32_t palette_count,
                                 int32_t video_memory, int32_t out[2]);
int32_t ReadGrp(const char* path, GrpImage* image);
// Writes a .grp (tools and fixtures): the header, then the data block as it
// is or, when packed (version '2'), as one LZSS stream. 1/0.
int32_t WriteGrp(const char* path, const GrpImage* image, bool packed);
void FreeGrpImage(GrpImage* image);
// The bytes after the 14-byte file header, checked to hold a drawable
// bitmap; the file may be LZ-expansion compressed. 1/0.
int32_t LoadBmpLz(const char* path, std::vector<uint8_t>* block);
// Both return the unlock result, SURFACE_ERR_INVALID on bad arguments.
int32_t DrawGrpToSurface(DisplaySurface* surface, int32_t x, int32_t y, const GrpImage* image,
                         const Rect* src);
int32_t DrawBmpToSurface(DisplaySurface* surface, int32_t x, int32_t y,
                         const std::vector<uint8_t>* block, const Rect* src);
