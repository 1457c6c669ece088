#include "battle/hud.h"

#include "platform/pending.h"

void HUD_BatWnd_Delete(TaskRecord*) {
  PENDING();
}
void HUD_HitCnt_Clear() {
  PENDING();
}

void HUD_BatWnd_Hit(TaskRecord*, int32_t, int32_t, int32_t) {
  PENDING();
}
void HUD_Gage_Create(TaskRecord*, int32_t, int32_t) {
  PENDING();
}
