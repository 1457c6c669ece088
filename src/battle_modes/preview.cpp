/*
 * Keeps a map with two fighters behind the menu and runs either a practice fight or a looping
 * weapon demonstration on it. BatMenu_Stage_Enter loads sheets, world, both mecha types and the
 * map, and BatMenu_Stage_Leave gives them back; a practice or a demonstration is opened and closed
 * between the two. The demonstration is driven by demo_waza and demo_timer in BatMenuState:
 * BatMenu_Demo_Select sets them, BatMenu_Demo_Step counts down, starts the technique, waits for it
 * to finish and puts the stage back through Restage. The fighters are reached through MekaSlots 0
 * and 1, and either slot may be empty.
 */
#include "battle_modes/preview.h"

#include "battle/battle_script.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/mscr.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "battle_modes/bat_menu.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/task.h"

namespace {

// Special weapon arguments for the load and delete calls. They are negative, so they cannot
// collide with the technique index Restage passes, which Technique has checked to be 0 or more.
constexpr int32_t kNoWeapon = -4;
constexpr int32_t kLoadoutWeapons = -3;
constexpr int32_t kVoiceSelector = 1;
constexpr int32_t kKeep = -999;

struct StagePoint {
  int32_t x, y;
};

// The map's first point, about which the fighters stand.
StagePoint FirstPoint() {
  return {BattleMap.spawn_points[0].x, BattleMap.spawn_points[0].y};
}

// Writes the current and the maximum bars together, so the fighter ends up full; does nothing when
// the slot has no live actor.
void SetBars(int32_t slot, int32_t bars) {
  if (MekaActor* a = MEKA_Live_Actor(slot)) {
    a->bars = static_cast<int16_t>(bars);
    a->max_bars = static_cast<int16_t>(bars);
  }
}

// The selected type's technique t, or null when t is none of its own.
const WazaRecord* Technique(int32_t t) {
  const MekaBattleData* data = MEKA_Battle_Data(BatMenuPanels.selected_type);
  if (!data || t < 0 || t >= static_cast<int32_t>(data->waza.size())) return nullptr;
  return &data->waza[static_cast<size_t>(t)];
}

// The two fighters of the demonstration and the practice, 400 pixels apart.
void PutDemoPair() {
  // The pair stands 200 either side of the point: a point at x 1000 puts slot 0 at 800 and slot 1
  // at 1200.
  const StagePoint p = FirstPoint();
  mSCR_Chr_Set(0, 0, BatMenuPanels.selected_type, 3, 2, p.x - 200, p.y, 50);
  mSCR_Chr_Set(1, 1, BatMenuState.opponent_type, 3, 4, p.x + 200, p.y, 50);
  mSCR_Chr_Target_Set(0, 1);
  mSCR_Chr_Target_Set(1, 0);
  mSCR_Chr_Camera_Set(0);
  mSCR_Chr_Dir_Set(0, 0);
  mSCR_Chr_Dir_Set(1, 180);
  mSCR_Chr_Face_Set(0, 6);
  mSCR_Chr_Face_Set(1, 2);
  SetBars(1, 7);
}

// An empty slot is skipped, so this has an effect only after the fighters have been created.
void SetController(int32_t slot, int32_t step) {
  if (TaskRecord* m = MekaSlots[slot]) TASK_Func_Change(m, 1, step);
}

// Both fighters back on their marks for technique t. The technique comes
// from save data through BatMenu_Demo_Select; one the type does not have
// leaves the stage as it is.
void Restage(int32_t t) {
  if (!Technique(t)) return;
  mSCR_Wpn_Load(BatMenuPanels.selected_type, t);
  // The record is looked up after the load, so no pointer into the type's technique table is held
  // across that call.
  const WazaRecord* waza = Technique(t);
  if (!waza) return;
  TaskRecord* cam = CAM_Get(0);
  // BatMenu_Demo_Open makes the view 304 high, so 176 puts its lower edge at 176 + 304 = 480, the
  // bottom of the screen; 0 puts it at the top.
  if (CameraState* c = CAM_State(cam)) c->screen_y = BatMenuState.view_flag ? 0 : 176;
  SuperWazaCount = 0;
  Map_Zoom_Set(256, 256, 0, 0);
  CAM_Shake_Stop(cam);
  BatMenu_Se_Stop_All();
  TASK_Del_Tama_Eft();
  if (MekaSlots[0]) MEKA_Reset(MekaSlots[0], 1);
  if (MekaSlots[1]) MEKA_Reset(MekaSlots[1], 1);

  const StagePoint p = FirstPoint();
  // The distance is applied to both sides, so a technique with distance 150 is shown with the
  // fighters 300 apart.
  const int32_t d = waza->distance;
  mSCR_Chr_Pos_Set(0, p.x - d, p.y, 0);
  mSCR_Chr_Pos_Set(1, p.x + d, p.y, 0);
  mSCR_Chr_Dir_Set(0, 0);
  mSCR_Chr_Dir_Set(1, 180);
  mSCR_Chr_Face_Set(0, 6);
  mSCR_Chr_Face_Set(1, 2);
  mSCR_Chr_Target_Set(0, 1);
  CAM_Set_Margin(cam, 320, 320);
  Map_Scroll_Point(p.x, p.y);
  Map_Scroll_Set(kKeep, kKeep);
  // The word the landing code clears, so that the opponent stands.
  if (MekaActor* a = MEKA_Live_Actor(1)) a->combo_correction = 0;
  SetBars(1, 7);

  const int32_t y =
      BatMenuState.view_flag ? BATMENU_DEMO_PANEL_Y_COMPACT : BATMENU_DEMO_PANEL_Y_NORMAL;
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (TaskRecord* m = MekaSlots[slot]) {
      HUD_BatWnd_Clear(m);
      HUD_BatWnd_Pos_Set(m, slot == 0 ? 4 : 452, y);
    }
  }
}

}  // namespace

// The selected and opponent types are set before the loads because those calls and the later
// release read them from the shared state.
int32_t BatMenu_Stage_Enter() {
  BatMenu_Sheets_Load();
  Battle_World_Init();
  HUD_Sheet_Load();
  BatMenuPanels.selected_type = 0;
  BatMenuState.opponent_type = BATMENU_OPPONENT_TYPE;
  mSCR_Meka_Load(BatMenuPanels.selected_type, kNoWeapon, kVoiceSelector);
  mSCR_Meka_Load(BatMenuState.opponent_type, kNoWeapon, kVoiceSelector);
  Map_Set(kBatMenuMap, 0);
  if (const MapArea* area = Map_Current_Area()) {
    Map_Scroll_Set((area->left + area->right) / 2, (area->top + area->bottom) / 2 + 640);
  }
  Battle_Kind_Set(BKIND_STAGE);
  return 1;
}

int32_t BatMenu_Stage_Leave() {
  // Unloads whatever types the two fields name at this moment, so they must still name the types
  // that are loaded.
  mSCR_Meka_Del(BatMenuPanels.selected_type, kNoWeapon);
  mSCR_Meka_Del(BatMenuState.opponent_type, kNoWeapon);
  Map_Del();
  HUD_Sheet_Release();
  Battle_World_Release();
  BatMenu_Sheets_Release();
  return 2;
}

// Creates the pair first, since the speeds, directions and controllers that follow need occupied
// slots. The directions set here replace those from PutDemoPair. The loadout weapons loaded here
// are released in BatMenu_Practice_Close.
int32_t BatMenu_Practice_Open() {
  TaskRecord* cam = CAM_Get(0);
  CAM_Set_View(cam, 0, 0, 640, 480, 0);
  PutDemoPair();
  for (int32_t slot = 0; slot < 2; ++slot) {
    mSCR_Chr_Speed_Set(slot, 12, 128);
    mSCR_Chr_Vspeed_Set(slot, 3, 0);
  }
  mSCR_Chr_Dir_Set(0, 270);
  mSCR_Chr_Dir_Set(1, 90);
  mSCR_Chr_Face_Set(0, 6);
  mSCR_Chr_Face_Set(1, 2);
  mSCR_Wpn_Load(BatMenuPanels.selected_type, kLoadoutWeapons);
  Map_Scroll_Search(0, 1, 80);
  Map_Scroll_Set(kKeep, kKeep);
  SetController(0, 1);  // the pad
  SetController(1, 6);  // automatic
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    if (TaskRecord* c = CAM_Get(i)) CAM_Set_Speed(c, 16, 32, 2);
  }
  Battle_Stat_Reset();
  HUD_Init(1, 1, 0, 0);
  Battle_Kind_Set(BKIND_PRACTICE);

  const Rect notice{0, 384, 208, 412};
  TaskRecord* task = HUD_Parts_Cell_Create(HudSheets.parts, 64, 432, 4, &notice);
  if (task) {
    TASK_Exec_Create(task, 0);
    TASK_Step_Fade_Add(task, 0, 0, 0, 32, 1000);
    TASK_Step_Start(task, 0, 0);
  }
  // Stored even when creation failed; the close code accepts null.
  BatMenuState.practice_notice = task;
  return 1;
}

int32_t BatMenu_Practice_Close() {
  mSCR_Wpn_Del(BatMenuPanels.selected_type, kLoadoutWeapons);
  Battle_Fight_Release();
  BatMenu_Stage_Reset();
  if (TaskRecord* task = BatMenuState.practice_notice) {
    // The notice is deleted only if it is still live, and the pointer is then cleared so that a
    // later close cannot reach a finished task.
    if (task->live) TASK_Delete(task);
  }
  BatMenuState.practice_notice = nullptr;
  return 1;
}

void BatMenu_Stage_Reset() {
  BatMenu_Se_Stop_All();
  Map_Zoom_Set(256, 256, 0, 0);
  CAM_Shake_Stop(CAM_Get(0));
  TASK_Del_Tama_Eft();
  SuperWazaCount = 0;
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (TaskRecord* m = MekaSlots[slot]) {
      // The panel goes first, because it is found through the mecha task that the next call
      // removes.
      HUD_BatWnd_Delete(m);
      mSCR_Chr_Del(slot);
    }
  }
}

// The panels are created before Restage, which clears and places them. Nothing is started here:
// BatMenu_Demo_Select picks the technique and arms the timer.
int32_t BatMenu_Demo_Open() {
  CAM_Set_View(CAM_Get(0), 0, 0, 640, 304, 0);
  PutDemoPair();
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (TaskRecord* m = MekaSlots[slot]) HUD_BatWnd_Create(m);
    SetController(slot, 2);  // passive
  }
  Restage(0);
  return 0;
}

int32_t BatMenu_Demo_Select(int32_t weapon) {
  // The weapon and its level come from save data: both are checked before
  // they pick a technique of the type.
  const PlayerProgress* progress = PlayerProgressBlock(0);
  if (!progress || weapon < 0 || weapon >= WAZA_PROGRESS_RECORDS) return 0;
  // The level is added to the weapon index: weapon 6 at level 2 shows technique 8. An index the
  // type lacks leaves the running demonstration unchanged.
  const int32_t t = weapon + progress->waza[weapon].level;
  if (!Technique(t)) return 0;
  Restage(t);
  BatMenuState.demo_waza = t;
  BatMenuState.demo_timer = 1;
  return 0;
}

// While the timer is above 0 each call takes one off, and the call that reaches 0 starts the
// technique. From then on each call only checks whether the run is over. A timer of 1 from
// BatMenu_Demo_Select thus starts on the next call, and BATMENU_DEMO_REST starts on the twentieth.
int32_t BatMenu_Demo_Step() {
  const int32_t t = BatMenuState.demo_waza;
  TaskRecord* player = MekaSlots[0];
  TaskRecord* opponent = MekaSlots[1];
  if (BatMenuState.demo_timer > 0) {
    if (--BatMenuState.demo_timer > 0) return 0;
    const WazaRecord* waza = Technique(t);
    if (!waza || !player) return 0;
    // The opponent takes the pose the technique is aimed at.
    const int32_t h = waza->height;
    // The sign selects the kind of launch and the size gives the speed: 10 launches with (10, 0),
    // -10 with (10, -32) plus a sideways push, and 0 leaves the opponent standing.
    if (h > 0) {
      mSCR_Chr_Vspeed_Set(1, h, 0);
    } else if (h < 0) {
      mSCR_Chr_Vspeed_Set(1, -h, -32);
      mSCR_Chr_Speed_Set(1, 12, 128);
      mSCR_Chr_Dir_Set(1, 90);
    }
    WAZA_Start(player, t);
    return 0;
  }
  const bool player_still = player && player->technique && !player->technique->technique;
  const bool opponent_down =
      opponent && opponent->technique && opponent->technique->vertical_speed == 0;
  // All three conditions are needed: Restage deletes bullets and effects and resets both fighters,
  // so running it earlier would cut the technique short.
  if (player_still && opponent_down && TASK_Count_Tama_Eft() == 0) {
    Restage(t);
    BatMenuState.demo_timer = BATMENU_DEMO_REST;
  }
  return 0;
}

int32_t BatMenu_Demo_Compact() {
  // The flag is set before Restage, which reads it for the camera and panel positions. The timer
  // is left alone, so a countdown in progress goes on.
  BatMenuState.view_flag = 1;
  Restage(BatMenuState.demo_waza);
  return 0;
}

int32_t BatMenu_Demo_Normal() {
  BatMenuState.view_flag = 0;
  Restage(BatMenuState.demo_waza);
  return 0;
}

int32_t BatMenu_Demo_Close() {
  BatMenu_Stage_Reset();
  return 0;
}
