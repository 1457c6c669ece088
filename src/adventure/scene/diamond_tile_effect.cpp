#include "adventure/scene/diamond_tile_effect.h"

#include "platform/pending.h"

ScreenObject* NewDiamondTileEffect() {
  PENDING();
  return nullptr;
}
