#include "adventure/scene/background_layer.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/scene/transition.h"

void BackgroundLayer::Init(const ScreenObjectParams* params) {
  layer = 0;
  index = params ? params->Word(BACKGROUND_PARAM_VISUAL) : -1;
  surface = new Surface(TRANSITION_WIDTH, TRANSITION_HEIGHT, 0);
  if (index < 0) {
    CopyBackBuffer(surface);
  } else if (index < VISUAL_INFO_COUNT) {
    const VisualInfo& visual = gVisualInfo[index];
    DrawPicture(visual.base, 0, 0);
    for (const InfoPicture& overlay : visual.overlays) {
      if (overlay.name[0]) DrawPicture(overlay.name, overlay.x, overlay.y);
    }
  }
  // An index past the table (it comes from the script) composes nothing:
  // the layer shows black, like a visual whose pictures are all missing.
  gCurrentScreens.visual = this;
}

void BackgroundLayer::DrawPicture(const char* name, int32_t px, int32_t py) {
  if (!gPictureCache || surface->IsEmpty()) return;
  Surface* picture = gPictureCache->Get(gMainFileSystem, name, 0);
  if (!picture) return;
  int32_t mode = BLEND_COPY;
  if (gGameContext && gGameContext->mono_filter) {
    mode = BLEND_MONO_TINT;
  } else if (gGameContext && gGameContext->colour_shift) {
    mode = BLEND_COLOUR_SHIFT;
  }
  picture->Blit(surface, px, py, mode, 256);
  gPictureCache->Release(picture);
}

void BackgroundLayer::Destroy() {
  // A layer reaped without its kill (a reset of the scene) must not stay
  // named in the slot.
  if (gCurrentScreens.visual == this) gCurrentScreens.visual = nullptr;
  delete surface;
  surface = nullptr;
}

void BackgroundLayer::Draw() {
  DrawCaptureShaken(surface, BLEND_COPY, 256);
}

void BackgroundLayer::Kill() {
  if (gCurrentScreens.visual == this) gCurrentScreens.visual = nullptr;
  dead = 1;
}
