// The program's entry and heartbeat: the window, start-up and shut-down
// order, the frame gate and the main-mode dispatch, the window procedure and
// the function keys.
#pragma once

#include <cstdint>
#include <string>

#include "platform/input.h"

enum MainMode : int32_t {
  MAIN_MODE_START = 0,
  MAIN_MODE_BATTLE_PREP = 3,
  MAIN_MODE_ADVENTURE = 4,
  MAIN_MODE_BATTLE = 5,
  MAIN_MODE_SKILL_UP = 6,
  MAIN_MODE_WAVE = 7,
  MAIN_MODE_HELL = 8,
  MAIN_MODE_QUIT = 12,
};

extern int32_t CurMainMode;
extern int32_t PrevMainMode;

extern const int32_t FramePeriodTable[4];
extern int32_t FramePeriodMs;
extern uint32_t LastStepTime;
extern int8_t FrameSkipCount;
extern int8_t FrameSkipRequest;
extern int8_t MaxFrameSkip;
extern uint32_t FrameCount;
extern int8_t FastForwardPasses;

extern int32_t DebugModeFlag;
extern int32_t AppActive;
extern int32_t AppInactive;
extern int32_t FirstDisplaySetup;
extern std::string TypedKeys;
extern int32_t FunctionKeyDelay;

extern VirtualPad GamePad;
extern int32_t MouseX;
extern int32_t MouseY;
extern uint32_t MouseButtonState;

// Option bytes cleared at start; their meaning belongs to the battle menu
// and the HUD.
extern uint8_t BatMenuOptions[5];
extern uint8_t HudOptions[6];
extern uint16_t HudOptionWords[2];

// The window messages the game's window procedure handles, with the values
// of the platform the game was written for.
enum WindowMessage : uint32_t {
  MSG_CREATE = 0x0001,
  MSG_DESTROY = 0x0002,
  MSG_ACTIVATE = 0x0006,
  MSG_PAINT = 0x000F,
  MSG_CLOSE = 0x0010,
  MSG_QUIT = 0x0012,
  MSG_ACTIVATEAPP = 0x001C,
  MSG_NCACTIVATE = 0x0086,
  MSG_KEYDOWN = 0x0100,
  MSG_CHAR = 0x0102,
  MSG_COMMAND = 0x0111,
  MSG_TIMER = 0x0113,
};

int WinMain();
int32_t CreateMainWindow();
int32_t SetupDisplayWindow(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen);
int32_t MainWndProc(uint32_t message, uint32_t wparam, int32_t lparam);
void InitSystems();
void ShutdownSystems();
void FrameStep();
int32_t SetMainMode(int32_t mode);
void SetFramePeriod(int32_t index);
int32_t GetFramePeriodIndex();
void UpdateInput();
void RunFrameTasks();
void StepAdventureMode();
void StepBattleMode();
void StepBattlePrepMode();
void StepSkillUpMode();
void QuitGame();
void FunctionKeys();
void ResetOptionGlobals();
void InitSoundSystems();
void ReleaseSoundSystems();
void BackupAllSurfaces();
void RestoreAllSurfaces();
void ReleaseAllSurfaces(int32_t no_backup);

// Destroys the window (its destroy message saves the window settings and
// posts the quit message, so the loop ends at its next turn).
void DestroyMainWindow();
// Ends the program through the normal quit path after a start-up failure
// has shown its message box; nothing runs on with missing objects.
void AbandonStartup();
// Queues a message for the loop; a quit message ends it.
void PostAppMessage(uint32_t message, uint32_t wparam, int32_t lparam);
void PostQuitMessage(int32_t code);
// Handles every waiting message now (used inside a display switch). A quit
// message stays queued for the main loop.
void PumpMessages();
// One turn of the main loop: handles one message, or runs FrameStep when
// none waits. Returns false once the quit message has been taken.
bool RunLoopTurn(int32_t* quit_code);

// Window-less timers, delivered by the main loop between frames.
using AppTimerProc = void (*)(uint32_t id);
uint32_t SetAppTimer(uint32_t elapse_ms, AppTimerProc proc);
void KillAppTimer(uint32_t id);

// The key sequence that switches debug mode on: the setting "DebugKeys" of
// the "Data" key when present, else "velquorbint".
std::string DebugKeySequence();

// Mode-step hooks for the frame-loop tests: when set, called instead of the
// named function. Null in the game.
struct FrameHooks {
  void (*run_frame_tasks)();
  void (*battle_wait_poll)();
  void (*adv_frame_update)();
  int32_t (*battle_clock)();
  int32_t (*wave_step)();
  int32_t (*hell_step)();
};
extern FrameHooks gFrameHooks;

// Puts every global of the shell back to its start value.
void ResetAppState();
