// Host start-up and shut-down: brings the backend's services up before the
// game's own start-up runs, and down after it ends.
#pragma once

namespace host {

// Starts the backend (video, audio, event queue). Returns false when nothing
// can be shown at all; the game then ends through its display failure path.
bool Startup();
void Shutdown();

// Name of the backend in use, for traces ("sdl" or "headless").
const char* BackendName();

}  // namespace host
