/*
 * Dims a capture of the screen to a fixed level, holds it there and later brightens it again
 * before resuming the battle scene. surface keeps the undimmed capture for both fades, while cache
 * keeps the finished dim picture for the hold.
 */
#include "adventure/scene/dimmer_effect.h"

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/transition.h"

namespace {

constexpr int32_t kHeldLevel = 64;
constexpr int32_t kLevelStep = 32;

}  // namespace

void DimmerEffect::Create(const ScreenObjectParams*) {
  layer = SCREEN_LAYER_EFFECT;
  state = DIMMER_DARKENING;
  counter = 256;
  cache = nullptr;
  TakeEffectSlot(this);
  surface = CaptureBackBuffer();
  FreezeBattleScene();
}

void DimmerEffect::Destroy() {
  ReleaseEffectSlot(this);
  delete surface;
  surface = nullptr;
  delete cache;
  cache = nullptr;
}

void DimmerEffect::Update() {
  switch (state) {
    case DIMMER_DARKENING:
      counter -= kLevelStep;
      // From 256 the level reaches 64 in six updates; brightening takes six as well. gSkipActive
      // cuts either short.
      if (counter <= kHeldLevel || gSkipActive) {
        counter = kHeldLevel;
        // The state has to change before Draw is called, since only the holding branch fills the
        // cache.
        state = DIMMER_HOLDING;
        Draw();
      }
      break;
    case DIMMER_BRIGHTENING:
      counter += kLevelStep;
      if (counter >= 256 || gSkipActive) {
        counter = 256;
        Draw();
        Kill();
        ResumeBattleScene();
      }
      break;
    default:
      break;  // held until EndScreenDim
  }
}

void DimmerEffect::Draw() {
  if (state != DIMMER_HOLDING) {
    DrawCaptureShaken(surface, BLEND_SCANLINE, counter);
    return;
  }
  // While cache is null the blend below runs and tries to fill it.
  if (cache) {
    cache->Blit(gBackBuffer, 0, 0, BLEND_COPY, 256);
    return;
  }
  // The blend runs once; the hold shows its copy from then on.
  DrawCaptureShaken(surface, BLEND_SCANLINE, kHeldLevel);
  cache = CaptureBackBuffer();
}

void DimmerEffect::Kill() {
  KillTransition(this);
}
