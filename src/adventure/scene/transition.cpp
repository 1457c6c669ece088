/*
 * Shared steps for the screen transitions: capturing the frame, holding and resuming the battle
 * scene, owning the effect slot, and fetching resources through the caches. A transition takes the
 * slot and a capture when it starts, draws the capture while it runs, and gives the slot up when
 * killed. Most helpers do nothing or return null when the global they need is absent, so an effect
 * can run without that part.
 */
#include "adventure/scene/transition.h"

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/scene/transition_test_seams.h"
#include "battle/battle_script.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "stage/draw.h"
#include "stage/map.h"

namespace {

// Calls into the battle and stage code go through a replaceable copy of this table; the constant
// itself is what the reset restores.
constexpr TransitionTestSeamTable kGameEntries = {Battle_Set_Active, DRAW_Scene_Show,
                                                  Map_Is_Loaded};

}  // namespace

TransitionTestSeamTable gTransitionTestSeams = kGameEntries;

void ResetTransitionTestSeams() {
  gTransitionTestSeams = kGameEntries;
}

Surface* CaptureBackBuffer() {
  return CaptureBackBuffer(BLEND_COPY, 256);
}

Surface* CaptureBackBuffer(int32_t mode, int32_t level) {
  auto* capture = new Surface(TRANSITION_WIDTH, TRANSITION_HEIGHT, 0);
  // An empty surface is how a failed creation shows. Otherwise the caller owns the result and must
  // delete it.
  if (capture->IsEmpty()) {
    delete capture;
    return nullptr;
  }
  CopyBackBuffer(capture, mode, level);
  return capture;
}

void CopyBackBuffer(Surface* into) {
  CopyBackBuffer(into, BLEND_COPY, 256);
}

void CopyBackBuffer(Surface* into, int32_t mode, int32_t level) {
  // Without a back buffer the target keeps its contents.
  if (into && gBackBuffer) gBackBuffer->Blit(into, 0, 0, mode, level);
}

void ClearBackBuffer() {
  if (gBackBuffer) gBackBuffer->Clear();
}

void FillScreenBlack() {
  if (!gGameContext) return;
  // The fill outlasts the effect: DrawScreenLayers paints it until the mode is cleared.
  gGameContext->fill_mode = 1;
  gGameContext->fill_colour = 0;
}

void FreezeBattleScene() {
  gTransitionTestSeams.set_battle_active(0);
  gTransitionTestSeams.show_scene(0);
}

void ShowBattleScene() {
  gTransitionTestSeams.set_battle_active(1);
  gTransitionTestSeams.show_scene(1);
}

void ResumeBattleScene() {
  // The caller must settle the fill mode first, since it decides here whether the battle scene
  // comes back.
  const bool filled = gGameContext && gGameContext->fill_mode;
  if (!filled && !gCurrentScreens.visual) ShowBattleScene();
}

int32_t BattleMapLoaded() {
  return gTransitionTestSeams.map_loaded() ? 1 : 0;
}

bool TransitionSkipRequested() {
  if (gSkipActive) return true;
  // A consumed click blocks the mouse and the pad alike, but skip mode is tested before it.
  const bool pressed = (MouseButtonState & MOUSE_LEFT_PRESSED) || (GamePad.pressed & PAD_BUTTON1);
  return pressed && !gClickConsumed;
}

void TakeEffectSlot(ScreenObject* effect) {
  // An earlier holder is replaced without being killed, which is why the release compares before
  // it clears.
  gCurrentScreens.effect = effect;
}

void ReleaseEffectSlot(ScreenObject* effect) {
  if (gCurrentScreens.effect == effect) gCurrentScreens.effect = nullptr;
}

void KillTransition(ScreenObject* effect) {
  ReleaseEffectSlot(effect);
  // Only the flag is set here; surfaces stay until the object's Destroy.
  effect->dead = 1;
}

void DrawCaptureShaken(Surface* capture, int32_t mode, int32_t level) {
  if (capture && gBackBuffer) capture->Blit(gBackBuffer, gShakeX, gShakeY, mode, level);
}

uint16_t WhiteColour() {
  // Each channel's maximum is shifted into place: 31, 63 and 31 at shifts 11, 5 and 0 give 65535,
  // while three of 31 at 10, 5 and 0 give 32767.
  const PixelFormatInfo& f = ScreenPixelFormat;
  return static_cast<uint16_t>((f.max[2] << f.shift[2]) | (f.max[1] << f.shift[1]) |
                               (f.max[0] << f.shift[0]));
}

SoundBuffer* GetEffectSound(const char* name) {
  return gSoundCache && gMainFileSystem ? gSoundCache->Get(gMainFileSystem, name) : nullptr;
}

void ReleaseEffectSound(SoundBuffer** sound) {
  // The pointer is cleared even when the cache is gone, so a second release does nothing. The same
  // holds for animation sets and pictures below.
  if (*sound && gSoundCache) gSoundCache->Release(*sound);
  *sound = nullptr;
}

void PlayEffectSound(SoundBuffer* sound) {
  if (sound) sound->Play();
}

AniSet* GetEffectAni(const char* name, int32_t keyed) {
  return gAniCache && gMainFileSystem ? gAniCache->Get(gMainFileSystem, name, keyed) : nullptr;
}

void ReleaseEffectAni(AniSet** set) {
  if (*set && gAniCache) gAniCache->Release(*set);
  *set = nullptr;
}

Surface* GetEffectPicture(const char* name, int32_t keyed) {
  // `keyed` goes to the cache unchanged.
  return gPictureCache && gMainFileSystem ? gPictureCache->Get(gMainFileSystem, name, keyed)
                                          : nullptr;
}

void ReleaseEffectPicture(Surface** picture) {
  if (*picture && gPictureCache) gPictureCache->Release(*picture);
  *picture = nullptr;
}
