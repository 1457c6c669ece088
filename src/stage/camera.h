// Battle cameras: up to eight views of the battle map, each a task that
// follows a point or one or two objects inside the current scroll area,
// shakes, holds the world still after heavy hits, zooms, and keeps the map's
// chips and static objects in a ring buffer that it scrolls a column and a
// row at a time.
#pragma once

#include <cstdint>

struct DisplaySurface;
struct TaskRecord;

enum : int32_t {
  CAM_COUNT = 8,
  // A value that leaves a setting as it is.
  CAM_KEEP = -999,
  // Follow speed that puts the centre on the target at once.
  CAM_SPEED_JUMP = 999,
  // Ring buffers and zoom surfaces are kept to this many pixels a side.
  CAM_BUFFER_MAX = 4096,
};

enum : int32_t {
  CAM_FOLLOW_FIXED = 0,
  CAM_FOLLOW_POINT = 1,
  CAM_FOLLOW_ONE = 2,
  CAM_FOLLOW_TWO = 3
};

// A chip strip drawn in the current scroll sub-step.
struct CameraStrip {
  uint8_t axis;  // 0 a column of chips, 1 a row
  // A column: its x in the ring buffer, and the map y at ring y 0 for this
  // piece. A row: the map x at ring x 0, and its y in the ring buffer.
  int32_t ring_x, ring_y;
  int32_t left, top, right, bottom;  // the map rectangle shown
};

// The per-type data of a camera task. The battle snapshot stores the 20
// words from follow_mode to shake_decay and the 10 from scale_x on as they
// lie here.
struct CameraState {
  int32_t index;
  int32_t zoom_surface;        // surface slot of the zoomed view
  int32_t buffer_x, buffer_y;  // map pixel at the buffer origin
  int32_t buffer_width, buffer_height;
  int16_t half_buffer_width, half_buffer_height;
  int16_t buffer_columns, buffer_rows;
  int32_t view_width, view_height;
  int16_t half_view_width, half_view_height;
  int16_t buffer_columns2, buffer_rows2;
  int32_t zoomed_width, zoomed_height;
  int32_t ring_x, ring_y;  // where the buffer origin lies in the ring surface
  int32_t screen_x, screen_y;
  int32_t view_left, view_top;  // set each frame by the scene pass
  CameraStrip strips[4];
  int32_t strip_count;
  int32_t follow_mode;
  int32_t centre_x, centre_y;
  int32_t point_x, point_y;
  int32_t centre_fx, centre_fy;  // 16.16
  int32_t margin_x, margin_y;
  int32_t speed, speed_step, target_speed;
  int32_t task1, task2;
  int32_t follow_extra;
  int32_t hit_stop_frames, hit_stop_counter;
  int32_t shake_amplitude, shake_offset, shake_decay;
  int32_t shake_steps;  // steps of the current shake, for its sign
  int32_t scale_x, scale_y;
  int32_t base_scale_x, base_scale_y;
  int32_t zoom_speed_x, zoom_speed_y;
  int32_t return_speed_x, return_speed_y;
  int32_t target_scale_x, target_scale_y;
};

// Creation and set-up. CAM_Create refuses a number outside 0-7 and a view
// or margin that does not give a ring buffer of 1 to CAM_BUFFER_MAX pixels
// a side (null).
TaskRecord* CAM_Create(int32_t index, int32_t screen_x, int32_t screen_y, int32_t width,
                       int32_t height, int32_t margin);
TaskRecord* CAM_Setup(int32_t index, int32_t screen_x, int32_t screen_y, int32_t width,
                      int32_t height, int32_t margin);
// 1 when the geometry was taken.
int32_t CAM_Set_View(TaskRecord* camera, int32_t screen_x, int32_t screen_y, int32_t width,
                     int32_t height, int32_t margin);
// The camera task of number 0-7, or null.
TaskRecord* CAM_Get(int32_t index);
// The camera's state, or null for a null, dead or foreign task.
CameraState* CAM_State(TaskRecord* camera);
void CAM_Attach(int32_t index, TaskRecord* task);
CameraState* CAM_Set_Follow(TaskRecord* camera, int32_t mode, int32_t task1, int32_t task2,
                            int32_t extra);
void CAM_Set_Center(TaskRecord* camera, int32_t x, int32_t y);
void CAM_Set_Point(TaskRecord* camera, int32_t x, int32_t y);
void CAM_Set_Margin(TaskRecord* camera, int32_t margin_x, int32_t margin_y);
void CAM_Set_Speed(TaskRecord* camera, int32_t speed, int32_t target_speed, int32_t step);
void CAM_Get_Target(TaskRecord* camera, int32_t* x, int32_t* y);
void CAM_Warp(TaskRecord* camera, int32_t x, int32_t y);
int32_t CAM_Destroy(TaskRecord* camera);

// The table, for the map: empties it, or deletes every camera in it first.
void CAM_Table_Clear();
void CAM_Delete_All();

// Hit-stop and shake.
void CAM_Hit_Stop(TaskRecord* camera, int32_t frames, int32_t strength);
void CAM_Hit_Stop_At(int32_t x, int32_t y, int32_t frames, int32_t strength);
void CAM_Hit_Stop_Cam_At(TaskRecord* camera, int32_t x, int32_t y, int32_t frames,
                         int32_t strength);
void CAM_Set_Shake_Decay(TaskRecord* camera, int32_t value);
void CAM_Shake_Stop(TaskRecord* camera);
// 2 while a super technique runs, 1 in a hit-stop, 3 on its last frame, 0.
int32_t CAM_Get_Stop_State();
void CAM_Hit_Stop_Tick(int32_t* advance_actors, int32_t* advance_effects);
int32_t CAM_Hit_Stop_Count(TaskRecord* camera);

// Zoom.
void CAM_Set_Zoom(TaskRecord* camera, int32_t start, int32_t target, int32_t speed,
                  int32_t return_speed);
// One frame of zoom.
void CAM_Zoom_Step(TaskRecord* camera);

// The frame's work and the ring buffer.
int32_t CAM_Step(TaskRecord* camera, int32_t row);
void CAM_Shake_Step(TaskRecord* camera);
void CAM_Follow_Step(TaskRecord* camera, int32_t shake);
void ScrollCamera(TaskRecord* camera, int32_t dx, int32_t dy);
void CAM_Ring_Draw(TaskRecord* camera, DisplaySurface* surface, int32_t x, int32_t y,
                   int32_t keyed);
void CAM_Ring_Sprite_Draw(int32_t index);
