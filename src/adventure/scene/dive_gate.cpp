/*
 * Runs the gate on a few counters: Update moves counter, step and state, and Draw derives rows,
 * levels and scale from them. Two LineTrace objects show the lines at first; from the parting on,
 * Draw paints them itself. Update does nothing in GATE_OPEN, so the gate stays until Close starts
 * the last phase, which ends in Kill.
 */
#include "adventure/scene/dive_gate.h"

#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/transition.h"
#include "adventure/text/line_trace.h"
#include "platform/raster/display.h"

namespace {

constexpr int32_t kRed = 29, kGreen = 255, kBlue = 72;
constexpr int32_t kSteps = 8;
// 8 + 7 + ... + 1 = 36, the value counter reaches once step has run down from 8.
constexpr int32_t kTotal = kSteps * (kSteps + 1) / 2;

LineTrace* NewTrace(int32_t x0, int32_t y, int32_t x1) {
  // The points live on the stack, so the pointer stored in p is good only until this function
  // returns.
  const int32_t line[] = {x0, y, x1, y, -1, -1};
  ScreenObjectParams p{};
  p.words[LINE_TRACE_PARAM_STEPS] = kSteps;
  p.words[LINE_TRACE_PARAM_TAIL] = 8;  // tail length
  p.words[LINE_TRACE_PARAM_RED] = kRed;
  p.words[LINE_TRACE_PARAM_GREEN] = kGreen;
  p.words[LINE_TRACE_PARAM_BLUE] = kBlue;
  p.SetPointer(LINE_TRACE_PARAM_POINTS, line);
  LineTrace* trace = NewLineTrace();
  return static_cast<LineTrace*>(AddScreenObject(trace, &p));
}

void Line(int32_t row, uint16_t colour, int32_t level) {
  gBackBuffer->HLine(0, TRANSITION_WIDTH, row, colour, BLEND_ADD, level);
}

}  // namespace

void DiveGate::Create(const ScreenObjectParams*) {
  // It keeps the default layer 8: on the transition layer it would stop the
  // updates of layers 0-5 while it outlives the dive, and would no longer be
  // drawn once the dive has given up the effect slot.
  colour = PackScreenColor(kRed, kGreen, kBlue);
  traces[0] = NewTrace(0, 238, 640);
  traces[1] = NewTrace(640, 241, 0);
  mark = GetEffectAni("Dive.ani", 1);
  sound = GetEffectSound("Database02.wav");
  state = GATE_TRACING;
  counter = 0;
}

void DiveGate::Destroy() {
  ReleaseEffectAni(&mark);
  ReleaseEffectSound(&sound);
}

void DiveGate::KillTraces() {
  for (LineTrace*& trace : traces) {
    if (trace) trace->Kill();
    // Cleared so that Kill, coming after the flash has ended, does not kill a trace twice.
    trace = nullptr;
  }
}

void DiveGate::Kill() {
  KillTraces();
  dead = 1;
}

void DiveGate::Close() {
  state = GATE_CLOSING;
  counter = 0;
  step = kSteps;
  total = kTotal;
}

void DiveGate::Update() {
  switch (state) {
    case GATE_TRACING: {
      const bool last = counter >= 7;
      ++counter;
      if (last) {
        counter = 256;
        state = GATE_FLASH;
      }
      break;
    }
    case GATE_FLASH: {
      const bool last = counter <= 32;
      counter -= 32;
      if (last) {
        step = kSteps;
        total = kTotal;
        state = GATE_PARTING;
        // Counter is 0 now, so Draw puts its own lines on rows 238 and 241, where the traces ran.
        KillTraces();
      }
      break;
    }
    case GATE_PARTING:
    case GATE_CLOSING: {
      const bool last = step <= 1;
      // Counter goes 8, 15, 21, 26, 30, 33, 35, 36: quick at first, then slowing.
      counter += step;
      --step;
      if (!last) break;
      if (state == GATE_CLOSING) {
        Kill();
      } else {
        counter = 256;
        state = GATE_BURST;
        PlayEffectSound(sound);
      }
      break;
    }
    case GATE_BURST: {
      const bool last = counter <= 32;
      counter -= 32;
      if (last) state = GATE_OPEN;
      break;
    }
    default:
      break;
  }
}

void DiveGate::Draw() {
  if (!gBackBuffer) return;
  const uint16_t white = WhiteColour();
  // How far the lines have parted, 0..16 rows.
  const int32_t spread = total > 0 ? counter * 16 / total : 0;
  switch (state) {
    case GATE_FLASH:
      gBackBuffer->FillRect(0, 239, TRANSITION_WIDTH, 241, white, BLEND_ADD, counter);
      break;
    case GATE_PARTING:
      Line(238 - spread, colour, 256);
      Line(241 + spread, colour, 256);
      break;
    case GATE_BURST:
    case GATE_OPEN:
      Line(222, colour, 256);
      Line(257, colour, 256);
      if (mark) mark->Draw(gBackBuffer, 320, 240, 1, 1, BLEND_ADD, 256);
      if (state == GATE_BURST) {
        gBackBuffer->FillRect(0, 223, TRANSITION_WIDTH, 257, white, BLEND_ADD, counter);
      }
      break;
    case GATE_CLOSING: {
      // At counter 15, u is 106: the lines and the mark are drawn at level 150, the mark at scale
      // 362, where 256 is its own size.
      const int32_t u = total > 0 ? counter * 256 / total : 256;
      Line(222 - spread, colour, 256 - u);
      Line(257 + spread, colour, 256 - u);
      if (mark) mark->DrawScaled(gBackBuffer, 320, 240, 256 + u, 256 + u, 1, 1, BLEND_ADD, 256 - u);
      break;
    }
    default:
      break;
  }
}
