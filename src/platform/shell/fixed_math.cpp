#include "platform/shell/fixed_math.h"

#include <cmath>
#include <cstdlib>

#include "host/clock.h"

// Made with pi = 3.1415927 in double precision; that value of pi is what
// makes entry 30 exactly 32768 (the true pi gives 32767).
const uint16_t SinTable[91] = {
    0,     1143,  2287,  3429,  4571,  5711,  6850,  7986,  9120,  10252, 11380, 12504, 13625,
    14742, 15854, 16961, 18064, 19160, 20251, 21336, 22414, 23486, 24550, 25606, 26655, 27696,
    28729, 29752, 30767, 31772, 32768, 33753, 34728, 35693, 36647, 37589, 38521, 39440, 40347,
    41243, 42125, 42995, 43852, 44695, 45525, 46340, 47142, 47929, 48702, 49460, 50203, 50931,
    51643, 52339, 53019, 53683, 54331, 54963, 55577, 56175, 56755, 57319, 57864, 58393, 58903,
    59395, 59870, 60326, 60763, 61183, 61583, 61965, 62328, 62672, 62997, 63302, 63589, 63856,
    64103, 64331, 64540, 64729, 64898, 65047, 65176, 65286, 65376, 65446, 65496, 65526, 65535,
};

namespace {

int32_t FixedPointShift = 16;

// a modulo m into 0..m-1 for any a, without overflow.
int32_t Wrap(int64_t a, int32_t m) {
  int64_t r = a % m;
  return static_cast<int32_t>(r < 0 ? r + m : r);
}

int32_t FixedOne() {
  return int32_t{1} << FixedPointShift;
}

// Folds a negative angle up into 0..359 and leaves others alone.
int64_t RaiseNegative(int64_t v) {
  return v < 0 ? Wrap(v, 360) : v;
}

}  // namespace

void SetFixedPointShift(int32_t shift) {
  // The forms shift a 32-bit one; wider shifts have no meaning.
  if (shift < 0) shift = 0;
  if (shift > 30) shift = 30;
  FixedPointShift = shift;
}

int32_t SinDeg(int32_t degrees) {
  int32_t r = Wrap(degrees, 360);
  if (r <= 90) return SinTable[r];
  if (r <= 180) return SinTable[180 - r];
  if (r <= 270) return -SinTable[r - 180];
  return -SinTable[360 - r];
}

int32_t CosDeg(int32_t degrees) {
  int32_t r = Wrap(degrees, 360);
  if (r <= 90) return SinTable[90 - r];
  if (r <= 180) return -SinTable[r - 90];
  if (r <= 270) return -SinTable[270 - r];
  return SinTable[r - 270];
}

int32_t NegSinFixed(int32_t degrees) {
  int32_t a = Wrap(degrees, 360);
  if (a == 90) return -FixedOne();
  if (a == 270) return FixedOne();
  if (a <= 180) return -SinTable[90 - std::abs(a - 90)];
  return SinTable[90 - std::abs(a - 270)];
}

int32_t CosFixed(int32_t degrees) {
  // Brought into -90..269.
  int32_t a = Wrap(int64_t{degrees} + 90, 360) - 90;
  if (a == 0) return FixedOne();
  if (a == 180) return -FixedOne();
  if (a <= 90) return SinTable[90 - std::abs(a)];
  return -SinTable[90 - std::abs(a - 180)];
}

int32_t AngleBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Replays depend on this value: one formula in double, no fused or
  // reordered arithmetic. The differences are exact in double.
  double dy = static_cast<double>(int64_t{y2} - y1);
  double dx = static_cast<double>(int64_t{x2} - x1);
  double t = std::atan2(dy, dx);
  auto d = static_cast<int32_t>(t * 57.297469361769856);
  return Wrap(d, 360);
}

int32_t AngleToSector(int32_t degrees, int32_t width) {
  if (width == 0) return 0;
  // No reduction above 359: the caller's angle is already in range.
  int64_t v = RaiseNegative(int64_t{degrees} + (width >> 1) - 90);
  return static_cast<int32_t>(v / width);
}

int32_t DirectionBetween(int32_t width, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (width == 0) return 0;
  int32_t v = Wrap(int64_t{AngleBetween(x1, y1, x2, y2)} + (width >> 1) - 90, 360);
  return v / width;
}

void RotateOffset(int32_t out[2], int32_t x, int32_t y, int32_t degrees, int32_t cx, int32_t cy) {
  // Products wrap to 32 bits as the stored results always did; outside the
  // domain the value is meaningless but defined.
  int64_t dx = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(cx));
  int64_t dy = static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(cy));
  int64_t c = CosFixed(degrees);
  int64_t s = NegSinFixed(degrees);
  out[0] = static_cast<int32_t>(static_cast<uint64_t>(c * dx - s * dy));
  out[1] = static_cast<int32_t>(static_cast<uint64_t>(c * dy + s * dx));
}

void RotatePoint(int32_t* out_x, int32_t* out_y, int32_t cx, int32_t cy, int32_t x, int32_t y,
                 int32_t degrees) {
  int32_t pair[2];
  RotateOffset(pair, x, y, degrees, cx, cy);
  *out_x = static_cast<int32_t>(static_cast<uint32_t>(cx) +
                                static_cast<uint32_t>(pair[0] >> FixedPointShift));
  *out_y = static_cast<int32_t>(static_cast<uint32_t>(cy) +
                                static_cast<uint32_t>(pair[1] >> FixedPointShift));
}

int32_t DistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int64_t dx = int64_t{x1} - x2;
  int64_t dy = int64_t{y1} - y2;
  return static_cast<int32_t>(static_cast<uint64_t>(dx * dx + dy * dy));
}

int32_t IntSqrt(int32_t n) {
  if (n <= 1) return 1;
  // Squares in 64 bits: every int32 has its answer (at most 46341).
  auto b = static_cast<int64_t>(std::sqrt(static_cast<double>(n)));
  while (b * b < n) ++b;
  while (b > 1 && (b - 1) * (b - 1) >= n) --b;
  return static_cast<int32_t>(b);
}

void StartIntervalTimer(IntervalTimer* timer, uint32_t duration_ms) {
  timer->active = 1;
  timer->duration_ms = duration_ms;
  timer->start_ms = host::ClockNowMs();
}

int32_t GetTimerProgress(const IntervalTimer* timer, int32_t max, int32_t clamp) {
  if (!timer->active) return 0;
  if (timer->duration_ms == 0) return max;
  uint32_t elapsed = host::ClockNowMs() - timer->start_ms;
  // In 64 bits, so a long wait neither wraps back to a small value nor turns
  // negative and slips past the clamp.
  int64_t p = int64_t{elapsed} * max / int64_t{timer->duration_ms};
  if (clamp && p >= max) return max;
  if (p > INT32_MAX) return INT32_MAX;
  if (p < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(p);
}
