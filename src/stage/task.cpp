/*
 * Runs a fixed pool of cooperative tasks, stored as records that are threaded by number into a
 * live list and a free list. TASK_Run_All walks the live list once per layer, from the top down,
 * and TASK_Run calls the current step function of a task's rows; what a step returns is the number
 * of the task to go on with, or TASK_KILL. A row moves to another step through TASK_Func_Change,
 * which calls enter functions until one of them settles. Ready-made steps come in two families:
 * TASK_Seq_ builders append steps counted in frames, and TASK_Step_ builders write steps timed in
 * milliseconds at a given index. TASK_Init has to fill the pool before TASK_Create can hand out a
 * record.
 */
#include "stage/task.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "host/message_box.h"
#include "platform/raster/raster.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/random.h"
#include "stage/battle_view.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/vec.h"

// TASK_Run_All runs a task when its group_mask shares a bit with this mask, so a task created with
// group_mask 0 stays alive but does not run.
uint8_t TaskRunMask = 0xFF;
// Live tasks per category, raised by TASK_Create and lowered by TASK_Delete.
uint16_t TaskCounts[TASK_CATEGORY_COUNT];

namespace {

// The index is the task number. Records are allocated once and reused, so a pointer kept after a
// deletion still points at a record, but possibly at another task: check live.
TaskRecord* TASK_DATA[TASK_MAX];
// List ends as task numbers, -1 for an empty list. The live list is in creation order. The free
// list is taken from at the head and given back to at the tail, which puts off the reuse of a
// number for as long as possible.
int32_t gLiveHead = -1, gLiveTail = -1, gFreeHead = -1, gFreeTail = -1;

bool RowIndexOk(int32_t row) {
  return row >= 0 && row < TASK_ROWS;
}
bool StepIndexOk(int32_t step) {
  return step >= 0 && step < TASK_STEPS;
}

TaskExec* Row(TaskRecord* task, int32_t row) {
  if (!task || !RowIndexOk(row)) return nullptr;
  return task->rows[row];
}

// An unset step gets a function that does nothing rather than null, because a null per_frame marks
// the end of a row.
void ResetStep(TaskStep* step) {
  *step = TaskStep{};
  step->per_frame = TASK_Func_Nop;
}

// The sprite instance that the sprite steps act on, or null.
SpriteInstance* StepSprite(TaskRecord* task) {
  if (!task || !task->sprite) return nullptr;
  return SPR_Get(task->sprite->instance);
}

// Moves the row on to the step after its current one.
int32_t GoOn(TaskRecord* task, int32_t row) {
  // The row must exist, as exec is not checked; the callers are step functions of that very row.
  // Going on from the last step makes TASK_Func_Change return TASK_KILL.
  TaskExec* exec = Row(task, row);
  return TASK_Func_Change(task, row, exec->current + 1);
}

// A category outside the table is passed over: such a task lives and runs but is not counted.
void CountAdd(int8_t category, int32_t delta) {
  if (category >= 0 && category < TASK_CATEGORY_COUNT) {
    TaskCounts[category] = static_cast<uint16_t>(TaskCounts[category] + delta);
  }
}

// The technique state belongs to the battle rules, which make and free it.
WazaState* AllocTechniqueState() {
  return BattleViewHooks.state_alloc ? BattleViewHooks.state_alloc() : nullptr;
}
void FreeTechniqueState(WazaState* state) {
  // The hook must still be set when tasks are deleted, which is why ResetStageState releases the
  // tasks before it clears the hooks.
  if (BattleViewHooks.state_free) BattleViewHooks.state_free(state);
}

}  // namespace

TaskRecord* TASK_Get(int32_t tNo) {
  if (tNo < 0 || tNo >= TASK_MAX) return nullptr;
  return TASK_DATA[tNo];
}

int32_t TASK_Live_Head() {
  return gLiveHead;
}

int32_t TASK_Init() {
  // Makes a repeated call start over instead of losing the records of the first one.
  TASK_Release();
  for (int32_t i = 0; i < TASK_MAX; ++i) {
    TASK_DATA[i] = new (std::nothrow) TaskRecord{};
    if (!TASK_DATA[i]) {
      // "メモリ不足です" / "エラー"
      host::ShowMessageBox("\x83\x81\x83\x82\x83\x8a\x95\x73\x91\xab\x82\xc5\x82\xb7",
                           "\x83\x47\x83\x89\x81\x5b");
      // Works on a half-filled table too: no task is live yet, and null entries pass through the
      // loop unharmed.
      TASK_Release();
      return 0;
    }
  }
  // Chains the records in number order, 0 to 1 and so on up to TASK_MAX - 1, so the first task
  // created afterwards gets number 0.
  for (int32_t i = 0; i < TASK_MAX; ++i) {
    TASK_DATA[i]->tNo = static_cast<int16_t>(i);
    TASK_DATA[i]->live_prev = -1;
    TASK_DATA[i]->live_next = -1;
    TASK_DATA[i]->free_next = i + 1 < TASK_MAX ? i + 1 : -1;
  }
  gFreeHead = 0;
  gFreeTail = TASK_MAX - 1;
  gLiveHead = gLiveTail = -1;
  std::memset(TaskCounts, 0, sizeof(TaskCounts));
  // "TASK_DATA に %d Byte のメモリを確保しました"
  DebugTrace(
      "TASK_DATA \x82\xc9 %d Byte \x82\xcc\x83\x81\x83\x82\x83\x8a\x82\xf0\x8a\x6d\x95\xdb"
      "\x82\xb5\x82\xdc\x82\xb5\x82\xbd",
      static_cast<int>(sizeof(TaskRecord) * TASK_MAX));
  return 1;
}

// Live tasks are deleted while the whole table still stands, because destroy callbacks may look up
// other tasks and unlinking touches the neighbours. The head is read afresh on each pass, so a
// callback may delete further tasks.
void TASK_Release() {
  while (gLiveHead >= 0 && TASK_DATA[gLiveHead]) TASK_Delete(TASK_DATA[gLiveHead]);
  for (TaskRecord*& record : TASK_DATA) {
    // Parts are nulled as they are freed, so this finds nothing left on a record that TASK_Delete
    // has stripped.
    if (record) TASK_Free_Parts(record);
    delete record;
    record = nullptr;
  }
  gLiveHead = gLiveTail = gFreeHead = gFreeTail = -1;
  std::memset(TaskCounts, 0, sizeof(TaskCounts));
}

// Returns null when the pool is used up or the data block cannot be allocated. Both checks come
// before the lists are touched, so a failure leaves the pool unchanged. A data_size of zero or
// less leaves data null.
TaskRecord* TASK_Create(int32_t category, int32_t group_mask, int32_t data_size) {
  if (gFreeHead < 0) return nullptr;
  TaskRecord* task = TASK_DATA[gFreeHead];
  void* data = nullptr;
  if (data_size > 0) {
    data = std::calloc(1, static_cast<size_t>(data_size));
    if (!data) return nullptr;
  }
  gFreeHead = task->free_next;
  // The tail has to go with the last free record, since TASK_Delete tells an empty free list by
  // its tail.
  if (gFreeHead < 0) gFreeTail = -1;
  task->free_next = -1;

  // Joins at the live tail, so a new task runs after the older ones of its layer and may still be
  // reached by a walk that is under way.
  task->live_prev = gLiveTail;
  task->live_next = -1;
  if (gLiveTail >= 0) {
    TASK_DATA[gLiveTail]->live_next = task->tNo;
  } else {
    gLiveHead = task->tNo;
  }
  gLiveTail = task->tNo;

  // Rows and parts are not set here: they are already null, either from the fresh record or from
  // TASK_Free_Parts when the last user went.
  task->live = 1;
  task->category = static_cast<int8_t>(category);
  task->group_mask = static_cast<uint8_t>(group_mask);
  task->layer = 4;
  task->stop_rows = 0;
  TASK_Link_Clear(task);
  task->on_destroy = nullptr;
  task->data = data;
  CountAdd(task->category, 1);
  return task;
}

int32_t TASK_Delete(TaskRecord* task) {
  if (!task || !task->live) return -1;
  // Read before the destroy callback runs. It is returned so that a walk over the live list can
  // carry on; -1 means the end of the list, or a task that was not live.
  int32_t next = task->live_next;
  // With 2, 5 and 7 linked and 5 going, live_next of 2 becomes 7 and live_prev of 7 becomes 2. A
  // missing neighbour means the head or tail moves instead.
  if (task->live_prev >= 0) {
    TASK_DATA[task->live_prev]->live_next = task->live_next;
  } else {
    gLiveHead = task->live_next;
  }
  if (task->live_next >= 0) {
    TASK_DATA[task->live_next]->live_prev = task->live_prev;
  } else {
    gLiveTail = task->live_prev;
  }
  task->live_prev = -1;
  // live_next is kept: a step function that deleted its own task may still
  // hand it back as the continuation.
  CountAdd(task->category, -1);
  // Not live while its parts go, so a destroy callback that deletes the
  // task again changes nothing.
  task->live = 0;
  TASK_Free_Parts(task);

  // The record joins the free list after its parts are gone, so a destroy callback that creates a
  // task cannot be handed the one being taken apart.
  task->free_next = -1;
  if (gFreeTail >= 0) {
    TASK_DATA[gFreeTail]->free_next = task->tNo;
  } else {
    gFreeHead = task->tNo;
  }
  gFreeTail = task->tNo;
  return next;
}

// Leaves the record itself and its list links alone. Each pointer is nulled once freed, so a
// second call does nothing.
void TASK_Free_Parts(TaskRecord* task) {
  if (!task) return;
  if (TaskCallback destroy = task->on_destroy) {
    // Cleared before the call so that a nested call cannot run it twice. It runs first because it
    // may still need the rows, the sprite and the data.
    task->on_destroy = nullptr;
    destroy(task);
  }
  // A step that deletes its own task loses its step block here, so it must not touch that block
  // afterwards.
  for (TaskExec*& row : task->rows) {
    delete row;
    row = nullptr;
  }
  if (task->sprite) {
    // The sprite part holds one surface slot and up to two instances, which are given back before
    // the struct with their numbers goes.
    SPR_Surf_Release(&task->sprite->surface_slot);
    SPR_Delete(&task->sprite->instance);
    SPR_Delete(&task->sprite->instance2);
    delete task->sprite;
    task->sprite = nullptr;
  }
  if (task->technique) {
    FreeTechniqueState(task->technique);
    task->technique = nullptr;
  }
  delete task->motion;
  task->motion = nullptr;
  delete task->hit;
  task->hit = nullptr;
  // The block came from calloc, so it goes back through free; null is fine.
  std::free(task->data);
  task->data = nullptr;
}

void TASK_Link_Clear(TaskRecord* task) {
  if (!task) return;
  // Links are borrowed pointers: the tasks they point at are not touched.
  for (TaskRecord*& link : task->links) link = nullptr;
}

void TASK_Exec_Create(TaskRecord* task, int32_t row) {
  if (!task || !RowIndexOk(row)) return;
  // A row in use is kept with its steps, and the call is merely traced.
  if (task->rows[row]) {
    // "Exec使用中(tNo = %d, eNo = %d)"
    DebugTrace("Exec\x8e\x67\x97\x70\x92\x86(tNo = %d, eNo = %d)", task->tNo, row);
    return;
  }
  TaskExec* exec = new TaskExec{};
  exec->state = TASK_ROW_RUN;
  for (TaskStep& step : exec->steps) ResetStep(&step);
  task->rows[row] = exec;
}

TaskExec* TASK_Exec_Get(TaskRecord* task, int32_t row) {
  if (!task || !RowIndexOk(row)) return nullptr;
  // Makes the row on demand, where Row returns null. TASK_Seq_ builders therefore work on a
  // missing row, while TASK_Func_Set and the TASK_Step_ builders do nothing without one.
  if (!task->rows[row]) TASK_Exec_Create(task, row);
  return task->rows[row];
}

int32_t TASK_Func_Set(TaskRecord* task, int32_t row, int32_t step, TaskFunc per_frame,
                      TaskEnterFunc enter) {
  TaskExec* exec = Row(task, row);
  if (!exec || !StepIndexOk(step)) return 0;
  // The kind and parameters of the step stay as they were. A null per_frame makes this an end
  // step; a null enter lets the row settle on it without a call.
  exec->steps[step].per_frame = per_frame;
  exec->steps[step].enter = enter;
  return 1;
}

// Puts the row on a step and returns the continuation for the caller to hand on. A negative enter
// result kills the task, TASK_NEXT moves on to the following step at once, and another value lets
// the row rest. For example, changing to step 3 with a sound at 3 and a wait at 4 plays the sound,
// arms the wait and rests on 4, whose per-frame function runs on the row's next turn.
int32_t TASK_Func_Change(TaskRecord* task, int32_t row, int32_t step) {
  TaskExec* exec = Row(task, row);
  if (!exec) return task ? task->live_next : -1;
  int32_t n = step;
  // A negative step (bad data or a repeat target) is refused like one past
  // the end instead of indexing before the row.
  while (StepIndexOk(n)) {
    exec->current = n;
    TaskStep& s = exec->steps[n];
    // Tested before enter, so the enter function of an end step is not called from here. The row
    // is marked and left, and TASK_Run looks at the state when it next gets to this row.
    if (!s.per_frame) {
      exec->state = TASK_ROW_ENDED;
      return task->live_next;
    }
    if (!s.enter) return task->live_next;
    int32_t result = s.enter(task, row, n);
    if (result < 0) return TASK_KILL;
    if (result != TASK_NEXT) return task->live_next;
    ++n;
  }
  // "ERROR:TASK_Func_Change関数（タスク処理関数を範囲外指定(%d)）"
  DebugTrace(
      "ERROR:TASK_Func_Change\x8a\xd6\x90\x94\x81\x69\x83\x5e\x83\x58\x83\x4e\x8f\x88"
      "\x97\x9d\x8a\xd6\x90\x94\x82\xf0\x94\xcd\x88\xcd\x8a\x4f\x8e\x77\x92\xe8(%d)\x81\x6a",
      n);
  // Reached with a step outside the row, or when a chain of TASK_NEXT results runs past the last
  // step. The whole task goes, not just the row.
  return TASK_KILL;
}

int32_t TASK_Func_Nop(TaskRecord* task, int32_t) {
  return task ? task->live_next : -1;
}

// Runs the rows in rising order; the result of the last row that ran is the continuation. A task
// without rows stays alive and hands on its live_next.
int32_t TASK_Run(TaskRecord* task) {
  int32_t next = task->live_next;
  for (int32_t r = 0; r < TASK_ROWS; ++r) {
    TaskExec* exec = task->rows[r];
    if (!exec) continue;
    if (exec->state == TASK_ROW_RUN) {
      TaskFunc fn = exec->steps[exec->current].per_frame;
      // A running row resting on a step without a per-frame function has
      // nothing left to do: it ends like a row that reached an end step.
      next = fn ? fn(task, r) : TASK_KILL;
    } else if (exec->state == TASK_ROW_BLOCKED) {
      // Holds back the rows after this one for this run. With row 0 running, row 1 blocked and row
      // 2 running, row 0 gets its turn and row 2 does not. A step can set the flag itself for a
      // single run, because it is cleared below.
      task->stop_rows = 1;
    } else if (exec->state < 0) {
      next = TASK_KILL;
    }
    if (next == TASK_KILL) {
      // A step may delete its task and still return TASK_KILL; the kept live_next then leads on,
      // and the task is not deleted a second time.
      if (!task->live) return task->live_next;
      return TASK_Delete(task);
    }
    // The step deleted its own task: nothing of it is left to run.
    if (!task->live) return next;
    if (task->stop_rows) {
      task->stop_rows = 0;
      return next;
    }
  }
  return next;
}

void TASK_Run_All() {
  // The layer is compared anew in each walk, so a task that lowers its own layer while running
  // comes up again in the later walk of the same call.
  for (int32_t layer = TASK_LAYER_TOP; layer >= 0; --layer) {
    int32_t n = gLiveHead;
    while (n >= 0 && n < TASK_MAX) {
      TaskRecord* task = TASK_DATA[n];
      // A continuation naming a task that has gone since ends this layer's
      // walk rather than running a free record.
      if (!task || !task->live) break;
      if (task->layer != layer || (task->group_mask & TaskRunMask) == 0) {
        n = task->live_next;
      } else {
        n = TASK_Run(task);
      }
    }
  }
}

TaskSprite* TASK_Spr_Create(TaskRecord* task) {
  if (!task) return nullptr;
  if (!task->sprite) {
    task->sprite = new TaskSprite{};
    // Zero would read as the first slot or instance, so -1 marks that nothing is held yet.
    task->sprite->surface_slot = -1;
    task->sprite->instance = -1;
    task->sprite->instance2 = -1;
  }
  return task->sprite;
}

TaskMotion* TASK_Motion_Create(TaskRecord* task) {
  if (!task) return nullptr;
  if (!task->motion) task->motion = new TaskMotion{};
  return task->motion;
}

WazaState* TASK_Waza_Create(TaskRecord* task) {
  if (!task) return nullptr;
  if (!task->technique) task->technique = AllocTechniqueState();
  return task->technique;
}

TaskHitArea* TASK_Hit_Create(TaskRecord* task) {
  if (!task) return nullptr;
  if (!task->hit) {
    // By default the area covers the task's surface, on the middle layer, and a zero rect adds no
    // margins.
    task->hit = new TaskHitArea{};
    task->hit->enabled = 1;
    task->hit->layer = 4;
    task->hit->kind = TASK_HIT_SURFACE;
  }
  return task->hit;
}

TaskMotion* TASK_Pos_Init(TaskMotion* motion, int32_t x, int32_t y, int32_t z) {
  if (!motion) return nullptr;
  // The motion keeps each coordinate as 16.16 fixed point and as a whole number, and both must
  // agree at the start. The shift is done unsigned so that negative values are well defined: -3
  // becomes 0xFFFD0000, which is -3 x 65536. Whole values need to fit in 16 signed bits.
  motion->fix_x = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
  motion->fix_y = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
  motion->fix_z = static_cast<int32_t>(static_cast<uint32_t>(z) << 16);
  motion->x = motion->copy_x = x;
  motion->y = motion->copy_y = y;
  motion->z = motion->copy_z = z;
  return motion;
}

namespace {
bool IsTamaEft(const TaskRecord* task) {
  return task->category == TASK_CAT_TAMA || task->category == TASK_CAT_EFFECT ||
         task->category == TASK_CAT_BATGAGE;
}
}  // namespace

void TASK_Del_Tama_Eft() {
  int32_t n = gLiveHead;
  while (n >= 0) {
    TaskRecord* task = TASK_DATA[n];
    // TASK_Delete returns the number that followed the deleted task, so the walk does not depend
    // on the record just freed.
    n = IsTamaEft(task) ? TASK_Delete(task) : task->live_next;
  }
}

int32_t TASK_Count_Tama_Eft() {
  int32_t count = 0;
  for (int32_t n = gLiveHead; n >= 0; n = TASK_DATA[n]->live_next) {
    if (IsTamaEft(TASK_DATA[n])) ++count;
  }
  return count;
}

// ---------------------------------------------------------------------------
// Hit areas

void TASK_Hit_Set(TaskRecord* task, int32_t kind, int32_t layer, const Rect* rect) {
  TaskHitArea* hit = TASK_Hit_Create(task);
  if (!hit) return;
  hit->kind = kind;
  hit->layer = layer;
  hit->enabled = 1;
  // The area starts over as not touched, while hover_state is left, so a hover in progress carries
  // on. A null rect keeps the earlier rectangle.
  hit->area_state = HOVER_NONE;
  if (rect) hit->rect = *rect;
}

void TASK_Hit_Func_Set(TaskRecord* task, int32_t event, int32_t button, TaskCallback fn) {
  // Unlike TASK_Hit_Set, this does not create the hit area, so it has to be called after it. The
  // ranges are those of the funcs table: events 0-1, buttons 0-2.
  if (!task || !task->hit || event < 0 || event > 1 || button < 0 || button > 2) return;
  task->hit->funcs[event][button] = fn;
}

// For TASK_HIT_RECT the stored rectangle is the area itself. For the other two kinds it is a
// margin added edge by edge to the surface or sprite rectangle. A 64 x 32 surface shown by an
// image instance at (100, 50) with anchor 0 and rect {-4, -4, 4, 4} gives {96, 46, 168, 86}. On a
// 0 result, out is not written.
int32_t TASK_Hit_Rect(TaskRecord* task, Rect* out) {
  if (!task || !task->hit || !out) return 0;
  const TaskHitArea& hit = *task->hit;
  if (hit.kind == TASK_HIT_RECT) {
    *out = hit.rect;
    return 1;
  }
  if (hit.kind != TASK_HIT_SURFACE && hit.kind != TASK_HIT_SPRITE) return 0;
  if (!task->sprite) return 0;
  const SpriteInstance* inst = SPR_Get(task->sprite->instance);
  Rect r{};
  if (hit.kind == TASK_HIT_SURFACE) {
    int32_t w = 0, h = 0;
    if (!SPR_Surf_Size(task->sprite->surface_slot, &w, &h)) return 0;
    // Without an image instance the surface area stays at the origin.
    r = Rect{0, 0, w, h};
  } else {
    if (!inst || !SPR_Get_Bounds(task->sprite->instance, &r)) return 0;
    RectOffset(&r, inst->x, inst->y);
  }
  // An image is placed by position plus anchor, and only the size of r is kept. This replaces the
  // offset made above for a sprite area, so the position is not counted twice.
  if (inst && inst->kind == SPR_KIND_IMAGE) {
    int32_t left = inst->x + inst->anchor_x, top = inst->y + inst->anchor_y;
    r = Rect{left, top, left + (r.right - r.left), top + (r.bottom - r.top)};
  }
  out->left = r.left + hit.rect.left;
  out->top = r.top + hit.rect.top;
  out->right = r.right + hit.rect.right;
  out->bottom = r.bottom + hit.rect.bottom;
  return 1;
}

// Tracks two states: area_state says for each area whether the mouse is in its rectangle, and
// hover_state belongs to the one task that wins. A later match replaces an earlier one, so the
// winner comes from the lowest-numbered layer with a hit and, within it, is the latest in the live
// list.
TaskRecord* TASK_Mouse_Hit(int32_t mouse_x, int32_t mouse_y) {
  TaskRecord* previous = nullptr;
  TaskRecord* winner = nullptr;
  for (int32_t layer = TASK_LAYER_TOP; layer >= 0; --layer) {
    for (int32_t n = gLiveHead; n >= 0; n = TASK_DATA[n]->live_next) {
      TaskRecord* task = TASK_DATA[n];
      TaskHitArea* hit = task->hit;
      if (!hit || !hit->enabled || hit->layer != layer) continue;
      // HOVER_LEFT lasts for one call and then falls back to none. A task still entered or staying
      // is noted as the holder from the last call.
      if (hit->hover_state == HOVER_LEFT) {
        hit->hover_state = HOVER_NONE;
      } else if (hit->hover_state >= HOVER_ENTERED) {
        previous = task;
      }
      Rect r;
      if (TASK_Hit_Rect(task, &r) &&
          PointInRect(r.left, r.top, r.right, r.bottom, mouse_x, mouse_y)) {
        hit->area_state = hit->area_state < HOVER_ENTERED ? HOVER_ENTERED : HOVER_STAYING;
        winner = task;
      } else {
        hit->area_state = hit->area_state >= HOVER_ENTERED ? HOVER_LEFT : HOVER_NONE;
      }
    }
  }
  // When the mouse passes from A to B, this call sets A to left and B to entered, and the next one
  // sets A to none and B to staying.
  if (previous && previous != winner) previous->hit->hover_state = HOVER_LEFT;
  if (!winner) return nullptr;
  winner->hit->hover_state =
      winner->hit->hover_state < HOVER_ENTERED ? HOVER_ENTERED : HOVER_STAYING;
  return winner;
}

// ---------------------------------------------------------------------------
// Step builders

namespace {

// The step the builder fills, or null when the row is full.
TaskStep* NewStep(TaskRecord* task, int32_t row) {
  TaskExec* exec = TASK_Exec_Get(task, row);
  if (!exec || !StepIndexOk(exec->count)) return nullptr;
  TaskStep* step = &exec->steps[exec->count];
  // Clears what an earlier use of the step left behind. The count is not raised here;
  // TASK_Seq_Append does that once the builder has filled the step.
  ResetStep(step);
  return step;
}

int32_t EnterNothing(TaskRecord*, int32_t, int32_t) {
  // Zero rests the row on the step, so its per-frame function gets the next turn.
  return 0;
}

TaskStep& CurrentStep(TaskRecord* task, int32_t row) {
  // No checks: for step functions, whose row exists while they run.
  TaskExec* exec = task->rows[row];
  return exec->steps[exec->current];
}

int32_t EnterEnd(TaskRecord*, int32_t, int32_t) {
  return TASK_KILL;
}

// The count is the number of passes through the body, the first included. With 3, remaining goes
// to 2 and jumps, to 1 and jumps, then to 0 and goes on. A negative count loops without end, and 0
// acts like 1. The loop step takes one turn of its own on each pass.
int32_t FrameLoop(TaskRecord* task, int32_t row) {
  auto& b = CurrentStep(task, row).block.loop;
  if (b.count >= 0) --b.remaining;
  if (b.remaining > 0 || b.count < 0) return TASK_Func_Change(task, row, b.target);
  // Armed again so that an outer loop can come back through this one.
  b.remaining = b.count;
  return GoOn(task, row);
}

int32_t EnterWait(TaskRecord* task, int32_t row, int32_t step) {
  auto& b = task->rows[row]->steps[step].block.wait;
  b.remaining = b.frames < 0 ? 0 : b.frames;
  return 0;
}

int32_t FrameWait(TaskRecord* task, int32_t row) {
  auto& b = CurrentStep(task, row).block.wait;
  // A wait of 3 counts 2, 1, 0 and goes on at the third turn. As the count falls before the test,
  // waits of 0 and 1 both take one turn.
  if (--b.remaining <= 0) return GoOn(task, row);
  return task->live_next;
}

int32_t FrameUntil(TaskRecord* task, int32_t row) {
  TaskCallback fn = CurrentStep(task, row).block.until;
  // Goes on once the callback returns nonzero; a null callback counts as met.
  if (!fn || fn(task) != 0) return GoOn(task, row);
  return task->live_next;
}

int32_t EnterMove(TaskRecord* task, int32_t row, int32_t step) {
  auto& b = task->rows[row]->steps[step].block.move;
  SpriteInstance* sp = StepSprite(task);
  // Zero frames (or a negative count) jump onto the target. A first step
  // is entered by the builder, which ignores the result, so the frame
  // function then only confirms the target and goes on.
  if (b.frames <= 0) {
    b.x = b.target_x;
    b.y = b.target_y;
    b.remaining = 0;
    if (sp) {
      sp->x = b.target_x >> 8;
      sp->y = b.target_y >> 8;
    }
    return TASK_NEXT;
  }
  // Positions are kept in 1/256 pixel. The start is read on entry, so a move sets out from
  // wherever the steps before it left the sprite. Without a sprite it starts on the target.
  b.x = sp ? sp->x * 256 : b.target_x;
  b.y = sp ? sp->y * 256 : b.target_y;
  b.remaining = b.frames;
  return 0;
}

int32_t FrameMove(TaskRecord* task, int32_t row) {
  auto& b = CurrentStep(task, row).block.move;
  // Dividing what is left by the frames left takes up the rounding, so the last frame lands
  // exactly. From 0 to 10 pixels in 3 frames, b.x goes 853, 1706, 2560 and the sprite shows 3, 6,
  // 10. The test keeps a jump, with remaining 0, from dividing by zero.
  if (b.remaining > 0) {
    b.x += (b.target_x - b.x) / b.remaining;
    b.y += (b.target_y - b.y) / b.remaining;
  }
  if (SpriteInstance* sp = StepSprite(task)) {
    sp->x = b.x >> 8;
    sp->y = b.y >> 8;
  }
  if (--b.remaining <= 0) return GoOn(task, row);
  return task->live_next;
}

int32_t EnterShake(TaskRecord* task, int32_t row, int32_t step) {
  auto& b = task->rows[row]->steps[step].block.shake;
  SpriteInstance* sp = StepSprite(task);
  // Offsets are added to this base, not to the last position, so the shake cannot drift and can
  // end exactly where it began.
  b.base_x = sp ? sp->x : 0;
  b.base_y = sp ? sp->y : 0;
  b.amplitude = b.start;
  b.remaining = b.frames;
  return 0;
}

int32_t FrameShake(TaskRecord* task, int32_t row) {
  auto& b = CurrentStep(task, row).block.shake;
  SpriteInstance* sp = StepSprite(task);
  // The amplitude is in 1/256 pixel, and its side follows the parity of the frames left. An
  // amplitude of 1024 with change -256 over 4 frames gives -4, +3, -2, +1 and then the base.
  int32_t offset = b.amplitude >> 8;
  if ((b.remaining & 1) == 0) offset = -offset;
  if (sp) {
    if (b.axis == 0) {
      sp->x = b.base_x + offset;
    } else if (b.axis == 1) {
      sp->y = b.base_y + offset;
    } else if (b.axis == 2) {
      // Turns with an odd count jitter on both axes, and those with an even count, where the
      // offset is negated, rest on the base. The test also keeps zero out of the modulo.
      if (offset > 0) {
        sp->x = b.base_x + GameRand() % offset;
        sp->y = b.base_y + GameRand() % offset;
      } else {
        sp->x = b.base_x;
        sp->y = b.base_y;
      }
    }
  }
  b.amplitude += b.change;
  // Stops a shrinking shake at zero; a negative amplitude would make it grow again on the other
  // side.
  if (b.amplitude < 0) b.amplitude = 0;
  if (--b.remaining <= 0) {
    if (sp) {
      sp->x = b.base_x;
      sp->y = b.base_y;
    }
    return GoOn(task, row);
  }
  return task->live_next;
}

int32_t EnterFade(TaskRecord* task, int32_t row, int32_t step) {
  auto& b = task->rows[row]->steps[step].block.fade;
  SpriteInstance* sp = StepSprite(task);
  int32_t level = sp ? sp->level1 : 0;
  // -999 stands for the sprite's level at the moment the step is entered, both here and for the
  // target. The level is kept times 256 so that small changes per frame are not lost.
  b.current = (b.start == -999 ? level : b.start) * 256;
  b.goal = b.target == -999 ? level : b.target;
  if (sp) sp->draw_mode = b.mode;
  // Zero frames (the count is a divisor) set the target level at once.
  if (b.frames <= 0) {
    b.current = b.goal * 256;
    b.remaining = 0;
    if (sp) sp->level1 = static_cast<int16_t>(b.goal);
    return TASK_NEXT;
  }
  b.remaining = b.frames;
  return 0;
}

int32_t FrameFade(TaskRecord* task, int32_t row) {
  auto& b = CurrentStep(task, row).block.fade;
  // Shares out the rest as FrameMove does: from 31 to 0 in 4 frames the sprite gets 23, 15, 7, 0.
  if (b.remaining > 0) b.current += (b.goal * 256 - b.current) / b.remaining;
  if (SpriteInstance* sp = StepSprite(task)) sp->level1 = static_cast<int16_t>(b.current >> 8);
  if (--b.remaining <= 0) return GoOn(task, row);
  return task->live_next;
}

int32_t EnterZoom(TaskRecord* task, int32_t row, int32_t step) {
  auto& b = task->rows[row]->steps[step].block.zoom;
  SpriteInstance* sp = StepSprite(task);
  // A scale of 256 is full size, and is also assumed without a sprite.
  int32_t own_x = sp ? sp->scale_x : 256, own_y = sp ? sp->scale_y : 256;
  b.x = (b.start == -999 ? own_x : b.start) * 256;
  b.y = (b.start == -999 ? own_y : b.start) * 256;
  // Both axes may start from different scales but share this goal, so a zoom ends uniform; -999
  // takes the horizontal scale for both.
  b.goal = b.target == -999 ? own_x : b.target;
  // Zero frames (the count is a divisor) set the target scale at once.
  if (b.frames <= 0) {
    b.x = b.y = b.goal * 256;
    b.remaining = 0;
    if (sp) sp->scale_x = sp->scale_y = static_cast<uint16_t>(b.goal);
    return TASK_NEXT;
  }
  // The start scale shows on entry, one turn before FrameZoom first changes it.
  if (sp) {
    sp->scale_x = static_cast<uint16_t>(b.x >> 8);
    sp->scale_y = static_cast<uint16_t>(b.y >> 8);
  }
  b.remaining = b.frames;
  return 0;
}

int32_t FrameZoom(TaskRecord* task, int32_t row) {
  auto& b = CurrentStep(task, row).block.zoom;
  if (b.remaining > 0) {
    b.x += (b.goal * 256 - b.x) / b.remaining;
    b.y += (b.goal * 256 - b.y) / b.remaining;
  }
  if (SpriteInstance* sp = StepSprite(task)) {
    sp->scale_x = static_cast<uint16_t>(b.x >> 8);
    sp->scale_y = static_cast<uint16_t>(b.y >> 8);
  }
  if (--b.remaining <= 0) return GoOn(task, row);
  return task->live_next;
}

int32_t EnterSe(TaskRecord* task, int32_t row, int32_t step) {
  auto& b = task->rows[row]->steps[step].block.se;
  if (b.mode == 0) {
    SE_Play(b.number, 0);
  } else if (b.mode == 1) {
    SE_Play(b.number, 1);
  } else {
    SE_Stop(b.number, 1);  // drops one loop user
  }
  // The work is done on entry, so a sound step costs the row no turn when reached through
  // TASK_Func_Change.
  return TASK_NEXT;
}

}  // namespace

// Commits the step a builder has just filled. Returns the new number of steps, or -1 when the row
// is full.
int32_t TASK_Seq_Append(TaskRecord* task, int32_t row) {
  TaskExec* exec = TASK_Exec_Get(task, row);
  if (!exec || !StepIndexOk(exec->count)) return -1;
  int32_t index = exec->count;
  bool waits_only = true;
  // A row starts on step 0 without TASK_Func_Change, so nothing else would enter its first step.
  // Steps after leading waits are entered now as well, which puts a fade's draw mode in place
  // while the wait still runs. For wait, fade, move, the first two are entered here and the move
  // when it is reached. Sound steps are left out, as entering one would play it during building.
  for (int32_t i = 0; i < index; ++i) {
    if (exec->steps[i].kind != TASK_STEP_WAIT) waits_only = false;
  }
  TaskStep& step = exec->steps[index];
  if (waits_only && step.kind != TASK_STEP_SE && step.enter) step.enter(task, row, index);
  exec->count = index + 1;
  return exec->count;
}

void TASK_Seq_Reset(TaskRecord* task, int32_t row) {
  if (!task || row >= TASK_ROWS) return;
  for (int32_t r = 0; r < TASK_ROWS; ++r) {
    if (row >= 0 && r != row) continue;
    // A negative row clears the rows that exist and makes none, while a given row is created if
    // missing. The row state is not changed, so a blocked row stays blocked.
    TaskExec* exec = row >= 0 ? TASK_Exec_Get(task, r) : task->rows[r];
    if (!exec) continue;
    for (TaskStep& step : exec->steps) ResetStep(&step);
    exec->count = 0;
    exec->current = 0;
  }
}

int32_t TASK_Seq_End(TaskRecord* task, int32_t row) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  s->kind = TASK_STEP_END;
  // Replaces the do-nothing function from NewStep; null is what TASK_Func_Change takes as the end
  // of the row.
  s->per_frame = nullptr;
  s->enter = EnterEnd;
  return TASK_Seq_Append(task, row);
}

int32_t TASK_Seq_Loop(TaskRecord* task, int32_t row, int32_t count, int32_t target_step) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  s->kind = TASK_STEP_LOOP;
  // The counter is armed here and not on entry: the body leads back into this step on each pass,
  // and arming it there would restart the count for good.
  s->block.loop = {count, count, target_step};
  s->per_frame = FrameLoop;
  s->enter = EnterNothing;
  return TASK_Seq_Append(task, row);
}

int32_t TASK_Seq_Wait(TaskRecord* task, int32_t row, int32_t frames) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  s->kind = TASK_STEP_WAIT;
  s->block.wait = {frames, frames};
  s->per_frame = FrameWait;
  s->enter = EnterWait;
  return TASK_Seq_Append(task, row);
}

int32_t TASK_Seq_Until(TaskRecord* task, int32_t row, TaskCallback fn) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  s->kind = TASK_STEP_UNTIL;
  s->block.until = fn;
  s->per_frame = FrameUntil;
  s->enter = EnterNothing;
  return TASK_Seq_Append(task, row);
}

int32_t TASK_Seq_Move(TaskRecord* task, int32_t row, int32_t x, int32_t y, int32_t frames) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  SpriteInstance* sp = StepSprite(task);
  // Here -999 is settled while building, unlike in fades and zooms. After an earlier move in the
  // same row, it leads back to where the sprite stood when the row was built.
  if (x == -999) x = sp ? sp->x : 0;
  if (y == -999) y = sp ? sp->y : 0;
  s->kind = TASK_STEP_MOVE;
  s->block.move = {0, 0, x * 256, y * 256, frames, frames};
  s->per_frame = FrameMove;
  s->enter = EnterMove;
  return TASK_Seq_Append(task, row);
}

int32_t TASK_Seq_Shake(TaskRecord* task, int32_t row, int32_t axis, int32_t amplitude,
                       int32_t change, int32_t frames) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  s->kind = TASK_STEP_SHAKE;
  s->block.shake = {axis, amplitude, amplitude, change, 0, 0, frames, frames};
  s->per_frame = FrameShake;
  s->enter = EnterShake;
  return TASK_Seq_Append(task, row);
}

int32_t TASK_Seq_Fade(TaskRecord* task, int32_t row, int32_t draw_mode, int32_t start,
                      int32_t target, int32_t frames) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  s->kind = TASK_STEP_FADE;
  s->block.fade = {draw_mode, 0, start, target, 0, frames, frames};
  s->per_frame = FrameFade;
  s->enter = EnterFade;
  return TASK_Seq_Append(task, row);
}

int32_t TASK_Seq_Zoom(TaskRecord* task, int32_t row, int32_t start, int32_t target,
                      int32_t frames) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  s->kind = TASK_STEP_ZOOM;
  s->block.zoom = {0, 0, start, target, 0, frames, frames};
  s->per_frame = FrameZoom;
  s->enter = EnterZoom;
  return TASK_Seq_Append(task, row);
}

int32_t TASK_Seq_Se(TaskRecord* task, int32_t row, int32_t se, int32_t mode) {
  TaskStep* s = NewStep(task, row);
  if (!s) return -1;
  s->kind = TASK_STEP_SE;
  s->block.se = {se, mode};
  // Must not be null, or TASK_Func_Change would end the row without playing the sound.
  s->per_frame = TASK_Func_Nop;
  s->enter = EnterSe;
  return TASK_Seq_Append(task, row);
}

// ---------------------------------------------------------------------------
// Timed steps

namespace {

// Timed steps share the p array: p[0] and p[1] hold the start and end values, p[2] a direction,
// p[3] the draw mode, p[4] the duration in milliseconds, and p[5] to p[7] the running timer. A
// follow step uses p[0] as a link number and p[1], p[2] as an offset; a shake keeps its base y in
// p[0] and its amplitude in p[1].
IntervalTimer StepTimer(const TaskStep& s) {
  return IntervalTimer{s.p[5], static_cast<uint32_t>(s.p[6]), static_cast<uint32_t>(s.p[7])};
}

void StoreTimer(TaskStep* s, const IntervalTimer& t) {
  s->p[5] = t.active;
  s->p[6] = static_cast<int32_t>(t.duration_ms);
  s->p[7] = static_cast<int32_t>(t.start_ms);
}

// r x elapsed / duration, clamped to r.
int32_t Progress(const TaskStep& s, int32_t r) {
  // Works on a copy, so nothing the call does to the timer reaches the step.
  IntervalTimer t = StepTimer(s);
  return GetTimerProgress(&t, r, 1);
}

// The timed step at (row, step), or null when either is out of range or the
// row is missing.
TaskStep* TimedStep(TaskRecord* task, int32_t row, int32_t step) {
  TaskExec* exec = Row(task, row);
  if (!exec || !StepIndexOk(step)) return nullptr;
  return &exec->steps[step];
}

void SetRest(TaskRecord* task, int32_t row, int32_t step) {
  // Past the last step there is nothing to write, and a row that goes on from there ends in
  // TASK_KILL.
  if (TaskStep* s = TimedStep(task, row, step)) {
    s->per_frame = TASK_Func_Nop;
    s->enter = nullptr;
  }
}

int32_t EnterModeHalf(TaskRecord* task, int32_t, int32_t) {
  if (SpriteInstance* sp = StepSprite(task)) sp->draw_mode = DM_HALF;
  return TASK_NEXT;
}

int32_t EnterModePlain(TaskRecord* task, int32_t, int32_t) {
  if (SpriteInstance* sp = StepSprite(task)) sp->draw_mode = 0;
  return TASK_NEXT;
}

// The sprite's level as a fade start: draw mode 0 counts as fully shown.
int32_t CurrentAlphaLevel(TaskRecord* task) {
  SpriteInstance* sp = StepSprite(task);
  if (!sp) return 0;
  // 31 and 15 are the levels at which TASK_Step_Fade swaps to plain and half mode, so a fade can
  // start from the mode an earlier one left.
  if (sp->draw_mode == 0) return 31;
  if (sp->draw_mode == DM_HALF) return 15;
  return sp->level1;
}

}  // namespace

// Enter function of the timed steps. Start values go to the sprite at once, so it does not show an
// old level or scale until the first tick.
int32_t TASK_Step_Start(TaskRecord* task, int32_t row, int32_t step) {
  TaskStep* s = TimedStep(task, row, step);
  if (!s) return 0;
  SpriteInstance* sp = StepSprite(task);
  if (s->kind == TASK_TIMED_LEVEL_UP || s->kind == TASK_TIMED_LEVEL_DOWN) {
    if (sp) {
      sp->draw_mode = s->p[3];
      sp->level1 = static_cast<int16_t>(s->p[0]);
    }
    // A negative duration passes the step at once, with the start level standing and no timer
    // started.
    if (s->p[4] < 0) return TASK_NEXT;
  } else if (s->kind == TASK_TIMED_ZOOM) {
    if (sp) sp->scale_x = sp->scale_y = static_cast<uint16_t>(s->p[0]);
  }
  IntervalTimer t{};
  // Started on entry, so the time counts from when the row gets here, not from when the step was
  // built.
  StartIntervalTimer(&t, static_cast<uint32_t>(s->p[4]));
  StoreTimer(s, t);
  return 0;
}

int32_t TASK_Step_Tick(TaskRecord* task, int32_t row) {
  TaskStep& s = CurrentStep(task, row);
  bool needs_sprite = s.kind == TASK_TIMED_LEVEL_UP || s.kind == TASK_TIMED_LEVEL_DOWN ||
                      s.kind == TASK_TIMED_SHAKE || s.kind == TASK_TIMED_ZOOM;
  // A missing sprite part kills the task. A missing instance merely skips the writes below, and
  // the time runs on.
  if (needs_sprite && !task->sprite) return TASK_KILL;
  SpriteInstance* sp = StepSprite(task);
  switch (s.kind) {
    case TASK_TIMED_LEVEL_UP: {
      // From 0 to 31 over 1000 ms, 500 ms gives 15. Progress is clamped to the range, so the end
      // level is hit exactly and closes the step.
      int32_t level = s.p[0] + Progress(s, s.p[1] - s.p[0]);
      if (sp) sp->level1 = static_cast<int16_t>(level);
      if (level >= s.p[1]) return GoOn(task, row);
      break;
    }
    case TASK_TIMED_LEVEL_DOWN: {
      // Subtracts the progress so that the range passed in stays positive.
      int32_t level = s.p[0] - Progress(s, s.p[0] - s.p[1]);
      if (sp) sp->level1 = static_cast<int16_t>(level);
      if (level <= s.p[1]) return GoOn(task, row);
      break;
    }
    case TASK_TIMED_FOLLOW: {
      TaskRecord* other = s.p[0] >= 0 && s.p[0] < TASK_LINKS ? task->links[s.p[0]] : nullptr;
      SpriteInstance* target = StepSprite(other);
      // Following has no duration: it lasts until the link number is out of range, the link is
      // empty or the linked task has no sprite instance.
      if (!target) return GoOn(task, row);
      if (sp) {
        sp->x = target->x + s.p[1];
        sp->y = target->y + s.p[2];
      }
      break;
    }
    case TASK_TIMED_WAIT:
      // With a range of 1 the whole-number progress stays 0 until the full duration has passed.
      if (Progress(s, 1) != 0) return GoOn(task, row);
      break;
    case TASK_TIMED_VECTORS:
      // This step has no end of its own; the row stays here until something else changes its step
      // or deletes the task.
      VEC_Update(task, VEC_ALL_SLOTS);
      VEC_Combine(task);
      VEC_Move(task);
      break;
    case TASK_TIMED_SHAKE: {
      // The distance falls from the amplitude to 0 while the side flips on each tick. With
      // amplitude 8 around y 100, a quarter of the time gives 106 or 94. At 0 the sprite is back
      // on its base.
      int32_t d = s.p[1] - Progress(s, s.p[1]);
      if (sp) sp->y = s.p[0] + s.p[2] * d;
      s.p[2] = -s.p[2];
      if (d == 0) return GoOn(task, row);
      break;
    }
    case TASK_TIMED_ZOOM: {
      int32_t span = s.p[1] - s.p[0];
      // The span is passed as a positive number and p[2] gives the direction: from 256 to 128,
      // half the time gives 256 - 64 = 192. The clamped progress makes the equality test below
      // hold at the end.
      int32_t scale = s.p[0] + s.p[2] * Progress(s, span < 0 ? -span : span);
      if (sp) sp->scale_x = sp->scale_y = static_cast<uint16_t>(scale);
      if (scale == s.p[1]) return GoOn(task, row);
      break;
    }
    default:
      break;
  }
  return task->live_next;
}

int32_t TASK_Step_Wait(TaskRecord* task, int32_t row, int32_t step, int32_t ms) {
  TaskStep* s = TimedStep(task, row, step);
  if (!s) return 0;
  s->kind = TASK_TIMED_WAIT;
  s->p[4] = ms;
  // Like the other TASK_Step_ builders, this does not enter the step. TASK_Func_Change has to
  // bring the row here for the timer to start.
  s->per_frame = TASK_Step_Tick;
  s->enter = TASK_Step_Start;
  // The index for the next step; a step that could not be set gives 0.
  return step + 1;
}

int32_t TASK_Step_Set(TaskRecord* task, int32_t row, int32_t step, int32_t kind, int32_t draw_mode,
                      int32_t from, int32_t to, int32_t ms) {
  TaskStep* s = TimedStep(task, row, step);
  if (!s) return 0;
  s->kind = kind;
  s->p[3] = draw_mode;
  s->p[4] = ms;
  // A negative value keeps what the step already holds, since 0 is a valid level.
  if (from >= 0) s->p[0] = from;
  if (to >= 0) s->p[1] = to;
  s->per_frame = TASK_Step_Tick;
  s->enter = TASK_Step_Start;
  return 1;
}

int32_t TASK_Step_Zoom_Set(TaskRecord* task, int32_t row, int32_t step, int32_t from, int32_t to,
                           int32_t ms) {
  TaskStep* s = TimedStep(task, row, step);
  if (!s) return 0;
  s->kind = TASK_TIMED_ZOOM;
  s->p[0] = from;
  s->p[1] = to;
  s->p[2] = from < to ? 1 : -1;
  s->p[4] = ms;
  s->per_frame = TASK_Step_Tick;
  s->enter = TASK_Step_Start;
  return 1;
}

int32_t TASK_Step_Shake_Set(TaskRecord* task, int32_t row, int32_t step, int32_t amplitude,
                            int32_t ms) {
  TaskStep* s = TimedStep(task, row, step);
  if (!s) return 0;
  SpriteInstance* sp = StepSprite(task);
  s->kind = TASK_TIMED_SHAKE;
  // The base is taken while building, so the sprite should already stand where it is to shake; the
  // step pulls it back to this height.
  s->p[0] = sp ? sp->y : 0;
  s->p[1] = amplitude;
  // The first swing goes up or down at random.
  s->p[2] = (GameRand() & 1) ? 1 : -1;
  s->p[4] = ms;
  s->per_frame = TASK_Step_Tick;
  s->enter = TASK_Step_Start;
  return 1;
}

int32_t TASK_Step_Vector(TaskRecord* task, int32_t row, int32_t step) {
  TaskStep* s = TimedStep(task, row, step);
  if (!s) return 0;
  s->kind = TASK_TIMED_VECTORS;
  // No duration is set. The timer still starts on entry, but the vector case in TASK_Step_Tick
  // does not read it.
  s->p[0] = s->p[1] = s->p[2] = 0;
  s->per_frame = TASK_Step_Tick;
  s->enter = TASK_Step_Start;
  return 1;
}

// Returns the index of the rest step it wrote. Passing that index to the next builder writes over
// the rest step and so chains the two. When nothing is set, the given step comes back unchanged.
int32_t TASK_Step_Fade(TaskRecord* task, int32_t row, int32_t step, int32_t from, int32_t to,
                       int32_t ms) {
  if (!TimedStep(task, row, step)) return step;
  if (from < 0) from = CurrentAlphaLevel(task);
  if (to < 0) to = CurrentAlphaLevel(task);
  if (from == to) {
    // "フェード処理のここってマズいのでは？"
    NoticeBox(
        "\x83\x74\x83\x46\x81\x5b\x83\x68\x8f\x88\x97\x9d\x82\xcc\x82\xb1\x82\xb1\x82\xc1"
        "\x82\xc4\x83\x7d\x83\x59\x82\xa2\x82\xcc\x82\xc5\x82\xcd\x81\x48");
    return step;
  }
  TASK_Step_Set(task, row, step, from < to ? TASK_TIMED_LEVEL_UP : TASK_TIMED_LEVEL_DOWN, DM_ALPHA,
                from, to, ms);
  // Half and full level have draw modes of their own, so one more step swaps to them when the fade
  // is done. A fade from 0 to 31 at step 2 puts the fade in 2, the swap to draw mode 0 in 3 and
  // the rest in 4, and returns 4. Without room for the swap, the row keeps DM_ALPHA.
  if ((to == 15 || to == 31) && StepIndexOk(step + 1)) {
    TASK_Func_Set(task, row, step + 1, TASK_Func_Nop, to == 15 ? EnterModeHalf : EnterModePlain);
    SetRest(task, row, step + 2);
    return step + 2;
  }
  SetRest(task, row, step + 1);
  return step + 1;
}

int32_t TASK_Step_Fade_Add(TaskRecord* task, int32_t row, int32_t step, int32_t from, int32_t to,
                           int32_t ms) {
  if (!TimedStep(task, row, step)) return step;
  SpriteInstance* sp = StepSprite(task);
  if (from < 0) from = sp ? sp->level1 : 0;
  if (to < 0) to = sp ? sp->level1 : 0;
  // Equal levels need no step, so the chain goes on from the same index.
  if (from == to) return step;
  TASK_Step_Set(task, row, step, from < to ? TASK_TIMED_LEVEL_UP : TASK_TIMED_LEVEL_DOWN,
                DM_ADD_LEVEL, from, to, ms);
  SetRest(task, row, step + 1);
  return step + 1;
}

int32_t TASK_Step_Zoom(TaskRecord* task, int32_t row, int32_t step, int32_t from, int32_t to,
                       int32_t ms) {
  if (!TimedStep(task, row, step)) return step;
  SpriteInstance* sp = StepSprite(task);
  // A negative scale stands for the sprite's horizontal one, read while building. Equal scales
  // still make a step, which ends at its first tick.
  if (from < 0) from = sp ? sp->scale_x : 256;
  if (to < 0) to = sp ? sp->scale_x : 256;
  TASK_Step_Zoom_Set(task, row, step, from, to, ms);
  SetRest(task, row, step + 1);
  return step + 1;
}

int32_t TASK_Step_Shake(TaskRecord* task, int32_t row, int32_t step, int32_t amplitude,
                        int32_t ms) {
  if (!TimedStep(task, row, step)) return step;
  TASK_Step_Shake_Set(task, row, step, amplitude, ms);
  // Holds the row after the shake, as in the other chained builders, until another step is written
  // over it.
  SetRest(task, row, step + 1);
  return step + 1;
}
