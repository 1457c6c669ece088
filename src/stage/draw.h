// The render root: the layer-0 task whose six rows draw and present the
// frame (zoom step, clear or back picture, the battle scene through every
// camera, the adventure overlay, the front sprites, present), its picture
// slots and screen capture, the depth sort and the per-frame sprite
// animation update.
#pragma once

#include <cstdint>

#include "stage/task.h"

struct DisplaySurface;
struct CameraState;

enum : int32_t {
  DRAW_PICTURE_COUNT = 12,
  // Entries of a scene or front list; the list array holds one more for the
  // terminator.
  DRAW_LIST_MAX = 2048,
  // Rows of the render root.
  DRAW_ROW_ZOOM = 0,
  DRAW_ROW_BACK = 1,
  DRAW_ROW_SCENE = 2,
  DRAW_ROW_ADV = 3,
  DRAW_ROW_FRONT = 4,
  DRAW_ROW_PRESENT = 5,
};

struct RenderPicture {
  int32_t surface;  // surface slot, -1 = empty
  int32_t width, height;
};

// The render root's per-type data.
struct RenderRoot {
  RenderPicture pictures[DRAW_PICTURE_COUNT];
  int32_t back_picture;  // drawn by DRAW_Back_Image; negative also turns the back windows off
  int32_t capture_slot;  // picture slot of the last capture, -1 none
  int32_t prev_back_picture;
  int32_t row_steps[2];  // steps of rows 1 and 2 remembered by DRAW_Scene_Set
};

// Null before DRAW_Create and after the root is destroyed.
extern TaskRecord* RenderRootTask;

// What the root draws of the layers above it; filled at start-up. Without
// an overlay the adventure row draws nothing.
struct DrawHookTable {
  void (*adv_overlay)();
};
extern DrawHookTable DrawHooks;

TaskRecord* DRAW_Create();
// The root as the game runs it: DRAW_Create with its six rows, each on its
// drawing step (row 1 with the back picture as its second step).
TaskRecord* DRAW_Create_Root();
int32_t DRAW_Destroy(TaskRecord* task);

// The rows.
int32_t DRAW_Zoom_Step(TaskRecord* task, int32_t row);
int32_t DRAW_Clear(TaskRecord* task, int32_t row);
int32_t DRAW_Back_Image(TaskRecord* task, int32_t row);
int32_t DRAW_Battle_Scene(TaskRecord* task, int32_t row);
int32_t DRAW_Adv_Overlay(TaskRecord* task, int32_t row);
int32_t DRAW_Front_Sprites(TaskRecord* task, int32_t row);
int32_t DRAW_Present(TaskRecord* task, int32_t row);

// Rows 1 and 2 on (step 1) or idle (step 0), remembered for DRAW_Scene_Show.
void DRAW_Scene_Set(int32_t flag);
// 0 idles rows 1 and 2; otherwise they go back to the remembered steps.
void DRAW_Scene_Show(int32_t flag);
// Picture slots outside 0-11 are refused (a negative back picture is kept:
// it switches the background windows off).
void DRAW_Set_Back_Image(int32_t slot);
// 1, or 0 when the slot is out of range or used or the picture cannot be loaded.
int32_t DRAW_Image_Load(int32_t slot, const char* path);
void DRAW_Image_Free(int32_t slot);
// Into an empty picture slot: a 640 x 480 picture of rows 1 and 2 (the
// background and the battle scene, drawn only while a map is loaded). 1 when
// a capture was made.
int32_t DRAW_Capture(int32_t slot);
// The last capture copied keyed to (0, 0) of the surface.
void DRAW_Capture_Put(DisplaySurface* surface);
void DRAW_Scene_Render(DisplaySurface* surface);
void DRAW_Stripe_Fill(int32_t surface_slot, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The depth sort and the front sort: instance indices ended by -1, into an
// array of DRAW_LIST_MAX + 1 entries. Returns the entry count.
int32_t DRAW_Scene_Sort(int16_t* list);
int32_t DRAW_Front_Sort(int16_t* list);
// Draws a scene list through one camera into the render target.
void DRAW_Scene_List(TaskRecord* camera, const int16_t* list);
void DRAW_Back_Windows(const RenderRoot* root, const CameraState* camera, int32_t x, int32_t y);
void DRAW_Flash_Expire(TaskRecord* task);

// The per-frame animation update of the frame instances.
void DRAW_Anim_Update(int32_t advance_actors, int32_t advance_effects);
