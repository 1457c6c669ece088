#include "stage/effect.h"

#include "platform/pending.h"

int32_t EFT_Init() {
  PENDING();
  return 0;
}
void EFT_Release() {
  PENDING();
}
void EFT_Anim_Ended(TaskRecord*) {
  PENDING();
}
int32_t EFT_Spr_Add(int32_t) {
  PENDING();
  return 0;
}
void EFT_Spr_Del(int32_t) {
  PENDING();
}
TaskRecord* EFT_Create(TaskRecord*, int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return nullptr;
}
void EFT_Create_Spec(TaskRecord*, const EffectSpec*, int32_t, int32_t, int32_t) {
  PENDING();
}
int32_t EFT_Count_Decode(int32_t) {
  PENDING();
  return 0;
}
void EFT_Impact(TaskRecord*, int32_t, int32_t, int32_t) {
  PENDING();
}
void EFT_Foot_Impact(TaskRecord*, int32_t) {
  PENDING();
}
TaskRecord* EFT_Emit_Start(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return nullptr;
}
void EFT_Emit_Stop(int32_t) {
  PENDING();
}
void EFT_Emit_Pos(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
}
void EFT_Emit_Attach(int32_t, int32_t) {
  PENDING();
}
void EFT_Emit_Spread(int32_t, int32_t) {
  PENDING();
}
