// Script commands 132-210: the battle's set-up and control, each passing its
// integer arguments in order to one function of the battle side. The waits
// they need are set by the battle side itself.
#include "adventure/records/save_slot.h"
#include "adventure/run/adv_hooks.h"
#include "adventure/script/script_command_groups.h"
#include "adventure/script/script_engine.h"
#include "battle/battle_script.h"
#include "battle/mscr.h"
#include "battle/secnt.h"
#include "platform/app.h"
#include "stage/map.h"

namespace {

int32_t A(const ScriptCell* args, int32_t i) {
  return args[i].value;
}

}  // namespace

bool RunBattleCommand(int32_t command, const ScriptCell* args, int32_t* result) {
  switch (command) {
    case 132:
      Battle_Begin();
      return true;
    case 133:
      Battle_End();
      return true;
    case 134:
      Battle_Set_Active(A(args, 0));
      return true;
    case 135:
      // The fight is saved first, so that it can be restarted.
      SaveSlot(SLOT_BEFORE_FIGHT, 0);
      Battle_Start();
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
      mSCR_Chr_Set(A(args, 0), A(args, 1), A(args, 2), A(args, 3), A(args, 4), A(args, 5),
                   A(args, 6), A(args, 7));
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
