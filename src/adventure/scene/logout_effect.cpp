#include "adventure/scene/logout_effect.h"

#include "platform/pending.h"

ScreenObject* NewLogoutEffect() {
  PENDING();
  return nullptr;
}
