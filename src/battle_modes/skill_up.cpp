#include "battle_modes/skill_up.h"

#include "platform/pending.h"

void SkillUp_Step() {
  PENDING();
}
