// The task pool and its scheduler: every live object of the battle side and
// of the older menus is a task with up to eight rows of steps, run once per
// frame layer by layer. Also the step builders used by menus, the
// millisecond-timed ramps and the mouse hit test over task areas.
#pragma once

#include <cstdint>

#include "platform/shell/util.h"

struct TaskRecord;
struct TaskMotion;
// The technique state of mecha and bullet tasks; it belongs to the battle
// rules and is opaque here.
struct WazaState;

enum : int32_t {
  TASK_MAX = 2048,
  TASK_ROWS = 8,
  TASK_STEPS = 16,
  TASK_LINKS = 9,
  TASK_LAYER_TOP = 8,
  TASK_CATEGORY_COUNT = 28,
};

// Step results: an enter function that is done at once; destroy the task.
enum : int32_t { TASK_KILL = -999, TASK_NEXT = 999 };

enum : uint8_t { TASK_GROUP_SYSTEM = 1, TASK_GROUP_BATTLE = 4 };

enum TaskCategory : int8_t {
  TASK_CAT_DRAW = 0,
  TASK_CAT_MOUSECURSOR = 1,
  TASK_CAT_DEBUG_MAIN = 2,
  TASK_CAT_MAP = 3,
  TASK_CAT_MAP_ANIOBJ = 4,
  TASK_CAT_MEKA = 5,
  TASK_CAT_TAMA = 6,
  TASK_CAT_EFFECT = 7,
  TASK_CAT_EFFECT_LOOP = 8,
  TASK_CAT_ACT_ALLEXEC = 9,
  TASK_CAT_ENCOUNT = 10,
  TASK_CAT_PARTS = 11,
  TASK_CAT_BATWND = 12,
  TASK_CAT_BATGAGE = 13,
  TASK_CAT_ROCKCURSOR = 14,
  TASK_CAT_HITCNT = 15,
  TASK_CAT_PRACTICE = 16,
  TASK_CAT_OPENCOMBAT = 17,
  TASK_CAT_STAGE = 18,
  TASK_CAT_HELP = 19,
  TASK_CAT_MENU_BRAIN = 20,
  TASK_CAT_MENU_CURSOR = 21,
  TASK_CAT_MENU_SCRBAR = 22,
  TASK_CAT_MENU_PARTS = 23,
  TASK_CAT_MENU_LINE1 = 24,
  TASK_CAT_MENU_LINE2 = 25,
  TASK_CAT_MENU_MEKA_DATA = 26,
  TASK_CAT_DBGBOX = 27,
};

// Kinds of the frame-counted steps made by the builders.
enum TaskStepKind : int32_t {
  TASK_STEP_END = 3,
  TASK_STEP_LOOP = 4,
  TASK_STEP_WAIT = 5,
  TASK_STEP_UNTIL = 6,
  TASK_STEP_MOVE = 7,
  TASK_STEP_SHAKE = 8,
  TASK_STEP_FADE = 9,
  TASK_STEP_ZOOM = 10,
  TASK_STEP_SE = 11,
};

// Kinds of the millisecond-timed steps run by TASK_Step_Tick.
enum TaskTimedKind : int32_t {
  TASK_TIMED_LEVEL_UP = 0,
  TASK_TIMED_LEVEL_DOWN = 1,
  TASK_TIMED_FOLLOW = 2,
  TASK_TIMED_WAIT = 5,
  TASK_TIMED_VECTORS = 7,
  TASK_TIMED_SHAKE = 8,
  TASK_TIMED_ZOOM = 10,
};

// Row states.
enum : int32_t { TASK_ROW_ENDED = -1, TASK_ROW_BLOCKED = 0, TASK_ROW_RUN = 1 };

// HoverState of a hit area.
enum : uint8_t { HOVER_NONE = 0, HOVER_LEFT = 1, HOVER_ENTERED = 2, HOVER_STAYING = 3 };

// Hit area kinds.
enum : int32_t { TASK_HIT_RECT = 0, TASK_HIT_SURFACE = 1, TASK_HIT_SPRITE = 2 };

// Per-frame function of a step: returns the task number the walk goes on
// with (normally the task's live-next), TASK_KILL, or another negative value
// to end the walk of the current layer.
using TaskFunc = int32_t (*)(TaskRecord* task, int32_t row);
// Enter function of a step: TASK_NEXT when done at once, negative to have
// the task destroyed, anything else to rest on the step.
using TaskEnterFunc = int32_t (*)(TaskRecord* task, int32_t row, int32_t step);
// Destroy callbacks, until-conditions and the hit-area callbacks.
using TaskCallback = int32_t (*)(TaskRecord* task);

// The working values of a builder step. Kept inside the step, so appending
// steps never allocates.
union TaskStepBlock {
  struct {
    int32_t remaining, count, target;
  } loop;
  struct {
    int32_t remaining, frames;
  } wait;
  TaskCallback until;
  struct {
    int32_t x, y, target_x, target_y, remaining, frames;  // positions in 8.8
  } move;
  struct {
    int32_t axis, amplitude, start, change, base_x, base_y, remaining, frames;
  } shake;
  // start and target as given (-999: the sprite's value at entry); goal is
  // the target taken at entry.
  struct {
    int32_t mode, current, start, target, goal, remaining, frames;  // current in 8.8
  } fade;
  struct {
    int32_t x, y, start, target, goal, remaining, frames;  // x and y in 8.8
  } zoom;
  struct {
    int32_t number, mode;
  } se;
};

struct TaskStep {
  int32_t kind;  // TaskStepKind or TaskTimedKind
  int32_t p[8];  // p1-p8
  TaskStepBlock block;
  TaskFunc per_frame;
  TaskEnterFunc enter;
};

struct TaskExec {
  int32_t state;    // TASK_ROW_*
  int32_t count;    // append position of the builders
  int32_t current;  // 0-15
  TaskStep steps[TASK_STEPS];
};

struct TaskBodyBox {
  int32_t x, y, width, height;  // relative to the task's integer position
};

struct TaskSprite {
  int32_t surface_slot;
  int32_t instance;
  int32_t instance2;  // drawn instead of the first while it exists
  int16_t anim;
  uint8_t shadow_mode;  // 0 none, 1 flattened, 2 full height
  Rect box;
  TaskBodyBox body[2];  // 0 against walls, cells and objects; 1 against mecha and bullets
};

struct TaskHitArea {
  uint8_t enabled;
  int32_t layer;  // 0-8
  int32_t kind;   // TASK_HIT_*
  Rect rect;      // kind 0: the rectangle; kinds 1 and 2: edge offsets
  int32_t user;
  uint8_t area_state;   // HoverState of this area alone
  uint8_t hover_state;  // HoverState of the topmost area
  TaskCallback funcs[2][3];
};

struct TaskRecord {
  uint8_t live;
  int8_t category;  // TaskCategory
  uint8_t group_mask;
  int8_t layer;  // 0-8
  int16_t tNo;
  // links[0] is the parent; bullets and effects use 1-4 as next sibling,
  // previous sibling and the two ends of their child list.
  TaskRecord* links[TASK_LINKS];
  int32_t live_prev;
  int32_t live_next;
  int32_t free_next;
  void* data;
  uint8_t stop_rows;
  TaskExec* rows[TASK_ROWS];
  TaskSprite* sprite;
  TaskMotion* motion;
  WazaState* technique;
  TaskHitArea* hit;
  TaskCallback on_destroy;
};

// Whether the slot holds a task; a null task is not live.
inline bool Live(const TaskRecord* t) {
  return t && t->live;
}

extern uint8_t TaskRunMask;
extern uint16_t TaskCounts[TASK_CATEGORY_COUNT];

int32_t TASK_Init();
void TASK_Release();
// Null when the pool is exhausted; no record is touched then.
TaskRecord* TASK_Create(int32_t category, int32_t group_mask, int32_t data_size);
// The former live-next, or -1; a task that is not live is left alone (-1).
int32_t TASK_Delete(TaskRecord* task);
void TASK_Free_Parts(TaskRecord* task);
void TASK_Link_Clear(TaskRecord* task);

// Pool lookups for the modules that walk the live tasks.
TaskRecord* TASK_Get(int32_t tNo);
int32_t TASK_Live_Head();

void TASK_Exec_Create(TaskRecord* task, int32_t row);
TaskExec* TASK_Exec_Get(TaskRecord* task, int32_t row);
int32_t TASK_Func_Set(TaskRecord* task, int32_t row, int32_t step, TaskFunc per_frame,
                      TaskEnterFunc enter);
int32_t TASK_Func_Change(TaskRecord* task, int32_t row, int32_t step);
int32_t TASK_Func_Nop(TaskRecord* task, int32_t row);
int32_t TASK_Run(TaskRecord* task);
void TASK_Run_All();

TaskSprite* TASK_Spr_Create(TaskRecord* task);
TaskMotion* TASK_Motion_Create(TaskRecord* task);
WazaState* TASK_Waza_Create(TaskRecord* task);
TaskHitArea* TASK_Hit_Create(TaskRecord* task);
TaskMotion* TASK_Pos_Init(TaskMotion* motion, int32_t x, int32_t y, int32_t z);

void TASK_Del_Tama_Eft();
int32_t TASK_Count_Tama_Eft();

void TASK_Hit_Set(TaskRecord* task, int32_t kind, int32_t layer, const Rect* rect);
void TASK_Hit_Func_Set(TaskRecord* task, int32_t event, int32_t button, TaskCallback fn);
TaskRecord* TASK_Mouse_Hit(int32_t mouse_x, int32_t mouse_y);
int32_t TASK_Hit_Rect(TaskRecord* task, Rect* out);

// Step builders: each fills the step at the row's count and returns the new
// count, or -1 when the row already holds 16 steps.
int32_t TASK_Seq_Append(TaskRecord* task, int32_t row);
void TASK_Seq_Reset(TaskRecord* task, int32_t row);
int32_t TASK_Seq_End(TaskRecord* task, int32_t row);
int32_t TASK_Seq_Loop(TaskRecord* task, int32_t row, int32_t count, int32_t target_step);
int32_t TASK_Seq_Wait(TaskRecord* task, int32_t row, int32_t frames);
int32_t TASK_Seq_Until(TaskRecord* task, int32_t row, TaskCallback fn);
int32_t TASK_Seq_Move(TaskRecord* task, int32_t row, int32_t x, int32_t y, int32_t frames);
int32_t TASK_Seq_Shake(TaskRecord* task, int32_t row, int32_t axis, int32_t amplitude,
                       int32_t change, int32_t frames);
int32_t TASK_Seq_Fade(TaskRecord* task, int32_t row, int32_t draw_mode, int32_t start,
                      int32_t target, int32_t frames);
int32_t TASK_Seq_Zoom(TaskRecord* task, int32_t row, int32_t start, int32_t target, int32_t frames);
int32_t TASK_Seq_Se(TaskRecord* task, int32_t row, int32_t se, int32_t mode);

// Timed steps (durations in milliseconds). p1 from, p2 to, p3 direction or
// sign, p4 draw-mode word, p5 duration, p6-p8 the timer.
int32_t TASK_Step_Tick(TaskRecord* task, int32_t row);
int32_t TASK_Step_Start(TaskRecord* task, int32_t row, int32_t step);
int32_t TASK_Step_Wait(TaskRecord* task, int32_t row, int32_t step, int32_t ms);
int32_t TASK_Step_Set(TaskRecord* task, int32_t row, int32_t step, int32_t kind, int32_t draw_mode,
                      int32_t from, int32_t to, int32_t ms);
int32_t TASK_Step_Zoom_Set(TaskRecord* task, int32_t row, int32_t step, int32_t from, int32_t to,
                           int32_t ms);
int32_t TASK_Step_Shake_Set(TaskRecord* task, int32_t row, int32_t step, int32_t amplitude,
                            int32_t ms);
int32_t TASK_Step_Vector(TaskRecord* task, int32_t row, int32_t step);
// Ramp makers: a timed step with a rest step behind it; they return the
// next free step.
int32_t TASK_Step_Fade(TaskRecord* task, int32_t row, int32_t step, int32_t from, int32_t to,
                       int32_t ms);
int32_t TASK_Step_Fade_Add(TaskRecord* task, int32_t row, int32_t step, int32_t from, int32_t to,
                           int32_t ms);
int32_t TASK_Step_Zoom(TaskRecord* task, int32_t row, int32_t step, int32_t from, int32_t to,
                       int32_t ms);
int32_t TASK_Step_Shake(TaskRecord* task, int32_t row, int32_t step, int32_t amplitude, int32_t ms);
