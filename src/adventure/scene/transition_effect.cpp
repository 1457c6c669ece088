#include "adventure/scene/transition_effect.h"

#include "adventure/scene/background_layer.h"
#include "adventure/scene/cross_fade_effect.h"
#include "adventure/scene/dimmer_effect.h"
#include "adventure/scene/fade_effect.h"
#include "adventure/scene/quake_effect.h"
#include "platform/pending.h"

ScreenObject* NewTransitionEffect(TransitionEffectKind kind) {
  switch (kind) {
    case EFFECT_FADE:
      return new FadeEffect();
    case EFFECT_CROSS_FADE:
      return new CrossFadeEffect();
    case EFFECT_DIMMER:
      return new DimmerEffect();
    case EFFECT_QUAKE:
      return new QuakeEffect();
    default:
      // The tile, dive, logout and abort effects come with their own
      // modules.
      PENDING();
      return nullptr;
  }
}

ScreenObject* NewBackgroundLayer() {
  return new BackgroundLayer();
}
