#include "battle_modes/skill_up_screen.h"

#include "platform/pending.h"

ScreenObject* NewSkillUpScreen() {
  PENDING();
  return nullptr;
}
