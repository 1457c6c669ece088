// The battle script's mecha commands: mecha types and weapons loaded for the
// battle, mecha placed, moved, steered, and scripted moves queued.
#pragma once

#include <cstdint>

struct TaskRecord;

constexpr int32_t CHRMOV_ENTRIES = 24;

enum ChrMovKind : int32_t {
  CHRMOV_GOTO = 0,
  CHRMOV_WAIT = 1,
  CHRMOV_WAZA = 2,
  CHRMOV_ANIM = 3,
  CHRMOV_HIDE = 4,
  CHRMOV_DESTROY = 5,
  CHRMOV_MOTION8 = 6,
  CHRMOV_MOTION9 = 7,
  CHRMOV_MOTION10 = 8,
};

struct ChrMovEntry {
  uint8_t used;
  int32_t kind;  // ChrMovKind
  int32_t p[5];  // p1-p5
};

// The scripted moves of one mecha slot; not part of the battle snapshot.
struct ChrMovQueue {
  uint8_t running;
  uint8_t ai;  // the mecha kind given to mSCR_Chr_Set: non-zero fights by AI
  int32_t current;
  ChrMovEntry entries[CHRMOV_ENTRIES];
};
extern ChrMovQueue ChrMovQueues[32];

int32_t mSCR_Meka_Load(int32_t type, int32_t weapon, int32_t voice);
int32_t mSCR_Meka_Del(int32_t type, int32_t weapon);
void mSCR_Meka_Del_All();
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
// How the challenge modes bring the player's mecha (slot 0) into a fight:
// shown, in motion state 8 under the camera, speed 8 at rate 48, heading
// 90, facing 6, vertical speed 3.
void mSCR_Player_Entry();
void mSCR_Chr_Ctrl_On();
void mSCR_Chr_Ctrl_Off();
// The team count of the mecha's team lowered: 1, or 0 when it is in no slot.
int32_t mSCR_Team_Count_Down(TaskRecord* mecha);
// Mecha counted for the three other teams; -1 for a missing or dead task.
int32_t mSCR_Enemy_Count(TaskRecord* mecha);
int32_t mSCR_Chr_Mov_Goto(int32_t slot, int32_t x, int32_t y, int32_t gait, int32_t speed);
int32_t mSCR_Chr_Mov_Wait(int32_t slot, int32_t direction, int32_t frames);
int32_t mSCR_Chr_Mov_Waza(int32_t slot, int32_t technique, int32_t frames);
int32_t mSCR_Chr_Mov_Anim(int32_t slot, int32_t animation, int32_t parameter, int32_t frames);
int32_t mSCR_Chr_Mov_Destroy(int32_t slot);
int32_t mSCR_Chr_Mov_Motion8(int32_t slot);
int32_t mSCR_Chr_Mov_Motion9(int32_t slot);
int32_t mSCR_Chr_Mov_Motion10(int32_t slot);
int32_t mSCR_Chr_Mov_Start();
// The index of the slot's first free entry, -1 (with a notice) when full.
int32_t mSCR_Chr_Mov_Set(int32_t slot);
// 0, or -1 for an index outside 0-23, an empty slot or a free entry.
int32_t mSCR_Chr_Mov_Begin(int32_t slot, int32_t n);
void mSCR_Chr_Mov_End(int32_t slot);
void mSCR_Chr_Mov_Exec(TaskRecord* mecha);
// The per-frame step of a mecha whose controller is its scripted move queue.
int32_t mSCR_Chr_Ctrl_Script(TaskRecord* mecha, int32_t row);
