// The game's script engine: every system call of the scenario goes to the
// script command executor.
#pragma once

#include <cstdint>

#include "adventure/script/script_engine.h"

class GameScriptEngine : public ScriptEngine {
 public:
  int32_t SystemCall(int32_t command) override;
};
