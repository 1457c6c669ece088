#include "adventure/scene/transition.h"

#include "adventure/gfx/screen_object.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/scene_services.h"
#include "adventure/run/scheduler.h"
#include "battle/battle_script.h"
#include "platform/app.h"
#include "platform/display.h"
#include "platform/input.h"
#include "stage/draw.h"
#include "stage/map.h"

namespace {

constexpr TransitionHooks kGameHooks = {Battle_Set_Active, DRAW_Scene_Show, Map_Is_Loaded};

}  // namespace

TransitionHooks gTransitionHooks = kGameHooks;

void ResetTransitionHooks() {
  gTransitionHooks = kGameHooks;
}

Surface* CaptureBackBuffer() {
  auto* capture = new Surface(TRANSITION_WIDTH, TRANSITION_HEIGHT, 0);
  if (capture->IsEmpty()) {
    delete capture;
    return nullptr;
  }
  CopyBackBuffer(capture);
  return capture;
}

void CopyBackBuffer(Surface* into) {
  if (into && gBackBuffer) gBackBuffer->Blit(into, 0, 0, BLEND_COPY, 256);
}

void FreezeBattleScene() {
  gTransitionHooks.set_battle_active(0);
  gTransitionHooks.show_scene(0);
}

void ShowBattleScene() {
  gTransitionHooks.set_battle_active(1);
  gTransitionHooks.show_scene(1);
}

void ResumeBattleScene() {
  const bool filled = gGameContext && gGameContext->fill_mode;
  if (!filled && !gCurrentScreens.visual) ShowBattleScene();
}

int32_t BattleMapLoaded() {
  return gTransitionHooks.map_loaded() ? 1 : 0;
}

bool TransitionSkipRequested() {
  if (gSkipActive) return true;
  const bool pressed = (MouseButtonState & MOUSE_LEFT_PRESSED) || (GamePad.pressed & PAD_BUTTON1);
  return pressed && !gClickConsumed;
}

void TakeEffectSlot(ScreenObject* effect) {
  gCurrentScreens.effect = effect;
}

void ReleaseEffectSlot(ScreenObject* effect) {
  if (gCurrentScreens.effect == effect) gCurrentScreens.effect = nullptr;
}

void KillTransition(ScreenObject* effect) {
  ReleaseEffectSlot(effect);
  effect->dead = 1;
}

void DrawCaptureShaken(Surface* capture, int32_t mode, int32_t level) {
  if (capture && gBackBuffer) capture->Blit(gBackBuffer, gShakeX, gShakeY, mode, level);
}

uint16_t WhiteColour() {
  const PixelFormatInfo& f = ScreenPixelFormat;
  return static_cast<uint16_t>((f.max[2] << f.shift[2]) | (f.max[1] << f.shift[1]) |
                               (f.max[0] << f.shift[0]));
}
