/*
 * Readies the scene, registers an effect object with its parameters and, for the transitions other
 * than the dimmer, closes the message windows. The functions do not wait for the effect to finish;
 * the script commands set that wait after calling them. They work on the current effect slot in
 * gCurrentScreens, the game context and the effect-speed setting.
 */
#include "adventure/scene/transition_starters.h"

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/cross_fade_effect.h"
#include "adventure/scene/diamond_tile_effect.h"
#include "adventure/scene/fade_effect.h"
#include "adventure/scene/stand_slots.h"
#include "adventure/scene/tile_dissolve_effect.h"
#include "adventure/scene/transition_effect.h"
#include "adventure/scene/visual.h"
#include "adventure/text/window_close.h"

namespace {

bool KeepsWindows() {
  return gGameContext && gGameContext->variables[VAR_KEEP_WINDOWS] != 0;
}

// "In" transitions start from the scene as it stands, with the fill mode
// off and the stand pictures fully in.
void BeginInTransition() {
  if (gGameContext) gGameContext->fill_mode = 0;
  FlushScreenObjects();
  ReapScreenObjects();
  FinishStandFadeIn();
  if (gScreenObjects) gScreenObjects->Draw(0);
}

// "Out" transitions replace any effect still running.
void BeginOutTransition() {
  FlushScreenObjects();
  ReapScreenObjects();
  if (gScreenObjects) gScreenObjects->Draw(0);
  if (gCurrentScreens.effect) gCurrentScreens.effect->Kill();
}

void Register(TransitionEffectKind kind, const ScreenObjectParams& params) {
  // Callers pass a temporary, which lives only until the call ends, so the effect must take its
  // parameters during AddScreenObject.
  if (ScreenObject* effect = NewTransitionEffect(kind)) AddScreenObject(effect, &params);
}

void CloseUnlessKept() {
  if (!KeepsWindows()) CloseMessageWindows();
}

}  // namespace

// Halving truncates: at setting 1 a step of 5 becomes 2 and a step of 1 becomes 0.
int32_t ScaleEffectStep(int32_t n) {
  if (gSystemData.effect_speed == 1) return n / 2;
  if (gSystemData.effect_speed == 3) return n * 2;
  return n;
}

void FadeIn(int32_t n) {
  FadeTransition(0, n);
}
void FadeOut(int32_t n) {
  FadeTransition(1, n);
}

// Even kinds fade in and odd ones out, which also covers the 0 and 1 passed by FadeIn and FadeOut.
void FadeTransition(int32_t kind, int32_t n) {
  const bool in = kind % 2 == 0;
  if (in) {
    BeginInTransition();
  } else {
    BeginOutTransition();
  }
  Register(EFFECT_FADE, Words({{FADE_PARAM_STEP, ScaleEffectStep(n)}, {FADE_PARAM_KIND, kind}}));
  // The fill has to follow the draw in BeginInTransition, which would otherwise paint over it.
  if (in) FillBackBuffer(0);
  CloseUnlessKept();
}

void StartTileDissolve(int32_t n, int32_t out) {
  if (out) {
    BeginOutTransition();
    Register(EFFECT_TILE_DISSOLVE,
             Words({{DISSOLVE_PARAM_STEP, ScaleEffectStep(n)}, {DISSOLVE_PARAM_VARIANT, 1}}));
  } else {
    BeginInTransition();
    Register(EFFECT_TILE_DISSOLVE, Words({{SCREEN_PARAM_ID, -1},
                                          {DISSOLVE_PARAM_STEP, ScaleEffectStep(n)},
                                          {DISSOLVE_PARAM_VARIANT, 0}}));
  }
  CloseUnlessKept();
}

void StartDiamondTiles(int32_t n) {
  BeginInTransition();
  Register(EFFECT_DIAMOND_TILES, Words({{DIAMOND_PARAM_STEP, n}, {DIAMOND_PARAM_VARIANT, 0}}));
  CloseUnlessKept();
}

void DiamondTilesOut(int32_t n) {
  BeginOutTransition();
  Register(EFFECT_DIAMOND_TILES, Words({{DIAMOND_PARAM_STEP, n}, {DIAMOND_PARAM_VARIANT, 1}}));
  CloseUnlessKept();
}

void CrossFadeVisual(int32_t visual, int32_t n) {
  if (gGameContext) gGameContext->fill_mode = 0;
  ScreenObjectParams p =
      Words({{CROSS_FADE_PARAM_VISUAL, visual}, {CROSS_FADE_PARAM_STEP, ScaleEffectStep(n)}});
  if (ScreenObject* effect = NewTransitionEffect(EFFECT_CROSS_FADE)) {
    AddScreenObjectCreated(effect, &p);
  }
  CloseUnlessKept();
  // Here the flush and reap follow the registration; the scene is not drawn first and a running
  // effect is not killed.
  FlushScreenObjects();
  ReapScreenObjects();
}

void StartScreenDim(int32_t, int32_t draw_flag) {
  FlushScreenObjects();
  if (gScreenObjects) gScreenObjects->Draw(draw_flag);
  Register(EFFECT_DIMMER, ScreenObjectParams{});
  FlushScreenObjects();
}

// Removes nothing: whatever effect holds the slot is moved to state 2 and goes on from there.
// Returns null if there is none.
ScreenObject* EndScreenDim() {
  ScreenObject* effect = gCurrentScreens.effect;
  if (effect) effect->state = 2;
  return effect;
}

void StartDiveEffect() {
  BeginInTransition();
  Register(EFFECT_DIVE, ScreenObjectParams{});
  CloseMessageWindows();
}

namespace {

// The visual and the stands go last, so the draw in BeginOutTransition still contains them.
void StartLeavingEffect(TransitionEffectKind kind) {
  BeginOutTransition();
  Register(kind, ScreenObjectParams{});
  CloseMessageWindows();
  RemoveVisual();
  for (int32_t slot = 0; slot < STAND_SLOT_COUNT; ++slot) RemoveStandSlot(slot);
}

}  // namespace

void StartLogoutEffect() {
  StartLeavingEffect(EFFECT_LOGOUT);
}
void StartAbortEffect() {
  StartLeavingEffect(EFFECT_ABORT);
}
