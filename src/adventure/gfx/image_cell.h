// A rectangle of a Surface with a hot spot: one cell of an .ani set.
#pragma once

#include <cstdint>

#include "platform/shell/util.h"

class Surface;

// A cell as the .ani files give it: the rectangle in the picture and the hot
// spot relative to its top left.
struct CellRecord {
  int32_t x, y, width, height, hot_x, hot_y;
};

class ImageCell {
 public:
  ImageCell() = default;
  ImageCell(Surface* surface, const CellRecord& record);
  virtual ~ImageCell() = default;

  void SetFromRecord(Surface* surface, const CellRecord& record);
  void Set(Surface* surface, int32_t x, int32_t y, int32_t width, int32_t height, int32_t hot_x,
           int32_t hot_y);
  // Forgets the surface (never owned).
  void Clear();

  // The cell with its hot spot on (x, y).
  void Draw(Surface* target, int32_t x, int32_t y, int32_t mode, int32_t level) const;
  // Scaled (8.8, 256 = 1.0) about the hot spot.
  void DrawScaled(Surface* target, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t mode,
                  int32_t level) const;
  // (x - hx, y - hy, x - hx + w, y - hy + h).
  Rect* GetRect(Rect* out, int32_t x, int32_t y) const;
  // (x - (sx hx >> 8), y - (sy hy >> 8), x + ((w - hx) sx >> 8),
  //  y + ((h - hy) sy >> 8)); the shifts round toward minus infinity.
  Rect* GetScaledRect(Rect* out, int32_t x, int32_t y, int32_t sx, int32_t sy) const;

  Surface* GetSurface() const { return surface_; }
  const Rect& Source() const { return src_; }
  int32_t HotX() const { return hot_x_; }
  int32_t HotY() const { return hot_y_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 private:
  Surface* surface_ = nullptr;
  Rect src_ = {0, 0, 0, 0};
  int32_t hot_x_ = 0, hot_y_ = 0;
  int32_t width_ = 0, height_ = 0;
};
