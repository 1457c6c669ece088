// The adventure side's start-up, shut-down, per-frame update and overlay
// drawing, and the globals the start-up creates or finds.
#pragma once

#include <cstdint>

class AniSet;
class GameScriptEngine;

extern GameScriptEngine* gScriptEngine;
extern AniSet* gCursorAni;
extern int32_t gCgCount;
extern int32_t gExtraPicture4;
extern int32_t gExtraPicture5;

struct ReplaySummary {
  int32_t stage;  // the wave reached; -1 for no replay
  int32_t year, month, day, hour, minute, second;
};
extern ReplaySummary gReplaySummaries[100];

// Brings the adventure side up. On a missing archive, table or font it shows
// the message and ends the program through the normal quit path; nothing of
// the adventure side runs afterwards. 1/0.
int32_t AdvStartup();
// Takes down what the start-up made; writes the settings file when the
// start-up had completed.
void AdvShutdown();
// What AdvShutdown takes down, without saving the settings file.
void AdvRelease();
// Once per adventure and battle frame, before the tasks.
void AdvFrameUpdate();
// Puts the state the frame update keeps between frames (play-time frames,
// requests, shake, the markers' levels) back to its start; the start-up and
// the tests' frame drivers begin from it.
void ResetAdvFrameState();
// The render root's adventure row.
void DrawAdvOverlay();
// Parts of AdvFrameUpdate on the game context: one frame of play time (30
// frames a second), and one frame of the screen shake (the amplitude less
// the decay, and this frame's offsets).
void CountPlayTime();
void ShakeScreen();
// 1 once AdvStartup has completed.
int32_t AdvStarted();

// The shared adventure objects (back buffer, caches, screen-object manager)
// and the sound cache. 1.
int32_t CreateAdvCaches();
