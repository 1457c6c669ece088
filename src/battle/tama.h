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

// The emitter handlers of a firing technique: set-up when an entry fires,
// and each frame, for shots and for lasers.
void TAMA_Fire_Setup(TaskRecord* firer);
void TAMA_Laser_Setup(TaskRecord* firer);
void TAMA_Fire_Tick(TaskRecord* firer);
void TAMA_Laser_Tick(TaskRecord* firer);
// A bullet's technique is over.
void TAMA_End(TaskRecord* bullet);
// The facing of lasers and wavy lasers at step start.
void TAMA_Laser_Calc(TaskRecord* bullet);
void TAMA_Wave_Calc(TaskRecord* bullet);
// A laser told of its hit; with `cut` its segments beyond the hit go.
void TAMA_Hit_Notice(TaskRecord* bullet, int32_t cut);
