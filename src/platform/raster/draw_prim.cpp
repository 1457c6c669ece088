/*
 * Sets pixels of one raw colour in a 16-bit surface. The public calls take a surface, lock it for
 * one shape and hand its description to the matching worker, which can also be called directly on
 * a surface that is already locked. Lines are first cut to the surface edges in floating point and
 * then walked in integers. Spans are clamped once up front, while line and circle points are
 * tested one by one in DrawPixel16.
 */
#include "platform/raster/draw_prim.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The pitch counts bytes, not pixels, so the row offset is added to a byte pointer before the cast
// back.
inline uint16_t* RowOf(const SurfaceDesc* d, int32_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d->pixels) +
                                     static_cast<intptr_t>(y) * d->pitch);
}

// v + 0.5 truncated toward zero, kept inside int32 (a steep slope can give
// values far beyond it; they only ever mean "off the surface").
int32_t RoundClamped(double v) {
  v += 0.5;
  if (!(v > -1e9)) return -1000000000;  // also NaN
  if (v > 1e9) return 1000000000;
  return static_cast<int32_t>(v);
}

// (X, Y) is the end before any cut and m the slope; both cuts work from it, so rounding in the
// first does not feed the second. With w = 100, the line (-10, 0) to (10, 20) has m = 1 and its
// first end becomes (0, 10).
void ClipEnd(int32_t w, int32_t h, double X, double Y, double m, int32_t* x, int32_t* y) {
  if (*x < 0) {
    *x = 0;
    *y = RoundClamped(Y - X * m);
  } else if (*x >= w) {
    *x = w - 1;
    *y = RoundClamped(Y + m * (w - 1 - X));
  }
  // Tests y as the x cut left it. The new x is not tested again, so it can still lie off the
  // surface.
  if (*y < 0) {
    *x = RoundClamped(X - Y / m);
    *y = 0;
  } else if (*y >= h) {
    *y = h - 1;
    *x = RoundClamped(X + (h - 1 - Y) / m);
  }
}

// One line from (a0, b0) along the major axis a to a1 >= a0, stepping the
// minor axis b by sb; plot(a, b). Steps before a = 0 are taken in one go and
// the walk stops at a = limit, so far-off ends cost nothing.
template <typename Plot>
void Bresenham(int64_t a0, int64_t b0, int64_t a1, int64_t da, int64_t db, int64_t sb,
               int64_t limit, const Plot& plot) {
  int64_t a = a0, b = b0, e = da >> 1;
  if (a < 0) {
    // After n steps the minor axis has moved s = ceil((n * db - e) / da)
    // times and e has become e - n * db + s * da.
    const int64_t n = std::min(-a, a1 - a);
    // From a0 = -3 with da = 10 and db = 4, e starts at 5: n = 3, num = 7, s = 1 and e becomes 3,
    // as three single steps would give. With da = 0, n is 0 and the division is not reached.
    const __int128 num = static_cast<__int128>(n) * db - e;
    const int64_t s = num > 0 ? static_cast<int64_t>((num + da - 1) / da) : 0;
    a += n;
    b += s * sb;
    e = static_cast<int64_t>(e - static_cast<__int128>(n) * db + static_cast<__int128>(s) * da);
  }
  plot(a, b);
  while (a < a1 && a + 1 < limit) {
    ++a;
    e -= db;
    if (e < 0) {
      b += sb;
      e += da;
    }
    plot(a, b);
  }
}

}  // namespace

void DrawPixel16(const SurfaceDesc* d, int32_t x, int32_t y, uint32_t color) {
  // DrawLine16 relies on this test, because a clipped end may still be off the surface.
  if (x < 0 || y < 0 || x >= d->width || y >= d->height) return;
  RowOf(d, y)[x] = static_cast<uint16_t>(color);
}

// The far end is clamped to the width (exclusive), so a line reaching past
// the surface still sets its last column.
void DrawHLine16(const SurfaceDesc* d, int32_t x0, int32_t x1, int32_t y, uint32_t color) {
  if (y < 0 || y >= d->height) return;
  if (x1 < x0) x1 = x0;
  if (x1 > d->width) x1 = d->width;
  if (x0 < 0) x0 = 0;
  // Catches spans wholly left of the surface too: -10 to -5 has become 0 to -5 here.
  if (x0 >= d->width || x1 <= x0) return;
  uint16_t* row = RowOf(d, y);
  std::fill(row + x0, row + x1, static_cast<uint16_t>(color));
}

void DrawVLine16(const SurfaceDesc* d, int32_t y0, int32_t y1, int32_t x, uint32_t color) {
  if (x < 0 || x >= d->width) return;
  if (y1 < y0) y1 = y0;
  if (y1 > d->height) y1 = d->height;
  if (y0 < 0) y0 = 0;
  if (y0 >= d->height || y1 <= y0) return;
  for (int32_t y = y0; y < y1; ++y) RowOf(d, y)[x] = static_cast<uint16_t>(color);
}

int32_t ClipLineToSurface(const SurfaceDesc* d, int32_t* x0, int32_t* y0, int32_t* x1,
                          int32_t* y1) {
  const int32_t w = d->width, h = d->height;
  // This also keeps the slope usable: a level line that passes has y in range, so ClipEnd never
  // divides by m = 0, and for an upright one Y / m is 0, which leaves x alone.
  if ((*x0 < 0 && *x1 < 0) || (*x0 >= w && *x1 >= w) || (*y0 < 0 && *y1 < 0) ||
      (*y0 >= h && *y1 >= h)) {
    return 0;
  }
  const double X0 = *x0, Y0 = *y0, X1 = *x1, Y1 = *y1;
  const double m = (Y1 - Y0) / (X1 - X0);
  ClipEnd(w, h, X0, Y0, m, x0, y0);
  ClipEnd(w, h, X1, Y1, m, x1, y1);
  return 1;
}

void DrawLine16(const SurfaceDesc* d, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                uint32_t color) {
  if (!ClipLineToSurface(d, &x0, &y0, &x1, &y1)) return;
  const int64_t dx = std::llabs(int64_t{x1} - x0), dy = std::llabs(int64_t{y1} - y0);
  // The longer axis is walked so that the line has no gaps; equal lengths go by rows. The ends are
  // swapped when needed, since Bresenham only counts upwards.
  if (dy < dx) {
    if (x1 < x0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int64_t sy = y1 > y0 ? 1 : -1;
    Bresenham(x0, y0, x1, dx, dy, sy, d->width, [&](int64_t x, int64_t y) {
      DrawPixel16(d, static_cast<int32_t>(x), static_cast<int32_t>(y), color);
    });
  } else {
    if (y1 < y0) {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    const int64_t sx = x1 > x0 ? 1 : -1;
    Bresenham(y0, x0, y1, dy, dx, sx, d->height, [&](int64_t y, int64_t x) {
      DrawPixel16(d, static_cast<int32_t>(x), static_cast<int32_t>(y), color);
    });
  }
}

void DrawRectOutline16(const SurfaceDesc* d, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       uint32_t color) {
  // The ends are put in order because the span workers draw nothing for a reversed pair.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  DrawHLine16(d, x0, x1, y0, color);
  DrawHLine16(d, x0, x1, y1, color);
  DrawVLine16(d, y0, y1, x0, color);
  DrawVLine16(d, y0, y1, x1, color);
}

// One eighth of the outline is walked, i rising and j falling until they cross, and mirrored into
// the other seven. Radius 0 sets just the centre pixel.
void DrawCircle16(const SurfaceDesc* d, int32_t cx, int32_t cy, int32_t radius, uint32_t color) {
  if (radius < 0) return;
  int64_t i = 0, j = radius, e = radius;
  auto plot = [&](int64_t x, int64_t y) {
    // Tested in 64 bits before narrowing, so a far-off point cannot wrap round onto the surface.
    if (x < 0 || y < 0 || x >= d->width || y >= d->height) return;
    DrawPixel16(d, static_cast<int32_t>(x), static_cast<int32_t>(y), color);
  };
  while (j >= i) {
    plot(cx + j, cy + i);
    plot(cx - j, cy + i);
    plot(cx + j, cy - i);
    plot(cx - j, cy - i);
    plot(cx + i, cy + j);
    plot(cx - i, cy + j);
    plot(cx + i, cy - j);
    plot(cx - i, cy - j);
    e = e + 1 - 2 * i;
    if (e < 0) {
      e = e + 2 * j - 2;
      --j;
    }
    ++i;
  }
}

namespace {

template <typename Fn>
void WithLock(DisplaySurface* surface, const Fn& fn) {
  SurfaceDesc d;
  // A failed lock draws nothing and must not be matched by an unlock.
  if (LockSurface(surface, &d) != SURFACE_OK) return;
  fn(&d);
  UnlockSurface(surface);
}

}  // namespace

void DrawHLine(DisplaySurface* surface, int32_t x0, int32_t x1, int32_t y, uint32_t color) {
  WithLock(surface, [&](const SurfaceDesc* d) { DrawHLine16(d, x0, x1, y, color); });
}

void DrawVLine(DisplaySurface* surface, int32_t y0, int32_t y1, int32_t x, uint32_t color) {
  WithLock(surface, [&](const SurfaceDesc* d) { DrawVLine16(d, y0, y1, x, color); });
}

void DrawLine(DisplaySurface* surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              uint32_t color) {
  WithLock(surface, [&](const SurfaceDesc* d) { DrawLine16(d, x0, y0, x1, y1, color); });
}

void DrawRectOutline(DisplaySurface* surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     uint32_t color) {
  WithLock(surface, [&](const SurfaceDesc* d) { DrawRectOutline16(d, x0, y0, x1, y1, color); });
}

void DrawCircle(DisplaySurface* surface, int32_t cx, int32_t cy, int32_t radius, uint32_t color) {
  WithLock(surface, [&](const SurfaceDesc* d) { DrawCircle16(d, cx, cy, radius, color); });
}
