// The transition effects the transition starters and the visual start.
#pragma once

#include "adventure/gfx/screen_object.h"

enum TransitionEffectKind {
  EFFECT_FADE,
  EFFECT_TILE_DISSOLVE,
  EFFECT_DIAMOND_TILES,
  EFFECT_CROSS_FADE,
  EFFECT_DIMMER,
  EFFECT_DIVE,
  EFFECT_LOGOUT,
  EFFECT_ABORT,
  EFFECT_QUAKE,
};

// A new, unregistered effect object of that kind.
ScreenObject* NewTransitionEffect(TransitionEffectKind kind);
// A new, unregistered background layer.
ScreenObject* NewBackgroundLayer();
