// The battle modes' globals put back to their start values (the battle
// preparation menu, the skill-up step, the wave and challenge modes), then
// the adventure engine's.
#pragma once

void ResetBattleModesState();
