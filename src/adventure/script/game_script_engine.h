// The game's script engine: every system call of the scenario goes to the
// script command executor.
#pragma once

#include <cstdint>

#include "adventure/script/script_engine.h"

class GameScriptEngine : public ScriptEngine {
 public:
  int32_t SystemCall(int32_t command) override;
};

// The script command executor: carries out command `command` (0-210) with the
// engine's 64 argument cells and returns the value the script receives.
int32_t ExecuteScriptCommand(int32_t command, ScriptCell* args);
