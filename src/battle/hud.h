// The battle HUD: the mecha panels, the gauges and the hit counters.
#pragma once

#include <cstdint>

struct TaskRecord;

// The panel of a mecha removed.
void HUD_BatWnd_Delete(TaskRecord* mecha);
// The player's hit counters back to 0.
void HUD_HitCnt_Clear();
// What a hit tells the panel of the mecha it took HP from: the remainder
// and bars before it and the damage.
void HUD_BatWnd_Hit(TaskRecord* mecha, int32_t remainder, int32_t bars, int32_t damage);
// A damage chip over the HP bar from `left` to `right` (in 16ths of HP; a
// negative left end reaches into the bar below).
void HUD_Gage_Create(TaskRecord* mecha, int32_t right, int32_t left);
