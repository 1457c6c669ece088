// The chapter end (word 1 the chapter); it holds the chapter-screen slot.
// The whole screen turns into grey static with a looping hiss that follows
// its strength, the chapter's "<stem>_end.bmp" shivers in the lower right,
// and after four bursts (or a skip once the static has risen) it fades.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class ChapterEndPicture;
class SoundBuffer;

class ChapterEndScreen : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t level = 0;
  int32_t burst_timer = 0;
  int32_t bursts = 0;
  ChapterEndPicture* picture = nullptr;  // null once closed, or without one
  SoundBuffer* sound = nullptr;
};

class ChapterEndPicture : public ScreenObject {
 public:
  // Word 1 the chapter. Without its picture the object kills itself.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override { state = 1; }

  int32_t home_x = 0, home_y = 0;
  int32_t disturbance = 256;
};

// The hiss's volume in hundredths of a decibel for the SE volume setting
// (0..128) and the static's level.
int32_t ChapterEndVolume(int32_t se_volume, int32_t level);

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ChapterEndScreen* NewChapterEndScreen();
