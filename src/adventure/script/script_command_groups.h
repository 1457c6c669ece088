// The executor's command groups (script_command_table.h says which group
// runs which command). Each is handed only the commands of its group; a
// group with results leaves the command's result in *result (0 unless it
// has one).
#pragma once

#include <cstdint>

class ScreenObject;
struct ScreenObjectParams;
struct ScriptCell;

// The scene's: the background with its transitions and effects, stand
// images, message windows with their texts, sounds and music.
void RunVisualCommand(int32_t command, const ScriptCell* args);
void RunStandCommand(int32_t command, const ScriptCell* args);
void RunWindowCommand(int32_t command, const ScriptCell* args);
void RunSoundCommand(int32_t command, const ScriptCell* args);
// Battle set-up and control.
void RunBattleCommand(int32_t command, const ScriptCell* args, int32_t* result);

// Shared by the groups: whether an index from the script lies in [0, count);
// an index outside it is traced with the command that gave it.
bool ScriptIndexOk(int32_t command, int32_t index, int32_t count);
