// The command executor's counters, read by the saves and reset by label
// jumps, and the sounds of its sound commands.
#pragma once

#include <cstdint>

class SoundBuffer;

// Commands executed since the last label jump.
extern int32_t gCommandCount;
// The number of the last command executed.
extern int32_t gLastCommand;
// Set: commands below the saved position run too (also the play mode).
extern int32_t gExecuteAll;

// The script's sounds (commands 106-110): one played once and two loops,
// held from gSoundCache.
extern SoundBuffer* gScriptSound;
extern SoundBuffer* gScriptLoopA;
extern SoundBuffer* gScriptLoopB;
// Gives the three sounds back to gSoundCache and empties them.
void ReleaseScriptSounds();
