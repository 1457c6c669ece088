// Map objects and gimmicks.
#pragma once

#include <cstdint>

struct DisplaySurface;
struct Rect;
struct TaskRecord;

// One map object of the map's object list (in its sorted place `index`);
// stores its task number in the map block's object tasks.
TaskRecord* Map_Obj_Create(int32_t index, int32_t sequence, int32_t x, int32_t y);
// Deletes every map-object task.
void Map_Obj_Delete_All();
// Paints, keyed, the pieces of every static map object that lie inside the
// map rectangle, each map pixel (x, y) going to (x + dx, y + dy) of the
// surface (a camera's ring buffer).
void Map_Obj_Paint_Static(DisplaySurface* surface, const Rect* map_rect, int32_t dx, int32_t dy);
// Rebuilds the camera's list of static map objects in view.
void Map_Obj_Visible_Build(TaskRecord* camera);
// Draws again the static object pieces standing in front of a sprite piece
// just drawn at (left, top) of that size by a sprite whose instance y is y.
void Map_Obj_Draw_Front(TaskRecord* camera, TaskRecord* owner, int32_t left, int32_t top, int32_t y,
                        int32_t width, int32_t height);
// The anchor of an animated map object (its x and y in the map's object
// list): 1, or 0 for a static object or a task that is no map object.
int32_t Map_Obj_Anchor(TaskRecord* object, int32_t* x, int32_t* y);
