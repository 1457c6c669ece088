// Software raster operations on 16-bit surfaces: copies, mirrors, stretches
// and the blends that work through BlendTable, plus the dither.
#pragma once

#include <cstdint>

#include "platform/display.h"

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
