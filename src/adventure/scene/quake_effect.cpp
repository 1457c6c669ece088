#include "adventure/scene/quake_effect.h"

#include <algorithm>
#include <cstdint>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/transition.h"
#include "platform/shell/random.h"

void QuakeEffect::Init(const ScreenObjectParams* params) {
  layer = SCREEN_LAYER_EFFECT;
  TakeEffectSlot(this);
  // The words come from the script. A negative amplitude would make the
  // offset's modulus 0 at -16 and below, and a decay below 1 would never
  // end a quake that nothing else can end.
  amplitude = std::max(0, params ? params->Word(QUAKE_PARAM_AMPLITUDE) : 0);
  amplitude_decay = std::max(1, params ? params->Word(QUAKE_PARAM_AMPLITUDE_DECAY) : 1);
  flash_level = params ? params->Word(QUAKE_PARAM_FLASH_LEVEL) : 0;
  flash_decay = params ? params->Word(QUAKE_PARAM_FLASH_DECAY) : 0;
  blend = flash_level != 0 ? BLEND_FADE_WHITE : BLEND_COPY;
  x = y = 0;
  if (gScreenObjects) gScreenObjects->Draw(0);
  surface = CaptureBackBuffer();
}

void QuakeEffect::Destroy() {
  ReleaseEffectSlot(this);
  delete surface;
  surface = nullptr;
}

void QuakeEffect::Update() {
  const int32_t a = amplitude;
  x = GameRand() % (a / 16 + 1) - a / 32;
  y = GameRand() % (a / 16 + 1) - a / 32;
  amplitude -= amplitude_decay;
  if (amplitude <= 0) Kill();
  // Level and decay are the script's: the difference is taken in 64 bits so
  // that no pair of them overflows.
  flash_level = static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(flash_level) - flash_decay, 0, INT32_MAX));
}

void QuakeEffect::Draw() {
  if (surface && gBackBuffer) {
    surface->Blit(gBackBuffer, x, y, blend, blend == BLEND_FADE_WHITE ? flash_level : 256);
  }
}

void QuakeEffect::Kill() {
  KillTransition(this);
}
