/*
 * Shows and removes the background visual and records which visuals have been seen. ShowVisual
 * removes the old one first, then registers a new layer and stores its number in the game context,
 * where -1 means none.
 */
#include "adventure/scene/visual.h"

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/background_layer.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/transition_effect.h"

void ShowVisual(int32_t visual) {
  RemoveVisual();
  ScreenObjectParams p{};
  p.words[BACKGROUND_PARAM_VISUAL] = visual;
  if (ScreenObject* layer = NewBackgroundLayer()) AddScreenObject(layer, &p);
  if (gGameContext) gGameContext->visual = visual;
  MarkVisualSeen(visual);
}

int32_t RemoveVisual() {
  if (!gCurrentScreens.visual) return 0;
  gCurrentScreens.visual->Kill();
  gCurrentScreens.visual = nullptr;
  if (gGameContext) gGameContext->visual = -1;
  // With fill mode on, the battle scene is not brought back.
  if ((!gGameContext || !gGameContext->fill_mode) && !gCurrentScreens.visual) ShowBattleScene();
  return 1;
}

void MarkVisualSeen(int32_t visual) {
  if (visual < 0) return;
  for (int32_t entry = 0; entry < SD_CG_ENTRIES; ++entry) {
    for (int32_t k = 0; k < SD_CG_VISUALS; ++k) {
      if (gCgInfo[entry].visuals[k] != visual) continue;
      if (gSystemData.cg_seen[entry][k] == 0) {
        gSystemData.cg_seen[entry][k] = 1;
        // Saving happens only on the first sighting, and the search ends at the first matching
        // entry.
        SaveSystemData();
      }
      return;
    }
  }
}
