// What the script is waiting on, and whether text is being skipped: the
// state the scheduler tests once a frame and the commands, windows, effects
// and screens set or read.
#pragma once

#include <cstdint>

enum WaitKindValue : int32_t {
  WAIT_IDLE = 0,
  WAIT_RUN = 1,
  WAIT_MESSAGE = 2,
  WAIT_EFFECT_GONE = 3,
  WAIT_WINDOW_OPEN = 4,
  WAIT_WINDOW_GONE = 5,
  WAIT_STAND_SHOWN = 6,
  WAIT_STAND_GONE = 7,
  WAIT_STAND_POSE = 8,
  WAIT_CHOICE = 9,
  WAIT_EFFECT_READY = 10,
  WAIT_EFFECT_END = 11,
  WAIT_SOUND = 12,
  WAIT_FRAMES = 13,
  WAIT_BGM_POSITION = 14,
  WAIT_CHAPTER_SCREEN = 15,
  WAIT_SUSPENDED = 16,
  WAIT_MOVIE = 17,
  WAIT_DEMO_LOGO = 18,
  WAIT_TITLE = 19,
  WAIT_CG_GALLERY = 20,
  WAIT_SCENE_GALLERY = 21,
  WAIT_SOUND_MODE = 22,
  WAIT_DIAGNOSIS = 23,
  WAIT_RANKING = 24,
  WAIT_SPRITE_FADE = 25,
  WAIT_DATABASE_OPEN = 27,
  WAIT_DATABASE_GONE = 28,
  WAIT_DATABASE_ENTRY = 29,
  WAIT_DATABASE_LIST = 30,
  WAIT_DATABASE_SIDE = 31,
  WAIT_DATABASE_RESULT_A = 32,
  WAIT_DATABASE_RESULT_B = 33,
  WAIT_CONFIRM = 35,
  WAIT_SAVE_CONFIRM = 36,
  WAIT_SAVE_MENU = 37,
  WAIT_CAPTION = 38,
  WAIT_SHAKE = 39,
  WAIT_KEY = 40,
  WAIT_DETAIL_OPEN = 41,
  WAIT_DETAIL_GONE = 42,
  WAIT_DEVELOPED = 43,
  WAIT_REPLAY_MENU = 44,
  WAIT_VOICE_MARK = 45,
  WAIT_DOWNLOAD = 46,
};

// The current wait condition; other modules write it directly.
extern int32_t WaitKind;
// Frames, milliseconds, a voice mark or a step, by kind.
extern int32_t gWaitCounter;
// The message window id (0-15) or script sprite id the wait refers to.
extern int32_t gWaitWindow;
// The stand slot (0-4) the wait refers to.
extern int32_t gWaitStandSlot;
// The last confirmation box's answer, written by the box: 0 is its first
// button (yes).
extern int32_t gConfirmAnswer;
// Skip mode switched on by the game menu; any confirm press ends it.
extern int32_t gSkipToggle;
// Skip asked for during this frame.
extern int32_t gSkipHeld;
// The adventure's skip mode: tasks run several passes a frame while it is on.
// Written by the scheduler every frame.
extern int32_t gSkipActive;
// Whether skipping is possible now (the game menu shows it).
extern int32_t gSkipAllowed;
// This frame's press has been used up.
extern int32_t gClickConsumed;

void SetWaitKind(int32_t kind);
int32_t GetWaitKind();

// A left, right or middle mouse press, or pad button 1-3 pressed, this frame.
int32_t ConfirmPress();
