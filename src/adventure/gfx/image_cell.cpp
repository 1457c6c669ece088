/*
 * Places a rectangle of a surface so that its hot spot lands on a given point, at 1:1 or scaled.
 * The setters store the rectangle and hot spot without checking them against the surface's size.
 * Drawing hands the stored source rectangle to the surface with a destination worked out from the
 * hot spot, and does nothing while no surface is set.
 */
#include "adventure/gfx/image_cell.h"

#include "adventure/gfx/surface.h"

namespace {

// Arithmetic shift of a wide product: rounds toward minus infinity.
int32_t Scale(int64_t value, int32_t scale) {
  // The product is 64-bit, so a large coordinate times the scale does not overflow before the
  // shift. At scale 128, 5 gives 640 >> 8 = 2 and -5 gives -640 >> 8 = -3.
  return static_cast<int32_t>((value * scale) >> 8);
}

}  // namespace

ImageCell::ImageCell(Surface* surface, const CellRecord& record) {
  SetFromRecord(surface, record);
}

void ImageCell::SetFromRecord(Surface* surface, const CellRecord& record) {
  Set(surface, record.x, record.y, record.width, record.height, record.hot_x, record.hot_y);
}

void ImageCell::Set(Surface* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                    int32_t hot_x, int32_t hot_y) {
  surface_ = surface;
  src_ = {x, y, x + width, y + height};
  hot_x_ = hot_x;
  hot_y_ = hot_y;
  width_ = width;
  height_ = height;
}

void ImageCell::Clear() {
  surface_ = nullptr;
}

void ImageCell::Draw(Surface* target, int32_t x, int32_t y, int32_t mode, int32_t level) const {
  if (surface_) surface_->BlitRect(target, x - hot_x_, y - hot_y_, &src_, mode, level);
}

void ImageCell::DrawScaled(Surface* target, int32_t x, int32_t y, int32_t sx, int32_t sy,
                           int32_t mode, int32_t level) const {
  if (!surface_) return;
  Rect dst;
  GetScaledRect(&dst, x, y, sx, sy);
  surface_->BlitStretch(target, &dst, &src_, mode, level);
}

Rect* ImageCell::GetRect(Rect* out, int32_t x, int32_t y) const {
  out->left = x - hot_x_;
  out->top = y - hot_y_;
  out->right = x - hot_x_ + width_;
  out->bottom = y - hot_y_ + height_;
  return out;
}

Rect* ImageCell::GetScaledRect(Rect* out, int32_t x, int32_t y, int32_t sx, int32_t sy) const {
  // Each edge is scaled from the hot spot by itself, which keeps the hot spot on (x, y), but the
  // rounding can cost a pixel: width 10, hot spot 5 and scale 128 give x - 2 to x + 2, 4 wide and
  // not 5.
  out->left = x - Scale(hot_x_, sx);
  out->top = y - Scale(hot_y_, sy);
  out->right = x + Scale(static_cast<int64_t>(width_) - hot_x_, sx);
  out->bottom = y + Scale(static_cast<int64_t>(height_) - hot_y_, sy);
  return out;
}
