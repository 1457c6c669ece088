// The challenge mode's power-up screen: a battle's points poured into one
// of six portrait gauges, the reward picture of a full gauge, and the
// stages the battle unlocked.
#pragma once

#include <cstdint>

#include "battle_modes/hell.h"
#include "battle_modes/hell_parts.h"

enum HellPwState : int32_t {
  HELL_PW_OPEN = 0,
  HELL_PW_SETUP = 1,
  HELL_PW_ROULETTE = 2,
  HELL_PW_STOP = 3,
  HELL_PW_TRANSFER = 4,
  HELL_PW_REWARD = 5,
  HELL_PW_REWARD_WAIT = 6,
  HELL_PW_CLOSE = 7,
  HELL_PW_CLOSE_WAIT = 8,
  HELL_PW_REWARD_CLOSE = 9,
  HELL_PW_REWARD_CLOSE_WAIT = 10,
  HELL_PW_UNLOCK = 11,
  HELL_PW_UNLOCK_WAIT = 12,
  HELL_PW_UNLOCK_CLOSE = 13,
  HELL_PW_UNLOCK_CLOSE_WAIT = 14,
  HELL_PW_END = 15,
};

// The gallery entries and pictures of the six rewards.
enum : int32_t { HELL_REWARD_CG_FIRST = 174, HELL_REWARD_VISUAL_FIRST = 921 };

struct HellPowerUpRecord {
  int32_t sub_state;  // a HellPwState
  int32_t roulette;   // 0-5, the portrait the highlight is on
  HellPart label_a, label_b, unlock_label, points_panel;
  HellPart stripes[2];
  HellPart portraits[HELL_PORTRAIT_COUNT];
  HellPart gauge_panels[HELL_PORTRAIT_COUNT];
  int32_t transfer_done;  // the points have all been moved
  int32_t unlock_rows;    // rows of the unlock list
};
extern HellPowerUpRecord HellPowerUp;

int32_t Hell_PowerUp_Step();
void Hell_Pw_Setup();
void Hell_Pw_Roulette();
void Hell_Pw_Stop();
void Hell_Pw_Transfer();
// One point from the battle's points into the chosen gauge: 1 when no
// point is left.
int32_t Hell_Pw_Point();
void Hell_Pw_Reward();
void Hell_Pw_Unlock();
// The portrait after `from` (wrapping after 5) whose gauge is below 100,
// searching at most six steps: `from` itself when it is the only open one,
// -1 when every gauge is full.
int32_t Hell_Pw_Next_Open(int32_t from, const int8_t gauges[HELL_PORTRAIT_COUNT]);
// The gallery flag of portrait p's reward set and the settings saved.
void Hell_Pw_Mark_Reward(int32_t p);
