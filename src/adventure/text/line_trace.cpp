/*
 * Turns a polyline into a list of pixels and lights them one after another, so that the line seems
 * to be drawn by a bright moving tip. Create rasterises the points and builds the colour ramp;
 * Update asks Front how far along the list the tip has come and counts the reached pixels down;
 * Draw looks each countdown up in the ramp. Close restarts the same eased count, and this time the
 * front puts pixels out until the trace kills itself.
 */
#include "adventure/text/line_trace.h"

#include <algorithm>
#include <cstdlib>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "platform/raster/display.h"

LineTrace* NewLineTrace() {
  return new LineTrace();
}

LineTrace* AddLineTrace(const int32_t* polyline, int32_t steps, int32_t tail, int32_t r, int32_t g,
                        int32_t b) {
  ScreenObjectParams p{};
  p.words[LINE_TRACE_PARAM_STEPS] = steps;
  p.words[LINE_TRACE_PARAM_TAIL] = tail;
  p.words[LINE_TRACE_PARAM_RED] = r;
  p.words[LINE_TRACE_PARAM_GREEN] = g;
  p.words[LINE_TRACE_PARAM_BLUE] = b;
  p.SetPointer(LINE_TRACE_PARAM_POINTS, polyline);
  return static_cast<LineTrace*>(AddScreenObject(NewLineTrace(), &p));
}

namespace {

// The longer axis sets the number of pixels, one more than its length, so equal end points give
// one pixel. The segments of a polyline share `out`, so the limit holds for the whole trace.
void Segment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, std::vector<TracePoint>* out) {
  const int64_t ax = std::llabs(static_cast<int64_t>(x1) - x0);
  const int64_t ay = std::llabs(static_cast<int64_t>(y1) - y0);
  const int32_t sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
  const int32_t sy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
  int64_t x = x0, y = y0, err = 0;
  auto room = [out] { return out->size() < static_cast<size_t>(TRACE_POINTS_MAX); };
  auto put = [out](int64_t px, int64_t py) {
    out->push_back({static_cast<int32_t>(px), static_cast<int32_t>(py), -1});
  };
  if (ax >= ay) {
    // x steps every pixel; the pixel is stored before the step.
    const int64_t threshold = (ax + 1) / 2;
    // From (0,0) to (4,2) the threshold is 2 and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
    for (int64_t i = 0; i <= ax && room(); ++i) {
      put(x, y);
      x += sx;
      err += ay;
      if (err >= threshold) {
        y += sy;
        err -= ax;
      }
    }
  } else {
    // y steps every pixel; the error grows before the pixel is stored.
    const int64_t threshold = (ay + 1) / 2;
    for (int64_t i = 0; i <= ay && room(); ++i) {
      err += ax;
      if (err >= threshold) {
        x += sx;
        err -= ay;
      }
      put(x, y);
      y += sy;
    }
  }
}

}  // namespace

void LineTrace::Rasterise(const int32_t* polyline, std::vector<TracePoint>* out) {
  out->clear();
  if (!polyline) return;
  // p[0] is tested first, so a list holding just the end mark is not read past it. A lone point
  // gives no pixels.
  for (const int32_t* p = polyline; p[0] != -1 && p[2] != -1; p += 2) {
    Segment(p[0], p[1], p[2], p[3], out);
  }
}

void LineTrace::Create(const ScreenObjectParams* p) {
  // No steps would divide by a total of 0: the front then jumps at once.
  const int32_t s = std::max(p->Word(LINE_TRACE_PARAM_STEPS), 1);
  tail = std::max(p->Word(LINE_TRACE_PARAM_TAIL), 0);
  const int32_t rgb[3] = {std::clamp(p->Word(LINE_TRACE_PARAM_RED), 0, 255),
                          std::clamp(p->Word(LINE_TRACE_PARAM_GREEN), 0, 255),
                          std::clamp(p->Word(LINE_TRACE_PARAM_BLUE), 0, 255)};
  owner = p->Pointer<ScreenObject>(LINE_TRACE_PARAM_OWNER);
  Rasterise(p->Pointer<const int32_t>(LINE_TRACE_PARAM_POINTS), &points_);
  value = s;
  step = s;
  // The sum of the steps s, s - 1 ... 1 that Update adds to counter. 8 steps give 36: the front
  // stands at 8/36 of the pixels after one update and at 15/36 after two.
  total = s * (s + 1) / 2;
  counter = 0;
  state = 0;
  // Entry k: base + (255 - base) x k(k + 1)/2 / (t(t + 1)/2), white at t.
  const int64_t b = static_cast<int64_t>(tail) * (tail + 1) / 2;
  ramp_.assign(static_cast<size_t>(tail) + 1, 0);
  for (int32_t k = 0; k <= tail; ++k) {
    const int64_t c = static_cast<int64_t>(k) * (k + 1) / 2;
    int32_t ch[3];
    for (int32_t i = 0; i < 3; ++i) {
      // With tail 8 and red 24, b is 36: entry 4 is 24 + 231 * 10 / 36 = 88 and entry 8 is 255.
      // Tail 0 has one entry, the plain colour, and must skip the division.
      ch[i] = b > 0 ? static_cast<int32_t>(rgb[i] + (255 - rgb[i]) * c / b) : rgb[i];
    }
    ramp_[k] = PackScreenColor(ch[0], ch[1], ch[2]);
  }
}

int32_t LineTrace::Front() const {
  const int64_t n = static_cast<int64_t>(points_.size());
  if (total <= 0) return static_cast<int32_t>(n);
  return static_cast<int32_t>(std::min<int64_t>(n, static_cast<int64_t>(counter) * n / total));
}

void LineTrace::Update() {
  // Taken before counter moves, so the first update lights nothing and the last pixels light in
  // state 1.
  const int32_t front = Front();
  if (state == 0 || state == 1) {
    for (int32_t i = 0; i < front; ++i) {
      int32_t& cd = points_[i].countdown;
      if (cd > 0) {
        --cd;
      } else if (cd == -1) {
        cd = tail;
      }
    }
    if (state == 0) {
      counter += step;
      const bool last = step <= 1;
      --step;
      if (last) state = 1;
    }
  } else if (state == 2) {
    for (int32_t i = 0; i < front; ++i) {
      // A pixel at rest goes from 0 to -1 at once, one still fading takes longer, and -1 is not
      // lit again.
      if (points_[i].countdown >= 0) --points_[i].countdown;
    }
    counter += step;
    const bool last = step <= 1;
    --step;
    if (last) Kill();
  }
}

void LineTrace::Close() {
  state = 2;
  counter = 0;
  // value still holds the step count from Create, so erasing takes as many steps as the reveal.
  step = value;
  total = value * (value + 1) / 2;
}

void LineTrace::Draw() {
  if (!gBackBuffer || points_.empty() || !gBackBuffer->Lock()) return;
  int32_t ox = 0, oy = 0, top = 0;
  if (owner) {
    ox = owner->x;
    oy = owner->y;
    // The ranking screen's parts keep the screen in their resource; its
    // title rows stay clear.
    const ScreenObject* ranking = gCurrentScreens.ranking_screen;
    if (ranking && (owner == ranking || owner->resource == ranking)) top = 40;
  }
  uint16_t* pixels = gBackBuffer->pixels();
  const int32_t pitch = gBackBuffer->pitch();
  const int32_t w = std::min(gBackBuffer->Width(), 640), h = std::min(gBackBuffer->Height(), 480);
  for (const TracePoint& p : points_) {
    if (p.countdown < 0) continue;
    const int32_t px = p.x + ox, py = p.y + oy;
    if (px < 0 || px >= w || py < top || py >= h) continue;
    pixels[static_cast<size_t>(py) * pitch + px] = ramp_[std::min(p.countdown, tail)];
  }
  gBackBuffer->Unlock();
}
