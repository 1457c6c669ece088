/*
 * Runs a 24-step blink counter and draws the marker from it by additive blending. Update steps the
 * counter even while the marker is not shown; Draw needs state 1, which Reshow sets, directly or
 * through SetPosition.
 */
#include "adventure/text/wait_marker.h"

#include "adventure/gfx/surface.h"
#include "adventure/text/line_trace.h"
#include "platform/raster/display.h"

WaitMarker* gWaitMarker = nullptr;

void CloseWaitMarker() {
  if (gWaitMarker) gWaitMarker->Close();
  gWaitMarker = nullptr;
}

void WaitMarker::Create(const ScreenObjectParams*) {
  colour = PackScreenColor(56, 179, 133);
  state = 0;
  counter = 0;
}

void WaitMarker::Destroy() {
  // The marker may go with a scene reset that never heard of it.
  if (gWaitMarker == this) gWaitMarker = nullptr;
}

void WaitMarker::Update() {
  counter = (counter + 1) % 24;
}

void WaitMarker::Draw() {
  if (state != 1 || !gBackBuffer) return;
  const int32_t phase = counter;
  const int32_t l = x, t = y - 16, r = x + 16, b = y;
  if (phase < 12) {
    gBackBuffer->FillRect(l, t, r, b, colour, BLEND_ADD, 256);
    return;
  }
  // Phases 12 to 19 fade from 256 down to 32, and phases 20 to 23 rise from 0 to 192, just before
  // the solid square returns at 0.
  const int32_t level = phase < 20 ? (20 - phase) * 32 : (phase - 20) * 64;
  gBackBuffer->FillRect(l, t, r, b, colour, BLEND_ADD, level);
  gBackBuffer->FrameRect(l, t, r, b, colour, BLEND_ADD, level);
}

void WaitMarker::Close() {
  Kill();
}

void WaitMarker::SetPosition(int32_t nx, int32_t ny) {
  x = nx;
  y = ny;
  Reshow();
}

void WaitMarker::Reshow() {
  state = 1;
  counter = 0;
}
