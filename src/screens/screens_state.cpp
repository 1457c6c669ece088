#include "screens/screens_state.h"

#include "battle_modes/battle_modes_state.h"
#include "screens/diagnosis_screen.h"
#include "screens/flow_nodes.h"
#include "screens/scene_gallery.h"

void ResetScreensState() {
  gDiagnosisStats = DiagnosisStats{};
  gChapterCamera = gSceneCamera = Point{0, 0};
  gSceneGalleryPage = 0;
  ResetBattleModesState();
}
