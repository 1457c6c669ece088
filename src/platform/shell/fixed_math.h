// Fixed-point trigonometry over whole degrees, direction and sector helpers,
// squared distance, an integer square root and the millisecond interval
// timer. Angles: 0 along +x, 90 along +y (down the screen).
#pragma once

#include <cstdint>

// Quarter-wave sine: entry i = 65536 x sin(i degrees), truncated, capped at 65535.
extern const uint16_t SinTable[91];

struct IntervalTimer {
  int32_t active;
  uint32_t duration_ms;
  uint32_t start_ms;
};

// The shift of the fixed-point scale (16 at start), kept to 0-30.
void SetFixedPointShift(int32_t shift);

// Any angle in degrees brought into 0..359.
inline int32_t Wrap360(int64_t degrees) {
  const int64_t d = degrees % 360;
  return static_cast<int32_t>(d < 0 ? d + 360 : d);
}

// Table sine and cosine, -65535..65535; any angle is first brought into 0..359.
int32_t SinDeg(int32_t degrees);
int32_t CosDeg(int32_t degrees);
// Minus the sine and the cosine at the fixed-point scale; the quarter points
// give exactly +-(1 << the fixed-point shift).
int32_t NegSinFixed(int32_t degrees);
int32_t CosFixed(int32_t degrees);

// Whole degrees 0..359 of the direction from point 1 to point 2.
int32_t AngleBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Sector index of a direction: sector 0 is centred on 90 degrees, sectors of
// `width` degrees follow in increasing angle.
int32_t AngleToSector(int32_t degrees, int32_t width);
int32_t DirectionBetween(int32_t width, int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// The offset of (x, y) from the centre rotated by `degrees`, before the shift.
void RotateOffset(int32_t out[2], int32_t x, int32_t y, int32_t degrees, int32_t cx, int32_t cy);
void RotatePoint(int32_t* out_x, int32_t* out_y, int32_t cx, int32_t cy, int32_t x, int32_t y,
                 int32_t degrees);

int32_t DistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The square root rounded up, and 1 for any n of 1 or less.
int32_t IntSqrt(int32_t n);

void StartIntervalTimer(IntervalTimer* timer, uint32_t duration_ms);
// Elapsed share of the duration scaled to `max`: 0 when stopped, `max` at
// once for a zero duration; with `clamp` never above `max`.
int32_t GetTimerProgress(const IntervalTimer* timer, int32_t max, int32_t clamp);
