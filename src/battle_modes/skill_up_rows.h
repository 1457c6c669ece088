// The technique rows of the skill-up screen: per button slot the name, the
// overheat-cost bar, the level pips and the experience gauge, counting the
// fight's gains up frame by frame with badges, labels and sounds, and
// finally stamping the finished picture into the dimmer's still.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "battle_modes/skill_up.h"

class SoundBuffer;
class Surface;

constexpr const char* SKILL_UP_ANI = "SkillUp.ani";

// The dimmer's held still the skill-up parts stamp their final pictures
// into; null while no dimmer holds one.
Surface* SkillUpStill();

// An eased counter: n steps of n(n+1)/2, the step falling by one a frame.
struct SkillUpEase {
  int32_t c = 0, n = 0;
  void Start(int32_t from, int32_t steps) {
    c = from;
    n = steps;
  }
  // Up (or down) by the step; true on the frame the step runs out.
  bool Up() {
    c += n;
    return --n <= 0;
  }
  bool Down() {
    c -= n;
    return --n <= 0;
  }
};

// The words of the skill-up screen's parts and rows, by part.
enum SkillUpParamWord : int32_t {
  SKILL_UP_PARAM_SLOT = SCREEN_PARAM_ID,  // a technique row
  SKILL_UP_PARAM_X = SCREEN_PARAM_X,
  SKILL_UP_PARAM_Y = SCREEN_PARAM_Y,
  SKILL_UP_PARAM_TICK = 4,
  SKILL_UP_PARAM_REDUCTION = 4,  // the cost number
  SKILL_UP_PARAM_DELAY = 5,
  SKILL_UP_PARAM_CLIP_LEFT = 6,  // the flash, to word 9
  SKILL_UP_PARAM_CLIP_TOP = 7,
  SKILL_UP_PARAM_CLIP_RIGHT = 8,
  SKILL_UP_PARAM_CLIP_BOTTOM = 9,
  SKILL_UP_PARAM_GLOW = 6,  // a hex cell
};

class SkillUpLevelBadge : public ScreenObject {
 public:
  // Word 3 the row's y, word 4 the tick.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override { ReleaseAniSet(); }
  void Update() override;
  void Draw() override;
  int32_t level = 256;
};

class SkillUpLevelUpLabel : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override { ReleaseAniSet(); }
  void Update() override;
  void Draw() override;
  int32_t level = 0;
};

class SkillUpCostLimitLabel : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override { ReleaseAniSet(); }
  void Update() override;
  void Draw() override;
  int32_t level = 256;
};

// Word 4 the reduction shown.
class SkillUpCostNumber : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  SkillUpEase ease;
  int32_t hot_x = 0, hot_y = 0;
};

enum : int32_t {
  ROW_DELAY = 0,
  ROW_SLIDING = 1,
  ROW_ORNAMENTS = 2,
  ROW_COUNTING = 3,
  ROW_FINISHED = 4,
};

// Word 1 the slot (0..11), words 2 and 3 the position, 4 the tick, 5 the
// delay.
class TechniqueRow : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Kill() override;

  void DrawCostBar();
  void DrawLevelPips();
  void DrawExpGauge();

  SkillUpLine line{};
  int32_t delay = 0;
  SkillUpEase ease;
  Surface* name_picture = nullptr;
  Surface* cost_bar = nullptr;
  Surface* pips = nullptr;
  Surface* gauge = nullptr;
  Surface* gauge_before = nullptr;
  SkillUpLevelBadge* badge = nullptr;
  SkillUpLevelUpLabel* level_up_label = nullptr;
  SkillUpCostLimitLabel* cost_limit_label = nullptr;
  SkillUpCostNumber* cost_number = nullptr;
  SoundBuffer* tick_sound = nullptr;
  SoundBuffer* level_sound = nullptr;
  int32_t shown_exp_before = 0;
  int32_t shown_exp = 0;
  int32_t exp_left = 0;
  int32_t shown_cost = 0;
  int32_t cost_left = 0;
  int32_t shown_level = 0;
  int32_t levelled = 0;

 private:
  void StartCounting();
  void CountFrame();
  void Stamp(Surface* picture, int32_t px, int32_t py);
};
