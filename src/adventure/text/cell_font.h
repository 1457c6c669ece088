// A single-byte font drawn from a picture laid out as a grid of 16 columns
// of equal cells: byte c is column c mod 16, row c / 16.
#pragma once

#include <cstdint>

class ArchiveFileSystem;
class Surface;

class CellFont {
 public:
  CellFont() = default;
  virtual ~CellFont() = default;

  // The sheet is not owned (it comes from the picture cache). 1.
  int32_t Init(Surface* sheet, int32_t cell_width, int32_t cell_height, int32_t advance);
  // Each byte's cell at (x, y) with the mode and level, then x += advance.
  // The sheets hold bytes 0-127; a byte of 128 or more draws nothing but
  // still advances.
  void DrawString(Surface* target, const char* text, int32_t x, int32_t y, int32_t mode,
                  int32_t level) const;

  Surface* Sheet() const { return sheet_; }
  int32_t CellWidth() const { return cell_width_; }
  int32_t CellHeight() const { return cell_height_; }
  int32_t Advance() const { return advance_; }

 private:
  Surface* sheet_ = nullptr;
  int32_t cell_width_ = 0;
  int32_t cell_height_ = 0;
  int32_t advance_ = 0;
};

// "Font8.bmp": 16 x 16 cells advancing 16; "Font1.bmp": 8 x 8 advancing 7.
extern CellFont* gCellFont16;
extern CellFont* gCellFont8;

// The start-up's two cell fonts over their sheets from `fs` (keyed, through
// gPictureCache). 1, or 0 when a sheet cannot be loaded (that font is then
// left out).
int32_t LoadCellFonts(ArchiveFileSystem* fs);
