// What the adventure asks of the layers above it: the screens it opens and
// drives (the game menu, the save menu, the detail window, script sprites,
// the rest-time display and the script commands of the screens), and the
// battle modes it enters. The game fills both tables at start-up. An empty
// entry makes nothing and answers 0, so the story runs on without the screen
// rather than waiting for one that does not exist.
#pragma once

#include <cstdint>

class ScreenObject;
struct ScriptCell;

struct AdvScreenHookTable {
  // The script commands that open screens and effects or call into an open
  // one: true when the command is one of theirs (its result in *result).
  bool (*run_command)(int32_t command, const ScriptCell* args, int32_t* result);
  // New, unregistered objects; null when the screen cannot be made.
  ScreenObject* (*new_game_menu)();
  ScreenObject* (*new_save_menu)();
  ScreenObject* (*new_rest_time_display)();
  // The game menu's buttons for a kind 0-5, its full opening, and the kind
  // it was last built for (2: the menu of a replay script).
  void (*game_menu_build_buttons)(ScreenObject* menu, int32_t kind);
  void (*game_menu_open)(ScreenObject* menu);
  int32_t (*game_menu_kind)(const ScreenObject* menu);
  // Replaces the detail window's text.
  void (*detail_window_set_text)(ScreenObject* window, const char* text);
  // 1 while the script sprite's fade runs.
  int32_t (*script_sprite_fading)(ScreenObject* sprite);
};
extern AdvScreenHookTable gAdvScreenHooks;

struct AdvModeHookTable {
  // The battle preparation's staged scene and its practice stage.
  int32_t (*stage_enter)();
  int32_t (*stage_leave)();
  void (*practice_open)();
  void (*practice_close)();
  // 1 once the practice stage has taken its leaving input.
  int32_t (*practice_input)();
  // The waves completed in the wave mode's current run.
  int32_t (*wave_number)();
  // Stores the run slot of the wave mode (the resume and replay files).
  void (*wave_set_slot)(int32_t slot);
  // Puts the challenge mode in its first state.
  void (*hell_enter)();
};
extern AdvModeHookTable gAdvModeHooks;

// The battle modes' entries, each doing nothing (or answering 0) without
// its mode.
void EnterPrepStage();
void LeavePrepStage();
void OpenPracticeStage();
void ClosePracticeStage();
int32_t PracticeStageLeft();
int32_t CurrentWaveNumber();
void SetWaveSlot(int32_t slot);
void EnterChallengeMode();
