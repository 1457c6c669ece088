#include "stage/draw.h"

#include "platform/pending.h"

TaskRecord* DRAW_Create() {
  PENDING();
  return nullptr;
}
int32_t DRAW_Zoom_Step(TaskRecord*, int32_t) {
  PENDING();
  return -1;
}
int32_t DRAW_Clear(TaskRecord*, int32_t) {
  PENDING();
  return -1;
}
int32_t DRAW_Back_Image(TaskRecord*, int32_t) {
  PENDING();
  return -1;
}
int32_t DRAW_Battle_Scene(TaskRecord*, int32_t) {
  PENDING();
  return -1;
}
int32_t DRAW_Adv_Overlay(TaskRecord*, int32_t) {
  PENDING();
  return -1;
}
int32_t DRAW_Front_Sprites(TaskRecord*, int32_t) {
  PENDING();
  return -1;
}
int32_t DRAW_Present(TaskRecord*, int32_t) {
  PENDING();
  return -1;
}
void DRAW_Anim_Update(int32_t, int32_t) { PENDING(); }
int32_t DRAW_Capture(int32_t) {
  PENDING();
  return 0;
}
