// The frame every software raster operation shares: clipping, locking, row
// walking with mirroring and the colour key, and stretch stepping. Used by
// raster.cpp and raster_mask.cpp only.
#pragma once

#include <cstdint>

#include "platform/raster/display.h"
#include "platform/raster/raster.h"

namespace raster {

// A plain blit after clipping, with both surfaces locked.
struct PlainJob {
  DisplaySurface* dst = nullptr;
  DisplaySurface* src = nullptr;
  uint8_t* dst_row = nullptr;        // destination row of source row 0, at column x
  int32_t dst_step = 0;              // bytes to the destination row of the next source row
  const uint8_t* src_row = nullptr;  // source rect's top-left pixel
  int32_t src_pitch = 0;
  int32_t x = 0, y = 0;  // clipped destination point
  int32_t w = 0, h = 0;  // clipped size
  bool mirror_x = false;
  bool is565 = true;
};

// Clips (source to its surface, destination to ScreenClipRect and the
// destination surface) and locks. False when nothing is to be drawn; then
// nothing is left locked.
bool BeginPlain(DisplaySurface* dst, int32_t x, int32_t y, DisplaySurface* src,
                const Rect* src_rect, int32_t mirror, PlainJob* job);
void EndPlain(PlainJob* job);

inline uint16_t* DstRow(const PlainJob& j, int32_t r) {
  return reinterpret_cast<uint16_t*>(j.dst_row + static_cast<intptr_t>(r) * j.dst_step);
}
inline const uint16_t* SrcRow(const PlainJob& j, int32_t r) {
  return reinterpret_cast<const uint16_t*>(j.src_row + static_cast<intptr_t>(r) * j.src_pitch);
}

template <bool Keyed, bool MirrorX, typename Op>
void PlainRowsT(const PlainJob& j, const Op& op) {
  const int32_t w = j.w;
  for (int32_t r = 0; r < j.h; ++r) {
    uint16_t* d = DstRow(j, r);
    const uint16_t* s = SrcRow(j, r);
    if constexpr (MirrorX) {
      uint16_t* dp = d + w - 1;
      for (int32_t k = 0; k < w; ++k, --dp) {
        const uint16_t sp = s[k];
        if (!Keyed || sp != 0) *dp = op(sp, *dp);
      }
    } else {
      for (int32_t k = 0; k < w; ++k) {
        const uint16_t sp = s[k];
        if (!Keyed || sp != 0) d[k] = op(sp, d[k]);
      }
    }
  }
}

// Runs op(source pixel, destination pixel) -> new destination pixel over
// every drawn pixel of the job.
template <typename Op>
void PlainRows(const PlainJob& j, bool keyed, const Op& op) {
  if (keyed) {
    j.mirror_x ? PlainRowsT<true, true>(j, op) : PlainRowsT<true, false>(j, op);
  } else {
    j.mirror_x ? PlainRowsT<false, true>(j, op) : PlainRowsT<false, false>(j, op);
  }
}

// A stretched blit after clipping, with both surfaces locked and the
// column steps in StretchStepTable.
struct StretchJob {
  DisplaySurface* dst = nullptr;
  DisplaySurface* src = nullptr;
  uint8_t* dst_row = nullptr;        // first destination row written, at its left column
  int32_t dst_step = 0;              // bytes to the next destination row written
  const uint8_t* src_row = nullptr;  // source rect's top-left pixel
  int32_t src_pitch = 0;
  int32_t dw = 0, dh = 0;  // clipped destination size
  int32_t sw = 0, sh = 0;  // clipped source size
  bool mirror_x = false;
  bool is565 = true;
};

// A null dst_rect stands for the whole destination. Builds the column steps
// only when something is left to draw.
bool BeginStretch(DisplaySurface* dst, const Rect* dst_rect, DisplaySurface* src,
                  const Rect* src_rect, int32_t mirror, StretchJob* job);
void EndStretch(StretchJob* job);

// Walks the destination rows in writing order, giving each its source row.
template <typename RowFn>
void StretchWalk(const StretchJob& j, const RowFn& row_fn) {
  uint32_t e = static_cast<uint32_t>(j.dh);
  int32_t sr = 0;
  const uint32_t sh = static_cast<uint32_t>(j.sh);
  for (int32_t r = 0; r < j.dh; ++r) {
    uint16_t* d = reinterpret_cast<uint16_t*>(j.dst_row + static_cast<intptr_t>(r) * j.dst_step);
    const uint16_t* s =
        reinterpret_cast<const uint16_t*>(j.src_row + static_cast<intptr_t>(sr) * j.src_pitch);
    row_fn(r, d, s);
    while (e < sh) {
      e += static_cast<uint32_t>(j.dh);
      ++sr;
    }
    e -= sh;
  }
}

template <bool Keyed, bool MirrorX, typename Op>
void StretchRowsT(const StretchJob& j, const Op& op) {
  const int32_t w = j.dw;
  const int32_t* steps = StretchStepTable;
  StretchWalk(j, [&](int32_t, uint16_t* d, const uint16_t* s) {
    uint16_t* dp = MirrorX ? d + w - 1 : d;
    for (int32_t c = 0; c < w; ++c) {
      const uint16_t sp = *s;
      if (!Keyed || sp != 0) *dp = op(sp, *dp);
      s += steps[c];
      if constexpr (MirrorX) {
        --dp;
      } else {
        ++dp;
      }
    }
  });
}

template <typename Op>
void StretchRows(const StretchJob& j, bool keyed, const Op& op) {
  if (keyed) {
    j.mirror_x ? StretchRowsT<true, true>(j, op) : StretchRowsT<true, false>(j, op);
  } else {
    j.mirror_x ? StretchRowsT<false, true>(j, op) : StretchRowsT<false, false>(j, op);
  }
}

// The source pixel as it is.
struct CopyOp {
  uint16_t operator()(uint16_t s, uint16_t) const { return s; }
};

}  // namespace raster
