#include "adventure/script/script_commands.h"

#include <cstdio>

#include "adventure/base/adv_hooks.h"
#include "adventure/base/adv_sounds.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/progress.h"
#include "adventure/records/system_data.h"
#include "adventure/run/music.h"
#include "adventure/run/script_loading.h"
#include "adventure/scene/visual.h"
#include "adventure/script/script_command_groups.h"
#include "adventure/script/script_command_table.h"
#include "adventure/script/script_engine.h"
#include "adventure/script/script_executor.h"
#include "platform/shell/app.h"
#include "platform/shell/util.h"
#include "platform/sound/sound_buffer.h"

int32_t gChosenSlot = 0;

namespace {

int32_t A(const ScriptCell* args, int32_t i) {
  return args[i].value;
}
const char* S(const ScriptCell* args, int32_t i) {
  return args[i].text;
}

// The entry only grows: entering a label again from its start leaves the
// highest count reached. A script index or label outside the table (a name
// missing from ScriptInfo.dat, a damaged save) marks nothing.
void RaiseReadPosition(const GameContext& c) {
  int32_t* entry = ReadPositionEntry(c.script_index, c.label);
  if (entry && *entry < c.position) *entry = c.position;
}

void RunControlCommand(int32_t command, const ScriptCell* args) {
  switch (command) {
    case CMD_REPLAY_SCRIPT: {
      BuildGameMenuButtons(2);
      // The number is the script's; one past the highest is still a name.
      char name[32];
      std::snprintf(name, sizeof name, "Replay%02lld.bin", static_cast<long long>(A(args, 0)) + 1);
      LoadScript(name, 0);
      return;
    }
    case CMD_RETURN_TO_TITLE:
      FadeOutBgm(1000);
      RemoveVisual();
      LoadScript("Title.bin", 2);
      return;
    case CMD_TITLE_LABEL_4:
      LoadScript("Title.bin", 4);
      return;
    case CMD_QUIT:
      SetMainMode(MAIN_MODE_QUIT);
      WaitKind = WAIT_IDLE;
      return;
    case CMD_LOAD_SCRIPT:
      LoadScript(S(args, 0), A(args, 1));
      return;
    case CMD_LOAD_LABEL:
      LoadLabel(A(args, 0));
      return;
    case CMD_WAIT_FRAMES:
      gWaitCounter = A(args, 0);
      WaitKind = WAIT_FRAMES;
      return;
    case CMD_WAIT_BGM_POSITION:
      gWaitCounter = A(args, 0);
      WaitKind = WAIT_BGM_POSITION;
      return;
    case CMD_WAIT_MESSAGE:
      WaitKind = WAIT_MESSAGE;
      return;
    case CMD_NOTHING_31:
    case CMD_NOTHING_99:
    case CMD_NOTHING_100:
    case CMD_NOTHING_123:
    case CMD_NOTHING_136:
    case CMD_NOTHING_166:
      return;
    default:
      break;
  }
}

// Items 13-18 are the special items 1-6, of which only one is selected: the
// first obtained becomes the selection and another one stays inactive.
void ObtainItem(int32_t item) {
  SystemData& d = gSystemData;
  d.item_obtained[item] = 1;
  d.item_active[item] = 1;
  if (gCurrentScreens.detail_window) {
    const char* name = item < ITEM_INFO_COUNT ? gItemInfo[item].name : "";
    char text[128];
    // "『%s』を手に入れました"
    std::snprintf(text, sizeof text,
                  "\x81w%s\x81x\x82\xf0\x8e\xe8\x82\xc9\x93\xfc\x82\xea\x82\xdc\x82\xb5\x82\xbd",
                  name);
    SetDetailWindowText(text);
    WaitKind = WAIT_KEY;
    PlaySystemSound(9);
  }
  if (item >= 13 && item <= 18) {
    const int32_t k = item - 12;
    if (d.special_item == 0) {
      d.special_item = k;
    } else if (d.special_item != k) {
      d.item_active[item] = 0;
    }
  }
  switch (item) {
    case 24:
      d.item_switches[0] = 1;
      break;
    case 25:
      d.item_switches[2] = 1;
      break;
    case 26:
      d.item_switches[1] = 1;
      break;
    case 27:
      d.item_switches[3] = 1;
      break;
    case 28:
      if (d.item_active[29]) d.item_active[28] = 0;
      break;
    case 29:
      d.item_active[29] = 0;
      break;
    default:
      break;
  }
  SaveSystemData();
}

// CMD_GET_VARIABLE with its three special numbers.
int32_t ReadVariable(int32_t n) {
  switch (n) {
    case 998:
      return CurrentWaveNumber() > 29 ? 1 : 0;
    case 999:
      return gSystemData.scene_records[323][0] != 0 ? 1 : 0;
    case 1000:
      for (int32_t i = 0; i < FLOW_INFO_COUNT && i < SD_SCENE_COUNT; ++i) {
        if (gFlowInfo[i].kind == 4 && gSystemData.scene_records[i][1] == 0) return 0;
      }
      return 1;
    default:
      if (!ScriptIndexOk(CMD_GET_VARIABLE, n, CONTEXT_VARIABLES)) return 0;
      return gGameContext->variables[n];
  }
}

// CMD_ENTER_CHAPTER and CMD_ENTER_SCENE: the current chapter (scene) is marked left and the
// new one entered, in the settings block and in the context.
void EnterChapter(int32_t chapter) {
  GameContext& c = *gGameContext;
  MarkChapterFinished(c.map_chapter);
  c.map_chapter = chapter;
  MarkChapterReached(chapter);
}

void EnterScene(int32_t scene) {
  GameContext& c = *gGameContext;
  // The context keeps 360 scene records, the settings block one per
  // FlowInfo.dat record; the marks skip the records an index lies past.
  MarkSceneFinished(c.map_scene);
  c.map_scene = scene;
  MarkSceneReached(scene);
}

void RunFlagCommand(int32_t command, const ScriptCell* args, int32_t* result) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  switch (command) {
    case CMD_MONO_FILTER_ON:
    case CMD_MONO_FILTER_OFF:
      c.mono_filter = command == CMD_MONO_FILTER_ON ? 1 : 0;
      return;
    case CMD_COLOUR_SHIFT_ON:
    case CMD_COLOUR_SHIFT_OFF:
      c.colour_shift = command == CMD_COLOUR_SHIFT_ON ? 1 : 0;
      return;
    case CMD_OBTAIN_ITEM:
      if (ScriptIndexOk(command, a0, SD_ITEM_ROOM)) ObtainItem(a0);
      return;
    case CMD_ITEM_HINT:
      if (ScriptIndexOk(command, a0, SD_ITEM_ROOM)) gSystemData.item_hint[a0] = 1;
      return;
    case CMD_ITEM_OBTAINED:
      if (ScriptIndexOk(command, a0, SD_ITEM_ROOM)) *result = gSystemData.item_obtained[a0];
      return;
    case CMD_ITEM_ACTIVE:
      if (ScriptIndexOk(command, a0, SD_ITEM_ROOM)) *result = gSystemData.item_active[a0];
      return;
    case CMD_CLEAR_FLAGS:
      c.ClearFlags();
      return;
    case CMD_SET_VARIABLE:
      if (ScriptIndexOk(command, a0, CONTEXT_VARIABLES)) c.variables[a0] = A(args, 1);
      return;
    case CMD_GET_VARIABLE:
      *result = ReadVariable(a0);
      return;
    case CMD_SCENE_GALLERY_FLAG:
      if (ScriptIndexOk(command, a0, SD_SCENE_GALLERY)) gSystemData.scene_gallery[a0] = 1;
      return;
    case CMD_ENTER_CHAPTER:
      if (ScriptIndexOk(command, a0, CONTEXT_CHAPTERS)) EnterChapter(a0);
      return;
    case CMD_ENTER_SCENE:
      if (ScriptIndexOk(command, a0, CONTEXT_SCENES)) EnterScene(a0);
      return;
    default:
      break;
  }
}

int32_t CarryOut(int32_t command, ScriptCell* args) {
  int32_t result = 0;
  switch (ScriptCommandGroupOf(command)) {
    case SCRIPT_GROUP_CONTROL:
      RunControlCommand(command, args);
      return 0;
    case SCRIPT_GROUP_FLAGS:
      RunFlagCommand(command, args, &result);
      return result;
    case SCRIPT_GROUP_VISUAL:
      RunVisualCommand(command, args);
      return 0;
    case SCRIPT_GROUP_STAND:
      RunStandCommand(command, args);
      return 0;
    case SCRIPT_GROUP_WINDOW:
      RunWindowCommand(command, args);
      return 0;
    case SCRIPT_GROUP_SOUND:
      RunSoundCommand(command, args);
      return 0;
    case SCRIPT_GROUP_BATTLE:
      RunBattleCommand(command, args, &result);
      return result;
    case SCRIPT_GROUP_TITLE:
    case SCRIPT_GROUP_DATABASE:
    case SCRIPT_GROUP_BOX:
    case SCRIPT_GROUP_EFFECT:
    case SCRIPT_GROUP_SPRITE:
    case SCRIPT_GROUP_ENDING:
      // Without the screens nothing opens and the script runs on.
      if (gAdvScreenHooks.run_command && gAdvScreenHooks.run_command(command, args, &result))
        return result;
      return 0;
    case SCRIPT_GROUP_NONE:
      break;
  }
  return 0;
}

}  // namespace

bool ScriptIndexOk(int32_t command, int32_t index, int32_t count) {
  if (index >= 0 && index < count) return true;
  // "コマンド%d: 範囲外の番号 %d を無視しました"
  DebugTrace(
      "\x83R\x83}\x83\x93\x83h%d: \x94\xcd\x88\xcd\x8aO\x82\xcc\x94\xd4\x8d\x86 %d "
      "\x82\xf0\x96\xb3\x8e\x8b\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
      command, index);
  return false;
}

int32_t ExecuteScriptCommand(int32_t command, ScriptCell* args) {
  // Numbers no command has (undefined opcodes) do nothing, not even count.
  if (ScriptCommandGroupOf(command) == SCRIPT_GROUP_NONE || !args || !gGameContext) return 0;
  gLastCommand = command;
  const int32_t count = ++gCommandCount;
  GameContext& c = *gGameContext;
  const int32_t p = c.position;
  if (count >= p || gExecuteAll) {
    if (p < count) c.position = p + 1;
    RaiseReadPosition(c);
    return CarryOut(command, args);
  }
  // A loaded game is being brought back to its saved position: the load
  // rebuilt the scene, so nothing is carried out again. Only the two
  // reading commands answer; every other result is 0.
  if (command == CMD_ITEM_OBTAINED || command == CMD_GET_VARIABLE) return CarryOut(command, args);
  return 0;
}
