/*
 * Copies and blends one 16-bit surface onto another, at its own size or stretched, with optional
 * mirroring and an optional key that skips source pixels of value 0. A blit begins a job, which
 * clips the rectangles, locks both surfaces and works out row pointers; then it runs a per-pixel
 * operation over the rows and ends the job to unlock. Blends and fades look their channel values
 * up in BlendTable, so BuildBlendTables has to run before them. Stretched jobs share
 * StretchStepTable, so one must be finished before the next begins.
 */
#include "platform/raster/raster.h"

#include <algorithm>
#include <cstring>

#include "platform/raster/raster_frame.h"
#include "platform/raster/raster_mask.h"

// Each row holds 1024 bytes, indexed by destination channel * 32 + source channel, both 0..31. It
// is all zero until BuildBlendTables fills it.
uint8_t BlendTable[BLEND_TABLE_ROWS * 1024];
// For each drawn column, how many source pixels to move on afterwards. BeginStretch rewrites it
// for every job.
int32_t StretchStepTable[STRETCH_STEP_MAX];

namespace {

// One row mask per pattern row; bit b says whether the pixel at bit
// position b is drawn. Levels 1..14.
constexpr uint8_t DitherPatterns[14][8] = {
    {0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x11},
    {0x00, 0x44, 0x00, 0x11, 0x00, 0x44, 0x00, 0x11},
    {0x00, 0x44, 0x00, 0x55, 0x00, 0x44, 0x00, 0x55},
    {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
    {0x00, 0x55, 0x22, 0x55, 0x00, 0x55, 0x22, 0x55},
    {0x88, 0x55, 0x22, 0x55, 0x88, 0x55, 0x22, 0x55},
    {0x88, 0x55, 0xAA, 0x55, 0x88, 0x55, 0xAA, 0x55},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0xAA, 0xDD, 0xAA, 0x7F, 0xAA, 0xDD, 0xAA, 0x7F},
    {0xAA, 0xDD, 0xAA, 0xFF, 0xAA, 0xDD, 0xAA, 0xFF},
    {0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF},
    {0xAA, 0xFF, 0xBB, 0xFF, 0xAA, 0xFF, 0xBB, 0xFF},
    {0xEE, 0xFF, 0xBB, 0xFF, 0xEE, 0xFF, 0xBB, 0xFF},
    {0xEE, 0xFF, 0xFF, 0xFF, 0xEE, 0xFF, 0xFF, 0xFF},
};

// floor(a / 32) for negative a as well.
inline int32_t FloorDiv32(int32_t a) {
  // Plain division would round -1 / 32 up to 0. Here -1 and -32 give -1, and -33 gives -2, so a
  // blend towards a darker source moves at least one step down.
  return a >= 0 ? a / 32 : -((-a + 31) / 32);
}

// Every channel through one BlendTable row each (tables are row bases).
template <bool k565>
struct TableOp {
  // Start of the table row for red, green and blue; the three may point at different rows.
  const uint8_t* tr;
  const uint8_t* tg;
  const uint8_t* tb;
  uint16_t operator()(uint16_t s, uint16_t d) const {
    const uint32_t b = tb[((d & 31u) << 5) | (s & 31u)];
    if constexpr (k565) {
      const uint32_t r = tr[((d >> 11) << 5) | (s >> 11)];
      // Green has 6 bits in this layout but the table takes 5, so the lowest green bit of both
      // pixels is dropped and comes out as 0.
      const uint32_t g = tg[(((d >> 6) & 31u) << 5) | ((s >> 6) & 31u)];
      return static_cast<uint16_t>((r << 11) | (g << 6) | b);
    } else {
      // The mask drops bit 15, which is no part of red in this layout; without it the index could
      // run past the row.
      const uint32_t r = tr[(((d >> 10) & 31u) << 5) | ((s >> 10) & 31u)];
      const uint32_t g = tg[(((d >> 5) & 31u) << 5) | ((s >> 5) & 31u)];
      return static_cast<uint16_t>((r << 10) | (g << 5) | b);
    }
  }
};

// Every channel of the source through a 32-entry map.
template <bool k565>
struct MapOp {
  // Each map is one 32-entry stretch of a BlendTable row with the destination value held fixed, as
  // MapRow returns it.
  const uint8_t* mr;
  const uint8_t* mg;
  const uint8_t* mb;
  // The destination pixel is ignored; the parameter is there so that the row walkers can call this
  // like TableOp.
  uint16_t operator()(uint16_t s, uint16_t) const {
    const uint32_t b = mb[s & 31u];
    if constexpr (k565) {
      return static_cast<uint16_t>((uint32_t{mr[s >> 11]} << 11) |
                                   (uint32_t{mg[(s >> 6) & 31u]} << 6) | b);
    } else {
      return static_cast<uint16_t>((uint32_t{mr[(s >> 10) & 31u]} << 10) |
                                   (uint32_t{mg[(s >> 5) & 31u]} << 5) | b);
    }
  }
};

// An out-of-range row is taken as the first or last one, so the pointer always has a full 1024
// bytes behind it.
const uint8_t* TableRow(int32_t row) {
  return BlendTable + static_cast<size_t>(std::clamp(row, 0, BLEND_TABLE_ROWS - 1)) * 1024;
}

// The source map of a fade or tint level 0..62.
const uint8_t* MapRow(int32_t level) {
  // Up to 31 the source is blended over black, above it over full brightness with the weight
  // falling again. Level 16 maps 31 to 15, level 46 uses row 16 and maps 0 to 15, and level 31
  // changes nothing. Level 62 lands on row 0, where a non-zero channel becomes 31 but a zero one
  // stays 0.
  level = std::clamp(level, 0, 62);
  if (level <= 31) return BlendTable + static_cast<size_t>(level) * 1024;  // destination 0
  return BlendTable + static_cast<size_t>(62 - level) * 1024 + 31 * 32;    // destination 31
}

// Shared by the unstretched table blits. The result is 0 whether or not anything was drawn, so
// callers cannot tell a fully clipped blit from a finished one.
int32_t ChannelTablePlain(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                          const Rect* src_rect, const uint8_t* tr, const uint8_t* tg,
                          const uint8_t* tb, int32_t mirror, int32_t keyed) {
  raster::PlainJob j;
  if (!raster::BeginPlain(dst, x, y, src, src_rect, mirror, &j)) return 0;
  // The layout is chosen once per blit and built into the operation, which keeps the test out of
  // the pixel loop.
  if (j.is565) {
    raster::PlainRows(j, keyed != 0, TableOp<true>{tr, tg, tb});
  } else {
    raster::PlainRows(j, keyed != 0, TableOp<false>{tr, tg, tb});
  }
  raster::EndPlain(&j);
  return 0;
}

int32_t ChannelTableStretch(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                            const Rect* src_rect, const uint8_t* tr, const uint8_t* tg,
                            const uint8_t* tb, int32_t mirror, int32_t keyed) {
  raster::StretchJob j;
  // A failed begin holds no locks, so returning without the matching end is correct.
  if (!raster::BeginStretch(dst, dst_rect, src, src_rect, mirror, &j)) return 0;
  if (j.is565) {
    raster::StretchRows(j, keyed != 0, TableOp<true>{tr, tg, tb});
  } else {
    raster::StretchRows(j, keyed != 0, TableOp<false>{tr, tg, tb});
  }
  raster::EndStretch(&j);
  return 0;
}

// Recolours the source through one map per channel and writes the result without mixing in what
// was there. MapRow clamps the levels.
int32_t MapPlain(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                 const Rect* src_rect, int32_t red, int32_t green, int32_t blue, int32_t mirror,
                 int32_t keyed) {
  raster::PlainJob j;
  if (!raster::BeginPlain(dst, x, y, src, src_rect, mirror, &j)) return 0;
  if (j.is565) {
    raster::PlainRows(j, keyed != 0, MapOp<true>{MapRow(red), MapRow(green), MapRow(blue)});
  } else {
    raster::PlainRows(j, keyed != 0, MapOp<false>{MapRow(red), MapRow(green), MapRow(blue)});
  }
  raster::EndPlain(&j);
  return 0;
}

// As MapPlain, with the destination size setting the scale.
int32_t MapStretch(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                   const Rect* src_rect, int32_t red, int32_t green, int32_t blue, int32_t mirror,
                   int32_t keyed) {
  raster::StretchJob j;
  if (!raster::BeginStretch(dst, dst_rect, src, src_rect, mirror, &j)) return 0;
  if (j.is565) {
    raster::StretchRows(j, keyed != 0, MapOp<true>{MapRow(red), MapRow(green), MapRow(blue)});
  } else {
    raster::StretchRows(j, keyed != 0, MapOp<false>{MapRow(red), MapRow(green), MapRow(blue)});
  }
  raster::EndStretch(&j);
  return 0;
}

// Keyed copy written as a select, so the compiler can vectorise it; on x86
// a build with wider vectors is picked at load time when the processor has
// them.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
void KeyedCopyRow(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t w) {
  for (int32_t k = 0; k < w; ++k) {
    const uint16_t sp = s[k];
    // The key is the pixel value 0, not the colour key stored in the surface. Skipped pixels are
    // written back with their old value, so the whole destination row is touched.
    d[k] = sp != 0 ? sp : d[k];
  }
}

}  // namespace

// Rows 0..30 blend source over destination, row 31 is the source alone, and rows from 32 add the
// source at a weight of (row - 32) / 32. The callers' level offsets and clamps depend on these
// borders.
void BuildBlendTables() {
  for (int32_t level = 0; level < BLEND_TABLE_ROWS; ++level) {
    for (int32_t d = 0; d < 32; ++d) {
      for (int32_t s = 0; s < 32; ++s) {
        int32_t v;
        if (level == 0) {
          // Row 0 keeps the destination only where the source channel is non-zero; a zero source
          // channel gives 0.
          v = s >= 1 ? d : 0;
        } else if (level <= 30) {
          // With level 16, source 10 and destination 20, this is 20 + floor(-160 / 32) = 15. The
          // result lies between the two inputs, so it needs no clamp.
          v = d + FloorDiv32((s - d) * level);
          // Keeps a non-zero source channel from vanishing: source 31 over 0 at level 1 would
          // round down to 0. A pixel with all channels 0 would count as transparent in a later
          // keyed blit.
          if (s >= 1 && v == 0) v = 1;
        } else if (level == 31) {
          v = s;
        } else {
          // Row 32 adds nothing and row 64 the whole source. Row 48 with source 20 and destination
          // 25 gives 25 + 10, capped to 31 so that it still fits a 5-bit channel.
          v = std::min(31, d + (level - 32) * s / 32);
        }
        BlendTable[level * 1024 + d * 32 + s] = static_cast<uint8_t>(v);
      }
    }
  }
}

// Spreads the source pixels over the columns with an integer error term instead of a division per
// column. Two source pixels over four columns give the steps 0, 0, 1, 0. For a source of at least
// one pixel the steps add up to source_width - 1, so a walk that reads and then steps stays inside
// the source span. The table needs destination_width entries and is left untouched on bad
// arguments.
void BuildStretchSteps(int32_t* table, int32_t destination_width, int32_t source_width) {
  if (!table || destination_width <= 0 || source_width < 0) return;
  const uint32_t w = static_cast<uint32_t>(destination_width);
  const uint32_t s = static_cast<uint32_t>(source_width);
  // The error term is unsigned because it can reach nearly the sum of both widths, which may
  // exceed a signed 32-bit value.
  uint32_t e = w;
  for (uint32_t c = 0; c < w; ++c) {
    int32_t n = 0;
    while (e < s) {
      e += w;
      ++n;
    }
    e -= s;
    table[c] = n;
  }
}

// Plain copy with no mirroring. The position and rectangle may reach outside either surface, as
// BeginPlain cuts them before a pixel is touched.
int32_t BltClipped(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                   const Rect* src_rect, int32_t keyed) {
  raster::PlainJob j;
  if (!raster::BeginPlain(dst, x, y, src, src_rect, 0, &j)) return 0;
  for (int32_t r = 0; r < j.h; ++r) {
    if (keyed) {
      KeyedCopyRow(raster::DstRow(j, r), raster::SrcRow(j, r), j.w);
    } else {
      // memmove: a surface may be copied onto itself.
      std::memmove(raster::DstRow(j, r), raster::SrcRow(j, r), static_cast<size_t>(j.w) * 2);
    }
  }
  raster::EndPlain(&j);
  return 0;
}

int32_t BltMirrored(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                    const Rect* src_rect, int32_t mirror, int32_t keyed) {
  if ((mirror & (DM_MIRROR_X | DM_MIRROR_Y)) == 0) {
    return BltClipped(dst, x, y, src, src_rect, keyed);
  }
  raster::PlainJob j;
  if (!raster::BeginPlain(dst, x, y, src, src_rect, mirror, &j)) return 0;
  // A vertical mirror only reverses the order of the rows, which the job's negative row step
  // already does, so whole rows can still be copied at once. Only a horizontal mirror needs the
  // pixel-by-pixel walk.
  if (!j.mirror_x) {
    for (int32_t r = 0; r < j.h; ++r) {
      if (keyed) {
        KeyedCopyRow(raster::DstRow(j, r), raster::SrcRow(j, r), j.w);
      } else {
        std::memmove(raster::DstRow(j, r), raster::SrcRow(j, r), static_cast<size_t>(j.w) * 2);
      }
    }
  } else {
    raster::PlainRows(j, keyed != 0, raster::CopyOp{});
  }
  raster::EndPlain(&j);
  return 0;
}

// An unmirrored stretch needs no path of its own: the column steps rule out whole-row copies in
// any case.
int32_t BltStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                     const Rect* src_rect, int32_t mirror, int32_t keyed) {
  raster::StretchJob j;
  if (!raster::BeginStretch(dst, dst_rect, src, src_rect, mirror, &j)) return 0;
  raster::StretchRows(j, keyed != 0, raster::CopyOp{});
  raster::EndStretch(&j);
  return 0;
}

// Draws a share of the pixels unchanged and leaves the rest of the destination alone, rather than
// mixing colours. Levels 1..14 pick a pattern, 0 and below draw nothing, and anything higher is a
// full copy.
int32_t BltDither(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                  const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level <= 0) return 0;
  if (level > 14) return BltMirrored(dst, x, y, src, src_rect, mirror, keyed);
  raster::PlainJob j;
  if (!raster::BeginPlain(dst, x, y, src, src_rect, mirror, &j)) return 0;
  const uint8_t* pattern = DitherPatterns[level - 1];
  const int32_t w = j.w, h = j.h;
  // Ties the pattern to the destination position rather than to the clipped size. Unmirrored,
  // pattern row plus bit number is even exactly when destination x + y is even. At level 8 with an
  // 8 x 8 image, pixel (1, 0) is drawn whether the image starts at x = 0 or x = 1, so a moving
  // image does not make the checkerboard flicker.
  const int32_t parity = (w + h + j.x + j.y) & 1;
  for (int32_t r = 0; r < h; ++r) {
    const uint32_t mask = pattern[(h - r + parity) & 7];
    // The sparse patterns have empty rows, which can be passed over whole.
    if (mask == 0) continue;
    uint16_t* d = raster::DstRow(j, r);
    const uint16_t* s = raster::SrcRow(j, r);
    for (int32_t k = 0; k < w; ++k) {
      if (((mask >> ((w - k) & 7)) & 1u) == 0) continue;
      const uint16_t sp = s[k];
      if (keyed && sp == 0) continue;
      // The pattern is tested on the source column and only the landing place is reversed, so the
      // dots are mirrored along with the image.
      d[j.mirror_x ? w - 1 - k : k] = sp;
    }
  }
  raster::EndPlain(&j);
  return 0;
}

int32_t BltDitherStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                           const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level <= 0) return 0;
  if (level > 14) return BltStretched(dst, dst_rect, src, src_rect, mirror, keyed);
  raster::StretchJob j;
  if (!raster::BeginStretch(dst, dst_rect, src, src_rect, mirror, &j)) return 0;
  const uint8_t* pattern = DitherPatterns[level - 1];
  const int32_t w = j.dw, h = j.dh;
  raster::StretchWalk(j, [&](int32_t r, uint16_t* d, const uint16_t* s) {
    // No position parity here: the pattern is counted from the lower right of the clipped
    // destination and moves with it.
    const uint32_t mask = pattern[(h - r) & 7];
    for (int32_t c = 0; c < w; ++c) {
      const uint16_t sp = *s;
      // The step has to come before the skips below; otherwise each undrawn column would leave the
      // source behind and distort the rest of the row.
      s += StretchStepTable[c];
      if (((mask >> ((w - c) & 7)) & 1u) == 0) continue;
      if (keyed && sp == 0) continue;
      d[j.mirror_x ? w - 1 - c : c] = sp;
    }
  });
  raster::EndStretch(&j);
  return 0;
}

// The source weighs level / 32, so 16 is an even mix. From 31 on the source fully covers, which
// needs no table.
int32_t BltAlpha(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                 const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level <= 0) return 0;
  if (level > 30) return BltMirrored(dst, x, y, src, src_rect, mirror, keyed);
  return BltTableBlend(dst, x, y, src, src_rect, level, mirror, keyed);
}

int32_t BltAlphaStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                          const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level <= 0) return 0;
  if (level > 30) return BltStretched(dst, dst_rect, src, src_rect, mirror, keyed);
  return BltTableBlendStretched(dst, dst_rect, src, src_rect, level, mirror, keyed);
}

// Adds the source to the destination, level 32 at its full value and 63 at nearly twice that. The
// offset of 32 skips the blend rows, so levels 1..63 use rows 33..95.
int32_t BltAddLevel(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                    const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level <= 0) return 0;
  return BltTableBlend(dst, x, y, src, src_rect, std::min(level, 63) + 32, mirror, keyed);
}

// Same level range and cap as BltAddLevel.
int32_t BltAddLevelStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                             const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level <= 0) return 0;
  return BltTableBlendStretched(dst, dst_rect, src, src_rect, std::min(level, 63) + 32, mirror,
                                keyed);
}

// Takes a raw table row, so one call reaches both blend and add rows. Unlike BltAlpha it does not
// treat 0 as nothing to draw: row 0 is applied like the others.
int32_t BltTableBlend(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t row, int32_t mirror, int32_t keyed) {
  const uint8_t* t = TableRow(row);
  return ChannelTablePlain(dst, x, y, src, src_rect, t, t, t, mirror, keyed);
}

int32_t BltTableBlendStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t row, int32_t mirror, int32_t keyed) {
  const uint8_t* t = TableRow(row);
  return ChannelTableStretch(dst, dst_rect, src, src_rect, t, t, t, mirror, keyed);
}

// Each channel has its own raw row, so a blit may blend red while it adds blue.
int32_t BltChannelTable(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                        const Rect* src_rect, int32_t red_row, int32_t green_row, int32_t blue_row,
                        int32_t mirror, int32_t keyed) {
  return ChannelTablePlain(dst, x, y, src, src_rect, TableRow(red_row), TableRow(green_row),
                           TableRow(blue_row), mirror, keyed);
}

int32_t BltChannelTableStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                 const Rect* src_rect, int32_t red_row, int32_t green_row,
                                 int32_t blue_row, int32_t mirror, int32_t keyed) {
  return ChannelTableStretch(dst, dst_rect, src, src_rect, TableRow(red_row), TableRow(green_row),
                             TableRow(blue_row), mirror, keyed);
}

// The clamp to 31 matters because row 32 is where adding begins; a larger level would otherwise
// change from blending to adding.
int32_t BltChannelAlpha(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                        const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                        int32_t mirror, int32_t keyed) {
  return BltChannelTable(dst, x, y, src, src_rect, std::clamp(red, 0, 31), std::clamp(green, 0, 31),
                         std::clamp(blue, 0, 31), mirror, keyed);
}

int32_t BltChannelAlphaStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                                 const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                                 int32_t mirror, int32_t keyed) {
  return BltChannelTableStretched(dst, dst_rect, src, src_rect, std::clamp(red, 0, 31),
                                  std::clamp(green, 0, 31), std::clamp(blue, 0, 31), mirror, keyed);
}

// A level of 0 becomes row 32, which leaves that channel of the destination as it was, so a single
// channel can be brightened alone.
int32_t BltChannelAdd(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                      const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                      int32_t mirror, int32_t keyed) {
  return BltChannelTable(dst, x, y, src, src_rect, std::clamp(red, 0, 63) + 32,
                         std::clamp(green, 0, 63) + 32, std::clamp(blue, 0, 63) + 32, mirror,
                         keyed);
}

int32_t BltChannelAddStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                               const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                               int32_t mirror, int32_t keyed) {
  return BltChannelTableStretched(dst, dst_rect, src, src_rect, std::clamp(red, 0, 63) + 32,
                                  std::clamp(green, 0, 63) + 32, std::clamp(blue, 0, 63) + 32,
                                  mirror, keyed);
}

// Fades the image itself, not its mix with the destination: 31 is the plain picture, lower levels
// go to black and higher ones to white.
int32_t BltFadeLevel(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                     const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level == 31) return BltMirrored(dst, x, y, src, src_rect, mirror, keyed);
  if (level <= 0) return BltSilhouette(dst, x, y, src, src_rect, 0, mirror);
  // The map for 62 would leave zero channels at 0, so pure red would stay red; the solid fill
  // makes the shape white. The keyed flag is not passed on to either silhouette call.
  if (level >= 62) return BltSilhouette(dst, x, y, src, src_rect, 0xFFFF, mirror);
  return MapPlain(dst, x, y, src, src_rect, level, level, level, mirror, keyed);
}

// Uses the same borders as BltFadeLevel, so a fade looks alike at both sizes.
int32_t BltFadeLevelStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                              const Rect* src_rect, int32_t level, int32_t mirror, int32_t keyed) {
  if (level == 31) return BltStretched(dst, dst_rect, src, src_rect, mirror, keyed);
  if (level <= 0) return BltSilhouetteStretched(dst, dst_rect, src, src_rect, 0, mirror);
  if (level >= 62) return BltSilhouetteStretched(dst, dst_rect, src, src_rect, 0xFFFF, mirror);
  return MapStretch(dst, dst_rect, src, src_rect, level, level, level, mirror, keyed);
}

// The levels are clamped to 0..62: a larger one would address past the
// table's source map rows.
int32_t BltTint(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                const Rect* src_rect, int32_t red, int32_t green, int32_t blue, int32_t mirror,
                int32_t keyed) {
  // For each channel 31 means unchanged, 0 removes it and 62 drives any non-zero value to 31. Red
  // 31 with green and blue 0 keeps only the red part.
  return MapPlain(dst, x, y, src, src_rect, red, green, blue, mirror, keyed);
}

int32_t BltTintStretched(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                         const Rect* src_rect, int32_t red, int32_t green, int32_t blue,
                         int32_t mirror, int32_t keyed) {
  return MapStretch(dst, dst_rect, src, src_rect, red, green, blue, mirror, keyed);
}

namespace raster {
namespace {

// Cuts the span [lo, hi) at position p to [0, size) of the source surface;
// a mirrored image lands reversed, so a cut at one end of the source moves
// the other end of the destination.
bool ClipSourceAxis(int64_t size, bool mirrored, int64_t* p, int64_t* lo, int64_t* hi) {
  // With size 100, a span of -10..50 placed at 200 becomes 0..50 at 210. Mirrored, those ten
  // columns belong to the right end of the destination, so the position stays at 200.
  if (*lo < 0) {
    if (!mirrored) *p += -*lo;
    *lo = 0;
  }
  if (*hi > size) {
    if (mirrored) *p += *hi - size;
    *hi = size;
  }
  // Also turns down empty and reversed spans, and those wholly outside the source.
  return *lo < *hi;
}

// Cuts [a0, a1) to [low, high) and the paired span [b0, b1) in proportion
// (signed integer division on the sizes before the cut).
bool CutInProportion(int64_t low, int64_t high, bool mirrored, int64_t* a0, int64_t* a1,
                     int64_t* b0, int64_t* b1) {
  const int64_t aw = *a1 - *a0, bw = *b1 - *b0;
  // Rejects empty and reversed spans, which also rules out a division by zero below.
  if (aw <= 0 || bw <= 0) return false;
  if (*a0 < low) {
    // Source -10..30 onto destination 100..180 loses 10 * 80 / 40 = 20 destination pixels:
    // 120..180 is left, or 100..160 when mirrored.
    const int64_t cut = (low - *a0) * bw / aw;
    if (mirrored) {
      *b1 -= cut;
    } else {
      *b0 += cut;
    }
    *a0 = low;
  }
  if (*a1 > high) {
    const int64_t cut = bw * (*a1 - high) / aw;
    if (mirrored) {
      *b0 += cut;
    } else {
      *b1 -= cut;
    }
    *a1 = high;
  }
  // A tiny destination can be cut down to nothing while source pixels remain, so both spans are
  // checked.
  return *a0 < *a1 && *b0 < *b1;
}

bool Fits32(int64_t v) {
  return v >= INT32_MIN && v <= INT32_MAX;
}

// False means that neither surface is left locked by this call, which is why the begin functions
// can simply return. The same surface may be passed twice, since locks nest.
bool LockPair(DisplaySurface* dst, DisplaySurface* src, SurfaceDesc* dd, SurfaceDesc* sd) {
  if (LockSurface(dst, dd) != SURFACE_OK) return false;
  if (LockSurface(src, sd) != SURFACE_OK) {
    UnlockSurface(dst);
    return false;
  }
  return true;
}

}  // namespace

// Cuts the source to its own surface, then the blit to ScreenClipRect and the destination, and
// locks last. Every refusal comes before a lock is held, so EndPlain is due only after true. The
// clip rectangle applies to every destination, not only to the back buffer.
bool BeginPlain(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                const Rect* src_rect, int32_t mirror, PlainJob* job) {
  if (!dst || !src || !job) return false;
  const Rect whole = {0, 0, src->width, src->height};
  const Rect& r = src_rect ? *src_rect : whole;
  int64_t px = x, py = y;
  // Worked in 64 bits so that extreme rectangles and positions cannot overflow while they are
  // being cut.
  int64_t l = r.left, t = r.top, rr = r.right, b = r.bottom;
  if (!ClipSourceAxis(src->width, (mirror & DM_MIRROR_X) != 0, &px, &l, &rr)) return false;
  if (!ClipSourceAxis(src->height, (mirror & DM_MIRROR_Y) != 0, &py, &t, &b)) return false;
  if (!Fits32(px) || !Fits32(py)) return false;
  SurfaceDesc dd;
  // Clipping needs only the size, so the description is read without a lock; LockPair fills it
  // again with the pixel pointer.
  ReadSurfaceDesc(dst, &dd);
  int32_t cx = static_cast<int32_t>(px), cy = static_cast<int32_t>(py);
  Rect cr = {static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(rr),
             static_cast<int32_t>(b)};
  if (!ClipBlit(&dd, &ScreenClipRect, &cx, &cy, &cr, mirror)) return false;
  SurfaceDesc sd;
  if (!LockPair(dst, src, &dd, &sd)) return false;
  job->dst = dst;
  job->src = src;
  job->x = cx;
  job->y = cy;
  job->w = cr.right - cr.left;
  job->h = cr.bottom - cr.top;
  job->mirror_x = (mirror & DM_MIRROR_X) != 0;
  // The destination's layout decides for both surfaces; source pixels are taken to be in the same
  // one.
  job->is565 = DescIs565(dd);
  job->src_pitch = sd.pitch;
  job->src_row = reinterpret_cast<const uint8_t*>(sd.pixels) +
                 static_cast<intptr_t>(cr.top) * sd.pitch + static_cast<intptr_t>(cr.left) * 2;
  const bool mirror_y = (mirror & DM_MIRROR_Y) != 0;
  // A vertical mirror reads the source downwards and writes the destination upwards: y = 10 with 4
  // rows starts at row 13 and ends at row 10. The column offset stays at the left edge even for a
  // horizontal mirror, which the row loops handle.
  const int32_t first_row = mirror_y ? cy + job->h - 1 : cy;
  job->dst_row = reinterpret_cast<uint8_t*>(dd.pixels) +
                 static_cast<intptr_t>(first_row) * dd.pitch + static_cast<intptr_t>(cx) * 2;
  job->dst_step = mirror_y ? -dd.pitch : dd.pitch;
  return true;
}

// Call once for each successful BeginPlain; the locks are dropped in the reverse order of taking.
void EndPlain(PlainJob* job) {
  UnlockSurface(job->src);
  UnlockSurface(job->dst);
}

// The stretched counterpart of BeginPlain: a cut on one rectangle shortens the other in
// proportion, so the scale is kept up to rounding. As there, false leaves nothing locked.
bool BeginStretch(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                  const Rect* src_rect, int32_t mirror, StretchJob* job) {
  if (!dst || !src || !job) return false;
  const bool mx = (mirror & DM_MIRROR_X) != 0, my = (mirror & DM_MIRROR_Y) != 0;
  const Rect whole_dst = {0, 0, dst->width, dst->height};
  const Rect whole_src = {0, 0, src->width, src->height};
  const Rect& dr = dst_rect ? *dst_rect : whole_dst;
  const Rect& sr = src_rect ? *src_rect : whole_src;
  int64_t dl = dr.left, dt = dr.top, drr = dr.right, db = dr.bottom;
  int64_t sl = sr.left, st = sr.top, srr = sr.right, sb = sr.bottom;
  // The source is cut to its surface first, the destination in proportion.
  if (!CutInProportion(0, src->width, mx, &sl, &srr, &dl, &drr)) return false;
  if (!CutInProportion(0, src->height, my, &st, &sb, &dt, &db)) return false;
  // Checked before the narrowing below, which would wrap an out-of-range edge to a wrong position.
  if (!Fits32(dl) || !Fits32(dt) || !Fits32(drr) || !Fits32(db)) return false;
  SurfaceDesc dd;
  ReadSurfaceDesc(dst, &dd);
  Rect cd = {static_cast<int32_t>(dl), static_cast<int32_t>(dt), static_cast<int32_t>(drr),
             static_cast<int32_t>(db)};
  Rect cs = {static_cast<int32_t>(sl), static_cast<int32_t>(st), static_cast<int32_t>(srr),
             static_cast<int32_t>(sb)};
  if (!ClipStretchBlit(&dd, &ScreenClipRect, &cd, &cs, mirror)) return false;
  if (cd.right - cd.left > STRETCH_STEP_MAX) {
    // Wider than the step table: only its first columns are drawn.
    const Rect narrow = {cd.left, cd.top, cd.left + STRETCH_STEP_MAX, cd.bottom};
    // A second clip against the narrowed rectangle shortens the source as well; cutting only the
    // destination would squeeze the whole picture into fewer columns.
    if (!ClipStretchBlit(&dd, &narrow, &cd, &cs, mirror)) return false;
  }
  SurfaceDesc sd;
  if (!LockPair(dst, src, &dd, &sd)) return false;
  job->dst = dst;
  job->src = src;
  job->dw = cd.right - cd.left;
  job->dh = cd.bottom - cd.top;
  job->sw = cs.right - cs.left;
  job->sh = cs.bottom - cs.top;
  job->mirror_x = mx;
  job->is565 = DescIs565(dd);
  job->src_pitch = sd.pitch;
  job->src_row = reinterpret_cast<const uint8_t*>(sd.pixels) +
                 static_cast<intptr_t>(cs.top) * sd.pitch + static_cast<intptr_t>(cs.left) * 2;
  const int32_t first_row = my ? cd.bottom - 1 : cd.top;
  job->dst_row = reinterpret_cast<uint8_t*>(dd.pixels) +
                 static_cast<intptr_t>(first_row) * dd.pitch + static_cast<intptr_t>(cd.left) * 2;
  job->dst_step = my ? -dd.pitch : dd.pitch;
  // Built from the sizes left after all the cuts, so the steps match what is drawn. The width
  // limit above keeps the write inside the table.
  BuildStretchSteps(StretchStepTable, job->dw, job->sw);
  return true;
}

// Releases only the locks; the step table keeps its values until the next BeginStretch.
void EndStretch(StretchJob* job) {
  UnlockSurface(job->src);
  UnlockSurface(job->dst);
}

}  // namespace raster
