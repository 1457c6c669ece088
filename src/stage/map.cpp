#include "stage/map.h"

#include "platform/pending.h"

void Map_Init() { PENDING(); }
int32_t Map_Set(const char*, int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Del() {
  PENDING();
  return 0;
}
int32_t Map_Scroll_Set(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Zoom_Set(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Shake(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Scroll_Speed(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Scroll_Margin(int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Scroll_Search(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Scroll_Point(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Scroll_Stop() {
  PENDING();
  return 0;
}
int32_t Map_AniObj_Play(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Map_AniObj_Stop(int32_t) {
  PENDING();
  return 0;
}
int32_t Map_Is_Loaded() {
  PENDING();
  return 0;
}
const MapArea* Map_Current_Area() {
  PENDING();
  return nullptr;
}
const MapBackWindow* Map_Back_Window(int32_t) {
  PENDING();
  return nullptr;
}
