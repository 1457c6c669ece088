#include "stage/map_obj.h"

#include "platform/pending.h"

TaskRecord* Map_Obj_Create(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return nullptr;
}

void Map_Obj_Delete_All() {
  PENDING();
}

void Map_Obj_Paint_Static(DisplaySurface*, const Rect*, int32_t, int32_t) {
  PENDING();
}

void Map_Obj_Visible_Build(TaskRecord*) {
  PENDING();
}

void Map_Obj_Draw_Front(TaskRecord*, TaskRecord*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  PENDING();
}

int32_t Map_Obj_Anchor(TaskRecord*, int32_t*, int32_t*) {
  PENDING();
  return 0;
}
