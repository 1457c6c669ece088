// The adventure flow machine. While the script waits on a message, the
// scheduler hands it each frame: in its message state a click ends the
// message; its other states carry the story through what the game menu, the
// save and load menus and the battle preparation start (restarting or
// loading a game and rebuilding its scene, going back to the title, entering
// and leaving the battle preparation and its practice stage). Most states
// first wait until no transition is current, so each step starts after the
// fade the previous one began.
#pragma once

#include <cstdint>

// One frame of the machine, called by the scheduler while WaitKind is
// WAIT_MESSAGE. When it sets WAIT_RUN the script runs on in the same frame.
void RunAdvFlow();
