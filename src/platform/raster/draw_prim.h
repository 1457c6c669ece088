// Line art written straight into a surface in one colour, with no blend and
// no colour key: lines, rectangle outlines and circles. Clipping is against
// the surface itself, never ScreenClipRect. The colour is a raw pixel value.
// Every surface here is 16 bits deep, so only the 16-bit workers exist.
#pragma once

#include <cstdint>

#include "platform/raster/display.h"

// Pixels x0 .. x1 - 1 of row y; x1 below x0 draws nothing.
void DrawHLine(DisplaySurface* surface, int32_t x0, int32_t x1, int32_t y, uint32_t color);
// Pixels y0 .. y1 - 1 of column x.
void DrawVLine(DisplaySurface* surface, int32_t y0, int32_t y1, int32_t x, uint32_t color);
// Both end points drawn.
void DrawLine(DisplaySurface* surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              uint32_t color);
// Top and bottom cover x0 .. x1 - 1, the sides y0 .. y1 - 1: the corner
// (x1, y1) stays undrawn.
void DrawRectOutline(DisplaySurface* surface, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     uint32_t color);
void DrawCircle(DisplaySurface* surface, int32_t cx, int32_t cy, int32_t radius, uint32_t color);

// Workers on a locked surface's description.
void DrawPixel16(const SurfaceDesc* desc, int32_t x, int32_t y, uint32_t color);
void DrawHLine16(const SurfaceDesc* desc, int32_t x0, int32_t x1, int32_t y, uint32_t color);
void DrawVLine16(const SurfaceDesc* desc, int32_t y0, int32_t y1, int32_t x, uint32_t color);
void DrawLine16(const SurfaceDesc* desc, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                uint32_t color);
void DrawRectOutline16(const SurfaceDesc* desc, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                       uint32_t color);
void DrawCircle16(const SurfaceDesc* desc, int32_t cx, int32_t cy, int32_t radius, uint32_t color);
// Moves each end onto the surface's edges along the line (once in x, then
// once in y). 0 when both ends lie beyond the same edge. An end may still be
// off the surface afterwards (a line passing beside a corner).
int32_t ClipLineToSurface(const SurfaceDesc* desc, int32_t* x0, int32_t* y0, int32_t* x1,
                          int32_t* y1);
