// The battle HUD: the mecha panels, the gauges and the hit counters.
#pragma once

#include <cstdint>

struct TaskRecord;

// The panel of a mecha removed.
void HUD_BatWnd_Delete(TaskRecord* mecha);
// The player's hit counters back to 0.
void HUD_HitCnt_Clear();
