/*
 * Takes the program from the game-folder lock to its exit status and builds each frame in between.
 * WinMain installs the hooks, opens the window and starts the subsystems, then repeats the shell's
 * loop turn, which reaches StepMainMode through AppHooks. StepMainMode picks the frame by
 * CurMainMode. The mode frames written here read input first, update their mode and then run the
 * shared tasks, going through the seam wrappers so that a test table can replace a step.
 */
#include "game/game.h"

#include "adventure/base/wait_state.h"
#include "adventure/run/adv_startup.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/progress.h"
#include "battle/replay.h"
#include "battle_modes/bat_menu.h"
#include "battle_modes/hell.h"
#include "battle_modes/skill_up.h"
#include "battle_modes/wave.h"
#include "debug/dbg.h"
#include "debug/edit.h"
#include "game/frame_test_seams.h"
#include "game/meka_models.h"
#include "host/clock.h"
#include "host/files.h"
#include "host/message_box.h"
#include "host/text.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "platform/sound/battle_sound.h"
#include "stage/camera.h"
#include "stage/cursor.h"
#include "stage/draw.h"
#include "stage/effect.h"
#include "stage/evr.h"
#include "stage/font.h"
#include "stage/map.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/task.h"

FrameTestSeamTable gFrameTestSeams = {};

void CallFrameTasks() {
  if (gFrameTestSeams.run_frame_tasks) {
    gFrameTestSeams.run_frame_tasks();
  } else {
    RunFrameTasks();
  }
}

void CallAdvFrameUpdate() {
  if (gFrameTestSeams.adv_frame_update) {
    gFrameTestSeams.adv_frame_update();
  } else {
    AdvFrameUpdate();
  }
}

namespace {

// A set seam replaces the step entirely; with a null seam the real step runs. Either way the
// caller acts on the returned value.
int32_t RunModeStep(int32_t (*hook)(), int32_t (*step)()) {
  return hook ? hook() : step();
}

void CallBattleWaitPoll() {
  if (gFrameTestSeams.battle_wait_poll) {
    gFrameTestSeams.battle_wait_poll();
  } else {
    Battle_Wait_Poll();
  }
}

// F6/F7: every live mecha of a team loses one bar.
void DropBars(int32_t team, bool floor_at_zero) {
  for (int32_t i = 0; i < MEKA_SLOT_COUNT; ++i) {
    MekaActor* actor = MEKA_Live_Actor(i);
    if (!actor || actor->team != team) continue;
    actor->bars = static_cast<int16_t>(actor->bars - 1);
    // With the floor, a mecha at 0 bars goes to -1 and back to 0, losing its remainder too.
    // Without it the count may go on below zero.
    if (floor_at_zero && actor->bars < 0) {
      actor->bars = 0;
      actor->bar_remainder = 0;
    }
  }
}

}  // namespace

// A folder that is already locked ends the program with 1 before any window or subsystem exists,
// so nothing needs to be shut down on that path.
int WinMain() {
  if (!host::LockGameFolder()) {
    // "このフォルダのゲームはすでに起動しています。"
    host::ShowMessageBox(
        host::Utf8ToSjis(host::GameFolder()) +
            "\n\x82\xb1\x82\xcc\x83t\x83H\x83\x8b\x83_\x82\xcc\x83Q\x81[\x83\x80\x82\xcd"
            "\x82\xb7\x82\xc5\x82\xc9\x8b\x4e\x93\xae\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb7"
            "\x81\x42",
        "\x83G\x83\x89\x81[" /* エラー */);
    return 1;
  }
  InstallGameHooks();
  if (!CreateMainWindow()) return 1;
  InitSystems();
  int32_t code = 0;
  // The body is empty because each turn does its own work; code is filled in through the pointer
  // and becomes the exit status.
  while (RunLoopTurn(&code)) {
  }
  ShutdownSystems();
  // StartupFailed overrides the loop's code, and is read only after everything has been taken
  // down.
  return StartupFailed ? 1 : code;
}

void InitSoundSystems() {
  InitSound();
  SE_Init();
  SE_Set_Stream_Volume(100);
  SE_Set_Volume(50);
}

// Goes in the opposite order to the start: the effects first, the sound system under them last.
void ReleaseSoundSystems() {
  SE_Release_All();
  ReleaseShellSounds();
  ReleaseSound();
}

void ReleaseAllSurfaces(int32_t no_backup) {
  // Zero keeps a copy of the surfaces before they go; ShutdownSystems passes 1 and skips the copy.
  if (no_backup == 0) BackupAllSurfaces();
  SPR_Surf_Release_All();
}

void InitSystems() {
  // WinMain has already done this, but a caller that starts at InitSystems gets the hooks as well.
  InstallGameHooks();
  ResetOptionGlobals();
  ResetPlayerProgress(PlayerProgressBlock(0));
  ResetPlayerProgress(PlayerProgressBlock(1));
  RememberWorkingDirectory();
  GameSrand(host::ClockNowMs());
  host::ClockBeginPeriod(1);
  SetFramePeriod(2);
  // The input method is never switched on for the game window on this host.
  InitSoundSystems();
  InitInput();
  SetFixedPointShift(16);
  TASK_Init();
  SPR_Init();
  DRAW_Create_Root();
  CreateMouseCursorTask("Bmp\\Cursor\\Cursor.spr");

  DBG_Init();
  EVR_Init();
  InitVirtualPad(&GamePad, nullptr, nullptr);

  FONT_Init();
  // Fonts go into slots 0 and 2; slot 1 is not loaded here.
  FONT_Load(0, MakePath("Dat\\Fnt10x10.fnt").c_str());
  FONT_Load(2, MakePath("Dat\\Fnt12x12.fnt").c_str());

  AdvStartup();

  EFT_Init();
  Edit_Init();
  BatMenu_Reset();
  MEKA_Init();
  InstallMekaModels();
  Map_Init();
  Hell_Init();
}

// The adventure and the battle end first, while tasks, sprites, sound and display still exist; the
// platform layers they stand on go last.
void ShutdownSystems() {
  AdvShutdown();
  Battle_End();
  EFT_Release();
  DBG_Release();
  DBG_Release_Sheet();
  SPR_Release_All();
  FONT_Reset();
  TASK_Release();
  ReleaseAllSurfaces(1);
  ReleaseSoundSystems();
  ReleaseInput();
  ReleaseDisplay();
}

// The mode is read once per call, so a change made here takes effect on the next frame. The start
// mode, for example, only resets the battle and selects the adventure. An unknown mode does
// nothing and still returns true.
bool StepMainMode() {
  switch (CurMainMode) {
    case MAIN_MODE_START:
      Battle_Reset();
      SetMainMode(MAIN_MODE_ADVENTURE);
      SetWaitKind(WAIT_RUN);
      break;
    case MAIN_MODE_BATTLE_PREP:
      StepBattlePrepMode();
      break;
    case MAIN_MODE_ADVENTURE:
      StepAdventureMode();
      break;
    case MAIN_MODE_BATTLE:
      StepBattleMode();
      break;
    case MAIN_MODE_SKILL_UP:
      StepSkillUpMode();
      break;
    case MAIN_MODE_WAVE:
      // Any other result leaves the mode alone, so the same step runs again next frame. On the way
      // back the battle script is resumed before the adventure takes over.
      if (RunModeStep(gFrameTestSeams.wave_step, Wave_Step) == MODE_STEP_BACK_TO_ADVENTURE) {
        Battle_Script_Resume();
        SetMainMode(MAIN_MODE_ADVENTURE);
      }
      break;
    case MAIN_MODE_HELL:
      if (RunModeStep(gFrameTestSeams.hell_step, Hell_Step) == MODE_STEP_BACK_TO_ADVENTURE) {
        Battle_Script_Resume();
        SetMainMode(MAIN_MODE_ADVENTURE);
      }
      break;
    case MAIN_MODE_QUIT:
      QuitGame();
      SetMainMode(MAIN_MODE_START);
      return false;
    default:
      break;
  }
  return true;
}

// The mouse is read before its state is fetched, so the task hit test works with this frame's
// position.
void UpdateInput() {
  ReadMouse();
  UpdateVirtualPad(&GamePad, 1, kPadReadDevices);
  GetMouseState(&MouseX, &MouseY, &MouseButtonState);
  TASK_Mouse_Hit(MouseX, MouseY);
}

void RunFrameTasks() {
  // Both stay 1 outside a battle. In one, CAM_Hit_Stop_Tick can change them before the animation
  // update receives them.
  int32_t advance_actors = 1, advance_effects = 1;
  if (TaskRunMask & TASK_GROUP_BATTLE) {
    CAM_Hit_Stop_Tick(&advance_actors, &advance_effects);
    MEKA_Dist_Update();
  }
  TASK_Run_All();
  DRAW_Anim_Update(advance_actors, advance_effects);
  SE_Ch_Update();
  FunctionKeys();
  // The debug keys change techniques and the AI: not in a recorded wave.
  if (Replay_Get_Mode() == REPLAY_OFF) DBG_Keys();
}

void StepAdventureMode() {
  UpdateInput();
  CallAdvFrameUpdate();
  // With a skip already pending, one pass is run and the count is left as it stands.
  if (FrameSkipCount != 0) {
    CallFrameTasks();
    CallBattleWaitPoll();
    return;
  }
  int32_t passes = gSkipActive ? FastForwardPasses : 1;
  for (int32_t i = 0; i < passes; ++i) {
    // Only the last pass runs with the count at 0: with four passes it is 1, 1, 1, 0.
    FrameSkipCount = i < passes - 1 ? 1 : 0;
    CallFrameTasks();
    CallBattleWaitPoll();
  }
}

void StepBattleMode() {
  UpdateInput();
  CallAdvFrameUpdate();
  CallFrameTasks();
  // The clock is asked after the tasks, so the deciding frame is still run in full before the
  // picture is captured and the battle stopped.
  if (RunModeStep(gFrameTestSeams.battle_clock, Battle_Clock)) {
    DRAW_Capture(10);
    FrameSkipRequest = 1;
    Battle_Stop();
  }
}

void StepBattlePrepMode() {
  UpdateInput();
  // The hit test comes first, with the position UpdateInput has just fetched.
  EVR_Hit_Test(MouseX, MouseY);
  EVR_Update();
  EVR_Input(GamePad, MouseButtonState);
  BatMenu_Exec();
  CallFrameTasks();
}

void StepSkillUpMode() {
  UpdateInput();
  CallAdvFrameUpdate();
  SkillUp_Step();
  CallFrameTasks();
}

void FunctionKeys() {
  // A recorded or replayed wave takes no input but its pad words.
  if (Replay_Get_Mode() != REPLAY_OFF) return;
  // A held key repeats at the set delay: after 5, four calls return here and the fifth counts down
  // to 0 and reads the keys again.
  if (FunctionKeyDelay > 0) {
    --FunctionKeyDelay;
    if (FunctionKeyDelay > 0) return;
  }
  if (IsKeyDown(DIK_F5)) {
    MekaActor* player = MEKA_Live_Actor(0);
    // The test allows one step below zero: 0 becomes -1, and -1 stays.
    if (player && player->bars >= 0) player->bars = static_cast<int16_t>(player->bars - 1);
    PlayShellSound(SHELL_SOUND_F5);
    FunctionKeyDelay = 5;
  }
  if (!DebugModeFlag) return;
  if (IsKeyDown(DIK_F6)) {
    DropBars(0, false);
    FunctionKeyDelay = 3;
  }
  if (IsKeyDown(DIK_F7)) {
    DropBars(1, true);
    FunctionKeyDelay = 3;
  }
  // The editors open on the press, not again every frame while held.
  static bool f9_was_down = false, f10_was_down = false;
  bool f9 = IsKeyDown(DIK_F9) != 0, f10 = IsKeyDown(DIK_F10) != 0;
  if (f9 && !f9_was_down) Edit_OpenMekaList();
  if (f10 && !f10_was_down) Edit_OpenTamaEditor();
  // Stored only on calls that get this far; a key pressed during the delay and still held
  // afterwards counts as a new press.
  f9_was_down = f9;
  f10_was_down = f10;
}
