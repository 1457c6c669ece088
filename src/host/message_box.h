// Message boxes and the developer trace output.
#pragma once

#include <string>

namespace host {

// Shows a modal box with an OK button; blocks until it is closed. Texts are
// Shift-JIS and are converted to UTF-8 here; the text also goes to standard
// error, so that a terminal or a log keeps what the box said.
void ShowMessageBox(const std::string& text_sjis, const std::string& caption_sjis);

// One line of developer trace (the debugger output of the original platform):
// converted from Shift-JIS and written to standard error while trace output
// is on, or whenever the environment sets TVO_TRACE. A player's terminal
// stays quiet. The headless host also hands every line to its records.
void WriteTrace(const std::string& text_sjis);
// Trace output on or off (the game turns it on with its debug mode).
void EnableTraceOutput(bool on);

}  // namespace host
