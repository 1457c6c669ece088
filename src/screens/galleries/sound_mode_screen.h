// The sound mode (script command 7; the script waits until its slot is
// empty): 30 track buttons in two columns of 15 that play the music tracks
// heard so far, and replay, stop and exit buttons. Tracks not heard stay
// dark and refuse.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class GalleryPageButton;
class Surface;

constexpr int32_t SOUND_MODE_TRACKS = 30;

enum TrackButtonParamWord : int32_t {
  TRACK_BUTTON_PARAM_TRACK = SCREEN_PARAM_ID,
  TRACK_BUTTON_PARAM_X = SCREEN_PARAM_X,
  TRACK_BUTTON_PARAM_Y = SCREEN_PARAM_Y,
  TRACK_BUTTON_PARAM_HEARD = 8,
};

// Words 1 track, 2 x, 3 y, 8 heard. The level is the slide counter while
// the button drops into place and its highlight afterwards.
class TrackButton : public ScreenObject {
 public:
  enum : int32_t { STATE_SLIDING = 0, STATE_SHOWN = 1 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  void FocusOn();
  void FocusOff();

  int32_t track = 0;
  int32_t heard = 0;
  int32_t focused = 0;
  int32_t visible = 1;
  int32_t level = 0;
  int32_t total = 36;
  Surface* highlight = nullptr;  // `surface` is the plate
};

class SoundModeScreen : public ScreenObject {
 public:
  enum : int32_t { STATE_OPENING = 0, STATE_BUILDING = 1, STATE_CHOOSING = 2, STATE_LEAVING = 3 };
  enum : int32_t { BUTTON_REPLAY = 0, BUTTON_STOP = 1, BUTTON_EXIT = 2 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;

  GalleryPageButton* buttons[3] = {nullptr, nullptr, nullptr};
  TrackButton* tracks[SOUND_MODE_TRACKS] = {};
  int32_t focused_button = -1;  // never both focused
  int32_t focused_track = -1;
  int32_t remembered_button = 0;
  int32_t chosen = -1;
  int32_t rows_built = 0;

 private:
  bool TracksReady() const;
  void Focus(int32_t button, int32_t track);
  void Move(uint16_t repeat);
  bool Decide();
  bool Cancel();
  void Hover();
  void Leave(int32_t sound);
};

// A new, unregistered object for AddScreenObject.
SoundModeScreen* NewSoundModeScreen();
