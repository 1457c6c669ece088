#include "adventure/scene/abort_effect.h"

#include "platform/pending.h"

ScreenObject* NewAbortEffect() {
  PENDING();
  return nullptr;
}
