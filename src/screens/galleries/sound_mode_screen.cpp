/*
 * Lets the player choose music from two columns of 15 track buttons and three control buttons.
 * Update waits out the opening fade, adds one row per update, then handles input once the track
 * buttons have slid in and no effect is running. The input methods share focused_button and
 * focused_track, of which at most one is set, and chosen keeps the last track picked for the
 * replay button. Leaving fades the picture and the music, and the screen kills itself when the
 * effect is over.
 */
#include "screens/galleries/sound_mode_screen.h"

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "adventure/run/music.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/galleries/gallery_kit.h"

namespace {

constexpr const char* kSet = "SoundMode.Ani";
constexpr int32_t kBackground = 918;
constexpr int32_t kRows = 15;

}  // namespace

// Draws the button once into its own surfaces, so Draw can mostly blit them. An unheard track is
// drawn darkened at level 128 and gets no frame of animation 3.
void TrackButton::Create(const ScreenObjectParams* params) {
  layer = 1;
  track = params ? params->Word(TRACK_BUTTON_PARAM_TRACK) : 0;
  x = params ? params->Word(TRACK_BUTTON_PARAM_X) : 0;
  y = params ? params->Word(TRACK_BUTTON_PARAM_Y) : 0;
  heard = params ? params->Word(TRACK_BUTTON_PARAM_HEARD) : 0;
  focused = 0;
  visible = 1;
  level = 0;
  step = 8;
  // The sum 8 + 7 + ... + 1 of the steps, so level reaches total exactly when step reaches 0.
  total = 36;
  state = STATE_SLIDING;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kSet, 1) : nullptr;
  surface = new Surface(298, 26, 1);
  highlight = new Surface(298, 26, 1);
  surface->Clear();
  highlight->Clear();
  if (!ani) return;
  const int32_t mode = heard ? BLEND_COPY : BLEND_FADE_BLACK;
  const int32_t draw_level = heard ? 256 : 128;
  ani->Draw(surface, 0, 0, 2, track, mode, draw_level);
  ani->Draw(surface, 43, 0, 1, 0, mode, draw_level);
  ani->Draw(highlight, 0, 0, 4, 0, mode, draw_level);
  if (heard) ani->Draw(surface, 170, 17, 3, track, BLEND_ADD, 256);
}

void TrackButton::Destroy() {
  ReleaseAniSet();
  delete surface;
  surface = nullptr;
  delete highlight;
  highlight = nullptr;
}

// The slide slows down as it goes: level runs 8, 15, 21, 26, 30, 33, 35, 36, and the button is
// shown after eight updates. From then on level is the strength of the focus glow, falling from
// 256 to 128.
void TrackButton::Update() {
  if (state == STATE_SLIDING) {
    level += step;
    step -= 1;
    if (step <= 0) state = STATE_SHOWN;
  } else if (focused && level > 128) {
    level -= 16;
  }
}

void TrackButton::Draw() {
  if (!visible || !surface || !gBackBuffer) return;
  if (state == STATE_SLIDING) {
    // Slides down from 64 pixels above while fading in: level 8 gives y + 14 - 64 = y - 50 at
    // strength 56. Level 36 would give y at 256, so the change to the plain copy below does not
    // jump.
    surface->Blit(gBackBuffer, x, y + level * 64 / total - 64, BLEND_ALPHA, level * 256 / total);
    return;
  }
  surface->Blit(gBackBuffer, x, y, BLEND_COPY, 256);
  if (!focused) return;
  if (ani) ani->Draw(gBackBuffer, x + 43, y, 1, 0, BLEND_ADD, level);
  highlight->Blit(gBackBuffer, x, y, BLEND_NOISE, level);
}

// Overwrites the level that the slide also uses, so the focus must wait until the button is shown;
// the screen's TracksReady check sees to that.
void TrackButton::FocusOn() {
  level = 256;
  focused = 1;
}

void TrackButton::FocusOff() {
  focused = 0;
}

SoundModeScreen* NewSoundModeScreen() {
  return new SoundModeScreen();
}

void SoundModeScreen::Create(const ScreenObjectParams*) {
  gCurrentScreens.sound_mode = this;
  layer = 1;
  chosen = -1;
  focused_button = focused_track = -1;
  remembered_button = 0;
  rows_built = 0;
  state = STATE_OPENING;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kSet, 1) : nullptr;
  const int32_t places[3][2] = {{386, 6}, {426, 6}, {585, 5}};
  for (int32_t i = 0; i < 3; ++i) {
    ScreenObjectParams p{};
    p.words[GALLERY_PARAM_ID] = i;
    p.words[GALLERY_PARAM_X] = places[i][0];
    p.words[GALLERY_PARAM_Y] = places[i][1];
    p.SetPointer(PAGE_BUTTON_PARAM_ANI_NAME, kSet);
    buttons[i] = static_cast<GalleryPageButton*>(AddScreenObject(new GalleryPageButton(), &p));
  }
  ShowVisual(kBackground);
  FadeIn(20);
}

void SoundModeScreen::Destroy() {
  if (gCurrentScreens.sound_mode == this) gCurrentScreens.sound_mode = nullptr;
  for (GalleryPageButton*& b : buttons) {
    if (b) b->Kill();
    b = nullptr;
  }
  for (TrackButton*& t : tracks) {
    if (t) t->Kill();
    t = nullptr;
  }
  ReleaseAniSet();
}

bool SoundModeScreen::TracksReady() const {
  for (const TrackButton* t : tracks) {
    if (t && t->state != TrackButton::STATE_SHOWN) return false;
  }
  return !gCurrentScreens.effect;
}

void SoundModeScreen::Update() {
  switch (state) {
    case STATE_OPENING:
      if (!gCurrentScreens.effect) state = STATE_BUILDING;
      break;
    case STATE_BUILDING: {
      // One row each update, so the rows slide in one after another. Row 2 makes tracks 2 and 17
      // at y = 34 + 58 = 92.
      const int32_t r = rows_built++;
      for (int32_t column = 0; column < 2; ++column) {
        const int32_t track = column * kRows + r;
        ScreenObjectParams p{};
        p.words[TRACK_BUTTON_PARAM_TRACK] = track;
        p.words[TRACK_BUTTON_PARAM_X] = column == 0 ? 20 : 320;
        p.words[TRACK_BUTTON_PARAM_Y] = 34 + 29 * r;
        p.words[TRACK_BUTTON_PARAM_HEARD] = gSystemData.bgm_heard[track] != 0 ? 1 : 0;
        tracks[track] = static_cast<TrackButton*>(AddScreenObject(new TrackButton(), &p));
      }
      if (rows_built >= kRows) state = STATE_CHOOSING;
      break;
    }
    case STATE_CHOOSING:
      if (!TracksReady()) break;
      // Gives the first track the focus when nothing has it, since Move needs a focused item to
      // start from.
      if (focused_button < 0 && focused_track < 0) Focus(-1, 0);
      if (GamePad.repeat & (PAD_UP | PAD_DOWN | PAD_LEFT | PAD_RIGHT)) {
        Move(GamePad.repeat);
      } else if (!Decide() && !Cancel() && gMouseMoved) {
        Hover();
      }
      break;
    default:
      if (gCurrentScreens.effect) break;
      RemoveVisual();
      Kill();
      break;
  }
}

void SoundModeScreen::Focus(int32_t button, int32_t track) {
  if (focused_button >= 0 && buttons[focused_button]) buttons[focused_button]->FocusOff();
  if (focused_track >= 0 && tracks[focused_track]) tracks[focused_track]->FocusOff();
  focused_button = button;
  focused_track = track;
  if (button >= 0 && buttons[button]) buttons[button]->FocusOn();
  if (track >= 0 && tracks[track]) tracks[track]->FocusOn();
}

// Tracks 0 to 14 are the left column and 15 to 29 the right. Up from the top of either column, or
// down from its bottom, goes to the remembered button; a button leads back to the left column, up
// to track 14 or down to track 0.
void SoundModeScreen::Move(uint16_t repeat) {
  const int32_t b = focused_button, t = focused_track;
  int32_t nb = -1, nt = -1;
  if (repeat & PAD_UP) {
    if (b >= 0) {
      remembered_button = b;
      nt = kRows - 1;
    } else if (t == 0 || t == kRows) {
      nb = remembered_button;
    } else {
      nt = t - 1;
    }
  } else if (repeat & PAD_DOWN) {
    if (b >= 0) {
      remembered_button = b;
      nt = 0;
    } else if (t == kRows - 1 || t == 2 * kRows - 1) {
      nb = remembered_button;
    } else {
      nt = t + 1;
    }
  } else if (b >= 0) {
    nb = (repeat & PAD_LEFT) ? (b + 2) % 3 : (b + 1) % 3;
  } else {
    // Left and right both switch columns within the row: 3 goes to 18 and 18 to 3.
    nt = t < kRows ? t + kRows : t - kRows;
  }
  PlaySystemSound(1);
  Focus(nb, nt);
}

void SoundModeScreen::Leave(int32_t sound) {
  FadeOut(20);
  for (GalleryPageButton* b : buttons) {
    if (b) b->visible = 0;
  }
  for (TrackButton* t : tracks) {
    if (t) t->visible = 0;
  }
  FadeOutBgm(1000);
  state = STATE_LEAVING;
  PlaySystemSound(sound);
}

// The pad decides on the focused item wherever the mouse is, but a click must hit it. True means
// the input was used, even if the track was refused.
bool SoundModeScreen::Decide() {
  bool hit = false;
  if (focused_button >= 0 && buttons[focused_button]) {
    hit = buttons[focused_button]->HitTestCell(MouseX, MouseY) != 0;
  } else if (focused_track >= 0 && tracks[focused_track]) {
    hit = tracks[focused_track]->HitTestSurface(MouseX, MouseY) != 0;
  }
  if (!(GamePad.pressed & PAD_BUTTON1) && !((MouseButtonState & MOUSE_LEFT_PRESSED) && hit)) {
    return false;
  }
  switch (focused_button) {
    case BUTTON_REPLAY:
      // Replay has no track to start until one has been chosen; stopping keeps the choice, so
      // replay can start it again.
      if (chosen >= 0) PlayBgm(chosen, 0);
      PlaySystemSound(2);
      break;
    case BUTTON_STOP:
      StopBgm();
      PlaySystemSound(2);
      break;
    case BUTTON_EXIT:
      Leave(2);
      break;
    default: {
      const TrackButton* t = focused_track >= 0 ? tracks[focused_track] : nullptr;
      if (t && t->heard) {
        chosen = t->track;
        PlayBgm(chosen, 0);
        PlaySystemSound(2);
      } else {
        PlaySystemSound(5);
      }
      break;
    }
  }
  return true;
}

bool SoundModeScreen::Cancel() {
  if (!(MouseButtonState & MOUSE_RIGHT_PRESSED) && !(GamePad.pressed & PAD_BUTTON2)) return false;
  Leave(4);
  return true;
}

// An item already focused is skipped, so moving the mouse within it does not repeat the sound or
// restart the glow.
void SoundModeScreen::Hover() {
  for (int32_t i = 0; i < 3; ++i) {
    if (i != focused_button && buttons[i] && buttons[i]->HitTestCell(MouseX, MouseY)) {
      PlaySystemSound(1);
      Focus(i, -1);
      break;
    }
  }
  for (int32_t i = 0; i < SOUND_MODE_TRACKS; ++i) {
    if (i != focused_track && tracks[i] && tracks[i]->HitTestSurface(MouseX, MouseY)) {
      PlaySystemSound(1);
      Focus(-1, i);
      break;
    }
  }
}
