// The elements of the challenge screens: parts tasks that animate
// themselves with the step builders (motion on row 0, fades on row 1) and
// mostly destroy themselves when they leave. A screen keeps each element as
// a handle that stops answering once its task is gone, even when the pool
// has handed the task record to someone else since.
#pragma once

#include <cstdint>

struct TaskRecord;
struct SpriteInstance;

struct HellPart {
  TaskRecord* task = nullptr;
  int32_t serial = 0;
};

// Takes a freshly made parts task (null gives an empty handle); `centred`
// sets its sprite's centring flag.
HellPart Hell_Part_Adopt(TaskRecord* task, bool centred = false);
// The task while it is the one adopted, else null.
TaskRecord* Hell_Part_Task(const HellPart& part);
SpriteInstance* Hell_Part_Sprite(const HellPart& part);
// The element removed at once; the handle is emptied.
void Hell_Part_Remove(HellPart* part);
// Clears a row so that a new sequence can be built on it.
void Hell_Part_Restart(const HellPart& part, int32_t row);
// The element's surface slot (a picture element's own surface), -1 none.
int32_t Hell_Part_Surface(const HellPart& part);
// A fade step that puts the sprite back to plain drawing at full level.
void Hell_Part_Plain(const HellPart& part, int32_t row);
// Row 0 ends by destroying the task, after `frames` frames of waiting.
void Hell_Part_End_After(const HellPart& part, int32_t frames);
// The element leaves: over `frames` frames it zooms to `zoom` and fades out,
// then its task ends; the handle is emptied at once.
void Hell_Part_Leave(HellPart* part, int32_t zoom, int32_t frames);
