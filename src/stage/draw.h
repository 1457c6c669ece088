// The render root: the task whose six rows draw and present the frame.
#pragma once

#include <cstdint>

#include "stage/task.h"

TaskRecord* DRAW_Create();
int32_t DRAW_Zoom_Step(TaskRecord* task, int32_t row);
int32_t DRAW_Clear(TaskRecord* task, int32_t row);
int32_t DRAW_Back_Image(TaskRecord* task, int32_t row);
int32_t DRAW_Battle_Scene(TaskRecord* task, int32_t row);
int32_t DRAW_Adv_Overlay(TaskRecord* task, int32_t row);
int32_t DRAW_Front_Sprites(TaskRecord* task, int32_t row);
int32_t DRAW_Present(TaskRecord* task, int32_t row);
void DRAW_Anim_Update(int32_t advance_actors, int32_t advance_effects);
int32_t DRAW_Capture(int32_t slot);
