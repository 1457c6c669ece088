/*
 * Zeroes the diagnosis statistics, both cameras and the gallery page before passing on to the
 * battle modes' own reset.
 */
#include "screens/screens_state.h"

#include "battle_modes/battle_modes_state.h"
#include "screens/galleries/scene_gallery.h"
#include "screens/menus/diagnosis_screen.h"
#include "screens/menus/flow_nodes.h"

void ResetScreensState() {
  gDiagnosisStats = DiagnosisStats{};
  gChapterCamera = gSceneCamera = Point{0, 0};
  gSceneGalleryPage = 0;
  ResetBattleModesState();
}
