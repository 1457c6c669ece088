// Techniques: the step engine that runs a technique's slots, steps and
// entries frame by frame, and the looping sounds of its objects.
#pragma once

#include <cstdint>

#include "battle/waza.h"

struct TaskRecord;

// The state the technique engine keeps for a new mecha or bullet: no
// technique, markers and sound slots free.
void WAZA_State_Init(WazaState* state);

// Draw-mode index of an entry (0-14) to its DrawMode word; 0 outside.
int32_t WAZA_Draw_Mode(int32_t index);
// The running step of a task's technique, or null.
const WazaStep* WAZA_Current_Step(const TaskRecord* task);

// 1 when the technique runs after its first step; 0 when it ended at once
// or the index is not one of the model's techniques.
int32_t WAZA_Start(TaskRecord* mecha, int32_t technique);
void WAZA_Stop(TaskRecord* mecha);
void WAZA_End(TaskRecord* task);
// 1 when a step runs, 0 when the technique is over. Slot -1: the next one.
int32_t WAZA_Slot_Start(TaskRecord* task, int32_t slot);
// -99 while the entry runs, else the slot to go to.
int32_t WAZA_Entry_Start(TaskRecord* task, int32_t entry);
int32_t WAZA_Entry_Timing(TaskRecord* task);
int32_t WAZA_Entry_Check(TaskRecord* task);
int32_t WAZA_Step_Next(TaskRecord* task);
int32_t WAZA_Branch_Check(TaskRecord* task);
// 1 when the technique ended this frame.
int32_t WAZA_Tick(TaskRecord* task);
void WAZA_Super_Begin(TaskRecord* mecha);
void WAZA_Body_Init(TaskRecord* task);
// Equips (loads) or unequips the resources of a technique, or of every
// technique of the model for a negative index.
void WAZA_Res_Load(int32_t type, int32_t technique);
void WAZA_Res_Free(int32_t type, int32_t technique);

// Looping technique sounds of an object.
void WAZA_Se_Start(TaskRecord* task, int32_t se, int32_t loop);
void WAZA_Se_Stop(TaskRecord* task, int32_t se);
void WAZA_Se_Stop_All(TaskRecord* task);

// What the stage asks of technique states: a new and a freed state, the
// end of an entry's animation, the step time of a technique-driven
// animation, and the speed classes of the running step.
WazaState* WAZA_State_Alloc();
void WAZA_State_Free(WazaState* state);
void WAZA_Anim_Ended(TaskRecord* task);
int32_t WAZA_Step_Time(TaskRecord* task, int32_t step, int32_t* time);
int32_t WAZA_Speed_Classes(TaskRecord* task, int32_t* first, int32_t* second);
