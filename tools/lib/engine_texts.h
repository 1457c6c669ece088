// The engine's own texts, as its sources quote them: what the sample's glyph
// fonts must hold beside the scenario's and the tables' texts.
#pragma once

#include <string>
#include <vector>

// Every string literal with a byte above 0x7F in the C++ files under
// `src_dir` (adjacent literals joined, as the compiler joins them; comments,
// character literals and raw strings passed over), read as Shift-JIS and
// given back in UTF-8. Empty when the folder cannot be read.
std::vector<std::string> EngineTexts(const std::string& src_dir);
