// The executor's command groups, one source each. A group answers true when
// the command is one of its own and leaves the command's result in *result
// (0 unless it has one).
#pragma once

#include <cstdint>

class ScreenObject;
struct ScreenObjectParams;
struct ScriptCell;

// Backgrounds, transitions, stand images, message windows, texts, sounds and
// music.
bool RunSceneCommand(int32_t command, const ScriptCell* args, int32_t* result);
// Battle set-up and control (132-210).
bool RunBattleCommand(int32_t command, const ScriptCell* args, int32_t* result);

// Shared by the groups: whether an index from the script lies in [0, count);
// an index outside it is traced with the command that gave it.
bool ScriptIndexOk(int32_t command, int32_t index, int32_t count);
