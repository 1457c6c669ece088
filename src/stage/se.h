// The sound-effect table: 181 named sounds "SE\<name>.wav" played by
// number, loaded by reference count (a few resident from start-up), three
// numbers standing for groups of variants picked at random, and eight
// channels that play sounds by file name.
#pragma once

#include <cstdint>

struct SoundBufferHandle;

struct SoundEffectEntry {
  char name[32];       // file stem under "SE\"; empty ends the table
  int32_t load_count;  // in the static table: 1 = resident
  int32_t loop_users;  // looping plays running
};
static_assert(sizeof(SoundEffectEntry) == 40);

struct SeChannel {
  int32_t in_use;
  int32_t loop;
  SoundBufferHandle* buffer;
};

constexpr int32_t SE_COUNT = 181;
constexpr int32_t SE_CHANNEL_COUNT = 8;

int32_t SE_Init();
// Sound shutdown: every buffer released, the table and the volumes back to
// their start state.
void SE_Release_All();
int32_t SE_Load(int32_t n);
void SE_Load_One(int32_t n);
int32_t SE_Release(int32_t n);
void SE_Release_One(int32_t n);
int32_t SE_Play(int32_t n, int32_t loop);
int32_t SE_Play_One(int32_t n, int32_t loop);
// Mode 0 keeps a looping sound, mode 1 drops one loop user, any other mode
// stops at once.
int32_t SE_Stop(int32_t n, int32_t mode);
int32_t SE_Is_Playing(int32_t n);
int32_t SE_Set_Volume(int32_t volume);
int32_t SE_Set_Stream_Volume(int32_t volume);
int32_t SE_Ch_Play(int32_t channel, const char* name, int32_t loop);
// A channel, or -1 for all.
void SE_Ch_Stop(int32_t channel);
void SE_Ch_Update();

// 1-100 gives 20 v - 2000 hundredths of a decibel, 0 gives silence.
int32_t SE_Volume_To_Level(int32_t volume);

// The table as it stands (tests, debug views): row n (0-181), its buffer,
// a channel, the volumes.
const SoundEffectEntry* SE_Entry(int32_t n);
SoundBufferHandle* SE_Buffer(int32_t n);
const SeChannel* SE_Channel(int32_t channel);
int32_t SE_Get_Volume();
int32_t SE_Get_Stream_Volume();
