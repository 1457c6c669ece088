#include "stage/map_obj.h"

#include "platform/pending.h"

void Map_Obj_Visible_Build(TaskRecord*) {
  PENDING();
}

void Map_Obj_Draw_Front(TaskRecord*, TaskRecord*, int32_t, int32_t, int32_t, int32_t, int32_t) {
  PENDING();
}
