/*
 * Moves a whole bitmap at a constant speed while it fades in, stays and fades out to black. Create
 * reads the place, speed and picture name, Update advances the position and the state together,
 * and Draw blits with the mode and level Update left.
 */
#include "screens/effects/picture_drift.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/surface.h"

PictureDrift* NewPictureDrift() {
  return new PictureDrift();
}

void PictureDrift::Create(const ScreenObjectParams* params) {
  layer = 9;
  x = params ? params->Word(DRIFT_PARAM_X) : 0;
  y = params ? params->Word(DRIFT_PARAM_Y) : 0;
  vx = params ? params->Word(DRIFT_PARAM_VX) : 0;
  vy = params ? params->Word(DRIFT_PARAM_VY) : 0;
  const char* name = params ? params->Text(DRIFT_PARAM_PICTURE) : nullptr;
  surface = gPictureCache && name ? gPictureCache->Get(gMainFileSystem, name, 0) : nullptr;
  mode = BLEND_ALPHA;
  level = 0;
  state = STATE_FADING_IN;
}

void PictureDrift::Destroy() {
  if (gPictureCache && surface) gPictureCache->Release(surface);
  surface = nullptr;
}

void PictureDrift::Update() {
  // The position advances in every state: 16 + 96 + 32 updates, so a speed of 2 covers 288 pixels
  // in all.
  x += vx;
  y += vy;
  if (state == STATE_FADING_IN) {
    level += 16;
    if (level >= 256) {
      level = 256;
      state = STATE_SHOWN;
      mode = BLEND_COPY;
      counter = 0;
    }
  } else if (state == STATE_SHOWN) {
    if (++counter >= 96) {
      state = STATE_FADING_OUT;
      mode = BLEND_FADE_BLACK;
    }
  } else {
    level -= 8;
    if (level <= 0) Kill();
  }
}

void PictureDrift::Draw() {
  if (surface && gBackBuffer) surface->Blit(gBackBuffer, x, y, mode, level);
}
