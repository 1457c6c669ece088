// Small shared helpers of the application shell: developer traces, debug
// notices, failed writes, paths under the game folder, the frame-rate counter, rectangles
// and eased steps.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

struct Rect {
  int32_t left, top, right, bottom;
};

struct Point {
  int32_t x, y;
};

// Formats printf-style (at most 1,023 bytes) and writes one trace line.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// In debug mode only: shows the formatted text after one of three faces in a
// box captioned "伝達事項". Draws one number of the game's random generator.
// The formatted part is cut at 259 bytes. Always returns 1.
int32_t NoticeBox(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A save or settings file that could not be written. The first failure of a
// run shows the player which file and why (`error` from the host's write, 0
// when there is no reason to give) in a box; every failure is traced.
void ReportWriteFailure(const std::string& game_path, int error);
// A new run: the next failure shows its box again.
void ResetWriteFailureReport();

// The working directory remembered at start, with a trailing backslash
// unless it is a drive root of 3 characters or fewer.
extern std::string WorkingDirectory;
int32_t RememberWorkingDirectory();

// Formats a path; unless its second character is ':' the working directory
// is put in front. Returns its own string (no shared buffer, no length cap).
std::string MakePath(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Frames per second over the last full second (0 until one has passed).
uint32_t MeasureFps();

int32_t RectSet(Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom);
int32_t RectCopy(Rect* destination, const Rect* source);
int32_t RectOffset(Rect* rect, int32_t dx, int32_t dy);
// 1 and the overlap in `out`; 0 (out unchanged) when they do not overlap.
int32_t RectIntersect(Rect* out, const Rect* a, const Rect* b);
// Edges included.
int32_t PointInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x, int32_t y);
Point* PointSet(Point* pair, int32_t x, int32_t y);

// accumulator += step; the value is the accumulator (>> 8 with the 8.8
// flag), clamped into `out` at the target in the step's direction. Returns
// the unclamped value; the accumulator is never clamped.
int32_t StepToward(int32_t fixed_8_8, int32_t* out, int32_t* accumulator, int32_t target,
                   int32_t step);

// printf into a std::string, bounded by `limit` bytes (0 = no limit).
std::string FormatV(size_t limit, const char* format, va_list args);

// A wide value held to the 32-bit range (sums and products of values from
// files and scripts that must not wrap).
inline int32_t SatInt32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// a mod m in 0..m-1 for any a (negative a included); 0 when m is 0 or less.
inline int32_t FloorMod(int32_t a, int32_t m) {
  if (m <= 0) return 0;
  const int32_t r = a % m;
  return r < 0 ? r + m : r;
}
