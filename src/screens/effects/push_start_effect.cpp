/*
 * Pulses an added prompt image by swinging its level up and down until the object is destroyed;
 * Create also publishes it in a shared slot.
 */
#include "screens/effects/push_start_effect.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"

PushStartEffect* NewPushStartEffect() {
  return new PushStartEffect();
}

void PushStartEffect::Create(const ScreenObjectParams*) {
  layer = 1;
  x = 320;
  y = 400;
  level = 0;
  level_step = 16;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "PushStart.ani", 0) : nullptr;
  gCurrentScreens.push_start = this;
}

void PushStartEffect::Destroy() {
  ReleaseAniSet();
  // Cleared only while it still points here, so a newer prompt in the slot is kept.
  if (gCurrentScreens.push_start == this) gCurrentScreens.push_start = nullptr;
}

void PushStartEffect::Update() {
  level += level_step;
  // Testing the direction with the limit turns the swing once at each end.
  if ((level_step < 0 && level <= 0) || (level_step > 0 && level >= 256)) level_step = -level_step;
}

void PushStartEffect::Draw() {
  if (ani) ani->Draw(gBackBuffer, x, y, 0, 0, BLEND_ADD, level);
}
