// Message boxes and the developer trace output.
#pragma once

#include <string>

namespace host {

// Shows a modal box with an OK button; blocks until it is closed. Texts are
// Shift-JIS and are converted for display here. With no display the text goes
// to standard error.
void ShowMessageBox(const std::string& text_sjis, const std::string& caption_sjis);

// One line of developer trace (the debugger output of the original platform):
// converted from Shift-JIS and written to standard error.
void WriteTrace(const std::string& text_sjis);

}  // namespace host
