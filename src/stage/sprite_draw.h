// Sprite instances: frames of sprite sets, rectangles of surfaces and draw
// callbacks, with their animation, the draw-mode dispatch onto the raster
// operations, bounds and boxes, and the baking of a frame into a picture.
#pragma once

#include <cstdint>

#include "platform/shell/util.h"

struct DisplaySurface;

enum : int32_t { SPRITE_INSTANCE_COUNT = 2048 };

enum SpriteKind : uint8_t { SPR_KIND_FRAME = 1, SPR_KIND_IMAGE = 2, SPR_KIND_FUNC = 3 };

// Animation modes of a frame instance.
enum : uint8_t { SPR_ANIM_RANGE = 0, SPR_ANIM_SEQUENCE = 4 };

using SpriteDrawFunc = void (*)(int32_t index);

struct SpriteInstance {
  int16_t owner;  // task number, -1 none
  uint8_t kind;   // SpriteKind
  uint8_t visible;
  int16_t priority;  // < 128 front, 128 depth-sorted, > 128 background order
  // Frame and image instances.
  int32_t x, y;
  int32_t z;          // drawn z pixels higher than y
  int32_t draw_mode;  // DrawMode word; bits 0-1 mirror
  int16_t level1, level2;
  uint16_t scale_x, scale_y;  // 8.8
  uint8_t centring;
  // Frame instances.
  uint16_t set;
  uint16_t frame;
  uint8_t frame_offset;
  uint8_t running;
  uint8_t mode;  // SPR_ANIM_*
  uint8_t auto_free;
  uint16_t step;     // sequence: step index; range: first frame
  uint16_t loop;     // sequence: loop flag; range: last frame
  int16_t sequence;  // sequence: number 0-511; range: frame increment
  int16_t timer;
  uint8_t ground_clip;
  // Image instances.
  int32_t anchor_x, anchor_y;
  uint16_t width, height;
  uint16_t surface_slot;
  Rect src;
  // Callback instances.
  SpriteDrawFunc callback;
};

// The surface sprite drawing writes into (a reference, so that it follows a
// re-created back buffer), and the offset added to every drawn position.
extern DisplaySurface** RenderTarget;
extern Point DrawOffset;

// A part rectangle mirrored about the frame's origin: bit 1 horizontally,
// bit 2 vertically (the draw-mode mirror bits).
Rect MirrorRect(const Rect& r, uint32_t mirror);

// The instance at the index, or null.
SpriteInstance* SPR_Get(int32_t index);
int32_t SPR_Find_Free();
int32_t SPR_Count();
int32_t SPR_Create_Frame(int32_t index, int32_t owner, int32_t priority, int32_t x, int32_t y,
                         int32_t set, int32_t frame);
int32_t SPR_Create_Image(int32_t index, int32_t owner, int32_t priority, int32_t x, int32_t y,
                         int32_t surface_slot, const Rect* src);
int32_t SPR_Create_Func(int32_t index, int32_t owner, int32_t priority, SpriteDrawFunc callback);
int32_t SPR_Delete(int32_t* index);
// Frees every instance (shutdown and SPR_Release_All).
void SPR_Delete_All();
void SPR_Set_Target(DisplaySurface** target);
void SPR_Set_Offset(int32_t dx, int32_t dy);

int32_t SPR_Anim_Start(int32_t index, int32_t sequence, int32_t loop, int32_t restart);
int32_t SPR_Anim_Stop(int32_t index);
int32_t SPR_Anim_Is_Playing(int32_t index);
int32_t SPR_Anim_Set_Step(int32_t index, int32_t sequence, int32_t step);
void SPR_Anim_Advance(int32_t index);
int32_t SPR_Range_Step(int32_t index);
// One animation update of one running frame instance: the timer falls by
// one and the instance advances once it drops below 0.
void SPR_Anim_Tick(int32_t index);

void SPR_Blt_Mode(DisplaySurface* target, int32_t x, int32_t y, DisplaySurface* source,
                  const Rect* src, int32_t level1, int32_t level2, uint32_t draw_mode);
void SPR_Blt_Mode_Stretch(DisplaySurface* target, const Rect* dst, DisplaySurface* source,
                          const Rect* src, int32_t level1, int32_t level2, uint32_t draw_mode);
int32_t SPR_Draw_Frame(DisplaySurface* target, int32_t index);
int32_t SPR_Draw_Image(DisplaySurface* target, int32_t index);
int32_t SPR_Draw_List(const int16_t* list);
void SPR_Draw_Frame_At(DisplaySurface* target, int32_t set, int32_t frame, int32_t x, int32_t y);

void SPR_Frame_Bounds(int32_t set, int32_t frame, Rect* out);
int32_t SPR_Part_Bounds(int32_t index, int32_t part, Rect* out, int32_t scale);
int32_t SPR_Image_Bounds(int32_t index, Rect* out, int32_t scale);
// 1 when the rectangle was written (frame and image instances).
int32_t SPR_Get_Bounds(int32_t index, Rect* out);
int32_t SPR_Get_Box(int32_t index, int32_t box, Rect* out);

void SPR_Bake(int32_t task_no);
void SPR_Set_Bake_Users(int32_t set);
