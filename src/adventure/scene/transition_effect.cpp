/*
 * Creates effect objects by kind, so callers can start a transition through the ScreenObject base
 * without constructing the concrete class. The objects come back with no parameters; these are
 * handed over when the caller registers the object with the screen object manager.
 */
#include "adventure/scene/transition_effect.h"

#include "adventure/scene/abort_effect.h"
#include "adventure/scene/background_layer.h"
#include "adventure/scene/cross_fade_effect.h"
#include "adventure/scene/diamond_tile_effect.h"
#include "adventure/scene/dimmer_effect.h"
#include "adventure/scene/dive_effect.h"
#include "adventure/scene/fade_effect.h"
#include "adventure/scene/logout_effect.h"
#include "adventure/scene/quake_effect.h"
#include "adventure/scene/tile_dissolve_effect.h"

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
    case EFFECT_TILE_DISSOLVE:
      return new TileDissolveEffect();
    case EFFECT_DIAMOND_TILES:
      return new DiamondTileEffect();
    case EFFECT_DIVE:
      return new DiveEffect();
    case EFFECT_LOGOUT:
      return new LogoutEffect();
    case EFFECT_ABORT:
      return new AbortEffect();
  }
  // A value outside the enum matches no case and yields null, which Register in the transition
  // starters tests for.
  return nullptr;
}

ScreenObject* NewBackgroundLayer() {
  return new BackgroundLayer();
}
