#include "adventure/script/script_executor.h"

int32_t gCommandCount = 0;
int32_t gLastCommand = 0;
int32_t gExecuteAll = 0;
SoundBuffer* gScriptSound = nullptr;
SoundBuffer* gScriptLoopA = nullptr;
SoundBuffer* gScriptLoopB = nullptr;
