/*
 * Runs on one counter that falls by 8 an update from 256: while it is above 0, for 32 updates,
 * sparks are drawn into the capture, and 30 more updates only blur it.
 */
#include "adventure/scene/logout_effect.h"

#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/pixel_passes.h"
#include "adventure/scene/transition.h"
#include "platform/shell/random.h"

namespace {

constexpr int32_t kSparksPerFrame = 32;
constexpr int32_t kLevelStep = 8;
// The level of the last update: 62 updates from 256.
constexpr int32_t kLastLevel = -232;

}  // namespace

void LogoutEffect::Create(const ScreenObjectParams*) {
  counter = 256;
  // The capture half-way to white.
  Begin(BLEND_FADE_WHITE, 128, "Logout.wav");
  ani = GetEffectAni("01.ani", 0);
}

void LogoutEffect::Update() {
  if (Skipped()) return;
  if (counter > 0) {
    for (int32_t i = 0; i < kSparksPerFrame; ++i) {
      // Separate variables fix the order of the three draws, which function arguments would leave
      // open. They are drawn even without a picture, so the random sequence advances alike.
      const int32_t r1 = GameRand(), r2 = GameRand(), r3 = GameRand();
      if (ani && surface) ani->Draw(surface, r3 % 640, r2 % 480, 0, r1 % 2, BLEND_ADD, counter);
    }
  }
  BlurInPlace(surface, BLUR_LOGOUT);
  const bool last = counter <= kLastLevel;
  counter -= kLevelStep;
  if (last) End();
}

void LogoutEffect::Draw() {
  if (dead) return;
  DrawCaptureShaken(surface, BLEND_COPY, 256);
}
