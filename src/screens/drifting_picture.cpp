/*
 * NewDriftingPicture calls PENDING and returns null, so no picture drifts.
 */
#include "screens/drifting_picture.h"

#include "platform/pending.h"

DriftingPicture* NewDriftingPicture() {
  PENDING();
  return nullptr;
}
