#include "battle/mscr.h"

#include "platform/pending.h"
#include "stage/task.h"

int32_t mSCR_Meka_Load(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Meka_Del(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Set(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Del(int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Pos_Set(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Dir_Set(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Face_Set(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Speed_Set(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Vspeed_Set(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Target_Set(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Camera_Set(int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Level_Set(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Reset(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Hp_Get(int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Wpn_Load(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Wpn_Del(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Show(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Unknown_Set(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Fly_Set(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Hp_Add(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Goto(int32_t, int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Wait(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Waza(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Anim(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Destroy(int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Motion8(int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Motion9(int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Motion10(int32_t) {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Start() {
  PENDING();
  return 0;
}
int32_t mSCR_Chr_Mov_Exec(TaskRecord* mecha, int32_t) {
  PENDING();
  return mecha->live_next;
}

void mSCR_Team_Count_Down(int32_t) {
  PENDING();
}

int32_t mSCR_Enemy_Count(TaskRecord*) {
  PENDING();
  return -1;
}
