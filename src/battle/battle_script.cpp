/*
 * Runs the battle side of the story script: world set-up and teardown, the fight's clock and
 * events, the waits that park the script, and the battle snapshot. Battle_Begin prepares the
 * stage, Battle_Start turns it into a fight, and Battle_Stop hands control back to the script.
 * During a fight Battle_Clock counts frames, and a raised event starts the countdown that ends it.
 * A wait is stored in BattleScript and tested by Battle_Wait_Poll until it is met. Battle_Save
 * fills LiveSnapshot, which is encoded, decoded and put back by Battle_Load.
 */
#include "battle/battle_script.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "battle/hit.h"
#include "battle/hud.h"
#include "battle/meka_control.h"
#include "battle/mscr.h"
#include "battle/progress.h"
#include "battle/secnt.h"
#include "battle/snapshot_layout.h"
#include "battle/tama.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/draw.h"
#include "stage/effect.h"
#include "stage/map.h"
#include "stage/map_obj.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

uint8_t BattleKind = BKIND_STORY;
uint8_t BattleStaged = 0;
int8_t SuperWazaCount = 0;
int8_t BattleEndCount = 0;
int32_t BattleFrameCount = 0;
int32_t BattleTotalFrames = 0;
BattleScriptHookTable BattleScriptHooks{};

namespace {

// The state Battle_Reset leaves: no event armed or fired, no weapon listed.
BattleScriptState ResetState() {
  BattleScriptState s{};
  // -999 marks a free weapon cell. Neither 0 nor -1 could, as Sanitize accepts ids from -3 up.
  for (MekaLoadEntry& row : s.load_table) std::fill_n(row.weapons, MEKA_LOAD_WEAPONS, -999);
  for (BattleEvent& e : s.events) {
    e.kind = -1;
    e.value = -1;
    e.value2 = -1;
  }
  s.fired_slot = -1;
  return s;
}

}  // namespace

// Filled at start-up, because plain zeroes would make fired_slot 0, which reads as "event 0 has
// fired" and stops every later event check.
BattleScriptState BattleScript = ResetState();

namespace {

// The script's WaitKind values the battle parks it with.
enum : int32_t { PARK_HOLD = 0, PARK_RUN = 1, PARK_SUSPEND = 16 };
enum : int32_t { MODE_PREPARE = 3, MODE_ADVENTURE = 4, MODE_BATTLE = 5, MODE_SKILL_UP = 6 };
constexpr int32_t kSoundEffects = 182;

BattleSnapshot LiveSnapshot{};

// Without the hook nothing is parked, but the wait itself is still recorded and polled.
void Park(int32_t kind) {
  if (BattleScriptHooks.set_wait_kind) BattleScriptHooks.set_wait_kind(kind);
}

MekaActor* PlayerActor() {
  return MEKA_Live_Actor(0);
}

TaskRecord* LiveMeka(int32_t slot) {
  return MEKA_Live_Actor(slot) ? MekaSlots[slot] : nullptr;
}

EnemyRecord* EnemyOf(int32_t type) {
  return EnemyRecordAt(PlayerProgressBlock(0), type);
}

int32_t SlotOfTask(const TaskRecord* task) {
  if (!task) return -1;
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    if (MekaSlots[s] == task) return s;
  }
  return -1;
}

int32_t SlotOfTaskNumber(int32_t tNo) {
  if (tNo < 0) return -1;
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    if (MekaSlots[s] && MekaSlots[s]->tNo == tNo) return s;
  }
  return -1;
}

// The player test of the slot events: -1 when the player's mecha is gone
// or knocked out.
bool PlayerDown() {
  const MekaActor* p = PlayerActor();
  // A mecha with 0 bars still lives on its remainder; only a count below 0 is a knock-out.
  return !p || p->bars < 0;
}

int32_t EventCountdown(int32_t kind) {
  // Battle_Clock counts this down. A destroyed mecha leaves 15 counted frames before the fight
  // ends; the other events end it at the next countdown step.
  return kind == BEVENT_DESTROY ? 15 : 1;
}

// --- Wait handlers; each gives 1 when the wait is met.

int32_t WaitMovesMet() {
  return BattleScript.running_queues <= 0 ? 1 : 0;
}

// An empty slot or a missing object meets its wait, so that a mecha
// destroyed while the script waits on it does not hang the story.
int32_t WaitLandMet() {
  TaskRecord* m = LiveMeka(BattleScript.wait_arg1);
  if (!m || !m->motion) return 1;
  // Height 0 is the ground, so a mecha that never left it meets the wait at the first poll.
  return m->motion->z <= 0 ? 1 : 0;
}

int32_t WaitWazaMet() {
  TaskRecord* m = LiveMeka(BattleScript.wait_arg1);
  if (!m || !m->technique) return 1;
  return m->technique->technique ? 0 : 1;
}

int32_t WaitAniObjMet() {
  TaskRecord* o = Map_AniObj_Get(BattleScript.wait_arg1);
  const TaskExec* row = o ? TASK_Exec_Get(o, 0) : nullptr;
  if (!row) return 1;
  // Step 0 of the object's row 0 counts as finished, and so does an object or row that does not
  // exist.
  return row->current == 0 ? 1 : 0;
}

int32_t WaitZoomMet() {
  const CameraState* c = CAM_State(CAM_Get(0));
  if (!c) return 1;
  const int32_t s = c->scale_x, d = c->zoom_speed_x, t = BattleScript.wait_arg2;
  // Argument 1 is the direction and argument 2 the target scale. The wait goes on only while the
  // scale is short of the target and the speed has the sign belonging to that direction, negative
  // for a growing scale. A zoom that has stopped early therefore meets the wait instead of hanging
  // the script.
  if (BattleScript.wait_arg1 == 1) return s < t && d < 0 ? 0 : 1;
  if (BattleScript.wait_arg1 == 0) return s > t && d > 0 ? 0 : 1;
  return 1;
}

int32_t WaitCameraMet() {
  TaskRecord* camera = CAM_Get(0);
  const CameraState* c = CAM_State(camera);
  if (!c) return 1;
  int32_t tx = 0, ty = 0;
  CAM_Get_Target(camera, &tx, &ty);
  if (c->centre_x != tx) return 0;
  // A shake that decays comes to rest by itself, so here the exact height can be waited for.
  if (c->shake_decay != 0) return c->centre_y == ty ? 1 : 0;
  // An endless shake never settles on the target: near enough is met.
  if (ty < c->centre_y - c->shake_amplitude || ty > c->centre_y + c->shake_amplitude) return 0;
  // The wait may have been met a few units off the target, so the camera is put exactly on it
  // before the script goes on.
  CAM_Warp(camera, tx, ty);
  return 1;
}

// Two countdowns run one after the other in the wait arguments. With 2 and 3, the third poll
// creates the opening display and the sixth meets the wait. If the first argument starts below 0,
// the display is never created and only the second countdown runs.
int32_t WaitOpenMet() {
  if (BattleScript.wait_arg1 >= 0) {
    --BattleScript.wait_arg1;
    if (BattleScript.wait_arg1 >= 0) return 0;
    HUD_OpenCombat_Create(30);
  }
  --BattleScript.wait_arg2;
  return BattleScript.wait_arg2 < 0 ? 1 : 0;
}

// There is room for one wait only: a new one replaces the old. The script is parked at once, and
// Battle_Wait_Poll lets it go again.
int32_t SetWait(int32_t kind, int32_t arg1, int32_t arg2) {
  BattleScript.wait_kind = static_cast<int8_t>(kind);
  BattleScript.wait_arg1 = arg1;
  BattleScript.wait_arg2 = arg2;
  Battle_Script_Hold();
  return 0;
}

// --- Snapshot

void SaveMeka(int32_t slot, SnapshotMeka* out) {
  TaskRecord* m = MekaSlots[slot];
  const MekaActor* a = MEKA_Actor(m);
  // Leaving here keeps present at 0, so the slot is loaded as an empty one.
  if (!a || !m->technique || !m->motion) return;
  const WazaState* w = m->technique;
  out->present = 1;
  out->x = m->motion->x;
  out->y = m->motion->y;
  out->z = m->motion->z;
  out->team = a->team;
  out->kind = a->kind;
  out->type = w->mecha_type;
  out->level = a->level;
  out->target = -1;
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    // The target is saved as a slot number, since a task pointer means nothing after a load. It
    // stays -1 when the target is not in another slot.
    if (s != slot && MekaSlots[s] && MekaSlots[s] == w->targets[WAZA_TARGET_MOVE].object) {
      out->target = s;
      break;
    }
  }
  out->remainder = a->bar_remainder;
  out->bars = a->bars;
  out->pending_restore = a->pending_restore;
  out->unknown = a->unknown_identity;
  if (const SpriteInstance* sp = m->sprite ? SPR_Get(m->sprite->instance) : nullptr) {
    out->facing = sp->frame_offset;
    out->visible = sp->visible;
    out->sequence = sp->sequence;
    out->step = static_cast<int16_t>(sp->step);
  }
  // Layer 0 is the only motion layer saved; whatever the other layers hold is not carried over.
  if (const MoveVector* v = m->motion->layers[0]) {
    for (int32_t c = 0; c < 4; ++c) {
      const MoveComponent& from = v->comp[c];
      out->motion[c] = SnapshotMotion{from.mode,   {0, 0, 0}, from.start,  from.target,
                                      from.offset, from.step, from.current};
    }
  }
}

const SpritePart* FirstPart(TaskRecord* task) {
  const SpriteInstance* sp = task && task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
  if (!sp || sp->set >= SPRITE_SET_COUNT) return nullptr;
  SpriteSet& set = SpriteSets[sp->set];
  if (sp->frame >= set.frames.size() || set.frames[sp->frame].parts.empty()) return nullptr;
  // This points into the shared sprite set, not into a copy. A change made through it shows on
  // every sprite using the frame, and the pointer lasts only as long as the parts vector is left
  // alone.
  return &set.frames[sp->frame].parts[0];
}

void SaveMap(SnapshotMapPart* out) {
  TaskRecord* camera = CAM_Get(0);
  const CameraState* c = CAM_State(camera);
  if (!BattleMap.loaded || !c) return;
  std::memcpy(out->name, BattleMap.name, std::min(sizeof out->name, sizeof BattleMap.name));
  // The copy can fill the whole field without a terminator, so the last byte is forced to 0.
  out->name[SNAPSHOT_MAP_NAME - 1] = 0;
  out->area = BattleMap.area_index;
  // The block copies below rely on these fields lying together: follow_mode to shake_decay spans
  // 20 four-byte words, scale_x to target_scale_y spans 10. A field added in between stops the
  // build here instead of shifting the saved words.
  static_assert(offsetof(CameraState, shake_decay) - offsetof(CameraState, follow_mode) == 19 * 4);
  static_assert(offsetof(CameraState, target_scale_y) - offsetof(CameraState, scale_x) == 9 * 4);
  std::memcpy(out->follow_words, &c->follow_mode, sizeof out->follow_words);
  std::memcpy(out->zoom_words, &c->scale_x, sizeof out->zoom_words);
  out->followed[0] = out->followed[1] = -1;
  // The camera holds task numbers, which are valid for this session only, so they are saved as
  // mecha slots.
  if (c->follow_mode == CAM_FOLLOW_ONE) {
    out->followed[0] = SlotOfTaskNumber(c->task1);
  } else if (c->follow_mode == CAM_FOLLOW_TWO) {
    out->followed[0] = SlotOfTaskNumber(c->task1);
    out->followed[1] = SlotOfTaskNumber(c->task2);
  }
  out->attached = SlotOfTask(camera->links[0]);
  for (int32_t n = 0; n < SNAPSHOT_ANIOBJS; ++n) {
    TaskRecord* o = Map_AniObj_Get(n);
    const MapObject* d = Map_Obj_Data(o);
    const TaskExec* row = o ? TASK_Exec_Get(o, 0) : nullptr;
    if (!d || !row) continue;
    SnapshotAniObj& s = out->objects[n];
    s.step = row->current;
    s.x = d->x;
    s.y = d->y;
    if (o->motion) s.z = o->motion->z;
    if (const SpritePart* p = FirstPart(o)) {
      s.part.image = p->image;
      s.part.dst[0] = p->dst.left, s.part.dst[1] = p->dst.top;
      s.part.dst[2] = p->dst.right, s.part.dst[3] = p->dst.bottom;
      s.part.src[0] = p->src.left, s.part.src[1] = p->src.top;
      s.part.src[2] = p->src.right, s.part.src[3] = p->src.bottom;
      s.part.flags = p->flags;
    }
    s.gimmick[0] = d->speed;
    s.gimmick[1] = d->distance;
    s.gimmick[2] = d->spare;
  }
}

bool InRange(int32_t v, int32_t lo, int32_t hi) {
  return v >= lo && v <= hi;
}

// A save file is outside input: every index a snapshot carries is checked
// here, on a copy, before anything of the running game changes. Records
// that do not fit are dropped (an empty mecha slot, a free spawner entry,
// a stopped camera), the rest is kept.
void Sanitize(BattleSnapshot* s) {
  BattleScriptState& st = s->script;
  if (!InRange(st.wait_kind, BWAIT_NONE, BWAIT_WAZA)) st.wait_kind = BWAIT_NONE;
  if (!InRange(st.fired_slot, -1, BATTLE_EVENTS - 1)) st.fired_slot = -1;
  // The move queues are not saved, so nothing would lower a saved count.
  st.running_queues = 0;
  for (MekaLoadEntry& row : st.load_table) {
    if (row.loaded != 1) {
      row.loaded = 0;
      continue;
    }
    for (int32_t& id : row.weapons) {
      if (id != -999 && !InRange(id, -3, 32767)) id = -999;
    }
  }
  for (SnapshotMeka& m : s->meka) {
    if (!m.present) continue;
    // One field out of range drops the whole mecha, because a partly corrected one would still be
    // created with values that do not belong together.
    const bool ok = InRange(m.type, 0, MEKA_TYPE_COUNT - 1) && InRange(m.team, 0, 3) &&
                    InRange(m.kind, 0, 4) && InRange(m.level, 0, 127) &&
                    InRange(m.target, -1, MEKA_SLOT_COUNT - 1) && InRange(m.facing, 0, 7) &&
                    InRange(m.remainder, 0, MEKA_BAR_HP) && InRange(m.bars, -1, 127) &&
                    m.pending_restore >= 0 && InRange(m.sequence, 0, ANIM_SEQUENCE_COUNT - 1) &&
                    m.step >= 0;
    if (!ok) m = SnapshotMeka{};
    // A bad motion mode costs only its own component; the mecha stays.
    for (SnapshotMotion& c : m.motion) {
      if (c.mode > VEC_MODE_FREE) c = SnapshotMotion{};
    }
  }
  SnapshotMapPart& map = s->map;
  map.name[SNAPSHOT_MAP_NAME - 1] = 0;
  if (!InRange(map.attached, -1, MEKA_SLOT_COUNT - 1)) map.attached = -1;
  for (int32_t& f : map.followed) {
    if (!InRange(f, -1, MEKA_SLOT_COUNT - 1)) f = -1;
  }
  // Word 0 is follow_mode, the first field SaveMap copies into the block.
  if (!InRange(map.follow_words[0], CAM_FOLLOW_FIXED, CAM_FOLLOW_TWO)) {
    map.follow_words[0] = CAM_FOLLOW_FIXED;
  }
  EncountData& e = s->spawner;
  if (e.waiting >= 0) {
    // The count is made again from the entries that survive. Keeping the saved number after
    // dropping an entry would leave the spawner waiting for a mecha that is not there. A count
    // below 0 means no spawner was saved and skips all of this.
    e.waiting = 0;
    for (EncountEntry& entry : e.entries) {
      const bool ok = entry.state <= ENCOUNT_SPAWNED && InRange(entry.team, 0, 3) &&
                      InRange(entry.type, 0, MEKA_TYPE_COUNT - 1);
      if (!ok) entry = EncountEntry{};
      if (entry.state == ENCOUNT_WAITING) ++e.waiting;
    }
    e.repeat = e.repeat == 1 ? 1 : 0;
  }
}

// Works in three passes that depend on each other: the models and weapons first, then the mecha
// made from them, then the targets.
void LoadMeka(const BattleSnapshot& saved) {
  PlayerProgress* p = PlayerProgressBlock(0);
  for (int32_t r = 192; r < WAZA_PROGRESS_RECORDS; ++r) {
    if (WazaProgress* w = WazaProgressAt(p, r)) {
      w->level = 0;
      w->exp = 0;
    }
  }
  for (int32_t type = 0; type < MEKA_STORY_TYPES; ++type) {
    // Read from the saved copy, as Battle_Load has already emptied the live table.
    const MekaLoadEntry& row = saved.script.load_table[type];
    if (!row.loaded) continue;
    mSCR_Meka_Load(type, -4, row.voice_selector);
    for (int32_t id : row.weapons) {
      if (id != -999) mSCR_Wpn_Load(type, id);
    }
  }
  for (int32_t slot = 0; slot < MEKA_SLOT_COUNT; ++slot) {
    const SnapshotMeka& m = saved.meka[slot];
    if (!m.present) continue;
    mSCR_Chr_Set(m.team, slot, m.type, m.level, m.kind, m.x, m.y, m.z);
    TaskRecord* task = MekaSlots[slot];
    MekaActor* a = MEKA_Actor(task);
    if (!a) continue;
    a->level = static_cast<int8_t>(m.level);
    a->bar_remainder = static_cast<int16_t>(m.remainder);
    // Capped by the new actor's own maximum: 5 saved bars on a mecha with max_bars 3 become 3.
    a->bars = static_cast<int16_t>(std::min(m.bars, int32_t{a->max_bars}));
    a->pending_restore = m.pending_restore;
    a->unknown_identity = m.unknown ? 1 : 0;
    if (MoveVector* v = task->motion ? task->motion->layers[0] : nullptr) {
      for (int32_t c = 0; c < 4; ++c) {
        const SnapshotMotion& from = m.motion[c];
        v->comp[c] =
            MoveComponent{from.mode, from.start, from.target, from.offset, from.step, from.current};
      }
      // The components were written directly, so the combined motion has to be worked out again
      // from them.
      VEC_Combine(task);
    }
    MEKA_Anim_Set(1, task, m.sequence, 1, 1);
    if (SpriteInstance* sp = task->sprite ? SPR_Get(task->sprite->instance) : nullptr) {
      sp->frame_offset = static_cast<uint8_t>(m.facing);
      sp->visible = m.visible ? 1 : 0;
      // The saved step is used only if the animation call really selected the saved sequence and
      // the step lies inside it. Otherwise the sprite keeps the step that call gave it, rather
      // than indexing past the sequence.
      if (sp->sequence == m.sequence &&
          static_cast<size_t>(m.step) < SpriteSets[sp->set].sequences[sp->sequence].size()) {
        sp->step = static_cast<uint16_t>(m.step);
      }
    }
  }
  // A second pass, since a mecha may target a higher slot that was still empty while the first
  // pass ran.
  for (int32_t slot = 0; slot < MEKA_SLOT_COUNT; ++slot) {
    if (saved.meka[slot].present && MekaSlots[slot]) {
      mSCR_Chr_Target_Set(slot, saved.meka[slot].target);
    }
  }
}

// The saved part goes back into the shared sprite set only when it names
// one of the set's images and ordered rectangles.
void RestorePart(TaskRecord* o, const SnapshotPart& saved) {
  const SpriteSet* set = nullptr;
  if (const SpriteInstance* sp = o->sprite ? SPR_Get(o->sprite->instance) : nullptr) {
    if (sp->set < SPRITE_SET_COUNT) set = &SpriteSets[sp->set];
  }
  // FirstPart only returns a const view. The part itself lives in the writable SpriteSets, so
  // casting the const away is legal.
  SpritePart* part = const_cast<SpritePart*>(FirstPart(o));
  if (!set || !part || saved.image >= set->image_count) return;
  if (saved.dst[0] > saved.dst[2] || saved.dst[1] > saved.dst[3] || saved.src[0] > saved.src[2] ||
      saved.src[1] > saved.src[3] || saved.src[0] < 0 || saved.src[1] < 0) {
    return;
  }
  part->image = saved.image;
  part->dst = Rect{saved.dst[0], saved.dst[1], saved.dst[2], saved.dst[3]};
  part->src = Rect{saved.src[0], saved.src[1], saved.src[2], saved.src[3]};
  part->flags = saved.flags;
}

void LoadMap(const SnapshotMapPart& saved) {
  // An empty name means no map was loaded when the snapshot was taken; the current map and camera
  // are then left alone.
  if (!saved.name[0]) return;
  Map_Set(saved.name, saved.area);
  TaskRecord* camera = CAM_Get(0);
  CameraState* c = CAM_State(camera);
  if (!c) return;
  std::memcpy(&c->scale_x, saved.zoom_words, sizeof saved.zoom_words);
  // Both axes take the x values, so a snapshot with differing scales cannot stretch the picture.
  c->scale_y = c->scale_x;
  c->zoom_speed_y = c->zoom_speed_x;
  c->return_speed_y = c->return_speed_x;
  c->target_scale_y = c->target_scale_x;
  // A scale of 256 is full size: a view 640 wide at scale 128 gives a zoomed width of 320.
  c->zoomed_width = c->view_width * c->scale_x / 256;
  c->zoomed_height = c->view_height * c->scale_x / 256;
  std::memcpy(&c->follow_mode, saved.follow_words, sizeof saved.follow_words);
  // Task numbers of another session mean nothing here.
  c->task1 = c->task2 = -1;
  if (saved.followed[0] >= 0) {
    const int32_t mode = c->follow_mode;
    Map_Scroll_Search(saved.followed[0], saved.followed[1], -999);
    // The saved mode wins over whatever the search left in follow_mode.
    c->follow_mode = mode;
  }
  // Following needs a task. When the search found none, the camera is fixed rather than left
  // following task -1.
  if ((c->follow_mode == CAM_FOLLOW_ONE || c->follow_mode == CAM_FOLLOW_TWO) && c->task1 < 0) {
    c->follow_mode = CAM_FOLLOW_FIXED;
  }
  if (saved.attached >= 0) mSCR_Chr_Camera_Set(saved.attached);
  Map_Scroll_Set(c->centre_x, c->centre_y);
  for (int32_t n = 0; n < SNAPSHOT_ANIOBJS; ++n) {
    TaskRecord* o = Map_AniObj_Get(n);
    MapObject* d = Map_Obj_Data(o);
    if (!d) continue;
    const SnapshotAniObj& s = saved.objects[n];
    // The step is checked where it is used; one outside the row leaves the object at the step it
    // has.
    if (InRange(s.step, 0, TASK_STEPS - 1)) TASK_Func_Change(o, 0, s.step);
    // The position is held by the map object, its motion and its sprite. All three are set
    // together so that they agree.
    d->x = s.x;
    d->y = s.y;
    if (o->motion) TASK_Pos_Init(o->motion, s.x, s.y, s.z);
    if (SpriteInstance* sp = o->sprite ? SPR_Get(o->sprite->instance) : nullptr) {
      sp->x = s.x;
      sp->y = s.y;
      sp->z = s.z;
    }
    RestorePart(o, s.part);
    d->speed = s.gimmick[0];
    d->distance = s.gimmick[1];
    d->spare = s.gimmick[2];
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle

void Battle_Kind_Set(int32_t kind) {
  BattleKind = static_cast<uint8_t>(kind);
  // Only the four kinds listed are unstaged; every other value, BKIND_SCRIPT among them, sets the
  // flag.
  BattleStaged =
      kind == BKIND_STORY || kind == BKIND_WAVE || kind == BKIND_REPLAY || kind == BKIND_HELL ? 0
                                                                                              : 1;
}

int32_t Battle_Kind_Is_Script() {
  return BattleKind == BKIND_SCRIPT ? 1 : 0;
}

void Battle_World_Init() {
  TAMA_Load(0);
  HIT_Pass_Create();
}

void Battle_World_Release() {
  TAMA_Release();
  HIT_Pass_Delete();
}

// BattleTotalFrames is left out on purpose of the per-fight values: it runs on across fights until
// Battle_Time_Reset.
void Battle_Stat_Reset() {
  SuperWazaCount = 0;
  BattleEndCount = 0;
  BattleFrameCount = 0;
  for (int32_t b = 0; b < 2; ++b) {
    if (PlayerProgress* p = PlayerProgressBlock(b)) PlayerProgressFightStart(p);
  }
}

void Battle_Fight_Init() {
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    if (TaskRecord* camera = CAM_Get(i)) CAM_Set_Speed(camera, 16, 32, 2);
  }
  Battle_Stat_Reset();
  HUD_Init(1, 0, 1, 1);
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    if (TaskRecord* camera = CAM_Get(i)) CAM_Set_Shake_Decay(camera, 1024);
  }
}

void Battle_Fight_Release() {
  Map_Zoom_Set(256, 256, 0, 0);
  if (TaskRecord* camera = CAM_Get(0)) CAM_Shake_Stop(camera);
  HUD_Release();
  TASK_Del_Tama_Eft();
  EFT_Emit_Stop(-1);
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    if (TaskRecord* m = LiveMeka(s)) {
      MEKA_Reset(m, 0);
      TASK_Func_Change(m, 3, 1);
    }
  }
  // The clock stands still while this is above 0, so a super technique cut off by the end of the
  // fight must not leave it raised for the next one.
  SuperWazaCount = 0;
}

void Battle_Reset() {
  // This has to end in the same state as ResetState: free weapon cells at -999 and every event at
  // -1. A new default added to one belongs in the other too.
  BattleScript = BattleScriptState{};
  for (MekaLoadEntry& row : BattleScript.load_table)
    std::fill_n(row.weapons, MEKA_LOAD_WEAPONS, -999);
  for (ChrMovQueue& q : ChrMovQueues) q = ChrMovQueue{};
  ScrCamera = nullptr;
  Battle_Event_Clear();
}

int32_t Battle_Begin() {
  DRAW_Scene_Set(1);
  Battle_World_Init();
  Battle_Kind_Set(BKIND_SCRIPT);
  // Battle_Load looks at this flag to decide whether the world has to be set up again.
  BattleScript.active = 1;
  return 0;
}

// Takes things down from the users to what they use: shots and effects, then the spawner, the
// mecha, their loaded data, the map and at last the world. Deleting the spawner before the mecha
// keeps it from refilling the slots being emptied.
void Battle_End() {
  TASK_Del_Tama_Eft();
  EFT_Emit_Stop(-1);
  sECNT_Delete();
  mSCR_Chr_Del(-1);
  mSCR_Meka_Del_All();
  Map_Del();
  Battle_World_Release();
  Battle_Reset();
  BattleScript.active = 0;
}

int32_t Battle_Set_Active(int32_t flag) {
  if (flag) {
    // Only the group's run bit changes. The battle tasks stay in existence and can go on when the
    // bit is set again.
    TaskRunMask = static_cast<uint8_t>(TaskRunMask | TASK_GROUP_BATTLE);
  } else {
    TaskRunMask = static_cast<uint8_t>(TaskRunMask & ~TASK_GROUP_BATTLE);
  }
  return 0;
}

namespace {
// The loadout each mecha of the player's brings into the fight, slot by slot
// (the ids the loadout names, before their levels are added).
void TraceLoadouts() {
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    const MekaActor* a = MEKA_Live_Actor(s);
    if (!a || !a->progress) continue;
    const int16_t* id = CurrentLoadout(a->progress)->slots;
    static_assert(WAZA_LOADOUT_SLOTS == 13);
    // "装備技［メカNo.%2d］%d %d ..."
    DebugTrace(
        "\x91\x95\x94\xf5\x8bZ\x81m\x83\x81\x83JNo.%2d\x81n%d %d %d %d %d %d %d %d %d %d %d %d %d",
        s, id[0], id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11],
        id[12]);
  }
}
}  // namespace

int32_t Battle_Start() {
  mSCR_Chr_Camera_Set(0);
  Map_Scroll_Search(0, -1, 80);
  mSCR_Chr_Ctrl_On();
  Battle_Fight_Init();
  Battle_Script_Suspend();
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    const MekaActor* a = MEKA_Live_Actor(s);
    if (!a || a->team == 0) continue;
    // Counted per mecha, not per type: two enemies of one type add 2 to its record. Team 0 is not
    // counted.
    if (EnemyRecord* e = EnemyOf(MekaSlots[s]->technique->mecha_type)) ++e->battles;
  }
  // The story kind switches the fight on for the rest of the code: Battle_Event_Check answers 0 in
  // any other kind, and BatVoice_Play stays silent in the script kind.
  Battle_Kind_Set(BKIND_STORY);
  TraceLoadouts();
  CurMainMode = MODE_BATTLE;
  return 0;
}

// Undoes Battle_Start. The fight is cleared away before the script is resumed, so the script goes
// on with a stage free of shots, effects and running zooms.
void Battle_Stop() {
  mSCR_Chr_Ctrl_Off();
  for (int32_t n = 0; n < kSoundEffects; ++n) SE_Stop(n, 2);
  Battle_Fight_Release();
  Battle_Script_Resume();
  Battle_Kind_Set(BKIND_SCRIPT);
  CurMainMode = MODE_ADVENTURE;
}

void Battle_Script_Hold() {
  Park(PARK_HOLD);
}
void Battle_Script_Suspend() {
  Park(PARK_SUSPEND);
}
void Battle_Script_Resume() {
  Park(PARK_RUN);
}

int32_t Battle_Goto_Prepare() {
  Battle_Script_Suspend();
  SetMainMode(MODE_PREPARE);
  return 0;
}

int32_t Battle_Goto_SkillUp() {
  Battle_Script_Hold();
  SetMainMode(MODE_SKILL_UP);
  return 0;
}

int32_t Battle_Goto_Wave(int32_t start_kind) {
  Battle_Script_Suspend();
  // The start kind is handed over before the mode change is asked for, so it is already in place
  // when the new mode begins.
  if (BattleScriptHooks.wave_start_kind) BattleScriptHooks.wave_start_kind(start_kind);
  SetMainMode(7);
  return 0;
}

// ---------------------------------------------------------------------------
// Values

int32_t Battle_Get_Difficulty() {
  const int32_t d = BattleScriptHooks.difficulty ? BattleScriptHooks.difficulty() : 0;
  // A missing hook and a negative setting both count as difficulty 0.
  return std::max(d, 0);
}

int32_t Battle_Enemy_Reveal(int32_t type) {
  // Types come from the script: one outside the records changes nothing.
  if (EnemyRecord* e = EnemyOf(type)) {
    e->identified = 1;
    e->pilot_known = 1;
  }
  return 0;
}

void Battle_Enemy_Identify(TaskRecord* mecha) {
  const MekaActor* a = MEKA_Actor(mecha);
  // A mecha shown as unknown must not give its type away, so its record stays unidentified.
  if (!a || a->unknown_identity || !mecha->technique) return;
  if (EnemyRecord* e = EnemyOf(mecha->technique->mecha_type)) e->identified = 1;
}

int32_t Battle_Time_Reset() {
  BattleTotalFrames = 0;
  return 0;
}

int32_t Battle_Get_Time(int32_t flag) {
  return flag ? BattleTotalFrames : BattleFrameCount;
}

int32_t Battle_Get_Kills() {
  return PlayerProgressKills(PlayerProgressBlock(0));
}

int32_t Battle_Item_Develop(int32_t item) {
  // The message counts from 30, so item 28 is reported as -2.
  if (item < 30) {
    // "アイテム番号変だよ : %d"
    NoticeBox(
        "\x83"
        "A\x83"
        "C\x83"
        "e\x83\x80\x94\xd4\x8d\x86\x95\xcf\x82\xbe\x82\xe6 : %lld",
        static_cast<long long>(item) - 30);
    return 0;
  }
  // The record lies past the 300 for items of 137 and above: nothing then.
  if (int64_t{item} + 163 >= WAZA_PROGRESS_RECORDS) return 0;
  // Item 30 goes to record 193 and item 136 to record 299, the last one.
  SetWazaStatus(PlayerProgressBlock(0), item + 163, WAZA_ST_OWNED);
  return 0;
}

// With the flag, this is what is left of a budget of 9000 frames over all fights. Without it, the
// first time event decides: a limit of 1800 after 1500 frames leaves 300. Neither goes below 0, so
// -999 can only mean that no time event is set.
int32_t Battle_Rest_Time(int32_t flag) {
  if (flag) return std::max(9000 - BattleTotalFrames, 0);
  for (const BattleEvent& e : BattleScript.events) {
    if (e.kind == BEVENT_TIME) return std::max(e.value - BattleFrameCount, 0);
  }
  return -999;
}

int32_t Battle_Super_Count() {
  return int32_t{SuperWazaCount};
}

// ---------------------------------------------------------------------------
// Effects

int32_t Battle_Eft_Create(int32_t effect, int32_t x, int32_t y, int32_t z) {
  EFT_Create(nullptr, effect, x, y, z);
  return 0;
}
int32_t Battle_Eft_Emit_Start(int32_t slot, int32_t effect, int32_t count, int32_t interval) {
  EFT_Emit_Start(slot, effect, count, interval);
  return 0;
}
int32_t Battle_Eft_Emit_Stop(int32_t slot) {
  EFT_Emit_Stop(slot);
  return 0;
}
int32_t Battle_Eft_Emit_Pos(int32_t slot, int32_t x, int32_t y, int32_t z) {
  EFT_Emit_Pos(slot, x, y, z);
  return 0;
}
int32_t Battle_Eft_Emit_Attach(int32_t slot, int32_t meka) {
  EFT_Emit_Attach(slot, meka);
  return 0;
}
int32_t Battle_Eft_Emit_Spread(int32_t slot, int32_t spread) {
  EFT_Emit_Spread(slot, spread);
  return 0;
}

// ---------------------------------------------------------------------------
// Events

int32_t Battle_Event_Clear() {
  for (BattleEvent& e : BattleScript.events) {
    e.armed = 0;
    e.kind = -1;
    e.value = -1;
    e.value2 = -1;
  }
  BattleScript.fired_slot = -1;
  return 0;
}

int32_t Battle_Event_Set(int32_t slot, int32_t kind, int32_t value, int32_t value2) {
  if (slot < 0 || slot >= BATTLE_EVENTS) {
    // "スクリプトのイベント設定数が最大を超えました"
    DebugTrace(
        "\x83X\x83N\x83\x8a\x83v\x83g\x82\xcc\x83"
        "C\x83x\x83\x93\x83g\x90\xdd\x92\xe8\x90\x94"
        "\x82\xaa\x8d\xc5\x91\xe5\x82\xf0\x92\xb4\x82\xa6\x82\xdc\x82\xb5\x82\xbd");
    return 0;
  }
  // Setting an event does not take back one that has fired: checks stay blocked until
  // Battle_Event_Clear puts fired_slot back to -1.
  BattleEvent& e = BattleScript.events[slot];
  e.armed = 1;
  e.kind = static_cast<int8_t>(kind);
  e.value = value;
  e.value2 = value2;
  return 0;
}

int32_t Battle_Event_Get() {
  return BattleScript.fired_slot;
}

void Battle_Event_Raise(int32_t slot, int32_t frames) {
  BattleScript.fired_slot = static_cast<int8_t>(slot);
  // The count is kept in 8 bits, so frames must not exceed 127; Battle_Clock lowers it.
  BattleEndCount = static_cast<int8_t>(frames);
}

// Gives 1 when an event of this kind holds, 0 when none does or no story fight is on, and -1 when
// an event has already fired or the player is down. Slots are tried in order, so the lowest one
// that holds wins. With raise 0 the question changes nothing. The argument is the frame count for
// a time event and the mecha's slot for the slot events.
int32_t Battle_Event_Check(int32_t kind, int32_t argument, int32_t raise) {
  if (BattleKind != BKIND_STORY) return 0;
  if (BattleScript.fired_slot >= 0) return -1;
  for (int32_t slot = 0; slot < BATTLE_EVENTS; ++slot) {
    const BattleEvent& e = BattleScript.events[slot];
    if (e.kind != kind) continue;
    bool holds = false;
    if (kind == BEVENT_TIME) {
      if (PlayerDown()) return -1;
      holds = argument >= e.value;
    } else if (kind >= BEVENT_HP && kind <= BEVENT_DESTROY) {
      // Slot 0 is the player's own. Without this exception, an event on his destruction would be
      // refused by the very knock-out that causes it.
      if (argument != 0 && PlayerDown()) return -1;
      const MekaActor* a = MEKA_Live_Actor(argument);
      holds = a && e.value == argument;
      if (holds && kind == BEVENT_HP) {
        // The limit is a percentage of all bars, max_bars + 1 of them. With max_bars 3 and value2
        // 50 it is two full bars, so the event holds once the bars left and the remainder together
        // come to two bars or less.
        holds = (a->max_bars + 1) * e.value2 * MEKA_BAR_HP / 100 >=
                a->bar_remainder + a->bars * MEKA_BAR_HP;
      }
    }
    if (holds) {
      if (raise) Battle_Event_Raise(slot, EventCountdown(kind));
      return 1;
    }
  }
  return 0;
}

int32_t MEKA_Target_In_Sight(TaskRecord* mecha) {
  WazaState* w = mecha ? mecha->technique : nullptr;
  if (!w || !mecha->motion) return 0;
  // Below 0 means not tested yet. The result is kept as 0 or 1, so the map is searched once, and
  // movement has no effect on the answer until line_of_sight is made negative again.
  if (w->line_of_sight < 0) {
    const WazaTarget& t = w->targets[WAZA_TARGET_MOVE];
    w->line_of_sight = Map_Line_Check(mecha->motion->x, mecha->motion->y, t.x, t.y, 0) ? 1 : 0;
  }
  return w->line_of_sight == 1 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Waits

int32_t Battle_Wait_Moves() {
  return SetWait(BWAIT_MOVES, 0, 0);
}
int32_t Battle_Wait_Moves_Done() {
  return WaitMovesMet();
}
int32_t Battle_Wait_Land(int32_t meka) {
  return SetWait(BWAIT_LAND, meka, 0);
}
int32_t Battle_Wait_Zoom(int32_t zoom) {
  // A larger zoom is a smaller scale, at half the rate: zoom 512 gives 128, 256 gives 256 and 128
  // gives 320.
  const int32_t target = 256 - ((zoom - 256) >> 1);
  const CameraState* c = CAM_State(CAM_Get(0));
  const int32_t current = c ? c->scale_x : 256;
  // The direction is fixed now from the current scale, because WaitZoomMet can no longer tell from
  // which side the zoom began.
  return SetWait(BWAIT_ZOOM, target >= current ? 1 : 0, target);
}
int32_t Battle_Wait_Camera() {
  return SetWait(BWAIT_CAMERA, 0, 0);
}
int32_t Battle_Wait_Anime(int32_t object) {
  return SetWait(BWAIT_ANIOBJ, object, 0);
}
int32_t Battle_Wait_Open(int32_t before, int32_t after) {
  return SetWait(BWAIT_OPEN, before, after);
}
int32_t Battle_Wait_Waza(int32_t meka) {
  return SetWait(BWAIT_WAZA, meka, 0);
}

void Battle_Wait_Poll() {
  int32_t met = 0;
  switch (BattleScript.wait_kind) {
    case BWAIT_MOVES:
      met = WaitMovesMet();
      break;
    case BWAIT_LAND:
      met = WaitLandMet();
      break;
    case BWAIT_ZOOM:
      met = WaitZoomMet();
      break;
    case BWAIT_CAMERA:
      met = WaitCameraMet();
      break;
    case BWAIT_ANIOBJ:
      met = WaitAniObjMet();
      break;
    case BWAIT_OPEN:
      met = WaitOpenMet();
      break;
    case BWAIT_WAZA:
      met = WaitWazaMet();
      break;
    default:
      // No wait is pending, so the script is not resumed; it may be parked for another reason,
      // such as a fight.
      return;
  }
  if (met == 1) {
    Battle_Script_Resume();
    // Cleared so that later polls do not resume the script again.
    BattleScript.wait_kind = BWAIT_NONE;
  }
}

// ---------------------------------------------------------------------------
// Clock

int32_t Battle_Clock() {
  if (SuperWazaCount > 0) return 0;
  ++BattleFrameCount;
  ++BattleTotalFrames;
  Battle_Event_Check(BEVENT_TIME, BattleFrameCount, 1);
  if (BattleEndCount <= 0) return 0;
  if (--BattleEndCount > 0) return 0;
  const MekaActor* player = PlayerActor();
  // With the player's mecha gone there is no team to wait for, so the fight ends at once.
  if (!MekaSlots[0] || !player) return 1;
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    const MekaActor* a = MEKA_Live_Actor(s);
    if (a && a->team == player->team && a->pending_restore > 0) {
      // The end waits until the restore has been poured into the bar.
      BattleEndCount = 1;
      return 0;
    }
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Snapshot

void Battle_Save() {
  // Starts from a blank record, so a slot or map that is absent now keeps nothing from an earlier
  // save.
  LiveSnapshot = BattleSnapshot{};
  LiveSnapshot.total_frames = BattleTotalFrames;
  LiveSnapshot.script = BattleScript;
  for (int32_t s = 0; s < MEKA_SLOT_COUNT; ++s) {
    if (MekaSlots[s]) SaveMeka(s, &LiveSnapshot.meka[s]);
  }
  SaveMap(&LiveSnapshot.map);
  if (const EncountData* d = sECNT_Data()) {
    LiveSnapshot.spawner = *d;
  } else {
    // 0 would mean a spawner with nobody left waiting, so -1 stands for having none.
    LiveSnapshot.spawner.waiting = -1;
  }
  EFT_Emit_Save(LiveSnapshot.emitters);
}

void Battle_Load() {
  const auto copy = std::make_unique<BattleSnapshot>(LiveSnapshot);
  BattleSnapshot& saved = *copy;
  Sanitize(&saved);
  BattleScript = saved.script;
  BattleTotalFrames = saved.total_frames;
  // Counting starts again from 0; the spawner's waiting entries are added further down, one for
  // each.
  std::fill_n(BattleScript.team_counts, 4, 0);
  for (MekaLoadEntry& row : BattleScript.load_table) {
    row = MekaLoadEntry{};
    std::fill_n(row.weapons, MEKA_LOAD_WEAPONS, -999);
  }
  // The world has to stand before the mecha and the map are put into it. This also sets the script
  // kind, so a loaded battle comes back on the script's side and not in a fight.
  if (BattleScript.active) Battle_Begin();
  LoadMeka(saved);
  LoadMap(saved.map);
  if (saved.spawner.waiting >= 0) {
    // Started only to have a data block, which the saved one then replaces as a whole.
    sECNT_Start(0);
    if (EncountData* d = sECNT_Data()) {
      *d = saved.spawner;
      for (const EncountEntry& e : d->entries) {
        if (e.state == ENCOUNT_WAITING) ++BattleScript.team_counts[e.team];
      }
    }
  }
  EffectEmitter emitters[EFT_EMITTER_COUNT];
  std::copy(std::begin(saved.emitters), std::end(saved.emitters), emitters);
  for (int32_t i = 0; i < EFT_EMITTER_COUNT; ++i) {
    // The zeroes are placeholders: each used emitter is started first, and EFT_Emit_Load then
    // brings in its saved values. A type of -999 marks an unused one.
    if (emitters[i].type != -999) EFT_Emit_Start(i, 0, 0, 0);
  }
  EFT_Emit_Load(emitters);
}

bool EncodeBattleSnapshot(const BattleSnapshot& snapshot, uint8_t* out) {
  if (!out) return false;
  std::vector<uint8_t> bytes;
  bytes.reserve(BATTLE_SNAPSHOT_SIZE);
  RecordWriter w(&bytes);
  FieldWriter io{w};
  WalkBattleSnapshot(io, snapshot);
  // The size is tested before the caller's buffer is touched, so a failure leaves it as it was.
  // The buffer must have room for BATTLE_SNAPSHOT_SIZE bytes.
  if (bytes.size() != static_cast<size_t>(BATTLE_SNAPSHOT_SIZE)) return false;
  std::copy(bytes.begin(), bytes.end(), out);
  return true;
}

bool DecodeBattleSnapshot(const uint8_t* bytes, size_t size, BattleSnapshot* out) {
  if (!bytes || !out || size != static_cast<size_t>(BATTLE_SNAPSHOT_SIZE)) return false;
  RecordReader r(bytes, size);
  FieldReader io{r};
  // The same walk serves writing and reading, which keeps both in one field order. It fills the
  // result as it goes, so after a false return the record may be partly overwritten.
  WalkBattleSnapshot(io, *out);
  return r.ok() && r.remaining() == 0;
}

bool Battle_Snapshot_Encode(uint8_t* out) {
  return EncodeBattleSnapshot(LiveSnapshot, out);
}

bool Battle_Snapshot_Decode(const uint8_t* bytes, size_t size) {
  // Decoded into a separate record, so damaged bytes leave LiveSnapshot untouched. The values
  // inside are checked only later, when Battle_Load uses them.
  auto s = std::make_unique<BattleSnapshot>();
  if (!DecodeBattleSnapshot(bytes, size, s.get())) return false;
  LiveSnapshot = *s;
  return true;
}
