/*
 * Shows one moving band of tiles whose picture changes on a fixed timetable. Update advances the
 * fade or hold and then the position, and Draw turns the same state into one or two tiled passes.
 * The object kills itself when the last fade ends; without its animation set it draws nothing but
 * still runs the full time.
 */
#include "screens/galleries/ending_picture.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/surface.h"
#include "platform/shell/util.h"

EndingPicture* NewEndingPicture() {
  return new EndingPicture();
}

void EndingPicture::Create(const ScreenObjectParams* params) {
  layer = 9;
  kind = FloorMod(params ? params->Word(ENDING_PICTURE_PARAM_KIND) : 0, 4);
  x = params ? params->Word(ENDING_PICTURE_PARAM_X) : 0;
  y = params ? params->Word(ENDING_PICTURE_PARAM_Y) : 0;
  vx = params ? params->Word(ENDING_PICTURE_PARAM_VX) : 0;
  vy = params ? params->Word(ENDING_PICTURE_PARAM_VY) : 0;
  tick = previous = holds = 0;
  state = STATE_FADING_IN;
  level = 0;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "ENDING2_01.ANI", 0) : nullptr;
}

void EndingPicture::Destroy() {
  ReleaseAniSet();
}

void EndingPicture::Update() {
  switch (state) {
    case STATE_FADING_IN:
    case STATE_CROSS_FADE:
      level += 16;
      // A fade takes 256 / 16 = 16 updates, so the whole run is 16 + 4 * 64 + 3 * 16 + 16 = 336.
      if (level >= 256) {
        state = STATE_HOLD;
        level = 0;
      }
      break;
    case STATE_HOLD:
      if (++level >= 64) {
        if (++holds >= 4) {
          state = STATE_FADING_OUT;
          level = 256;
        } else {
          previous = tick;
          tick = (tick + 1) % 4;
          state = STATE_CROSS_FADE;
          level = 0;
        }
      }
      break;
    default:
      level -= 16;
      if (level <= 0) Kill();
      break;
  }
  x += vx;
  y += vy;
}

void EndingPicture::DrawTiled(int32_t picture, int32_t mode, int32_t draw_level) const {
  if (kind < 2) {
    // Starts left of the screen whatever the offset, so the row has no gap at that edge: x = 330
    // gives 330 - 480 = -150, and x = -50 gives -210.
    for (int32_t px = x - (x / 160 + 1) * 160; px < 800; px += 160) {
      ani->Draw(gBackBuffer, px, y, kind, picture, mode, draw_level);
    }
  } else {
    for (int32_t py = y - (y / 160 + 1) * 160; py < 640; py += 160) {
      ani->Draw(gBackBuffer, x, py, kind, picture, mode, draw_level);
    }
  }
}

void EndingPicture::Draw() {
  if (!ani || !gBackBuffer) return;
  switch (state) {
    case STATE_HOLD:
      DrawTiled(tick, BLEND_COPY, 256);
      break;
    case STATE_CROSS_FADE:
      // The old picture stays opaque underneath, so the background does not show through halfway.
      DrawTiled(previous, BLEND_COPY, 256);
      DrawTiled(tick, BLEND_ALPHA, level);
      break;
    case STATE_FADING_IN:
      DrawTiled(tick, BLEND_ALPHA, level);
      break;
    default:
      DrawTiled(tick, BLEND_FADE_BLACK, level);
      break;
  }
}
