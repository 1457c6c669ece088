// The decisions of the enemy AI, once a frame for each kind-4 mecha.
#pragma once

#include <cstdint>

#include "battle/cpu.h"

struct TaskRecord;

// The debug switches of the AI: its thinking (moves and counters) and its
// combos, both on at start.
struct CpuDebugFlags {
  uint8_t thinking;
  uint8_t combos;
};
extern CpuDebugFlags CpuDebug;

// The AI state of a kind-4 mecha made ready for a fight.
void CPU_State_Init(TaskRecord* mecha);
// A technique started by `attacker`: may arm a counter in the mecha it
// targets; 1 when the target is an AI mecha in range.
int32_t CPU_Counter_Check(TaskRecord* attacker);
// The per-frame step of an AI mecha. 1.
int32_t CPU_Exec(TaskRecord* mecha);
// 0 when the mecha is in a state whose bit the mask sets, else 1; with
// flag 0, a mecha whose move countdown has run out is not tested on the
// eight movement states when the mask names all of them.
int32_t CPU_State_Check(TaskRecord* mecha, uint32_t mask, int32_t flag);
int32_t CPU_Trigger_Check(TaskRecord* mecha, const CpuTrigger* trigger, int32_t limit,
                          int32_t flag);
// A row's chance in per mille for the mecha's level.
int32_t CPU_Chance(TaskRecord* mecha, int32_t chance, int32_t chance_step, int32_t level);

// Moves: the choice of a row (-1 none), its start, the per-frame steps
// and its end.
int32_t CPU_Move_Pick(TaskRecord* mecha);
void CPU_Move_Start(TaskRecord* mecha, int32_t row);
void CPU_Move_Step(TaskRecord* mecha);
void CPU_Move_Frame(TaskRecord* mecha);
int32_t CPU_Move_Continue(TaskRecord* mecha);
void CPU_Move_End(TaskRecord* mecha);
// Combos: the choice of a combo (-1 none), the per-frame step, an attack's
// start and the end.
int32_t CPU_Combo_Pick(TaskRecord* mecha, int32_t repeat);
void CPU_Combo_Step(TaskRecord* mecha);
void CPU_Combo_Attack_Start(TaskRecord* mecha, int32_t combo, int32_t attack);
void CPU_Combo_End(TaskRecord* mecha);
// Counters: the choice among the rows that answer a technique of `kind`
// from distance band `band` (1 near, 2 middle, 4 far) and height class
// `height` (1 above the attacker, 2 level, 4 below) (-1 none), arming, the
// per-frame step and its two actions (1 done, 0 refused, -1 a super
// technique without the force for it), and clearing.
int32_t CPU_Counter_Pick(TaskRecord* mecha, int32_t kind, int32_t band, int32_t height);
void CPU_Counter_Arm(TaskRecord* mecha, int32_t row);
void CPU_Counter_Step(TaskRecord* mecha);
int32_t CPU_Counter_Move(TaskRecord* mecha);
int32_t CPU_Counter_Waza(TaskRecord* mecha);
void CPU_Counter_Clear(TaskRecord* mecha);
// The debug switches: 0 off, 1 on, 2 toggle, -999 keep. Thinking switched
// off stands every AI mecha still.
void CPU_Debug_Set(int32_t thinking, int32_t combos);

// The rows of the data were inserted, deleted or copied under a running
// battle: every AI mecha using it drops the move, attack and counter rows
// it held (they may be gone or moved) and chooses again.
void CPU_Rows_Changed(const CpuData* data);
