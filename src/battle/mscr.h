// The battle script's mecha commands: mecha types and weapons loaded for the
// battle, mecha placed, moved, steered, and scripted moves queued.
#pragma once

#include <cstdint>

struct TaskRecord;

int32_t mSCR_Meka_Load(int32_t type, int32_t weapon, int32_t voice);
int32_t mSCR_Meka_Del(int32_t type, int32_t weapon);
int32_t mSCR_Chr_Set(int32_t team, int32_t slot, int32_t type, int32_t level, int32_t kind,
                     int32_t x, int32_t y, int32_t z);
int32_t mSCR_Chr_Del(int32_t slot);
int32_t mSCR_Chr_Pos_Set(int32_t slot, int32_t x, int32_t y, int32_t z);
int32_t mSCR_Chr_Dir_Set(int32_t slot, int32_t heading);
int32_t mSCR_Chr_Face_Set(int32_t slot, int32_t direction);
int32_t mSCR_Chr_Speed_Set(int32_t slot, int32_t speed, int32_t rate);
int32_t mSCR_Chr_Vspeed_Set(int32_t slot, int32_t speed, int32_t value);
int32_t mSCR_Chr_Target_Set(int32_t slot, int32_t target);
int32_t mSCR_Chr_Camera_Set(int32_t slot);
int32_t mSCR_Chr_Level_Set(int32_t slot, int32_t level);
int32_t mSCR_Chr_Reset(int32_t slot, int32_t parameter);
int32_t mSCR_Chr_Hp_Get(int32_t slot);
int32_t mSCR_Wpn_Load(int32_t type, int32_t weapon);
int32_t mSCR_Wpn_Del(int32_t type, int32_t weapon);
int32_t mSCR_Chr_Show(int32_t slot, int32_t flag);
int32_t mSCR_Chr_Unknown_Set(int32_t slot, int32_t flag);
int32_t mSCR_Chr_Fly_Set(int32_t slot, int32_t value);
int32_t mSCR_Chr_Hp_Add(int32_t slot, int32_t percent);
int32_t mSCR_Chr_Mov_Goto(int32_t slot, int32_t x, int32_t y, int32_t gait, int32_t speed);
int32_t mSCR_Chr_Mov_Wait(int32_t slot, int32_t direction, int32_t frames);
int32_t mSCR_Chr_Mov_Waza(int32_t slot, int32_t technique, int32_t frames);
int32_t mSCR_Chr_Mov_Anim(int32_t slot, int32_t animation, int32_t parameter, int32_t frames);
int32_t mSCR_Chr_Mov_Destroy(int32_t slot);
int32_t mSCR_Chr_Mov_Motion8(int32_t slot);
int32_t mSCR_Chr_Mov_Motion9(int32_t slot);
int32_t mSCR_Chr_Mov_Motion10(int32_t slot);
int32_t mSCR_Chr_Mov_Start();
// The per-frame step of a mecha whose controller is its scripted move queue.
int32_t mSCR_Chr_Mov_Exec(TaskRecord* mecha, int32_t row);
// A mecha of the team destroyed: the team's live count lowered.
void mSCR_Team_Count_Down(int32_t team);
// Live mecha opposing the mecha.
int32_t mSCR_Enemy_Count(TaskRecord* mecha);
