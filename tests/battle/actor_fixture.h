// Light battle objects for the movement and hit tests: mecha with a
// technique state, body boxes and motion layers but none of a model's
// files, bullets on a sprite frame with boxes, and small maps of blocked
// cells.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/battle_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/move.h"
#include "battle/waza.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace battle_test {

// The collision switches of a standing mecha.
inline constexpr uint8_t kStand[7] = {2, 2, 0, 1, 2, 2, 2};

struct Cell {
  int32_t col, row;
  uint8_t attr;
};

class ActorTest : public MekaWorldTest {
 protected:
  void SetUp() override {
    MekaWorldTest::SetUp();
    SprFile sprite = MekaSprite(1, {0}, {{0, {0}}});
    sprite.frames[0].boxes[2] = Rect{-8, -16, 8, 0};
    sprite.frames[0].boxes[4] = Rect{-8, -40, 8, 0};
    sprite.frames[0].boxes[1] = Rect{-8, -8, 8, 0};
    WriteSprite(1, sprite);
    set_ = MEKA_Spr_Acquire(1);
    ASSERT_GE(set_, 0);
    WAZA_Record_Init(&bullet_waza_);
    BattleKind = BKIND_STORY;
  }
  void TearDown() override {
    BattleKind = BKIND_STORY;
    Map_Free();
    MekaWorldTest::TearDown();
  }

  // A 10 x 10-cell map (area 0 the whole map) with the given cells set.
  static void MakeMap(const std::vector<Cell>& cells, int32_t columns = 10, int32_t rows = 10) {
    std::vector<uint16_t> attr(static_cast<size_t>(columns * rows), 0);
    for (const Cell& c : cells) attr[static_cast<size_t>(c.row * columns + c.col)] = c.attr;
    map_test::WriteMap("Move", map_test::MakeMap(columns, rows, {}, attr, {}, false));
    ASSERT_EQ(Map_Load("Move"), 1);
    ASSERT_EQ(Map_Area_Select(0), 1);
  }

  static void Layers(TaskRecord* t) {
    for (int32_t layer = 0; layer < VEC_LAYER_COUNT; ++layer) VEC_Alloc(t, layer);
  }

  // A standing mecha whose two body boxes are 16 x 16 above its point.
  static TaskRecord* Meka(int32_t team, int32_t id, int32_t x, int32_t y) {
    TaskRecord* t = TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, sizeof(MekaActor));
    TASK_Pos_Init(TASK_Motion_Create(t), x, y, 0);
    Layers(t);
    WazaState* w = TASK_Waza_Create(t);
    w->team = static_cast<int8_t>(team);
    w->mecha_id = id;
    w->body_extents[0] = 40;
    std::copy(std::begin(kStand), std::end(kStand), w->contact);
    TaskSprite* s = TASK_Spr_Create(t);
    s->body[0] = s->body[1] = TaskBodyBox{-8, -16, 16, 16};
    MEKA_Actor(t)->team = team;
    return t;
  }

  // A mecha in slot `id` with 3 bars of 2080, strike and shot power 10.
  TaskRecord* Fighter(int32_t team, int32_t id, int32_t x, int32_t y) {
    TaskRecord* t = Meka(team, id, x, y);
    MekaSlots[id] = t;
    MekaActor* a = MEKA_Actor(t);
    a->bars = 2;
    a->max_bars = 2;
    a->bar_remainder = 2080;
    a->strike_power = a->shot_power = 10;
    a->queued_slot = -1;
    t->technique->armor = -1;
    return t;
  }
  // A bullet running step 0 of the fixture's bullet technique, whose frame
  // has box 2 16 x 16 above its point.
  TaskRecord* Bullet(int32_t team, int32_t x, int32_t y, int32_t z) {
    TaskRecord* t = TASK_Create(TASK_CAT_TAMA, TASK_GROUP_BATTLE, 0);
    TASK_Pos_Init(TASK_Motion_Create(t), x, y, z);
    Layers(t);
    WazaState* w = TASK_Waza_Create(t);
    w->object_kind = 1;
    w->team = static_cast<int8_t>(team);
    w->technique = &bullet_waza_;
    w->current_step = 0;
    TaskSprite* s = TASK_Spr_Create(t);
    s->instance = SPR_Find_Free();
    EXPECT_EQ(SPR_Create_Frame(s->instance, t->tNo, 128, x, y, set_, 0), 1);
    return t;
  }
  WazaStep& BulletStep() { return bullet_waza_.steps[0]; }

  // Motion layer 0 carries the task at `speed` pixels a frame.
  static void Drive(TaskRecord* t, int32_t heading, int32_t speed) {
    MoveVector* v = t->motion->layers[0];
    v->active = 1;
    v->comp[VEC_SPEED].mode = VEC_MODE_LINEAR;
    v->comp[VEC_SPEED].current = v->comp[VEC_SPEED].target = speed * 256;
    v->comp[VEC_HEADING].mode = VEC_MODE_LINEAR;
    v->comp[VEC_HEADING].current = v->comp[VEC_HEADING].target = heading * 256;
  }

  // The task's move to (x, y) resolved as its step would: the result.
  static int32_t MoveTo(TaskRecord* t, int32_t x, int32_t y) {
    MoveContactList list;
    Move_Collision_Mask(t, &list);
    Move_Candidates(t, &list);
    TaskMotion* m = t->motion;
    const int32_t ox = m->x, oy = m->y;
    m->fix_x = x * 65536;
    m->fix_y = y * 65536;
    const int32_t r = Move_Collide(t, ox, oy, 0, &list);
    m->x = m->fix_x >> 16;
    m->y = m->fix_y >> 16;
    return r;
  }

  int32_t set_ = -1;
  WazaRecord bullet_waza_;
};

}  // namespace battle_test
