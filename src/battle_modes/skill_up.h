// The skill-up step after a fight (main mode 6).
#pragma once

void SkillUp_Step();
