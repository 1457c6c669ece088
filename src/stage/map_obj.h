// Map objects and gimmicks: the pictures of a map's object list, static
// ones painted into the cameras' ring buffers and drawn again in front of
// the actors behind them, animated ones as depth-sorted sprites, and the
// doors, gates and shutters that the battle script sets in motion.
#pragma once

#include <cstdint>

struct DisplaySurface;
struct Rect;
struct TaskRecord;

enum : int32_t {
  MAP_GIMMICK_PARTS = 85,
  MAP_OBJ_ENTRIES = 9,
  MAP_OBJ_NOT_GIMMICK = -99,
  MAP_OBJ_VISIBLE_MAX = 1000,
};

// The per-type data of a map-object task.
struct MapObject {
  int32_t index;     // place in the sorted object list
  uint8_t animated;  // 1: the task has a sprite instance
  int32_t x, y;      // the anchor, in map pixels
  // Static objects: the frame shown (in the map's object sprite set), -1
  // when the set or the sequence has none. Kept as an index so that it can
  // never outlive the set.
  int32_t frame;
  int8_t entries[MAP_OBJ_ENTRIES];  // gimmick part played as entry k, -1 none
  int8_t current_part;              // MAP_OBJ_NOT_GIMMICK, -1 bound at rest, or 0-84
  int32_t speed;
  int32_t distance;
  int32_t spare;  // kept by the battle snapshot only
};

// The static objects in view of the camera being drawn.
struct MapObjVisible {
  int32_t entries[MAP_OBJ_VISIBLE_MAX];
  int32_t count;
};
extern MapObjVisible MapObjVisibleList;

// One map object of the map's object list (in its sorted place `index`);
// stores its task number in the map block's object tasks. Null when no task
// was free or the place lies outside the list.
TaskRecord* Map_Obj_Create(int32_t index, int32_t sequence, int32_t x, int32_t y);
// The object's data, or null for anything but a live map-object task.
MapObject* Map_Obj_Data(TaskRecord* task);
void Map_Gimmick_Bind(TaskRecord* task, int32_t sequence);
void Map_Gimmick_Register(int32_t slot, int32_t sequence, TaskRecord* task, int32_t entry,
                          int32_t part);
// The live map-object task of special anime object n (0-15), or null: an
// entry left behind by a destroyed object reads as none.
TaskRecord* Map_AniObj_Get(int32_t n);
// The start handler of the object's current part (after row 0 was put on
// step 1).
void Map_AniObj_Start(TaskRecord* task);
// Step 1 of row 0: the current part's move, back to rest when it is done.
int32_t Map_AniObj_Step(TaskRecord* task, int32_t row);
// Deletes every map-object task.
void Map_Obj_Delete_All();
int32_t Map_Obj_Destroy(TaskRecord* task);
void Map_Obj_Nop(TaskRecord* task);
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
