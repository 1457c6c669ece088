// The battle rules' globals put back to their start values (no mecha, no
// model data, no bullet table, the script state, HUD, AI switches and
// replay record as at start), then the stage's.
#pragma once

void ResetBattleState();
