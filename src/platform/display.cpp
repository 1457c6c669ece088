/*
 * Keeps the game's screen as 16-bit surfaces in plain memory, and loads, clips and draws pictures
 * onto them. InitDisplay opens the host display, makes BackBuffer and WorkSurface and prepares the
 * clip rectangle and blend tables; PresentFrame then hands BackBuffer to the host. Picture files
 * pass through a reader that checks their sizes, then a draw routine that locks the target, clips,
 * converts pixels to the surface's 5-6-5 or 5-5-5 layout and unlocks. In the .grp and palette
 * paths a stored 0 is kept apart from dark colours, which are raised to 1.
 */
#include "platform/display.h"

#include <algorithm>
#include <cstring>

#include "host/display.h"
#include "host/files.h"
#include "host/lz_expand.h"
#include "host/message_box.h"
#include "host/window.h"
#include "platform/lzss_stream.h"
#include "platform/raster.h"

// Goes up in CreateSurface and down in ReleaseSurface. BackBuffer and WorkSurface are left out of
// it.
int32_t LiveSurfaceCount = 0;
uint16_t DesktopBpp = 16;
uint16_t ScreenBpp = 16;
int32_t ScreenWidth = 640;
int32_t ScreenHeight = 480;
int32_t FullscreenFlag = 0;
int32_t FlipChainFlag = 0;
Rect ScreenClipRect = {0, 0, 640, 480};
// The arrays run blue, green, red. The starting values describe 5-6-5, and CreateDisplayObjects
// replaces them with what BackBuffer really uses.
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

// Larger sides are refused: no picture or screen of the game comes near, and
// it keeps every byte count well inside 32 bits.
constexpr int32_t kMaxSurfaceSide = 16384;

// Makes a surface without counting it (the display's own two surfaces).
DisplaySurface* MakeSurface(int32_t width, int32_t height, uint32_t caps) {
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    return nullptr;
  }
  auto* s = new DisplaySurface;
  s->width = width;
  s->height = height;
  // Rows padded to 4 bytes, as the display API's surfaces often are; the
  // drawing code must step by the pitch, never by the width.
  s->pitch = (width * 2 + 3) & ~3;
  s->caps = caps;
  // The layout is fixed when the surface is made, so drawing code asks the surface's masks and not
  // the host.
  if (host::DisplayPixelLayout() == host::PIXEL_LAYOUT_565) {
    s->red_mask = 0xF800;
    s->green_mask = GREEN_MASK_565;
  } else {
    s->red_mask = 0x7C00;
    s->green_mask = GREEN_MASK_555;
  }
  s->blue_mask = 0x001F;
  // Storage counts 16-bit pixels, hence half the pitch: a width of 5 gives a pitch of 12 bytes and
  // 6 pixels a row, the last one padding. All pixels start at 0.
  s->storage.assign(static_cast<size_t>(s->pitch / 2) * static_cast<size_t>(height), 0);
  return s;
}

// Takes the pointer by reference so the global itself becomes null. Deleting null does nothing, so
// this may run when no surface was made.
void FreeSurface(DisplaySurface*& s) {
  delete s;
  s = nullptr;
}

}  // namespace

int32_t InitDisplay(int32_t width, int32_t height, int32_t bpp, int32_t* fullscreen,
                    int32_t flip_chain, int32_t hardware) {
  DesktopBpp = static_cast<uint16_t>(host::GetScreenMetrics().desktop_bpp);
  // A windowed picture must share the desktop's depth. When it can't, the request turns into
  // fullscreen, and the caller sees the change through the pointer. A null pointer counts as
  // fullscreen below.
  if (fullscreen && *fullscreen == 0 && bpp != DesktopBpp) *fullscreen = 1;
  if (!CreateDisplayObjects(width, height, bpp, fullscreen ? *fullscreen : 1, flip_chain,
                            hardware)) {
    return 0;
  }
  LiveSurfaceCount = 0;
  SetScreenClipRect(0, 0, width, height);
  BuildBlendTables();
  return 1;
}

// Stores the requested mode in the globals before anything can fail, so after a 0 result they hold
// the wanted mode, not a working one. Any failure goes through ShowDisplayError, which also undoes
// what was already made.
int32_t CreateDisplayObjects(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen,
                             int32_t flip_chain, int32_t hardware) {
  (void)flip_chain;
  (void)hardware;
  ScreenBpp = static_cast<uint16_t>(bpp);
  FullscreenFlag = fullscreen;
  FlipChainFlag = 0;
  ScreenWidth = width;
  ScreenHeight = height;
  // The old surfaces go before the new ones are made, otherwise they would leak. Pointers copied
  // from BackBuffer or WorkSurface earlier are dead from here on.
  ReleaseDisplay();
  // Every surface here is 16 bits deep; another depth cannot be shown.
  if (bpp != 16 || !host::DisplayOpen(width, height)) return ShowDisplayError();
  BackBuffer = MakeSurface(width, height, SURFACE_CAPS_SYSTEM);
  if (!BackBuffer) return ShowDisplayError();
  WorkSurface = MakeSurface(width, height, SURFACE_CAPS_SYSTEM);
  if (!WorkSurface) return ShowDisplayError();
  SetSurfaceColorKey(WorkSurface, 0);
  // Needs BackBuffer, since the global pixel format is worked out from its masks.
  ReadPixelFormat(BackBuffer);
  return 1;
}

// Unlike InitDisplay, this refuses a windowed mode of another depth instead of switching to
// fullscreen, and leaves the current display as it is. The clip rectangle, surface count and blend
// tables are not touched in either case.
int32_t RecreateDisplay(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen,
                        int32_t flip_chain, int32_t hardware) {
  if (fullscreen == 0 && bpp != DesktopBpp) return 0;
  return CreateDisplayObjects(width, height, bpp, fullscreen, flip_chain, hardware);
}

void ReleaseDisplay() {
  FreeSurface(WorkSurface);
  FreeSurface(BackBuffer);
  host::DisplayClose();
}

// Tears the display down before showing the message, and returns 0 so that a caller can pass the
// failure on in one statement.
int32_t ShowDisplayError() {
  ReleaseDisplay();
  host::ShowMessageBox(kDisplayInitFailed, kErrorCaption);
  return 0;
}

void PresentFrame() {
  if (!BackBuffer) return;
  // Bit 0x400 is the top green bit in 5-6-5 but belongs to red in 5-5-5, so testing it in the
  // green mask tells the two layouts apart.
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
  // Right and bottom are exclusive: x 10 and width 100 cover columns 10 to 109 and store a right
  // edge of 110.
  ScreenClipRect = {x, y, x + width, y + height};
}

// The caller owns the result and gives it back through ReleaseSurface, which keeps the count
// right. A refused size returns null and leaves the count alone.
DisplaySurface* CreateSurface(int32_t width, int32_t height, uint32_t caps) {
  DisplaySurface* s = MakeSurface(width, height, caps);
  if (!s) return nullptr;
  ++LiveSurfaceCount;
  return s;
}

// Surfaces are plain memory here, so they are never lost and are released
// whether or not the display exists.
int32_t ReleaseSurface(DisplaySurface* surface) {
  // Null is turned away before the count drops.
  if (!surface) return SURFACE_ERR_INVALID;
  --LiveSurfaceCount;
  delete surface;
  return SURFACE_OK;
}

// The key is a raw 16-bit pixel in the surface's own layout, not an RGB colour.
int32_t SetSurfaceColorKey(DisplaySurface* surface, uint16_t color) {
  if (!surface) return SURFACE_ERR_INVALID;
  surface->has_color_key = true;
  surface->color_key = color;
  return SURFACE_OK;
}

int32_t FillSurfaceRect(DisplaySurface* surface, const Rect* rect, uint16_t color) {
  if (!surface) return SURFACE_ERR_INVALID;
  // A null rect means the whole surface. Otherwise the edges are cut to it: left -5 and right 10
  // fill columns 0 to 9. A rect that ends up empty counts as success.
  Rect r = {0, 0, surface->width, surface->height};
  if (rect) {
    r.left = std::max(rect->left, 0);
    r.top = std::max(rect->top, 0);
    r.right = std::min(rect->right, surface->width);
    r.bottom = std::min(rect->bottom, surface->height);
  }
  if (r.left >= r.right || r.top >= r.bottom) return SURFACE_OK;
  // The row pointer steps in 16-bit pixels while the pitch is in bytes.
  const int32_t stride = surface->pitch / 2;
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint16_t* row = surface->storage.data() + static_cast<size_t>(y) * stride;
    std::fill(row + r.left, row + r.right, color);
  }
  return SURFACE_OK;
}

// Describes the surface without giving access to it: pixels stays null, and only LockSurface fills
// it in.
int32_t ReadSurfaceDesc(const DisplaySurface* surface, SurfaceDesc* desc) {
  if (!surface || !desc) return SURFACE_ERR_INVALID;
  *desc = SurfaceDesc{};
  desc->width = surface->width;
  desc->height = surface->height;
  desc->pitch = surface->pitch;
  desc->pixels = nullptr;
  desc->caps = surface->caps;
  desc->has_color_key = surface->has_color_key;
  desc->color_key = surface->color_key;
  desc->red_mask = surface->red_mask;
  desc->green_mask = surface->green_mask;
  desc->blue_mask = surface->blue_mask;
  return SURFACE_OK;
}

// Locks nest by counting, so each successful lock needs its own UnlockSurface. The descriptor
// holds the raw storage address, which dies with the surface.
int32_t LockSurface(DisplaySurface* surface, SurfaceDesc* desc) {
  int32_t r = ReadSurfaceDesc(surface, desc);
  if (r != SURFACE_OK) return r;
  desc->pixels = surface->storage.data();
  ++surface->lock_count;
  return SURFACE_OK;
}

int32_t UnlockSurface(DisplaySurface* surface) {
  // An unlock without a matching lock is an error and keeps the count from going below zero.
  if (!surface || surface->lock_count <= 0) return SURFACE_ERR_INVALID;
  --surface->lock_count;
  return SURFACE_OK;
}

// Copies a surface into a tightly packed block that no longer depends on it. The caller owns the
// backup until RestoreSurfaceBackup takes it; a null surface gives null.
SurfaceBackup* SaveSurfaceBackup(DisplaySurface* surface) {
  SurfaceDesc d;
  if (LockSurface(surface, &d) != SURFACE_OK) return nullptr;
  auto* b = new SurfaceBackup;
  b->width = d.width;
  b->height = d.height;
  b->system_memory = (d.caps & SURFACE_CAPS_SYSTEM_MEMORY) ? 1 : 0;
  // -1 stands for no key, as no 16-bit colour can have that value.
  b->color_key = d.has_color_key ? d.color_key : -1;
  b->rows.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height));
  // Copies row by row to drop the padding: at width 5, 10 bytes are taken from each 12-byte row.
  for (int32_t y = 0; y < d.height; ++y) {
    std::memcpy(&b->rows[static_cast<size_t>(y) * d.width],
                reinterpret_cast<const uint8_t*>(d.pixels) + static_cast<size_t>(y) * d.pitch,
                static_cast<size_t>(d.width) * 2);
  }
  UnlockSurface(surface);
  return b;
}

// Builds a new counted surface from the backup and uses the backup up: it is deleted and the slot
// set to null even when no surface could be made, so there is no second try.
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
  delete b;
  *slot = nullptr;
  return s;
}

namespace {

// Edges are 64 bits wide so that a position plus a size near the 32-bit limits can't overflow
// while clipping.
struct ClipArea {
  int64_t left, top, right, bottom;
};

// A null clip means the whole surface. The clip can only shrink the area, and false means nothing
// is left of it.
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
  if (*p >= high) return false;
  // Pixels lost at the low edge come off the start of the source, or off its end when mirrored,
  // because then the last source pixel is drawn first. With low 0, position -3 and span [0, 10),
  // the result is position 0 and [3, 10), or [0, 7) when mirrored.
  if (!mirrored) {
    if (*p < low) {
      *lo += low - *p;
      *p = low;
    }
    // Position 95, span [0, 10) and high 100 leave five pixels, so the span becomes [0, 5).
    if (*p + (*hi - *lo) > high) *hi = *lo + high - *p;
  } else {
    if (*p < low) {
      *hi -= low - *p;
      *p = low;
    }
    if (*p + (*hi - *lo) > high) *lo = *hi + *p - high;
  }
  // A block wholly below low has been cut by more than its length, so the span is now reversed and
  // fails here.
  return *lo < *hi;
}

// One axis of ClipStretchBlit; sizes are taken before any cut.
bool ClipStretchAxis(int64_t low, int64_t high, bool mirrored, int64_t* d0, int64_t* d1,
                     int64_t* s0, int64_t* s1) {
  // A start equal to high gets past this test; the cut below then makes both ranges empty and the
  // last line refuses it.
  if (*d0 > high || *d1 <= low) return false;
  const int64_t sw = *s1 - *s0;
  const int64_t dw = *d1 - *d0;
  if (sw <= 0 || dw <= 0) return false;
  if (*d0 < low) {
    // The source loses the same share as the destination. Drawing [0, 20) on [-10, 30) with low 0
    // hides 10 of 40 pixels, so 10 * 20 / 40 = 5 source pixels go and [5, 20) is left. Division
    // rounds down, so a partly covered source pixel stays.
    const int64_t cut = (low - *d0) * sw / dw;
    if (mirrored) {
      *s1 -= cut;
    } else {
      *s0 += cut;
    }
    *d0 = low;
  }
  if (*d1 > high) {
    // Uses the full sizes taken at the top, not the ones left after the first cut, so both ends
    // are scaled by the same ratio.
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

// Moves the position and trims the source so that the copy stays inside the clip area. Bit 0 of
// mirror flips horizontally and bit 1 vertically. A 0 result covers bad arguments and nothing
// visible alike, and leaves x, y and src unchanged. The source is not checked against its own
// picture; ClipImageBlit does that first.
int32_t ClipBlit(const SurfaceDesc* dst_desc, const Rect* clip, int32_t* x, int32_t* y, Rect* src,
                 int32_t mirror) {
  if (!dst_desc || !x || !y || !src) return 0;
  ClipArea a;
  if (!MakeClipArea(dst_desc, clip, &a)) return 0;
  int64_t px = *x, py = *y;
  int64_t l = src->left, r = src->right, t = src->top, b = src->bottom;
  if (!ClipAxis(a.left, a.right, (mirror & 1) != 0, &px, &l, &r)) return 0;
  if (!ClipAxis(a.top, a.bottom, (mirror & 2) != 0, &py, &t, &b)) return 0;
  // Everything left lies inside the clip area, so it fits 32 bits again.
  *x = static_cast<int32_t>(px);
  *y = static_cast<int32_t>(py);
  *src = {static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
          static_cast<int32_t>(b)};
  return 1;
}

// The scaled counterpart of ClipBlit, with the same mirror bits and the same promise that a 0
// result changes nothing. Here the destination is a rectangle and is trimmed along with the
// source.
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

// Works out shift, largest value and lost bits for blue, green and red, in that order. Green
// 0x07E0 shifts down 5 times to 63, so its shift is 5, its maximum 63, and an 8-bit value loses 2
// bits. A 0 result may leave info partly filled.
int32_t ReadPixelFormat(const DisplaySurface* surface, PixelFormatInfo* info) {
  SurfaceDesc d;
  if (!info || ReadSurfaceDesc(surface, &d) != SURFACE_OK) return 0;
  const uint16_t masks[3] = {d.blue_mask, d.green_mask, d.red_mask};
  for (int i = 0; i < 3; ++i) {
    uint32_t m = masks[i];
    // A zero mask has no set bit to find, so the loop below would never end.
    if (m == 0) return 0;
    uint8_t shift = 0;
    while ((m & 1) == 0) {
      m >>= 1;
      ++shift;
    }
    info->shift[i] = shift;
    info->max[i] = static_cast<uint8_t>(m);
    info->loss[i] = m == 31 ? 3 : 2;
  }
  const uint32_t gshift = info->shift[1], rshift = info->shift[2];
  // The masks are rebuilt from the shifts. With green at 5 and red at 11, blue is 0x001F, green
  // 0x07E0 and red 0xF800.
  info->blue_mask = static_cast<uint16_t>((1u << gshift) - 1);
  uint32_t red = 0xFFFFu & ~((1u << rshift) - 1);
  // In 5-5-5 red starts at bit 10, which first gives 0xFC00; dropping the unused top bit makes it
  // 0x7C00.
  if (info->max[1] == 31) red &= 0x7FFF;
  info->red_mask = static_cast<uint16_t>(red);
  info->green_mask = static_cast<uint16_t>(((1u << rshift) - 1) & ~((1u << gshift) - 1));
  return 1;
}

int32_t ReadPixelFormat(const DisplaySurface* surface) {
  return ReadPixelFormat(surface, &ScreenPixelFormat);
}

namespace {

// Put together byte by byte, so the pointer needs no alignment and the host's byte order doesn't
// matter.
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Drops the low bits of 8-bit channels. (255, 128, 0) becomes 0xFC00 in 5-6-5 and 0x7E00 in 5-5-5,
// while very dark colours such as (4, 2, 1) become 0.
inline uint16_t FromRgb(uint32_t r, uint32_t g, uint32_t b, bool is565) {
  return is565 ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
               : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

// Keeps a visible colour from being stored as 0, the value the draw routines give to index 255. It
// becomes 1 instead, the darkest blue step.
inline uint16_t Raise0(uint16_t v) {
  return v == 0 ? 1 : v;
}

bool EndsWith(const std::string& s, const char* tail, bool ignore_case) {
  const size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[s.size() - n + i], b = tail[i];
    // Folds only ASCII A to Z; other bytes must match exactly.
    if (ignore_case) {
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    }
    if (a != b) return false;
  }
  return true;
}

// Cuts an image's source rect to the image and then, placed at (x, y), to
// the surface. False when nothing is left.
bool ClipImageBlit(const SurfaceDesc& d, int32_t width, int32_t height, const Rect* src, int32_t* x,
                   int32_t* y, Rect* out) {
  Rect r = src ? *src : Rect{0, 0, width, height};
  int64_t px = *x, py = *y;
  // Skipping source columns left of the image moves the target by the same amount, so the rest
  // lands where it would have been: left -4 at x 10 becomes left 0 at x 14.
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
  // The position only ever grows here, so the upper limit is the only one to test before going
  // back to 32 bits.
  if (r.left >= r.right || r.top >= r.bottom || px > INT32_MAX || py > INT32_MAX) return false;
  *x = static_cast<int32_t>(px);
  *y = static_cast<int32_t>(py);
  *out = r;
  // The null clip means the surface's own bounds; ScreenClipRect plays no part in drawing
  // pictures.
  return ClipBlit(&d, nullptr, x, y, out, 0) != 0;
}

// The pitch is in bytes, so the step is made on a byte pointer before turning back to pixels.
inline uint16_t* DescRow(const SurfaceDesc& d, int32_t y) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(d.pixels) +
                                     static_cast<intptr_t>(y) * d.pitch);
}

// Pictures larger than this on a side are refused before anything is
// allocated.
constexpr uint32_t kMaxImageSide = kMaxSurfaceSide;

// Two letters, a kind byte, two bytes of depth, then four each of width and height.
constexpr size_t kGrpHeaderSize = 13;

// The bytes of a .grp data block for its depth and size.
uint64_t GrpDataSize(uint16_t bpp, uint64_t pixels) {
  // An 8-bit picture carries 256 three-byte palette entries besides its pixels: 640 by 480 needs
  // 307200 + 768 = 307968 bytes. Zero marks an unsupported depth, and callers refuse it.
  switch (bpp) {
    case 8:
      return pixels + 768;
    case 15:
    case 16:
      return pixels * 2;
    case 24:
      return pixels * 3;
    default:
      return 0;
  }
}

// A checked view of a bitmap block (the bytes after the 14-byte file
// header).
struct BmpView {
  // The two pointers lead into the parsed vector, so a view is good only while that vector lives
  // and is not resized.
  int32_t width = 0, height = 0;
  bool top_down = false;
  uint16_t bpp = 0;
  const uint8_t* palette = nullptr;  // RGBQUAD entries
  uint32_t palette_count = 0;
  const uint8_t* pixels = nullptr;
  size_t row_bytes = 0;
};

constexpr uint32_t kBmpInfoHeaderSize = 40;
constexpr uint32_t kBiBitfields = 3;

// Checks a block before any pixel is read, so the draw loops can index rows without further tests.
// On false the view may be partly filled and must not be used.
bool ParseBmp(const std::vector<uint8_t>& block, BmpView* v) {
  const size_t size = block.size();
  const uint8_t* b = block.data();
  if (size < kBmpInfoHeaderSize) return false;
  const uint32_t header = Le32(b);
  if (header < kBmpInfoHeaderSize || header > size) return false;
  const int32_t width = static_cast<int32_t>(Le32(b + 4));
  const int32_t height = static_cast<int32_t>(Le32(b + 8));
  const uint16_t bpp = Le16(b + 14);
  const uint32_t compression = Le32(b + 16);
  const uint32_t used = Le32(b + 32);
  if (width <= 0 || height == 0 || height == INT32_MIN) return false;
  const uint32_t h = static_cast<uint32_t>(height < 0 ? -height : height);
  if (static_cast<uint32_t>(width) > kMaxImageSide || h > kMaxImageSide) return false;
  if (bpp == 0 || bpp > 32) return false;
  uint64_t offset = header;
  // The three mask words follow a plain information header; the larger
  // headers carry them inside.
  if (compression == kBiBitfields && header == kBmpInfoHeaderSize) offset += 12;
  uint64_t colors = used;
  // A count of zero at low depths means a full table, 256 entries at 8 bits.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  if (colors > 256 && bpp <= 8) return false;
  if (colors > (1u << 24)) return false;
  // Held to the end of the block because the check that the table fits comes only below.
  v->palette = b + std::min<uint64_t>(offset, size);
  v->palette_count = static_cast<uint32_t>(colors);
  offset += colors * 4;
  v->row_bytes = ((static_cast<uint64_t>(width) * bpp + 31) / 32) * 4;
  // Summed in 64 bits so it can't wrap. For 640 by 480 at 8 bits, 40 + 1024 + 640 * 480 asks for
  // at least 308264 bytes.
  if (offset + static_cast<uint64_t>(v->row_bytes) * h > size) return false;
  v->pixels = b + offset;
  v->width = width;
  v->height = static_cast<int32_t>(h);
  v->top_down = height < 0;
  v->bpp = bpp;
  return true;
}

}  // namespace

// Loads a .grp picture into image. The image is emptied first and again on failure, so a 0 result
// never leaves half a picture behind.
int32_t ReadGrp(const char* path, GrpImage* image) {
  if (!image) return 0;
  *image = GrpImage{};
  if (!path || !EndsWith(path, ".grp", true)) return 0;
  host::File* f = host::FileOpen(path, host::FILE_READ);
  if (!f) return 0;
  // Every exit after the open goes through here, so the file is closed and the image reset.
  auto fail = [&]() {
    host::FileClose(f);
    *image = GrpImage{};
    return 0;
  };
  uint8_t h[kGrpHeaderSize];
  if (host::FileRead(f, h, sizeof(h)) != sizeof(h) || h[0] != 'G' || h[1] != 'R') return fail();
  const bool packed = h[2] == '2';
  const uint16_t bpp = Le16(h + 3);
  const uint32_t w = Le32(h + 5), ht = Le32(h + 9);
  // The sizes come from the file: checked before anything is allocated.
  if (w == 0 || ht == 0 || w > kMaxImageSide || ht > kMaxImageSide) return fail();
  const uint64_t need = GrpDataSize(bpp, static_cast<uint64_t>(w) * ht);
  if (need == 0) return fail();
  const int64_t here = host::FileTell(f), total = host::FileSize(f);
  if (here < 0 || total < here) return fail();
  // The bytes left after the header limit how much the header can make us allocate.
  const uint64_t left = static_cast<uint64_t>(total - here);
  if (packed) {
    // The stream's unpacked size must be exactly the block's, and a stream
    // cannot expand more than 16-fold.
    uint8_t s[4];
    if (host::FileRead(f, s, 4) != 4 || Le32(s) != need || need > left * 16) return fail();
    // The size word was only peeked at; the stream is read again from its start.
    if (host::FileSeek(f, here, host::SEEK_FROM_START) != here) return fail();
  } else if (need > left) {
    return fail();
  }
  image->data.resize(static_cast<size_t>(need));
  if (packed) {
    uint32_t got = 0;
    // A stream that ends early or yields another length is refused, since the draw code counts on
    // a full block.
    if (!LzssReadInto(f, image->data.data(), static_cast<uint32_t>(need), &got) || got != need) {
      return fail();
    }
  } else if (host::FileRead(f, image->data.data(), need) != need) {
    return fail();
  }
  host::FileClose(f);
  image->bpp = bpp;
  image->width = static_cast<int32_t>(w);
  image->height = static_cast<int32_t>(ht);
  return 1;
}

int32_t WriteGrp(const char* path, const GrpImage* image, bool packed) {
  if (!path || !image || image->width <= 0 || image->height <= 0) return 0;
  const uint64_t need =
      GrpDataSize(image->bpp, static_cast<uint64_t>(image->width) * image->height);
  // The data must match the depth and size exactly, or the reader would refuse the file. The
  // 32-bit limit is there because the packer takes a 32-bit length.
  if (need == 0 || image->data.size() != need || need > UINT32_MAX) return 0;
  uint8_t h[kGrpHeaderSize] = {'G', 'R', static_cast<uint8_t>(packed ? '2' : '1')};
  h[3] = static_cast<uint8_t>(image->bpp);
  h[4] = static_cast<uint8_t>(image->bpp >> 8);
  // Low byte first, as Le32 reads it: 640 is 0x280 and is stored as 0x80, 0x02, 0, 0.
  for (int i = 0; i < 4; ++i) {
    h[5 + i] = static_cast<uint8_t>(static_cast<uint32_t>(image->width) >> (8 * i));
    h[9 + i] = static_cast<uint8_t>(static_cast<uint32_t>(image->height) >> (8 * i));
  }
  host::File* f = host::FileOpen(path, host::FILE_WRITE);
  if (!f) return 0;
  bool ok = host::FileWrite(f, h, sizeof(h)) == sizeof(h);
  if (ok && packed) {
    ok = LzssWrite(f, image->data.data(), static_cast<uint32_t>(need));
  } else if (ok) {
    ok = host::FileWrite(f, image->data.data(), need) == need;
  }
  host::FileClose(f);
  return ok ? 1 : 0;
}

void FreeGrpImage(GrpImage* image) {
  if (image) *image = GrpImage{};
}

// Leaves in block the bitmap without its 14-byte file header, the form ParseBmp and
// DrawBmpToSurface take. On failure the block is empty.
int32_t LoadBmpLz(const char* path, std::vector<uint8_t>* block) {
  if (!block) return 0;
  block->clear();
  if (!path) return 0;
  std::vector<uint8_t> file;
  if (!host::ReadLzExpandedFile(MakePath("%s", path), &file) || file.size() < 14) return 0;
  // bfSize bounds the block; a file shorter than it keeps what it has, and
  // ParseBmp then checks that the bitmap fits.
  const uint32_t bf_size = Le32(file.data() + 2);
  if (bf_size < 14) return 0;
  // A 1000-byte file that claims 900 gives a block of 886 bytes.
  const size_t end = std::min<size_t>(bf_size, file.size());
  block->assign(file.begin() + 14, file.begin() + static_cast<std::ptrdiff_t>(end));
  BmpView v;
  // The view is dropped; this parse only proves the block usable, and callers parse again to get
  // their own.
  if (!ParseBmp(*block, &v)) {
    block->clear();
    return 0;
  }
  return 1;
}

// Draws a picture at (x, y), converting it to the surface's layout. A null src means the whole
// picture. One that falls wholly outside the surface is still a success with nothing drawn.
int32_t DrawGrpToSurface(DisplaySurface* surface, int32_t x, int32_t y, const GrpImage* image,
                         const Rect* src) {
  if (!surface || !image || image->width <= 0 || image->height <= 0) return SURFACE_ERR_INVALID;
  const uint64_t pixels = static_cast<uint64_t>(image->width) * image->height;
  // The pixel and palette reads below rely on the data being at least this long.
  if (GrpDataSize(image->bpp, pixels) == 0 ||
      image->data.size() < GrpDataSize(image->bpp, pixels)) {
    return SURFACE_ERR_INVALID;
  }
  SurfaceDesc d;
  if (LockSurface(surface, &d) != SURFACE_OK) return SURFACE_ERR_INVALID;
  Rect r;
  if (ClipImageBlit(d, image->width, image->height, src, &x, &y, &r)) {
    const bool is565 = DescIs565(d);
    const uint8_t* data = image->data.data();
    const uint8_t* pal = image->palette();
    for (int32_t row = r.top; row < r.bottom; ++row) {
      // Row r.top of the picture lands on surface row y, both already clipped.
      uint16_t* out = DescRow(d, y + row - r.top) + x;
      const size_t base = static_cast<size_t>(row) * image->width;
      for (int32_t col = r.left; col < r.right; ++col, ++out) {
        const size_t i = base + col;
        uint16_t v;
        switch (image->bpp) {
          case 8: {
            const uint8_t index = data[i];
            // Index 255 is the see-through one and is stored as 0 whatever its palette entry says.
            if (index == 255) {
              v = 0;
            } else {
              const uint8_t* c = pal + index * 3;
              v = Raise0(FromRgb(c[0], c[1], c[2], is565));
            }
            break;
          }
          case 15: {
            const uint16_t p = Le16(data + i * 2) & 0x7FFF;
            // Red and green move up one bit and green's new low bit stays 0, so 0x7FFF becomes
            // 0xFFDF.
            const uint16_t c = is565 ? static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F)) : p;
            // Tests the full 16 bits, not the masked ones: 0x0000 stays 0, while 0x8000 has no
            // colour bits but is stored as 1.
            v = Le16(data + i * 2) == 0 ? 0 : Raise0(c);
            break;
          }
          case 16: {
            const uint16_t p = Le16(data + i * 2);
            // Going down to 5-5-5 drops green's lowest bit, so 0xFFFF becomes 0x7FFF.
            const uint16_t c = is565 ? p : static_cast<uint16_t>(((p >> 1) & 0x7FE0) | (p & 0x1F));
            v = p == 0 ? 0 : Raise0(c);
            break;
          }
          default: {  // 24
            const uint8_t* c = data + i * 3;
            const bool zero = c[0] == 0 && c[1] == 0 && c[2] == 0;
            // These pixels are stored blue first, unlike the palette entries above. Exact black
            // stays 0; a colour that only rounds down to 0 becomes 1.
            v = zero ? 0 : Raise0(FromRgb(c[2], c[1], c[0], is565));
            break;
          }
        }
        *out = v;
      }
    }
  }
  return UnlockSurface(surface);
}

// Draws a block from LoadBmpLz, parsing it anew on each call. Only palette pixels go through
// Raise0; black in 16-bit and 24-bit pictures is stored as 0.
int32_t DrawBmpToSurface(DisplaySurface* surface, int32_t x, int32_t y,
                         const std::vector<uint8_t>* block, const Rect* src) {
  BmpView v;
  if (!surface || !block || !ParseBmp(*block, &v)) return SURFACE_ERR_INVALID;
  SurfaceDesc d;
  if (LockSurface(surface, &d) != SURFACE_OK) return SURFACE_ERR_INVALID;
  Rect r;
  if ((v.bpp == 8 || v.bpp == 16 || v.bpp == 24) &&
      ClipImageBlit(d, v.width, v.height, src, &x, &y, &r)) {
    const bool is565 = DescIs565(d);
    for (int32_t row = r.top; row < r.bottom; ++row) {
      // Rows are normally stored bottom first: in a picture of 480 rows, row 0 is read from file
      // row 479.
      const int32_t file_row = v.top_down ? row : v.height - 1 - row;
      const uint8_t* in = v.pixels + static_cast<size_t>(file_row) * v.row_bytes;
      uint16_t* out = DescRow(d, y + row - r.top) + x;
      for (int32_t col = r.left; col < r.right; ++col, ++out) {
        if (v.bpp == 8) {
          const uint8_t index = in[col];
          // Tested before the table length, so 255 gives 0 even when the table is shorter.
          if (index == 255) {
            *out = 0;
          } else if (index >= v.palette_count) {
            *out = 1;  // an index past the colour table draws as black
          } else {
            const uint8_t* q = v.palette + index * 4;  // B, G, R, reserved
            *out = Raise0(FromRgb(q[2], q[1], q[0], is565));
          }
        } else if (v.bpp == 16) {
          const uint16_t p = Le16(in + col * 2) & 0x7FFF;
          *out = is565 ? static_cast<uint16_t>(((p >> 5) << 6) | (p & 0x1F)) : p;
        } else {
          const uint8_t* c = in + col * 3;
          *out = FromRgb(c[2], c[1], c[0], is565);
        }
      }
    }
  }
  return UnlockSurface(surface);
}

// Picks the reader by file ending and returns a new surface the size of the picture, which the
// caller frees with ReleaseSurface. Null means the file or the surface failed.
DisplaySurface* LoadImageSurface(const char* path, int32_t palette_start, int32_t palette_count,
                                 int32_t video_memory, int32_t out[2]) {
  (void)palette_start;
  (void)palette_count;
  if (!path) return nullptr;
  const uint32_t caps = video_memory ? SURFACE_CAPS_OFFSCREEN : SURFACE_CAPS_SYSTEM;
  // The ".bmp" test is case-sensitive; anything else goes the .grp way,
  // whose own test refuses a ".BMP".
  if (!EndsWith(path, ".bmp", false)) {
    GrpImage image;
    if (!ReadGrp(path, &image)) return nullptr;
    // The size is reported before the surface is made, so out may be filled even when null is
    // returned.
    if (out) {
      out[0] = image.width;
      out[1] = image.height;
    }
    DisplaySurface* s = CreateSurface(image.width, image.height, caps);
    if (s) DrawGrpToSurface(s, 0, 0, &image, nullptr);
    FreeGrpImage(&image);
    return s;
  }
  std::vector<uint8_t> block;
  if (!LoadBmpLz(path, &block)) return nullptr;
  BmpView v;
  // LoadBmpLz has already parsed this same block with success, so the result needs no test.
  ParseBmp(block, &v);
  if (out) {
    out[0] = v.width;
    out[1] = v.height;
  }
  DisplaySurface* s = CreateSurface(v.width, v.height, caps);
  if (s) DrawBmpToSurface(s, 0, 0, &block, nullptr);
  return s;
}
