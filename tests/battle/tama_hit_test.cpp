// Every kind of bullet (shot, laser, wavy laser) fired by a mecha's
// technique flies to an enemy mecha and hits it through the frame's task
// pass and the collision pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/actor_fixture.h"
#include "battle/battle_script.h"
#include "battle/hit.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/tama.h"
#include "battle/waza.h"
#include "battle/waza_step.h"
#include "stage/camera.h"
#include "stage/effect.h"
#include "stage/task.h"

namespace {

using battle_test::TimedEntry;

class TamaHitTest : public battle_test::ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    MakeMap({}, 20, 20);
    // Bullets are drawn from the effect set; the fixture's set gives them
    // attack box 2 and body box 4.
    effect_set_ = EffectSpriteSet;
    EffectSpriteSet = set_;
  }
  void TearDown() override {
    HIT_Pass_Delete();
    TASK_Del_Tama_Eft();
    TamaTable.clear();
    EffectSpriteSet = effect_set_;
    ActorTest::TearDown();
  }
  int32_t effect_set_ = -1;
};

// A bullet moving 3 pixels a frame along its heading for 60 frames, hitting
// mecha with box 2 for power 50.
TamaRecord MovingBullet() {
  TamaRecord r;
  WAZA_Record_Init(&r);
  WazaStep& s = r.steps[0];
  s.flags = 0;
  s.entries = {TimedEntry(60, -1)};
  s.entries[0].hit_box_mask = 1u << 2;
  s.speed.start[0] = s.speed.start[1] = 3;
  s.speed.target[0] = s.speed.target[1] = 3;
  s.speed.speed_class = 0;
  s.move_direction.source = 5;  // keeps the heading it was fired with
  s.hit.power = 50;
  s.hit.min_power = 1;
  s.hit.char_hits = 255;
  s.hit.weapon_hits = 255;
  return r;
}

// A technique whose one step fires bullet 0 of the table at its aim.
WazaRecord Firing(uint8_t fire_type) {
  WazaRecord r;
  WAZA_Record_Init(&r);
  r.heat_cost = 0;
  WazaStep& s = r.steps[0];
  s.flags = 0;
  WazaStepEntry e = TimedEntry(0, -1);
  e.flags = 8;
  e.end_kind = fire_type == 0 ? 4 : 2;
  e.duration[0] = e.duration[1] = 60;
  s.entries = {e};
  s.emitter.bullet = 0;
  s.emitter.fire_type = fire_type;
  s.emitter.fire_se = -1;
  s.emitter.flags_b = 0;
  s.emitter.lock_type = 1;
  s.emitter.volleys = fire_type == 0 ? 1 : 8;
  s.emitter.per_volley[0] = 1;
  return r;
}

TEST_F(TamaHitTest, EveryBulletKindIsFiredAndHits) {
  const struct {
    const char* name;
    uint8_t fire_type;
  } kinds[] = {{"shot", 0}, {"laser", 1}, {"wavy laser", 2}};
  for (const auto& k : kinds) {
    // No camera sees the fight, so no hit-stop of one case holds the next.
    CAM_Delete_All();
    TamaTable = {MovingBullet()};
    if (k.fire_type == 2) {
      // The wavy laser swings its segments a little either side.
      WazaDirectionBlock& f = TamaTable[0].steps[0].facing;
      f.start[0] = f.start[1] = 3;
      f.offset[0] = -10;
      f.offset[1] = 10;
      f.step[0] = f.step[1] = 2;
      f.flags = 0;
    }
    WriteWaza(1, {Firing(k.fire_type)});
    ASSERT_EQ(MEKA_Type_Load(1, 0), 1) << k.name;
    TaskRecord* firer = MEKA_Create(0, 0, 1, 0, 0, 100, 200, 0, 0, 2);
    TaskRecord* enemy = MEKA_Create(1, 1, 1, 0, 0, 160, 200, 0, 180, 2);
    ASSERT_NE(firer, nullptr) << k.name;
    ASSERT_NE(enemy, nullptr) << k.name;
    ASSERT_NE(HIT_Pass_Create(), nullptr);
    MEKA_Dist_Update();
    MEKA_Target_Update(firer);
    MEKA_Target_Track(firer);
    ASSERT_EQ(WAZA_Start(firer, 0), 1) << k.name;
    MekaActor* e = MEKA_Actor(enemy);
    const int32_t hp = e->bars * MEKA_BAR_HP + e->bar_remainder;
    int32_t most = 0, landed = 0, hit_at = -1;
    for (int32_t f = 0; f < 60 && hit_at < 0; ++f) {
      MEKA_Dist_Update();
      TASK_Run_All();
      // A shot leaves its firer's chain when the firer's technique ends
      // with its volley, so the bullets are looked for in the pool.
      int32_t count = 0;
      for (int32_t n = 0; n < TASK_MAX; ++n) {
        const TaskRecord* b = TASK_Get(n);
        if (!b || !b->live || b->category != TASK_CAT_TAMA) continue;
        ++count;
        EXPECT_EQ(b->technique->fire_type, k.fire_type) << k.name;
        landed += b->technique->hits_landed;
      }
      most = std::max(most, count);
      if (e->bars * MEKA_BAR_HP + e->bar_remainder < hp) hit_at = f;
    }
    // A shot is one bullet, a laser a chain of segments; 60 pixels at 3 a
    // frame, less the two boxes, take about 15 frames (the segments' draws
    // move a laser's first hit by a frame or two).
    EXPECT_EQ(most > 1, k.fire_type != 0) << k.name;
    EXPECT_GE(hit_at, 14) << k.name;
    EXPECT_LE(hit_at, 18) << k.name;
    EXPECT_GT(landed, 0) << k.name;
    // The enemy is pushed away from the bullet, not toward it.
    EXPECT_GE(enemy->motion->x, 160) << k.name;
    HIT_Pass_Delete();
    TASK_Del_Tama_Eft();
    for (TaskRecord*& slot : MekaSlots) {
      if (slot) TASK_Delete(slot);
      slot = nullptr;
    }
    MEKA_Type_Unload(1);
  }
}

}  // namespace
