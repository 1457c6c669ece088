/*
 * Covers the screen with four copies of one bitmap, starting at a random offset. It appears
 * through a noise blend, rests or moves on request, and after Close fades to black and ends
 * itself. MoveBy only records the start, target and easing values; Update works out the offset
 * from them, and Draw folds that offset back into one tile.
 */
#include "screens/effects/tiled_scroll_effect.h"

#include <cstdint>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/surface.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "screens/effects/effect_slots.h"

TiledScrollEffect* NewTiledScrollEffect() {
  return new TiledScrollEffect();
}

int32_t TiledScrollEffect::Width() const {
  return surface ? surface->Width() : 0;
}

int32_t TiledScrollEffect::Height() const {
  return surface ? surface->Height() : 0;
}

void TiledScrollEffect::Create(const ScreenObjectParams* params) {
  layer = 9;
  const char* name = params ? params->Text(TILED_SCROLL_PARAM_PICTURE) : nullptr;
  surface = gPictureCache && name ? gPictureCache->Get(gMainFileSystem, name, 0) : nullptr;
  level = 256;
  state = STATE_APPEARING;
  // Both numbers are drawn even without a picture, so that the draws after
  // them do not depend on whether it loaded.
  const int32_t ox = GameRand();
  const int32_t oy = GameRand();
  x = FloorMod(ox, Width());
  y = FloorMod(oy, Height());
}

void TiledScrollEffect::Destroy() {
  ForgetEffectSlot(this);
  if (gPictureCache && surface) gPictureCache->Release(surface);
  surface = nullptr;
}

// The move starts from the offset reached so far, so a call during a move drops the rest of the
// old one. A call while the picture is still appearing ends the noise blend at once.
void TiledScrollEffect::MoveBy(int32_t dx, int32_t dy) {
  start_x = x;
  start_y = y;
  target_x = x + dx;
  target_y = y + dy;
  state = STATE_MOVING;
  progress = 0;
  step = 16;
}

void TiledScrollEffect::Update() {
  switch (state) {
    case STATE_APPEARING:
      level -= 16;
      if (level <= 0) {
        level = 0;
        state = STATE_SHOWN;
      }
      break;
    case STATE_MOVING:
      // The steps 16, 15, ... 1 add up to 136, which is kMoveTotal, so the 16th update lands
      // exactly on the target. With dx = 136 the first updates move 16, 15 and 14 pixels.
      progress += step;
      step -= 1;
      // The product is taken in 64 bits so that a long distance times progress cannot overflow.
      x = static_cast<int32_t>(start_x +
                               (static_cast<int64_t>(target_x) - start_x) * progress / kMoveTotal);
      y = static_cast<int32_t>(start_y +
                               (static_cast<int64_t>(target_y) - start_y) * progress / kMoveTotal);
      if (step <= 0) state = STATE_SHOWN;
      break;
    case STATE_LEAVING:
      level -= 8;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void TiledScrollEffect::Draw() {
  const int32_t w = Width(), h = Height();
  if (!gBackBuffer || w <= 0 || h <= 0) return;
  // A floored modulo: the offset may run any distance either way.
  const int32_t ox = FloorMod(x, w) - w, oy = FloorMod(y, h) - h;
  int32_t mode = BLEND_COPY, draw_level = 256;
  if (state == STATE_APPEARING) {
    mode = BLEND_NOISE;
    draw_level = level;
  } else if (state == STATE_LEAVING) {
    mode = BLEND_FADE_BLACK;
    draw_level = level;
  }
  // The first copy starts between -w and -1. With w = 640 and x = -10, ox is -10 and the second
  // copy begins at 630.
  surface->Blit(gBackBuffer, ox, oy, mode, draw_level);
  surface->Blit(gBackBuffer, ox + w, oy, mode, draw_level);
  surface->Blit(gBackBuffer, ox, oy + h, mode, draw_level);
  surface->Blit(gBackBuffer, ox + w, oy + h, mode, draw_level);
}

void TiledScrollEffect::Close() {
  // The level is 0 once the picture has appeared; without this reset the first leaving update
  // would end it.
  level = 256;
  state = STATE_LEAVING;
}
