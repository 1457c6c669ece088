/*
 * Runs the in-game menu: a column of buttons that slides in from the right edge, a status panel
 * beside it and the commands behind the buttons. BuildButtons picks the commands for a menu kind,
 * and Update drives the states from closed over peeking to fully open. Execute starts the focused
 * command, after which the menu waits in a state that polls the opened screen's slot, or hands the
 * game on through gFlowState. When the slot is empty, Return goes back to the full menu or to the
 * story, depending on opened. Buttons and panel items animate themselves and are separate screen
 * objects.
 */
#include "screens/menus/game_menu.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/music.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/backlog.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/message_window.h"
#include "battle/battle_script.h"
#include "battle/progress.h"
#include "battle_modes/meka_list.h"
#include "battle_modes/preview.h"
#include "battle_modes/wave.h"
#include "host/dialog.h"
#include "platform/formats/file_stream.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/decimal_digits.h"
#include "platform/shell/input.h"
#include "platform/shell/ptr_list.h"
#include "screens/effects/game_over_banner.h"
#include "screens/menus/backlog_screen.h"
#include "screens/menus/equipment_screen.h"
#include "screens/menus/flow_screen.h"
#include "screens/menus/ranking_screen.h"
#include "screens/menus/replay_menu.h"
#include "screens/menus/save_menu.h"
#include "screens/options/options_screen.h"
#include "screens/widgets/choice_menu.h"
#include "screens/widgets/confirmation_dialog.h"
#include "screens/widgets/help_balloon.h"
#include "stage/draw.h"

namespace {

// The strip peeks while the pointer is at the right edge of the picture;
// over the debug editors' window beside it the last position is stale.
bool PointerAtPeekEdge() {
  return MouseX >= GAME_MENU_PEEK_X && MouseX < GAME_MENU_HIDDEN_X && !host::DialogsHavePointer();
}

constexpr const char* kAni = "GameMenu.ani";
constexpr int32_t kFade = 20;
constexpr int32_t kBgmFadeMs = 1000;
// The y of the last button. Rows are stacked upwards from here, so a shorter menu starts lower and
// ends at the same place.
constexpr int32_t kRowBottom = 428;
constexpr int32_t kRowSpacing = 32;
constexpr int32_t kScenarioMapItem = 20;
constexpr int32_t kResultVariable = 63;
// Play modes (the executor's replay flag).
constexpr int32_t kReplayMode = 4;
constexpr int32_t kSurvivalMode = 1;
constexpr int32_t kChallengeMode = 5;
// The checkpoint saves the restarts load: before the battle, the dive point.
constexpr int32_t kBattleSlot = 998;
constexpr int32_t kDiveSlot = 997;
// Flow states the menu sets and leaves; the flow machine does nothing in
// them.
constexpr int32_t kFlowMenuOpen = 2;
constexpr int32_t kFlowWindowOff = 5;
constexpr int32_t kFlowConfirm = 6;
constexpr int32_t kFlowInformation = 15;

// Indexed by command number; the last four entries are reached through the HELP_ and ASK_
// constants below, which must be kept in step with the order here.
const char* const kHelp[GAME_MENU_COMMANDS + 4] = {
    // "ウィンドウを閉じて画面を表示します"
    "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x82\xf0\x95\xc2\x82\xb6"
    "\x82\xc4\x89\xe6\x96\xca\x82\xf0\x95\x5c\x8e\xa6\x82\xb5\x82\xdc"
    "\x82\xb7",
    // "メッセージを早送りします"
    "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xf0\x91\x81\x91\x97"
    "\x82\xe8\x82\xb5\x82\xdc\x82\xb7",
    // "シナリオマップを表示します"
    "\x83\x56\x83\x69\x83\x8a\x83\x49\x83\x7d\x83\x62\x83\x76\x82\xf0"
    "\x95\x5c\x8e\xa6\x82\xb5\x82\xdc\x82\xb7",
    // "過去ログを表示します"
    "\x89\xdf\x8b\x8e\x83\x8d\x83\x4f\x82\xf0\x95\x5c\x8e\xa6\x82\xb5"
    "\x82\xdc\x82\xb7",
    // "保存したデータを読み込みます"
    "\x95\xdb\x91\xb6\x82\xb5\x82\xbd\x83\x66\x81\x5b\x83\x5e\x82\xf0"
    "\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xdc\x82\xb7",
    // "現在のデータを保存します"
    "\x8c\xbb\x8d\xdd\x82\xcc\x83\x66\x81\x5b\x83\x5e\x82\xf0\x95\xdb"
    "\x91\xb6\x82\xb5\x82\xdc\x82\xb7",
    // "オプションの設定を行います"
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93\x82\xcc\x90\xdd\x92\xe8"
    "\x82\xf0\x8d\x73\x82\xa2\x82\xdc\x82\xb7",
    // "ゲームを終了してタイトルに戻ります"
    "\x83\x51\x81\x5b\x83\x80\x82\xf0\x8f\x49\x97\xb9\x82\xb5\x82\xc4"
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xc9\x96\xdf\x82\xe8\x82\xdc"
    "\x82\xb7",
    // "メニューを閉じます"
    "\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xf0\x95\xc2\x82\xb6\x82\xdc"
    "\x82\xb7",
    // "メニューを閉じてダイブに移行します"
    "\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xf0\x95\xc2\x82\xb6\x82\xc4"
    "\x83\x5f\x83\x43\x83\x75\x82\xc9\x88\xda\x8d\x73\x82\xb5\x82\xdc"
    "\x82\xb7",
    // "兵器の装備と開発を行います"
    "\x95\xba\x8a\xed\x82\xcc\x91\x95\x94\xf5\x82\xc6\x8a\x4a\x94\xad"
    "\x82\xf0\x8d\x73\x82\xa2\x82\xdc\x82\xb7",
    // "機体の試運転を行います"
    "\x8b\x40\x91\xcc\x82\xcc\x8e\x8e\x89\x5e\x93\x5d\x82\xf0\x8d\x73"
    "\x82\xa2\x82\xdc\x82\xb7",
    // "情報を閲覧します"
    "\x8f\xee\x95\xf1\x82\xf0\x89\x7b\x97\x97\x82\xb5\x82\xdc\x82\xb7",
    // "シーンモードへ戻ります"
    "\x83\x56\x81\x5b\x83\x93\x83\x82\x81\x5b\x83\x68\x82\xd6\x96\xdf"
    "\x82\xe8\x82\xdc\x82\xb7",
    // "サバイバルモードを開始します"
    "\x83\x54\x83\x6f\x83\x43\x83\x6f\x83\x8b\x83\x82\x81\x5b\x83\x68"
    "\x82\xf0\x8a\x4a\x8e\x6e\x82\xb5\x82\xdc\x82\xb7",
    // "サバイバルモードを再開します"
    "\x83\x54\x83\x6f\x83\x43\x83\x6f\x83\x8b\x83\x82\x81\x5b\x83\x68"
    "\x82\xf0\x8d\xc4\x8a\x4a\x82\xb5\x82\xdc\x82\xb7",
    // "戦歴を閲覧します"
    "\x90\xed\x97\xf0\x82\xf0\x89\x7b\x97\x97\x82\xb5\x82\xdc\x82\xb7",
    // "リプレイデータを再生します"
    "\x83\x8a\x83\x76\x83\x8c\x83\x43\x83\x66\x81\x5b\x83\x5e\x82\xf0"
    "\x8d\xc4\x90\xb6\x82\xb5\x82\xdc\x82\xb7",
    // "戦闘前から再開します"
    "\x90\xed\x93\xac\x91\x4f\x82\xa9\x82\xe7\x8d\xc4\x8a\x4a\x82\xb5"
    "\x82\xdc\x82\xb7",
    // "ダイブポイントから再開します"
    "\x83\x5f\x83\x43\x83\x75\x83\x7c\x83\x43\x83\x93\x83\x67\x82\xa9"
    "\x82\xe7\x8d\xc4\x8a\x4a\x82\xb5\x82\xdc\x82\xb7",
    // "メニューを開きます"
    "\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xf0\x8a\x4a\x82\xab\x82\xdc"
    "\x82\xb7",
    // "地獄モードを開始します"
    "\x92\x6e\x8d\x96\x83\x82\x81\x5b\x83\x68\x82\xf0\x8a\x4a\x8e\x6e"
    "\x82\xb5\x82\xdc\x82\xb7",
    // "タイトルへ戻りますか？"
    "\x83\x5e\x83\x43\x83\x67\x83\x8b\x82\xd6\x96\xdf\x82\xe8\x82\xdc"
    "\x82\xb7\x82\xa9\x81\x48",
    // "シーンモードへ戻りますか？"
    "\x83\x56\x81\x5b\x83\x93\x83\x82\x81\x5b\x83\x68\x82\xd6\x96\xdf"
    "\x82\xe8\x82\xdc\x82\xb7\x82\xa9\x81\x48",
};
enum { HELP_OPEN = 20, HELP_CHALLENGE = 21, ASK_TITLE = 22, ASK_SCENE = 23 };

struct MenuRow {
  int32_t count;
  int32_t commands[9];
};
// One row per menu kind, with the commands from top to bottom. The count must match the list.
// Kinds 0 and 2 must keep command 0 in first place, because WindowOff runs the first button for a
// backlog request.
const MenuRow kRows[GAME_MENU_KINDS] = {
    {9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    {8, {10, 11, 12, 4, 5, 6, 7, 9}},
    {6, {0, 1, 3, 6, 13, 8}},
    {8, {14, 15, 10, 11, 16, 17, 6, 7}},
    {4, {18, 19, 4, 7}},
    {5, {14, 10, 11, 6, 7}},
};
// Kind 0 without the scenario map.
const MenuRow kStoryRowWithoutMap = {8, {0, 1, 3, 4, 5, 6, 7, 8}};

bool FileOpens(const std::string& path) {
  FileStream probe;
  return probe.Open(path, false);
}

// The survival run of the restart slot can be resumed.
bool SurvivalResumable() {
  // Commands 18 and 19 leave the checkpoint slots here, which have no
  // summary.
  if (gChosenSlot < 0 || gChosenSlot >= USER_SLOTS) return false;
  // Wave_Reopen_Check is passed the slot index plus one, so slot 0 as 1, while the summaries use
  // the index itself.
  return Wave_Reopen_Check(gChosenSlot + 1) && gSaveSummaries[gChosenSlot].counter != 0;
}

bool BacklogHasRecords() {
  return gBacklog && gBacklog->Count() > 0;
}

// Null when the slot is empty and also when it holds some other kind of object, so callers need a
// single test.
ChoiceMenu* CurrentChoiceMenu() {
  return dynamic_cast<ChoiceMenu*>(gCurrentScreens.choice_menu);
}

void HideMessageWindows() {
  for (MessageWindow* w : gMessageWindows) {
    if (w) w->Hide();
  }
}

void ShowMessageWindows() {
  for (MessageWindow* w : gMessageWindows) {
    if (w) w->Show();
  }
}

bool OpenScenarioMap() {
  // RunCommand ignores the result. If the slot stays empty, the STATE_MAP case returns to the menu
  // on the next update.
  return RegisterScreen(NewFlowScreen(), nullptr);
}

bool OpenEquipmentScreen() {
  return RegisterScreen(NewEquipmentScreen(), nullptr);
}

// The weapon demonstration behind the menu, and the mecha list it opens.
void OpenPreviewStage() {
  BatMenu_Demo_Open();
}
void ClosePreviewStage() {
  BatMenu_Demo_Close();
}
void OpenMechaPanel() {
  BatMenu_MekaPanel_Open();
}

// Takes the parameters by value, so a temporary built in the call can be passed on by address for
// the length of the registration.
bool OpenWith(ScreenObject* screen, ScreenObjectParams p) {
  return RegisterScreen(screen, &p);
}

}  // namespace

// The two special cases come before the table: command 8 offers to open the menu while its button
// is at the peek position or further right, and command 14 has its own text in challenge mode. An
// unknown command gives an empty text, not null.
const char* GameMenuHelp(int32_t command, int32_t x) {
  if (command == 8 && x >= GAME_MENU_PEEK_X) return kHelp[HELP_OPEN];
  if (command == 14 && gExecuteAll == kChallengeMode) return kHelp[HELP_CHALLENGE];
  if (command < 0 || command >= GAME_MENU_COMMANDS) return "";
  return kHelp[command];
}

GameMenu* NewGameMenu() {
  return new GameMenu();
}

// ---- GameMenu -------------------------------------------------------------

void GameMenu::Create(const ScreenObjectParams* params) {
  gCurrentScreens.game_menu = this;
  focused = nullptr;
  opened = 0;
  count = 0;
  // The arrays must be nulled before BuildButtons, which kills the buttons it finds in them.
  for (StatusPanelItem*& s : status) s = nullptr;
  for (GameMenuButton*& b : buttons) b = nullptr;
  kind = -1;
  BuildButtons(params ? params->Word(GAME_MENU_PARAM_KIND) : 0);
}

// The children are killed outright, without their slide. The slot is compared first, so that a
// newer menu keeps its registration.
void GameMenu::Destroy() {
  for (GameMenuButton*& b : buttons) {
    if (b) b->Kill();
    b = nullptr;
  }
  for (StatusPanelItem*& s : status) {
    if (s) s->Kill();
    s = nullptr;
  }
  if (gCurrentScreens.game_menu == this) gCurrentScreens.game_menu = nullptr;
}

// Replaces the buttons and starts closed, with all of them at the hidden position. A kind outside
// the table leaves a menu with no buttons. The map item is looked at here only, so obtaining it
// later shows after the next build.
void GameMenu::BuildButtons(int32_t new_kind) {
  kind = new_kind;
  focused = nullptr;
  opened = 0;
  state = STATE_CLOSED;
  position = 0;
  for (GameMenuButton*& b : buttons) {
    if (b) b->Kill();
    b = nullptr;
  }
  count = 0;
  if (kind < 0 || kind >= GAME_MENU_KINDS) return;
  const MenuRow& row =
      kind == 0 && !gSystemData.item_obtained[kScenarioMapItem] ? kStoryRowWithoutMap : kRows[kind];
  // Nine buttons start at y 172 and four at 332; in both cases the last one is at 428.
  const int32_t first_y = kRowBottom - kRowSpacing * (row.count - 1);
  for (int32_t j = 0; j < row.count && j < GAME_MENU_BUTTONS; ++j) {
    ScreenObjectParams p{};
    p.words[GAME_BUTTON_PARAM_PLACE] = j;
    p.words[GAME_BUTTON_PARAM_Y] = first_y + kRowSpacing * j;
    p.words[GAME_BUTTON_PARAM_COMMAND] = row.commands[j];
    p.SetPointer(GAME_BUTTON_PARAM_MENU, this);
    // The count goes up even if the entry is null, so loops over the buttons test the pointers
    // too.
    buttons[count++] = static_cast<GameMenuButton*>(AddScreenObject(new GameMenuButton(), &p));
  }
}

void GameMenu::MoveAll(int32_t to_x, int32_t steps) {
  for (int32_t i = 0; i < count; ++i) {
    if (buttons[i]) buttons[i]->MoveTo(to_x, buttons[i]->y, steps);
  }
}

// For focus changes made by the player, since it plays the sound. Open sets the first focus
// directly to stay silent.
void GameMenu::Focus(GameMenuButton* to) {
  if (focused) focused->FocusOff();
  focused = to;
  if (focused) focused->FocusOn();
  PlaySystemSound(1);
}

// Shows the full menu from the closed or peeking state. A button focused earlier keeps the focus.
// Position restarts at 0, from where Update sends in one button per update. The flow state leaves
// FLOW_MESSAGE, and opened makes Return come back here after a command's screen has closed.
void GameMenu::Open() {
  if (!focused && count > 0) {
    focused = buttons[0];
    if (focused) focused->FocusOn();
  }
  position = 0;
  state = STATE_OPENING;
  HideMessageWindows();
  if (!gGameContext->dim_flag && (kind == 0 || kind == 2)) StartScreenDim(kFade, 0);
  if (ChoiceMenu* choice = CurrentChoiceMenu()) choice->HideButtons();
  gFlowState = kFlowMenuOpen;
  opened = 1;
  CreateStatusPanel();
}

// Brings the buttons back after a command. Unlike Open it leaves the message windows, dimming,
// flow state and focus alone; a caller that changed them has to restore them itself.
void GameMenu::ReopenFull() {
  position = 0;
  state = STATE_OPENING;
  CreateStatusPanel();
}

// Gives the screen back to the story. With a choice on show the flow goes straight to
// FLOW_MESSAGE; otherwise it passes through FLOW_WINDOW_OPENING.
void GameMenu::ShowScene() {
  if (ChoiceMenu* choice = CurrentChoiceMenu()) {
    choice->ShowButtons();
    gFlowState = FLOW_MESSAGE;
  } else {
    gFlowState = FLOW_WINDOW_OPENING;
  }
  ShowMessageWindows();
}

// Called once a command's screen has closed. A command started from the full menu reopens it; one
// started from the peek strip never set opened, so the story is restored instead, undoing
// HideScene.
void GameMenu::Return() {
  if (opened) {
    ReopenFull();
    return;
  }
  if (!gGameContext->dim_flag && kind != 1 && kind != 3 && kind != 4) EndScreenDim();
  ShowScene();
  state = STATE_CLOSED;
  opened = 0;
}

void GameMenu::CloseMenu() {
  MoveAll(GAME_MENU_HIDDEN_X, 8);
  CloseStatusPanel();
  if (!gGameContext->dim_flag) EndScreenDim();
  ShowScene();
  state = STATE_CLOSED;
  opened = 0;
}

// Slides the buttons out, in 8 updates from the full menu and in 4 from the peek strip. It leaves
// state and opened alone, because Return and UpdateConfirm still need to know where the command
// came from.
void GameMenu::Retract() {
  MoveAll(GAME_MENU_HIDDEN_X, opened ? 8 : 4);
  CloseStatusPanel();
}

void GameMenu::CreateStatusPanel() {
  if (kind == 4) {
    // The game-over menu shows the game-over letters instead of the panel.
    if (!gCurrentScreens.game_over_banner) AddScreenObject(NewGameOverBanner(), nullptr);
    return;
  }
  if (kind == 2) return;
  // A skipped type does not use up a place: in kind 0 type 1 stands at y 96, in kind 3 it moves up
  // to 48. The type is also the start delay, so the items come in one update after another.
  int32_t y = 48;
  for (int32_t type = 0; type < STATUS_PANEL_ITEMS; ++type) {
    if (type == 0 && (kind == 3 || kind == 5)) continue;
    if (status[type]) continue;
    ScreenObjectParams p{};
    p.words[STATUS_ITEM_PARAM_TYPE] = type;
    p.words[STATUS_ITEM_PARAM_X] = 32;
    p.words[STATUS_ITEM_PARAM_Y] = y;
    p.words[STATUS_ITEM_PARAM_DELAY] = type;
    status[type] = static_cast<StatusPanelItem*>(AddScreenObject(new StatusPanelItem(), &p));
    y += 48;
  }
}

// Closed items slide away and kill themselves, so the pointers are dropped at once. Calling this
// again is harmless, which Execute relies on after Retract has already done it.
void GameMenu::CloseStatusPanel() {
  for (StatusPanelItem*& s : status) {
    if (s) s->Close();
    s = nullptr;
  }
}

// The menu may open: the story waits for a click or a choice and nothing
// else holds the screen.
bool GameMenu::MayAct() const {
  if (gFlowState != FLOW_MESSAGE || !Battle_Wait_Moves_Done()) return false;
  const ScreenObject* choice = gCurrentScreens.choice_menu;
  // A choice counts only while it is really taking an answer, not in its other states.
  const bool waiting = WaitKind == WAIT_MESSAGE || (WaitKind == WAIT_CHOICE && choice &&
                                                    choice->state == ChoiceMenu::STATE_CHOOSING);
  if (!waiting || gSkipToggle) return false;
  if (gCurrentScreens.effect && !gGameContext->dim_flag) return false;
  return !gCurrentScreens.database;
}

// The states with a screen behind them poll that screen's slot and go on when it is empty. A
// screen opened from here must therefore hold its slot until it is done. In STATE_HANDED_ON
// nothing happens: the flow has taken over.
void GameMenu::Update() {
  const bool cancel = (GamePad.pressed & PAD_BUTTON2) != 0;
  switch (state) {
    case STATE_CLOSED:
      if (!MayAct()) return;
      // The backlog request comes before the menu request, and that before the pointer at the
      // edge.
      if (gBacklogRequest && (kind == 0 || kind == 2)) {
        WindowOff();
      } else if (gMenuRequest || cancel) {
        Open();
      } else if (gSystemData.menu_at_right_edge && PointerAtPeekEdge()) {
        MoveAll(GAME_MENU_PEEK_X, 4);
        state = STATE_PEEKING;
      }
      break;
    case STATE_PEEKING:
      UpdatePeeking();
      break;
    case STATE_OPENING:
      // One button starts per update, each with a sound, so nine buttons take nine updates to set
      // off. Input is read during this time too. The state must be set before UpdateOpen, because
      // a command run there sets its own state, which would otherwise be overwritten.
      PlaySystemSound(6);
      if (position < count && buttons[position]) {
        buttons[position]->MoveTo(GAME_MENU_OPEN_X, buttons[position]->y, 8);
      }
      if (++position >= count) state = STATE_OPEN;
      UpdateOpen();
      break;
    case STATE_OPEN:
      UpdateOpen();
      break;
    case STATE_WINDOW_OFF:
      UpdateWindowOff();
      break;
    case STATE_SAVE_MENU:
      // With FLOW_RESTART set a restart is on its way, and Return would overwrite that flow state.
      if (!gCurrentScreens.save_menu && gFlowState != FLOW_RESTART) Return();
      break;
    case STATE_CONFIRM:
      UpdateConfirm();
      break;
    case STATE_BACKLOG:
      if (!gCurrentScreens.backlog_screen) Return();
      break;
    case STATE_MAP:
      if (!gCurrentScreens.scenario_map) Return();
      break;
    case STATE_RANKING:
      if (!gCurrentScreens.ranking_screen) Return();
      break;
    case STATE_OPTIONS:
      if (!gCurrentScreens.options_screen) {
        // Written once on leaving the options.
        SaveSystemData();
        Return();
      }
      break;
    case STATE_EQUIPMENT:
      UpdateEquipment();
      break;
    case STATE_REPLAYS:
      // Command 17 switched to replay mode before it opened the menu. If the menu closes without
      // handing on to the story flow, survival mode is put back.
      if (!gCurrentScreens.save_menu && gFlowState != FLOW_RETURN_STORY) {
        Return();
        gExecuteAll = kSurvivalMode;
      }
      break;
    default:
      break;
  }
}

// The strip reacts to a click, to a request for the full menu, then to reasons to withdraw, and
// last to hovering. The pointer leaving the edge or the story moving on closes it.
void GameMenu::UpdatePeeking() {
  const bool waiting = WaitKind == WAIT_MESSAGE || WaitKind == WAIT_CHOICE;
  if (focused && (MouseButtonState & MOUSE_LEFT_PRESSED)) {
    Execute();
  } else if (gFlowState == FLOW_MESSAGE && waiting &&
             (gMenuRequest || (GamePad.pressed & PAD_BUTTON2))) {
    Open();
  } else if (gFlowState != FLOW_MESSAGE || !Battle_Wait_Moves_Done() || !waiting ||
             !PointerAtPeekEdge()) {
    // The hovered button keeps the focus: the next opening starts on it.
    MoveAll(GAME_MENU_HIDDEN_X, 4);
    state = STATE_CLOSED;
  } else if (gMouseMoved) {
    for (int32_t i = 0; i < count; ++i) {
      GameMenuButton* b = buttons[i];
      if (b && b != focused && b->HitTest(MouseX, MouseY)) {
        Focus(b);
        break;
      }
    }
  }
}

// Handles one kind of input per update, in this order: run, cancel, up or down, hover. Cancel
// works only in kinds 0 and 2; the others have to be left through a command.
void GameMenu::UpdateOpen() {
  const uint32_t mouse = MouseButtonState;
  const uint16_t pressed = GamePad.pressed;
  if (focused && ((mouse & MOUSE_LEFT_PRESSED) || (pressed & PAD_BUTTON1))) {
    Execute();
  } else if (((mouse & MOUSE_RIGHT_PRESSED) || (pressed & PAD_BUTTON2)) &&
             (kind == 0 || kind == 2)) {
    CloseMenu();
    PlaySystemSound(4);
  } else if (count > 0 && (GamePad.repeat & (PAD_UP | PAD_DOWN))) {
    int32_t at = 0;
    while (at < count && buttons[at] != focused) ++at;
    // If the focus is on none of the buttons, counting starts from the first. The added count
    // keeps the remainder from going negative: up from button 0 of 8 gives (0 - 1 + 8) % 8 = 7.
    if (at == count) at = 0;
    const int32_t dir = (GamePad.repeat & PAD_UP) ? -1 : 1;
    Focus(buttons[(at + dir + count) % count]);
  } else if (gMouseMoved) {
    for (int32_t i = 0; i < count; ++i) {
      GameMenuButton* b = buttons[i];
      if (b && b != focused && b->HitTest(MouseX, MouseY)) Focus(b);
    }
  }
}

// The first button's command (window off in the kinds that read the
// request), run as if it were focused.
void GameMenu::WindowOff() {
  if (count <= 0 || !buttons[0]) return;
  // Execute works on the focused button, so the focus is swapped for the call and then put back;
  // the next opening starts where the player left it. If the command is refused, STATE_PEEKING
  // remains and UpdatePeeking deals with the strip on the next update.
  GameMenuButton* keep = focused;
  focused = buttons[0];
  state = STATE_PEEKING;
  Execute();
  focused = keep;
}

// Waits for a press to bring the windows back, but ignores presses until the running effect is
// over. What it restores mirrors command 0: from the full menu the dimming and the buttons,
// otherwise the windows, the choice and, with dim_flag, the story's own dimming.
void GameMenu::UpdateWindowOff() {
  if (gCurrentScreens.effect) return;
  const bool press =
      (MouseButtonState & (MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED | MOUSE_MIDDLE_PRESSED)) ||
      (GamePad.pressed & (PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3));
  if (!press) return;
  if (opened) {
    StartScreenDim(kFade, 0);
    ReopenFull();
    gFlowState = kFlowMenuOpen;
    return;
  }
  ShowMessageWindows();
  state = STATE_CLOSED;
  gFlowState = FLOW_MESSAGE;
  if (gGameContext->dim_flag) StartScreenDim(kFade, 0);
  if (ChoiceMenu* choice = CurrentChoiceMenu()) choice->ShowButtons();
}

// Runs once the dialog has left its slot; answer 0 means yes. Outside mode 0 the chosen save slot
// is rewritten before leaving. On a no from the peek strip the flow state is enough, as the
// message windows had not been hidden for the question.
void GameMenu::UpdateConfirm() {
  if (gCurrentScreens.confirmation) return;
  if (gConfirmAnswer == 0) {
    if (gExecuteAll != 0) RewriteSaveSlot(gChosenSlot);
    if (!opened) HideMessageWindows();
    Retract();
    FadeOut(kFade);
    FadeOutBgm(kBgmFadeMs);
    ReleaseScriptSounds();
    gFlowState = FLOW_TO_TITLE;
    WaitKind = WAIT_MESSAGE;
    state = STATE_HANDED_ON;
  } else if (!opened) {
    state = STATE_CLOSED;
    opened = 0;
    gFlowState = FLOW_MESSAGE;
  } else {
    ReopenFull();
    gFlowState = kFlowMenuOpen;
  }
}

// Uses position as the step of a sequence: wait for the fade-out and show the preview stage with
// the equipment screen, wait for that screen to close, wait for the next fade-out and bring back
// the background picture, then wait for the fade-in and return. Steps 0 and 2 swap the picture
// only when no effect is running, so the change is not seen.
void GameMenu::UpdateEquipment() {
  switch (position) {
    case 0:
      if (gCurrentScreens.effect) return;
      RemoveVisual();
      DRAW_Scene_Set(1);
      OpenPreviewStage();
      FadeIn(kFade);
      position = 1;
      OpenEquipmentScreen();
      break;
    case 1:
      if (gCurrentScreens.equipment_screen) return;
      FadeOut(kFade);
      DRAW_Scene_Set(0);
      ClosePreviewStage();
      position = 2;
      break;
    case 2:
      if (gCurrentScreens.effect) return;
      ShowVisual(gExecuteAll != 0 ? 920 : 912);
      FadeIn(kFade);
      position = 3;
      break;
    default:
      if (!gCurrentScreens.effect) Return();
      break;
  }
}

// The story's screen made ready for a screen opened from the peek strip,
// as the opening does.
void GameMenu::HideScene(bool dim) {
  // Does not set opened, so Return later restores the story instead of opening the full menu.
  HideMessageWindows();
  if (dim && !gGameContext->dim_flag) StartScreenDim(kFade, 0);
  if (ChoiceMenu* choice = CurrentChoiceMenu()) choice->HideButtons();
  gFlowState = kFlowMenuOpen;
}

// Leaves the menu for another flow state. A negative variable63 keeps the result variable as it
// is. Nothing in Update leads out of STATE_HANDED_ON; BuildButtons sets the menu up afresh.
void GameMenu::HandOnToFlow(int32_t flow, int32_t variable63) {
  Retract();
  DiamondTilesOut(kFade);
  RemoveVisual();
  DRAW_Scene_Set(0);
  gFlowState = flow;
  state = STATE_HANDED_ON;
  if (variable63 >= 0) gGameContext->variables[kResultVariable] = variable63;
}

// Loads a checkpoint through the same flow state that the save menu case in Update watches for.
// The chosen slot then lies outside the user slots, so code that indexes the summaries has to
// check it, as SurvivalResumable does.
void GameMenu::Restart(int32_t slot) {
  WaitKind = WAIT_MESSAGE;
  gFlowState = FLOW_RESTART;
  gChosenSlot = slot;
  FadeOut(kFade);
  ReleaseScriptSounds();
  FadeOutBgm(kBgmFadeMs);
  Retract();
  state = STATE_HANDED_ON;
}

// Runs the focused button's command. A disabled one plays its sound and changes nothing, not even
// last_command.
void GameMenu::Execute() {
  if (!focused) return;
  if (!focused->enabled) {
    PlaySystemSound(5);
    return;
  }
  if (gCurrentScreens.game_over_banner) gCurrentScreens.game_over_banner->Close();
  const int32_t command = focused->command;
  last_command = command;
  // These commands open a screen of their own, so the story is made ready and the buttons
  // withdrawn before RunCommand. The other commands differ too much in what they leave on the
  // screen and handle it themselves.
  switch (command) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 10:
    case 16:
    case 17:
      if (!opened) HideScene(true);
      Retract();
      break;
    default:
      break;
  }
  RunCommand(command);
  CloseStatusPanel();
  PlaySystemSound(2);
}

void GameMenu::RunCommand(int32_t command) {
  switch (command) {
    case 0:
      // From the full menu the message windows are already hidden and the dimming is the menu's,
      // so ending it is enough. From the strip the windows and the choice are still there, and
      // dimming exists only if dim_flag is set.
      Retract();
      if (!opened) {
        HideMessageWindows();
        if (gGameContext->dim_flag) EndScreenDim();
        if (ChoiceMenu* choice = CurrentChoiceMenu()) choice->HideButtons();
      } else {
        EndScreenDim();
      }
      state = STATE_WINDOW_OFF;
      gFlowState = kFlowWindowOff;
      break;
    case 1:
      // From the strip the windows and the flow state were never changed, so setting the toggle is
      // enough. While it is set, MayAct keeps the menu shut.
      Retract();
      if (opened) {
        EndScreenDim();
        ShowMessageWindows();
        gFlowState = FLOW_WINDOW_OPENING;
      }
      state = STATE_CLOSED;
      opened = 0;
      gSkipToggle = 1;
      break;
    case 2:
      OpenScenarioMap();
      state = STATE_MAP;
      break;
    case 3:
      RegisterScreen(NewBacklogScreen(), nullptr);
      state = STATE_BACKLOG;
      break;
    case 4:
    case 5:
      // Loading and saving share one screen, which holds the save menu slot; the parameter is 1
      // for saving.
      OpenWith(NewSaveMenu(), Words({{SLOT_MENU_PARAM_SAVING, command == 5 ? 1 : 0}}));
      state = STATE_SAVE_MENU;
      break;
    case 6:
      RegisterScreen(NewOptionsScreen(), nullptr);
      state = STATE_OPTIONS;
      break;
    case 7:
    case 13: {
      Retract();
      ScreenObjectParams p{};
      p.SetPointer(CONFIRMATION_PARAM_QUESTION, kHelp[command == 7 ? ASK_TITLE : ASK_SCENE]);
      RegisterScreen(NewConfirmationDialog(), &p);
      state = STATE_CONFIRM;
      gFlowState = kFlowConfirm;
      break;
    }
    case 8:
      // The same button closes the full menu or, from the strip, opens it. The focus is already on
      // this button and stays there.
      if (opened) {
        CloseMenu();
        break;
      }
      position = 0;
      state = STATE_OPENING;
      HideMessageWindows();
      StartScreenDim(kFade, 0);
      gFlowState = kFlowMenuOpen;
      opened = 1;
      break;
    case 9:
      HandOnToFlow(FLOW_LEAVE_PREPARE, -1);
      break;
    case 10:
      // Only starts the fade; UpdateEquipment continues from step 0 when it is over.
      FadeOut(kFade);
      position = 0;
      state = STATE_EQUIPMENT;
      break;
    case 11:
      gFlowState = FLOW_PRACTICE_ENTER;
      Retract();
      FadeOut(kFade);
      state = STATE_HANDED_ON;
      break;
    case 12:
      Retract();
      OpenMechaPanel();
      gFlowState = kFlowInformation;
      state = STATE_HANDED_ON;
      break;
    case 14:
    case 15:
      // The two starts differ just in the result variable: 2 for command 14, 3 for command 15.
      HandOnToFlow(FLOW_RETURN_STORY, command == 14 ? 2 : 3);
      break;
    case 16:
      OpenWith(NewRankingScreen(), Words({{RANKING_PARAM_SCORE, 0}}));
      state = STATE_RANKING;
      break;
    case 17:
      // The mode is set before the menu is made. Update puts survival mode back if the menu closes
      // without a replay.
      gExecuteAll = kReplayMode;
      OpenWith(NewReplayMenu(), Words({{SLOT_MENU_PARAM_SAVING, 0}}));
      state = STATE_REPLAYS;
      break;
    case 18:
    case 19:
      Restart(command == 18 ? kBattleSlot : kDiveSlot);
      break;
    default:
      break;
  }
}

// ---- GameMenuButton -------------------------------------------------------

void GameMenuButton::Create(const ScreenObjectParams* params) {
  command = params ? params->Word(GAME_BUTTON_PARAM_COMMAND) : 0;
  index = params ? params->Word(GAME_BUTTON_PARAM_PLACE) : 0;
  x = GAME_MENU_HIDDEN_X;
  y = params ? params->Word(GAME_BUTTON_PARAM_Y) : 0;
  // The pair belongs together: 8 + 7 + ... + 1 = 36. MoveTo replaces both for each move.
  step = 8;
  total = 36;
  focused = 0;
  level = 0;
  menu = params ? params->Pointer<GameMenu>(GAME_BUTTON_PARAM_MENU) : nullptr;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kAni, 1) : nullptr;
  // Files that vanish later do not change what the menu offers.
  switch (command) {
    case 15:
      enabled = SurvivalResumable() ? 1 : 0;
      break;
    case 18:
      enabled = FileOpens(SaveSlotPath(kBattleSlot)) ? 1 : 0;
      break;
    case 19:
      enabled = FileOpens(SaveSlotPath(kDiveSlot)) ? 1 : 0;
      break;
    default:
      enabled = TestEnabled() ? 1 : 0;
      break;
  }
  // The surface has the size of the command's icon and is needed to draw it disabled. Without a
  // usable cell it stays null and Draw leaves the darkened icon out.
  const ImageCell* cell = ani ? ani->CellAt(2, command) : nullptr;
  if (cell && cell->Width() > 0 && cell->Height() > 0)
    surface = new Surface(cell->Width(), cell->Height(), 1);
  state = STATE_IDLE;
}

// Commands 1 and 3 follow the running game and are tested again on each update. For the others the
// flag is handed back unchanged.
bool GameMenuButton::TestEnabled() const {
  if (command == 1) return gSkipAllowed != 0;
  if (command == 3) return BacklogHasRecords();
  return enabled != 0;
}

void GameMenuButton::Destroy() {
  CloseBalloon();
  delete surface;
  surface = nullptr;
  ReleaseAniSet();
}

void GameMenuButton::CloseBalloon() {
  if (balloon) balloon->Kill();
  balloon = nullptr;
}

// Starts from the present position, so a move can be redirected halfway. Total is the sum of steps
// down to 1: 8 gives 36 and 4 gives 10. The halving comes first, so steps must be even. The
// balloon goes, since it is anchored to the old place.
void GameMenuButton::MoveTo(int32_t tx, int32_t ty, int32_t steps) {
  step = steps;
  counter = 0;
  total = steps / 2 * (steps + 1);
  from_x = x;
  from_y = y;
  to_x = tx;
  to_y = ty;
  state = STATE_MOVING;
  CloseBalloon();
}

// Starts at 256, from where Update lets the glow sink to 128 in 8 updates and hold there.
void GameMenuButton::FocusOn() {
  focused = 1;
  level = 256;
}

void GameMenuButton::FocusOff() {
  focused = 0;
  CloseBalloon();
}

// Uses the size of the button's background cell, so without the animation nothing can be hit.
bool GameMenuButton::HitTest(int32_t px, int32_t py) const {
  const ImageCell* cell = ani ? ani->CellAt(0, 0) : nullptr;
  if (!cell) return false;
  return px >= x && px < x + cell->Width() && py >= y && py < y + cell->Height();
}

void GameMenuButton::Update() {
  switch (state) {
    case STATE_MOVING:
    case STATE_LEAVING:
      // The button moves fast at first and slows down: of 36 parts it has covered 8, then 15, then
      // 21. At the last step counter equals total, so the division leaves it exactly on the
      // target.
      counter += step;
      step -= 1;
      if (total > 0) {
        x = from_x + (to_x - from_x) * counter / total;
        y = from_y + (to_y - from_y) * counter / total;
      }
      if (step <= 0) {
        if (state == STATE_LEAVING) {
          Kill();
          return;
        }
        state = STATE_RESTING;
      }
      break;
    case STATE_RESTING:
      // The balloon waits until the button rests and is not shown at the hidden position. The
      // present x also decides the text, as command 8 reads differently at the strip.
      if (focused && !balloon && x != GAME_MENU_HIDDEN_X) {
        ScreenObjectParams p{};
        p.words[HELP_BALLOON_PARAM_ANCHOR_X] = x + 19;
        p.words[HELP_BALLOON_PARAM_ANCHOR_Y] = y + 9;
        p.SetPointer(HELP_BALLOON_PARAM_TEXT, GameMenuHelp(command, x));
        balloon = static_cast<HelpBalloon*>(AddScreenObject(NewHelpBalloon(), &p));
      }
      break;
    default:
      break;
  }
  if (focused) {
    if (level > 128) level -= 16;
  } else {
    // Without focus the glow goes out in steps of 32, from 128 to 0 in 4 updates.
    level = std::max(0, level - 32);
  }
  if (command == 1 || command == 3) enabled = TestEnabled() ? 1 : 0;
}

void GameMenuButton::Draw() {
  // A button that has never been moved is still off the picture and is not drawn.
  if (state == STATE_IDLE || !ani || !gBackBuffer) return;
  const int32_t l = level;
  ani->Draw(gBackBuffer, x, y, 0, 0, BLEND_NOISE, l);
  ani->Draw(gBackBuffer, x, y, 0, 1, BLEND_ADD, l + 256);
  const int32_t name = command == 8 && x >= GAME_MENU_PEEK_X ? 20 : command;
  if (enabled) {
    ani->Draw(gBackBuffer, x + 19, y + 9, 1, name, BLEND_FADE_WHITE, l);
    ani->Draw(gBackBuffer, x + 144, y + 17, 2, command, BLEND_NOISE, l);
    return;
  }
  // Disabled buttons are darkened but still answer to the focus: the level is 128 without it and
  // starts at 256 with it.
  ani->Draw(gBackBuffer, x + 19, y + 9, 1, name, BLEND_FADE_BLACK, l / 2 + 128);
  const ImageCell* cell = ani->CellAt(2, command);
  if (!surface || !cell) return;
  // The icon needs two blends, darkening and then the glow, so the first is done on the button's
  // own surface. The hot spot is added there and taken off again in the blit, which puts the icon
  // where the enabled one would be.
  surface->Clear();
  ani->Draw(surface, cell->HotX(), cell->HotY(), 2, command, BLEND_FADE_BLACK, 128);
  surface->Blit(gBackBuffer, x + 144 - cell->HotX(), y + 17 - cell->HotY(), BLEND_NOISE, l);
}

// Leaves 480 pixels to the left in 12 updates and then kills itself; 12 + 11 + ... + 1 = 78.
void GameMenuButton::Close() {
  CloseBalloon();
  from_x = x;
  from_y = y;
  to_x = x - 480;
  to_y = y;
  step = 12;
  total = 78;
  counter = 0;
  state = STATE_LEAVING;
}

// ---- StatusPanelItem ------------------------------------------------------

void StatusPanelItem::Create(const ScreenObjectParams* params) {
  type = params ? params->Word(STATUS_ITEM_PARAM_TYPE) : 0;
  x = 8;
  y = params ? params->Word(STATUS_ITEM_PARAM_Y) : 0;
  user = params ? params->Word(STATUS_ITEM_PARAM_DELAY) : 0;  // the start delay
  counter = 0;
  state = 0;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kAni, 1) : nullptr;
  surface = type == 0 ? new Surface(240, 25, 0) : new Surface(180, 20, 0);
  DrawContent();
}

void StatusPanelItem::Destroy() {
  delete surface;
  surface = nullptr;
  ReleaseAniSet();
}

// State 0 waits out the delay, 1 slides in, 2 rests and 3 slides out. The counter runs to 36 on
// the way in and back to 0 on the way out, so Draw needs no separate case for leaving.
void StatusPanelItem::Update() {
  switch (state) {
    case 0:
      if (user > 0) {
        --user;
        break;
      }
      counter = 0;
      step = 8;
      total = 36;
      state = 1;
      break;
    case 1:
      counter += step;
      step -= 1;
      if (step <= 0) state = 2;
      break;
    case 3:
      counter -= step;
      step -= 1;
      if (step <= 0) Kill();
      break;
    default:
      break;
  }
  // The play time goes on while the panel is open. The other types keep what was drawn in Create.
  if (type == 1) DrawContent();
}

// Counts back from the resting position: 36, 28, 21, 15, 10, 6, 3, 1, 0, and the last step kills
// the item.
void StatusPanelItem::Close() {
  state = 3;
  counter = 36;
  step = 8;
}

namespace {

// Digits of a non-negative value, least significant at `right`, each
// further one `spacing` to the left.
void DrawNumber(AniSet* ani, Surface* target, int64_t value, int32_t right, int32_t y) {
  // The digits are split from a 32-bit value, so larger ones are held at its maximum and negative
  // ones at 0.
  const int32_t v = static_cast<int32_t>(std::clamp<int64_t>(value, 0, INT32_MAX));
  int32_t digits[12] = {};
  const int32_t n = SplitDigitsPadded(v, digits, 1);
  for (int32_t i = 0; i < n && i < 12; ++i) {
    // With right at 120, the value 345 puts the 5 at x 120, the 4 at 100 and the 3 at 80.
    ani->Draw(target, right - 20 * i, y, 6, digits[i], BLEND_COPY, 256);
  }
}

}  // namespace

void StatusPanelItem::DrawContent() {
  if (!surface) return;
  surface->Clear();
  if (type == 0) {
    // The chapter comes from the script and from save files.
    const int32_t chapter = gGameContext->chapter_screen_no;
    GlyphFont* font = GlyphFontByNumber(2);
    if (chapter < 0 || chapter >= CHAPTER_FLOW_COUNT || !font) return;
    const ChapterFlowInfo& info = gChapterFlowInfo[chapter];
    const uint16_t colour = PackScreenColor(153, 216, 192);
    const int32_t length = static_cast<int32_t>(strnlen(info.title, sizeof info.title));
    // One byte longer than the record's field, so the text is terminated even if it fills the
    // field completely.
    char label[sizeof info.label + 1] = {};
    char title[sizeof info.title + 1] = {};
    std::copy_n(info.label, sizeof info.label, label);
    std::copy_n(info.title, sizeof info.title, title);
    font->DrawText(surface, label, 0, 0, colour, 0, 0);
    // Right-aligned at the surface's 240 pixels with 13 per byte: a title of 10 bytes starts at x
    // 110.
    font->DrawText(surface, title, 240 - 13 * length, 0, colour, 0, 0);
    return;
  }
  if (!ani) return;
  switch (type) {
    case 1: {
      const GameContext& c = *gGameContext;
      int32_t h[12] = {}, m[12] = {}, s[12] = {};
      // Hours show at least two digits and the hundreds only when not zero: 7 appears as 07.
      // Minutes and seconds are limited to 99, as there is room for two digits.
      SplitDigitsPadded(std::max(0, c.play_hours), h, 3);
      SplitDigitsPadded(std::clamp(c.play_minutes, 0, 99), m, 2);
      SplitDigitsPadded(std::clamp(c.play_seconds, 0, 99), s, 2);
      if (h[2] != 0) ani->Draw(surface, 26, 10, 6, h[2], BLEND_COPY, 256);
      ani->Draw(surface, 46, 10, 6, h[1], BLEND_COPY, 256);
      ani->Draw(surface, 66, 10, 6, h[0], BLEND_COPY, 256);
      ani->Draw(surface, 82, 10, 5, 2, BLEND_COPY, 256);
      ani->Draw(surface, 98, 10, 6, m[1], BLEND_COPY, 256);
      ani->Draw(surface, 118, 10, 6, m[0], BLEND_COPY, 256);
      ani->Draw(surface, 134, 10, 5, 2, BLEND_COPY, 256);
      ani->Draw(surface, 150, 10, 6, s[1], BLEND_COPY, 256);
      ani->Draw(surface, 170, 10, 6, s[0], BLEND_COPY, 256);
      break;
    }
    case 2: {
      // Difficulty -1..2 from the settings file; frame 3 is "very easy".
      const int32_t d = std::clamp(gSystemData.difficulty, -1, 2);
      ani->Draw(surface, 180, 0, 7, d < 0 ? 3 : d, BLEND_COPY, 256);
      break;
    }
    case 3:
    case 4: {
      const PlayerProgress* p = PlayerProgressBlock(0);
      // Without a progress block the value is 0. The damage is widened to 64 bits before the
      // multiplication, which could overflow otherwise; 2080 gives 100 and 1040 gives 50.
      const int64_t value = !p          ? 0
                            : type == 3 ? p->best_chain_hits
                                        : int64_t{p->best_chain_damage} * 100 / 2080;
      DrawNumber(ani, surface, value, 120, 10);
      ani->Draw(surface, 156, 10, 5, type == 3 ? 0 : 1, BLEND_COPY, 256);
      break;
    }
    default:
      break;
  }
}

void StatusPanelItem::Draw() {
  if (state == 0 || !ani || !gBackBuffer) return;
  const int32_t c = counter;
  // Position and brightness both follow the counter. At 15 of 36 the level is 106, and the parts
  // of types 1 to 4 are 26 of their 64 pixels apart.
  const int32_t level = c * 256 / total;
  if (type == 0) {
    if (surface) surface->Blit(gBackBuffer, 68, y - 12, BLEND_ADD, level);
    // The chapter item opens vertically: its two parts move 10 pixels up and down from the same
    // line while the text between them stays in place.
    ani->Draw(gBackBuffer, 188, y - c * 10 / total, 3, 2, BLEND_ADD, level);
    ani->Draw(gBackBuffer, 188, y + c * 10 / total, 3, 3, BLEND_ADD, level);
    return;
  }
  const int32_t d = c * 64 / total;
  // The other items open sideways: the left parts move from x 80 and 88 to 16 and 24, the right
  // part from 124 to 188 and the value from 112 to 176.
  ani->Draw(gBackBuffer, 80 - d, y, 3, 0, BLEND_ADD, level);
  ani->Draw(gBackBuffer, 88 - d, y - 8, 4, type - 1, BLEND_ADD, level);
  ani->Draw(gBackBuffer, 124 + d, y, 3, 1, BLEND_ADD, level);
  if (surface) surface->Blit(gBackBuffer, 112 + d, y - 8, BLEND_ADD, level);
}
