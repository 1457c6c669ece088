// Raster operations computed with channel masks on whole pixels: half blend,
// saturating add and subtract, silhouettes, brightness, darken and noise.
// Clipping, mirroring and the colour key work as in raster.h.
#pragma once

#include <cstdint>

#include "platform/raster/display.h"

// Channel masks: M every channel without its lowest bit, C the guard bit
// above each channel, H and Q the source bits that make half and a quarter
// of a channel (used shifted right by 1 and 2).
constexpr uint32_t MASK_M_565 = 0xF7DE, MASK_C_565 = 0x10820, MASK_H_565 = 0xE79C,
                   MASK_Q_565 = 0xC718;
constexpr uint32_t MASK_M_555 = 0x7BDE, MASK_C_555 = 0x8420, MASK_H_555 = 0x739C,
                   MASK_Q_555 = 0x6318;

// Per pixel: ((s & M) + (d & M)) >> 1.
int32_t BltHalfBlend(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                     const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltHalfBlendStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                              const Rect* src_rect, int32_t mirror, int32_t keyed);

// Saturating add and subtract of the source (whole, half, quarter).
int32_t BltAdd(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src, const Rect* src_rect,
               int32_t mirror, int32_t keyed);
int32_t BltAddHalf(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                   const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltAddQuarter(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltSub(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src, const Rect* src_rect,
               int32_t mirror, int32_t keyed);
int32_t BltSubHalf(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                   const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltSubQuarter(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltAddStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                        const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltAddHalfStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                            const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltAddQuarterStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltSubStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                        const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltSubHalfStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                            const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltSubQuarterStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t mirror, int32_t keyed);

// Always keyed: every source pixel other than 0 writes the colour (or, for
// the half form, half the destination plus half the colour).
int32_t BltSilhouette(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, uint16_t color, int32_t mirror);
int32_t BltSilhouetteStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, uint16_t color, int32_t mirror);
int32_t BltSilhouetteHalf(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                          const Rect* src_rect, uint16_t color, int32_t mirror);
int32_t BltSilhouetteHalfStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                   const Rect* src_rect, uint16_t color, int32_t mirror);

// Brightness level 31 is unchanged, 1..30 darker, 32..61 brighter; <= 0
// black; >= 62 the brightest add (plain) or white (stretched).
int32_t BltBrightness(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
int32_t BltBrightnessStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
// Source minus K(31 - level), level 1..30.
int32_t BltBrightnessDown(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                          const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
int32_t BltBrightnessDownStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                   const Rect* src_rect, int32_t level, int32_t mirror,
                                   int32_t keyed);
// Source plus K(amount), amount 1..31.
int32_t BltBrightnessUp(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                        const Rect* src_rect, int32_t amount, int32_t mirror, int32_t keyed);
int32_t BltBrightnessUpStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                 const Rect* src_rect, int32_t amount, int32_t mirror,
                                 int32_t keyed);
// The brightness constant: k in every channel (the top five bits of a
// six-bit green), lowest channel bits cleared.
uint32_t BrightnessConstant(int32_t k, bool is565);

// Every channel c becomes floor(c * level / 32), level clamped to 0..31, in
// the layout of ScreenPixelFormat. Mirror bits are ignored by the plain form.
int32_t BltDarken(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                  const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
int32_t BltDarkenStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                           const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
// The darken worker on raw rows (lengths in pixels). A pixel equal to `key`
// is skipped (0x10000 matches none). The rectangle is cut to `clip` (null =
// the destination) and to the destination.
void DarkenPixels(uint16_t* dst, int32_t x, int32_t y, int32_t dst_row_length, int32_t dst_height,
                  int32_t width, int32_t height, const uint16_t* src, int32_t src_x, int32_t src_y,
                  int32_t src_row_length, int32_t level, uint32_t key, const Rect* clip);
// Cuts the rectangle (x, y, width, height) to clip, or to (0, 0, right,
// bottom) when clip is null, and always to the latter; a cut on the left or
// top moves the source origin with it. 1 when something is left.
int32_t ClipToSurfaceBounds(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* src_x,
                            int32_t* src_y, int32_t right, int32_t bottom, const Rect* clip);

// Brightens drawn source pixels towards white with a green cast, by random
// runs from the game's generator (level 0 copies unchanged).
int32_t BltNoise(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                 const Rect* src_rect, int32_t level, int32_t keyed);
