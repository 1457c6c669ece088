#include "battle/hud.h"

#include "platform/pending.h"

void HUD_BatWnd_Delete(TaskRecord*) {
  PENDING();
}
void HUD_HitCnt_Clear() {
  PENDING();
}
