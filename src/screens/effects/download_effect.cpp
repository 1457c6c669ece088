/*
 * Runs a progress gauge as a state machine: Update advances the state and its counters, and Draw
 * derives each position, size and level from them. progress has two meanings: in the opening and
 * closing it is a share of total, while running or paused it is the bar's length in pixels. Each
 * change of state must therefore reload progress, and step where the next state eases. The sound
 * and the animation set are held from Create to Destroy.
 */
#include "screens/effects/download_effect.h"

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/surface.h"
#include "platform/raster/display.h"
#include "platform/shell/random.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

DownloadEffect* NewDownloadEffect() {
  return new DownloadEffect();
}

void DownloadEffect::Create(const ScreenObjectParams*) {
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "Download.ani", 0) : nullptr;
  sound = gSoundCache ? gSoundCache->Get(gMainFileSystem, "Database02.wav") : nullptr;
  state = STATE_OPENING;
  progress = 0;
  step = 8;
  total = 36;
  glow = 0;
  glow_step = 16;
}

void DownloadEffect::Destroy() {
  ReleaseAniSet();
  if (sound && gSoundCache) gSoundCache->Release(sound);
  sound = nullptr;
}

void DownloadEffect::Update() {
  switch (state) {
    case STATE_OPENING:
      progress += step;
      // The steps 8, 7, ... 1 add up to 36, which is why total is 36. The opening takes eight
      // updates and slows towards its end.
      if (--step == 0) {
        progress = 0;
        state = STATE_RUNNING;
        glow = 0;
        glow_step = 16;
        run = GameRand() % 8 + 2;
      }
      break;
    case STATE_RUNNING:
      progress += 8;
      // At 8 pixels an update the bar is full after 32 running updates; pauses only stretch the
      // time between them.
      if (progress >= 256) {
        step = 8;
        total = 36;
        progress = 36;
        state = STATE_CLOSING;
        if (sound) sound->Play();
      } else if (--run == 0) {
        state = STATE_PAUSED;
        counter = 0;
      }
      break;
    case STATE_PAUSED:
      if (++counter >= 2) {
        state = STATE_RUNNING;
        run = GameRand() % 8 + 8;
      }
      break;
    case STATE_CLOSING:
      progress -= step;
      if (--step == 0) {
        Kill();
        // Only this gauge ends the script's wait on it.
        if (WaitKind == WAIT_DOWNLOAD) WaitKind = WAIT_RUN;
      }
      break;
    default:
      break;
  }
  glow += glow_step;
  // The glow swings between 0 and 256 and back in 32 updates, during pauses too.
  if (glow <= 0 || glow >= 256) glow_step = -glow_step;
}

void DownloadEffect::Draw() {
  if (!ani) return;
  const int32_t d = progress, t = total;
  auto caps = [this, d, t](int32_t level) {
    // At d = 15 of 36 the caps stand 55 pixels from the centre at a vertical scale of 106. At d =
    // t they reach 188 and 452, where the running state draws them.
    const int32_t dx = d * 132 / t, sy = d * 256 / t;
    ani->DrawScaled(gBackBuffer, 320 - dx, 200, 256, sy, 0, 0, BLEND_ADD, level);
    ani->DrawScaled(gBackBuffer, 320 + dx, 200, 256, sy, 0, 1, BLEND_ADD, level);
  };
  const uint16_t green = PackScreenColor(16, 128, 16);
  switch (state) {
    case STATE_OPENING:
      caps(d * 256 / t);
      break;
    case STATE_RUNNING:
    case STATE_PAUSED:
      ani->Draw(gBackBuffer, 188, 200, 0, 0, BLEND_ADD, 256);
      ani->Draw(gBackBuffer, 452, 200, 0, 1, BLEND_ADD, 256);
      ani->Draw(gBackBuffer, 320, 180, 0, 2, BLEND_ADD, glow);
      gBackBuffer->FillRect(192, 194, 192 + d, 206, green, BLEND_ADD, 256);
      break;
    case STATE_CLOSING: {
      caps(d * 512 / t);
      // At d = t the half width is 128, so the bar spans 192 to 448, just as the full running bar
      // did, and shrinks from there without a jump.
      const int32_t g = d * 128 / t;
      gBackBuffer->FillRect(320 - g, 194, 320 + g, 206, green, BLEND_ADD, d * 512 / t);
      break;
    }
    default:
      break;
  }
}
