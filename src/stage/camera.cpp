#include "stage/camera.h"

#include "platform/pending.h"

TaskRecord* CAM_Get(int32_t) {
  PENDING();
  return nullptr;
}

void CAM_Zoom_Step(TaskRecord*) {
  PENDING();
}

int32_t CAM_Get_Stop_State() {
  PENDING();
  return 0;
}

void CAM_Hit_Stop_Tick(int32_t* advance_actors, int32_t* advance_effects) {
  PENDING();
  *advance_actors = 1;
  *advance_effects = 1;
}
