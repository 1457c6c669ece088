// The gate of the dive: two green lines drawn in from the screen's sides
// along its middle, a white band, the lines parting round a mark, and on
// its close the lines and the growing mark fading away. It lives on the
// layer of the screen's front objects, so it is drawn over the tunnel and
// outlives the dive until its own close has run.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class LineTrace;
class SoundBuffer;

enum DiveGateState : int32_t {
  GATE_TRACING = 0,  // the two lines drawn in (8 updates)
  GATE_FLASH = 1,    // a white band along the middle fades (8)
  GATE_PARTING = 2,  // the lines part to rows 222 and 257 (8)
  GATE_BURST = 4,    // the mark shows in a fading white band (8)
  GATE_OPEN = 5,     // held open until the dive closes it
  GATE_CLOSING = 6,  // the lines part further and fade with the growing mark (8)
};

class DiveGate : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  // Gives the mark and the sound back.
  void Destroy() override;
  void Update() override;
  void Draw() override;
  // Starts the closing; the gate kills itself when it has run.
  void Close() override;
  // Kills the line traces it still holds as well.
  void Kill() override;

  AniSet* mark = nullptr;  // "Dive.ani", keyed
  SoundBuffer* sound = nullptr;
  LineTrace* traces[2] = {};
  uint16_t colour = 0;
  int32_t total = 0;

 private:
  void KillTraces();
};
