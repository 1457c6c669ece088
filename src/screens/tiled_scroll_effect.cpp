/*
 * Creation answers null, so a caller has no effect to register.
 */
#include "screens/tiled_scroll_effect.h"

#include "platform/pending.h"

TiledScrollEffect* NewTiledScrollEffect() {
  PENDING();
  return nullptr;
}

void TiledScrollEffect::MoveBy(int32_t, int32_t) {
  PENDING();
}
