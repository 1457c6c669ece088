#include "stage/camera.h"

#include "platform/pending.h"

void CAM_Hit_Stop_Tick(int32_t* advance_actors, int32_t* advance_effects) {
  PENDING();
  *advance_actors = 1;
  *advance_effects = 1;
}
