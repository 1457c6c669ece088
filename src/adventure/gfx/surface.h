// The adventure side's 16-bit drawing surface: one entry of the surface
// table (or the display's back buffer) with its own clip rectangle, a keyed
// flag and an optional edge-alpha map. Blits come in 18 numbered blend modes
// that map onto the raster operations; the fills, the edge-alpha blits, the
// scanline blit, the two colour transforms and the polygon fill are the
// class's own pixel code (surface.cpp and surface_effects.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/shell/util.h"

class ArchiveFileSystem;
struct DisplaySurface;

enum BlendMode : int32_t {
  BLEND_COPY = 0,
  BLEND_SILHOUETTE = 1,
  BLEND_DITHER = 4,
  BLEND_FADE_BLACK = 5,
  BLEND_FADE_WHITE = 6,
  BLEND_ALPHA = 8,
  BLEND_ADD = 9,
  BLEND_SUB = 10,
  BLEND_NOISE = 11,
  BLEND_SCANLINE = 12,
  BLEND_TINT = 13,
  BLEND_CHANNEL_ADD = 14,
  BLEND_CHANNEL_ALPHA = 15,
  BLEND_MONO_TINT = 16,
  BLEND_COLOUR_SHIFT = 17,
};

class Surface {
 public:
  // Empty; owns what it will create.
  Surface();
  // Empty, then Create.
  Surface(int32_t width, int32_t height, int32_t keyed);
  struct BackBufferTag {};
  // Empty, then AttachBackBuffer.
  explicit Surface(BackBufferTag);
  virtual ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // A new surface-table surface (colour key 0). 1/0; on 0 the Surface is
  // empty and must not be drawn with.
  int32_t Create(int32_t width, int32_t height, int32_t keyed);
  // A BMP member of `fs` at its own size; black becomes 0. 1/0.
  int32_t LoadBmp(ArchiveFileSystem* fs, std::string_view name, int32_t keyed);
  // Wraps the display's back buffer (640 x 480, unkeyed, never released). 1.
  int32_t AttachBackBuffer();
  // Gives an owned slot back and frees the edge-alpha map.
  void Release();

  // This surface (or its rectangle) onto `target` with its top left at
  // (x, y), clipped to the target's clip rectangle and to this surface.
  void Blit(Surface* target, int32_t x, int32_t y, int32_t mode, int32_t level);
  void BlitRect(Surface* target, int32_t x, int32_t y, const Rect* src, int32_t mode,
                int32_t level);
  // Modes 0, 5, 6, 8 and 9 only; no Surface clip (the raster operations
  // clip to the screen clip rectangle).
  void BlitStretch(Surface* target, const Rect* dst, const Rect* src, int32_t mode, int32_t level);

  // Modes 0 (colour), 8 (alpha), 9 (additive) and 11 (noise); right and
  // bottom exclusive; clamped to the clip rectangle.
  void FillRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour,
                int32_t mode, int32_t level);
  void Fill(const Rect* rect, uint16_t colour, int32_t mode, int32_t level);
  // Mode 8 only: rows alternate between the colours from the clamped top.
  void FillRectStriped(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t even,
                       uint16_t odd, int32_t mode, int32_t level);
  void FillStriped(const Rect* rect, uint16_t even, uint16_t odd, int32_t mode, int32_t level);
  // A one-pixel outline inside the rectangle.
  void FrameRect(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour,
                 int32_t mode, int32_t level);
  void Frame(const Rect* rect, uint16_t colour, int32_t mode, int32_t level);
  void HLine(int32_t x1, int32_t x2, int32_t y, uint16_t colour, int32_t mode, int32_t level);
  void VLine(int32_t x, int32_t y1, int32_t y2, uint16_t colour, int32_t mode, int32_t level);
  void Clear();
  // The polygon's rows, spans inclusive, clipped; `count` points.
  void FillPolygon(const Point* points, int32_t count, uint16_t colour);

  void SetClipRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Null for the whole surface.
  void SetClip(const Rect* rect);

  // 1 with pixels() and pitch() (in pixels) valid until Unlock; 0 when the
  // surface is empty or refuses the lock (then nothing is to be drawn).
  int32_t Lock();
  void Unlock();
  // The top-left width x height pixels out of or into a packed buffer; cut
  // to the surface.
  void ReadPixels(uint16_t* buffer, int32_t width, int32_t height);
  void WritePixels(const uint16_t* buffer, int32_t width, int32_t height);
  // No clipping beyond the surface's own bounds.
  void PutPixel(int32_t x, int32_t y, uint16_t colour);

  // The edge-alpha map of a keyed picture, built from its pixels as they are
  // now (it replaces an earlier one).
  void BuildEdgeAlpha();

  uint16_t* pixels() const { return pixels_; }
  int32_t pitch() const { return pitch_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Slot() const { return slot_; }
  int32_t Keyed() const { return keyed_; }
  void SetKeyed(int32_t keyed) { keyed_ = keyed; }
  bool IsEmpty() const { return !ref_ || !*ref_; }
  // The display surface behind it, or null.
  DisplaySurface* Display() const { return ref_ ? *ref_ : nullptr; }
  // width x height bytes (0 not an edge, 1..28 32nds), or null.
  const uint8_t* EdgeAlpha() const { return edge_alpha_; }
  Rect ClipRect() const { return {clip_left, clip_top, clip_right, clip_bottom}; }

  // The clip rectangle (right and bottom exclusive); every operation that
  // draws into this surface clips against it.
  int32_t clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;

 private:
  // The clip rectangle cut to the surface itself: the class's own pixel
  // code never writes outside the surface whatever clip was set.
  Rect SafeClip() const;
  // Cuts a blit of `src` (already cut to this surface) placed at (*x, *y) to
  // the target's clip. False when nothing is left.
  static bool ClipToTarget(const Surface* target, int32_t* x, int32_t* y, Rect* src);

  void FillAlpha(const Rect& r, uint16_t colour, int32_t level);
  void FillAdd(const Rect& r, uint16_t colour, int32_t level);
  void FillNoise(const Rect& r, int32_t level);
  void FillBlendRows(const Rect& r, uint16_t even, uint16_t odd, int32_t a);

  void TraceEdgeRun(int32_t px, int32_t py, int32_t pair_dx, int32_t pair_dy, int32_t step_x,
                    int32_t step_y);
  // The per-pixel blits; `this` is the source, `src` already clipped.
  void BlitEdgeCopy(Surface* target, int32_t x, int32_t y, const Rect& src);
  void BlitEdgeAlpha(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t level);
  void BlitScanline(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t level);
  void BlitMonoTint(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t keyed);
  void BlitColourShift(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t keyed);
  void BlitNoise(Surface* target, int32_t x, int32_t y, const Rect& src, int32_t level);

  // Where the display surface is held: a surface-table slot's field or the
  // display's back-buffer pointer, so a re-created display is picked up.
  DisplaySurface** ref_ = nullptr;
  int32_t slot_ = -1;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t keyed_ = 0;
  int32_t owns_ = 1;
  uint16_t* pixels_ = nullptr;
  int32_t pitch_ = 0;
  int32_t locks_ = 0;
  uint8_t* edge_alpha_ = nullptr;
};

// A new Surface over the display's back buffer.
Surface* NewBackBufferSurface();

// The Surface over the back buffer that every adventure screen object draws
// into (see adv_kernel.h).
extern Surface* gBackBuffer;
