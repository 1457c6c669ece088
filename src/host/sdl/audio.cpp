#include <cstdio>
#include <vector>

#include "host/common/audio_backend.h"
#include "host/sdl/sdl_internal.h"

namespace host {
namespace {

constexpr uint32_t kDeviceRate = 44100;

SDL_AudioDeviceID g_device = 0;
bool g_subsystem = false;

// Runs on SDL's audio thread: mixes and signals, nothing else (no file
// reads, no waiting on the game).
void AudioCallback(void* userdata, Uint8* stream, int len) {
  auto* mixer = static_cast<common::Mixer*>(userdata);
  auto* out = reinterpret_cast<int16_t*>(stream);
  size_t frames = static_cast<size_t>(len) / 4;
  static thread_local std::vector<AutoResetEvent*> fired;
  size_t done = 0;
  while (done < frames) {
    fired.clear();
    done += mixer->Mix(out + 2 * done, frames - done, &fired);
  }
}

}  // namespace

bool AudioOpen() {
  if (g_device) return true;
  if (!g_subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      std::fprintf(stderr, "tvo: no sound: %s\n", SDL_GetError());
      return false;
    }
    g_subsystem = true;
  }
  common::Mixer* mixer = common::StartMixer(kDeviceRate, common::AudioBackend{nullptr, nullptr});
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kDeviceRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = AudioCallback;
  want.userdata = mixer;
  SDL_AudioSpec have{};
  // Exactly this format: SDL converts for the hardware when it must.
  g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_device == 0) {
    std::fprintf(stderr, "tvo: no sound device: %s\n", SDL_GetError());
    common::StopMixer();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_subsystem = false;
    return false;
  }
  SDL_PauseAudioDevice(g_device, 0);
  return true;
}

void AudioClose() {
  if (g_device) {
    SDL_CloseAudioDevice(g_device);  // the callback has returned after this
    g_device = 0;
  }
  common::StopMixer();
  if (g_subsystem) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_subsystem = false;
  }
}

}  // namespace host
