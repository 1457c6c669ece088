/*
 * Runs PENDING() and hands back null, so no pan is registered.
 */
#include "screens/picture_pan_effect.h"

#include "platform/pending.h"

PicturePanEffect* NewPicturePanEffect() {
  PENDING();
  return nullptr;
}
