#include "adventure/run/adv_flow.h"

#include <cstdint>

#include "adventure/base/adv_hooks.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/save_game.h"
#include "adventure/run/script_loading.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/message_window.h"
#include "battle/battle_script.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"
#include "stage/draw.h"

namespace {

constexpr int32_t kPracticeFade = 20;
constexpr int32_t kPracticeVisual = 912;
constexpr int32_t kPlayModePracticeVisual = 920;

// No transition is current: the fade the previous step began has ended.
bool EffectDone() {
  return !gCurrentScreens.effect;
}

// Ids come from the script or from a save: one outside the table names no
// window.
MessageWindow* WaitedWindow() {
  if (gWaitWindow < 0 || gWaitWindow >= MESSAGE_WINDOW_COUNT) return nullptr;
  return gMessageWindows[gWaitWindow];
}

void ClearBackBuffer() {
  if (gBackBuffer) gBackBuffer->Clear();
}

// The title script runs from `label` in this frame.
void StartTitle(int32_t label) {
  gFlowState = FLOW_MESSAGE;
  WaitKind = WAIT_RUN;
  LoadScript("Title.bin", label);
}

// A press ends a completely shown message; a press while it still types
// shows the rest. Skipping does the same every frame.
void FlowMessage() {
  // Without a game menu no menu can be taking the click.
  const ScreenObject* menu = gCurrentScreens.game_menu;
  const bool click = (MouseButtonState & MOUSE_LEFT_PRESSED) && (!menu || menu->state == 0);
  if (!click && !(GamePad.pressed & PAD_BUTTON1) && !gSkipActive) return;
  MessageWindow* window = WaitedWindow();
  if (!window) return;
  // A new page may stop at a voice mark, which then owns the wait.
  if (window->AdvanceText() == 1 && WaitKind == WAIT_MESSAGE) WaitKind = WAIT_RUN;
  if (!gSkipActive) gClickConsumed = 1;
}

void FlowShowWindows() {
  if (!EffectDone()) return;
  for (MessageWindow* window : gMessageWindows) {
    if (window) window->Show();
  }
  gFlowState = FLOW_WINDOW_OPENING;
}

void FlowWindowOpening() {
  // A waited window that has gone would hold the story here for good.
  const MessageWindow* window = WaitedWindow();
  if (!window || window->state == MSGWIN_OPEN) gFlowState = FLOW_MESSAGE;
}

void FlowRestart() {
  if (!EffectDone()) return;
  ShowLoadingNotice();
  ResetScene();
  if (gGameContext->dive_flag) LeavePrepStage();
  Battle_End();
  ClearBackBuffer();
  CreateGameMenu();
  // The ends of a scene replayed from the gallery go back to the title's
  // pages; the title script runs on at once (left in this state, the restart
  // would repeat every frame).
  if (gExecuteAll == 1) {
    StartTitle(3);
  } else if (gExecuteAll == 5) {
    StartTitle(9);
  } else if (LoadSlot(gChosenSlot)) {
    WaitKind = WAIT_MESSAGE;
  } else {
    // The scene is gone already; a slot that no longer reads leaves for the
    // title rather than trying again every frame.
    // "セーブ%dを読み込めないのでタイトルに戻ります"
    DebugTrace(
        "\x83Z\x81[\x83u%d\x82\xf0\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xc8\x82\xa2\x82\xcc\x82\xc5"
        "\x83^\x83\x43\x83g\x83\x8b\x82\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7",
        gChosenSlot);
    StartTitle(1);
  }
}

void FlowLoaded() {
  if (!EffectDone()) return;
  if (gGameContext->dim_flag) StartScreenDim(0, 0);
  gFlowState = FLOW_REBUILD;
}

// The saved script at its saved label; the executor passes over the
// commands below the saved position.
bool RestartSavedScript() {
  const GameContext& c = *gGameContext;
  if (!gScriptEngine || !gScriptEngine->LoadFile(gMainFileSystem, c.script_name) ||
      !gScriptEngine->JumpToLabel(c.label)) {
    return false;
  }
  gCommandCount = 0;
  return true;
}

// The windows of the save with their texts, the rest-time display, the
// script at its saved label.
void Rebuild() {
  GameContext& c = *gGameContext;
  // A save naming a script or label the game does not have cannot resume:
  // another script's label would run in its place.
  if (!RestartSavedScript()) {
    // "保存データのスクリプト「%s」を再開できないのでタイトルに戻ります"
    DebugTrace(
        "\x95\xdb\x91\xb6\x83\x66\x81[\x83^\x82\xcc\x83X\x83N\x83\x8a\x83v\x83g\x81u%s\x81v\x82\xf0"
        "\x8d\xc4\x8aJ\x82\xc5\x82\xab\x82\xc8\x82\xa2\x82\xcc\x82\xc5\x83^"
        "\x83\x43\x83g\x83\x8b\x82"
        "\xc9\x96\xdf\x82\xe8\x82\xdc\x82\xb7",
        c.script_name);
    ResetScene();
    CreateGameMenu();
    StartTitle(1);
    return;
  }
  int32_t rebuilt = 0;
  for (int32_t id = 0; id < MESSAGE_WINDOW_COUNT; ++id) {
    const SavedWindow& saved = c.windows[id];
    if (saved.kind == -1) continue;
    ScreenObjectParams p{};
    p.words[MESSAGE_WINDOW_PARAM_KIND] = saved.kind;
    p.words[MESSAGE_WINDOW_PARAM_ID] = id;
    p.words[MESSAGE_WINDOW_PARAM_LEFT] = saved.left;
    p.words[MESSAGE_WINDOW_PARAM_TOP] = saved.top;
    p.words[MESSAGE_WINDOW_PARAM_RIGHT] = saved.right;
    p.words[MESSAGE_WINDOW_PARAM_BOTTOM] = saved.bottom;
    MessageWindow* window = NewMessageWindow();
    if (!AddScreenObject(window, &p) || gMessageWindows[id] != window) continue;
    ++rebuilt;
    if (saved.text[0]) window->SetText(saved.speaker, saved.text, 1);
  }
  const int32_t rest = c.variables[VAR_REST_TIME];
  if (rest != 0 && rest != INT32_MIN && !gCurrentScreens.rest_time &&
      Battle_Rest_Time(rest - 1) != -999) {
    OpenRestTimeDisplay(rest - 1);
  }
  // The load restored gWaitWindow.
  WaitKind = rebuilt ? WAIT_WINDOW_OPEN : WAIT_RUN;
  ResumeBattleScene();
  gFlowState = FLOW_MESSAGE;
}

void FlowRebuild() {
  const ScreenObject* effect = gCurrentScreens.effect;
  if (effect && effect->state != 1) return;
  Rebuild();
}

void FlowToTitle() {
  if (!EffectDone()) return;
  ShowLoadingNotice();
  const int32_t kind = GameMenuKind();
  ResetScene();
  if (gGameContext->dive_flag) LeavePrepStage();
  Battle_End();
  CreateGameMenu();
  StartTitle(kind == 2 ? 2 : 1);
}

void FlowPractice() {
  if (!EffectDone()) return;
  if (!IsKeyDown(DIK_ESCAPE) && !(MouseButtonState & MOUSE_RIGHT_PRESSED)) return;
  FadeOut(kPracticeFade);
  DRAW_Scene_Set(0);
  ClosePracticeStage();
  gFlowState = FLOW_PRACTICE_LEFT;
  RewriteSaveSlot(SLOT_CHECKPOINT);
}

void FlowPracticeLeft() {
  if (!EffectDone()) return;
  ShowVisual(gExecuteAll ? kPlayModePracticeVisual : kPracticeVisual);
  FadeIn(kPracticeFade);
  gFlowState = FLOW_PREPARE_MENU;
}

void FlowPracticeEnter() {
  if (!EffectDone()) return;
  RemoveVisual();
  DRAW_Scene_Set(1);
  OpenPracticeStage();
  FadeIn(kPracticeFade);
  gFlowState = FLOW_PRACTICE;
}

void FlowPrepareMenu() {
  if (!EffectDone()) return;
  OpenGameMenu();
  gFlowState = FLOW_MESSAGE;
}

void FlowPracticeInput() {
  if (!PracticeStageLeft()) return;
  OpenGameMenu();
  gFlowState = FLOW_MESSAGE;
}

void FlowLeavePrepare() {
  if (!EffectDone()) return;
  ShowLoadingNotice();
  LeavePrepStage();
  BuildGameMenuButtons(0);
  gFlowState = FLOW_MESSAGE;
  gGameContext->dive_flag = 0;
  WaitKind = WAIT_RUN;
  ClearBackBuffer();
}

void FlowEnterPrepare() {
  if (!EffectDone()) return;
  ShowLoadingNotice();
  SaveSlot(SLOT_CHECKPOINT, 1);
  DRAW_Scene_Set(0);
  EnterPrepStage();
  BuildGameMenuButtons(1);
  OpenGameMenu();
  gFlowState = FLOW_MESSAGE;
  gGameContext->dive_flag = 1;
}

void FlowReturnStory() {
  if (!EffectDone()) return;
  ShowLoadingNotice();
  RewriteSaveSlot(gChosenSlot);
  ResetScene();
  LeavePrepStage();
  CreateGameMenu();
  gFlowState = FLOW_MESSAGE;
  WaitKind = WAIT_RUN;
  ShowBattleScene();
}

}  // namespace

void RunAdvFlow() {
  if (!gGameContext) return;
  switch (gFlowState) {
    case FLOW_MESSAGE:
      FlowMessage();
      break;
    case FLOW_MENU_CLOSED:
      if (!gCurrentScreens.game_menu) gFlowState = FLOW_SHOW_WINDOWS;
      break;
    case FLOW_SHOW_WINDOWS:
      FlowShowWindows();
      break;
    case FLOW_WINDOW_OPENING:
      FlowWindowOpening();
      break;
    case FLOW_RESTART:
      FlowRestart();
      break;
    case FLOW_LOADED:
      FlowLoaded();
      break;
    case FLOW_REBUILD:
      FlowRebuild();
      break;
    case FLOW_TO_TITLE:
      FlowToTitle();
      break;
    case FLOW_PRACTICE:
      FlowPractice();
      break;
    case FLOW_PRACTICE_LEFT:
      FlowPracticeLeft();
      break;
    case FLOW_PRACTICE_ENTER:
      FlowPracticeEnter();
      break;
    case FLOW_PREPARE_MENU:
      FlowPrepareMenu();
      break;
    case FLOW_PRACTICE_INPUT:
      FlowPracticeInput();
      break;
    case FLOW_LEAVE_PREPARE:
      FlowLeavePrepare();
      break;
    case FLOW_ENTER_PREPARE:
      FlowEnterPrepare();
      break;
    case FLOW_RETURN_STORY:
      FlowReturnStory();
      break;
    default:
      // The game menu's own states (1, 5, 6) and any other value.
      break;
  }
}
