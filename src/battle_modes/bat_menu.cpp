/*
 * Runs the battle menu as a state machine on BatMenuPanels.menu_state. BatMenu_Exec calls the
 * handler of the current state; a result of 1 runs the next state in the same frame, anything else
 * ends the frame. Idle is the resting state: it drives the panels and moves on when a command, a
 * closed list or a cancel asks for it. Resources come in pairs, Enter with Leave and PracticeStart
 * with PracticeEnd, so the selected and opponent types must stay the same between the two halves.
 */
#include "battle_modes/bat_menu.h"

#include <cstring>

#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/mscr.h"
#include "battle_modes/meka_list.h"
#include "battle_modes/panel.h"
#include "battle_modes/preview.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/task.h"

BatMenuStateRecord BatMenuState = {};

namespace {

// Selectors for the weapon argument of the load calls. A delete takes the same selector as the
// load it undoes.
constexpr int32_t kNoWeapon = -4;
constexpr int32_t kAllWeapons = -1;
constexpr int32_t kLoadoutWeapons = -3;
constexpr int32_t kVoiceSelector = 1;
constexpr int32_t kKeep = -999;
constexpr char kBackPicture[] = "Bmp\\Menu\\BatMenu_Bg.grp";

// The commands of the command list, by the menu state each one enters.
enum MenuState : uint8_t {
  MS_ENTER = 0,
  MS_EQUIP = 1,
  MS_BACK_TO_COMMANDS = 2,
  MS_PRACTICE = 3,
  MS_PRACTICE_RUN = 4,
  MS_PRACTICE_END = 5,
  MS_DEVELOP = 6,
  MS_INFO = 8,
  MS_INFO_CLOSED = 9,
  MS_FILE = 17,
  MS_OPTION = 19,
  MS_START = 21,
  MS_IDLE = 23,
  MS_LEAVE = 24,
};

void SetState(uint8_t state) {
  BatMenuPanels.menu_state = state;
}

// Only begins the closing: the state becomes CLOSING, not CLOSED, so AnyPanelOpen still counts the
// list until its panel has finished.
void CloseCommandList() {
  if (TaskRecord* panel = BatMenuPanels.command_panel) TASK_Func_Change(panel, 0, 1);
  BatMenuPanels.command_state = BATMENU_PANEL_CLOSING;
}

bool AnyPanelOpen() {
  return BatMenuPanels.command_state != BATMENU_PANEL_CLOSED ||
         BatMenuPanels.waza_state != BATMENU_PANEL_CLOSED ||
         BatMenuState.meka_list.state != BATMENU_PANEL_CLOSED;
}

int32_t Enter() {
  Battle_World_Init();
  BatMenuPanels.selected_type = 0;
  BatMenuState.opponent_type = BATMENU_OPPONENT_TYPE;
  BatMenu_Sheets_Load();
  mSCR_Meka_Load(BatMenuState.opponent_type, kNoWeapon, kVoiceSelector);
  Map_Set(kBatMenuMap, 0);
  if (const MapArea* area = Map_Current_Area()) {
    // Centred across the area, with 640 added to the middle height: an area from 0 to 2000 across
    // and 0 to 1000 in height gives (1000, 1140).
    Map_Scroll_Set((area->left + area->right) / 2, (area->top + area->bottom) / 2 + 640);
  }
  DRAW_Image_Load(BATMENU_BACK_PICTURE, kBackPicture);
  BatMenu_Stage_Show(0);
  if (RenderRootTask) TASK_Func_Change(RenderRootTask, DRAW_ROW_ADV, 0);
  BatMenuPanels.command_state = BATMENU_PANEL_OPEN;
  SetState(MS_IDLE);
  return 1;
}

// Returns 0 so that Idle first sees the staged pair in the next frame.
int32_t Equip() {
  CloseCommandList();
  BatMenu_Stage_Pair();
  SetState(MS_IDLE);
  return 0;
}

// Back from the staged pair, a cancelled command list or a closed mecha
// list: the stage cleared and the command list open again, so the menu can
// always reach its start command.
int32_t BackToCommands() {
  BatMenu_Stage_Clear();
  BatMenuPanels.command_state = BATMENU_PANEL_OPEN;
  SetState(MS_IDLE);
  return 1;
}

// Unlike BackToCommands, this leaves the stage untouched and only reopens the command list.
int32_t InfoClosed() {
  BatMenuPanels.command_state = BATMENU_PANEL_OPEN;
  SetState(MS_IDLE);
  return 1;
}

int32_t PracticeStart() {
  CloseCommandList();
  const int32_t own = BatMenuPanels.selected_type, other = BatMenuState.opponent_type;
  // Enter has already loaded the opponent's type, so an equal type is not loaded twice;
  // PracticeEnd makes the same test before it deletes.
  if (own != other) mSCR_Meka_Load(own, kNoWeapon, kVoiceSelector);
  mSCR_Wpn_Load(own, kLoadoutWeapons);
  mSCR_Wpn_Load(other, kAllWeapons);
  BatMenu_Stage_Pair();
  if (TaskRecord* m = MekaSlots[0]) TASK_Func_Change(m, 1, 1);  // the pad
  if (TaskRecord* m = MekaSlots[1]) TASK_Func_Change(m, 1, 4);  // passive
  Battle_Fight_Init();
  Battle_Kind_Set(BKIND_PRACTICE);
  SetState(MS_PRACTICE_RUN);
  return 1;
}

// Only Escape or the middle button ends the practice: the decide and cancel
// keys belong to the player's mecha.
int32_t PracticeRun() {
  if (!IsKeyDown(DIK_ESCAPE) && !(MouseButtonState & MOUSE_MIDDLE_PRESSED)) return 0;
  SetState(MS_PRACTICE_END);
  return 1;
}

// Sounds, fight and staged mechas go first, while the resources they use are still loaded; the
// deletes then mirror the loads of PracticeStart.
int32_t PracticeEnd() {
  BatMenu_Se_Stop_All();
  Battle_Fight_Release();
  BatMenu_Stage_Clear();
  const int32_t own = BatMenuPanels.selected_type, other = BatMenuState.opponent_type;
  mSCR_Wpn_Del(own, kLoadoutWeapons);
  mSCR_Wpn_Del(other, kAllWeapons);
  if (own != other) mSCR_Meka_Del(own, kNoWeapon);
  SetState(MS_IDLE);
  BatMenuPanels.command_state = BATMENU_PANEL_OPEN;
  return 1;
}

// Commands that do nothing in this menu: the list stays open.
int32_t BackToIdle() {
  SetState(MS_IDLE);
  return 1;
}

int32_t Info() {
  // Opened in the same step that closes the command list, so Idle never finds all panels closed in
  // between and takes it for a cancel.
  BatMenuState.meka_list.state = BATMENU_PANEL_OPEN;
  CloseCommandList();
  SetState(MS_IDLE);
  return 0;
}

int32_t Start() {
  CloseCommandList();
  SetState(MS_LEAVE);
  return 1;
}

// All three panels run before any result is looked at. A state set by a panel wins over the checks
// below and is entered in this same frame.
int32_t Idle() {
  const int32_t list = BatMenu_MekaPanel_Dispatch();
  BatMenu_WazaPanel_Exec();
  const int32_t commands = BatMenu_CommandPanel_Exec();
  if (BatMenuPanels.menu_state != MS_IDLE) return 1;
  if (list == 1 && BatMenuState.meka_list.state == MEKA_LIST_CLOSED) {
    // The mecha list has gone.
    SetState(MS_INFO_CLOSED);
  } else if (!AnyPanelOpen()) {
    // The command list was cancelled (nothing staged), or the staged pair
    // waits for the cancel key.
    if ((commands == 2 && !MekaSlots[0]) || (MekaSlots[0] && BatMenu_CancelPressed())) {
      SetState(MS_BACK_TO_COMMANDS);
    }
  }
  return BatMenuPanels.menu_state != MS_IDLE ? 1 : 0;
}

// Undoes Enter. It returns 2 because the state is MS_ENTER again by then: a 1 would make
// BatMenu_Exec set the menu up anew at once.
int32_t Leave() {
  BatMenu_Sheets_Release();
  mSCR_Meka_Del(BatMenuState.opponent_type, kNoWeapon);
  Map_Del();
  DRAW_Image_Free(BATMENU_BACK_PICTURE);
  BatMenu_Stage_Show(1);
  if (RenderRootTask) TASK_Func_Change(RenderRootTask, DRAW_ROW_ADV, 1);
  Battle_World_Release();
  Battle_Script_Resume();
  SetMainMode(MAIN_MODE_ADVENTURE);
  SetState(MS_ENTER);
  return 2;
}

// Indexed by MenuState, so the order must follow its values: Start sits at 21, Idle at 23, Leave
// at 24. Numbers without a job of their own hold BackToIdle.
const BatMenuHandler kHandlers[BATMENU_STATES] = {
    Enter,      Equip,      BackToCommands, PracticeStart, PracticeRun, PracticeEnd, BackToIdle,
    BackToIdle, Info,       InfoClosed,     BackToIdle,    BackToIdle,  BackToIdle,  BackToIdle,
    BackToIdle, BackToIdle, BackToIdle,     BackToIdle,    BackToIdle,  BackToIdle,  BackToIdle,
    Start,      BackToIdle, Idle,           Leave,
};

}  // namespace

// Null for a state outside the table, which makes BatMenu_Exec give up the frame.
BatMenuHandler BatMenu_Handler(int32_t state) {
  return state >= 0 && state < BATMENU_STATES ? kHandlers[state] : nullptr;
}

void BatMenu_Exec() {
  // Bounded: a handler that keeps asking for another pass cannot hang the
  // frame.
  for (int32_t pass = 0; pass < 64; ++pass) {
    BatMenuHandler h = BatMenu_Handler(BatMenuPanels.menu_state);
    if (!h || h() != 1) return;
  }
}

// Forgets the sheets and their count without releasing them, so call it only while no sheets are
// held.
void BatMenu_Reset() {
  BatMenuState = BatMenuStateRecord{};
  BatMenuPanels = BatMenuPanelState{};
  // -1 for none, so that nothing fires technique 0 before one is chosen.
  BatMenuState.meka_sheet = BatMenuState.pilot_sheet = -1;
  // Sheet 0 counts as a loaded one in BatMenu_Sheets_Release, so zero cannot stand for none.
  BatMenuState.menu_sheet = BatMenuState.parts_sheet = -1;
  BatMenuPanels.selected_waza = -1;
}

// Counted: only the first user loads and only the last release frees. Two loads take the count 0,
// 1, 2; the first release leaves 1 and keeps the sheets, the second reaches 0 and frees them.
void BatMenu_Sheets_Load() {
  if (BatMenuState.sheet_refs++ != 0) return;
  BatMenuState.menu_sheet = SPR_Surf_Load("Bmp\\Menu\\Menu.grp", 0);
  BatMenuState.parts_sheet = SPR_Surf_Load("Bmp\\BatParts\\Parts.grp", 0);
  PanelMenuSheet = BatMenuState.menu_sheet;
}

void BatMenu_Sheets_Release() {
  if (BatMenuState.sheet_refs > 0) --BatMenuState.sheet_refs;
  if (BatMenuState.sheet_refs > 0) return;
  if (BatMenuState.menu_sheet >= 0) SPR_Surf_Release(&BatMenuState.menu_sheet);
  if (BatMenuState.parts_sheet >= 0) SPR_Surf_Release(&BatMenuState.parts_sheet);
  BatMenuState.menu_sheet = BatMenuState.parts_sheet = -1;
  PanelMenuSheet = -1;
}

// Switches between the live stage (1) and the still menu picture (0): draw rows, back image and
// the battle group's bit in TaskRunMask change together. Without a render root the rows are
// skipped, but the rest still applies.
void BatMenu_Stage_Show(int32_t on) {
  if (TaskRecord* root = RenderRootTask) {
    TASK_Func_Change(root, DRAW_ROW_BACK, on ? 1 : 2);
    TASK_Func_Change(root, DRAW_ROW_SCENE, on ? 1 : 0);
  }
  DRAW_Set_Back_Image(on ? 0 : BATMENU_BACK_PICTURE);
  if (on) {
    TaskRunMask = static_cast<uint8_t>(TaskRunMask | TASK_GROUP_BATTLE);
  } else {
    TaskRunMask = static_cast<uint8_t>(TaskRunMask & ~TASK_GROUP_BATTLE);
  }
}

void BatMenu_Stage_Pair() {
  BatMenu_Stage_Show(1);
  const MapSpawnPoint& p = BattleMap.spawn_points[0];
  // The two stand 500 apart around the first spawn point: with its x at 1000 they get 750 and
  // 1250. Both must be set before either can be made the other's target.
  mSCR_Chr_Set(0, 0, BatMenuPanels.selected_type, 3, 2, p.x - 250, p.y, 300);
  mSCR_Chr_Set(1, 1, BatMenuState.opponent_type, 3, 4, p.x + 250, p.y, 300);
  mSCR_Chr_Target_Set(0, 1);
  mSCR_Chr_Target_Set(1, 0);
  mSCR_Chr_Camera_Set(0);
  for (int32_t slot = 0; slot < 2; ++slot) {
    mSCR_Chr_Speed_Set(slot, 12, 128);
    mSCR_Chr_Vspeed_Set(slot, 4, 0);  // they drop onto the stage
  }
  mSCR_Chr_Dir_Set(0, 270);
  mSCR_Chr_Dir_Set(1, 90);
  mSCR_Chr_Face_Set(0, 6);
  mSCR_Chr_Face_Set(1, 2);
  Map_Scroll_Search(0, 1, 80);
  Map_Zoom_Set(256, 460, 8, 8);
  Map_Scroll_Set(kKeep, kKeep);
}

void BatMenu_Se_Stop_All() {
  for (int32_t n = 0; n <= SE_COUNT; ++n) SE_Stop(n, 2);
}

// Works with an empty stage too, as after a cancelled command list: only filled slots are deleted.
void BatMenu_Stage_Clear() {
  BatMenu_Stage_Show(0);
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (MekaSlots[slot]) mSCR_Chr_Del(slot);
  }
}
