/*
 * Gives a 16-bit picture its storage, clip rectangle and drawing calls, over either an owned
 * surface-table slot or the display's back buffer. Create or AttachBackBuffer sets ref_; drawing
 * reaches the display surface through it and does nothing while that is null. A plain blit or a
 * fill is first cut to the clip rectangle, then goes to a raster operation or to pixel loops that
 * write between Lock and Unlock. Locks are counted, so those loops may run inside a lock that is
 * already held.
 */
#include "adventure/gfx/surface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "adventure/gfx/dib.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/raster/raster_mask.h"
#include "platform/shell/random.h"
#include "stage/sprite.h"

Surface* gBackBuffer = nullptr;

namespace {

// A channel widened to 8 bits (no bit replication).
inline uint32_t Widen(uint32_t pixel, uint16_t mask, uint8_t shift, uint8_t loss) {
  // A five-bit channel with loss 3 turns 31 into 248, so a full channel does not reach 255.
  return ((pixel & mask) >> shift) << loss;
}

// floor(c x a / 32) + floor(d x (32 - a) / 32) per channel at its full
// width: red and blue in one multiplication, green in another.
inline uint16_t AlphaMix(uint32_t c, uint32_t d, uint32_t a, uint32_t rb, uint32_t g) {
  // `a` must lie in 0..32, or the unsigned subtraction wraps. Both products are rounded down, so
  // their sum cannot carry into the next channel: 31 over 0 at a = 16 gives 15.
  const uint32_t b = 32 - a;
  return static_cast<uint16_t>(((((c & rb) * a) >> 5) & rb) + ((((d & rb) * b) >> 5) & rb) +
                               ((((c & g) * a) >> 5) & g) + ((((d & g) * b) >> 5) & g));
}

inline uint16_t* RowAt(uint16_t* pixels, int32_t pitch, int32_t y) {
  // The pitch counts pixels, not bytes.
  return pixels + static_cast<ptrdiff_t>(y) * pitch;
}

}  // namespace

Surface::Surface() = default;

Surface::Surface(int32_t width, int32_t height, int32_t keyed) {
  Create(width, height, keyed);
}

Surface::Surface(BackBufferTag) {
  AttachBackBuffer();
}

Surface::~Surface() {
  Release();
}

Surface* NewBackBufferSurface() {
  return new Surface(Surface::BackBufferTag{});
}

int32_t Surface::Create(int32_t width, int32_t height, int32_t keyed) {
  // Release has to come before owns_ is set: it reads the old flag to decide whether the old slot
  // goes back. After an attached back buffer, setting the flag first would hand slot 0 to the
  // table.
  Release();
  width_ = width;
  height_ = height;
  keyed_ = keyed;
  owns_ = 1;
  // The null clip is taken from width_ and height_, so both must already be set.
  SetClip(nullptr);
  int32_t slot = SPR_Surf_Create(width, height, 0);
  if (slot < 0) return 0;
  // A slot without a display surface is handed back at once. slot_ and ref_ are still as Release
  // left them, so the Surface stays empty.
  if (!SurfaceTable[slot].surface) {
    SPR_Surf_Release(&slot);
    return 0;
  }
  slot_ = slot;
  ref_ = &SurfaceTable[slot].surface;
  // The key is set whatever `keyed` says; that flag is only stored, and the blits pass it on
  // later.
  return SetSurfaceColorKey(*ref_, 0) == SURFACE_OK ? 1 : 0;
}

int32_t Surface::LoadBmp(ArchiveFileSystem* fs, std::string_view name, int32_t keyed) {
  // Releasing before the load means that a missing or bad file leaves the Surface empty, not
  // showing its former picture.
  Release();
  Dib dib;
  if (!dib.Load(fs, name)) return 0;
  if (!Create(dib.Width(), dib.Height(), keyed)) return 0;
  dib.Draw(Display(), 0, 0);
  return 1;
}

// Returns 1 even while BackBuffer is null. Display() reads the pointer anew at each call, so
// drawing starts to work once the buffer exists.
int32_t Surface::AttachBackBuffer() {
  Release();
  width_ = ScreenWidth;
  height_ = ScreenHeight;
  keyed_ = 0;
  SetClip(nullptr);
  ref_ = &BackBuffer;
  slot_ = 0;
  // ref_ is set here too, so this flag alone keeps Release from giving slot 0 back to the table.
  owns_ = 0;
  return 1;
}

// Outstanding locks are undone first because Unlock needs ref_ to find the display surface. The
// edge-alpha map goes too, since it fits only the old picture and its width; size, clip and keyed
// flag keep their old values.
void Surface::Release() {
  while (locks_ > 0) Unlock();
  if (owns_ && ref_) SPR_Surf_Release(&slot_);
  ref_ = nullptr;
  slot_ = -1;
  delete[] edge_alpha_;
  edge_alpha_ = nullptr;
}

void Surface::SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  clip_left = left;
  clip_top = top;
  clip_right = right;
  clip_bottom = bottom;
}

void Surface::SetClip(const Rect* rect) {
  if (rect) {
    SetClipRect(rect->left, rect->top, rect->right, rect->bottom);
  } else {
    SetClipRect(0, 0, width_, height_);
  }
}

// The display surface may be smaller than width_ x height_, so the smaller bound counts. On a 640
// x 480 surface a clip of (-10, 0, 700, 480) becomes (0, 0, 640, 480). A clip lying wholly outside
// gives an inverted rectangle, which callers must reject.
Rect Surface::SafeClip() const {
  int32_t w = width_, h = height_;
  if (DisplaySurface* d = Display()) {
    w = std::min(w, d->width);
    h = std::min(h, d->height);
  }
  return {std::max(clip_left, 0), std::max(clip_top, 0), std::min(clip_right, w),
          std::min(clip_bottom, h)};
}

int32_t Surface::Lock() {
  DisplaySurface* d = Display();
  if (!d) return 0;
  // A nested lock only raises the count and keeps the same pixels_. A Surface blitted onto itself
  // depends on this, since it is locked as source and again as target.
  if (locks_ > 0) {
    ++locks_;
    return 1;
  }
  SurfaceDesc desc;
  if (LockSurface(d, &desc) != SURFACE_OK || !desc.pixels) return 0;
  pixels_ = desc.pixels;
  // The descriptor's pitch is in bytes; two bytes per pixel make it a pixel count.
  pitch_ = desc.pitch / 2;
  locks_ = 1;
  return 1;
}

// The display surface is unlocked only when the count falls to 0. A surplus call is ignored, so
// the count cannot go negative.
void Surface::Unlock() {
  if (locks_ <= 0) return;
  if (--locks_ > 0) return;
  if (DisplaySurface* d = Display()) UnlockSurface(d);
  pixels_ = nullptr;
}

// Rows in the buffer are always `width` pixels apart, even when the surface is narrower. Reading
// 800 pixels from a 640-wide surface copies 640 per row and leaves the other 160 untouched. A
// width below 1 is refused before it reaches the unsigned size arithmetic.
void Surface::ReadPixels(uint16_t* buffer, int32_t width, int32_t height) {
  if (!buffer || width <= 0 || !Lock()) return;
  DisplaySurface* d = Display();
  const int32_t w = std::min(width, d->width), h = std::min(height, d->height);
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(buffer + static_cast<size_t>(y) * width, RowAt(pixels_, pitch_, y),
                static_cast<size_t>(w) * 2);
  }
  Unlock();
}

// Same layout as ReadPixels, in the other direction. The clip rectangle is not consulted, only the
// surface's bounds.
void Surface::WritePixels(const uint16_t* buffer, int32_t width, int32_t height) {
  if (!buffer || width <= 0 || !Lock()) return;
  DisplaySurface* d = Display();
  const int32_t w = std::min(width, d->width), h = std::min(height, d->height);
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(RowAt(pixels_, pitch_, y), buffer + static_cast<size_t>(y) * width,
                static_cast<size_t>(w) * 2);
  }
  Unlock();
}

// Takes a lock for a single pixel. Around a long run of calls, an outer Lock reduces the inner
// ones to counting.
void Surface::PutPixel(int32_t x, int32_t y, uint16_t colour) {
  if (!Lock()) return;
  DisplaySurface* d = Display();
  if (x >= 0 && y >= 0 && x < d->width && y < d->height) RowAt(pixels_, pitch_, y)[x] = colour;
  Unlock();
}

// --- Blits -----------------------------------------------------------------

bool Surface::ClipToTarget(const Surface* target, int32_t* x, int32_t* y, Rect* src) {
  const Rect c = target->SafeClip();
  const int32_t w = src->right - src->left, h = src->bottom - src->top;
  if (w <= 0 || h <= 0) return false;
  // Right and bottom are exclusive, so a blit that merely touches the clip's edge is already
  // outside.
  if (c.left >= *x + w || c.top >= *y + h || *x >= c.right || *y >= c.bottom) return false;
  // What is cut off the left is also skipped in the source, so the visible pixels stay in place: a
  // 100-wide source at x = -20 with clip left 0 becomes source left 20 at x = 0, 80 wide.
  if (*x < c.left) {
    src->left += c.left - *x;
    *x = c.left;
  }
  if (*y < c.top) {
    src->top += c.top - *y;
    *y = c.top;
  }
  // The left cut did not move the right edge, so the overhang can be measured now: 100 wide at x =
  // 600 against a clip right of 640 overhangs by 60 and keeps 40.
  if (*x + (src->right - src->left) > c.right)
    src->right -= *x + (src->right - src->left) - c.right;
  if (*y + (src->bottom - src->top) > c.bottom) {
    src->bottom -= *y + (src->bottom - src->top) - c.bottom;
  }
  // An inverted clip can pass the first test and yet leave nothing after the cuts, hence this
  // second check.
  return src->right > src->left && src->bottom > src->top;
}

void Surface::Blit(Surface* target, int32_t x, int32_t y, int32_t mode, int32_t level) {
  BlitRect(target, x, y, nullptr, mode, level);
}

void Surface::BlitRect(Surface* target, int32_t x, int32_t y, const Rect* src, int32_t mode,
                       int32_t level) {
  DisplaySurface* from = Display();
  DisplaySurface* to = target ? target->Display() : nullptr;
  if (!from || !to) return;
  Rect r = src ? *src : Rect{0, 0, width_, height_};
  // Cell rectangles come from .ani files: the source rectangle is cut to
  // this surface as well, moving the target point with a cut on the left or
  // top, so a bad cell never reads outside the picture.
  const int32_t sw = std::min(width_, from->width), sh = std::min(height_, from->height);
  if (r.left < 0) {
    x -= r.left;
    r.left = 0;
  }
  if (r.top < 0) {
    y -= r.top;
    r.top = 0;
  }
  // This cut may leave right at or below left, as with a cell wholly outside the picture;
  // ClipToTarget then returns false.
  r.right = std::min(r.right, sw);
  r.bottom = std::min(r.bottom, sh);
  if (!ClipToTarget(target, &x, &y, &r)) return;

  const int32_t keyed = keyed_;
  // The meaning of `level` depends on the mode. The silhouette and the tint and channel modes take
  // a packed 16-bit colour; copy, subtract, mono tint and colour shift ignore it; for the others
  // it is a strength. A level of 128 becomes 8 for the dither and 16 for the black fade, alpha and
  // add.
  switch (mode) {
    case BLEND_COPY:
      // With a map present the keyed flag is not passed on: the edge blits skip source pixels of
      // value 0 in any case.
      if (edge_alpha_) {
        BlitEdgeCopy(target, x, y, r);
      } else {
        BltClipped(to, x, y, from, &r, keyed);
      }
      break;
    case BLEND_SILHOUETTE:
      BltSilhouette(to, x, y, from, &r, static_cast<uint16_t>(level), 0);
      break;
    case BLEND_DITHER:
      BltDither(to, x, y, from, &r, level >> 4, 0, keyed);
      break;
    case BLEND_FADE_BLACK:
      BltFadeLevel(to, x, y, from, &r, level >> 3, 0, keyed);
      break;
    case BLEND_FADE_WHITE:
      BltBrightness(to, x, y, from, &r, (level >> 3) + 31, 0, keyed);
      break;
    case BLEND_ALPHA:
      if (edge_alpha_) {
        BlitEdgeAlpha(target, x, y, r, level);
      } else {
        BltAlpha(to, x, y, from, &r, level >> 3, 0, keyed);
      }
      break;
    case BLEND_ADD:
      BltAddLevel(to, x, y, from, &r, level >> 3, 0, keyed);
      break;
    case BLEND_SUB:
      BltSub(to, x, y, from, &r, 0, keyed);
      break;
    case BLEND_NOISE:
      BlitNoise(target, x, y, r, level);
      break;
    case BLEND_SCANLINE:
      BlitScanline(target, x, y, r, level);
      break;
    case BLEND_TINT:
    case BLEND_CHANNEL_ADD:
    case BLEND_CHANNEL_ALPHA: {
      // The colour's channels at 8 bits, shifted down to levels 0..31.
      const PixelFormatInfo& f = ScreenPixelFormat;
      // Shifting the widened channel by 3 brings different channel widths to one scale: a full
      // five-bit channel gives 248 >> 3 = 31, a full six-bit one 252 >> 3 = 31.
      const uint32_t c = static_cast<uint16_t>(level);
      const int32_t red = static_cast<int32_t>(Widen(c, f.red_mask, f.shift[2], f.loss[2]) >> 3);
      const int32_t green =
          static_cast<int32_t>(Widen(c, f.green_mask, f.shift[1], f.loss[1]) >> 3);
      const int32_t blue = static_cast<int32_t>(Widen(c, f.blue_mask, f.shift[0], f.loss[0]) >> 3);
      if (mode == BLEND_TINT) {
        BltTint(to, x, y, from, &r, red, green, blue, 0, keyed);
      } else if (mode == BLEND_CHANNEL_ADD) {
        BltChannelAdd(to, x, y, from, &r, red, green, blue, 0, keyed);
      } else {
        BltChannelAlpha(to, x, y, from, &r, red, green, blue, 0, keyed);
      }
      break;
    }
    case BLEND_MONO_TINT:
      BlitMonoTint(target, x, y, r, keyed);
      break;
    case BLEND_COLOUR_SHIFT:
      BlitColourShift(target, x, y, r, keyed);
      break;
    default:  // 2, 3, 7 and anything else draw nothing
      break;
  }
}

// Both display surfaces are used without a null check because BlitRect has already made it.
void Surface::BlitNoise(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t level) {
  BltNoise(target->Display(), x, y, Display(), &src, level, keyed_);
}

// The rectangles go to the raster operations as given, and an edge-alpha map has no effect on a
// stretched blit.
void Surface::BlitStretch(Surface* target, const Rect* dst, const Rect* src, int32_t mode,
                          int32_t level) {
  DisplaySurface* from = Display();
  DisplaySurface* to = target ? target->Display() : nullptr;
  if (!from || !to) return;
  const int32_t l = level >> 3;
  switch (mode) {
    case BLEND_COPY:
      BltStretched(to, dst, from, src, 0, keyed_);
      break;
    case BLEND_FADE_BLACK:
      BltFadeLevelStretched(to, dst, from, src, l, 0, keyed_);
      break;
    // Both fades use one raster operation, and the added 31 moves white to the upper part of its
    // scale: level 128 passes 16 for black and 47 for white.
    case BLEND_FADE_WHITE:
      BltFadeLevelStretched(to, dst, from, src, l + 31, 0, keyed_);
      break;
    case BLEND_ALPHA:
      BltAlphaStretched(to, dst, from, src, l, 0, keyed_);
      break;
    case BLEND_ADD:
      BltAddLevelStretched(to, dst, from, src, l, 0, keyed_);
      break;
    default:
      break;
  }
}

// --- Fills -----------------------------------------------------------------

void Surface::FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour,
                       int32_t mode, int32_t level) {
  DisplaySurface* d = Display();
  if (!d) return;
  const Rect c = SafeClip();
  if (right < c.left || bottom < c.top || left >= c.right || top >= c.bottom) return;
  const Rect r = {std::max(left, c.left), std::max(top, c.top), std::min(right, c.right),
                  std::min(bottom, c.bottom)};
  // Empty and inverted rectangles draw nothing.
  if (r.left >= r.right || r.top >= r.bottom) return;
  // The private fills index pixels straight from r without checks of their own, so they rely on it
  // being non-empty and inside the surface, as the clamp above ensures.
  switch (mode) {
    case BLEND_COPY:
      FillSurfaceRect(d, &r, colour);
      break;
    case BLEND_ALPHA:
      FillAlpha(r, colour, level);
      break;
    case BLEND_ADD:
      FillAdd(r, colour, level);
      break;
    case BLEND_NOISE:
      FillNoise(r, level);
      break;
    default:
      break;
  }
}

// A null rectangle draws nothing here, whereas for SetClip and BlitRect null means the whole
// surface.
void Surface::Fill(const Rect* rect, uint16_t colour, int32_t mode, int32_t level) {
  if (rect) FillRect(rect->left, rect->top, rect->right, rect->bottom, colour, mode, level);
}

// Parity is counted from r.top, not from row 0: with r.top at 7, row 7 takes `even` and row 8
// `odd`. `a` must be in 0..32 for AlphaMix.
void Surface::FillBlendRows(const Rect& r, uint16_t even, uint16_t odd, int32_t a) {
  if (!Lock()) return;
  const PixelFormatInfo& f = ScreenPixelFormat;
  const uint32_t rb = f.red_mask | f.blue_mask, g = f.green_mask;
  const uint32_t ua = static_cast<uint32_t>(a);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    const uint32_t c = ((y - r.top) & 1) ? odd : even;
    uint16_t* p = RowAt(pixels_, pitch_, y) + r.left;
    for (int32_t n = r.right - r.left; n > 0; --n, ++p) *p = AlphaMix(c, *p, ua, rb, g);
  }
  Unlock();
}

void Surface::FillAlpha(const Rect& r, uint16_t colour, int32_t level) {
  if (level <= 0) return;
  // Full strength needs no reading of the target, so it becomes a plain fill. Below that the
  // weight is 0..31, and levels 1 to 7 round down to 0, which leaves the colours as they were.
  if (level >= 256) {
    FillSurfaceRect(Display(), &r, colour);
    return;
  }
  FillBlendRows(r, colour, colour, level >> 3);
}

// Scales the colour once, before the loop, then adds it to each pixel at 8 bits per channel. At
// level 128 a widened red of 248 contributes 124.
void Surface::FillAdd(const Rect& r, uint16_t colour, int32_t level) {
  if (level <= 0) return;
  const PixelFormatInfo& f = ScreenPixelFormat;
  // The level has no upper limit; past 65,536 every non-zero channel
  // saturates anyway, so the product stays in range.
  const int64_t l = std::min(level, 65536);
  const uint32_t ar =
      static_cast<uint32_t>(l * Widen(colour, f.red_mask, f.shift[2], f.loss[2]) / 256);
  const uint32_t ag =
      static_cast<uint32_t>(l * Widen(colour, f.green_mask, f.shift[1], f.loss[1]) / 256);
  const uint32_t ab =
      static_cast<uint32_t>(l * Widen(colour, f.blue_mask, f.shift[0], f.loss[0]) / 256);
  if (!Lock()) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint16_t* p = RowAt(pixels_, pitch_, y) + r.left;
    for (int32_t n = r.right - r.left; n > 0; --n, ++p) {
      const uint32_t v = *p;
      // The cap makes a bright sum stop at full instead of overflowing its channel: 248 + 124 =
      // 372 is stored as 255.
      const uint32_t red =
          std::min<uint32_t>(255, Widen(v, f.red_mask, f.shift[2], f.loss[2]) + ar);
      const uint32_t green =
          std::min<uint32_t>(255, Widen(v, f.green_mask, f.shift[1], f.loss[1]) + ag);
      const uint32_t blue =
          std::min<uint32_t>(255, Widen(v, f.blue_mask, f.shift[0], f.loss[0]) + ab);
      *p = static_cast<uint16_t>(PackScreenColor(red, green, blue));
    }
  }
  Unlock();
}

// The level only switches the noise on; its size changes nothing. Each pixel draws one GameRand
// number, so a 10 x 10 fill advances the sequence by 100. Green gets twice the value of red and
// blue, at most 254.
void Surface::FillNoise(const Rect& r, int32_t level) {
  if (level < 1 || !Lock()) return;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint16_t* p = RowAt(pixels_, pitch_, y) + r.left;
    for (int32_t n = r.right - r.left; n > 0; --n, ++p) {
      const uint32_t e = static_cast<uint32_t>(GameRand() % 128);
      *p = static_cast<uint16_t>(PackScreenColor(e, 2 * e, e));
    }
  }
  Unlock();
}

void Surface::FillRectStriped(int32_t left, int32_t top, int32_t right, int32_t bottom,
                              uint16_t even, uint16_t odd, int32_t mode, int32_t level) {
  // Unlike FillRect, which has a plain fill for full strength, this always mixes row by row,
  // because two colours alternate.
  if (!Display() || mode != BLEND_ALPHA || level <= 0) return;
  const Rect c = SafeClip();
  if (right < c.left || bottom < c.top || left >= c.right || top >= c.bottom) return;
  const Rect r = {std::max(left, c.left), std::max(top, c.top), std::min(right, c.right),
                  std::min(bottom, c.bottom)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  // Level 256 gives 32, the pure colours; more would weigh the target
  // negatively.
  FillBlendRows(r, even, odd, std::min(level >> 3, 32));
}

void Surface::FillStriped(const Rect* rect, uint16_t even, uint16_t odd, int32_t mode,
                          int32_t level) {
  if (rect)
    FillRectStriped(rect->left, rect->top, rect->right, rect->bottom, even, odd, mode, level);
}

// x2 is exclusive, so x1 >= x2 draws nothing.
void Surface::HLine(int32_t x1, int32_t x2, int32_t y, uint16_t colour, int32_t mode,
                    int32_t level) {
  FillRect(x1, y, x2, y + 1, colour, mode, level);
}

void Surface::VLine(int32_t x, int32_t y1, int32_t y2, uint16_t colour, int32_t mode,
                    int32_t level) {
  FillRect(x, y1, x + 1, y2, colour, mode, level);
}

// The vertical sides leave out the top and bottom rows so that corners are not blended twice in
// the alpha and additive modes. A 10 x 10 frame touches 10 + 10 + 8 + 8 = 36 pixels, once each.
void Surface::FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour,
                        int32_t mode, int32_t level) {
  HLine(left, right, top, colour, mode, level);
  HLine(left, right, bottom - 1, colour, mode, level);
  VLine(left, top + 1, bottom - 1, colour, mode, level);
  VLine(right - 1, top + 1, bottom - 1, colour, mode, level);
}

void Surface::Frame(const Rect* rect, uint16_t colour, int32_t mode, int32_t level) {
  if (rect) FrameRect(rect->left, rect->top, rect->right, rect->bottom, colour, mode, level);
}

// Goes through the clip like any fill, so a narrowed clip must be reset first if the whole surface
// is to become 0.
void Surface::Clear() {
  FillRect(0, 0, width_, height_, 0, BLEND_COPY, 0);
}
