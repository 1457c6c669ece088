// The technique step engine: a technique's slot table, its steps and their
// sprite-information entries run frame by frame on a mecha or a bullet.
#include <algorithm>
#include <cstdlib>

#include "battle/bat_voice.h"
#include "battle/battle_script.h"
#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "battle/waza_motion.h"
#include "battle/waza_step.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "stage/camera.h"
#include "stage/effect.h"
#include "stage/se.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

// Returned by the entry and branch functions when the technique simply goes on. Any other result
// is a slot for WAZA_Slot_Start, where -1 asks for the slot after the current one.
constexpr int32_t kNone = WAZA_BRANCH_UNUSED;
constexpr int32_t kFrameTimes = 128;
// A cycle of slots whose steps all end at once would never leave
// WAZA_Slot_Start: after this many steps in one call the technique ends.
constexpr int32_t kMaxSlotHops = 64;
// Equals the constant of the same name in waza_motion.cpp, so a step starts with the full distance
// that WAZA_Track_Heading can grow back to.
constexpr int32_t kLookAhead = 300;

// An entry's draw_mode is an index into this table, so the order is tied to the technique data: 4
// gives DM_ADD. WAZA_Draw_Mode returns 0 for an index outside it.
constexpr int32_t kDrawModes[15] = {
    0,           DM_MIRROR_X,    DM_MIRROR_Y,  DM_HALF,       DM_ADD,
    DM_ADD_HALF, DM_ADD_QUARTER, DM_SUB,       DM_SUB_HALF,   DM_SUB_QUARTER,
    DM_DITHER,   DM_ALPHA,       DM_ADD_LEVEL, DM_SILHOUETTE, DM_BRIGHTNESS};

// Step bytes 10-25 by their offsets.
enum : int32_t {
  kAirSlot = 10,
  kBadSlot = 11,
  kEndSlot = 12,
  kFewCharHits = 13,
  kFewWeaponHits = 14,
  kLandSlot = 15,
  kCharHitsSlot = 17,
  kWeaponHitsSlot = 18,
  kNearSlot = 19,
  kFarSlot = 20,
  kOriginGone = 21,
  kOriginEntry = 22,
  kOriginStep = 23,
  kOwnerChanged = 24,
  kActionOver = 25,
};

// Offsets are those of the step record, where the branch bytes begin at 10: kAirSlot reads
// branches[0] and kActionOver, 25, reads branches[15].
int32_t Byte(const WazaStep* step, int32_t offset) {
  return step->branches[offset - 10];
}
// The int16 conditions at 26-36.
int32_t Cond(const WazaStep* step, int32_t offset) {
  return step->conditions[(offset - 26) / 2];
}

SpriteInstance* Sprite(TaskRecord* task) {
  return task && task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
}

// The entry number may lie past the list, since WAZA_Entry_Start stores it before testing it; null
// then means there is no entry to run.
const WazaStepEntry* CurrentEntry(TaskRecord* task) {
  const WazaStep* step = WAZA_Current_Step(task);
  const WazaState* w = task->technique;
  if (!step || w->current_entry >= step->entries.size()) return nullptr;
  return &step->entries[w->current_entry];
}

bool OnGround(const TaskRecord* task) {
  return task->motion && task->motion->z <= 0;
}

MekaActor* Actor(TaskRecord* task) {
  return task->technique && task->technique->object_kind == 0 ? MEKA_Actor(task) : nullptr;
}

TaskRecord* TargetOf(TaskRecord* task) {
  TaskRecord* t = task->technique->targets[WAZA_TARGET_MOVE].object;
  return Live(t) ? t : nullptr;
}

// The mecha's camera frames it and its target.
void FrameCamera(TaskRecord* task) {
  TaskRecord* camera = task->technique->camera;
  if (!CAM_State(camera)) return;
  TaskRecord* target = TargetOf(task);
  CAM_Set_Follow(camera, CAM_FOLLOW_TWO, task->tNo, target ? target->tNo : -1, CAM_KEEP);
}

// Runs when a slot starts and on each tick that is not paused, so moving targets stay current, and
// a box selector that steps or draws at random moves on each time. An invalid path leaves its
// record as it was and skips the box, which would otherwise be added to the old point again.
void ResolvePaths(TaskRecord* task, const WazaStep* step) {
  WazaState* w = task->technique;
  for (int32_t i = 0; i < 3; ++i) {
    if (WAZA_Path_Resolve(task, &step->paths[i], &w->targets[i])) {
      WAZA_Path_Box(task, &step->paths[i], &w->targets[i], -1);
    }
  }
}

// The object stands on the origin point when the origin path names one.
void FollowOrigin(TaskRecord* task, const WazaStep* step) {
  const WazaPath& path = step->paths[WAZA_TARGET_ORIGIN];
  const WazaTarget& o = task->technique->targets[WAZA_TARGET_ORIGIN];
  TaskMotion* m = task->motion;
  // A first code of 0 means the object is not attached and keeps its own motion. Otherwise the
  // whole and 16.16 positions are both overwritten, along with the sprite's, so that all agree in
  // this frame. Path flag 1 leaves the height to the object itself.
  if (path.code[0] == 0 || !m) return;
  m->x = o.x;
  m->y = o.y;
  m->fix_x = o.x * 65536;
  m->fix_y = o.y * 65536;
  if (!(path.flags & 1)) {
    m->z = o.z;
    m->fix_z = o.z * 65536;
  }
  if (SpriteInstance* sp = Sprite(task)) {
    sp->x = m->x;
    sp->y = m->y;
    sp->z = m->z;
  }
}

// The animation an entry starts with: its dash animation, when it has one,
// for a mecha out of the standing poses.
int32_t StartAnimation(TaskRecord* task, const WazaStepEntry& e) {
  const MekaActor* a = Actor(task);
  return a && e.dash_animation >= 0 && a->pose_class != 0 ? e.dash_animation : e.animation;
}

// The animation a running entry shows: the dash animation while the mecha
// dashes or flies.
int32_t RunningAnimation(TaskRecord* task, const WazaStepEntry& e) {
  const MekaActor* a = Actor(task);
  return a && (a->pose_class == 1 || !OnGround(task)) ? e.dash_animation : e.animation;
}

void CopyStepTimes(WazaState* w, const std::vector<AnimStep>* steps) {
  const size_t n = steps ? std::min<size_t>(steps->size(), kFrameTimes) : 0;
  for (size_t i = 0; i < n; ++i) w->frame_times[i] = static_cast<int16_t>((*steps)[i].time);
}

void EndSuperStep(TaskRecord* task) {
  WazaState* w = task->technique;
  // The flag lets a task count once: WAZA_Super_Begin raises SuperWazaCount only when it is clear,
  // and this lowers the count only when it is set. A super step left without this call would keep
  // the count up.
  if (!w->super_running) return;
  w->super_running = 0;
  if (--SuperWazaCount < 0) {
    // "超技カウンタがマイナスなったよ！？"
    NoticeBox(
        "\x92\xb4\x8b\x5a\x83\x4a\x83\x45\x83\x93\x83\x5e\x82\xaa\x83\x7d\x83\x43\x83\x69"
        "\x83\x58\x82\xc8\x82\xc1\x82\xbd\x82\xe6\x81\x49\x81\x48");
  }
}

void Trail(TaskRecord* task, const WazaStep* step) {
  WazaState* w = task->technique;
  const TaskMotion* m = task->motion;
  if (step->flags & 2) {
    const WazaStepEntry* e = CurrentEntry(task);
    if (e && e->animation == 36) {
      // Every step of the trail that starts on the flame animation lights
      // a flame of its own.
      EFT_Create(task, 33, m->x, m->y, m->z);
      w->flame_made = 1;
    } else if (!Live(w->trail)) {
      // One pair serves as long as the trail lives, across steps that have flag 2; a step without
      // the flag deletes both.
      w->trail_anchor = EFT_Create(task, 23, m->x, m->y, m->z);
      w->trail = EFT_Create(task, 4, m->x, m->y, m->z);
    }
    return;
  }
  for (TaskRecord** t : {&w->trail_anchor, &w->trail}) {
    if (Live(*t)) {
      if ((*t)->category != TASK_CAT_EFFECT) {
        // "⑤ﾐｻｲﾙ煙のところがエフェクト以外の情報になってる！！"
        NoticeBox(
            "\x87\x44\xd0\xbb\xb2\xd9\x89\x8c\x82\xcc\x82\xc6\x82\xb1\x82\xeb\x82\xaa\x83\x47"
            "\x83\x74\x83\x46\x83\x4e\x83\x67\x88\xc8\x8a\x4f\x82\xcc\x8f\xee\x95\xf1\x82\xc9"
            "\x82\xc8\x82\xc1\x82\xc4\x82\xe9\x81\x49\x81\x49");
      }
      TASK_Delete(*t);
    }
    *t = nullptr;
  }
  w->flame_made = 0;
}

// The emitter handler of the step's fire type: phase 0 when an entry
// fires, 1 every frame.
void Emit(TaskRecord* task, const WazaStep* step, int32_t phase) {
  const bool shot = step->emitter.fire_type == 0;
  if (phase == 0) {
    if (shot) {
      TAMA_Fire_Setup(task);
    } else {
      TAMA_Laser_Setup(task);
    }
  } else if (shot) {
    TAMA_Fire_Tick(task);
  } else {
    TAMA_Laser_Tick(task);
  }
}

void CameraMode(TaskRecord* task, const WazaStep* step) {
  TaskRecord* camera = task->technique->camera;
  TaskRecord* target = TargetOf(task);
  if (!camera && target && target->technique) camera = target->technique->camera;
  if (!CAM_State(camera)) return;
  switch (step->camera[0]) {
    case 1:
      CAM_Set_Follow(camera, CAM_FOLLOW_TWO, task->tNo, target ? target->tNo : -1, CAM_KEEP);
      break;
    case 3:
      CAM_Set_Follow(camera, CAM_FOLLOW_ONE, task->tNo, CAM_KEEP, CAM_KEEP);
      break;
    case 4:
      if (target) CAM_Set_Follow(camera, CAM_FOLLOW_ONE, target->tNo, CAM_KEEP, CAM_KEEP);
      break;
    default:
      break;
  }
}

}  // namespace

int32_t WAZA_Draw_Mode(int32_t index) {
  return index >= 0 && index < 15 ? kDrawModes[index] : 0;
}

const WazaStep* WAZA_Current_Step(const TaskRecord* task) {
  const WazaState* w = task ? task->technique : nullptr;
  // Null stands for no technique, no step begun yet (-1) or an index past the list, and callers
  // take it as nothing to run. Otherwise the pointer leads into the technique's own step list and
  // is not a copy.
  if (!w || !w->technique || w->current_step < 0) return nullptr;
  if (static_cast<size_t>(w->current_step) >= w->technique->steps.size()) return nullptr;
  return &w->technique->steps[static_cast<size_t>(w->current_step)];
}

void WAZA_State_Init(WazaState* w) {
  *w = WazaState{};
  // In these fields 0 is a real slot, step, sound or box, so -1 or kNone marks them unset; the
  // zeros of a fresh WazaState would look like valid choices.
  w->current_step = -1;
  w->pending_slot = static_cast<int8_t>(kNone);
  w->nearest_enemy = -1;
  w->line_of_sight = -1;
  w->technique_index = -1;
  w->armor = -1;
  w->look_ahead = kLookAhead;
  w->landing_roll = -1;
  w->flash_pattern = -1;
  for (int16_t& s : w->loop_sounds) s = -1;
  for (WazaTarget& t : w->targets) t.box_chosen = -1;
  w->last_voice_kind = -1;
  w->last_voice_variant = -1;
  w->fired_entry = -1;
  w->fired_step = -1;
  w->fired_technique = -1;
}

// ---------------------------------------------------------------------------
// Start and stop

int32_t WAZA_Start(TaskRecord* task, int32_t technique) {
  WazaState* w = task ? task->technique : nullptr;
  MekaActor* a = MEKA_Actor(task);
  std::vector<WazaRecord>* table = w ? WAZA_Table(w->mecha_type) : nullptr;
  // The AI's "no technique" is -999: negative indices are refused as well.
  if (!a || !table || technique < 0 || technique >= static_cast<int32_t>(table->size())) return 0;
  // The old technique is closed first, while its state is still in place, so that its super count,
  // sounds and links are wound up before the fields below are overwritten.
  WAZA_Stop(task);
  WazaRecord* record = &(*table)[static_cast<size_t>(technique)];
  w->technique_index = static_cast<int16_t>(technique);
  w->technique = record;
  w->technique_group = record->group;
  w->action_counter = record->action_counter;
  w->hits_landed = 0;
  a->chain_end_countdown = 0;
  w->object_kind = 0;
  w->current_step = -1;
  w->entry_ended = 0;
  w->rehit_wait = 0;
  w->anim_pause = 0;
  w->armor = a->armor_value;
  std::fill(std::begin(w->loop_counters), std::end(w->loop_counters), 0);
  std::fill(std::begin(w->loop_sounds), std::end(w->loop_sounds), -1);
  w->landing_roll = -1;
  const bool super = record->group == WAZA_GROUP_SUPER;
  // Half the heat before this technique adds its own cost further down: heat 300 gives a bonus of
  // 150.
  w->damage_bonus = static_cast<int16_t>(super ? a->heat / 2 : 0);
  for (WazaTarget& t : w->targets) {
    t.flag = 1;
    t.box_position = 0;
    t.box_direction = 0;
    t.box_chosen = -1;
  }
  // The fire and aim records begin as copies of the move target, so their paths start walking from
  // that object. Copying after the loop gives them the fresh box state as well.
  w->targets[WAZA_TARGET_FIRE] = w->targets[WAZA_TARGET_MOVE];
  w->targets[WAZA_TARGET_AIM] = w->targets[WAZA_TARGET_MOVE];

  WAZA_Set_Speed(task, WAZA_LAYER, 0, 0, 0);
  a->technique_running = 1;
  // chain_active is raised further down, and only by a technique with a heat cost. While it is
  // clear, each start begins the chain's counts afresh.
  if (!a->chain_active) {
    a->chain_hits = 0;
    a->chain_damage = 0;
    a->combo_correction = 0;
    a->grace = 0;
    if (a->kind != 4) {
      // The slot-used marks stay: the pad has just marked the slot that
      // chose this technique.
      std::fill(std::begin(a->slot_chain_hits), std::end(a->slot_chain_hits), 0);
      std::fill(std::begin(a->slot_chain_damage), std::end(a->slot_chain_damage), 0);
      HUD_HitCnt_Clear();
    }
  }
  if (super) a->super_used = 1;
  if (record->heat_cost > 0) {
    const int32_t cost = MEKA_Heat_Cost(task, technique);
    a->chain_active = 1;
    a->heat = static_cast<int16_t>(std::min(a->heat + cost, 32767));
    if (a->chain_length >= 0 && a->chain_length < 25) {
      a->history[a->chain_length] = static_cast<int16_t>(technique);
    }
    if (a->chain_length < 127) ++a->chain_length;
    if (a->kind == 4 && !super) a->force = static_cast<int16_t>(std::min(a->force + cost, 10000));
  }
  TASK_Func_Change(task, 3, 0);
  FrameCamera(task);
  // A technique begins at slot 0. If that leads to no step that can run, the technique is closed
  // again at once, though the heat and chain changes above remain.
  if (WAZA_Slot_Start(task, 0)) {
    CPU_Counter_Check(task);
    return 1;
  }
  WAZA_End(task);
  return 0;
}

void WAZA_Stop(TaskRecord* task) {
  WazaState* w = task ? task->technique : nullptr;
  MekaActor* a = MEKA_Actor(task);
  if (!w || !a || !w->technique) return;
  // A technique stopped from outside during its super step still ends the
  // world stop it began.
  EndSuperStep(task);
  a->technique_running = 0;
  TASK_Link_Clear(task);
  a->cancel_allowed = 1;
  w->technique = nullptr;
  w->technique_index = -1;
  w->current_step = -1;
  // A technique cut off while a hit on its armour froze the sprite lets
  // the sprite run again.
  if (w->anim_pause > 0) {
    if (SpriteInstance* sp = Sprite(task)) sp->running = 1;
  }
  w->anim_pause = 0;
  w->floor_height = 0;
  TaskMotion* m = task->motion;
  if (m && m->layers[WAZA_LAYER]) m->layers[WAZA_LAYER]->active = 0;
  if (m && m->layers[0] && m->layers[WAZA_LAYER]) {
    // Layer 3 is idle from now on, so its facing is handed to layer 0; otherwise that layer would
    // still hold the angle it had before. The step size is not copied.
    MoveComponent& to = m->layers[0]->comp[VEC_FACING];
    const MoveComponent& from = m->layers[WAZA_LAYER]->comp[VEC_FACING];
    to.mode = from.mode;
    to.current = from.current;
    to.target = from.target;
    to.offset = from.offset;
  }
  TASK_Func_Change(task, 3, 4);
  MEKA_Anim_Request_Air(task);
  if (BattleKind != BKIND_SCRIPT) FrameCamera(task);
  WAZA_Se_Stop_All(task);
}

void WAZA_End(TaskRecord* task) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w) return;
  if (w->object_kind == 0) {
    WAZA_Stop(task);
  } else {
    EndSuperStep(task);
    TAMA_End(task);
  }
  WAZA_Se_Stop_All(task);
}

void WAZA_Super_Begin(TaskRecord* task) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w) return;
  BatVoice_Play(task, 3, -1);
  if (MekaActor* a = MEKA_Actor(task)) a->force = 0;
  if (!w->super_running) ++SuperWazaCount;
  w->super_running = 1;
}

// ---------------------------------------------------------------------------
// Slots, steps and entries

int32_t WAZA_Slot_Start(TaskRecord* task, int32_t slot) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w || !w->technique || !task->motion) return 0;
  // Each pass tries one slot. A step that ends at once, or one that sends airborne objects
  // elsewhere, names another slot and the loop goes round again. A result of 0 tells the caller to
  // end the technique.
  for (int32_t hop = 0; hop < kMaxSlotHops; ++hop) {
    const WazaStep* current = WAZA_Current_Step(task);
    // The step being left ends its super stop before current_step changes, because the flag is
    // read from that step.
    if (current && (current->flags & 0x20)) EndSuperStep(task);
    if (slot == -1) slot = w->current_slot + 1;
    if (slot < 0 || slot >= WAZA_SLOTS) {
      // A slot out of range falls back on the branch byte of the step being left. With no such
      // step, or a fallback that is out of range too, the technique ends.
      slot = current ? Byte(current, kBadSlot) : -1;
      if (slot < 0 || slot >= WAZA_SLOTS) return 0;
    }
    w->current_slot = static_cast<uint8_t>(slot);
    w->pending_slot = static_cast<int8_t>(kNone);
    const int32_t index = w->technique->slots[slot];
    if (index < 0 || index >= static_cast<int32_t>(w->technique->steps.size())) return 0;
    w->current_step = static_cast<int8_t>(index);
    const WazaStep* step = &w->technique->steps[static_cast<size_t>(index)];

    // Paths come before the entry and the calculators: the entry may fire, and the heading and
    // facing can be angles to these targets.
    ResolvePaths(task, step);
    FollowOrigin(task, step);
    const int32_t next = WAZA_Entry_Start(task, 0);
    if (next != kNone) {
      slot = next;
      continue;
    }
    // This test comes after the entry start, so the first entry's sound, voice draw and shot have
    // already happened when an airborne object is sent on.
    if (Byte(step, kAirSlot) != kNone && !OnGround(task)) {
      slot = Byte(step, kAirSlot);
      continue;
    }
    // Debug mode traces every step that starts, with the speed ranges it
    // starts from, so that an edited step can be seen running.
    if (DebugModeFlag) {
      DebugTrace("WAZA STEP: kind %d type %d waza %d slot %d step %d speed %d,%d %d,%d %d,%d",
                 w->object_kind, w->mecha_type, w->technique_index, slot, index,
                 step->speed.start[0], step->speed.start[1], step->speed.target[0],
                 step->speed.target[1], step->speed.step[0], step->speed.step[1]);
    }

    w->char_hits_left = step->hit.char_hits;
    w->weapon_hits_left = step->hit.weapon_hits;
    w->search_flags = 0;
    w->look_ahead = kLookAhead;
    w->first_search = 1;
    w->rehit_wait = 0;
    if (MekaActor* a = Actor(task)) {
      if (step->flags & 0x40) {
        a->cancel_allowed = 1;
      } else if (step->flags & 0x80) {
        a->cancel_allowed = 0;
      }
      if (step->flags & 0x20) {
        if (w->camera) CAM_Shake_Stop(w->camera);
        WAZA_Super_Begin(task);
      } else {
        w->super_running = 0;
      }
      if (a->kind <= 3) CameraMode(task, step);
    }
    if (step->zoom.zoom_switch && w->camera) {
      CAM_Set_Zoom(w->camera, step->zoom.start[0], step->zoom.target[0], step->zoom.speed[0], 32);
    }
    if (step->shake.kind == 1) {
      CAM_Hit_Stop_At(task->motion->x, task->motion->y, step->shake.frames, step->shake.strength);
    }
    if (MoveVector* v = task->motion->layers[0]) v->comp[VEC_VERTICAL].mode = VEC_MODE_OFF;
    if (MoveVector* v = task->motion->layers[WAZA_LAYER]) v->active = 1;
    // The calculators draw random numbers, so another order would give the ranges different draws
    // and change a replay.
    WAZA_Calc_Speed(task, step);
    WAZA_Calc_Jump(task, step);
    WAZA_Calc_Heading(task, step);
    WAZA_Calc_Facing(task, step);
    Trail(task, step);
    return 1;
  }
  return 0;
}

// Starts entry n, or hands on to WAZA_Step_Next when there is none. The result is kNone when the
// entry now runs, otherwise the slot to go to; -1 asks for the next one. A negative minimum
// duration closes the list just as its end does.
int32_t WAZA_Entry_Start(TaskRecord* task, int32_t n) {
  WazaState* w = task->technique;
  const WazaStep* step = WAZA_Current_Step(task);
  if (!step) return 0;
  w->current_entry = static_cast<uint8_t>(std::clamp(n, 0, 255));
  w->entry_ended = 0;
  if (n < 0 || n >= static_cast<int32_t>(step->entries.size()) ||
      step->entries[static_cast<size_t>(n)].duration[0] < 0) {
    return WAZA_Step_Next(task);
  }
  const WazaStepEntry& e = step->entries[static_cast<size_t>(n)];
  SpriteInstance* sp = Sprite(task);
  if (e.animation >= 0) {
    const int32_t loop = (e.flags & WAZA_ENTRY_LOOP) ? 1 : 0;
    if (w->object_kind == 0) {
      MEKA_Anim_Set(1, task, StartAnimation(task, e), 1, loop);
    } else if (sp) {
      SPR_Anim_Start(task->sprite->instance, e.animation, loop, 1);
    }
  }
  // Comes after the animation start, since it sets the loop mode and first timer of the sequence
  // just begun. A slot returned here skips the rest: no sound, voice draw or shot.
  const int32_t timing = WAZA_Entry_Timing(task);
  if (timing >= 0) return timing;

  w->saved_draw_mode = WAZA_Draw_Mode(e.draw_mode);
  w->saved_level1 = e.level1;
  if (sp) {
    sp->draw_mode = w->saved_draw_mode;
    sp->level1 = e.level1;
    if (e.facing_sector == 0) sp->frame_offset = 0;
    // Kinds 0 and 1 end with the animation, so looping follows the entry's flag. The other kinds
    // were set to loop by WAZA_Entry_Timing and keep that, as they may outlast the sequence.
    if (e.flags & WAZA_ENTRY_LOOP_MODE2) {
      sp->loop = 2;
    } else if (e.end_kind <= 1) {
      sp->loop = (e.flags & WAZA_ENTRY_LOOP) ? 1 : 0;
    }
    sp->ground_clip = (e.flags & WAZA_ENTRY_GROUND_CLIP) ? 1 : 0;
  }
  WAZA_Scale_Calc(task, &e);

  if (e.se >= 0 && e.se < SE_COUNT) WAZA_Se_Start(task, e.se, e.se_loop);
  if (e.se_stop >= 0 && e.se_stop < SE_COUNT) WAZA_Se_Stop(task, e.se_stop);
  // Drawn at every entry start, voice or not: replays count on it.
  const int32_t r = GameRand() % 100;
  if (r < e.voice_chance && e.voice_kind >= 0 && e.voice_kind < VOICE_KINDS) {
    BatVoice_Play(task, e.voice_kind, e.voice_variant);
  }
  if (e.flags & WAZA_ENTRY_AIM) {
    WazaTarget& aim = w->targets[WAZA_TARGET_AIM];
    if (WAZA_Path_Resolve(task, &step->paths[WAZA_TARGET_FIRE], &aim)) {
      WAZA_Path_Box(task, &step->paths[WAZA_TARGET_FIRE], &aim, -1);
    }
  }
  if (e.flags & WAZA_ENTRY_FIRE) Emit(task, step, 0);
  return kNone;
}

int32_t WAZA_Entry_Timing(TaskRecord* task) {
  WazaState* w = task->technique;
  const WazaStepEntry* e = CurrentEntry(task);
  if (!e) return kNone;
  // Rolled before end_kind is looked at, so kinds that ignore the duration still go through the
  // same roll.
  const int32_t duration = GameRandRange(e->duration[0], e->duration[1]);
  SpriteInstance* sp = Sprite(task);
  const SpriteSet* set = sp ? SPR_Set_Get(sp->set) : nullptr;
  const int32_t shown = e->animation >= 0 ? StartAnimation(task, *e) : (sp ? sp->sequence : -1);
  const std::vector<AnimStep>* steps =
      set && shown >= 0 && shown < ANIM_SEQUENCE_COUNT ? &set->sequences[shown] : nullptr;
  // The state keeps 128 frame times; longer sequences use their first 128.
  const int32_t count =
      steps ? static_cast<int32_t>(std::min<size_t>(steps->size(), kFrameTimes)) : 0;
  bool loops = false;
  switch (e->end_kind) {
    case 0:
      if (count < 2 || e->animation < 0) {
        w->frame_times[0] = static_cast<int16_t>(duration);
      } else {
        // The duration is shared out by the length of each animation step. Times 4, 4, 9 count as
        // 5, 5, 10, sum 20, and a duration of 40 gives 10, 10 and 20. The division rounds down, so
        // the total may fall a little short.
        int64_t sum = 0;
        for (int32_t i = 0; i < count; ++i) sum += (*steps)[i].time + 1;
        for (int32_t i = 0; i < count; ++i) {
          w->frame_times[i] =
              static_cast<int16_t>(((*steps)[i].time + 1) * int64_t{duration} / sum);
        }
      }
      break;
    case 1:
      // Here the duration is a percentage of the sequence's own times: a time of 9 at 50 becomes
      // 50 * 10 / 100 = 5. At 100 the times are copied as they are, without the added 1.
      if (duration == 100) {
        CopyStepTimes(w, steps);
      } else {
        for (int32_t i = 0; i < count; ++i) {
          w->frame_times[i] = static_cast<int16_t>(duration * ((*steps)[i].time + 1) / 100);
        }
      }
      break;
    case 2:
      CopyStepTimes(w, steps);
      w->entry_countdown = duration;
      loops = true;
      break;
    case 3:
      // Kind 3 waits for the ground. When the object is already there, the whole step ends, not
      // just this entry.
      if (OnGround(task)) return WAZA_Step_Next(task);
      CopyStepTimes(w, steps);
      loops = true;
      break;
    default:
      CopyStepTimes(w, steps);
      loops = true;
      break;
  }
  if (sp) {
    if (loops) sp->loop = 1;
    sp->timer = w->frame_times[0];
  }
  return kNone;
}

int32_t WAZA_Entry_Check(TaskRecord* task) {
  WazaState* w = task->technique;
  const WazaStepEntry* e = CurrentEntry(task);
  if (!e) return kNone;
  bool next = false;
  switch (e->end_kind) {
    case 0:
    case 1:
      next = w->entry_ended != 0;
      break;
    case 2:
      // The count ends below zero, not at it: a countdown of 2 passes two checks and ends at the
      // third.
      next = --w->entry_countdown < 0;
      break;
    case 3:
      next = OnGround(task);
      break;
    default:
      next = w->emitter[0] <= 0;
      break;
  }
  return next ? WAZA_Entry_Start(task, w->current_entry + 1) : kNone;
}

int32_t WAZA_Step_Next(TaskRecord* task) {
  WazaState* w = task->technique;
  const WazaStep* step = WAZA_Current_Step(task);
  if (!step) return -1;
  const int32_t few_char = Byte(step, kFewCharHits);
  // Hits landed are the allowance minus what is left: 5 allowed and 4 left is 1, which is below a
  // condition of 2 and takes the branch.
  if (few_char != kNone && step->hit.char_hits - w->char_hits_left < Cond(step, 26)) {
    return few_char;
  }
  const int32_t few_weapon = Byte(step, kFewWeaponHits);
  if (few_weapon != kNone && step->hit.weapon_hits - w->weapon_hits_left < Cond(step, 28)) {
    return few_weapon;
  }
  // An end slot comes before the loop table, so a step that has one does not reach its loop row.
  if (Byte(step, kEndSlot) != kNone) return Byte(step, kEndSlot);
  for (int32_t i = 0; i < WAZA_LOOPS; ++i) {
    const uint8_t* loop = w->technique->loops[i];
    if (loop[0] != w->current_slot || loop[2] == 0) continue;
    // A loop row is the slot that closes the loop, the slot to go back to and a count. With a
    // count of 3 the jump back happens twice and the third pass goes on, so the steps run three
    // times. The counter is then cleared for the next time round.
    if (++w->loop_counters[i] < loop[2]) return loop[1];
    w->loop_counters[i] = 0;
    break;
  }
  w->current_slot = static_cast<uint8_t>(w->current_slot + 1);
  return w->current_slot;
}

// The order of the tests is the priority: the first branch that applies is returned. The entry's
// own timing comes last, so the entry is not advanced on a frame that branches.
int32_t WAZA_Branch_Check(TaskRecord* task) {
  WazaState* w = task->technique;
  const WazaStep* step = WAZA_Current_Step(task);
  if (!step) return kNone;
  auto pick = [step](int32_t offset) { return Byte(step, offset); };
  // The counter goes down even when the step has no branch for it. As the branch is taken only on
  // the frame that reaches 0, a step begun after that does not see it.
  if (w->action_counter > 0 && --w->action_counter == 0 && pick(kActionOver) != kNone) {
    return pick(kActionOver);
  }
  if (pick(kLandSlot) != kNone && w->landed) return pick(kLandSlot);
  const int32_t char_hits = step->hit.char_hits;
  const int32_t weapon_hits = step->hit.weapon_hits;
  // The condition is capped at the hits the step allows, as it could not be met otherwise: 3
  // allowed and a condition of 5 branch after the third hit.
  if (pick(kCharHitsSlot) != kNone &&
      char_hits - w->char_hits_left >= std::min(Cond(step, 30), char_hits)) {
    return pick(kCharHitsSlot);
  }
  if (pick(kWeaponHitsSlot) != kNone &&
      weapon_hits - w->weapon_hits_left >= std::min(Cond(step, 32), weapon_hits)) {
    return pick(kWeaponHitsSlot);
  }
  const WazaTarget& t1 = w->targets[WAZA_TARGET_MOVE];
  const int64_t dx = t1.x - task->motion->x;
  const int64_t dy = t1.y - task->motion->y;
  // Height is not counted. Comparing squares in 64 bits needs no root: offsets of 60 and 70 give
  // 8500, which lies inside a near distance of 100, squared 10000.
  const int64_t d2 = dx * dx + dy * dy;
  const int64_t near = Cond(step, 34);
  const int64_t far = Cond(step, 36);
  if (pick(kNearSlot) != kNone && d2 < near * near) return pick(kNearSlot);
  if (pick(kFarSlot) != kNone && d2 > far * far) return pick(kFarSlot);
  TaskRecord* origin = w->targets[WAZA_TARGET_ORIGIN].object;
  const WazaState* ow = Live(origin) ? origin->technique : nullptr;
  if (pick(kOriginGone) != kNone && (!ow || !ow->technique)) return pick(kOriginGone);
  // A bullet branches when its origin is at another entry or step, or its owner at another
  // technique, than the fired_ fields hold.
  if (w->object_kind == 1) {
    if (pick(kOriginEntry) != kNone && ow && ow->current_entry != w->fired_entry) {
      return pick(kOriginEntry);
    }
    if (pick(kOriginStep) != kNone && ow && ow->current_step != w->fired_step) {
      return pick(kOriginStep);
    }
    const MekaActor* owner = MEKA_Live_Actor(w->mecha_id);
    const WazaState* mw = owner ? MekaSlots[w->mecha_id]->technique : nullptr;
    if (pick(kOwnerChanged) != kNone && (!mw || mw->technique_index != w->fired_technique)) {
      return pick(kOwnerChanged);
    }
  }
  // A slot requested through pending_slot waits behind the step's own branches; WAZA_Slot_Start
  // clears the request once it takes a slot.
  if (w->pending_slot != kNone) return w->pending_slot;
  return WAZA_Entry_Check(task);
}

int32_t WAZA_Tick(TaskRecord* task) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w || !w->technique || !task->motion) return 0;
  SpriteInstance* sp = Sprite(task);
  // A pause holds back everything: no path is resolved, no branch tested and no entry timed until
  // it has run out.
  if (w->anim_pause > 0) {
    if (--w->anim_pause == 0) {
      if (sp) sp->running = 1;
      w->pause_released = 1;
    }
    return 0;
  }
  w->line_of_sight = -1;
  const WazaStep* step = WAZA_Current_Step(task);
  if (!step) {
    WAZA_End(task);
    return 1;
  }
  ResolvePaths(task, step);
  FollowOrigin(task, step);
  if (const WazaStepEntry* e = CurrentEntry(task);
      e && sp && w->object_kind == 0 && e->animation >= 0 && e->dash_animation >= 0) {
    const int32_t want = RunningAnimation(task, *e);
    // The switch passes on the step reached, so the other sequence continues from the same point,
    // and the running flag is put back so that a frozen sprite stays frozen.
    if (sp->sequence != want) {
      const uint8_t running = sp->running;
      SPR_Anim_Set_Step(task->sprite->instance, want, sp->step);
      sp->running = running;
    }
  }
  const int32_t slot = WAZA_Branch_Check(task);
  if (slot != kNone && !WAZA_Slot_Start(task, slot)) {
    WAZA_End(task);
    return 1;
  }
  step = WAZA_Current_Step(task);
  if (!step) return 0;
  // The heading target is settled first, because WAZA_Turn_Brake measures how far the object is
  // off that target.
  WAZA_Track_Heading(task, step);
  if (w->fire_type == 2) WAZA_Wave_Step(task);
  WAZA_Turn_Brake(task, step);
  WAZA_Track_Facing(task, step);
  WAZA_Scale_Step(task);
  WAZA_Land_Shake(task, step);
  if (w->object_kind == 1 && sp) {
    Rect box{};
    if (SPR_Get_Box(task->sprite->instance, 4, &box)) {
      w->body_extents[0] = static_cast<int16_t>(std::abs(box.top));
      w->body_extents[1] = static_cast<int16_t>(std::abs(box.bottom));
    }
  }
  Emit(task, step, 1);
  if (step->effect.type >= 0) {
    EFT_Create_Spec(task, &step->effect, task->motion->x, task->motion->y, task->motion->z);
  }
  WAZA_Afterimage(task, step);
  return 0;
}

// ---------------------------------------------------------------------------
// Bodies and resources

void WAZA_Body_Init(TaskRecord* task) {
  WazaState* w = task ? task->technique : nullptr;
  SpriteInstance* sp = Sprite(task);
  if (!w || !sp || !task->motion) return;
  const uint8_t facing = sp->frame_offset;
  // The boxes are read with frame offset 0, so the body does not depend on the way the sprite
  // faces at this moment. The last line puts the offset back.
  sp->frame_offset = 0;
  const bool bullet = task->category == TASK_CAT_TAMA;
  Rect r{};
  if (SPR_Get_Box(task->sprite->instance, bullet ? 2 : 0, &r)) task->sprite->box = r;
  if (SPR_Get_Box(task->sprite->instance, bullet ? 2 : 13, &r)) {
    const TaskBodyBox body{r.left, r.top, r.right - r.left, r.bottom - r.top};
    task->sprite->body[0] = task->sprite->body[1] = body;
    // Where the box edge falls within a cell of 16 pixels: left -12 at x 100 is 88, which leaves
    // 8.
    w->cell_offsets[0] = static_cast<int16_t>((r.left + task->motion->x) % 16);
    w->cell_offsets[1] = static_cast<int16_t>((r.top + task->motion->y) % 16);
  }
  if (SPR_Get_Box(task->sprite->instance, 4, &r)) {
    w->body_extents[0] = static_cast<int16_t>(std::abs(r.top));
    w->body_extents[1] = static_cast<int16_t>(std::abs(r.bottom));
  }
  sp->frame_offset = facing;
}

namespace {

// A negative technique means all records of the type; an index past the table calls nothing.
template <typename Fn>
void EachRecord(int32_t type, int32_t technique, const Fn& fn) {
  std::vector<WazaRecord>* table = WAZA_Table(type);
  if (!table) return;
  if (technique < 0) {
    for (const WazaRecord& r : *table) fn(r);
  } else if (technique < static_cast<int32_t>(table->size())) {
    fn((*table)[static_cast<size_t>(technique)]);
  }
}

// A bullet named by two steps is passed on twice. Loading and freeing walk the records the same
// way, so their calls match in number as long as the table stays the same in between.
void Bullets(const WazaRecord& r, void (*fn)(const WazaRecord*)) {
  for (const WazaStep& s : r.steps) {
    if (const TamaRecord* bullet = TAMA_Get(s.emitter.bullet)) fn(bullet);
  }
}

}  // namespace

void WAZA_Res_Load(int32_t type, int32_t technique) {
  MEKA_Spr_Waza_Images(type, technique < 0 ? MEKA_WAZA_ALL : technique, 1);
  EachRecord(type, technique, [](const WazaRecord& r) {
    WAZA_Se_Load(&r);
    Bullets(r, WAZA_Eft_Load);
  });
}

void WAZA_Res_Free(int32_t type, int32_t technique) {
  MEKA_Spr_Waza_Images(type, technique < 0 ? MEKA_WAZA_ALL : technique, 0);
  EachRecord(type, technique, [](const WazaRecord& r) {
    WAZA_Se_Free(&r);
    Bullets(r, WAZA_Eft_Free);
  });
}

// ---------------------------------------------------------------------------
// What the stage reads

WazaState* WAZA_State_Alloc() {
  WazaState* w = new WazaState;
  WAZA_State_Init(w);
  return w;
}

void WAZA_State_Free(WazaState* w) {
  delete w;
}

void WAZA_Anim_Ended(TaskRecord* task) {
  // Only leaves a mark: the change of entry waits for WAZA_Entry_Check, and entry kinds that do
  // not end with the animation ignore it.
  if (task && task->technique) task->technique->entry_ended = 1;
}

int32_t WAZA_Step_Time(TaskRecord* task, int32_t step, int32_t* time) {
  const WazaState* w = task ? task->technique : nullptr;
  if (!w || !w->technique || !time || step < 0 || step >= kFrameTimes) return 0;
  if (w->object_kind == 0) {
    // frame_times keeps its old values after a technique, so a mecha's times count only while
    // technique_running is set.
    const MekaActor* a = MEKA_Actor(task);
    if (!a || !a->technique_running) return 0;
  }
  *time = w->frame_times[step];
  return 1;
}

int32_t WAZA_Speed_Classes(TaskRecord* task, int32_t* first, int32_t* second) {
  const WazaStep* step = WAZA_Current_Step(task);
  if (!step || !first || !second) return 0;
  *first = step->speed.speed_class;
  *second = step->speed.speed_class2;
  return 1;
}

// ---------------------------------------------------------------------------
// Looping technique sounds

void WAZA_Se_Start(TaskRecord* task, int32_t se, int32_t loop) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w || se < 0) return;
  // A sound played once is not recorded, so WAZA_Se_Stop cannot reach it.
  if (loop == 0) {
    SE_Play(se, 0);
    return;
  }
  // Each looping start takes a slot, even for a sound that is already looping. With none free the
  // sound is not played and only a trace is written.
  for (int16_t& slot : w->loop_sounds) {
    if (slot >= 0) continue;
    slot = static_cast<int16_t>(se);
    SE_Play(se, 1);
    return;
  }
  // "ERROR !!! 技効果音ループ指定しすぎ"
  DebugTrace(
      "ERROR !!! \x8b\x5a\x8c\xf8\x89\xca\x89\xb9\x83\x8b\x81\x5b\x83\x76\x8e\x77\x92\xe8"
      "\x82\xb5\x82\xb7\x82\xac");
}

void WAZA_Se_Stop(TaskRecord* task, int32_t se) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w || se < 0) return;
  for (int16_t& slot : w->loop_sounds) {
    // Frees one slot only, so a loop started twice needs two stops.
    if (slot != se) continue;
    SE_Stop(se, 1);
    slot = -1;
    return;
  }
  // "警告：使われていない技効果音を停止しようとした"
  DebugTrace(
      "\x8c\x78\x8d\x90\x81\x46\x8e\x67\x82\xed\x82\xea\x82\xc4\x82\xa2\x82\xc8\x82\xa2"
      "\x8b\x5a\x8c\xf8\x89\xca\x89\xb9\x82\xf0\x92\xe2\x8e\x7e\x82\xb5\x82\xe6\x82\xa4"
      "\x82\xc6\x82\xb5\x82\xbd");
}

void WAZA_Se_Stop_All(TaskRecord* task) {
  WazaState* w = task ? task->technique : nullptr;
  if (!w) return;
  for (int16_t& slot : w->loop_sounds) {
    if (slot >= 0) SE_Stop(slot, 1);
    slot = -1;
  }
}
