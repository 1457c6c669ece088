#include "stage/stage_state.h"

#include <algorithm>

#include "platform/platform_state.h"
#include "platform/raster/display.h"
#include "stage/battle_view.h"
#include "stage/camera.h"
#include "stage/cursor.h"
#include "stage/debug_view.h"
#include "stage/draw.h"
#include "stage/effect.h"
#include "stage/evr.h"
#include "stage/font.h"
#include "stage/map.h"
#include "stage/map_obj.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

void ResetStageState() {
  // Tasks first: their destroy callbacks give back what they hold.
  TASK_Release();
  ScrCamera = nullptr;
  CAM_Table_Clear();
  EFT_Emitter_Table_Clear();
  EffectCount = 0;
  EFT_Release();
  Map_Free();
  Map_Init();
  MapObjVisibleList = MapObjVisible{};
  SPR_Release_All();
  // Every surface slot empties, whatever its count: a released picture
  // keeps its name, and a leaked one its surface.
  for (SurfaceSlot& slot : SurfaceTable) {
    if (slot.surface) ReleaseSurface(slot.surface);
    delete slot.backup;
    slot = SurfaceSlot{};
  }
  FONT_Reset();
  FONT_Digit_Clear();
  SE_Release_All();
  EVR_Init();
  MouseCursorTaskNo = -1;
  MouseMoved = 0;
  TaskRunMask = 0xFF;
  DrawHooks = DrawHookTable{};
  VecHooks = VecHookTable{};
  BattleViewHooks = BattleViewHookTable{};
  DebugViewHooks = DebugViewHookTable{};
  ResetPlatformState();
}
