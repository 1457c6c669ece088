/*
 * Runs the scene gallery on the shared grid, with a state machine that waits for the opening fade,
 * builds, browses and leaves. Each focus change replaces the help balloon, and both ways out go
 * through Finish, which records the result as the closing fade starts. The screen gives up its
 * slot in Destroy, after Update has removed the visual and killed it, so the result is in place
 * before the slot empties.
 */
#include "screens/galleries/scene_gallery.h"

#include <cstring>

#include "adventure/base/adv_sounds.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "screens/widgets/help_balloon.h"

int32_t gSceneGalleryPage = 0;

namespace {

constexpr int32_t kBackground = 917;
constexpr int32_t kScenePictures = 48;
constexpr int32_t kResultVariable = 63;

}  // namespace

bool SceneEntryViewable(int32_t entry) {
  if (entry < 0 || entry >= SCENE_INFO_COUNT) return false;
  for (int32_t node : gSceneInfo[entry].nodes) {
    if (node >= 0 && node < SD_SCENE_COUNT && gSystemData.scene_records[node][2] != 0) return true;
  }
  return false;
}

int32_t SceneThumbnailTile::EntryCount() const {
  return SCENE_INFO_COUNT;
}

// A locked entry keeps an empty list, so its tile shows the no-data picture and cannot be decided
// on.
void SceneThumbnailTile::BuildList() {
  closing_mode = BLEND_ALPHA;
  if (!SceneEntryViewable(entry)) return;
  for (int32_t j = 0; j < kScenePictures; ++j) {
    const int32_t picture = gSceneInfo[entry].pictures[j];
    if (picture < 0) continue;
    if (Surface* thumbnail = LoadThumbnail(picture)) thumbnails.push_back(thumbnail);
  }
}

SceneGallery* NewSceneGallery() {
  return new SceneGallery();
}

void SceneGallery::Create(const ScreenObjectParams*) {
  gCurrentScreens.scene_gallery = this;
  // The saved page is checked before use, since BuildPage turns it into entry numbers.
  page = gSceneGalleryPage >= 0 && gSceneGalleryPage < kPages ? gSceneGalleryPage : 0;
  state = STATE_OPENING;
  balloon = nullptr;
  Open(kBackground);
}

void SceneGallery::Destroy() {
  if (gCurrentScreens.scene_gallery == this) gCurrentScreens.scene_gallery = nullptr;
  CloseBalloon();
  GalleryScreen::Destroy();
}

ThumbnailTile* SceneGallery::NewTile() const {
  return new SceneThumbnailTile();
}

void SceneGallery::CloseBalloon() {
  if (balloon) balloon->Close();
  balloon = nullptr;
}

// Runs after each Focus, so the old balloon goes first even when the new focus is a button or a
// locked tile, which get none.
void SceneGallery::FocusChanged() {
  CloseBalloon();
  if (focused_tile < 0) return;
  const ThumbnailTile* tile = tiles[focused_tile];
  if (!tile || !tile->viewable) return;
  // A caption may fill its 64 bytes without an ending zero.
  const char* caption = gSceneInfo[tile->entry].caption;
  char text[sizeof gSceneInfo[0].caption + 1] = {};
  std::memcpy(text, caption, sizeof gSceneInfo[0].caption);
  ScreenObjectParams p{};
  // The anchor is half of the tile's 128 pixels across and two thirds of its 96 down.
  p.words[HELP_BALLOON_PARAM_ANCHOR_X] = tile->x + 64;
  p.words[HELP_BALLOON_PARAM_ANCHOR_Y] = tile->y + 64;
  p.SetPointer(HELP_BALLOON_PARAM_TEXT, text);
  balloon = static_cast<HelpBalloon*>(AddScreenObject(NewHelpBalloon(), &p));
}

void SceneGallery::Finish(int32_t result, int32_t fade, int32_t sound) {
  FadeOut(fade);
  SetItemsVisible(0);
  CloseBalloon();
  if (gGameContext) gGameContext->variables[kResultVariable] = result;
  state = STATE_LEAVING;
  PlaySystemSound(sound);
}

void SceneGallery::DecideTile() {
  Finish(tiles[focused_tile]->entry, 40, 2);
}

void SceneGallery::Leave(bool cancel) {
  Finish(-1, 20, cancel ? 4 : 2);
}

void SceneGallery::Update() {
  const bool idle = !gCurrentScreens.effect;
  switch (state) {
    case STATE_OPENING:
      if (idle) state = STATE_BUILDING;
      break;
    case STATE_BUILDING:
      // Saved with each build, so the page is remembered whichever way the player leaves.
      gSceneGalleryPage = page;
      BuildPage();
      state = STATE_BROWSING;
      break;
    case STATE_BROWSING:
      if (TilesReady()) RunGrid();
      break;
    default:
      if (!idle) break;
      RemoveVisual();
      Kill();
      break;
  }
}

void SceneGallery::Draw() {
  if (state <= STATE_BROWSING) DrawPageIndicator();
}
