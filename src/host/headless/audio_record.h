// Recording of the headless device's output: every block the mixer makes,
// whether a caller asked for it or the game's own reads made it catch up
// with the clock, so a run can be listened to afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host::headless {

// Drops what was recorded and records from now on.
void StartAudioRecording();
void StopAudioRecording();
// The frames recorded (interleaved left, right at kAudioRate); the record
// is emptied.
std::vector<int16_t> TakeRecordedAudio();
// Not recording, nothing kept. Part of Reset().
void ResetAudioRecording();

// Called by the mixer with each block it has mixed.
void RecordMixedAudio(const int16_t* samples, size_t frames);

}  // namespace host::headless
