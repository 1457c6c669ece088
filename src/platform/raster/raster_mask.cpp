/*
 * Draws a source surface onto a 16-bit one with averaging, saturating add and subtract,
 * silhouettes, brightness, darkening and noise. Most entry points choose a small per-pixel op and
 * hand it to PlainByLayout or StretchByLayout, which clip and lock, pick the 565 or 555 form of
 * the op, run it over the rows and unlock. The blend ops work on all three channels of a pixel at
 * once inside one 32-bit integer, so their masks must fit the layout. Plain darkening has its own
 * clipping and locking, and it, stretched darkening and noise take their masks from
 * ScreenPixelFormat instead.
 */
#include "platform/raster/raster_mask.h"

#include <algorithm>

#include "platform/raster/raster.h"
#include "platform/raster/raster_frame.h"
#include "platform/shell/random.h"

namespace {

// Picks the mask set at compile time, so the inner loops carry no layout test. M is applied to
// operands and sums, C picks out the carry and borrow bits between channels, and H and Q are
// applied before a shift by one or two.
template <bool k565>
struct Masks {
  static constexpr uint32_t M = k565 ? MASK_M_565 : MASK_M_555;
  static constexpr uint32_t C = k565 ? MASK_C_565 : MASK_C_555;
  static constexpr uint32_t H = k565 ? MASK_H_565 : MASK_H_555;
  static constexpr uint32_t Q = k565 ? MASK_Q_565 : MASK_Q_555;
};

// A channel that overflows ends at its maximum less its lowest bit.
template <bool k565>
inline uint32_t SatAdd(uint32_t a, uint32_t d) {
  using K = Masks<k565>;
  // Only d is masked here, so a must arrive already masked, as TermOf and BrightnessConstant
  // deliver it. The sum needs 32 bits because the topmost channel can carry past bit 15.
  const uint32_t t = a + (d & K::M);
  const uint32_t k = t & K::C;
  // k - (k >> 5) turns each carry bit into the five bits below it, which fills the channel that
  // overflowed. Blue 0x1E + 0x1E gives 0x3C; the carry 0x20 becomes 0x1F, the OR gives 0x3F, and
  // the final mask drops the carry and leaves 0x1E.
  return (t | (k - (k >> 5))) & K::M;
}

// A channel that goes below 0 ends at 0; the guard bits no borrow used stay
// in the result (see the header of raster_mask.h for the pinned values).
template <bool k565>
inline uint32_t SatSub(uint32_t a, uint32_t d) {
  using K = Masks<k565>;
  // The operands are reversed against SatAdd's look: a is taken away from d. Setting the guard
  // bits first gives each channel something to borrow from, so an underflow stops there and does
  // not eat into the next channel.
  const uint32_t t = (d | K::C) - a;
  const uint32_t u = ~t & K::C;
  // A guard bit that is gone marks a channel that went below 0, and the five bits under it are
  // cleared. Blue 4 - 10 is 0x24 - 0x0A = 0x1A: bit 0x20 is missing, so 0x1F is wiped and blue is
  // 0. Blue 10 - 4 is 0x26 and keeps its 6. The last mask cuts a guard bit above bit 15.
  return (t & ~(u - (u >> 5))) & 0xFFFFu;
}

// The share of the source pixel that enters an add or subtract.
enum Term { TERM_WHOLE, TERM_HALF, TERM_QUARTER };

// Masking comes before the shift, because bits shifted out at the bottom of one channel would
// otherwise land at the top of its neighbour. The whole term is masked as well, since SatAdd
// relies on a masked first operand.
template <bool k565, Term T>
inline uint32_t TermOf(uint32_t s) {
  using K = Masks<k565>;
  if constexpr (T == TERM_WHOLE) {
    return s & K::M;
  } else if constexpr (T == TERM_HALF) {
    return (s & K::H) >> 1;
  } else {
    return (s & K::Q) >> 2;
  }
}

// Averages the two pixels. With the lowest channel bits cleared there is room for each carry, and
// the shift brings it back as the channel's top bit: blue 30 and 10 add up to 40 and come out as
// 20. No saturation is needed.
template <bool k565>
struct HalfOp {
  uint16_t operator()(uint16_t s, uint16_t d) const {
    return static_cast<uint16_t>(((s & Masks<k565>::M) + (d & Masks<k565>::M)) >> 1);
  }
};

// Destination plus the chosen share of the source, each channel saturated separately.
template <bool k565, Term T>
struct AddOp {
  uint16_t operator()(uint16_t s, uint16_t d) const {
    return static_cast<uint16_t>(SatAdd<k565>(TermOf<k565, T>(s), d));
  }
};

// Destination minus the chosen share of the source; the source is what gets subtracted.
template <bool k565, Term T>
struct SubOp {
  uint16_t operator()(uint16_t s, uint16_t d) const {
    return static_cast<uint16_t>(SatSub<k565>(TermOf<k565, T>(s), d));
  }
};

// Ignores both pixels; the shape comes from the colour key of the row walk, so it has to run keyed
// or it fills the whole rectangle.
struct SilhouetteOp {
  uint16_t color;
  uint16_t operator()(uint16_t, uint16_t) const { return color; }
};

// Averages the destination with one fixed colour. The colour is masked once by the caller and not
// per pixel, so an unmasked value here would spill low bits into the neighbouring channels.
template <bool k565>
struct SilhouetteHalfOp {
  uint32_t half_color;  // colour & M
  uint16_t operator()(uint16_t, uint16_t d) const {
    return static_cast<uint16_t>(((d & Masks<k565>::M) + half_color) >> 1);
  }
};

// Subtracts a constant from the source and replaces the destination, whose old pixel is not used.
// The constant goes first because SatSub takes its first argument away from the second.
template <bool k565>
struct BrightDownOp {
  uint32_t k;
  uint16_t operator()(uint16_t s, uint16_t) const {
    return static_cast<uint16_t>(SatSub<k565>(k, s));
  }
};

// The counterpart of BrightDownOp: adds the constant to the source with saturation, again without
// using the old destination pixel.
template <bool k565>
struct BrightUpOp {
  uint32_t k;
  uint16_t operator()(uint16_t s, uint16_t) const {
    return static_cast<uint16_t>(SatAdd<k565>(k, s));
  }
};

// floor(c * level / 32) per channel with ScreenPixelFormat's masks; red and
// blue share one multiplication (their products cannot meet).
struct DarkenOp {
  // Level must stay within 0..31: a blue product then is at most 31 * 31 = 961 and ends below the
  // red bits. Masking after the shift removes the fraction bits that fall out of a channel; red 20
  // at level 16 becomes 320 / 32 = 10.
  uint32_t rb_mask, g_mask, level;
  uint16_t operator()(uint16_t s, uint16_t) const {
    const uint32_t rb = (((s & rb_mask) * level) >> 5) & rb_mask;
    const uint32_t g = (((s & g_mask) * level) >> 5) & g_mask;
    return static_cast<uint16_t>(rb | g);
  }
};

// The clamp keeps the products apart, and it also means that the highest level still darkens
// slightly: 31 * 31 / 32 is 30. Level 0 and below give black. The masks are those of the screen
// format, not of the surface drawn to.
DarkenOp MakeDarkenOp(int32_t level) {
  const PixelFormatInfo& f = ScreenPixelFormat;
  return DarkenOp{static_cast<uint32_t>(f.red_mask | f.blue_mask), f.green_mask,
                  static_cast<uint32_t>(std::clamp(level, 0, 31))};
}

// Runs a layout-dependent op, templated on the layout, in the plain frame.
template <template <bool> class Op, typename... Args>
int32_t PlainByLayout(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t mirror, bool keyed, Args... args) {
  // A failed Begin leaves nothing locked, so the early return must not call EndPlain; after a
  // successful one EndPlain has to run. The extra arguments initialise the op's fields in order,
  // and ops without fields get none.
  raster::PlainJob j;
  if (!raster::BeginPlain(dst, x, y, src, src_rect, mirror, &j)) return 0;
  if (j.is565) {
    raster::PlainRows(j, keyed, Op<true>{args...});
  } else {
    raster::PlainRows(j, keyed, Op<false>{args...});
  }
  raster::EndPlain(&j);
  return 0;
}

// The stretched twin of PlainByLayout. The column steps lie in the global StretchStepTable from
// BeginStretch until the rows are done, so no second stretch may begin in between.
template <template <bool> class Op, typename... Args>
int32_t StretchByLayout(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                        const Rect* src_rect, int32_t mirror, bool keyed, Args... args) {
  raster::StretchJob j;
  if (!raster::BeginStretch(dst, dst_rect, src, src_rect, mirror, &j)) return 0;
  if (j.is565) {
    raster::StretchRows(j, keyed, Op<true>{args...});
  } else {
    raster::StretchRows(j, keyed, Op<false>{args...});
  }
  raster::EndStretch(&j);
  return 0;
}

// The layout runners accept only templates with a single bool parameter, so these aliases fix the
// term and leave the layout open.
template <bool k565>
using AddWhole = AddOp<k565, TERM_WHOLE>;
template <bool k565>
using AddHalf = AddOp<k565, TERM_HALF>;
template <bool k565>
using AddQuarter = AddOp<k565, TERM_QUARTER>;
template <bool k565>
using SubWhole = SubOp<k565, TERM_WHOLE>;
template <bool k565>
using SubHalf = SubOp<k565, TERM_HALF>;
template <bool k565>
using SubQuarter = SubOp<k565, TERM_QUARTER>;

// The layout of the destination, read before the frame (for the constant
// that depends on it).
bool DestIs565(const DisplaySurface* dst) {
  // Bit 0x400 belongs to green only when green has six bits; in 555 it is the lowest red bit. A
  // null destination counts as 555 and is not read. The answer must match the is565 of the job
  // that later uses the constant.
  return dst && (dst->green_mask & 0x400) != 0;
}

}  // namespace

// Spreads one amount over all three channels. In 565 green starts one bit higher, which doubles
// the amount for its six bits. The mask then drops the lowest channel bits: amount 5 in 565 leaves
// 4 in red and blue and 10 in green, so neighbouring amounts can give the same red and blue.
uint32_t BrightnessConstant(int32_t k, bool is565) {
  const uint32_t v = static_cast<uint32_t>(std::clamp(k, 0, 31));
  return is565 ? (v + (v << 6) + (v << 11)) & MASK_M_565 : (v + (v << 5) + (v << 10)) & MASK_M_555;
}

int32_t BltHalfBlend(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                     const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return PlainByLayout<HalfOp>(dst, x, y, src, src_rect, mirror, keyed != 0);
}
int32_t BltHalfBlendStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                              const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return StretchByLayout<HalfOp>(dst, dst_rect, src, src_rect, mirror, keyed != 0);
}

// The add and subtract entry points, plain and stretched, differ only in the op they name. Any
// nonzero `keyed` leaves the destination alone where the source pixel is 0.
int32_t BltAdd(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src, const Rect* src_rect,
               int32_t mirror, int32_t keyed) {
  return PlainByLayout<AddWhole>(dst, x, y, src, src_rect, mirror, keyed != 0);
}
int32_t BltAddHalf(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                   const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return PlainByLayout<AddHalf>(dst, x, y, src, src_rect, mirror, keyed != 0);
}
int32_t BltAddQuarter(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return PlainByLayout<AddQuarter>(dst, x, y, src, src_rect, mirror, keyed != 0);
}
int32_t BltSub(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src, const Rect* src_rect,
               int32_t mirror, int32_t keyed) {
  return PlainByLayout<SubWhole>(dst, x, y, src, src_rect, mirror, keyed != 0);
}
int32_t BltSubHalf(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                   const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return PlainByLayout<SubHalf>(dst, x, y, src, src_rect, mirror, keyed != 0);
}
int32_t BltSubQuarter(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return PlainByLayout<SubQuarter>(dst, x, y, src, src_rect, mirror, keyed != 0);
}
int32_t BltAddStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                        const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return StretchByLayout<AddWhole>(dst, dst_rect, src, src_rect, mirror, keyed != 0);
}
int32_t BltAddHalfStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                            const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return StretchByLayout<AddHalf>(dst, dst_rect, src, src_rect, mirror, keyed != 0);
}
int32_t BltAddQuarterStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return StretchByLayout<AddQuarter>(dst, dst_rect, src, src_rect, mirror, keyed != 0);
}
int32_t BltSubStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                        const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return StretchByLayout<SubWhole>(dst, dst_rect, src, src_rect, mirror, keyed != 0);
}
int32_t BltSubHalfStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                            const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return StretchByLayout<SubHalf>(dst, dst_rect, src, src_rect, mirror, keyed != 0);
}
int32_t BltSubQuarterStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t mirror, int32_t keyed) {
  return StretchByLayout<SubQuarter>(dst, dst_rect, src, src_rect, mirror, keyed != 0);
}

// Always keyed, so there is no `keyed` parameter. The colour is written as given, with no layout
// conversion, and must already be in the destination's format.
int32_t BltSilhouette(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, uint16_t color, int32_t mirror) {
  raster::PlainJob j;
  if (!raster::BeginPlain(dst, x, y, src, src_rect, mirror, &j)) return 0;
  raster::PlainRows(j, true, SilhouetteOp{color});
  raster::EndPlain(&j);
  return 0;
}

int32_t BltSilhouetteStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, uint16_t color, int32_t mirror) {
  raster::StretchJob j;
  if (!raster::BeginStretch(dst, dst_rect, src, src_rect, mirror, &j)) return 0;
  raster::StretchRows(j, true, SilhouetteOp{color});
  raster::EndStretch(&j);
  return 0;
}

int32_t BltSilhouetteHalf(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                          const Rect* src_rect, uint16_t color, int32_t mirror) {
  // The colour is masked before the job exists, so the layout is read from the destination itself.
  // The op relies on this mask for its carries.
  const uint32_t m = DestIs565(dst) ? MASK_M_565 : MASK_M_555;
  return PlainByLayout<SilhouetteHalfOp>(dst, x, y, src, src_rect, mirror, true, color & m);
}

int32_t BltSilhouetteHalfStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                   const Rect* src_rect, uint16_t color, int32_t mirror) {
  const uint32_t m = DestIs565(dst) ? MASK_M_565 : MASK_M_555;
  return StretchByLayout<SilhouetteHalfOp>(dst, dst_rect, src, src_rect, mirror, true, color & m);
}

int32_t BltBrightness(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  // Level 31 must be a real copy: adding a zero constant would still clear the lowest bit of each
  // channel, and subtracting one would set guard bits.
  if (level == 31) return BltMirrored(dst, x, y, src, src_rect, mirror, keyed);
  // This branch ignores `keyed`: source pixels of 0 stay undrawn even in an unkeyed call.
  if (level <= 0) return BltSilhouette(dst, x, y, src, src_rect, 0, mirror);
  if (level <= 30) return BltBrightnessDown(dst, x, y, src, src_rect, level, mirror, keyed);
  // Levels above 31 count upwards from there, so 40 adds 9, and from 62 on the amount stays at 31.
  return BltBrightnessUp(dst, x, y, src, src_rect, std::min(level - 31, 31), mirror, keyed);
}

// At 62 and above the stretched form draws white, the plain one the
// brightest add (0xF7DE in 565); both are kept as they are.
int32_t BltBrightnessStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level == 31) return BltStretched(dst, dst_rect, src, src_rect, mirror, keyed);
  if (level <= 0) return BltSilhouetteStretched(dst, dst_rect, src, src_rect, 0, mirror);
  if (level >= 62) return BltSilhouetteStretched(dst, dst_rect, src, src_rect, 0xFFFF, mirror);
  // The order of the tests matters: 31, the black end and the white end are gone by now, so this
  // takes 32..61 and the last line gets 1..30.
  if (level >= 32) {
    return BltBrightnessUpStretched(dst, dst_rect, src, src_rect, level - 31, mirror, keyed);
  }
  return BltBrightnessDownStretched(dst, dst_rect, src, src_rect, level, mirror, keyed);
}

int32_t BltBrightnessDown(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                          const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  // The level is the brightness that remains, so the distance to 31 is subtracted: level 20 takes
  // 11 off. Out-of-range results are clamped inside BrightnessConstant.
  const uint32_t k = BrightnessConstant(31 - level, DestIs565(dst));
  return PlainByLayout<BrightDownOp>(dst, x, y, src, src_rect, mirror, keyed != 0, k);
}

int32_t BltBrightnessDownStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                   const Rect* src_rect, int32_t level, int32_t mirror,
                                   int32_t keyed) {
  const uint32_t k = BrightnessConstant(31 - level, DestIs565(dst));
  return StretchByLayout<BrightDownOp>(dst, dst_rect, src, src_rect, mirror, keyed != 0, k);
}

int32_t BltBrightnessUp(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                        const Rect* src_rect, int32_t amount, int32_t mirror, int32_t keyed) {
  // Here the parameter is the amount to add, not a level around 31; BltBrightness has already made
  // that conversion.
  const uint32_t k = BrightnessConstant(amount, DestIs565(dst));
  return PlainByLayout<BrightUpOp>(dst, x, y, src, src_rect, mirror, keyed != 0, k);
}

int32_t BltBrightnessUpStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                 const Rect* src_rect, int32_t amount, int32_t mirror,
                                 int32_t keyed) {
  const uint32_t k = BrightnessConstant(amount, DestIs565(dst));
  return StretchByLayout<BrightUpOp>(dst, dst_rect, src, src_rect, mirror, keyed != 0, k);
}

// Cuts a rectangle to the surface and, if given, to the clip rectangle, moving the source point
// along. Returns 1 with all six values updated, or 0 with none of them touched. The source's own
// bounds are not checked here, so the caller must have cut the rectangle to them.
int32_t ClipToSurfaceBounds(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* src_x,
                            int32_t* src_y, int32_t right, int32_t bottom, const Rect* clip) {
  // 64-bit arithmetic keeps sums such as x + width from overflowing for extreme coordinates.
  int64_t l = 0, t = 0, r = right, b = bottom;
  if (clip) {
    l = std::max<int64_t>(l, clip->left);
    t = std::max<int64_t>(t, clip->top);
    r = std::min<int64_t>(r, clip->right);
    b = std::min<int64_t>(b, clip->bottom);
  }
  int64_t px = *x, py = *y, w = *width, h = *height, sx = *src_x, sy = *src_y;
  if (w <= 0 || h <= 0 || px + w < l || px >= r || py + h < t || py >= b) return 0;
  // What is cut on the left or top is skipped in the source too, or the picture would slide: x =
  // -3 with width 10 becomes x = 0, width 7, source x + 3.
  if (px < l) {
    sx += l - px;
    w -= l - px;
    px = l;
  }
  if (py < t) {
    sy += t - py;
    h -= t - py;
    py = t;
  }
  if (px + w > r) w = r - px;
  if (py + h > b) h = b - py;
  // Catches what the first test lets through: a rectangle that just touches the left or top edge
  // (x = -10, width 10) has shrunk to 0 by now, and an empty clip rectangle leaves a negative
  // size.
  if (w <= 0 || h <= 0) return 0;
  *x = static_cast<int32_t>(px);
  *y = static_cast<int32_t>(py);
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  *src_x = static_cast<int32_t>(sx);
  *src_y = static_cast<int32_t>(sy);
  return 1;
}

// Every pixel of a row is darkened, also the last one of an odd width: a
// walk in pixel pairs would leave that column of the picture undrawn.
void DarkenPixels(uint16_t* dst, int32_t x, int32_t y, int32_t dst_row_length, int32_t dst_height,
                  int32_t width, int32_t height, const uint16_t* src, int32_t src_x, int32_t src_y,
                  int32_t src_row_length, int32_t level, uint32_t key, const Rect* clip) {
  if (!dst || !src) return;
  if (!ClipToSurfaceBounds(&x, &y, &width, &height, &src_x, &src_y, dst_row_length, dst_height,
                           clip)) {
    return;
  }
  // Row lengths here count pixels, not bytes. The op is built once, so the level is clamped and
  // the screen masks are read outside the loops.
  const DarkenOp op = MakeDarkenOp(level);
  for (int32_t r = 0; r < height; ++r) {
    uint16_t* d = dst + static_cast<intptr_t>(y + r) * dst_row_length + x;
    const uint16_t* s = src + static_cast<intptr_t>(src_y + r) * src_row_length + src_x;
    for (int32_t k = 0; k < width; ++k) {
      // The key is compared as 32 bits, so a value above 0xFFFF matches no pixel and switches
      // keying off.
      if (s[k] == key) continue;
      d[k] = op(s[k], 0);
    }
  }
}

// Cut only at the destination's edges, not at ScreenClipRect: unlike the
// other blits it also draws outside a smaller clip rectangle.
int32_t BltDarken(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                  const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  (void)mirror;
  if (!dst || !src) return 0;
  Rect r;
  int32_t px = x, py = y;
  if (!CutSourceRect(src->width, src->height, src_rect, &px, &py, &r)) return 0;
  SurfaceDesc dd, sd;
  // Each failure must leave both surfaces unlocked: if the source cannot be locked, the
  // destination lock already held is released before returning.
  if (LockSurface(dst, &dd) != SURFACE_OK) return 0;
  if (LockSurface(src, &sd) != SURFACE_OK) {
    UnlockSurface(dst);
    return 0;
  }
  // The pitch is in bytes and is halved to get pixels. Unkeyed calls pass 0x10000, which no 16-bit
  // pixel can equal; the null clip leaves only the destination's bounds.
  DarkenPixels(dd.pixels, px, py, dd.pitch / 2, dd.height, r.right - r.left, r.bottom - r.top,
               sd.pixels, r.left, r.top, sd.pitch / 2, level, keyed ? 0u : 0x10000u, nullptr);
  UnlockSurface(src);
  UnlockSurface(dst);
  return 0;
}

// Darkening is per pixel, so it is done while stretching instead of through
// a temporary surface stretched unkeyed: the key is honoured, so the
// transparent parts of a sprite stay transparent rather than coming out as
// a black box, and an odd width gets no black column.
int32_t BltDarkenStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                           const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  raster::StretchJob j;
  if (!raster::BeginStretch(dst, dst_rect, src, src_rect, mirror, &j)) return 0;
  // Needs no choice of layout, since DarkenOp carries its masks as values.
  raster::StretchRows(j, keyed != 0, MakeDarkenOp(level));
  raster::EndStretch(&j);
  return 0;
}

// Clipped like the other blits; a negative level counts as 0.
int32_t BltNoise(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                 const Rect* src_rect, int32_t level, int32_t keyed) {
  raster::PlainJob j;
  if (!raster::BeginPlain(dst, x, y, src, src_rect, 0, &j)) return 0;
  const int32_t l = std::max(level, 0);
  const PixelFormatInfo& f = ScreenPixelFormat;
  const uint32_t gmax = f.max[1];
  // Both the counter and the held value live outside the row loop, so a run of equal noise
  // continues from one row into the next. Skipped key pixels do not use it up.
  int32_t counter = 0;
  int32_t n = 0;
  for (int32_t r = 0; r < j.h; ++r) {
    uint16_t* d = raster::DstRow(j, r);
    const uint16_t* s = raster::SrcRow(j, r);
    for (int32_t k = 0; k < j.w; ++k) {
      const uint32_t p = s[k];
      if (keyed && p == 0) continue;
      if (counter == 0) {
        // With level 64 this yields -4..4 for a non-negative random number. About once in 256
        // draws the value is then held for the next 16 to 23 drawn pixels, which shows as a
        // streak. The amount of random numbers used depends on the pixels drawn, so clipping
        // changes the later GameRand sequence.
        n = GameRand() % ((l >> 3) + 1) - (l >> 4);
        if (GameRand() % 256 == 0) counter = 16 + GameRand() % 8;
      } else {
        --counter;
      }
      // n is never below -(l >> 4), so the sum cannot be negative before the cast. The cap of 31
      // keeps the later blends short of full intensity. Level 64 gives 4..12 here.
      const uint32_t nn = static_cast<uint32_t>(std::min(n + (l >> 3), 31));
      // Red and blue join in only above 8, so weak noise brightens green alone.
      const uint32_t m = nn > 8 ? nn - 8 : 0;
      uint32_t red = (p & f.red_mask) >> f.shift[2];
      uint32_t green = (p & f.green_mask) >> f.shift[1];
      uint32_t blue = (p & f.blue_mask) >> f.shift[0];
      // Each channel moves a fraction of the way to its maximum and so cannot pass it: green 20 of
      // 63 with strength 12 gains 43 * 12 / 32 = 16, and red 10 of 31 with strength 4 gains 21 * 4
      // / 32 = 2. Strength 0 leaves the pixel as it was.
      green += (gmax - green) * nn / 32;
      red += (f.max[2] - red) * m / 32;
      blue += (f.max[0] - blue) * m / 32;
      d[k] =
          static_cast<uint16_t>((red << f.shift[2]) | (green << f.shift[1]) | (blue << f.shift[0]));
    }
  }
  raster::EndPlain(&j);
  return 0;
}
