/*
 * Passes the engine's system calls, with their argument cells, to ExecuteScriptCommand.
 */
#include "adventure/game_script_engine.h"

#include "platform/pending.h"

int32_t GameScriptEngine::SystemCall(int32_t command) {
  return ExecuteScriptCommand(command, Args());
}

int32_t ExecuteScriptCommand(int32_t, ScriptCell*) {
  PENDING();
  return 0;
}
