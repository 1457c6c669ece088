// Script commands 132-210: the battle's set-up and control, each passing its
// integer arguments in order to one function of the battle side. The waits
// they need are set by the battle side itself.
//
// Scripts are data: a command that acts on the battle stage while no battle
// has been set up (command 132) is ignored with a trace, and a fight whose
// map did not load, or one of whose mecha could not be placed, is not
// started, so that the script goes on at once and reads no fired event (the
// branch of a lost fight) instead of waiting for a fight that cannot end.
#include "adventure/base/adv_hooks.h"
#include "adventure/records/save_slot.h"
#include "adventure/run/save_game.h"
#include "adventure/script/script_command_groups.h"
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
  return command == 135 || (command >= 142 && command <= 147) || (command >= 152 && command <= 205);
}

// Set when a mecha the script placed since its battle began is missing;
// the fight's start (or the battle's end) takes it, so that a fight rebuilt
// by a load later is not refused for it.
bool g_meka_missing = false;

// Command 167: the mecha, which must then stand in its slot.
void PlaceMeka(const ScriptCell* args) {
  const int32_t slot = A(args, 1);
  mSCR_Chr_Set(A(args, 0), slot, A(args, 2), A(args, 3), A(args, 4), A(args, 5), A(args, 6),
               A(args, 7));
  if (slot < 0 || slot >= MEKA_SLOT_COUNT || !MekaSlots[slot]) g_meka_missing = true;
}

// Command 135: the checkpoint save, then the fight.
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

bool RunBattleCommand(int32_t command, const ScriptCell* args, int32_t* result) {
  if (command < 132 || command > 210) return false;
  if (NeedsStage(command) && !BattleScript.active) {
    // "コマンド%d: 戦闘が準備されていないので無視しました"
    DebugTrace(
        "\x83R\x83}\x83\x93\x83h%d: "
        "\x90\xed\x93\xac\x82\xaa\x8f\x80\x94\xf5\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2"
        "\x82\xcc\x82\xc5\x96\xb3\x8e\x8b\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
        command);
    return true;
  }
  switch (command) {
    case 132:
      g_meka_missing = false;
      Battle_Begin();
      return true;
    case 133:
      g_meka_missing = false;
      Battle_End();
      return true;
    case 134:
      Battle_Set_Active(A(args, 0));
      return true;
    case 135:
      StartFight();
      return true;
    case 136:
    case 166:
      return true;
    case 137:
      *result = Battle_Get_Difficulty();
      return true;
    case 138:
      Battle_Enemy_Reveal(A(args, 0));
      return true;
    case 139:
      Battle_Goto_Prepare();
      return true;
    case 140:
      Battle_Goto_SkillUp();
      return true;
    case 141:
      Battle_Goto_Wave(A(args, 0));
      return true;
    case 142:
      Battle_Eft_Create(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return true;
    case 143:
      Battle_Eft_Emit_Start(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return true;
    case 144:
      Battle_Eft_Emit_Stop(A(args, 0));
      return true;
    case 145:
      Battle_Eft_Emit_Pos(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return true;
    case 146:
      Battle_Eft_Emit_Attach(A(args, 0), A(args, 1));
      return true;
    case 147:
      Battle_Eft_Emit_Spread(A(args, 0), A(args, 1));
      return true;
    case 148:
      Battle_Time_Reset();
      return true;
    case 149:
      *result = Battle_Get_Time(A(args, 0));
      return true;
    case 150:
      *result = Battle_Get_Kills();
      return true;
    case 151:
      Battle_Item_Develop(A(args, 0));
      return true;
    case 152:
      ShowLoadingNotice();
      Map_Set(args[0].text, A(args, 1));
      return true;
    case 153:
      Map_Del();
      return true;
    case 154:
      Map_Scroll_Set(A(args, 0), A(args, 1));
      return true;
    case 155:
      Map_Zoom_Set(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return true;
    case 156:
      Map_Shake(A(args, 0), A(args, 1), A(args, 2));
      return true;
    case 157:
      Map_Scroll_Speed(A(args, 0), A(args, 1), A(args, 2));
      return true;
    case 158:
      Map_Scroll_Margin(A(args, 0));
      return true;
    case 159:
      Map_Scroll_Search(A(args, 0), A(args, 1), A(args, 2));
      return true;
    case 160:
      Map_Scroll_Point(A(args, 0), A(args, 1));
      return true;
    case 161:
      Map_Scroll_Stop();
      return true;
    case 162:
      Map_AniObj_Play(A(args, 0), A(args, 1));
      return true;
    case 163:
      Map_AniObj_Stop(A(args, 0));
      return true;
    case 164:
      mSCR_Meka_Load(A(args, 0), A(args, 1), A(args, 2));
      return true;
    case 165:
      mSCR_Meka_Del(A(args, 0), A(args, 1));
      return true;
    case 167:
      PlaceMeka(args);
      return true;
    case 168:
      mSCR_Chr_Del(A(args, 0));
      return true;
    case 169:
      mSCR_Chr_Pos_Set(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return true;
    case 170:
      mSCR_Chr_Dir_Set(A(args, 0), A(args, 1));
      return true;
    case 171:
      mSCR_Chr_Face_Set(A(args, 0), A(args, 1));
      return true;
    case 172:
      mSCR_Chr_Speed_Set(A(args, 0), A(args, 1), A(args, 2));
      return true;
    case 173:
      mSCR_Chr_Vspeed_Set(A(args, 0), A(args, 1), A(args, 2));
      return true;
    case 174:
      mSCR_Chr_Target_Set(A(args, 0), A(args, 1));
      return true;
    case 175:
      mSCR_Chr_Camera_Set(A(args, 0));
      return true;
    case 176:
      mSCR_Chr_Level_Set(A(args, 0), A(args, 1));
      return true;
    case 177:
      mSCR_Chr_Reset(A(args, 0), A(args, 1));
      return true;
    case 178:
      *result = mSCR_Chr_Hp_Get(A(args, 0));
      return true;
    case 179:
      *result = Battle_Get_Kills();
      return true;
    case 180:
      mSCR_Wpn_Load(A(args, 0), A(args, 1));
      return true;
    case 181:
      mSCR_Wpn_Del(A(args, 0), A(args, 1));
      return true;
    case 182:
      mSCR_Chr_Show(A(args, 0), A(args, 1));
      return true;
    case 183:
      mSCR_Chr_Unknown_Set(A(args, 0), A(args, 1));
      return true;
    case 184:
      mSCR_Chr_Fly_Set(A(args, 0), A(args, 1));
      return true;
    case 185:
      mSCR_Chr_Hp_Add(A(args, 0), A(args, 1));
      return true;
    case 186:
      mSCR_Chr_Mov_Goto(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4));
      return true;
    case 187:
      mSCR_Chr_Mov_Wait(A(args, 0), A(args, 1), A(args, 2));
      return true;
    case 188:
      mSCR_Chr_Mov_Waza(A(args, 0), A(args, 1), A(args, 2));
      return true;
    case 189:
      mSCR_Chr_Mov_Anim(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return true;
    case 190:
      mSCR_Chr_Mov_Destroy(A(args, 0));
      return true;
    case 191:
      mSCR_Chr_Mov_Motion8(A(args, 0));
      return true;
    case 192:
      mSCR_Chr_Mov_Motion9(A(args, 0));
      return true;
    case 193:
      mSCR_Chr_Mov_Motion10(A(args, 0));
      return true;
    case 194:
      mSCR_Chr_Mov_Start();
      return true;
    case 195:
      Battle_Wait_Moves();
      return true;
    case 196:
      Battle_Wait_Land(A(args, 0));
      return true;
    case 197:
      Battle_Wait_Zoom(A(args, 0));
      return true;
    case 198:
      Battle_Wait_Camera();
      return true;
    case 199:
      Battle_Wait_Anime(A(args, 0));
      return true;
    case 200:
      Battle_Wait_Open(A(args, 0), A(args, 1));
      return true;
    case 201:
      Battle_Wait_Waza(A(args, 0));
      return true;
    case 202:
      sECNT_Start(A(args, 0));
      return true;
    case 203:
      sECNT_Delete();
      return true;
    case 204:
      sECNT_Time_Reset();
      return true;
    case 205:
      sECNT_SetEnm(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4), A(args, 5),
                   A(args, 6));
      return true;
    case 206:
      Battle_Event_Clear();
      return true;
    case 207:
      Battle_Event_Set(A(args, 0), A(args, 1), A(args, 2), A(args, 3));
      return true;
    case 208:
      *result = Battle_Event_Get();
      return true;
    case 210:
      EnterChallengeMode();
      SetMainMode(MAIN_MODE_HELL);
      return true;
    default:
      return false;
  }
}
