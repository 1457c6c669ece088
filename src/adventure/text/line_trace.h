// A thin line drawn along a polyline as if a bright point travelled along
// it: revealed from the first point to the last with an eased front, each
// newly reached pixel white and fading to the line's colour, and erased the
// same way on close. Borders of message windows and many panels.
//
// Owners that pass themselves (word 24) kill their traces in their own
// Destroy at the latest: the trace reads the owner's position every draw.
// A part of the ranking screen names the screen in its `resource`; its
// traces leave the screen's top 40 rows alone.
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"

struct TracePoint {
  int32_t x, y;
  int32_t countdown;  // -1 not lit, 0 line colour, 1..tail fading from white
};

// A trace stops taking points here (a 640 x 480 outline needs 2,240).
constexpr int32_t TRACE_POINTS_MAX = 1 << 16;

enum LineTraceParamWord : int32_t {
  LINE_TRACE_PARAM_STEPS = 8,
  LINE_TRACE_PARAM_TAIL = 9,
  LINE_TRACE_PARAM_RED = 10,
  LINE_TRACE_PARAM_GREEN = 11,
  LINE_TRACE_PARAM_BLUE = 12,
  LINE_TRACE_PARAM_POINTS = 22,
  LINE_TRACE_PARAM_OWNER = 24,
};

class LineTrace : public ScreenObject {
 public:
  // Words 8 reveal steps, 9 tail length, 10-12 red, green, blue, 22 the
  // polyline (int32 x, y pairs ending with an x of -1), 24 the owner.
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Close() override;

  // The points of a polyline as the trace stores them.
  static void Rasterise(const int32_t* polyline, std::vector<TracePoint>* out);

  const std::vector<TracePoint>& Points() const { return points_; }
  const std::vector<uint16_t>& Ramp() const { return ramp_; }
  int32_t Front() const;

  ScreenObject* owner = nullptr;
  int32_t total = 0;
  int32_t tail = 0;

 private:
  std::vector<TracePoint> points_;
  std::vector<uint16_t> ramp_;
};

// A new, unregistered trace for AddScreenObject.
LineTrace* NewLineTrace();

// Registers a trace without an owner along `polyline` (x, y pairs ending
// with an x of -1; read only during the call). Null without a manager.
LineTrace* AddLineTrace(const int32_t* polyline, int32_t steps, int32_t tail, int32_t r, int32_t g,
                        int32_t b);
