/*
 * Keeps the screen state and the 16-bit surfaces that drawing works on, all held in ordinary
 * memory. InitDisplay opens the host display through CreateDisplayObjects, which makes BackBuffer
 * and WorkSurface and reads the channel layout into ScreenPixelFormat; PresentFrame then hands
 * BackBuffer to the host. Pixel access goes through LockSurface, which fills a SurfaceDesc and has
 * to be matched by UnlockSurface. The clipping functions touch no pixels: they only trim positions
 * and rectangles before a copy. Surfaces from CreateSurface are counted and belong to the caller,
 * while the display's own two are not counted and go with ReleaseDisplay.
 */
#include "platform/raster/display.h"

#include <algorithm>
#include <cstring>

#include "host/display.h"
#include "host/message_box.h"
#include "host/window.h"
#include "platform/raster/raster.h"

int32_t LiveSurfaceCount = 0;
uint16_t DesktopBpp = 16;
uint16_t ScreenBpp = 16;
int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
int32_t FullscreenFlag = 0;
Rect ScreenClipRect = {0, 0, 640, 480};
// Starts out describing 5-6-5 pixels, with channels in the order blue, green, red;
// CreateDisplayObjects replaces it with the real layout.
PixelFormatInfo ScreenPixelFormat = {{31, 63, 31}, {3, 2, 3}, {0, 5, 11}, 0xF800, 0x07E0, 0x001F};
DisplaySurface* BackBuffer = nullptr;
DisplaySurface* WorkSurface = nullptr;

namespace {

// "DirectDrawの初期化に失敗しました。\nプログラムを強制終了します。"
constexpr char kDisplayInitFailed[] =
    "DirectDraw\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82"
    "\xbd\x81\x42\x0a\x83v\x83\x8d\x83O\x83\x89\x83\x80\x82\xf0\x8b\xad\x90\xa7\x8fI\x97\xb9\x82"
    "\xb5\x82\xdc\x82\xb7\x81\x42";
// "エラー"
constexpr char kErrorCaption[] = "\x83G\x83\x89\x81[";

// Makes a surface without counting it (the display's own two surfaces).
DisplaySurface* MakeSurface(int32_t width, int32_t height, uint32_t caps) {
  // Refused before anything is allocated, so a null result leaves nothing to free.
  if (width <= 0 || height <= 0 || width > SURFACE_SIDE_MAX || height > SURFACE_SIDE_MAX) {
    return nullptr;
  }
  auto* s = new DisplaySurface;
  s->width = width;
  s->height = height;
  // Rows padded to 4 bytes, as the display API's surfaces often are; the
  // drawing code must step by the pitch, never by the width.
  s->pitch = (width * 2 + 3) & ~3;
  s->caps = caps;
  if (host::DisplayPixelLayout() == host::PIXEL_LAYOUT_565) {
    s->red_mask = 0xF800;
    s->green_mask = GREEN_MASK_565;
  } else {
    s->red_mask = 0x7C00;
    s->green_mask = GREEN_MASK_555;
  }
  s->blue_mask = 0x001F;
  // Storage counts 16-bit units, pitch / 2 to a row. A width of 3 gives (6 + 3) & ~3 = 8 bytes, so
  // 4 units with the last one as padding.
  s->storage.assign(static_cast<size_t>(s->pitch / 2) * static_cast<size_t>(height), 0);
  return s;
}

// Takes the pointer by reference so that the global itself becomes null; ReleaseDisplay can then
// run repeatedly, and PresentFrame sees that there is no buffer.
void FreeSurface(DisplaySurface*& s) {
  delete s;
  s = nullptr;
}

}  // namespace

int32_t InitDisplay(int32_t width, int32_t height, int32_t bpp, int32_t* fullscreen,
                    int32_t flip_chain, int32_t hardware) {
  DesktopBpp = static_cast<uint16_t>(host::GetScreenMetrics().desktop_bpp);
  // A window has to share the desktop's depth, so a differing depth turns the request into full
  // screen and tells the caller through the same pointer. A null pointer counts as full screen
  // below.
  if (fullscreen && *fullscreen == 0 && bpp != DesktopBpp) *fullscreen = 1;
  if (!CreateDisplayObjects(width, height, bpp, fullscreen ? *fullscreen : 1, flip_chain,
                            hardware)) {
    return 0;
  }
  // Reached only on success. The count restarts here, so surfaces created earlier are no longer
  // included in it.
  LiveSurfaceCount = 0;
  SetScreenClipRect(0, 0, width, height);
  BuildBlendTables();
  return 1;
}

int32_t CreateDisplayObjects(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen,
                             int32_t flip_chain, int32_t hardware) {
  (void)flip_chain;
  (void)hardware;
  ScreenBpp = static_cast<uint16_t>(bpp);
  FullscreenFlag = fullscreen;
  ScreenWidth = width;
  ScreenHeight = height;
  // The old surfaces go before the display is opened again, so pointers to them taken earlier are
  // invalid from here on, even when the rest fails.
  ReleaseDisplay();
  // Every surface here is 16 bits deep; another depth cannot be shown.
  if (bpp != 16 || !host::DisplayOpen(width, height)) return ShowDisplayError();
  BackBuffer = MakeSurface(width, height, SURFACE_CAPS_SYSTEM);
  if (!BackBuffer) return ShowDisplayError();
  WorkSurface = MakeSurface(width, height, SURFACE_CAPS_SYSTEM);
  if (!WorkSurface) return ShowDisplayError();
  SetSurfaceColorKey(WorkSurface, 0);
  ReadPixelFormat(BackBuffer);
  return 1;
}

int32_t RecreateDisplay(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen,
                        int32_t flip_chain, int32_t hardware) {
  // Refused before anything is released, so the current display stays in use. Unlike InitDisplay,
  // this does not switch to full screen by itself.
  if (fullscreen == 0 && bpp != DesktopBpp) return 0;
  return CreateDisplayObjects(width, height, bpp, fullscreen, flip_chain, hardware);
}

void ReleaseDisplay() {
  FreeSurface(WorkSurface);
  FreeSurface(BackBuffer);
  host::DisplayClose();
}

// Also clears up a half-built display, whichever step failed. The constant 0 lets
// CreateDisplayObjects return the call directly as its failure value.
int32_t ShowDisplayError() {
  ReleaseDisplay();
  host::ShowMessageBox(kDisplayInitFailed, kErrorCaption);
  return 0;
}

void PresentFrame() {
  if (!BackBuffer) return;
  // Bit 0x400 is the sixth green bit: it is set in a 5-6-5 green mask and clear in a 5-5-5 one,
  // where it belongs to red.
  host::DisplayPresent(
      BackBuffer->storage.data(), BackBuffer->pitch, BackBuffer->width, BackBuffer->height,
      (BackBuffer->green_mask & 0x400) ? host::PIXEL_LAYOUT_565 : host::PIXEL_LAYOUT_555);
}

bool DisplayHasSurfaces() {
  return BackBuffer != nullptr;
}

int32_t GetSurfaceCount() {
  return LiveSurfaceCount;
}

void SetScreenClipRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  ScreenClipRect = {x, y, x + width, y + height};
}

DisplaySurface* CreateSurface(int32_t width, int32_t height, uint32_t caps) {
  // MakeSurface does not count, so the count rises only once the surface exists. ReleaseSurface
  // lowers it again, so only surfaces made here should go there.
  DisplaySurface* s = MakeSurface(width, height, caps);
  if (!s) return nullptr;
  ++LiveSurfaceCount;
  return s;
}

// Surfaces are plain memory here, so they are never lost and are released
// whether or not the display exists.
int32_t ReleaseSurface(DisplaySurface* surface) {
  if (!surface) return SURFACE_ERR_INVALID;
  --LiveSurfaceCount;
  delete surface;
  return SURFACE_OK;
}

int32_t SetSurfaceColorKey(DisplaySurface* surface, uint16_t color) {
  if (!surface) return SURFACE_ERR_INVALID;
  surface->has_color_key = true;
  surface->color_key = color;
  return SURFACE_OK;
}

int32_t FillSurfaceRect(DisplaySurface* surface, const Rect* rect, uint16_t color) {
  if (!surface) return SURFACE_ERR_INVALID;
  Rect r = {0, 0, surface->width, surface->height};
  if (rect) {
    r.left = std::max(rect->left, 0);
    r.top = std::max(rect->top, 0);
    r.right = std::min(rect->right, surface->width);
    r.bottom = std::min(rect->bottom, surface->height);
  }
  // A rectangle that is empty or wholly outside the surface is not an error; there is just nothing
  // to fill.
  if (r.left >= r.right || r.top >= r.bottom) return SURFACE_OK;
  const int32_t stride = surface->pitch / 2;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint16_t* row = surface->storage.data() + static_cast<size_t>(y) * stride;
    std::fill(row + r.left, row + r.right, color);
  }
  return SURFACE_OK;
}

int32_t ReadSurfaceDesc(const DisplaySurface* surface, SurfaceDesc* desc) {
  if (!surface || !desc) return SURFACE_ERR_INVALID;
  *desc = SurfaceDesc{};
  desc->width = surface->width;
  desc->height = surface->height;
  desc->pitch = surface->pitch;
  // No pixel pointer is given out without a lock; LockSurface fills it in after this call.
  desc->pixels = nullptr;
  desc->caps = surface->caps;
  desc->has_color_key = surface->has_color_key;
  desc->color_key = surface->color_key;
  desc->red_mask = surface->red_mask;
  desc->green_mask = surface->green_mask;
  desc->blue_mask = surface->blue_mask;
  return SURFACE_OK;
}

int32_t LockSurface(DisplaySurface* surface, SurfaceDesc* desc) {
  int32_t r = ReadSurfaceDesc(surface, desc);
  if (r != SURFACE_OK) return r;
  desc->pixels = surface->storage.data();
  // Locks nest: the count goes up with each one, and UnlockSurface refuses a call that has no lock
  // to match.
  ++surface->lock_count;
  return SURFACE_OK;
}

int32_t UnlockSurface(DisplaySurface* surface) {
  if (!surface || surface->lock_count <= 0) return SURFACE_ERR_INVALID;
  --surface->lock_count;
  return SURFACE_OK;
}

// The caller owns the backup, and the surface itself is left as it is. RestoreSurfaceBackup later
// consumes the backup.
SurfaceBackup* SaveSurfaceBackup(DisplaySurface* surface) {
  SurfaceDesc d;
  if (LockSurface(surface, &d) != SURFACE_OK) return nullptr;
  auto* b = new SurfaceBackup;
  b->width = d.width;
  b->height = d.height;
  b->system_memory = (d.caps & SURFACE_CAPS_SYSTEM_MEMORY) ? 1 : 0;
  // -1 can stand for no key because a 16-bit key is never negative.
  b->color_key = d.has_color_key ? d.color_key : -1;
  b->rows.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height));
  for (int32_t y = 0; y < d.height; ++y) {
    // Rows are packed to the plain width without padding, so each is copied on its own. The pitch
    // counts bytes, hence the byte pointer for the surface side.
    std::memcpy(&b->rows[static_cast<size_t>(y) * d.width],
                reinterpret_cast<const uint8_t*>(d.pixels) + static_cast<size_t>(y) * d.pitch,
                static_cast<size_t>(d.width) * 2);
  }
  UnlockSurface(surface);
  return b;
}

DisplaySurface* RestoreSurfaceBackup(SurfaceBackup** slot) {
  if (!slot || !*slot) return nullptr;
  SurfaceBackup* b = *slot;
  DisplaySurface* s = CreateSurface(
      b->width, b->height, b->system_memory ? SURFACE_CAPS_SYSTEM : SURFACE_CAPS_OFFSCREEN);
  if (s) {
    if (b->color_key != -1) SetSurfaceColorKey(s, static_cast<uint16_t>(b->color_key));
    SurfaceDesc d;
    if (LockSurface(s, &d) == SURFACE_OK) {
      for (int32_t y = 0; y < d.height; ++y) {
        std::memcpy(reinterpret_cast<uint8_t*>(d.pixels) + static_cast<size_t>(y) * d.pitch,
                    &b->rows[static_cast<size_t>(y) * d.width], static_cast<size_t>(d.width) * 2);
      }
      UnlockSurface(s);
    }
  }
  // The backup is used up even when no surface could be made, so a failed restore cannot be tried
  // again from the same slot.
  delete b;
  *slot = nullptr;
  return s;
}

namespace {

// 64-bit edges, so that positions near the 32-bit limits can be added and subtracted without
// overflow.
struct ClipArea {
  int64_t left, top, right, bottom;
};

// Without a clip rectangle the whole surface is the area. False means that nothing can be visible.
bool MakeClipArea(const SurfaceDesc* d, const Rect* clip, ClipArea* a) {
  *a = {0, 0, d->width, d->height};
  if (clip) {
    a->left = std::max<int64_t>(a->left, clip->left);
    a->top = std::max<int64_t>(a->top, clip->top);
    a->right = std::min<int64_t>(a->right, clip->right);
    a->bottom = std::min<int64_t>(a->bottom, clip->bottom);
  }
  return a->left < a->right && a->top < a->bottom;
}

// One axis of ClipBlit: position p, source span [lo, hi) on [low, high).
bool ClipAxis(int64_t low, int64_t high, bool mirrored, int64_t* p, int64_t* lo, int64_t* hi) {
  // A mirrored source is drawn from its far end, so a cut on one side of the target removes pixels
  // from the opposite end of the span. Position -10 with span [0, 32) and low 0 leaves [10, 32)
  // plain, but [0, 22) mirrored.
  if (*p >= high) return false;
  if (!mirrored) {
    if (*p < low) {
      *lo += low - *p;
      *p = low;
    }
    if (*p + (*hi - *lo) > high) *hi = *lo + high - *p;
  } else {
    if (*p < low) {
      *hi -= low - *p;
      *p = low;
    }
    // Position 90 with span [0, 32) and high 100 leaves room for 10 pixels: [0, 10) plain, [22,
    // 32) mirrored.
    if (*p + (*hi - *lo) > high) *lo = *hi + *p - high;
  }
  return *lo < *hi;
}

// One axis of ClipStretchBlit; sizes are taken before any cut.
bool ClipStretchAxis(int64_t low, int64_t high, bool mirrored, int64_t* d0, int64_t* d1,
                     int64_t* s0, int64_t* s1) {
  if (*d0 > high || *d1 <= low) return false;
  // Both cuts below scale by these original sizes, so cutting one side does not change the ratio
  // used for the other.
  const int64_t sw = *s1 - *s0;
  const int64_t dw = *d1 - *d0;
  if (sw <= 0 || dw <= 0) return false;
  if (*d0 < low) {
    // The target cut is scaled to source pixels and rounded down. Target [-10, 30) with source [0,
    // 20) and low 0 cuts 10 x 20 / 40 = 5, leaving target [0, 30) and source [5, 20), or [0, 15)
    // mirrored.
    const int64_t cut = (low - *d0) * sw / dw;
    if (mirrored) {
      *s1 -= cut;
    } else {
      *s0 += cut;
    }
    *d0 = low;
  }
  if (*d1 > high) {
    const int64_t cut = sw * (*d1 - high) / dw;
    if (mirrored) {
      *s0 += cut;
    } else {
      *s1 -= cut;
    }
    *d1 = high;
  }
  return *d0 < *d1 && *s0 < *s1;
}

}  // namespace

bool CutSourceRect(int32_t width, int32_t height, const Rect* src, int32_t* x, int32_t* y,
                   Rect* out) {
  Rect r = src ? *src : Rect{0, 0, width, height};
  int64_t px = *x, py = *y;
  // Cutting the missing left part moves the target by the same amount, so the remaining pixels
  // land where they would have been: left -4 at x 10 becomes left 0 at x 14.
  if (r.left < 0) {
    px -= r.left;
    r.left = 0;
  }
  if (r.top < 0) {
    py -= r.top;
    r.top = 0;
  }
  r.right = std::min(r.right, width);
  r.bottom = std::min(r.bottom, height);
  // x, y and out are written only past this point, so a false return leaves them unchanged.
  if (r.left >= r.right || r.top >= r.bottom || px > INT32_MAX || py > INT32_MAX) return false;
  *x = static_cast<int32_t>(px);
  *y = static_cast<int32_t>(py);
  *out = r;
  return true;
}

int32_t ClipBlit(const SurfaceDesc* dst_desc, const Rect* clip, int32_t* x, int32_t* y, Rect* src,
                 int32_t mirror) {
  if (!dst_desc || !x || !y || !src) return 0;
  ClipArea a;
  if (!MakeClipArea(dst_desc, clip, &a)) return 0;
  int64_t px = *x, py = *y;
  int64_t l = src->left, r = src->right, t = src->top, b = src->bottom;
  // Works on copies, so when either axis has nothing visible the caller's values stay as they
  // were. Bit 0 of `mirror` flips x and bit 1 flips y.
  if (!ClipAxis(a.left, a.right, (mirror & 1) != 0, &px, &l, &r)) return 0;
  if (!ClipAxis(a.top, a.bottom, (mirror & 2) != 0, &py, &t, &b)) return 0;
  // Everything left lies inside the clip area, so it fits 32 bits again.
  *x = static_cast<int32_t>(px);
  *y = static_cast<int32_t>(py);
  *src = {static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
          static_cast<int32_t>(b)};
  return 1;
}

int32_t ClipStretchBlit(const SurfaceDesc* dst_desc, const Rect* clip, Rect* dst, Rect* src,
                        int32_t mirror) {
  if (!dst_desc || !dst || !src) return 0;
  ClipArea a;
  if (!MakeClipArea(dst_desc, clip, &a)) return 0;
  int64_t dl = dst->left, dr = dst->right, dt = dst->top, db = dst->bottom;
  int64_t sl = src->left, sr = src->right, st = src->top, sb = src->bottom;
  if (!ClipStretchAxis(a.left, a.right, (mirror & 1) != 0, &dl, &dr, &sl, &sr)) return 0;
  if (!ClipStretchAxis(a.top, a.bottom, (mirror & 2) != 0, &dt, &db, &st, &sb)) return 0;
  *dst = {static_cast<int32_t>(dl), static_cast<int32_t>(dt), static_cast<int32_t>(dr),
          static_cast<int32_t>(db)};
  *src = {static_cast<int32_t>(sl), static_cast<int32_t>(st), static_cast<int32_t>(sr),
          static_cast<int32_t>(sb)};
  return 1;
}

int32_t ReadPixelFormat(const DisplaySurface* surface, PixelFormatInfo* info) {
  SurfaceDesc d;
  if (!info || ReadSurfaceDesc(surface, &d) != SURFACE_OK) return 0;
  const uint16_t masks[3] = {d.blue_mask, d.green_mask, d.red_mask};
  for (int i = 0; i < 3; ++i) {
    uint32_t m = masks[i];
    // Without this test the shift loop below would never end on an empty mask.
    if (m == 0) return 0;
    uint8_t shift = 0;
    while ((m & 1) == 0) {
      m >>= 1;
      ++shift;
    }
    info->shift[i] = shift;
    // The mask shifted down to bit 0 is also the channel's largest value: 31 for five bits, 63 for
    // six. `loss` is the number of bits an 8-bit value drops to fit, 3 or 2.
    info->max[i] = static_cast<uint8_t>(m);
    info->loss[i] = m == 31 ? 3 : 2;
  }
  const uint32_t gshift = info->shift[1], rshift = info->shift[2];
  info->blue_mask = static_cast<uint16_t>((1u << gshift) - 1);
  // Masks are rebuilt from the shifts alone. With red at bit 10, this gives 0xFC00; five-bit green
  // shows that the top bit is unused, so it is dropped to leave 0x7C00. With red at bit 11 the
  // result is 0xF800.
  uint32_t red = 0xFFFFu & ~((1u << rshift) - 1);
  if (info->max[1] == 31) red &= 0x7FFF;
  info->red_mask = static_cast<uint16_t>(red);
  // Green is what lies between blue and red: 0x07FF without 0x001F is 0x07E0.
  info->green_mask = static_cast<uint16_t>(((1u << rshift) - 1) & ~((1u << gshift) - 1));
  return 1;
}

// Stores the layout as the screen's own; CreateDisplayObjects calls this with the new BackBuffer.
int32_t ReadPixelFormat(const DisplaySurface* surface) {
  return ReadPixelFormat(surface, &ScreenPixelFormat);
}
