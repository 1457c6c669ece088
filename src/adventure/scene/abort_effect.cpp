/*
 * Runs a four-state effect in which Update advances counter and state and Draw turns the pair into
 * a picture. One surface holds the picture throughout: the grid state draws and blurs into it, the
 * end of the noise replaces it with the noisy frame, and the collapse stretches that. The counter
 * falls in every state but the noise, where it rises.
 */
#include "adventure/scene/abort_effect.h"

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/pixel_passes.h"
#include "adventure/scene/transition.h"
#include "platform/shell/random.h"

namespace {

constexpr int32_t kSquaresPerFrame = 32;
constexpr int32_t kGrid = 16;

}  // namespace

void AbortEffect::Create(const ScreenObjectParams*) {
  state = ABORT_GRID;
  counter = 256;
  Begin(BLEND_COPY, 256, "Abort.wav");
}

void AbortEffect::Update() {
  if (Skipped()) return;
  switch (state) {
    case ABORT_GRID: {
      if (counter > 0) {
        const uint16_t white = WhiteColour();
        for (int32_t i = 0; i < kSquaresPerFrame; ++i) {
          // The cells form a 40 x 30 grid of 16 pixel squares, 640 x 480 in all; the same cell may
          // be drawn twice in one update.
          const int32_t column = GameRand() % 40, row = GameRand() % 30;
          if (surface) {
            surface->FrameRect(kGrid * column, kGrid * row, kGrid * column + kGrid,
                               kGrid * row + kGrid, white, BLEND_ADD, counter);
          }
        }
      }
      // The blur works on the surface itself, so it builds up: squares from earlier updates are
      // smeared further each time.
      BlurInPlace(surface, BLUR_ABORT);
      const bool last = counter <= 16;
      counter -= 16;
      // The counter is 0 here, and the noise counts up from it, so this change of state needs no
      // reset.
      if (last) state = ABORT_NOISE;
      break;
    }
    case ABORT_NOISE: {
      const bool last = counter >= 240;
      counter += 16;
      if (last) {
        // The noisy frame just shown, a little brighter, is what collapses.
        CopyBackBuffer(surface, BLEND_FADE_WHITE, 8);
        state = ABORT_COLLAPSE;
        counter = 256;
      }
      break;
    }
    case ABORT_COLLAPSE: {
      const bool last = counter <= 32;
      counter -= 32;
      if (last) {
        state = ABORT_LINE;
        counter = 256;
      }
      break;
    }
    default: {
      const bool last = counter <= 16;
      counter -= 16;
      if (last) End();
      break;
    }
  }
}

void AbortEffect::Draw() {
  if (dead) return;
  switch (state) {
    case ABORT_GRID:
      DrawCaptureShaken(surface, BLEND_COPY, 256);
      break;
    case ABORT_NOISE:
      DrawCaptureShaken(surface, BLEND_NOISE, counter);
      break;
    case ABORT_COLLAPSE: {
      ClearBackBuffer();
      if (!surface || !gBackBuffer) break;
      // The band closes on the middle rows: counter 256 gives rows 0 to 480, 128 gives 120 to 360,
      // and 32, the last value drawn, 210 to 270.
      const Rect band = {0, 239 - counter * 239 / 256, TRANSITION_WIDTH, counter * 240 / 256 + 240};
      const Rect screen = {0, 0, TRANSITION_WIDTH, TRANSITION_HEIGHT};
      surface->BlitStretch(gBackBuffer, &screen, &band, BLEND_COPY, 256);
      break;
    }
    default:
      ClearBackBuffer();
      if (gBackBuffer)
        gBackBuffer->HLine(0, TRANSITION_WIDTH, 239, WhiteColour(), BLEND_ALPHA, counter);
      break;
  }
}
