// The Surface class's own per-pixel code beside the raster operations: the
// edge-alpha map that softens the staircase edges of colour-keyed pictures
// and the two blits that honour it, the scanline blit, the two colour
// transforms and the polygon fill. Rectangles arrive clipped by BlitRect.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "adventure/gfx/surface.h"
#include "platform/raster/display.h"
#include "platform/shell/util.h"

namespace {

// Counts the starting pixel too. With a run of 8 the strongest weight is 256 * 8 / 9 = 227, or 28
// after the final shift, so an entry stays below the full 32.
constexpr int32_t kEdgeRunMax = 8;

inline uint16_t* RowAt(uint16_t* pixels, int32_t pitch, int32_t y) {
  return pixels + static_cast<ptrdiff_t>(y) * pitch;
}

// floor(d x (32 - t) / 32) + floor(s x t / 32) per channel at full width.
inline uint16_t EdgeMix(uint32_t s, uint32_t d, uint32_t t, uint32_t rb, uint32_t g) {
  // `t` is the weight of the source `s` and must be in 0..32: a channel of 31 over 0 at t = 28
  // gives 27.
  const uint32_t u = 32 - t;
  return static_cast<uint16_t>(((((d & rb) * u) >> 5) & rb) + ((((s & rb) * t) >> 5) & rb) +
                               ((((d & g) * u) >> 5) & g) + ((((s & g) * t) >> 5) & g));
}

// Span scratch of the polygon fill, kept between calls so that a fill
// allocates only when a taller clip than before is met.
std::vector<int32_t> gSpanLeft, gSpanRight;

}  // namespace

// --- Edge-alpha map ----------------------------------------------------------

void Surface::BuildEdgeAlpha() {
  // Slides a 2 x 2 cell over the picture to find the steps of its outline. Each opaque pixel at a
  // step starts one vertical and one horizontal run along the edge, and TraceEdgeRun writes rising
  // weights into the map. Pixel value 0 counts as transparent, whatever the keyed flag says.
  delete[] edge_alpha_;
  edge_alpha_ = nullptr;
  if (width_ <= 0 || height_ <= 0) return;
  const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // The zeroed map means "no edge" everywhere. If the lock then fails the map remains, and the
  // edge blits treat each non-zero pixel as a plain one.
  edge_alpha_ = new uint8_t[size]();
  if (!Lock()) return;
  DisplaySurface* d = Display();
  const int32_t w = std::min(width_, d->width), h = std::min(height_, d->height);
  auto opaque = [&](int32_t px, int32_t py) { return RowAt(pixels_, pitch_, py)[px] != 0; };
  for (int32_t i = 0; i + 1 < h; ++i) {
    for (int32_t j = 0; j + 1 < w; ++j) {
      const bool a = opaque(j, i), b = opaque(j + 1, i), c = opaque(j, i + 1),
                 dd = opaque(j + 1, i + 1);
      const int32_t n = a + b + c + dd;
      // A step shows as one opaque pixel or as two on a diagonal. Two side by side are a straight
      // edge and three an inner corner; neither starts a run.
      if (!(n == 1 || (n == 2 && ((a && dd) || (b && c))))) continue;
      // For each opaque corner P: H its horizontal and V its vertical
      // neighbour inside the cell (both transparent here).
      const int32_t corner_x[4] = {j, j + 1, j, j + 1};
      const int32_t corner_y[4] = {i, i, i + 1, i + 1};
      const bool on[4] = {a, b, c, dd};
      for (int32_t k = 0; k < 4; ++k) {
        if (!on[k]) continue;
        const int32_t px = corner_x[k], py = corner_y[k];
        const int32_t hx = (px == j) ? j + 1 : j;  // H = (hx, py)
        const int32_t vy = (py == i) ? i + 1 : i;  // V = (px, vy)
        // The runs lead away from the transparent neighbours. If only the top-left pixel is
        // opaque, the first run climbs its column while the pixels to the right are transparent,
        // and the second goes left along its row while the pixels below are transparent.
        TraceEdgeRun(px, py, hx - px, 0, 0, py - vy);
        TraceEdgeRun(px, py, 0, vy - py, px - hx, 0);
      }
    }
  }
  Unlock();
  // Scaling to 32nds has to wait until the traces are done, because they compare entries on the
  // 256 scale. 128 becomes 16.
  for (size_t k = 0; k < size; ++k) edge_alpha_[k] >>= 3;
}

void Surface::TraceEdgeRun(int32_t px, int32_t py, int32_t pair_dx, int32_t pair_dy, int32_t step_x,
                           int32_t step_y) {
  // Reads pixels_ directly, so the caller must hold the lock.
  DisplaySurface* d = Display();
  const int32_t w = std::min(width_, d->width), h = std::min(height_, d->height);
  auto inside = [&](int32_t qx, int32_t qy) { return qx >= 0 && qy >= 0 && qx < w && qy < h; };
  auto opaque = [&](int32_t qx, int32_t qy) {
    // A position outside the surface counts as transparent, so edges lying on the picture's border
    // are traced as well.
    return inside(qx, qy) && RowAt(pixels_, pitch_, qy)[qx] != 0;
  };
  // The starting pixel is already known to be opaque with a transparent neighbour. The run grows
  // until it meets the border, a transparent pixel or an opaque side neighbour, or reaches the
  // maximum.
  int32_t n = 1;
  while (n < kEdgeRunMax) {
    const int32_t qx = px + n * step_x, qy = py + n * step_y;
    if (!inside(qx, qy) || !opaque(qx, qy) || opaque(qx + pair_dx, qy + pair_dy)) break;
    ++n;
  }
  for (int32_t k = 0; k < n; ++k) {
    uint8_t& cell = edge_alpha_[static_cast<size_t>(py + k * step_y) * width_ + (px + k * step_x)];
    // Weights rise from the tip of the step: a run of 3 gets 64, 128 and 192, later 8, 16 and 24
    // in 32nds. A run of 1 gets 128, half strength.
    const uint8_t v = static_cast<uint8_t>(256 * (k + 1) / (n + 1));
    // Where runs overlap the lowest weight wins, so the order of tracing does not matter. 0 can
    // mark an unset entry because the smallest weight is 28.
    if (cell == 0 || cell > v) cell = v;
  }
}

// --- Blits honouring the map, scanlines, colour transforms -------------------

void Surface::BlitEdgeCopy(Surface* target, int32_t x, int32_t y, const Rect& src) {
  if (!Lock()) return;
  // If the second lock fails the first must be undone, or the source would stay locked.
  if (!target->Lock()) {
    Unlock();
    return;
  }
  const PixelFormatInfo& f = ScreenPixelFormat;
  const uint32_t rb = f.red_mask | f.blue_mask, g = f.green_mask;
  const int32_t w = src.right - src.left;
  for (int32_t row = src.top; row < src.bottom; ++row) {
    const uint16_t* s = RowAt(pixels_, pitch_, row) + src.left;
    // Map rows are width_ entries apart, while pixel rows are pitch_ apart; the two strides must
    // not be exchanged.
    const uint8_t* m = edge_alpha_ + static_cast<size_t>(row) * width_ + src.left;
    uint16_t* t = RowAt(target->pixels_, target->pitch_, y + row - src.top) + x;
    for (int32_t k = 0; k < w; ++k) {
      const uint32_t sp = s[k];
      if (sp == 0) continue;
      // An entry of 0 means full strength, not invisible; other entries mix with what the target
      // holds.
      t[k] = m[k] == 0 ? static_cast<uint16_t>(sp) : EdgeMix(sp, t[k], m[k], rb, g);
    }
  }
  target->Unlock();
  Unlock();
}

void Surface::BlitEdgeAlpha(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t level) {
  if (level <= 0) return;
  // At full level only the map's weights count, which is what BlitEdgeCopy applies.
  if (level >= 256) {
    BlitEdgeCopy(target, x, y, src);
    return;
  }
  if (!Lock()) return;
  if (!target->Lock()) {
    Unlock();
    return;
  }
  const PixelFormatInfo& f = ScreenPixelFormat;
  const uint32_t rb = f.red_mask | f.blue_mask, g = f.green_mask;
  const uint32_t t0 = static_cast<uint32_t>(level >> 3);
  const int32_t w = src.right - src.left;
  for (int32_t row = src.top; row < src.bottom; ++row) {
    const uint16_t* s = RowAt(pixels_, pitch_, row) + src.left;
    const uint8_t* m = edge_alpha_ + static_cast<size_t>(row) * width_ + src.left;
    uint16_t* t = RowAt(target->pixels_, target->pitch_, y + row - src.top) + x;
    for (int32_t k = 0; k < w; ++k) {
      const uint32_t sp = s[k];
      if (sp == 0) continue;
      // The two weights multiply: level 128 gives t0 = 16, and a map entry of 16 reduces it to 8,
      // a quarter. Pixels off the edge keep t0.
      const uint32_t wt = m[k] ? (t0 * m[k]) >> 5 : t0;
      t[k] = EdgeMix(sp, t[k], wt, rb, g);
    }
  }
  target->Unlock();
  Unlock();
}

// Replaces the target with a darkened source instead of mixing the two. Pixels of value 0 are
// written as well, so the source's keyed flag plays no part.
void Surface::BlitScanline(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t level) {
  if (!Lock()) return;
  if (!target->Lock()) {
    Unlock();
    return;
  }
  const PixelFormatInfo& f = ScreenPixelFormat;
  const uint32_t rb = f.red_mask | f.blue_mask, g = f.green_mask;
  const int32_t w = src.right - src.left;
  for (int32_t i = 0; i < src.bottom - src.top; ++i) {
    // Every third row, counted from the clipped top, is about twice as bright: level 64 gives 16
    // on rows 0, 3, 6 and 8 on the rows between.
    const int32_t t = (i % 3 == 0) ? std::min(level >> 2, 31) : level >> 3;
    const uint32_t tg = static_cast<uint32_t>(std::clamp(t, 0, 31));
    // Red and blue stay two steps below the unclamped weight, which tints the picture green: t =
    // 16 gives green 16 and red and blue 14. The floor at 0 keeps a small t from turning into a
    // huge unsigned weight.
    const uint32_t trb = static_cast<uint32_t>(std::max(0, t - 2));
    const uint16_t* s = RowAt(pixels_, pitch_, src.top + i) + src.left;
    uint16_t* d = RowAt(target->pixels_, target->pitch_, y + i) + x;
    for (int32_t k = 0; k < w; ++k) {
      const uint32_t sp = s[k];
      d[k] = static_cast<uint16_t>(((((sp & rb) * trb) >> 5) & rb) | ((((sp & g) * tg) >> 5) & g));
    }
  }
  target->Unlock();
  Unlock();
}

namespace {

// The two colour transforms: `map` turns the 8-bit channels into the
// written ones.
template <typename Map>
void TransformRows(uint16_t* sp, int32_t spitch, uint16_t* dp, int32_t dpitch, int32_t w, int32_t h,
                   bool keyed, bool grey_floor, const Map& map) {
  // A keyed mono tint writes black as (8, 8, 8); everything else as 1.
  const uint16_t keyed_zero = grey_floor ? PackScreenColor(8, 8, 8) : 1;
  // Both pointers already stand at the top left of their clipped areas, so rows and columns count
  // from 0 on both sides.
  for (int32_t r = 0; r < h; ++r) {
    const uint16_t* s = RowAt(sp, spitch, r);
    uint16_t* d = RowAt(dp, dpitch, r);
    for (int32_t k = 0; k < w; ++k) {
      const uint32_t p = s[k];
      if (keyed && p == 0) continue;
      uint16_t v = map(UnpackScreenColor(p));
      // A visible pixel can map to 0, the value that keyed blits skip, so it is replaced by a
      // near-black one. Pure green under the colour shift is such a case, since only red and blue
      // are read. An unkeyed source pixel of 0 stays 0.
      if (v == 0) {
        if (keyed) {
          v = keyed_zero;
        } else if (p != 0) {
          v = 1;
        }
      }
      d[k] = v;
    }
  }
}

}  // namespace

void Surface::BlitMonoTint(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t keyed) {
  if (!target->Lock()) return;
  if (!Lock()) {
    target->Unlock();
    return;
  }
  TransformRows(RowAt(pixels_, pitch_, src.top) + src.left, pitch_,
                RowAt(target->pixels_, target->pitch_, y) + x, target->pitch_, src.right - src.left,
                src.bottom - src.top, keyed != 0, true, [](ScreenRgb c) {
                  // Blue is held to 200/256 of the mean, which warms the grey: (240, 120, 60) has
                  // mean 140 and becomes (140, 140, 109) before packing.
                  const uint32_t mean = (c.r + c.g + c.b) / 3;
                  return PackScreenColor(mean, mean, mean * 200 / 256);
                });
  Unlock();
  target->Unlock();
}

void Surface::BlitColourShift(Surface* target, int32_t x, int32_t y, const Rect& src,
                              int32_t keyed) {
  if (!target->Lock()) return;
  if (!Lock()) {
    target->Unlock();
    return;
  }
  // Source green is dropped, half the red feeds both red and green, and blue is scaled by 160/256:
  // (200, 100, 80) becomes (100, 100, 50) before packing.
  TransformRows(RowAt(pixels_, pitch_, src.top) + src.left, pitch_,
                RowAt(target->pixels_, target->pitch_, y) + x, target->pitch_, src.right - src.left,
                src.bottom - src.top, keyed != 0, false,
                [](ScreenRgb c) { return PackScreenColor(c.r / 2, c.r / 2, c.b * 160 / 256); });
  Unlock();
  target->Unlock();
}

// --- Polygon fill ----------------------------------------------------------

void Surface::FillPolygon(const Point* points, int32_t count, uint16_t colour) {
  // Walks the outline edge by edge, keeping the leftmost and rightmost x met on each row, then
  // fills between them. A row has a single span, so a gap between two arms of a concave shape is
  // filled too.
  if (!points || count < 1 || !Display()) return;
  const Rect c = SafeClip();
  if (c.left >= c.right || c.top >= c.bottom) return;
  int32_t ymin = points[0].y, ymax = points[0].y;
  for (int32_t i = 1; i < count; ++i) {
    ymin = std::min(ymin, points[i].y);
    ymax = std::max(ymax, points[i].y);
  }
  // Only the rows inside the clip are ever drawn, so only they keep a span.
  const int32_t row0 = std::max(ymin, c.top), row1 = std::min(ymax, c.bottom - 1);
  if (row0 > row1) return;
  const size_t rows = static_cast<size_t>(row1 - row0 + 1);
  // Both vectors grow together, so one size check serves for both. They are shared by all
  // surfaces, so two fills must not run at the same time.
  if (gSpanLeft.size() < rows) {
    gSpanLeft.resize(rows);
    gSpanRight.resize(rows);
  }
  // Spans start truly empty, so a row whose pixels all lie beside the clip
  // stays empty after the clamp instead of gaining a pixel at the clip edge.
  std::fill_n(gSpanLeft.begin(), rows, INT32_MAX);
  std::fill_n(gSpanRight.begin(), rows, INT32_MIN);
  // Rows outside the clip are dropped here, but x is kept unclipped: a span of -50..30 still has
  // to reach 30 after the clamp to a clip starting at 0.
  auto record = [&](int64_t px, int64_t py) {
    if (py < row0 || py > row1) return;
    const size_t k = static_cast<size_t>(py - row0);
    const int32_t xi = SatInt32(px);
    gSpanLeft[k] = std::min(gSpanLeft[k], xi);
    gSpanRight[k] = std::max(gSpanRight[k], xi);
  };
  for (int32_t i = 1; i <= count; ++i) {
    const Point& p0 = points[i - 1];
    // The modulo closes the outline with an edge from the last point to the first. A single point
    // becomes an edge to itself and records one pixel.
    const Point& p1 = points[i % count];
    int64_t px = p0.x, py = p0.y;
    // The difference of two 32-bit coordinates may not fit in 32 bits, so the walk uses 64.
    const int64_t dx = static_cast<int64_t>(p1.x) - p0.x, dy = static_cast<int64_t>(p1.y) - p0.y;
    const int64_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const int64_t adx = std::llabs(dx), ady = std::llabs(dy);
    int64_t error = 0;
    if (adx > ady) {
      // Steps along the longer axis and moves the other when the error reaches half of it. From
      // (0, 0) to (4, 2) the threshold is 2 and the points are (0, 0), (1, 1), (2, 1), (3, 2), (4,
      // 2).
      const int64_t threshold = (adx + 1) / 2;
      for (int64_t n = 0; n <= adx; ++n) {
        record(px, py);
        error += ady;
        px += sx;
        if (error >= threshold) {
          py += sy;
          error -= adx;
        }
      }
    } else {
      // Steep edges swap the roles of the axes; exact diagonals and single points come here too.
      const int64_t threshold = (ady + 1) / 2;
      for (int64_t n = 0; n <= ady; ++n) {
        record(px, py);
        error += adx;
        py += sy;
        if (error >= threshold) {
          px += sx;
          error -= ady;
        }
      }
    }
  }
  if (!Lock()) return;
  for (size_t k = 0; k < rows; ++k) {
    const int32_t left = std::max(gSpanLeft[k], c.left);
    // Spans include their right end, so the clamp goes to the last column inside the clip. An
    // untouched row still has left above right and is skipped.
    const int32_t right = std::min(gSpanRight[k], c.right - 1);
    if (left > right) continue;
    uint16_t* p = RowAt(pixels_, pitch_, row0 + static_cast<int32_t>(k));
    std::fill(p + left, p + right + 1, colour);
  }
  Unlock();
}
