// The staff roll of the ending: credit lines that shimmer in, may glide
// sideways and scroll up the screen (StaffRoll, script command 129/0), and
// caption cards with a sweeping light-bar wipe (StaffRollCard, 129/6).
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

enum StaffRollParamWord : int32_t {
  STAFF_ROLL_PARAM_CELL = SCREEN_PARAM_ID,
  STAFF_ROLL_PARAM_X = SCREEN_PARAM_X,
  STAFF_ROLL_PARAM_Y = SCREEN_PARAM_Y,
  STAFF_ROLL_PARAM_KIND = 8,  // StaffRoll only
};

// Words 1 cell of "Staffroll1.ani" animation 0, 2 x, 3 y, 8 kind (0..4).
// Kinds 0 and 1 glide 264 px right and left while they shimmer in; kinds 3
// and 4 stop at y 180 and 260 and wait for Close; the others scroll away.
class StaffRoll : public ScreenObject {
 public:
  enum : int32_t { STATE_ENTERING = 0, STATE_SCROLLING = 1, STATE_STOPPED = 3, STATE_LEAVING = 4 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  // x in 1/256 pixel (the base x); y in pixels.
  int32_t kind = 0;
  int32_t vx = 0, ax = 0;  // 1/256 pixel per frame
  int32_t disturbance = 256;
};

// Words 1 cell of "Staffroll2.ani" animation 0, 2 x, 3 y. The wipe runs
// from the left for x < 320, from the right for x > 320 and out of the
// centre at 320.
class StaffRollCard : public ScreenObject {
 public:
  enum : int32_t { STATE_APPEARING = 0, STATE_SHOWN = 1, STATE_LEAVING = 2 };
  static constexpr int32_t kBars = 80;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t direction = 0;  // 0 from the left, 1 from the right, 2 from the centre
  int32_t level = 256;
  int32_t bars[kBars] = {};
  int32_t filled = 0;
};

StaffRoll* NewStaffRoll();
StaffRollCard* NewStaffRollCard();
