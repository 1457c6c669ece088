// A closed terminal (SIGHUP) ends the game as SIGINT and SIGTERM do: the
// backend turns it into a quit event, so that the game shuts down and saves
// instead of dying on the spot.
#pragma once

namespace host::common {

// Catches SIGHUP from now on, unless it was set to be ignored (as nohup
// does) or already has a handler.
void CatchHangup();
// Whether a hang-up came since the last call.
bool TakeHangup();
// Puts back what SIGHUP did before CatchHangup.
void ReleaseHangup();

}  // namespace host::common
