// What the game looked for and did not find: files it could not open for
// reading (host files and archive members alike) and characters it drew
// that its font has no glyph for. Only told to a recorder when one is set
// (tvo-headless lists them for the tests); nothing about the open or the
// drawing changes.
#pragma once

#include <functional>
#include <string>

namespace host {

enum MissingKind { MISSING_FILE, MISSING_GLYPH };

// `what` is the game's name for the file, or the font's name, a space and
// the character (Shift-JIS).
using MissingRecorder = std::function<void(MissingKind kind, const std::string& what)>;

// An empty recorder stops the recording. Calls may come from any thread;
// they reach the recorder one at a time.
void SetMissingRecorder(MissingRecorder recorder);
void RecordMissing(MissingKind kind, const std::string& what);
// Whether a recorder is set: a check worth skipping on a drawing path
// (looking at every glyph drawn) is made only then.
bool RecordingMissing();

}  // namespace host
