// The application shell: the window and its display, the message loop with
// its window-less timers, the frame gate, the main mode and the window
// procedure. What a frame does and what start-up brings up belong to the
// game above every layer, which reaches in through AppHooks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/shell/input.h"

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

int32_t CreateMainWindow();
int32_t SetupDisplayWindow(int32_t width, int32_t height, int32_t bpp, int32_t fullscreen);
// The full-screen toggle of a running game at the display's own size and
// depth: 1, or 0 when the display refused the mode and the old one was put
// back (the game goes on).
int32_t SwitchDisplayMode(int32_t fullscreen);
int32_t MainWndProc(uint32_t message, uint32_t wparam, int32_t lparam);
// Runs the frame of the current main mode once more than the frame period
// has passed since the last one.
void FrameStep();
int32_t SetMainMode(int32_t mode);
void SetFramePeriod(int32_t index);
int32_t GetFramePeriodIndex();
// Traces the quit and destroys the window.
void QuitGame();
void ResetOptionGlobals();
// The surfaces' copies across a re-creation of the display (through the
// hooks; nothing without them).
void BackupAllSurfaces();
void RestoreAllSurfaces();
// The two sounds of the shell (the debug-mode and F5 presses), loaded at
// their first use.
void PlayShellSound(int32_t which);
void ReleaseShellSounds();
enum : int32_t { SHELL_SOUND_DEBUG_ON = 0, SHELL_SOUND_F5 = 1 };

// What the shell calls in the layers above it; the game fills these at
// start-up. An empty entry does nothing (and allows the display switch).
struct AppHookTable {
  // One due frame of the current main mode; false when the frame is not
  // counted (the quit mode ends the program instead).
  bool (*mode_step)();
  // Keep and bring back the surfaces across a re-creation of the display.
  void (*backup_surfaces)();
  void (*restore_surfaces)();
  // The window was activated (1) or deactivated (0): music resumes or pauses.
  void (*activated)(int32_t active);
  // Whether F4 may switch the display now: 0 while the movie plays.
  int32_t (*display_switch_allowed)();
};
extern AppHookTable AppHooks;

// Destroys the window (its destroy message saves the window settings and
// posts the quit message, so the loop ends at its next turn).
void DestroyMainWindow();
// Ends the program through the normal quit path after a start-up failure
// has shown its message box; nothing runs on with missing objects, and the
// program's exit status is 1 (StartupFailed).
void AbandonStartup();
extern int32_t StartupFailed;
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

// Puts every global of the shell back to its start value and empties the
// hooks.
void ResetAppState();
