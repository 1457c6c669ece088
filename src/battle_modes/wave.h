// The endless wave mode (main mode 7).
#pragma once

#include <cstdint>

// Result of a mode step that hands the frame back to the adventure.
enum : int32_t { MODE_STEP_BACK_TO_ADVENTURE = 2 };

int32_t Wave_Step();
void Wave_Set_StartKind(int32_t start_kind);
void Wave_Set_Slot(int32_t slot);
// The wave number of the control record: the waves completed in the run.
int32_t Wave_Get_Number();
void Wave_Reopen_Delete(int32_t slot);
void Wave_Replay_Finish();
