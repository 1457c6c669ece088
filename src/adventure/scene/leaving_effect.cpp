/*
 * Gives derived transitions their common start in Begin and their common end in End, which Skipped
 * also takes; after a true Skipped the effect is already killed.
 */
#include "adventure/scene/leaving_effect.h"

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/transition.h"

void LeavingEffect::Begin(int32_t mode, int32_t level, const char* sound_name) {
  layer = SCREEN_LAYER_EFFECT;
  TakeEffectSlot(this);
  surface = CaptureBackBuffer(mode, level);
  sound = GetEffectSound(sound_name);
  PlayEffectSound(sound);
  FreezeBattleScene();
}

void LeavingEffect::Destroy() {
  ReleaseEffectSlot(this);
  // Repeated from End, so an effect killed without it also leaves black.
  FillScreenBlack();
  delete surface;
  surface = nullptr;
  ReleaseEffectAni(&ani);
  ReleaseEffectSound(&sound);
}

bool LeavingEffect::Skipped() {
  if (!TransitionSkipRequested()) return false;
  ClearBackBuffer();
  End();
  return true;
}

void LeavingEffect::End() {
  FillScreenBlack();
  Kill();
}
