// The seams of the layers, filled once at start-up: each lower layer
// declares what it needs of the ones above in its own words, and only here
// are the higher layers' functions put into them.
#include "adventure/base/adv_hooks.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/music.h"
#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/hit.h"
#include "battle/meka.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "battle_modes/bat_menu.h"
#include "battle_modes/hell.h"
#include "battle_modes/meka_list.h"
#include "battle_modes/preview.h"
#include "battle_modes/wave.h"
#include "debug/dbg.h"
#include "game/game.h"
#include "platform/shell/app.h"
#include "screens/screen_commands.h"
#include "stage/battle_view.h"
#include "stage/debug_view.h"
#include "stage/draw.h"
#include "stage/sprite.h"
#include "stage/vec.h"

void InstallGameHooks() {
  AppHooks.mode_step = StepMainMode;
  AppHooks.backup_surfaces = SPR_Surf_Backup_All;
  AppHooks.restore_surfaces = SPR_Surf_Restore_All;
  AppHooks.activated = [](int32_t active) {
    if (active) {
      ResumeBgm();
    } else {
      PauseBgm();
    }
  };
  // The display is not switched while the opening movie plays.
  AppHooks.display_switch_allowed = [] { return gCurrentScreens.movie ? 0 : 1; };

  DrawHooks.adv_overlay = DrawAdvOverlay;
  DebugView.switch_get = DBG_Switch_Get;
  DebugView.switch_color = DBG_Switch_Color;
  DebugView.draw_links = DBG_Draw_Links;
  VecHooks.mod_speed = Hell_Mod_Speed;
  VecHooks.mod_vertical = Hell_Mod_Vertical;
  VecHooks.speed_classes_off = [] { return BattleKind == BKIND_SCRIPT ? 1 : 0; };
  BatVoiceHooks.voices_on = [] { return gSystemData.battle_voices; };
  HitHooks.difficulty = [] { return gSystemData.difficulty; };
  BattleView.super_count = [] { return int32_t{SuperWazaCount}; };
  // A vanishing mecha (motion states 8 and 9) keeps its flash.
  BattleView.meka_keeps_flash = [](TaskRecord* mecha) {
    const int32_t state = MEKA_Motion_State(mecha);
    return state == 8 || state == 9 ? 1 : 0;
  };
  BattleView.flash_get = WAZA_Flash_Get;
  BattleView.flash_put = WAZA_Flash_Put;
  BattleView.flash_restore = [](TaskRecord* task) { HIT_Flash_Set(task, -1); };
  BattleView.animates_in_hit_stop = WAZA_Anim_In_Stop;
  BattleView.body_height = WAZA_Body_Height;
  BattleView.camera_attach = WAZA_Camera_Set;
  BattleView.camera_row_enter = MEKA_Enter_Idle;
  BattleView.state_alloc = WAZA_State_Alloc;
  BattleView.state_free = WAZA_State_Free;
  BattleView.anim_ended = WAZA_Anim_Ended;
  BattleView.step_time = WAZA_Step_Time;
  BattleView.speed_classes = WAZA_Speed_Classes;
  BattleView.script_battle = [] { return BattleKind == BKIND_SCRIPT ? 1 : 0; };
  BattleView.map_see_through = [] { return gSystemData.battle_display ? 1 : 0; };
  BattleView.vertical_speed = [](TaskRecord* task) {
    return task->technique ? task->technique->vertical_speed : 0;
  };
  // Flag bit 1 of the technique's current step asks for the missile trail.
  BattleView.trail_step = [](TaskRecord* task) {
    const WazaState* w = task->technique;
    if (!w || !w->technique || w->current_step < 0 ||
        w->current_step >= static_cast<int32_t>(w->technique->steps.size())) {
      return 0;
    }
    return (w->technique->steps[static_cast<size_t>(w->current_step)].flags & 2) ? 1 : 0;
  };
  BattleView.trail_clear = [](TaskRecord* bullet) {
    if (bullet->technique) bullet->technique->trail = nullptr;
  };
  // Effects turn on their own first motion layer.
  BattleView.set_face_angle = [](TaskRecord* task, int32_t angle) {
    WAZA_Set_Face_Angle(task, 0, angle);
  };
  BattleView.meka_task = [](int32_t id) { return MekaSlots[id]; };
  BattleView.bullet_follow = TAMA_Follow_Refs;
  BattleScriptHooks.set_wait_kind = SetWaitKind;
  BattleScriptHooks.difficulty = [] { return gSystemData.difficulty; };
  BattleScriptHooks.chapter = [] { return gGameContext ? gGameContext->map_chapter : 0; };
  BattleScriptHooks.wave_start_kind = Wave_Set_StartKind;
  BattleScriptHooks.guest_claim = Hell_Guest_Claim;
  BattleScriptHooks.guest_release = Hell_Guest_Release;
  MekaHooks.menu_technique = [] { return BatMenuPanels.selected_waza; };
  MekaHooks.mod_heat = Hell_Mod_Heat;
  MekaHooks.mod_force = Hell_Mod_Force;

  InstallAdventureScreens();
  gAdvModes.stage_enter = BatMenu_Stage_Enter;
  gAdvModes.stage_leave = BatMenu_Stage_Leave;
  gAdvModes.practice_open = [] { BatMenu_Practice_Open(); };
  gAdvModes.practice_close = [] { BatMenu_Practice_Close(); };
  // The mecha list the game menu opened, until the player closes it.
  gAdvModes.practice_input = BatMenu_MekaPanel_Input;
  MekaListHooks.debug_print = [](int32_t slot, int32_t x, int32_t y, const char* text) {
    DBG_Print(slot, x, y, "%s", text);
  };
  gAdvModes.wave_number = Wave_Get_Number;
  gAdvModes.wave_set_slot = Wave_Set_Slot;
  gAdvModes.hell_enter = Hell_Enter;
  HellHooks.update_input = UpdateInput;
  HellHooks.adv_frame_update = [] {
    if (gFrameHooks.adv_frame_update) {
      gFrameHooks.adv_frame_update();
    } else {
      AdvFrameUpdate();
    }
  };
  HellHooks.frame_tasks = [] {
    if (gFrameHooks.run_frame_tasks) {
      gFrameHooks.run_frame_tasks();
    } else {
      RunFrameTasks();
    }
  };
  // The player's fall ends a wave run: its replay is written and its resume
  // file goes.
  MekaHooks.wave_player_destroyed = Wave_Player_Destroyed;
  WaveHooks.frame_tasks = HellHooks.frame_tasks;
  WaveHooks.run_lost = [](int32_t run_slot) {
    if (gGameContext) gGameContext->summary_counter = 0;
    if (run_slot >= 1 && run_slot <= USER_SLOTS) gSaveSummaries[run_slot - 1].counter = 0;
  };
}
