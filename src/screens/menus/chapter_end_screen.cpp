/*
 * Runs a chapter's closing static as a state machine whose level drives both the grey noise and
 * the hiss. Update raises level to 96, kicks it to 256 at random intervals and lets it sink back,
 * then runs it down to 0 and kills the screen. The picture is a separate object that the screen
 * jolts at bursts and finally closes; it then fades and kills itself, so the screen drops its
 * pointer at that moment.
 */
#include "screens/menus/chapter_end_screen.h"

#include <algorithm>
#include <cstdlib>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "host/audio.h"
#include "platform/raster/display.h"
#include "platform/shell/random.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "screens/menus/chapter_title_screen.h"

// The cap at 128 makes a burst at 256 sound no louder than 128, and a zero in either argument
// bypasses the formula. With se_volume 128, level 96 gives 128 * 96 / 192 = 64, then (64 - 128) *
// 5000 / 128 = -2500.
int32_t ChapterEndVolume(int32_t se_volume, int32_t level) {
  const int32_t l = std::min(level, 128);
  if (se_volume == 0 || level == 0) return host::kVolumeSilent;
  return (se_volume * l / 192 - 128) * 5000 / 128;
}

ChapterEndScreen* NewChapterEndScreen() {
  return new ChapterEndScreen();
}

void ChapterEndScreen::Create(const ScreenObjectParams* params) {
  gCurrentScreens.chapter_screen = this;
  ScreenObjectParams p{};
  p.words[CHAPTER_PARAM_CHAPTER] = params ? params->Word(CHAPTER_PARAM_CHAPTER) : -1;
  picture = static_cast<ChapterEndPicture*>(AddScreenObject(new ChapterEndPicture(), &p));
  // The picture may be missing; it then kills itself and is not driven.
  if (picture && picture->dead) picture = nullptr;
  sound = gSoundCache ? gSoundCache->Get(gMainFileSystem, "Chapter03.wav") : nullptr;
  if (sound) {
    if (sound->Buffer()) host::VoiceSetVolume(sound->Buffer(), host::kVolumeSilent);
    sound->PlayLooped();
  }
  level = 0;
  state = 0;
}

void ChapterEndScreen::Destroy() {
  // Cleared only while it still points here, so a successor's entry survives.
  if (gCurrentScreens.chapter_screen == this) gCurrentScreens.chapter_screen = nullptr;
  if (sound) {
    sound->Stop();
    if (gSoundCache) gSoundCache->Release(sound);
  }
  sound = nullptr;
}

void ChapterEndScreen::Update() {
  switch (state) {
    case 0:
      level += 8;
      if (level >= 96) {
        level = 96;
        bursts = 0;
        burst_timer = GameRand() % 16 + 16;
        state = 1;
      }
      break;
    case 1: {
      const bool skip = ConfirmPress();
      // The decay below runs in the same update as a burst, so 224 is the first level drawn and
      // four more updates bring it to 96. The timer restarts at 16 or more, so the static settles
      // before the next burst.
      if (--burst_timer <= 0 || skip) {
        level = 256;
        burst_timer = GameRand() % 16 + 16;
        ++bursts;
        if (bursts == 4 || skip) {
          if (picture) picture->Close();
          picture = nullptr;
          state = 2;
        } else if (picture) {
          picture->disturbance = 128;
        }
      }
      if (level > 96) level -= 32;
      break;
    }
    case 2:
      level -= 32;
      if (level <= 0) {
        level = 0;
        Kill();
      }
      break;
    default:
      break;
  }
  if (sound && sound->Buffer()) {
    host::VoiceSetVolume(sound->Buffer(), ChapterEndVolume(gSystemData.se_volume, level));
  }
}

void ChapterEndScreen::Draw() {
  if (!gBackBuffer || !gBackBuffer->Lock()) return;
  uint16_t* pixels = gBackBuffer->pixels();
  const int32_t pitch = gBackBuffer->pitch();
  const int32_t w = std::min(gBackBuffer->Width(), 640), h = std::min(gBackBuffer->Height(), 480);
  const int32_t l = std::max(level, 0);
  // A streak repeats one offset over 16-23 pixels, across row ends too.
  int32_t run = 0, streak = 0;
  for (int32_t py = 0; py < h; ++py) {
    uint16_t* row = pixels + static_cast<ptrdiff_t>(py) * pitch;
    for (int32_t px = 0; px < w; ++px) {
      int32_t o;
      if (run == 0) {
        // At l = 96 the offset is -48..48 and the grey runs from 48 to 144; l + 1 keeps the
        // divisor above zero at level 0.
        o = GameRand() % (l + 1) - l / 2;
        if (GameRand() % 256 == 0) {
          streak = o;
          run = GameRand() % 8 + 16;
        }
      } else {
        o = streak;
        --run;
      }
      const int32_t v = std::clamp(l + o, 0, 255);
      row[px] = PackScreenColor(v, v, v);
    }
  }
  gBackBuffer->Unlock();
}

// ---- the end picture

void ChapterEndPicture::Create(const ScreenObjectParams* params) {
  char name[64];
  if (gPictureCache && gChapterFileSystem &&
      ChapterFileName(params->Word(CHAPTER_PARAM_CHAPTER), "_end.bmp", name, sizeof name)) {
    surface = gPictureCache->Get(gChapterFileSystem, name, 1);
  }
  if (!surface) {
    Kill();
    return;
  }
  home_x = x = 624 - surface->Width();
  home_y = y = 464 - surface->Height();
  disturbance = 256;
  state = 0;
}

void ChapterEndPicture::Destroy() {
  if (surface && gPictureCache) gPictureCache->Release(surface);
  surface = nullptr;
}

void ChapterEndPicture::Update() {
  if (!surface) return;
  if (state == 0) {
    if (disturbance > 0) disturbance -= 16;
  } else {
    // Closing builds on the current disturbance, so a picture at rest takes 16 updates to vanish
    // and one just jolted takes fewer.
    disturbance += 16;
    if (disturbance >= 256) Kill();
  }
  x = home_x + GameRand() % 4 - 2;
  y = home_y + GameRand() % 4 - 2;
}

void ChapterEndPicture::Draw() {
  if (!surface || !gBackBuffer) return;
  const int32_t h = surface->Height(), half = h / 2;
  const int32_t d = disturbance;
  // Rows shear more the further they lie from the middle. At d = 128 and h = 100, c lies in
  // -64..63: row 0 moves by c, row 25 by half of it, row 50 not at all, and the blend strength is
  // 128.
  for (int32_t a = 0; a < h; ++a) {
    const int32_t c = d > 0 ? GameRand() % d - d / 2 : 0;
    // A picture of one row has no middle to shear from.
    const int32_t shift = half > 0 ? std::abs(a - half) * c / half : 0;
    const Rect row = {0, a, surface->Width(), a + 1};
    surface->BlitRect(gBackBuffer, x + shift, y + a, &row, BLEND_ADD, 256 - d);
  }
}
