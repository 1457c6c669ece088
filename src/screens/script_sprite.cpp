/*
 * Creation yields null and IsFading answers 0, so a caller polling a fade sees it as over.
 */
#include "screens/script_sprite.h"

#include "platform/pending.h"

ScriptSprite* NewScriptSprite() {
  PENDING();
  return nullptr;
}

void ScriptSprite::StartFade(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
}

void ScriptSprite::StartMove(int32_t, int32_t, int32_t) {
  PENDING();
}

int32_t ScriptSprite::IsFading() {
  PENDING();
  return 0;
}
