/*
 * Feeds scheduled enemies into a running fight. sECNT_Start creates one task whose data is a table
 * of entries, sECNT_SetEnm fills free entries, and sECNT_Task goes through the table and turns due
 * entries into mecha. When no opponent is left standing, sECNT_Enemy_Down moves the frame counter
 * to the earliest waiting entry. The start has to come first, since entries are refused without a
 * spawner. The waiting count must match the entries in the waiting state: it gates the task, the
 * repeat and the jump.
 */
#include "battle/secnt.h"

#include <algorithm>

#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/map.h"
#include "stage/task.h"

TaskRecord* EncountTask = nullptr;

namespace {

constexpr int32_t kSpawnPoints = MAP_SPAWN_COUNT;
static_assert(kSpawnPoints == 16);

// Destroy hook of the spawner task. The comparison keeps a late call for an old task from clearing
// the pointer to a newer one.
int32_t Destroyed(TaskRecord* task) {
  if (EncountTask == task) EncountTask = nullptr;
  return 0;
}

int32_t AliveTeamOne() {
  int32_t alive = 0;
  for (int32_t s = 1; s < MEKA_SLOT_COUNT; ++s) {
    const MekaActor* a = MEKA_Live_Actor(s);
    if (a && a->team == 1) ++alive;
  }
  return alive;
}

// The first point, in a shuffled order, that is used and lies outside the
// player's view widened by a pixel; false when none does.
bool PickSpawnPoint(int32_t* x, int32_t* y) {
  // The shuffle redraws a taken number, so the count of draws varies; it is
  // part of the replayed random sequence.
  int32_t order[kSpawnPoints];
  bool taken[kSpawnPoints] = {};
  for (int32_t& o : order) {
    int32_t r = 0;
    // Draws of 5, 5, 2 give an order that starts 5, 2 and use up three random numbers. The whole
    // order is drawn even when no point then qualifies.
    do {
      r = GameRand() % kSpawnPoints;
    } while (taken[r]);
    taken[r] = true;
    o = r;
  }
  const TaskRecord* player = MekaSlots[0];
  const CameraState* view =
      player && player->technique ? CAM_State(player->technique->camera) : nullptr;
  for (int32_t n : order) {
    const MapSpawnPoint& p = BattleMap.spawn_points[n];
    if (p.x <= 0) continue;
    if (view && PointInRect(view->view_left - 1, view->view_top - 1,
                            view->view_left + view->zoomed_width + 1,
                            view->view_top + view->zoomed_height + 1, p.x, p.y)) {
      continue;
    }
    *x = p.x;
    *y = p.y;
    return true;
  }
  return false;
}

void ApplyBars(MekaActor* a, int32_t bars) {
  if (bars >= 0) {
    a->bars = a->max_bars = static_cast<int16_t>(std::min(bars, 127));
  } else if (bars < -1) {
    // With a maximum of 5, bars of -3 give 5 - (3 - 1) = 3. Bars of -1 reach neither branch and
    // keep the model's values.
    const int32_t lowered = std::max(a->max_bars - (-bars - 1), 0);
    a->bars = a->max_bars = static_cast<int16_t>(lowered);
  }
}

// Runs when the last waiting entry of a repeating spawner has appeared. Each entry returned to
// waiting is added to the waiting count and to its team's count again, as sECNT_SetEnm did the
// first time.
void Rearm(EncountData* d) {
  d->frame_counter = 0;
  for (EncountEntry& e : d->entries) {
    if (e.state != ENCOUNT_SPAWNED) continue;
    e.state = ENCOUNT_WAITING;
    ++d->waiting;
    ++BattleScript.team_counts[e.team & 3];
  }
}

bool Spawn(EncountData* d, EncountEntry* e) {
  int32_t slot = 1;
  while (slot < MEKA_SLOT_COUNT && MekaSlots[slot]) ++slot;
  if (slot >= MEKA_SLOT_COUNT) return false;
  // With no point to use the entry waits for a later frame.
  int32_t x = 0, y = 0;
  if (!PickSpawnPoint(&x, &y)) return false;
  TaskRecord* m = MEKA_Create(e->team, slot, e->type, e->level, 4, x, y, e->z, 0, 5);
  MekaActor* a = MEKA_Actor(m);
  if (!a) return false;
  ApplyBars(a, e->bars);
  m->technique->targets[0].object = m;
  m->technique->targets[1].object = m;
  HUD_BatWnd_Create(m);
  Battle_Enemy_Identify(m);
  TASK_Func_Change(m, 1, 4);
  e->state = ENCOUNT_SPAWNED;
  // Lowered before the repeat test below, which has to see 0 when this was the last waiting entry.
  --d->waiting;
  if (BattleKind == BKIND_HELL) BatVoice_Play(m, 7, -1);
  if (EnemyRecord* r = EnemyRecordAt(PlayerProgressBlock(0), e->type)) ++r->battles;
  if (d->repeat == 1 && d->waiting <= 0) Rearm(d);
  return true;
}

}  // namespace

EncountData* sECNT_Data() {
  return EncountTask ? static_cast<EncountData*>(EncountTask->data) : nullptr;
}

int32_t sECNT_Start(int32_t repeat) {
  // A second start replaces the running spawner instead of leaving two.
  sECNT_Delete();
  TaskRecord* task = TASK_Create(TASK_CAT_ENCOUNT, TASK_GROUP_BATTLE, sizeof(EncountData));
  if (!task) return 0;
  auto* d = static_cast<EncountData*>(task->data);
  *d = EncountData{};
  d->repeat = repeat;
  TASK_Exec_Create(task, 0);
  TASK_Func_Set(task, 0, 0, sECNT_Task, nullptr);
  TASK_Func_Change(task, 0, 0);
  task->on_destroy = Destroyed;
  EncountTask = task;
  return 0;
}

int32_t sECNT_Delete() {
  if (EncountTask) TASK_Delete(EncountTask);
  EncountTask = nullptr;
  return 0;
}

int32_t sECNT_Time_Reset() {
  if (EncountData* d = sECNT_Data()) d->frame_counter = 0;
  return 0;
}

int32_t sECNT_SetEnm(int32_t time, int32_t most_alive, int32_t team, int32_t type, int32_t z,
                     int32_t level, int32_t bars) {
  EncountData* d = sECNT_Data();
  // Teams index the team counts and types the models: the script's values
  // are checked like a save file's.
  const bool ok = team >= 0 && team <= 3 && type >= 0 && type < MEKA_TYPE_COUNT;
  auto free_entry = d ? std::find_if(std::begin(d->entries), std::end(d->entries),
                                     [](const EncountEntry& e) { return e.state == ENCOUNT_FREE; })
                      : nullptr;
  // The missing spawner is tested first, because the last test reads its table.
  if (!d || !ok || free_entry == std::end(d->entries)) {
    DebugTrace("(Error!!)  sECNT_SetEnm");
    return 0;
  }
  *free_entry = EncountEntry{};
  free_entry->state = ENCOUNT_WAITING;
  free_entry->time = time;
  free_entry->most_alive = most_alive;
  free_entry->team = team;
  free_entry->type = type;
  free_entry->z = z;
  free_entry->level = level;
  free_entry->bars = bars;
  ++d->waiting;
  ++BattleScript.team_counts[team];
  return 0;
}

int32_t sECNT_Task(TaskRecord* task, int32_t) {
  auto* d = static_cast<EncountData*>(task->data);
  if (BattleKind != BKIND_STORY && BattleKind != BKIND_HELL) return task->live_next;
  if (!MEKA_Live_Actor(0)) return task->live_next;
  if (CAM_Get_Stop_State() != 0) return task->live_next;
  if (d->waiting <= 0) return task->live_next;
  int32_t alive = AliveTeamOne();
  for (EncountEntry& e : d->entries) {
    if (e.state != ENCOUNT_WAITING || alive >= e.most_alive || d->frame_counter < e.time) {
      continue;
    }
    // A failed spawn leaves before the counter moves, so the schedule stands still until a slot
    // and a point are free.
    if (!Spawn(d, &e)) return task->live_next;
    // Counted at once, so that entries due in the same frame keep to the limit: with one alive and
    // most_alive 2, the first appears and the second waits.
    ++alive;
  }
  ++d->frame_counter;
  return task->live_next;
}

int32_t sECNT_Enemy_Down() {
  EncountData* d = sECNT_Data();
  const MekaActor* player = MEKA_Live_Actor(0);
  if (!d || !player || player->bars < 0 || d->waiting <= 0) return 0;
  for (int32_t s = 1; s < MEKA_SLOT_COUNT; ++s) {
    const MekaActor* a = MEKA_Live_Actor(s);
    if (a && a->team != player->team && a->bars >= 0) return 0;
  }
  int32_t first = INT32_MAX;
  for (const EncountEntry& e : d->entries) {
    if (e.state == ENCOUNT_WAITING) first = std::min(first, e.time);
  }
  // The counter is set, not only raised. With entries waiting at 600 and 900 and the counter at
  // 200 it becomes 600, and the second entry still comes 300 counted frames after the first.
  d->frame_counter = first;
  return 1;
}
