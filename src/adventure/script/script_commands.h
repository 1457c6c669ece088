// The script command executor: carries out one system call of the scenario
// (command 0-210 with the engine's 64 argument cells) and returns the value
// the script receives. Before each command it counts the commands of the
// label and keeps the read positions; while a loaded game is brought back to
// its saved position it passes over the commands that had already run.
//
// Indices taken from the script (flags, variables, items, slots, ids, table
// rows) are checked: an out-of-range one does nothing, with a trace, and the
// command returns 0.
#pragma once

#include <cstdint>

struct ScriptCell;

// The save slot chosen in the last save, load or replay menu.
extern int32_t gChosenSlot;

int32_t ExecuteScriptCommand(int32_t command, ScriptCell* args);
