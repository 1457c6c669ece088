// Mecha control: the per-frame controllers and motion states of a mecha,
// the pad's technique choice and dash, heat and chains, targets, facing,
// animation requests, destruction and HP rewards.
#pragma once

#include <cstdint>

struct TaskRecord;

// Each frame: the squared distances between the live mecha and each one's
// nearest enemy.
void MEKA_Dist_Update();
// Per-frame control, motion states and facing (rows 0-3 of a mecha).
int32_t MEKA_Frame_Gate(TaskRecord* mecha, int32_t row);
int32_t MekaPadControl(TaskRecord* mecha, int32_t row);
int32_t MEKA_Passive_Control(TaskRecord* mecha, int32_t row);
int32_t MEKA_Pad_Fixed_Control(TaskRecord* mecha, int32_t row);
int32_t MEKA_Cpu_Control(TaskRecord* mecha, int32_t row);
int32_t MEKA_Motion_Step(TaskRecord* mecha, int32_t row);
int32_t MEKA_Motion_Enter(TaskRecord* mecha, int32_t row, int32_t step);
int32_t MEKA_Facing_Step(TaskRecord* mecha, int32_t row);
// Sprite animation of a mecha: ignored while a technique runs unless
// `lock` is set.
void MEKA_Anim_Set(int32_t lock, TaskRecord* mecha, int32_t animation, int32_t restart,
                   int32_t loop);
// The pending animation requested, in the air one of its own.
void MEKA_Anim_Request_Air(TaskRecord* mecha);
// The heat a technique charges.
int32_t MEKA_Heat_Cost(TaskRecord* mecha, int32_t technique);
// The motion state of a mecha changed (row 2 to the state's step); the
// step result.
int32_t MEKA_Motion_Change(TaskRecord* mecha, int32_t state);
// The mecha's camera frames it and its target again.
void MEKA_Cam_Follow_Reset(TaskRecord* mecha);

// Pad direction bits (held word & 0xF) to a heading in degrees and to a
// facing index (0 down, then clockwise by 45 degrees); -1 for none or a
// contradictory combination.
int32_t MEKA_Pad_Heading(uint16_t held);
int32_t MEKA_Pad_Facing(uint16_t held);
// The animation stored to return to; requested, it also starts unless a
// technique, a stagger or a landing roll holds the mecha.
void MEKA_Anim_Pending_Set(TaskRecord* mecha, int32_t animation, int32_t restart, int32_t loop);
void MEKA_Anim_Request(TaskRecord* mecha, int32_t animation, int32_t restart, int32_t loop);
// Heat: 0 in range, 1 at zero, 2 at the maximum of 130, -1 refused (a
// fall while a chain lasts).
int32_t MEKA_Heat_Add(TaskRecord* mecha, int32_t amount);
// One frame of a chain's end countdown, and the end itself.
void MEKA_Chain_Tick(TaskRecord* mecha);
void MEKA_Chain_End(TaskRecord* mecha);
// The pad's technique choice: 1 started or queued, 0 nothing asked, -1
// asked but refused.
int32_t MEKA_Waza_Select(TaskRecord* mecha, int32_t queue);
// A slot's use in the chain and the fight, booked on the progress record.
void MEKA_Waza_Count(TaskRecord* mecha, int32_t slot, int32_t technique);
// The lock-on move and the double-tap dash from the pad: 1 when one began.
int32_t MEKA_Dash_Check(TaskRecord* mecha);
// Targets: the nearest mecha of another team taken as the target (unless
// a chain lasts), followed, and let go of by every mecha when it leaves.
void MEKA_Target_Update(TaskRecord* mecha);
void MEKA_Target_Track(TaskRecord* mecha);
void MEKA_Target_Lost(int32_t id);
// Where the heading points seen from the facing: 0 ahead, 1 and 2 the two
// sides, 3 behind.
int32_t MEKA_Relative_Dir(TaskRecord* mecha);
// The facing index step 1-5 of row 3 gives, -1 to keep the facing.
int32_t MEKA_Facing_Index(TaskRecord* mecha, int32_t step);
// amount x percent / 100 added to the pending HP restore of every living
// mecha of the other teams.
void MEKA_Hp_Reward(TaskRecord* mecha, int32_t amount, int32_t percent);
// Destruction: a countdown armed by a finishing blow, counted by the
// controllers (1 when it ran out and the mecha exploded), and the
// explosion with its rewards and the fight's end countdown.
void MEKA_Destroy_Arm(TaskRecord* mecha, int32_t frames);
int32_t MEKA_Destroy_Count(TaskRecord* mecha);
void MekaDestroyed(TaskRecord* mecha, int32_t finishing);
// The landing from a fall, and the stagger and landing roll that hold a
// mecha (1 while they do).
void MEKA_Landing(TaskRecord* mecha);
int32_t MEKA_Stagger_Step(TaskRecord* mecha);
int32_t MEKA_Bounce_Step(TaskRecord* mecha);
// The motion-state transitions of a frame, with the heading asked for
// (x 256, -1 none): TASK_KILL when the mecha exploded, else 0.
int32_t MEKA_Pad_Motion(TaskRecord* mecha, int32_t heading);
// The pad's technique level: 0-2 fixed; any other value steps 0 -> 1 ->
// 2 -> automatic -> 0.
void MEKA_Set_Waza_Level(TaskRecord* mecha, int32_t level);
// The ten puffs of ground smoke of a take-off, within 8 pixels of the
// mecha's point.
void MEKA_Ground_Smoke(TaskRecord* mecha);
// Script battles: a flying mecha running no technique holds its flight
// height. 1 when it steered (the motion state then does nothing more).
int32_t MEKA_Hover(TaskRecord* mecha);
