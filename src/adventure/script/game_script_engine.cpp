/*
 * Forwards system calls with the engine's current arguments to the command executor.
 */
#include "adventure/script/game_script_engine.h"

#include "adventure/script/script_commands.h"

int32_t GameScriptEngine::SystemCall(int32_t command) {
  return ExecuteScriptCommand(command, Args());
}
