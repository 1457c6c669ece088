// Bullets: the bullet table "Dat\Waza\Tama.dat", records of the technique
// form (battle/waza.h) that the emitters of technique steps fire, loaded
// for the length of a battle and edited by the bullet editor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/waza.h"

using TamaRecord = WazaRecord;

// The bullet table (empty outside a battle).
extern std::vector<TamaRecord> TamaTable;

constexpr const char* TAMA_FILE = "Dat\\Waza\\Tama.dat";

// Bullet n, or null outside the table.
const TamaRecord* TAMA_Get(int32_t bullet);

// Reads the table with `spare` zeroed records after the file's. 0 with an
// empty table when the file is missing (the table as it stood is then
// written, if the folder lets it), damaged, or holds no record and no spare
// is asked for; 1 otherwise.
int32_t TAMA_Load(int32_t spare);
// Writes the table. 1, or 0 (reported) when the file could not be written;
// the old file then stays as it was.
int32_t TAMA_Save();
// Frees every record. 1.
int32_t TAMA_Release();
// Editing, as the technique operations: 1, or 0 when nothing changed.
int32_t TAMA_Insert(int32_t index);
int32_t TAMA_Remove(int32_t index);
int32_t TAMA_Copy(int32_t from, int32_t to);
// Saves, then counts one default record more; 0 (the record still added)
// when the save failed.
int32_t TAMA_Append();

// The per-bullet data of a bullet task (16 bytes): the owner mecha's
// technique when it was fired (-999 without an owner), the firer's step and
// entry then, and the laser block of laser segments (null for shots).
struct TamaLaser {
  int16_t turn_limit;
  // Wavy lasers only.
  int16_t swing_min, swing_max;
  int16_t swing_angle, swing_step, swing_direction;
  int32_t step_range[2];
};
struct TamaData {
  int16_t owner_technique;
  uint8_t step;
  uint8_t entry;
  TamaLaser* laser;
};

// The emitter handlers of a firing technique: set-up when an entry fires
// (phase 0), each frame (phase 1), and the placement of a new bullet
// (phase 2), for shots and for lasers.
void TAMA_Fire_Setup(TaskRecord* firer);
void TAMA_Laser_Setup(TaskRecord* firer);
void TAMA_Fire_Tick(TaskRecord* firer);
void TAMA_Laser_Tick(TaskRecord* firer);
void TAMA_Place_Shot(TaskRecord* bullet, TaskRecord* firer);
void TAMA_Place_Laser(TaskRecord* bullet, TaskRecord* firer);
// The sweeps of the firer's emitter that step per bullet (phase 1) or per
// volley (phase 0).
void TAMA_Emit_Step(TaskRecord* firer, int32_t phase);
// Bullet `index` of a volley from the firer's running step; a new bullet of
// the table's record `bullet` under the firer. Null when the step names no
// bullet of the table or the task pool is full.
TaskRecord* TAMA_Spawn(TaskRecord* firer, int32_t index);
TaskRecord* TAMA_Create(TaskRecord* firer, int32_t bullet);
// Placement parts: the fire position with its spreads, the heading toward
// the lock point, and the facing of shots.
void TAMA_Fire_Position(TaskRecord* bullet, TaskRecord* firer);
void TAMA_Fire_Heading(TaskRecord* bullet, TaskRecord* firer);
void TAMA_Fire_Facing(TaskRecord* bullet, TaskRecord* firer);
// Row 0 of a bullet: its technique each frame, halted by the world stops;
// row 1 moves it.
int32_t TAMA_Frame_Gate(TaskRecord* bullet, int32_t row);
int32_t TAMA_Move_Step(TaskRecord* bullet, int32_t row);
// A bullet's technique is over: a laser segment ends the segments fired
// after it.
void TAMA_End(TaskRecord* bullet);
// A laser segment has hit; `cut` when the hit cuts the laser.
void TAMA_Hit_Notice(TaskRecord* bullet, int32_t cut);
// The destroy callback of bullets: out of the firer's chain.
int32_t TAMA_Unlink(TaskRecord* bullet);
// Live bullets the firer has fired.
int32_t TAMA_Child_Count(TaskRecord* firer);
// The direction limit of a laser segment for the stage's heading follow:
// its turn limit, the firer and the segment ahead of it (while that one
// still runs its technique). 0 for shots.
int32_t TAMA_Follow_Refs(TaskRecord* bullet, TaskRecord* refs[2], int32_t* limit);
// The facing of lasers and wavy lasers at step start.
void TAMA_Laser_Calc(TaskRecord* bullet);
void TAMA_Wave_Calc(TaskRecord* bullet);
// The wave of a wavy laser, each frame.
void WAZA_Wave_Step(TaskRecord* bullet);
