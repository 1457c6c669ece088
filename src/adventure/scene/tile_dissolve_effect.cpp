#include "adventure/scene/tile_dissolve_effect.h"

#include "platform/pending.h"

ScreenObject* NewTileDissolveEffect() {
  PENDING();
  return nullptr;
}
