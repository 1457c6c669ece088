// The 640 x 480 x 16 display (back buffer, work surface, presentation), the
// 16-bit memory surfaces every drawing module works on, and blit clipping.
// Pictures become surfaces in picture_file.h.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/shell/util.h"

struct PixelFormatInfo {
  uint8_t max[3];  // 0 blue, 1 green, 2 red
  uint8_t loss[3];
  uint8_t shift[3];
  uint16_t red_mask, green_mask, blue_mask;
};

// Surface caps.
constexpr uint32_t SURFACE_CAPS_OFFSCREEN = 0x40;       // video memory allowed
constexpr uint32_t SURFACE_CAPS_SYSTEM_MEMORY = 0x800;  // with 0x40: 0x840
constexpr uint32_t SURFACE_CAPS_SYSTEM = 0x840;

// Surfaces larger than this on a side are refused: no picture or screen of
// the game comes near, and it keeps every byte count well inside 32 bits.
constexpr int32_t SURFACE_SIDE_MAX = 16384;

// Results of the surface operations.
constexpr int32_t SURFACE_OK = 0;
constexpr int32_t SURFACE_ERR_INVALID = -1;  // null surface or bad argument

// Masks of the two layouts.
constexpr uint16_t GREEN_MASK_565 = 0x07E0;
constexpr uint16_t GREEN_MASK_555 = 0x03E0;

// A 16-bit surface in system memory. Its pixels are reached through
// LockSurface; the fields are read-only outside display.cpp.
struct DisplaySurface {
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;  // bytes between rows
  uint32_t caps = 0;
  bool has_color_key = false;
  uint16_t color_key = 0;
  uint16_t red_mask = 0, green_mask = 0, blue_mask = 0;
  int32_t lock_count = 0;
  std::vector<uint16_t> storage;
};

// What LockSurface and ReadSurfaceDesc report. `pixels` is set by
// LockSurface only (null from ReadSurfaceDesc).
struct SurfaceDesc {
  int32_t width;
  int32_t height;
  int32_t pitch;  // bytes
  uint16_t* pixels;
  uint32_t caps;
  bool has_color_key;
  uint16_t color_key;
  uint16_t red_mask, green_mask, blue_mask;
};

// 565 when bit 10 of the green mask is set, else 555.
inline bool DescIs565(const SurfaceDesc& desc) {
  return (desc.green_mask & 0x400) != 0;
}

// Memory copy of a surface that carries it across a display re-creation.
struct SurfaceBackup {
  int32_t width;
  int32_t height;
  int32_t system_memory;       // 1 when the surface had system-memory caps
  int32_t color_key;           // -1 when the surface had none
  std::vector<uint16_t> rows;  // height rows of width pixels
};

extern int32_t LiveSurfaceCount;
extern uint16_t DesktopBpp;
extern uint16_t ScreenBpp;
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
extern int32_t FullscreenFlag;
extern Rect ScreenClipRect;
extern PixelFormatInfo ScreenPixelFormat;

// An 8-bit (red, green, blue) colour in the screen's 16-bit layout: each
// channel is (value >> loss) << shift; values are taken as 0..255.
inline uint16_t PackScreenColor(int32_t r, int32_t g, int32_t b) {
  const PixelFormatInfo& f = ScreenPixelFormat;
  auto channel = [&](int32_t v, int c) {
    uint32_t x = static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
    return (x >> f.loss[c]) << f.shift[c];
  };
  return static_cast<uint16_t>(channel(r, 2) | channel(g, 1) | channel(b, 0));
}

// A screen colour widened back to 8 bits a channel (no bit replication):
// ((colour & mask) >> shift) << loss.
struct ScreenRgb {
  uint32_t r, g, b;
};
inline ScreenRgb UnpackScreenColor(uint32_t colour) {
  const PixelFormatInfo& f = ScreenPixelFormat;
  return {((colour & f.red_mask) >> f.shift[2]) << f.loss[2],
          ((colour & f.green_mask) >> f.shift[1]) << f.loss[1],
          ((colour & f.blue_mask) >> f.shift[0]) << f.loss[0]};
}
extern DisplaySurface* BackBuffer;
extern DisplaySurface* WorkSurface;

// The display lives in the one game window; the window argument of the
// original calls is implied.
int32_t InitDisplay(int32_t width, int32_t height, int32_t bpp, int32_t* fullscreen,
                    int32_t flip_chain, int32_t hardware);
int32_t CreateDisplayObjects(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen,
                             int32_t flip_chain, int32_t hardware);
int32_t RecreateDisplay(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen,
                        int32_t flip_chain, int32_t hardware);
void ReleaseDisplay();
int32_t ShowDisplayError();
void PresentFrame();
// Whether the back buffer exists (a paint presents then).
bool DisplayHasSurfaces();

int32_t GetSurfaceCount();
void SetScreenClipRect(int32_t x, int32_t y, int32_t width, int32_t height);

// New surface filled with 0, in the display's layout; null on failure.
DisplaySurface* CreateSurface(int32_t width, int32_t height, uint32_t caps);
int32_t ReleaseSurface(DisplaySurface* surface);
int32_t SetSurfaceColorKey(DisplaySurface* surface, uint16_t color);
// rect null = the whole surface; the rect is cut to the surface.
int32_t FillSurfaceRect(DisplaySurface* surface, const Rect* rect, uint16_t color);
// SURFACE_OK when locked; the caller unlocks. Locks nest.
int32_t LockSurface(DisplaySurface* surface, SurfaceDesc* desc);
int32_t UnlockSurface(DisplaySurface* surface);
int32_t ReadSurfaceDesc(const DisplaySurface* surface, SurfaceDesc* desc);

// The caller owns the backup (delete drops it unused).
SurfaceBackup* SaveSurfaceBackup(DisplaySurface* surface);
// Makes a new surface from *slot, frees the backup and clears the slot.
DisplaySurface* RestoreSurfaceBackup(SurfaceBackup** slot);

// Cuts a blit of *src placed at (*x, *y) to the clip rect (null = the whole
// destination) and to the destination. Mirror bit 1 horizontal, 2 vertical:
// a mirrored image loses the source columns (rows) from the other end.
// Non-zero when something is left to copy.
int32_t ClipBlit(const SurfaceDesc* dst_desc, const Rect* clip, int32_t* x, int32_t* y, Rect* src,
                 int32_t mirror);
// Cuts a source rect (null = the whole source) to a source of that size; a
// cut on the left or top moves the point (*x, *y) with it. False when
// nothing is left or the point leaves the int32 range.
bool CutSourceRect(int32_t width, int32_t height, const Rect* src, int32_t* x, int32_t* y,
                   Rect* out);
// The same for a stretched blit of *src onto *dst; the source is cut in
// proportion (signed integer division). 1/0.
int32_t ClipStretchBlit(const SurfaceDesc* dst_desc, const Rect* clip, Rect* dst, Rect* src,
                        int32_t mirror);

// Fills `info` from the surface's masks (ScreenPixelFormat for the back
// buffer). 1/0.
int32_t ReadPixelFormat(const DisplaySurface* surface, PixelFormatInfo* info);
int32_t ReadPixelFormat(const DisplaySurface* surface);
