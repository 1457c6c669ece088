// Enemy AI data: per model a header of combat parameters and sounds, the
// movement rows, the combos of technique attacks and the counterattack
// rows, loaded from "Dat\Cpu\%s.cpu" with a reference count and written
// back by the AI editor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TaskRecord;

// File (little-endian, no magic, no version):
//   50-byte header: CpuParam (46), int16 move count, 2 bytes of no meaning
//   int16 move count again, then the moves (96 bytes each)
//   int16 combo count; per combo a 4-byte head (uint8 flag, a byte, int16
//     attack count), the attack count again, the attacks (48 bytes each)
//   int16 counter count, then the counters (24 bytes each)
// The writer always writes each count twice the same; the reader takes the
// repeated copy, as the game's own files are read. The two header bytes after the move
// count (a stale half of a pointer in files of the original editor) and the
// byte of each combo head are kept as read.
constexpr int32_t CPU_PARAM_SIZE = 46;
constexpr int32_t CPU_HEADER_SIZE = 50;
constexpr int32_t CPU_MOVE_SIZE = 96;
constexpr int32_t CPU_ATTACK_SIZE = 48;
constexpr int32_t CPU_COUNTER_SIZE = 24;
constexpr int32_t CPU_SOUNDS = 6;
// The size of the original in-memory data set, as the traces give it.
constexpr int32_t CPU_DATA_TRACE_SIZE = 68;

// The combat parameters: pairs of (base, per level), the form and the six
// sounds. As 16-bit words P[0]..P[22] in this order they feed the mecha's
// fighting values (P[16]'s low byte is the form).
struct CpuParam {
  int16_t durability[2];  // HP bars
  int16_t armour[2];
  int16_t defence[2];
  int16_t strike_power[2];
  int16_t strike_heat[2];
  int16_t shot_power[2];
  int16_t shot_heat[2];
  int16_t award[2];  // not read by the battle
  uint8_t form;      // 0 standard, 1 multi-legged
  uint8_t spare33;
  int16_t sounds[CPU_SOUNDS];  // walk, dash 1-3, S-dash, down
};
static_assert(sizeof(CpuParam) == CPU_PARAM_SIZE);
static_assert(offsetof(CpuParam, form) == 32);

// When a row may fire (36 bytes: the 32-byte conditions and the two chance
// words). A set bit of a state mask names a state in which it must not.
struct CpuTrigger {
  int8_t priority;
  int8_t level;  // required CPU level
  uint8_t spare2[2];
  int32_t hp_limit;     // fires while the HP bars are below it
  int32_t distance[2];  // band, compared as squares
  int32_t height[2];    // relative band
  uint32_t own_mask;
  uint32_t target_mask;
  int16_t chance;       // per mille
  int16_t chance_step;  // per CPU level above the required one
};
static_assert(sizeof(CpuTrigger) == 36);

struct CpuMove {
  uint16_t flags;
  uint8_t gait;  // 0 stand, 1 walk, 2 dash, 3 short dash
  uint8_t aim;   // 0 random, 1 attack target, 2 ally
  int32_t variable1;
  uint8_t position;  // 0 none, 1 spin
  uint8_t spare9[3];
  int32_t spin_angle;
  uint8_t speed_kind;  // 0 normal, 1 inertia
  uint8_t spare17[3];
  int32_t speed;
  int32_t inertia;
  uint8_t rise;  // 0 none, 1 jump, 2 float
  uint8_t spare29[3];
  int32_t rise_height;
  int32_t rise_limit;
  uint8_t walk;  // 0 straight, 1 avoid walls
  uint8_t spare41[3];
  int32_t variable5;
  int16_t pre_gap;
  int16_t move_time;
  int16_t attack_chance;  // per mille per frame
  uint8_t spare54[2];
  CpuTrigger trigger;
  uint32_t end_mask;
};
static_assert(sizeof(CpuMove) == CPU_MOVE_SIZE);
static_assert(offsetof(CpuMove, trigger) == 56);

struct CpuAttack {
  uint8_t flags;  // 1 stand still
  uint8_t spare1;
  int16_t technique;  // -999 none
  int16_t cancel;     // 0 none, 1 target lands, 2 mecha lands, 3 after a hit
  int16_t time;
  int16_t level_correction;
  int16_t interrupt_chance;
  CpuTrigger trigger;
};
static_assert(sizeof(CpuAttack) == CPU_ATTACK_SIZE);

struct CpuCombo {
  uint8_t flag;  // 1 when made by insert
  uint8_t spare1;
  std::vector<CpuAttack> attacks;
};

struct CpuCounter {
  uint8_t action;  // 0 nothing, 1 a move row, 2 a technique
  uint8_t spare1;
  int16_t target;  // the move row or technique
  int8_t priority;
  int8_t level;
  int16_t chance;
  int16_t chance_step;
  int16_t delay;
  int16_t delay_step;
  uint8_t attack_kinds;  // bits 0-2 strike, 3-5 shot (low, middle, high)
  uint8_t spare15;
  uint16_t directions;  // bit 3 x distance + height
  uint8_t spare18[2];
  uint32_t own_mask;
};
static_assert(sizeof(CpuCounter) == CPU_COUNTER_SIZE);

struct CpuData {
  CpuParam param;
  uint8_t header_spare[2];
  std::vector<CpuMove> moves;
  std::vector<CpuCombo> combos;
  std::vector<CpuCounter> counters;
};

// The enemy AI state of a kind-4 mecha.
struct CpuState {
  uint8_t move_phase;  // 0 choose, 1 pre-move gap, 2 moving
  uint8_t ready;
  int32_t move_counter;
  int32_t move_countdown;
  int8_t move_index;    // -1 none
  uint8_t combo_phase;  // 0 idle, 1 attacking, 2 finishing
  int32_t attack_countdown;
  int8_t attack_index;
  int8_t combo_index;
  uint8_t counter_phase;  // 0 none, 1 armed, 2 done
  int8_t counter_index;
  int32_t counter_delay;
  int16_t move_value;  // zeroed at each move start
  TaskRecord* aim_target;
  int32_t aim_x, aim_y, aim_z;  // relative to the mecha
  int32_t aim_angle;
  int32_t aim_turn;
  int32_t spin_angle;
  CpuData* data;
  const CpuMove* move;
  const CpuAttack* attack;
  const CpuCounter* counter;
};

// A whole .cpu file, and back. The move count and each combo's attack
// count are read from their repeated words (the first copies only say what
// the writer meant; the writer makes both alike); `stale`, when given,
// counts the first copies that differ from their repeats. False for a
// short or oversized file or a negative count.
bool DecodeCpuFile(const uint8_t* bytes, size_t size, CpuData* out, int32_t* stale = nullptr);
std::vector<uint8_t> EncodeCpuFile(const CpuData& data);

// "Dat\Cpu\%s.cpu" of a model, from its file stem; empty without one.
std::string CPU_File_Path(int32_t type);
// The loaded data of a model, or null.
CpuData* CPU_Data(int32_t type);

// Takes one reference; the first reads the file and loads the header's six
// sounds. 1, or 0 when the file was missing (the defaults are used and
// written out, if the folder lets it) or damaged (the defaults are used,
// the file is left alone); the reference is kept either way.
int32_t CPU_Load(int32_t type);
// Drops one reference; the last frees the data and releases its sounds. 1.
int32_t CPU_Release(int32_t type);
// Writes the model's data to its file. 1, or 0 (reported) when the file
// could not be written; the old file then stays as it was.
int32_t CPU_Save(int32_t type);
// The header defaults, no rows, then one default move.
void CPU_Data_Default(CpuData* data);

// Editing (the AI editor). Each gives 1, or 0 when it changed nothing (a
// null list, an index outside it). An insert at or past the end appends; a
// negative delete empties the list; a copy onto itself changes nothing.
int32_t CPU_Move_Insert(CpuData* data, int32_t index);
int32_t CPU_Move_Del(CpuData* data, int32_t index);
int32_t CPU_Move_Copy(CpuData* data, int32_t from, int32_t to);
int32_t CPU_Combo_Insert(CpuData* data, int32_t index);
int32_t CPU_Combo_Del(CpuData* data, int32_t index);
// Combo `to` gets its own copies of the attacks of combo `from`.
int32_t CPU_Combo_Copy(CpuData* data, int32_t from, int32_t to);
int32_t CPU_Attack_Insert(CpuCombo* combo, int32_t index);
int32_t CPU_Attack_Del(CpuCombo* combo, int32_t index);
int32_t CPU_Attack_Copy(CpuCombo* combo, int32_t from, int32_t to);
int32_t CPU_Counter_Insert(CpuData* data, int32_t index);
int32_t CPU_Counter_Del(CpuData* data, int32_t index);
int32_t CPU_Counter_Copy(CpuData* data, int32_t from, int32_t to);

void CPU_Trigger_Default(CpuTrigger* trigger);
void CPU_Move_Default(CpuMove* move);
void CPU_Attack_Default(CpuAttack* attack);
void CPU_Combo_Default(CpuCombo* combo);
void CPU_Counter_Default(CpuCounter* counter);
