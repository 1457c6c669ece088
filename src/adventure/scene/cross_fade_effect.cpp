/*
 * Holds two captures, the old scene in surface and the new one in new_picture, and blends the
 * second over the first as counter rises to 256. Create does all the scene changes at once, so the
 * real scene is already the new one while the fade runs.
 */
#include "adventure/scene/cross_fade_effect.h"

#include <algorithm>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/visual.h"

namespace {

// Pending and dead objects are settled before drawing, so the second capture reflects the removals
// made since the first.
Surface* DrawAndCaptureScene() {
  FlushScreenObjects();
  ReapScreenObjects();
  if (gScreenObjects) gScreenObjects->DrawAll();
  return CaptureBackBuffer();
}

}  // namespace

void CrossFadeEffect::Create(const ScreenObjectParams* params) {
  layer = SCREEN_LAYER_EFFECT;
  const int32_t visual = params ? params->Word(CROSS_FADE_PARAM_VISUAL) : -1;
  // A step scaled down to 0 would never end the cross-fade on its own.
  fade_step = std::max(1, params ? params->Word(CROSS_FADE_PARAM_STEP) : 1);
  state = 0;
  counter = 0;
  // The old scene must be captured before the visual and the stands are removed below.
  surface = DrawAndCaptureScene();
  RemoveVisual();
  for (int32_t slot = 0; slot < STAND_SLOT_COUNT; ++slot) {
    if (gStandSlots[slot]) gStandSlots[slot]->Kill();
    gStandSlots[slot] = nullptr;
    if (gGameContext) gGameContext->stand[slot] = -1;
  }
  if (visual >= 0) ShowVisual(visual);
  new_picture = DrawAndCaptureScene();
  TakeEffectSlot(this);
  FreezeBattleScene();
}

void CrossFadeEffect::Destroy() {
  ReleaseEffectSlot(this);
  delete surface;
  surface = nullptr;
  delete new_picture;
  new_picture = nullptr;
}

void CrossFadeEffect::Update() {
  counter += fade_step;
  // A step of 16 ends after 16 updates; a step of 100 reaches 300 on the third and is cut back to
  // 256.
  if (counter > 255 || TransitionSkipRequested()) {
    counter = 256;
    Kill();
    ResumeBattleScene();
  }
}

void CrossFadeEffect::Draw() {
  DrawCaptureShaken(surface, BLEND_COPY, 256);
  DrawCaptureShaken(new_picture, BLEND_ALPHA, counter);
}

void CrossFadeEffect::Kill() {
  KillTransition(this);
}
