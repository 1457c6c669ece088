// What the SDL backend's modules share. Never included outside src/host/sdl/.
#pragma once

#include <SDL.h>

namespace host::sdl {

// The game window, or null before WindowCreate and after WindowDestroy.
SDL_Window* Window();

// Whether SDL's video subsystem came up with a real driver (not "dummy"
// or "offscreen"); message boxes fall back to standard error without one.
bool HasRealDisplay();

// Drops the display's renderer before its window goes away.
void DisplayWindowClosing();

// The editor dialogs' window: takes the events meant for it (true), and
// draws the open dialogs, at most once a frame period.
bool DialogsTakeEvent(const SDL_Event& e);
// Notes the key and button presses among the game window's events, for the
// next reads of the keyboard and the mouse.
void InputNoteEvent(const SDL_Event& e);
void DialogsFrame();

}  // namespace host::sdl
