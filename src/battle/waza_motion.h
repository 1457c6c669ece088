// Techniques: object paths and the motion calculators of technique steps.
#pragma once

#include <cstdint>

#include "battle/waza.h"

struct TaskRecord;

// Walks the path's two codes into the target record: 0 for code 15 (the
// record left as it is), else 1.
int32_t WAZA_Path_Resolve(TaskRecord* task, const WazaPath* path, WazaTarget* target);
// Moves the record's point onto a sprite box of its object (`box`, or the
// path's selector when negative). 0 when the record has no live object.
int32_t WAZA_Path_Box(TaskRecord* task, const WazaPath* path, WazaTarget* target, int32_t box);
// The box a selector chooses (-1 none), also kept in the record.
int32_t WAZA_Box_Select(const WazaPath* selector, WazaTarget* state);

// Step start, layer 3, in this order.
void WAZA_Calc_Speed(TaskRecord* task, const WazaStep* step);
void WAZA_Calc_Jump(TaskRecord* task, const WazaStep* step);
void WAZA_Calc_Heading(TaskRecord* task, const WazaStep* step);
void WAZA_Calc_Facing(TaskRecord* task, const WazaStep* step);
// Each frame while a technique runs.
void WAZA_Track_Heading(TaskRecord* task, const WazaStep* step);
void WAZA_Turn_Brake(TaskRecord* task, const WazaStep* step);
void WAZA_Track_Facing(TaskRecord* task, const WazaStep* step);
void WAZA_Scale_Calc(TaskRecord* task, const WazaStepEntry* entry);
void WAZA_Scale_Step(TaskRecord* task);
void WAZA_Land_Shake(TaskRecord* task, const WazaStep* step);
void WAZA_Afterimage(TaskRecord* task, const WazaStep* step);
// The height of every mecha and bullet each frame: vertical speed, fall
// limit, floor, landing and bounce.
void WAZA_Vertical_Step(TaskRecord* task);
// Setters of a motion layer (angles in degrees).
void WAZA_Set_Heading(TaskRecord* task, int32_t layer, int32_t degrees);
void WAZA_Set_Face_Angle(TaskRecord* task, int32_t layer, int32_t degrees);
void WAZA_Set_Vertical(TaskRecord* task, int32_t layer, int32_t speed, int32_t value);
void WAZA_Set_Speed(TaskRecord* task, int32_t layer, int32_t start, int32_t target, int32_t step);
// (speed / 256) squared with its sign, the division rounding down.
int32_t WAZA_Fall_Pixels(int32_t vertical_speed);
