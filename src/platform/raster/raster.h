// Software raster operations on 16-bit surfaces: copies, mirrors, stretches
// and the blends that work through BlendTable, plus the dither.
#pragma once

#include <cstdint>

#include "platform/raster/display.h"
// The masked half of the family, so one include gives every operation.
#include "platform/raster/raster_mask.h"

// DrawMode bits. When several selecting bits are set the dispatchers take
// the first in the order HALF, ADD, ADD_HALF, ADD_QUARTER, SUB, SUB_HALF,
// SUB_QUARTER, DITHER, ALPHA, ADD_LEVEL, SILHOUETTE, BRIGHTNESS, NO_KEY,
// DARKEN, TINT, CHANNEL_ALPHA, CHANNEL_ADD.
enum DrawMode : uint32_t {
  DM_MIRROR_X = 0x1,
  DM_MIRROR_Y = 0x2,
  DM_HALF = 0x4,
  DM_ADD = 0x8,
  DM_SUB = 0x10,
  DM_DITHER = 0x20,
  DM_ALPHA = 0x40,
  DM_ADD_LEVEL = 0x80,
  DM_SILHOUETTE = 0x100,
  DM_BRIGHTNESS = 0x200,
  DM_ADD_HALF = 0x400,
  DM_ADD_QUARTER = 0x800,
  DM_SUB_HALF = 0x1000,
  DM_SUB_QUARTER = 0x2000,
  DM_NO_KEY = 0x4000,
  DM_DARKEN = 0x8000,
  DM_TINT = 0x10000,
  DM_CHANNEL_ALPHA = 0x20000,
  DM_CHANNEL_ADD = 0x40000,
};

// 96 rows of 32 x 32 five-bit channel results, addressed
// row * 1024 + destination * 32 + source: rows 0-31 alpha levels, 32-95
// additive levels 0-63.
constexpr int32_t BLEND_TABLE_ROWS = 96;
extern uint8_t BlendTable[BLEND_TABLE_ROWS * 1024];

void BuildBlendTables();

// Source column advance after each destination column of the stretched
// operation in progress.
constexpr int32_t STRETCH_STEP_MAX = 2048;
extern int32_t StretchStepTable[STRETCH_STEP_MAX];

// Fills the first destination_width entries: e = W; per column n = 0,
// while e < S: e += W, n += 1; then e -= S; the entry is n.
void BuildStretchSteps(int32_t* table, int32_t destination_width, int32_t source_width);

// Every operation clips its source rect (null = the whole source) to the
// source surface and its destination to ScreenClipRect and the destination
// surface; a stretched destination is cut to its first 2048 columns. The
// result is 0 (callers ignore it). `mirror` carries DM_MIRROR_X and
// DM_MIRROR_Y; keyed operations leave the destination alone under source 0.

// Copies. BltClipped never mirrors; a null destination rect of BltStretched
// stands for the whole destination.
int32_t BltClipped(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                   const Rect* src_rect, int32_t keyed);
int32_t BltMirrored(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                    const Rect* src_rect, int32_t mirror, int32_t keyed);
int32_t BltStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                     const Rect* src_rect, int32_t mirror, int32_t keyed);

// Dither levels 1..14; <= 0 draws nothing, > 14 is an opaque copy.
int32_t BltDither(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                  const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
int32_t BltDitherStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                           const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);

// Alpha 1..30 (of 32); <= 0 draws nothing, > 30 is an opaque copy.
int32_t BltAlpha(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                 const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
int32_t BltAlphaStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                          const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
// Destination plus level/32 of the source, saturated; 1..63 (above: 63).
int32_t BltAddLevel(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                    const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
int32_t BltAddLevelStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                             const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);

// Every channel through BlendTable row `row` (0..95).
int32_t BltTableBlend(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t row, int32_t mirror, int32_t keyed);
int32_t BltTableBlendStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t row, int32_t mirror, int32_t keyed);
// One row per channel.
int32_t BltChannelTable(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                        const Rect* src_rect, int32_t red_row, int32_t green_row, int32_t blue_row,
                        int32_t mirror, int32_t keyed);
int32_t BltChannelTableStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                 const Rect* src_rect, int32_t red_row, int32_t green_row,
                                 int32_t blue_row, int32_t mirror, int32_t keyed);
// Channel alpha levels 0..31, channel add levels 0..63 (clamped).
int32_t BltChannelAlpha(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                        const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                        int32_t mirror, int32_t keyed);
int32_t BltChannelAlphaStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                 const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                                 int32_t mirror, int32_t keyed);
int32_t BltChannelAdd(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                      int32_t mirror, int32_t keyed);
int32_t BltChannelAddStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                               int32_t mirror, int32_t keyed);

// Source maps (the old destination pixel is not read). Fade level 31 is an
// unchanged copy, <= 0 black, >= 62 white silhouettes; tint levels are
// clamped to 0..62 per channel.
int32_t BltFadeLevel(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                     const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
int32_t BltFadeLevelStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                              const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed);
int32_t BltTint(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                const Rect* src_rect, int32_t red, int32_t green, int32_t blue, int32_t mirror,
                int32_t keyed);
int32_t BltTintStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                         const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                         int32_t mirror, int32_t keyed);
