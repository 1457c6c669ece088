// The script's battle commands: set-up and control, each passing its
// integer arguments in order to one function of the battle side. The waits
// they need are set by the battle side itself.
//
// Scripts are data: a command that acts on the battle stage while no battle
// has been set up (CMD_BATTLE_BEGIN) is ignored with a trace, and a fight whose
// map did not load, or one of whose mecha could not be placed, is not
// started, so that the script goes on at once and reads no fired event (the
// branch of a lost fight) instead of waiting for a fight that cannot end.
#include "adventure/base/adv_hooks.h"
#include "adventure/records/save_slot.h"
#include "adventure/run/save_game.h"
#include "adventure/script/script_command_groups.h"
#include "adventure/script/script_command_table.h"
#include "adventure/script/script_engine.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/mscr.h"
#include "battle/secnt.h"
#include "platform/shell/app.h"
#include "platform/shell/util.h"
#include "stage/map.h"

namespace {

int32_t A(const ScriptCell* args, int32_t i) {
  return args[i].value;
}

// The commands that act on the stage a battle sets up: the fight's start,
// effects and emitters, map, camera, mecha, moves, waits and the spawner.
bool NeedsStage(int32_t command) {
  return command == CMD_BATTLE_START ||
         (command >= CMD_BATTLE_EFT_CREATE && command <= CMD_BATTLE_EFT_EMIT_SPREAD) ||
         (command >= CMD_MAP_SET && command <= CMD_SECNT_SETENM);
}

// Set when a mecha the script placed since its battle began is missing;
// the fight's start (or the battle's end) takes it, so that a fight rebuilt
// by a load later is not refused for it.
bool g_meka_missing = false;

// CMD_MSCR_CHR_SET: the mecha, which must then stand in its slot.
void PlaceMeka(const ScriptCell* args) {
  const int32_t slot = A(args, 1);
  mSCR_Chr_Set(A(args, 0), slot, A(args, 2), A(args, 3), A(args, 4), A(args, 5), A(args, 6),
               A(args, 7));
  if (slot < 0 || slot >= MEKA_SLOT_COUNT || !MekaSlots[slot]) g_meka_missing = true;
}

// CMD_BATTLE_START: the checkpoint save, then the fight.
void StartFight() {
  const int32_t map = Map_Is_Loaded() ? 1 : 0;
  // The player's mecha and every other one the script placed.
  const int32_t mecha = MekaSlots[0] && !g_meka_missing ? 1 : 0;
  g_meka_missing = false;
  if (!map || !mecha) {
    // "戦闘を始められません（マップ%d・メカ%d）"
    DebugTrace(
        "\x90\xed\x93\xac\x82\xf0\x8en\x82\xdf\x82\xe7\x82\xea\x82\xdc\x82\xb9\x82\xf1\x81i\x83}"
        "\x83"
        "b\x83v%d\x81"
        "E\x83\x81\x83J%d\x81j",
        map, mecha);
    return;
  }
  // The fight is saved first, so that it can be restarted. A checkpoint
  // that could not be written does not keep the fight from starting.
  if (!SaveSlot(SLOT_BEFORE_FIGHT, 0)) {
    // "チェックポイントのセーブに失敗しました"
    DebugTrace(
        "\x83`\x83"
        "F\x83"
        "b\x83N\x83|\x83"
        "C\x83\x93\x83g\x82\xcc\x83Z\x81["
        "\x83u\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd");
  }
  Battle_Start();
}

}  // namespace

void RunBattleCommand(int32_t command, const ScriptCell* args, int32_t* result) {
  if (NeedsStage(command) && !BattleScript.active) {
    // "コマンド%d: 戦闘が準備されていないので無視しました"
    DebugTrace(
        "\x83R\x83}\x83\x93\x83h%d: "
        "\x90\xed\x93\xac\x82\xaa\x8f\x80\x94\xf5\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2"
        "\x82\xcc\x82\xc5\x96\xb3\x8e\x8b\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
        command);
    return;
  }
  switch (command) {
    case CMD_BATTLE_BEGIN:
      g_meka_missing = false;
      Battle_Begin();
      return;
    case CMD_BATTLE_END:
      g_meka_missing = false;
      Battle_End();
      return;
    case CMD_BATTLE_SET_ACTIVE:
      Battle_Set_Active(A(args, 0));
      return;
    case CMD_BATTLE_START:
      StartFight();
      return;
    case CMD_BATTLE_GET_DIFFICULTY:
      *result = Battle_Get_Difficulty();
      return;
    case CMD_BATTLE_ENEMY_REVEAL:
      Battle_Enemy_Reveal(A(args, 0));
      return;
    case CMD_BATTLE_GOTO_PREPARE:
      Battle_Goto_Prepare();
      return;
    case CMD_BATTLE_GOTO_SKILLUP:
      Battle_Goto_SkillUp();
      return;
    case CMD_BATTLE_GOTO_WAVE:
      Battle_Goto_Wave(A(args, 0));
      return;
    case CMD_BATTLE_EFT_CREATE:
      Battle_Eft_Create(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return;
    case CMD_BATTLE_EFT_EMIT_START:
      Battle_Eft_Emit_Start(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return;
    case CMD_BATTLE_EFT_EMIT_STOP:
      Battle_Eft_Emit_Stop(A(args, 0));
      return;
    case CMD_BATTLE_EFT_EMIT_POS:
      Battle_Eft_Emit_Pos(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return;
    case CMD_BATTLE_EFT_EMIT_ATTACH:
      Battle_Eft_Emit_Attach(A(args, 0), A(args, 1));
      return;
    case CMD_BATTLE_EFT_EMIT_SPREAD:
      Battle_Eft_Emit_Spread(A(args, 0), A(args, 1));
      return;
    case CMD_BATTLE_TIME_RESET:
      Battle_Time_Reset();
      return;
    case CMD_BATTLE_GET_TIME:
      *result = Battle_Get_Time(A(args, 0));
      return;
    case CMD_BATTLE_GET_KILLS:
      *result = Battle_Get_Kills();
      return;
    case CMD_BATTLE_ITEM_DEVELOP:
      Battle_Item_Develop(A(args, 0));
      return;
    case CMD_MAP_SET:
      ShowLoadingNotice();
      Map_Set(args[0].text, A(args, 1));
      return;
    case CMD_MAP_DEL:
      Map_Del();
      return;
    case CMD_MAP_SCROLL_SET:
      Map_Scroll_Set(A(args, 0), A(args, 1));
      return;
    case CMD_MAP_ZOOM_SET:
      Map_Zoom_Set(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return;
    case CMD_MAP_SHAKE:
      Map_Shake(A(args, 0), A(args, 1), A(args, 2));
      return;
    case CMD_MAP_SCROLL_SPEED:
      Map_Scroll_Speed(A(args, 0), A(args, 1), A(args, 2));
      return;
    case CMD_MAP_SCROLL_MARGIN:
      Map_Scroll_Margin(A(args, 0));
      return;
    case CMD_MAP_SCROLL_SEARCH:
      Map_Scroll_Search(A(args, 0), A(args, 1), A(args, 2));
      return;
    case CMD_MAP_SCROLL_POINT:
      Map_Scroll_Point(A(args, 0), A(args, 1));
      return;
    case CMD_MAP_SCROLL_STOP:
      Map_Scroll_Stop();
      return;
    case CMD_MAP_ANIOBJ_PLAY:
      Map_AniObj_Play(A(args, 0), A(args, 1));
      return;
    case CMD_MAP_ANIOBJ_STOP:
      Map_AniObj_Stop(A(args, 0));
      return;
    case CMD_MSCR_MEKA_LOAD:
      mSCR_Meka_Load(A(args, 0), A(args, 1), A(args, 2));
      return;
    case CMD_MSCR_MEKA_DEL:
      mSCR_Meka_Del(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_SET:
      PlaceMeka(args);
      return;
    case CMD_MSCR_CHR_DEL:
      mSCR_Chr_Del(A(args, 0));
      return;
    case CMD_MSCR_CHR_POS_SET:
      mSCR_Chr_Pos_Set(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return;
    case CMD_MSCR_CHR_DIR_SET:
      mSCR_Chr_Dir_Set(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_FACE_SET:
      mSCR_Chr_Face_Set(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_SPEED_SET:
      mSCR_Chr_Speed_Set(A(args, 0), A(args, 1), A(args, 2));
      return;
    case CMD_MSCR_CHR_VSPEED_SET:
      mSCR_Chr_Vspeed_Set(A(args, 0), A(args, 1), A(args, 2));
      return;
    case CMD_MSCR_CHR_TARGET_SET:
      mSCR_Chr_Target_Set(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_CAMERA_SET:
      mSCR_Chr_Camera_Set(A(args, 0));
      return;
    case CMD_MSCR_CHR_LEVEL_SET:
      mSCR_Chr_Level_Set(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_RESET:
      mSCR_Chr_Reset(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_HP_GET:
      *result = mSCR_Chr_Hp_Get(A(args, 0));
      return;
    case CMD_BATTLE_GET_KILLS_2:
      *result = Battle_Get_Kills();
      return;
    case CMD_MSCR_WPN_LOAD:
      mSCR_Wpn_Load(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_WPN_DEL:
      mSCR_Wpn_Del(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_SHOW:
      mSCR_Chr_Show(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_UNKNOWN_SET:
      mSCR_Chr_Unknown_Set(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_FLY_SET:
      mSCR_Chr_Fly_Set(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_HP_ADD:
      mSCR_Chr_Hp_Add(A(args, 0), A(args, 1));
      return;
    case CMD_MSCR_CHR_MOV_GOTO:
      mSCR_Chr_Mov_Goto(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4));
      return;
    case CMD_MSCR_CHR_MOV_WAIT:
      mSCR_Chr_Mov_Wait(A(args, 0), A(args, 1), A(args, 2));
      return;
    case CMD_MSCR_CHR_MOV_WAZA:
      mSCR_Chr_Mov_Waza(A(args, 0), A(args, 1), A(args, 2));
      return;
    case CMD_MSCR_CHR_MOV_ANIM:
      mSCR_Chr_Mov_Anim(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return;
    case CMD_MSCR_CHR_MOV_DESTROY:
      mSCR_Chr_Mov_Destroy(A(args, 0));
      return;
    case CMD_MSCR_CHR_MOV_MOTION8:
      mSCR_Chr_Mov_Motion8(A(args, 0));
      return;
    case CMD_MSCR_CHR_MOV_MOTION9:
      mSCR_Chr_Mov_Motion9(A(args, 0));
      return;
    case CMD_MSCR_CHR_MOV_MOTION10:
      mSCR_Chr_Mov_Motion10(A(args, 0));
      return;
    case CMD_MSCR_CHR_MOV_START:
      mSCR_Chr_Mov_Start();
      return;
    case CMD_BATTLE_WAIT_MOVES:
      Battle_Wait_Moves();
      return;
    case CMD_BATTLE_WAIT_LAND:
      Battle_Wait_Land(A(args, 0));
      return;
    case CMD_BATTLE_WAIT_ZOOM:
      Battle_Wait_Zoom(A(args, 0));
      return;
    case CMD_BATTLE_WAIT_CAMERA:
      Battle_Wait_Camera();
      return;
    case CMD_BATTLE_WAIT_ANIME:
      Battle_Wait_Anime(A(args, 0));
      return;
    case CMD_BATTLE_WAIT_OPEN:
      Battle_Wait_Open(A(args, 0), A(args, 1));
      return;
    case CMD_BATTLE_WAIT_WAZA:
      Battle_Wait_Waza(A(args, 0));
      return;
    case CMD_SECNT_START:
      sECNT_Start(A(args, 0));
      return;
    case CMD_SECNT_DELETE:
      sECNT_Delete();
      return;
    case CMD_SECNT_TIME_RESET:
      sECNT_Time_Reset();
      return;
    case CMD_SECNT_SETENM:
      sECNT_SetEnm(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4), A(args, 5),
                   A(args, 6));
      return;
    case CMD_BATTLE_EVENT_CLEAR:
      Battle_Event_Clear();
      return;
    case CMD_BATTLE_EVENT_SET:
      Battle_Event_Set(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return;
    case CMD_BATTLE_EVENT_GET:
      *result = Battle_Event_Get();
      return;
    case CMD_HELL_ENTER:
      EnterChallengeMode();
      SetMainMode(MAIN_MODE_HELL);
      return;
    default:
      break;
  }
}
