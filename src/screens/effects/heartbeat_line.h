// The heartbeat line (script command 64, and the chapter title screen): a
// flat line with a burst of random spikes round x = 320, stamped with a
// glow cell and swept in from the left; the spikes flatten, the line fades
// and it ends by itself after 13 frames. The script does not wait for it.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class HeartbeatLine : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t reveal_x = 0;  // points left of it are drawn
  int32_t amplitude = 160;
  int32_t level = 256;
};

// A new, unregistered object for AddScreenObject.
HeartbeatLine* NewHeartbeatLine();
