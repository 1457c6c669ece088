/*
 * Both factories return null after the pending marker, creating no object.
 */
#include "adventure/transition_effect.h"

#include "platform/pending.h"

ScreenObject *NewTransitionEffect(TransitionEffectKind) {
  PENDING();
  return nullptr;
}

ScreenObject *NewBackgroundLayer() {
  PENDING();
  return nullptr;
}
