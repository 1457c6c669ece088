/*
 * Precomputes channel blends so that drawing code can look up a result instead of calculating it.
 */
#include "platform/raster.h"

uint8_t BlendTable[BLEND_TABLE_ROWS * 1024];

namespace {

// floor(a / 32) for negative a as well.
inline int32_t FloorDiv32(int32_t a) {
  return a >= 0 ? a / 32 : -((-a + 31) / 32);
}

}  // namespace

void BuildBlendTables() {
  for (int32_t level = 0; level < BLEND_TABLE_ROWS; ++level) {
    for (int32_t d = 0; d < 32; ++d) {
      for (int32_t s = 0; s < 32; ++s) {
        int32_t v;
        if (level == 0) {
          v = s >= 1 ? d : 0;
        } else if (level <= 30) {
          // Rounds downward: d 10, s 3, level 16 gives 10 + floor(-112 / 32) = 6, where plain
          // division would give 7.
          v = d + FloorDiv32((s - d) * level);
          // A non-zero source never blends to 0.
          if (s >= 1 && v == 0) v = 1;
        } else if (level == 31) {
          v = s;
        } else {
          v = d + (level - 32) * s / 32;
          if (v > 31) v = 31;
        }
        BlendTable[level * 1024 + d * 32 + s] = static_cast<uint8_t>(v);
      }
    }
  }
}
