#include "adventure/scene/dive_effect.h"

#include "platform/pending.h"

ScreenObject* NewDiveEffect() {
  PENDING();
  return nullptr;
}
