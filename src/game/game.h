// The game on top of every layer: the program's entry, the start-up and
// shut-down order, the frame of each main mode, the function keys, and the
// wiring by which the lower layers reach the higher ones.
#pragma once

#include <cstdint>

// Opens the window, brings every subsystem up, runs the message loop and
// takes everything down again. The program's exit status: 0 after a normal
// quit, 1 when the window, the display or the start-up failed.
int WinMain();

void InitSystems();
void ShutdownSystems();

// Fills every hook and table through which a lower layer calls a higher
// one. InitSystems does this first; tests that drive the whole game call it
// themselves.
void InstallGameHooks();

// The frame of the current main mode (the shell's mode step): false for the
// quit mode, whose frame is not counted.
bool StepMainMode();
void UpdateInput();
void RunFrameTasks();
void StepAdventureMode();
void StepBattleMode();
void StepBattlePrepMode();
void StepSkillUpMode();
void FunctionKeys();

void InitSoundSystems();
void ReleaseSoundSystems();
void ReleaseAllSurfaces(int32_t no_backup);

// RunFrameTasks and AdvFrameUpdate, or the frame-loop tests' seams in their
// place (game/frame_test_seams.h).
void CallFrameTasks();
void CallAdvFrameUpdate();
