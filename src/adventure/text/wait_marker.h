// The small blinking square that shows where the player's click will go on
// with the text. One at a time, gWaitMarker, made by the message window and
// moved by the glyphs as they appear.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class WaitMarker : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  // Kills it at once.
  void Close() override;
  // Moves it there, shown, blink phase 0.
  void SetPosition(int32_t nx, int32_t ny) override;
  // Shown again where it stands (after a hide).
  void Reshow();

  uint16_t colour = 0;
};

extern WaitMarker* gWaitMarker;

// Closes and forgets gWaitMarker.
void CloseWaitMarker();
