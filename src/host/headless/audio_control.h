// Test controls of the headless audio device: nothing plays in real time;
// the mix runs when a test asks for frames, or catches up with the test
// clock whenever the game reads a voice's status or position. After each
// notification the mix waits until the worker threads have handled it, so
// a refill always lands before the cursor moves on: timelines are exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/audio.h"

namespace host::headless {

constexpr uint32_t kAudioRate = 44100;

// Closes the device (voices still alive go silent) and makes it available
// again. Part of Reset().
void ResetAudio();
// When off, AudioOpen fails as on a machine without a sound device.
void SetAudioDeviceAvailable(bool available);

// Mixes `frames` device frames now; returns them interleaved left, right.
std::vector<int16_t> MixAudio(size_t frames);
// Mixes the frames between the last mix and the clock (44.1 frames per ms
// since AudioOpen), at most the last ten seconds of them; returns them.
std::vector<int16_t> MixAudioToClock();
// Device frames mixed since AudioOpen.
uint64_t MixedFrames();

// The voices alive, oldest first.
std::vector<Voice*> LiveVoices();
// The bytes a voice holds.
std::vector<uint8_t> VoiceBytes(const Voice* voice);

// Waits until every worker thread is waiting with nothing signalled or has
// ended.
void WaitForAudioWorkers();

}  // namespace host::headless
