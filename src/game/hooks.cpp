// The seams of the layers, filled once at start-up: each lower layer
// declares what it needs of the ones above in its own words, and only here
// are the higher layers' functions put into them. Every entry names a
// function of the layer that answers; nothing is worked out here.
//
// Names: a seam's type is <Concern>HookTable and its one instance
// <Concern>Hooks, with the g prefix on the adventure's side as its other
// globals have (gAdvScreenHooks). Seams that only tests fill are
// <Concern>TestSeamTable / <Concern>TestSeams, each in its own
// *_test_seams.h, and are never filled here.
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
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "battle_modes/bat_menu.h"
#include "battle_modes/hell.h"
#include "battle_modes/meka_list.h"
#include "battle_modes/menu_panels.h"
#include "battle_modes/preview.h"
#include "battle_modes/wave.h"
#include "debug/dbg.h"
#include "game/game.h"
#include "platform/shell/app.h"
#include "screens/effects/opening_movie.h"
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
  AppHooks.activated = BgmWindowActivated;
  AppHooks.display_switch_allowed = DisplaySwitchAllowed;

  DrawHooks.adv_overlay = DrawAdvOverlay;
  DebugViewHooks.switch_get = DBG_Switch_Get;
  DebugViewHooks.switch_color = DBG_Switch_Color;
  DebugViewHooks.draw_links = DBG_Draw_Links;
  VecHooks.mod_speed = Hell_Mod_Speed;
  VecHooks.mod_vertical = Hell_Mod_Vertical;
  VecHooks.speed_classes_off = Battle_Kind_Is_Script;
  BatVoiceHooks.voices_on = SystemBattleVoices;
  HitHooks.difficulty = SystemDifficulty;
  BattleViewHooks.super_count = Battle_Super_Count;
  BattleViewHooks.meka_keeps_flash = MEKA_Keeps_Flash;
  BattleViewHooks.flash_get = WAZA_Flash_Get;
  BattleViewHooks.flash_put = WAZA_Flash_Put;
  BattleViewHooks.flash_restore = HIT_Flash_Restore;
  BattleViewHooks.animates_in_hit_stop = WAZA_Anim_In_Stop;
  BattleViewHooks.body_height = WAZA_Body_Height;
  BattleViewHooks.camera_attach = WAZA_Camera_Set;
  BattleViewHooks.camera_row_enter = MEKA_Enter_Idle;
  BattleViewHooks.state_alloc = WAZA_State_Alloc;
  BattleViewHooks.state_free = WAZA_State_Free;
  BattleViewHooks.anim_ended = WAZA_Anim_Ended;
  BattleViewHooks.step_time = WAZA_Step_Time;
  BattleViewHooks.speed_classes = WAZA_Speed_Classes;
  BattleViewHooks.script_battle = Battle_Kind_Is_Script;
  BattleViewHooks.map_see_through = SystemMapSeeThrough;
  BattleViewHooks.vertical_speed = WAZA_Vertical_Speed;
  BattleViewHooks.trail_step = WAZA_Trail_Step;
  BattleViewHooks.trail_clear = WAZA_Trail_Clear;
  BattleViewHooks.set_face_angle = WAZA_Turn_Face;
  BattleViewHooks.meka_task = MEKA_Slot_Task;
  BattleViewHooks.bullet_follow = TAMA_Follow_Refs;
  BattleScriptHooks.set_wait_kind = SetWaitKind;
  BattleScriptHooks.difficulty = SystemDifficulty;
  BattleScriptHooks.chapter = ContextMapChapter;
  BattleScriptHooks.wave_start_kind = Wave_Set_StartKind;
  BattleScriptHooks.guest_claim = Hell_Guest_Claim;
  BattleScriptHooks.guest_release = Hell_Guest_Release;
  MekaHooks.menu_technique = BatMenu_Selected_Waza;
  MekaHooks.mod_heat = Hell_Mod_Heat;
  MekaHooks.mod_force = Hell_Mod_Force;

  InstallAdventureScreens();
  gAdvModeHooks.stage_enter = BatMenu_Stage_Enter;
  gAdvModeHooks.stage_leave = BatMenu_Stage_Leave;
  gAdvModeHooks.practice_open = [] { BatMenu_Practice_Open(); };
  gAdvModeHooks.practice_close = [] { BatMenu_Practice_Close(); };
  // The mecha list the game menu opened, until the player closes it.
  gAdvModeHooks.practice_input = BatMenu_MekaPanel_Input;
  MekaListHooks.debug_print = DBG_Print_Text;
  gAdvModeHooks.wave_number = Wave_Get_Number;
  gAdvModeHooks.wave_set_slot = Wave_Set_Slot;
  gAdvModeHooks.hell_enter = Hell_Enter;
  HellHooks.update_input = UpdateInput;
  HellHooks.adv_frame_update = CallAdvFrameUpdate;
  HellHooks.frame_tasks = CallFrameTasks;
  // The player's fall ends a wave run: its replay is written and its resume
  // file goes.
  MekaHooks.wave_player_destroyed = Wave_Player_Destroyed;
  WaveHooks.frame_tasks = CallFrameTasks;
  WaveHooks.run_lost = ForgetWaveRun;
}
