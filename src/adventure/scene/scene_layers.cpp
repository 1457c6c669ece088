/*
 * Takes the scene down and paints its overlay: a background fill is chosen first, then the object
 * layers are drawn in a fixed order.
 */
#include "adventure/scene/scene_layers.h"

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/transition.h"
#include "adventure/text/backlog.h"

void ResetScene() {
  ClearBacklog();
  if (gScreenObjects) gScreenObjects->KillAll();
  ClearSceneTables();
}

void DrawScreenLayers() {
  const bool fill = gGameContext && gGameContext->fill_mode;
  if (fill) {
    FillBackBuffer(gGameContext->fill_colour);
  } else if (!gCurrentScreens.visual && !gCurrentScreens.effect && !BattleMapLoaded() &&
             WaitKind != WAIT_TITLE) {
    FillBackBuffer(0);
  }
  if (!gScreenObjects) return;
  // A current effect puts layer 12 in place of the six scene layers, and fill mode just drops
  // them; the second group is drawn over either.
  if (gCurrentScreens.effect) {
    gScreenObjects->DrawLayer(12);
  } else if (!fill) {
    for (int32_t layer : {0, 5, 4, 1, 2, 3}) gScreenObjects->DrawLayer(layer);
  }
  for (int32_t layer : {9, 10, 6, 7, 8, 11}) gScreenObjects->DrawLayer(layer);
}
