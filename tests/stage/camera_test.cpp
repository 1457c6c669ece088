// Battle cameras: the ring buffer against a fresh warp, following, the
// scroll area, shake, hit-stop and zoom frame by frame, the camera table,
// and eight cameras drawn by the scene pass into their own rectangles.
#include "stage/camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/files.h"
#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "stage/battle_view.h"
#include "stage/draw.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/sprite_draw.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

constexpr int32_t kColumns = 128, kRows = 96;  // a 2048 x 1536 map
constexpr int32_t kChips = 256;                // a 256 x 256 chip picture

class CameraTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    int32_t fullscreen = 0;
    ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
    BattleViewHooks = BattleViewHookTable{};
    FrameCount = 0;
    Map_Init();
    map_test::WriteChipPicture(256, 256);
    MapFile file = map_test::MakeMap(kColumns, kRows,
                                     map_test::RandomChips(7, size_t{kColumns} * kRows, kChips));
    file.areas[1] = MapArea{0, 0, 600, 1536};
    map_test::WriteMap("Field", file);
    ASSERT_EQ(Map_Load("Field"), 1);
    ASSERT_EQ(Map_Area_Select(0), 1);
  }
  void TearDown() override {
    BattleViewHooks = BattleViewHookTable{};
    Map_Free();
    ReleaseDisplay();
    StageTest::TearDown();
  }

  static CameraState* State(TaskRecord* camera) { return CAM_State(camera); }

  // The camera's buffer as CAM_Ring_Draw lays it out, without the key.
  static std::vector<uint16_t> View(TaskRecord* camera) {
    const CameraState* cs = CAM_State(camera);
    DisplaySurface* s = CreateSurface(cs->buffer_width, cs->buffer_height, SURFACE_CAPS_SYSTEM);
    const Rect saved = ScreenClipRect;
    SetScreenClipRect(0, 0, cs->buffer_width, cs->buffer_height);
    CAM_Ring_Draw(camera, s, 0, 0, 0);
    ScreenClipRect = saved;
    std::vector<uint16_t> out;
    SurfaceDesc d;
    LockSurface(s, &d);
    for (int32_t y = 0; y < d.height; ++y) {
      for (int32_t x = 0; x < d.width; ++x) out.push_back(d.pixels[y * (d.pitch / 2) + x]);
    }
    UnlockSurface(s);
    ReleaseSurface(s);
    return out;
  }

  // Where the two views first differ, as "x,y", or "" when they agree.
  static std::string FirstDifference(TaskRecord* camera, const std::vector<uint16_t>& a,
                                     const std::vector<uint16_t>& b) {
    const int32_t w = CAM_State(camera)->buffer_width;
    if (a.size() != b.size()) return "sizes differ";
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) {
        return std::to_string(i % w) + "," + std::to_string(i / w);
      }
    }
    return "";
  }

  // A camera freshly warped so that its buffer origin is (x, y), with no
  // area to clamp it.
  TaskRecord* WarpedTwin(const CameraState& like, int32_t x, int32_t y) {
    TaskRecord* twin =
        CAM_Create(7, 0, 0, like.view_width, like.view_height, like.buffer_width - like.view_width);
    const MapArea* area = BattleMap.current_area;
    BattleMap.current_area = nullptr;
    CAM_Warp(twin, x + like.half_view_width, y + like.half_view_height);
    BattleMap.current_area = area;
    return twin;
  }

  // The strips the last scroll sub-step queued say where in the ring each
  // entering map pixel went, as the static map objects are painted by them:
  // every corner and the middle of each strip must show its cell's chip
  // there. The number of pixels that do not.
  static int32_t StripsAstray(TaskRecord* camera) {
    const CameraState* cs = CAM_State(camera);
    DisplaySurface* ring = SPR_Surf_Get(camera->sprite->surface_slot);
    DisplaySurface* chips = SPR_Surf_Get(BattleMap.chip_picture);
    int32_t astray = 0;
    for (int32_t i = 0; i < cs->strip_count; ++i) {
      const CameraStrip& st = cs->strips[i];
      const int32_t dx = st.axis == 0 ? st.ring_x - st.left : -st.ring_x;
      const int32_t dy = st.axis == 0 ? -st.ring_y : st.ring_y - st.top;
      const int32_t xs[] = {st.left, st.right - 1, (st.left + st.right) / 2};
      const int32_t ys[] = {st.top, st.bottom - 1, (st.top + st.bottom) / 2};
      for (int32_t mx : xs) {
        for (int32_t my : ys) {
          const int32_t cx = mx >> 4, cy = my >> 4;
          uint16_t want = 0;
          if (cx >= 0 && cy >= 0 && cx < BattleMap.columns && cy < BattleMap.rows) {
            const MapCell& c = BattleMap.grid[static_cast<size_t>(cy) * BattleMap.columns + cx];
            want = stage_test::PixelAt(chips, c.chip_x + (mx & 15), c.chip_y + (my & 15));
          }
          if (stage_test::PixelAt(ring, mx + dx, my + dy) != want) ++astray;
        }
      }
    }
    return astray;
  }

  // An object to follow at (x, y, z).
  TaskRecord* Object(int32_t x, int32_t y, int32_t z) {
    TaskRecord* t = TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, 0);
    TASK_Pos_Init(TASK_Motion_Create(t), x, y, z);
    return t;
  }
};

// ---------------------------------------------------------------------------
// The ring buffer

TEST_F(CameraTest, AfterAnyScrollsTheRingShowsWhatAFreshWarpShows) {
  struct Walk {
    const char* name;
    int32_t width, height, margin;
    uint32_t seed;
    int32_t steps;
    int32_t max_step;    // per axis and step
    int32_t jump_every;  // 0: no jumps
  };
  const Walk walks[] = {
      {"small steps", 640, 480, 0, 1, 400, 20, 0},
      {"steps of several sub-steps", 640, 480, 0, 2, 200, 70, 0},
      {"one axis at a time", 640, 480, 0, 3, 200, -40, 0},
      {"jumps among the steps", 640, 480, 0, 4, 300, 20, 23},
      {"a buffer with a margin", 640, 480, 32, 5, 300, 40, 0},
      {"a view off the cell grid", 300, 200, 5, 6, 400, 33, 31},
      {"a small view", 64, 48, 0, 7, 400, 17, 0},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.name);
    TaskRecord* camera = CAM_Create(0, 0, 0, w.width, w.height, w.margin);
    ASSERT_NE(camera, nullptr);
    CameraState* cs = State(camera);
    // Off the map's edges too: cells beyond the grid show the key in both.
    BattleMap.current_area = nullptr;
    CAM_Warp(camera, 700, 500);
    GameSrand(w.seed);
    const int32_t low = -200, high_x = 2048 + 200 - cs->buffer_width;
    const int32_t high_y = 1536 + 200 - cs->buffer_height;
    const int32_t max = w.max_step < 0 ? -w.max_step : w.max_step;
    for (int32_t step = 1; step <= w.steps; ++step) {
      int32_t dx = GameRandRange(-max, max), dy = GameRandRange(-max, max);
      if (w.max_step < 0) (step & 1 ? dy : dx) = 0;
      if (w.jump_every && step % w.jump_every == 0) {
        dx = GameRandRange(-3000, 3000);
        dy = GameRandRange(-2000, 2000);
      }
      dx = std::clamp(cs->buffer_x + dx, low, high_x) - cs->buffer_x;
      dy = std::clamp(cs->buffer_y + dy, low, high_y) - cs->buffer_y;
      ScrollCamera(camera, dx, dy);
      ASSERT_EQ(StripsAstray(camera), 0) << "step " << step;
      if (step % 50 != 0 && step != w.steps) continue;
      TaskRecord* twin = WarpedTwin(*cs, cs->buffer_x, cs->buffer_y);
      ASSERT_EQ(State(twin)->buffer_x, cs->buffer_x);
      ASSERT_EQ(State(twin)->buffer_y, cs->buffer_y);
      ASSERT_EQ(FirstDifference(camera, View(camera), View(twin)), "")
          << "step " << step << " at " << cs->buffer_x << "," << cs->buffer_y;
      TASK_Delete(twin);
    }
    TASK_Delete(camera);
    ASSERT_EQ(Map_Area_Select(0), 1);
  }
}

TEST_F(CameraTest, AFollowingCameraThatZoomsAndShakesKeepsItsRingTrue) {
  TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
  CameraState* cs = State(camera);
  CAM_Warp(camera, 1024, 768);
  CAM_Set_Shake_Decay(camera, 1024);
  CAM_Set_Follow(camera, CAM_FOLLOW_POINT, CAM_KEEP, CAM_KEEP, CAM_KEEP);
  GameSrand(11);
  for (int32_t frame = 1; frame <= 600; ++frame) {
    ++FrameCount;
    if (frame % 40 == 1) CAM_Set_Point(camera, GameRandRange(0, 2048), GameRandRange(0, 1536));
    if (frame % 97 == 0) CAM_Set_Speed(camera, GameRandRange(2, 60), GameRandRange(2, 60), 3);
    if (frame % 151 == 0) CAM_Set_Speed(camera, CAM_SPEED_JUMP, CAM_KEEP, CAM_KEEP);
    if (frame % 61 == 0) {
      CAM_Set_Zoom(camera, CAM_KEEP, GameRandRange(160, 400), GameRandRange(1, 12),
                   GameRandRange(1, 12));
    }
    if (frame % 33 == 0) CAM_Hit_Stop(camera, 6, GameRandRange(4, 40));
    CAM_Zoom_Step(camera);
    CAM_Step(camera, 1);
    if (frame % 75 != 0) continue;
    TaskRecord* twin = WarpedTwin(*cs, cs->buffer_x, cs->buffer_y);
    ASSERT_EQ(FirstDifference(camera, View(camera), View(twin)), "") << "frame " << frame;
    TASK_Delete(twin);
  }
}

// ---------------------------------------------------------------------------
// Following

TEST_F(CameraTest, TheCentreMovesAtTheSpeedBeforeTheRampAndStopsOnItsTarget) {
  struct Case {
    const char* name;
    int32_t speed, target_speed, step;
    std::vector<int32_t> centre_x, speed_after;
  };
  const Case cases[] = {
      {"speed 16", 16, 16, 2, {1015, 1031, 1047, 1063, 1079, 1095, 1100, 1100}, {}},
      {"a ramp from 16 to 32 by 2",
       16,
       32,
       2,
       {1015, 1033, 1053},
       {18, 20, 22, 24, 26, 28, 30, 32, 32}},
      {"a jump", CAM_SPEED_JUMP, 16, 2, {1100, 1100}, {CAM_SPEED_JUMP}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
    CAM_Warp(camera, 1000, 600);
    CAM_Set_Speed(camera, c.speed, c.target_speed, c.step);
    CAM_Set_Follow(camera, CAM_FOLLOW_POINT, CAM_KEEP, CAM_KEEP, CAM_KEEP);
    CAM_Set_Point(camera, 1100, 600);
    CameraState* cs = State(camera);
    const size_t frames = std::max(c.centre_x.size(), c.speed_after.size());
    for (size_t f = 0; f < frames; ++f) {
      CAM_Follow_Step(camera, 0);
      if (f < c.centre_x.size()) {
        EXPECT_EQ(cs->centre_x, c.centre_x[f]) << "frame " << f + 1;
      }
      if (f < c.speed_after.size()) {
        EXPECT_EQ(cs->speed, c.speed_after[f]) << "frame " << f + 1;
      }
      EXPECT_EQ(cs->centre_y, 600);
      // The buffer keeps the view's top-left under the centre.
      EXPECT_EQ(cs->buffer_x, cs->centre_x - 320);
    }
    TASK_Delete(camera);
  }
}

TEST_F(CameraTest, TheCentreStaysInTheScrollArea) {
  TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
  CameraState* cs = State(camera);
  CAM_Set_Speed(camera, CAM_SPEED_JUMP, CAM_KEEP, CAM_KEEP);
  CAM_Set_Follow(camera, CAM_FOLLOW_POINT, CAM_KEEP, CAM_KEEP, CAM_KEEP);
  struct Case {
    int32_t area, x, y, centre_x, centre_y;
  };
  const Case cases[] = {
      {0, -500, -500, 320, 240},
      {0, 5000, 5000, 2048 - 320, 1536 - 240},
      {0, 900, 700, 900, 700},        // inside: no change
      {1, 300, 700, 600 - 320, 700},  // narrower than the view: the right bound wins
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Map_Area_Select(c.area), 1);
    CAM_Set_Point(camera, c.x, c.y);
    CAM_Follow_Step(camera, 0);
    EXPECT_EQ(cs->centre_x, c.centre_x) << c.x << "," << c.y;
    EXPECT_EQ(cs->centre_y, c.centre_y) << c.x << "," << c.y;
    EXPECT_EQ(cs->centre_fx, cs->centre_x << 16);
  }
}

TEST_F(CameraTest, FollowModesAimAtTheirObjectsAndFallBackWhenTheyGo) {
  BattleViewHooks.body_height = [](TaskRecord*) { return 40; };
  TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
  CAM_Warp(camera, 1000, 700);
  CameraState* cs = State(camera);
  TaskRecord* first = Object(900, 800, 30);
  TaskRecord* second = Object(1200, 800, 30);
  int32_t x = 0, y = 0;

  CAM_Set_Follow(camera, CAM_FOLLOW_FIXED, first->tNo, second->tNo, 0);
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(x, 1000);
  EXPECT_EQ(y, 700);

  CAM_Set_Follow(camera, CAM_FOLLOW_ONE, CAM_KEEP, CAM_KEEP, CAM_KEEP);
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(x, 900);
  EXPECT_EQ(y, 800 - 20 - 30);

  // 300 pixels apart, margin 80: 80 from the first toward the second.
  CAM_Set_Follow(camera, CAM_FOLLOW_TWO, CAM_KEEP, CAM_KEEP, CAM_KEEP);
  CAM_Set_Margin(camera, 80, 80);
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(x, 980);
  EXPECT_EQ(y, 800 - 30);
  CAM_Set_Speed(camera, CAM_SPEED_JUMP, CAM_KEEP, CAM_KEEP);
  CAM_Follow_Step(camera, 0);
  EXPECT_EQ(cs->centre_x, 980);
  // The second higher up by 100: half of it, within the margin.
  second->motion->y = 700;
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(y, 800 - 30 - 50);
  // Lower down: half the gap added to the first's top, limited to 80.
  second->motion->y = 1000;
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(y, 800 - 30 - 20 + 80);
  // A negative margin keeps the first object's axis.
  CAM_Set_Margin(camera, -1, 80);
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(x, 900);

  TASK_Delete(second);
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(cs->follow_mode, CAM_FOLLOW_ONE);
  EXPECT_EQ(x, 900);
  EXPECT_EQ(y, 800 - 30);
  TASK_Delete(first);
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(cs->follow_mode, CAM_FOLLOW_FIXED);
  EXPECT_EQ(x, cs->centre_x);
  // Numbers from outside the pool follow nothing.
  CAM_Set_Follow(camera, CAM_FOLLOW_ONE, 99999, -5, CAM_KEEP);
  CAM_Get_Target(camera, &x, &y);
  EXPECT_EQ(cs->follow_mode, CAM_FOLLOW_FIXED);
}

// ---------------------------------------------------------------------------
// Shake, hit-stop and zoom against frames

TEST_F(CameraTest, HitStopHoldsTheActorsAndLetsEffectsMoveEveryFourthFrame) {
  TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
  CameraState* cs = State(camera);
  CAM_Hit_Stop(camera, 6, 8);
  EXPECT_EQ(cs->hit_stop_frames, 7);
  EXPECT_EQ(cs->shake_amplitude, 4);
  CAM_Hit_Stop(camera, 6, 8);
  EXPECT_EQ(cs->hit_stop_frames, 7);
  EXPECT_EQ(cs->shake_amplitude, 5);
  CAM_Hit_Stop(camera, 3, 1);  // a weak hit still shakes by 2 / 4
  EXPECT_EQ(cs->shake_amplitude, 5);

  struct Frame {
    int32_t stop_state, actors, effects;
  };
  const Frame frames[] = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 0, 0},
                          {1, 0, 0}, {3, 1, 1}, {0, 1, 1}, {0, 1, 1}};
  for (size_t f = 0; f < std::size(frames); ++f) {
    EXPECT_EQ(CAM_Get_Stop_State(), frames[f].stop_state) << "frame " << f;
    int32_t actors = -1, effects = -1;
    CAM_Hit_Stop_Tick(&actors, &effects);
    EXPECT_EQ(actors, frames[f].actors) << "frame " << f;
    EXPECT_EQ(effects, frames[f].effects) << "frame " << f;
  }

  // The counting alone: 0, 0, 0, 1, 0, 0, then 2 on the last frame.
  CAM_Hit_Stop(camera, 6, 8);
  std::vector<int32_t> counts;
  for (int32_t f = 0; f < 8; ++f) counts.push_back(CAM_Hit_Stop_Count(camera));
  EXPECT_EQ(counts, (std::vector<int32_t>{0, 0, 0, 1, 0, 0, 2, -1}));

  // A super technique stops the actors, not the effects, and counts nothing.
  BattleViewHooks.super_count = [] { return 1; };
  CAM_Hit_Stop(camera, 6, 8);
  int32_t actors = -1, effects = -1;
  CAM_Hit_Stop_Tick(&actors, &effects);
  EXPECT_EQ(actors, 0);
  EXPECT_EQ(effects, 1);
  EXPECT_EQ(CAM_Get_Stop_State(), 2);
  EXPECT_EQ(cs->hit_stop_frames, 7);
}

TEST_F(CameraTest, HitsAtAPointStopEveryCameraThatSeesIt) {
  TaskRecord* left = CAM_Create(0, 0, 0, 320, 240, 0);
  TaskRecord* right = CAM_Create(1, 320, 0, 320, 240, 0);
  State(left)->view_left = 0;
  State(left)->view_top = 0;
  State(right)->view_left = 1000;
  State(right)->view_top = 0;
  CAM_Hit_Stop_At(320, 240, 4, 8);  // the far corner of the left view counts
  EXPECT_EQ(State(left)->hit_stop_frames, 5);
  EXPECT_EQ(State(right)->hit_stop_frames, 0);
  CAM_Hit_Stop_Cam_At(right, 100, 100, 9, 8);
  EXPECT_EQ(State(right)->hit_stop_frames, 10);
  EXPECT_EQ(State(left)->hit_stop_frames, 10);
  // Each camera holds the world until its own hit-stop ends.
  CAM_Shake_Stop(left);
  EXPECT_EQ(State(left)->hit_stop_frames, 0);
  EXPECT_EQ(State(left)->shake_amplitude, 0);
  EXPECT_EQ(State(left)->shake_decay, 1024);
  EXPECT_EQ(CAM_Get_Stop_State(), 1);
}

TEST_F(CameraTest, TheShakeAlternatesFromItsFirstStepAndDecays) {
  TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
  CameraState* cs = State(camera);
  struct Case {
    const char* name;
    int32_t decay;
    std::vector<int32_t> offsets;  // step 1 on (odd steps +, even -)
  };
  const Case cases[] = {
      {"normal decay", 1024, {16, -12, 9, -7, 6, -5, 4, -3, 2, -1, 0, 0}},
      {"no decay", 0, {16, -16, 16, -16}},
      // 2048 shrinks by 32 a frame: a seventh, then a sixth...
      {"slow decay", 2048, {16, -14, 12, -11, 10, -9}},
  };
  // Whatever frame of the program the shake begins in: a replayed fight
  // runs at other frames than the one recorded.
  for (uint32_t first_frame : {1u, 2u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " from frame " + std::to_string(first_frame));
      CAM_Shake_Stop(camera);
      cs->shake_amplitude = 16;
      CAM_Set_Shake_Decay(nullptr, c.decay);
      std::vector<int32_t> offsets;
      for (size_t f = 0; f < c.offsets.size(); ++f) {
        FrameCount = first_frame + static_cast<uint32_t>(f);
        CAM_Shake_Step(camera);
        offsets.push_back(cs->shake_offset);
      }
      EXPECT_EQ(offsets, c.offsets);
    }
  }
  // A shake that dies out and a new one that starts: upward again.
  CAM_Shake_Stop(camera);
  CAM_Set_Shake_Decay(nullptr, 1024);
  cs->shake_amplitude = 2;
  for (int i = 0; i < 3; ++i) CAM_Shake_Step(camera);
  EXPECT_EQ(cs->shake_amplitude, 0);
  CAM_Hit_Stop(camera, 0, 16);
  FrameCount = 100;
  CAM_Shake_Step(camera);
  EXPECT_EQ(cs->shake_offset, 8);
  // The offset moves the centre, within the area.
  CAM_Shake_Stop(camera);
  CAM_Warp(camera, 1000, 700);
  cs->shake_amplitude = 6;
  FrameCount = 1;
  CAM_Step(camera, 1);
  EXPECT_EQ(cs->centre_y, 706);
  EXPECT_EQ(cs->buffer_y, 706 - 240);
}

TEST_F(CameraTest, AZoomRunsToItsTargetAndBackToTheBaseScale) {
  TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
  CameraState* cs = State(camera);
  CAM_Set_Zoom(camera, 256, 512, 8, 16);
  EXPECT_EQ(cs->scale_x, 256);
  EXPECT_EQ(cs->target_scale_x, 128);
  EXPECT_EQ(cs->zoom_speed_x, -8);
  EXPECT_EQ(cs->return_speed_x, 8);  // halved on the way back from a zoom in
  std::vector<int32_t> scales;
  for (int32_t f = 0; f < 34; ++f) {
    CAM_Zoom_Step(camera);
    scales.push_back(cs->scale_x);
    EXPECT_EQ(cs->scale_y, cs->scale_x);
    EXPECT_EQ(cs->zoomed_width, 640 * cs->scale_x / 256);
  }
  std::vector<int32_t> expected;
  for (int32_t s = 248; s >= 128; s -= 8) expected.push_back(s);
  for (int32_t s = 136; s <= 256; s += 8) expected.push_back(s);
  expected.push_back(256);
  expected.push_back(256);
  EXPECT_EQ(scales, expected);
  EXPECT_EQ(cs->zoom_speed_x, 0);

  // Zooming out (a value below 256) runs at half the speed.
  CAM_Set_Zoom(camera, 256, 0, 8, 8);
  EXPECT_EQ(cs->target_scale_x, 384);
  EXPECT_EQ(cs->zoom_speed_x, 4);
  EXPECT_EQ(cs->return_speed_x, 8);
  CAM_Zoom_Step(camera);
  EXPECT_EQ(cs->scale_x, 260);
  EXPECT_EQ(cs->zoomed_height, 480 * 260 / 256);
  // A speed given against the direction of the zoom is turned round; with
  // no start given the speed counts as one of zooming out, and is halved.
  CAM_Set_Zoom(camera, CAM_KEEP, 512, 4, CAM_KEEP);
  EXPECT_EQ(cs->zoom_speed_x, -2);
  // Nothing for a camera that is gone.
  TASK_Delete(camera);
  CAM_Set_Zoom(camera, 256, 512, 8, 16);
  CAM_Zoom_Step(camera);
  CAM_Hit_Stop(camera, 5, 5);
  CAM_Set_Zoom(nullptr, 256, 512, 8, 16);
}

// ---------------------------------------------------------------------------
// The table, creation and geometry

TEST_F(CameraTest, CreationRefusesNumbersAndSizesOutOfRange) {
  struct Case {
    int32_t index, width, height, margin;
  };
  const Case refused[] = {{8, 640, 480, 0},
                          {-1, 640, 480, 0},
                          {0, 0, 480, 0},
                          {0, 640, -4, 0},
                          {0, 640, 480, -1},
                          {0, CAM_BUFFER_MAX, 480, 1},
                          {0, 100, 100, CAM_BUFFER_MAX}};
  for (const Case& c : refused) {
    EXPECT_EQ(CAM_Create(c.index, 0, 0, c.width, c.height, c.margin), nullptr)
        << c.index << " " << c.width << "x" << c.height << "+" << c.margin;
  }
  EXPECT_EQ(CAM_Get(8), nullptr);
  EXPECT_EQ(CAM_Get(-1), nullptr);
  for (int32_t i = 0; i < CAM_COUNT; ++i) EXPECT_EQ(CAM_Get(i), nullptr);
}

TEST_F(CameraTest, ANewViewSizeRemakesTheRingAndTheZoomSurface) {
  TaskRecord* camera = CAM_Create(2, 10, 20, 640, 480, 0);
  ASSERT_EQ(CAM_Get(2), camera);
  CameraState* cs = State(camera);
  EXPECT_EQ(camera->layer, 3);
  EXPECT_EQ(cs->margin_x, 80);
  EXPECT_EQ(cs->speed, 16);
  EXPECT_EQ(cs->target_speed, 32);
  EXPECT_EQ(cs->speed_step, 2);
  int32_t w = 0, h = 0;
  ASSERT_EQ(SPR_Surf_Size(camera->sprite->surface_slot, &w, &h), 1);
  EXPECT_EQ(w, 656);
  EXPECT_EQ(h, 496);
  ASSERT_EQ(SPR_Surf_Size(cs->zoom_surface, &w, &h), 1);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  SpriteInstance* image = SPR_Get(camera->sprite->instance);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->priority, 250);
  EXPECT_EQ(image->x, 10);
  ASSERT_NE(SPR_Get(camera->sprite->instance2), nullptr);
  EXPECT_EQ(SPR_Get(camera->sprite->instance2)->callback, CAM_Ring_Sprite_Draw);

  ASSERT_EQ(CAM_Set_View(camera, 0, 240, 320, 240, 32), 1);
  ASSERT_EQ(SPR_Surf_Size(camera->sprite->surface_slot, &w, &h), 1);
  EXPECT_EQ(w, 368);
  EXPECT_EQ(h, 288);
  ASSERT_EQ(SPR_Surf_Size(cs->zoom_surface, &w, &h), 1);
  EXPECT_EQ(w, 352);
  EXPECT_EQ(h, 272);
  EXPECT_EQ(SPR_Get(camera->sprite->instance)->surface_slot, camera->sprite->surface_slot);
  EXPECT_EQ(SPR_Get(camera->sprite->instance)->y, 240);
  EXPECT_EQ(cs->base_scale_x, 256 * 320 / 352);
  EXPECT_EQ(cs->scale_x, cs->base_scale_x);
  EXPECT_EQ(CAM_Set_View(camera, 0, 0, 0, 240, 0), 0);

  // The task takes its surfaces and instances with it.
  const int32_t zoom = cs->zoom_surface, ring = camera->sprite->surface_slot;
  TASK_Delete(camera);
  EXPECT_EQ(SurfaceTable[zoom].refs, 0);
  EXPECT_EQ(SurfaceTable[ring].refs, 0);
  EXPECT_EQ(CAM_Get(2), nullptr);
}

TEST_F(CameraTest, ACameraClearsItsTableEntryOnlyWhileTheEntryIsItsOwn) {
  TaskRecord* old_camera = CAM_Create(0, 0, 0, 640, 480, 0);
  CAM_Table_Clear();  // as freeing the map does
  TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
  TASK_Delete(old_camera);
  EXPECT_EQ(CAM_Get(0), camera);
  TASK_Delete(camera);
  EXPECT_EQ(CAM_Get(0), nullptr);
}

TEST_F(CameraTest, ReloadingTheMapLeavesNoCameraOfTheOldOne) {
  TaskRecord* a = CAM_Create(0, 0, 0, 640, 480, 0);
  TaskRecord* b = CAM_Create(5, 0, 0, 320, 240, 0);
  const int16_t a_no = a->tNo, b_no = b->tNo;
  ASSERT_EQ(Map_Load("Field"), 1);
  EXPECT_FALSE(TASK_Get(a_no)->live);
  EXPECT_FALSE(TASK_Get(b_no)->live);
  EXPECT_EQ(CAM_Get(0), nullptr);
  TaskRecord* fresh = CAM_Create(0, 0, 0, 640, 480, 0);
  EXPECT_EQ(CAM_Get(0), fresh);
  // A failed reload takes the camera too.
  EXPECT_EQ(Map_Load("Missing"), 0);
  EXPECT_FALSE(fresh->live);
}

TEST_F(CameraTest, AttachingMakesTheTaskTheParentAndTellsTheBattleSide) {
  static TaskRecord* told_task = nullptr;
  static TaskRecord* told_camera = nullptr;
  BattleViewHooks.camera_attach = [](TaskRecord* t, TaskRecord* c) {
    told_task = t;
    told_camera = c;
  };
  TaskRecord* camera = CAM_Create(1, 0, 0, 640, 480, 0);
  TaskRecord* mecha = Object(10, 10, 0);
  CAM_Attach(1, mecha);
  EXPECT_EQ(camera->links[0], mecha);
  EXPECT_EQ(told_task, mecha);
  EXPECT_EQ(told_camera, camera);
  told_task = nullptr;
  CAM_Attach(4, mecha);  // no camera 4
  EXPECT_EQ(told_task, nullptr);
}

// ---------------------------------------------------------------------------
// Drawing

TEST_F(CameraTest, EightCamerasEachDrawIntoTheirOwnRectangle) {
  TaskRecord* root = DRAW_Create_Root();
  ASSERT_NE(root, nullptr);
  static constexpr uint16_t kClear = 1, kSprite = 0x7C1F;
  TaskRecord* cameras[CAM_COUNT];
  // Views of 150 x 230 with 10-pixel gaps between them, each over its own
  // part of the map, and in each a 40 x 40 sprite 10 pixels from the view's
  // right edge: what of it lies past the edge must not show.
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    const int32_t sx = 160 * (i % 4) + 5, sy = 240 * (i / 4) + 5;
    cameras[i] = CAM_Create(i, sx, sy, 150, 230, 0);
    ASSERT_NE(cameras[i], nullptr);
    CAM_Warp(cameras[i], 300 + 200 * i, 250 + 90 * i);
    const CameraState* cs = State(cameras[i]);
    TaskRecord* t = TASK_Create(TASK_CAT_PARTS, TASK_GROUP_SYSTEM, 0);
    TaskSprite* sprite = TASK_Spr_Create(t);
    sprite->surface_slot = stage_test::MakeFilledSlot(40, 40, kSprite);
    sprite->instance = SPR_Find_Free();
    ASSERT_EQ(SPR_Create_Image(sprite->instance, t->tNo, 128, cs->buffer_x + 140,
                               cs->buffer_y + 100, sprite->surface_slot, nullptr),
              1);
  }
  // Pixels of the gaps that are not the clear colour.
  auto gap_pixels_drawn = [] {
    const std::vector<uint16_t> screen = stage_test::Pixels(BackBuffer);
    int32_t drawn = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        const bool gap = x % 160 < 5 || x % 160 >= 155 || y % 240 < 5 || y % 240 >= 235;
        if (gap && screen[static_cast<size_t>(y) * 640 + x] != kClear) ++drawn;
      }
    }
    return drawn;
  };
  TASK_Run(root);
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    const CameraState* cs = State(cameras[i]);
    const std::vector<uint16_t> view = View(cameras[i]);
    int32_t wrong = 0;
    for (int32_t y = 0; y < 230; ++y) {
      for (int32_t x = 0; x < 150; ++x) {
        const bool sprite = x >= 140 && y >= 100 && y < 140;
        const uint16_t expected = sprite ? kSprite : view[static_cast<size_t>(y) * 150 + x];
        if (stage_test::PixelAt(BackBuffer, cs->screen_x + x, cs->screen_y + y) != expected) {
          ++wrong;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "camera " << i;
  }
  EXPECT_EQ(gap_pixels_drawn(), 0);
  // The debug grid keeps to the views as well.
  stage_test::SetDebugSwitch(DBG_SW_MAP_GRID, 1);
  TASK_Run(root);
  for (int32_t i = 0; i < CAM_COUNT; ++i) {
    const CameraState* cs = State(cameras[i]);
    EXPECT_EQ(stage_test::PixelAt(BackBuffer, cs->screen_x + (16 - (cs->buffer_x & 15)) % 16,
                                  cs->screen_y + 50),
              PackScreenColor(255, 0, 0))
        << "camera " << i;
  }
  EXPECT_EQ(gap_pixels_drawn(), 0);
}

TEST_F(CameraTest, ACameraLoadsTheMapsBackgroundsAndTheMapFreesThem) {
  TaskRecord* root = DRAW_Create_Root();
  host::CreateDirectory("Bmp\\Back");
  GrpImage sky;
  sky.bpp = 16;
  sky.width = 8;
  sky.height = 4;
  sky.data.assign(8 * 4 * 2, 0x11);
  ASSERT_EQ(WriteGrp("Bmp\\Back\\Sky.grp", &sky, false), 1);
  MapFile file = map_test::MakeMap(4, 4, {});
  file.back_names[0] = map_test::NameField("Bmp\\Back\\Sky.bmp");
  file.back_names[3] = map_test::NameField("Bmp\\Back\\Sky");  // no extension
  map_test::WriteMap("Backs", file);
  ASSERT_EQ(Map_Load("Backs"), 1);
  RenderRoot* data = static_cast<RenderRoot*>(root->data);
  DRAW_Set_Back_Image(5);
  ASSERT_NE(CAM_Create(0, 0, 0, 640, 480, 0), nullptr);
  EXPECT_GE(data->pictures[0].surface, 0);
  EXPECT_EQ(data->pictures[0].width, 8);
  EXPECT_GE(data->pictures[3].surface, 0);
  EXPECT_EQ(data->pictures[1].surface, -1);
  EXPECT_EQ(data->back_picture, 0);
  Map_Free();
  EXPECT_EQ(data->pictures[0].surface, -1);
  EXPECT_EQ(data->pictures[3].surface, -1);
}

TEST_F(CameraTest, TheDebugOverlayOutlinesTheCellsByTheirBlockingBits) {
  std::vector<uint16_t> attr(16, 0);
  attr[5] = 1;  // cell (1, 1)
  attr[6] = 6;  // cell (2, 1): bits 1 and 2
  map_test::WriteMap("Bits", map_test::MakeMap(4, 4, {}, attr));
  ASSERT_EQ(Map_Load("Bits"), 1);
  ASSERT_EQ(Map_Area_Select(0), 1);
  TaskRecord* camera = CAM_Create(0, 0, 0, 64, 64, 0);
  CAM_Warp(camera, 32, 32);
  stage_test::SetDebugSwitch(DBG_SW_MAP_GRID, 1);
  DisplaySurface* s = CreateSurface(100, 100, SURFACE_CAPS_SYSTEM);
  SetScreenClipRect(10, 10, 64, 64);
  CAM_Ring_Draw(camera, s, 10, 10, 0);
  const uint16_t red = PackScreenColor(255, 0, 0), blue = PackScreenColor(0, 0, 255);
  const uint16_t cyan = PackScreenColor(0, 255, 255), green = PackScreenColor(0, 255, 0);
  using stage_test::PixelAt;
  EXPECT_EQ(PixelAt(s, 10 + 5, 10), red);  // the cell grid
  EXPECT_EQ(PixelAt(s, 10, 10 + 37), red);
  EXPECT_EQ(PixelAt(s, 10 + 16 + 5, 10 + 16), blue);       // bit 0, on the cell's edge
  EXPECT_EQ(PixelAt(s, 10 + 32 + 5, 10 + 16 + 2), cyan);   // bit 1, 2 in
  EXPECT_EQ(PixelAt(s, 10 + 32 + 5, 10 + 16 + 4), green);  // bit 2, 4 in
  EXPECT_NE(PixelAt(s, 10 + 5, 10 + 5), blue);
  // Nothing past the clip: the grid line at y 74 stops at x 74.
  EXPECT_NE(PixelAt(s, 80, 10 + 48), red);
  EXPECT_EQ(PixelAt(s, 5, 10 + 16), 0);
  ReleaseSurface(s);
}

TEST_F(CameraTest, AViewZoomedPastWhatItsSurfacesHoldIsDrawnWithinThem) {
  TaskRecord* root = DRAW_Create_Root();
  TaskRecord* camera = CAM_Create(0, 0, 0, 640, 480, 0);
  CAM_Warp(camera, 1000, 700);
  CameraState* cs = State(camera);
  // Out to 1.5 times the view (the zoom surface holds the view only), then
  // scales that no margin could hold: far out, and below nothing.
  for (int32_t zoom : {0, -2000, 2000, 600}) {
    SCOPED_TRACE(zoom);
    CAM_Set_Zoom(camera, zoom, CAM_KEEP, CAM_KEEP, CAM_KEEP);
    ASSERT_NE(cs->scale_x, 256);
    FillSurfaceRect(BackBuffer, nullptr, 0);
    TASK_Run(root);
    CAM_Step(camera, 1);
  }
  // A view zoomed in by half shows the middle of the buffer stretched.
  CAM_Set_Zoom(camera, 512, CAM_KEEP, CAM_KEEP, CAM_KEEP);
  TASK_Run(root);
  EXPECT_EQ(cs->zoomed_width, 320);
  // The same region of the ring, stretched by the same blit.
  DisplaySurface* part = CreateSurface(320, 240, SURFACE_CAPS_SYSTEM);
  DisplaySurface* expected = CreateSurface(640, 480, SURFACE_CAPS_SYSTEM);
  SetScreenClipRect(0, 0, 640, 480);
  CAM_Ring_Draw(camera, part, cs->buffer_x - cs->view_left, cs->buffer_y - cs->view_top, 0);
  BltStretched(expected, nullptr, part, nullptr, 0, 1);
  const std::vector<uint16_t> shown = stage_test::Pixels(BackBuffer);
  const std::vector<uint16_t> want = stage_test::Pixels(expected);
  EXPECT_EQ(std::mismatch(shown.begin(), shown.end(), want.begin()).first - shown.begin(),
            static_cast<std::ptrdiff_t>(shown.size()));
  ReleaseSurface(part);
  ReleaseSurface(expected);
}

}  // namespace
