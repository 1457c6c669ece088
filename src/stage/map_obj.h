// Map objects and gimmicks.
#pragma once

#include <cstdint>

struct TaskRecord;

// Rebuilds the camera's list of static map objects in view.
void Map_Obj_Visible_Build(TaskRecord* camera);
// Draws again the static object pieces standing in front of a sprite piece
// just drawn at (left, top) of that size by a sprite whose instance y is y.
void Map_Obj_Draw_Front(TaskRecord* camera, TaskRecord* owner, int32_t left, int32_t top, int32_t y,
                        int32_t width, int32_t height);
