// The remaining battle time (script commands 39 and 40) as mm:ss:hh at
// (500, 16), pulsing between levels 128 and 256, in the warning row for the
// last 30 seconds. Word 1 is the time source flag. It is kept in the
// rest-time slot; its Close ends it at once.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object.h"

// The cells of a time of `t` frames (30 a second): the animation row and
// the ticks of the minutes', seconds' and hundredths' tens and ones.
struct RestTimeCells {
  int32_t row;
  int32_t digits[6];
};
RestTimeCells RestTimeCellsOf(int32_t t);

enum RestTimeParamWord : int32_t {
  REST_TIME_PARAM_SOURCE = OPENED_REST_TIME_SOURCE,
};

class RestTimeDisplay : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override { Kill(); }

  // The display of `t` frames at the current level.
  void DrawTime(int32_t t) const;

  int32_t source = 0;  // the time source flag
  int32_t level = 256;
  int32_t level_step = -8;
};

// A new, unregistered object for AddScreenObject.
RestTimeDisplay* NewRestTimeDisplay();
