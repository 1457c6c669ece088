/*
 * Runs the logo as independent screen objects. The driver draws nothing: it holds the demo slot,
 * starts the picture and the heartbeat line, and kills itself on its 40th update. The picture
 * keeps its own counter, first for opening out and then for the fading flash.
 */
#include "screens/effects/demo_logo.h"

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "screens/effects/heartbeat_line.h"

DemoLogo* NewDemoLogo() {
  return new DemoLogo();
}

void DemoLogo::Create(const ScreenObjectParams*) {
  gCurrentScreens.demo_logo = this;
  counter = 0;
  AddScreenObject(new DemoLogoPicture(), nullptr);
  RegisterScreen(NewHeartbeatLine(), nullptr);
}

void DemoLogo::Destroy() {
  if (gCurrentScreens.demo_logo == this) gCurrentScreens.demo_logo = nullptr;
}

void DemoLogo::Update() {
  if (++counter >= kFrames) Kill();
}

void DemoLogoPicture::Create(const ScreenObjectParams*) {
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "Demo.ani", 0) : nullptr;
  sound = gSoundCache ? gSoundCache->Get(gMainFileSystem, "Title03.wav") : nullptr;
  counter = 8;
  state = STATE_OPENING;
}

void DemoLogoPicture::Destroy() {
  if (sound && gSoundCache) gSoundCache->Release(sound);
  sound = nullptr;
  ReleaseAniSet();
}

void DemoLogoPicture::Update() {
  if (state == STATE_OPENING) {
    if (--counter <= 0) {
      if (sound) sound->Play();
      state = STATE_FLASH;
      // Falling by 16 an update, 512 lasts 32 updates; with the 8 of the opening that makes 40,
      // the same as kFrames.
      counter = 512;
    }
  } else {
    counter -= 16;
    if (counter <= 0) Kill();
  }
}

void DemoLogoPicture::Draw() {
  if (!ani || !gBackBuffer) return;
  if (state == STATE_OPENING) {
    const int32_t c = counter;
    // As c falls from 7 to 1 the height scale grows from 32 to 224, the centre rises from 268 to
    // 244 and the brightness drops from 224 to 32.
    ani->DrawScaled(gBackBuffer, 320, 240 + 4 * c, 256, (8 - c) * 32, 1, 0, BLEND_ADD, 32 * c);
  } else {
    ani->Draw(gBackBuffer, 320, 240, 1, 0, BLEND_ADD, counter);
  }
}
