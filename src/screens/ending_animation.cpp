/*
 * Supplies the ending animation's factory, whose result here is always null.
 */
#include "screens/ending_animation.h"

#include "platform/pending.h"

EndingAnimation* NewEndingAnimation() {
  PENDING();
  return nullptr;
}
