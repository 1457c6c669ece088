#include "battle/battle_script.h"

#include "platform/pending.h"

uint8_t BattleKind = BKIND_STORY;

void Battle_Reset() {
  PENDING();
}
void Battle_End() {
  PENDING();
}
int32_t Battle_Clock() {
  PENDING();
  return 0;
}
void Battle_Stop() {
  PENDING();
}
void Battle_Wait_Poll() {
  PENDING();
}
void Battle_Script_Resume() {
  PENDING();
}
void Battle_Save() {
  PENDING();
}
void Battle_Load() {
  PENDING();
}
bool Battle_Snapshot_Encode(uint8_t*) {
  PENDING();
  return false;
}
bool Battle_Snapshot_Decode(const uint8_t*, size_t) {
  PENDING();
  return false;
}
int32_t Battle_Begin() {
  PENDING();
  return 0;
}
int32_t Battle_Set_Active(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Start() {
  PENDING();
  return 0;
}
int32_t Battle_Get_Difficulty() {
  PENDING();
  return 0;
}
int32_t Battle_Enemy_Reveal(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Goto_Prepare() {
  PENDING();
  return 0;
}
int32_t Battle_Goto_SkillUp() {
  PENDING();
  return 0;
}
int32_t Battle_Goto_Wave(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Eft_Create(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Eft_Emit_Start(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Eft_Emit_Stop(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Eft_Emit_Pos(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Eft_Emit_Attach(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Eft_Emit_Spread(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Time_Reset() {
  PENDING();
  return 0;
}
int32_t Battle_Get_Time(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Get_Kills() {
  PENDING();
  return 0;
}
int32_t Battle_Item_Develop(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Wait_Moves() {
  PENDING();
  return 0;
}
int32_t Battle_Wait_Land(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Wait_Zoom(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Wait_Camera() {
  PENDING();
  return 0;
}
int32_t Battle_Wait_Anime(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Wait_Open(int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Wait_Waza(int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Event_Clear() {
  PENDING();
  return 0;
}
int32_t Battle_Event_Set(int32_t, int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
int32_t Battle_Event_Get() {
  PENDING();
  return -1;
}
int32_t Battle_Rest_Time(int32_t) {
  PENDING();
  return -999;
}

int8_t SuperWazaCount = 0;

BattleScriptState BattleScript{};
uint8_t BattleStaged = 0;
int32_t BattleFrameCount = 0;
int32_t BattleEndCount = 0;

int32_t Battle_Event_Check(int32_t, int32_t, int32_t) {
  PENDING();
  return 0;
}
