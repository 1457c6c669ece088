// The game's own globals (the frame-loop tests' seams) put back
// to their start values, then every layer's below. The hooks the game fills
// in the lower layers are empty afterwards: InstallGameHooks fills them.
#pragma once

void ResetGameState();
