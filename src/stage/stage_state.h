// The stage engine's globals put back to their start values (no task, no
// sprite, surface, font, sound effect, event range, camera or map), then
// the platform's.
#pragma once

void ResetStageState();
