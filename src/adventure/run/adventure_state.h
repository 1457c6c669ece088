// The adventure engine's globals put back to their start values (no screen
// object, cache, archive, script engine or game context; the scheduler,
// flow and settings records as at start), then the battle rules'.
#pragma once

void ResetAdventureState();
