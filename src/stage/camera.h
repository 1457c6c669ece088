// Battle cameras.
#pragma once

#include <cstdint>

struct TaskRecord;

enum : int32_t { CAM_COUNT = 8 };

// A chip strip drawn in the current scroll sub-step.
struct CameraStrip {
  uint8_t axis;  // 0 a column of chips, 1 a row
  int32_t ring_x, ring_y;
  int32_t left, top, right, bottom;
};

// The per-type data of a camera task, fields in the order the battle
// snapshot stores them.
struct CameraState {
  int32_t index;
  int32_t zoom_surface;  // surface slot of the zoomed view
  int32_t buffer_x, buffer_y;
  int32_t buffer_width, buffer_height;
  int16_t half_buffer_width, half_buffer_height;
  int16_t buffer_columns, buffer_rows;
  int32_t view_width, view_height;
  int16_t half_view_width, half_view_height;
  int16_t buffer_columns2, buffer_rows2;
  int32_t zoomed_width, zoomed_height;
  int32_t ring_x, ring_y;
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
  int32_t scale_x, scale_y;
  int32_t base_scale_x, base_scale_y;
  int32_t zoom_speed_x, zoom_speed_y;
  int32_t return_speed_x, return_speed_y;
  int32_t target_scale_x, target_scale_y;
};

// The camera task of number 0-7, or null.
TaskRecord* CAM_Get(int32_t index);
// One frame of zoom.
void CAM_Zoom_Step(TaskRecord* camera);
// 2 while a super technique runs, 1 in a hit-stop, 3 on its last frame, 0.
int32_t CAM_Get_Stop_State();
void CAM_Hit_Stop_Tick(int32_t* advance_actors, int32_t* advance_effects);
