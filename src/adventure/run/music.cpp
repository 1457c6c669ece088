/*
 * Plays tracks through gBgmStream and uses gCurrentBgm to ignore a request for the track already
 * current. Stopping or fading out clears it, so the same track can be started again; pausing keeps
 * it. Without a stream the calls start nothing.
 */
#include "adventure/run/music.h"

#include "adventure/base/file_systems.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "host/audio.h"
#include "platform/sound/music_stream.h"

MusicStream* gBgmStream = nullptr;
int32_t gCurrentBgm = -1;

int32_t BgmVolumeLevel(int32_t setting) {
  if (setting <= 0) return host::kVolumeSilent;
  // The result is negative even at full setting: 128 gives -13 * 5000 / 128 = -507, and 64 gives
  // -71 * 5000 / 128 = -2773.
  return (setting * 115 / 128 - 128) * 5000 / 128;
}

namespace {

bool OpenTrack(int32_t track) {
  // Set before the open, so the track counts as current even if its file cannot be opened.
  gCurrentBgm = track;
  return gBgmStream->Open(gMainFileSystem, gBgmInfo[track].file);
}

int32_t TrackStart(int32_t track, int32_t from_loop) {
  return from_loop ? gBgmInfo[track].loop : 0;
}

}  // namespace

void PlayBgm(int32_t track, int32_t from_loop) {
  if (track == gCurrentBgm || track < 0 || track >= BGM_INFO_COUNT || !gBgmStream) return;
  gSystemData.bgm_heard[track] = 1;
  if (!OpenTrack(track)) return;
  if (host::Voice* voice = gBgmStream->Buffer()) {
    host::VoiceSetVolume(voice, BgmVolumeLevel(gSystemData.bgm_volume));
  }
  int32_t start = TrackStart(track, from_loop);
  // A loop of -1 marks a track that plays once.
  if (gBgmInfo[track].loop != -1) {
    gBgmStream->PlayLooped(gBgmInfo[track].loop, start);
  } else {
    gBgmStream->Play(start);
  }
}

void PlayBgmFadeIn(int32_t track, int32_t duration_ms, int32_t from_loop) {
  if (track == gCurrentBgm || track < 0 || track >= BGM_INFO_COUNT || !gBgmStream) return;
  if (!OpenTrack(track)) return;
  int32_t level = BgmVolumeLevel(gSystemData.bgm_volume);
  int32_t start = TrackStart(track, from_loop);
  if (gBgmInfo[track].loop != -1) {
    gBgmStream->PlayLoopedFadeIn(duration_ms, level, gBgmInfo[track].loop, start);
  } else {
    gBgmStream->PlayFadeIn(duration_ms, level, start);
  }
}

void StopBgm() {
  gCurrentBgm = -1;
  if (gBgmStream) gBgmStream->Stop();
}

void FadeOutBgm(int32_t duration_ms) {
  // Cleared as the fade begins, so a request for the same track during the fade is not ignored.
  gCurrentBgm = -1;
  if (gBgmStream) gBgmStream->FadeOut(duration_ms);
}

void PauseBgm() {
  if (gBgmStream) gBgmStream->Pause();
}

void ResumeBgm() {
  if (gBgmStream) gBgmStream->Resume();
}

void BgmWindowActivated(int32_t active) {
  if (active) {
    ResumeBgm();
  } else {
    PauseBgm();
  }
}
