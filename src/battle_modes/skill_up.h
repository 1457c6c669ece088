// The skill-up step after a fight (main mode 6): experience, levels and
// overheat-cost reductions of the equipped techniques, unlocks for
// development after story fights, the skill-up screen and the hand-back.
#pragma once

#include <cstdint>

#include "battle/progress.h"

constexpr int32_t SKILL_UP_LINES = WAZA_LOADOUT_SLOTS;
constexpr int32_t SKILL_UP_NAME_SIZE = 260;
constexpr int32_t SKILL_UP_LEVEL_EXP = 10000;
constexpr int32_t SKILL_UP_LEVEL_MAX = 2;
constexpr int32_t SKILL_UP_COST_REDUCTION_MAX = 130;
constexpr int32_t SKILL_UP_GROUPS = 63;

// What the settlement gave one loadout slot, for the skill-up screen.
struct SkillUpLine {
  char name[SKILL_UP_NAME_SIZE];
  int8_t level;        // before this settlement's level-ups
  int32_t exp_before;  // 10,000 when the level was already 2
  int32_t exp_gain;
  uint8_t exp_capped;  // wave run: cut to the run's cap
  int16_t base_cost;
  int16_t eff_cost;  // before this settlement
  int16_t cost_gain;
  uint8_t cost_capped;
};
extern SkillUpLine SkillUpLines[SKILL_UP_LINES];

using SkillUpStepFunc = int32_t (*)();
extern const SkillUpStepFunc SkillUpStepTable[2];
extern int8_t SkillUpStepIndex;

// Prerequisites of a technique group: {group, minimum use points}, -999 none.
struct SkillUpPrerequisite {
  int32_t group;
  int32_t minimum;
};
extern const SkillUpPrerequisite SkillUpUnlockTable[SKILL_UP_GROUPS][3];

// The wave run's caps per loadout slot (copies of each slot's progress taken
// when the run started); the wave mode points it at its run record, null
// outside a run.
extern const WazaProgress* SkillUpWaveCaps;

void SkillUp_Step();
int32_t SkillUp_Start();
int32_t SkillUp_End();
void SkillUp_Calc();
void SkillUp_Calc_Slot(int32_t slot);
void SkillUp_Unlock();
