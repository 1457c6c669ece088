// The adventure overlay's layers drawn, and the scene taken down.
#pragma once

// The backlog cleared, every screen object killed and reaped, the slots and
// tables emptied.
void ResetScene();
// The adventure overlay's layers into the back buffer.
void DrawScreenLayers();
