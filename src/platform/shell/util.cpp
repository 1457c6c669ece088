/*
 * Printf-style text is built by FormatV and then goes to the trace, to a message box or into a
 * path; the rest is small rectangle, timing and stepping arithmetic. RememberWorkingDirectory has
 * to run before MakePath, which otherwise puts an empty folder in front. The write-failure flag
 * and the counters inside MeasureFps persist between calls.
 */
#include "platform/shell/util.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "host/clock.h"
#include "host/files.h"
#include "host/message_box.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"

std::string WorkingDirectory;

std::string FormatV(size_t limit, const char* format, va_list args) {
  va_list copy;
  // Measuring the length uses up an argument list, so it works on a copy and leaves args for the
  // real formatting below.
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return std::string();
  std::vector<char> buffer(static_cast<size_t>(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format, args);
  std::string text(buffer.data(), static_cast<size_t>(n));
  if (limit != 0 && text.size() > limit) text.resize(limit);
  return text;
}

void DebugTrace(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatV(1023, format, args);
  va_end(args);
  host::WriteTrace(text);
}

int32_t NoticeBox(const char* format, ...) {
  // This return comes before the draw, so the random sequence advances only when a box is shown.
  if (!DebugModeFlag) return 1;
  // "(´･ω･`)", "(`･ω･´)" and "y=ｰ( ﾟдﾟ)･∵.　" in Shift-JIS.
  static const char* const kFaceText[3] = {
      "(\x81L\xa5\x83\xd6\xa5`)",
      "(`\xa5\x83\xd6\xa5\x81L)",
      "y=\xb0( \xdf\x84t\xdf)\xa5\x81\xe6.\x81@",
  };
  const char* face = kFaceText[GameRand() % 3];
  va_list args;
  va_start(args, format);
  std::string text = FormatV(259, format, args);
  va_end(args);
  host::ShowMessageBox(std::string(face) + text, "\x93`\x92\x42\x8e\x96\x8d\x80" /* 伝達事項 */);
  return 1;
}

namespace {

bool g_write_failure_shown = false;

}  // namespace

void ReportWriteFailure(const std::string& game_path, int error) {
  const std::string reason = error != 0 ? host::FileErrorText(error) : std::string();
  // "%sを書き込めませんでした。"
  const std::string text = game_path +
                           "\x82\xf0\x8f\x91\x82\xab\x8d\x9e\x82\xdf\x82\xdc\x82\xb9\x82\xf1"
                           "\x82\xc5\x82\xb5\x82\xbd\x81\x42";
  // Traced before the flag is tested, so repeated failures still reach the trace.
  DebugTrace("%s %s", text.c_str(), reason.c_str());
  // Later failures of the run (a folder that stays read-only) are not shown
  // again: a box each time the settings are saved would stop the game.
  if (g_write_failure_shown) return;
  // Set before the box opens, so a failure reported while it is up would not open another.
  g_write_failure_shown = true;
  host::ShowMessageBox(reason.empty() ? text : text + "\n" + reason,
                       "\x83G\x83\x89\x81[" /* エラー */);
}

void ResetWriteFailureReport() {
  g_write_failure_shown = false;
}

int32_t RememberWorkingDirectory() {
  WorkingDirectory = host::GameFolder();
  if (WorkingDirectory.size() > 3) WorkingDirectory += "\\";
  return 1;
}

std::string MakePath(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string path = FormatV(0, format, args);
  va_end(args);
  if (path.size() >= 2 && path[1] == ':') return path;
  return WorkingDirectory + path;
}

uint32_t MeasureFps() {
  static bool started = false;
  static uint32_t since = 0;
  static uint32_t count = 0;
  static uint32_t result = 0;
  uint32_t now = host::ClockNowMs();
  if (!started) {
    started = true;
    since = now;
  }
  ++count;
  // Unsigned subtraction keeps the difference right when the millisecond clock wraps past 32 bits.
  uint32_t elapsed = now - since;
  if (elapsed > 1000) {
    // Dividing by the real elapsed time corrects for a window longer than a second: 63 calls in
    // 1050 ms give 60. Until the next window closes, callers get this same result.
    result = count * 1000u / elapsed;
    since = now;
    count = 0;
  }
  return result;
}

int32_t RectSet(Rect* rect, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  *rect = Rect{left, top, right, bottom};
  return 1;
}

int32_t RectCopy(Rect* destination, const Rect* source) {
  *destination = *source;
  return 1;
}

int32_t RectOffset(Rect* rect, int32_t dx, int32_t dy) {
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return 1;
}

int32_t RectIntersect(Rect* out, const Rect* a, const Rect* b) {
  int32_t left = a->left > b->left ? a->left : b->left;
  int32_t top = a->top > b->top ? a->top : b->top;
  int32_t right = a->right < b->right ? a->right : b->right;
  int32_t bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
  // Rectangles that only touch do not overlap: a right edge of 10 against a left edge of 10 leaves
  // a width of 0. PointInRect differs, counting x = 10 as inside both.
  if (right - left <= 0 || bottom - top <= 0) return 0;
  *out = Rect{left, top, right, bottom};
  return 1;
}

int32_t PointInRect(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t x,
                    int32_t y) {
  return left <= x && x <= right && top <= y && y <= bottom ? 1 : 0;
}

Point* PointSet(Point* pair, int32_t x, int32_t y) {
  pair->x = x;
  pair->y = y;
  return pair;
}

int32_t StepToward(int32_t fixed_8_8, int32_t* out, int32_t* accumulator, int32_t target,
                   int32_t step) {
  *accumulator += step;
  // With the flag set, the low 8 bits are the fraction: an accumulator of 640 gives 2.
  int32_t value = fixed_8_8 ? (*accumulator >> 8) : *accumulator;
  *out = value;
  // With step 3, target 10 and value 12, out gets 10 but 12 is returned, which lets the caller see
  // the overshoot. A step of 0 is never clamped.
  if (step > 0 && value > target) *out = target;
  if (step < 0 && value < target) *out = target;
  return value;
}
