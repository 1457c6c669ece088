/*
 * Slides a small picture in from the left, holds it, and slides it out again once Close is called.
 * Update moves one counter for both slides and Draw turns it into offset and opacity. With no
 * valid index or surface nothing is drawn, but the states still run, so the object still ends
 * itself after Close.
 */
#include "screens/database/mini_portrait.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/surface.h"

const char* const kMiniPortraitNames[MINI_PORTRAIT_COUNT] = {
    "mini_aria.bmp", "mini_bren.bmp", "mini_cole.bmp",
    "mini_dana.bmp", "mini_emil.bmp", "mini_faye.bmp",
};

MiniPortrait* NewMiniPortrait() {
  return new MiniPortrait();
}

void MiniPortrait::Create(const ScreenObjectParams* params) {
  index = params ? params->Word(MINI_PORTRAIT_PARAM_PICTURE) : -1;
  counter = 0;
  // Steps 8 down to 1 add up to 36, so the counter meets total on the eighth update, exactly when
  // the step runs out.
  step = 8;
  total = 36;
  state = STATE_SLIDING_IN;
  if (index >= 0 && index < MINI_PORTRAIT_COUNT && gPictureCache) {
    surface = gPictureCache->Get(gMainFileSystem, kMiniPortraitNames[index], 1);
  }
  if (surface) surface->BuildEdgeAlpha();
  x = -16;
  y = surface ? 480 - surface->Height() : 480;
}

void MiniPortrait::Destroy() {
  // The picture belongs to the cache, so it is released there and not deleted.
  if (surface && gPictureCache) gPictureCache->Release(surface);
  surface = nullptr;
}

void MiniPortrait::Update() {
  if (state == STATE_SHOWN) return;
  counter += step;
  step -= 1;
  if (step > 0) return;
  if (state == STATE_SLIDING_IN) {
    state = STATE_SHOWN;
  } else {
    Kill();
  }
}

void MiniPortrait::Draw() {
  if (!surface || !gBackBuffer) return;
  switch (state) {
    case STATE_SLIDING_IN:
      // At counter 8 the picture is 162 pixels left of its resting place with alpha 56; at 36 both
      // offsets are gone.
      surface->Blit(gBackBuffer, x - 208 + counter * 208 / total, y, BLEND_ALPHA,
                    counter * 256 / total);
      break;
    case STATE_SHOWN:
      surface->Blit(gBackBuffer, x, y, BLEND_COPY, 256);
      break;
    default:
      surface->Blit(gBackBuffer, x - counter * 208 / total, y, BLEND_ALPHA,
                    256 - counter * 256 / total);
      break;
  }
}

void MiniPortrait::Close() {
  counter = 0;
  step = 8;
  total = 36;
  state = STATE_SLIDING_OUT;
}
