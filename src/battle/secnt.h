// The encounter spawner: enemies scheduled by the script appear during a
// fight.
#pragma once

#include <cstdint>

struct TaskRecord;

constexpr int32_t ENCOUNT_ENTRIES = 64;

enum : uint8_t { ENCOUNT_FREE = 0, ENCOUNT_WAITING = 1, ENCOUNT_SPAWNED = 2 };

struct EncountEntry {
  uint8_t state;  // ENCOUNT_*
  uint8_t spare1[3];
  int32_t time;        // the frame counter from which it may appear
  int32_t most_alive;  // it appears only while fewer team-1 mecha live
  int32_t team;
  int32_t type;
  int32_t z;
  int32_t level;
  // 0 and above: bars and maximum; -1 the model's; below -1 the maximum
  // lowered by (-bars - 1), not below 0, and the bars set to it.
  int32_t bars;
};
static_assert(sizeof(EncountEntry) == 32);

// The data of the spawner task, copied whole into the battle snapshot.
struct EncountData {
  int32_t waiting;  // entries in state 1
  int32_t frame_counter;
  int32_t repeat;
  EncountEntry entries[ENCOUNT_ENTRIES];
};
static_assert(sizeof(EncountData) == 2060);

// The running spawner, or null.
extern TaskRecord* EncountTask;
EncountData* sECNT_Data();

int32_t sECNT_Start(int32_t repeat);
int32_t sECNT_Delete();
int32_t sECNT_Time_Reset();
int32_t sECNT_SetEnm(int32_t time, int32_t most_alive, int32_t team, int32_t type, int32_t z,
                     int32_t level, int32_t bars);
int32_t sECNT_Task(TaskRecord* task, int32_t row);
// A team-1 mecha is down: 1 when the next wave was brought forward.
int32_t sECNT_Enemy_Down();
