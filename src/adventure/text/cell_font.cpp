/*
 * Draws single-byte text by copying cells out of a sheet picture, and sets up the two global fonts
 * with sheets from the picture cache. DrawString paints nothing until Init has supplied a sheet.
 */
#include "adventure/text/cell_font.h"

#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/surface.h"

CellFont* gCellFont16 = nullptr;
CellFont* gCellFont8 = nullptr;

int32_t CellFont::Init(Surface* sheet, int32_t cell_width, int32_t cell_height, int32_t advance) {
  sheet_ = sheet;
  cell_width_ = cell_width;
  cell_height_ = cell_height;
  advance_ = advance;
  return 1;
}

void CellFont::DrawString(Surface* target, const char* text, int32_t x, int32_t y, int32_t mode,
                          int32_t level) const {
  if (!text) return;
  for (const char* p = text; *p; ++p, x += advance_) {
    // Bytes are unsigned here: a signed byte of 128 or more would name a
    // cell above the sheet.
    const auto c = static_cast<unsigned char>(*p);
    if (!sheet_ || c >= 128) continue;
    // With 16 x 16 cells, 'A' (65) is column 1, row 4, so its cell starts at (16, 64).
    const int32_t left = cell_width_ * (c % 16), top = cell_height_ * (c / 16);
    const Rect src = {left, top, left + cell_width_, top + cell_height_};
    sheet_->BlitRect(target, x, y, &src, mode, level);
  }
}

int32_t LoadCellFonts(ArchiveFileSystem* fs) {
  struct Spec {
    CellFont** font;
    const char* sheet;
    int32_t size, advance;
  };
  const Spec specs[] = {{&gCellFont16, "Font8.bmp", 16, 16}, {&gCellFont8, "Font1.bmp", 8, 7}};
  int32_t ok = 1;
  for (const Spec& s : specs) {
    Surface* sheet = gPictureCache ? gPictureCache->Get(fs, s.sheet, 1) : nullptr;
    if (!sheet) {
      ok = 0;
      continue;
    }
    // A font that already exists is kept and only given its sheet again, so pointers to it stay
    // valid.
    if (!*s.font) *s.font = new CellFont;
    (*s.font)->Init(sheet, s.size, s.size, s.advance);
  }
  return ok;
}
