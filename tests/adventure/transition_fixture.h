// The transition tests' rig: a 640 x 480 display with the adventure's back
// buffer, caches and screen-object manager, a game context, recorders in
// place of the battle side's entry points, and helpers that start an
// effect, run frames the way the adventure does and write pictures into a
// folder file system.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "adv_surface_fixture.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/transition_test_seams.h"
#include "platform/formats/wave_format.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"

namespace tvo_test {

// What the transitions asked of the battle side.
struct BattleCalls {
  std::vector<int32_t> active;  // Battle_Set_Active flags in order
  std::vector<int32_t> scene;   // DRAW_Scene_Show flags in order
  int32_t map_loaded = 0;
};
inline BattleCalls gBattleCalls;

inline int32_t RecordActive(int32_t flag) {
  gBattleCalls.active.push_back(flag);
  return 1;
}
inline void RecordScene(int32_t flag) {
  gBattleCalls.scene.push_back(flag);
}
inline int32_t RecordedMapLoaded() {
  return gBattleCalls.map_loaded;
}

// A WAV member of a tenth of a second.
inline std::vector<uint8_t> ShortWav() {
  std::vector<int16_t> samples(2205, 1000);
  return BuildPcmWav(Pcm16Format(1, 22050), samples.data(), samples.size() * 2);
}

inline constexpr uint32_t kSky = 0x4080C0;
inline constexpr uint32_t kRed = 0xF00000;

class TransitionTest : public AdvDisplayTest {
 protected:
  void SetUp() override {
    AdvDisplayTest::SetUp();
    gBattleCalls = BattleCalls{};
    gTransitionTestSeams = {RecordActive, RecordScene, RecordedMapLoaded};
    ASSERT_EQ(AdvKernelCreate(), 1);
    ClearSceneTables();
    gGameContext = new GameContext();
    gSkipActive = 0;
    gClickConsumed = 0;
    gShakeX = gShakeY = 0;
    MouseButtonState = 0;
    GamePad = VirtualPad{};
    WaitKind = WAIT_IDLE;
  }
  void TearDown() override {
    AdvKernelDestroy();
    ClearSceneTables();
    delete gGameContext;
    gGameContext = nullptr;
    delete gMainFileSystem;
    gMainFileSystem = nullptr;
    for (VisualInfo& v : gVisualInfo) v = VisualInfo{};
    ResetTransitionTestSeams();
    AdvDisplayTest::TearDown();
  }

  // The back buffer filled with one colour, the frame a transition captures.
  void PaintBackBuffer(uint16_t colour) { gBackBuffer->FillRect(0, 0, 640, 480, colour, 0, 256); }
  uint16_t Screen(int32_t x, int32_t y) { return Px(gBackBuffer, x, y); }

  template <typename T>
  T* Start(std::initializer_list<std::pair<int, intptr_t>> words) {
    ScreenObjectParams p{};
    for (auto [i, v] : words) p.words[i] = v;
    auto* object = new T();
    gScreenObjects->Add(object, &p);
    gScreenObjects->FlushPending();
    return object;
  }
  void Frame(ScreenObject* effect) {
    effect->Update();
    if (!effect->dead) effect->Draw();
  }
  // One frame of the screen objects as the adventure runs it: the queues
  // flushed, the dead reaped, every object updated, the layers drawn.
  // `mouse` and `pad` are this frame's presses.
  void AdvFrame(uint32_t mouse = 0, uint16_t pad = 0) {
    MouseButtonState = mouse;
    GamePad.pressed = pad;
    gClickConsumed = 0;
    FlushScreenObjects();
    ReapScreenObjects();
    UpdateScreenObjects();
    DrawScreenLayers();
    MouseButtonState = 0;
    GamePad.pressed = 0;
  }

  // Visual 3: a sky base with a red 10 x 10 overlay at (100, 50) and an
  // overlay that is missing from the archive; visual 4: a red base.
  void WriteVisuals() {
    WriteMember("sky.bmp", Bmp24(640, 480, std::vector<uint32_t>(640 * 480, kSky)));
    WriteMember("red.bmp", Bmp24(10, 10, std::vector<uint32_t>(100, kRed)));
    WriteMember("redbase.bmp", Bmp24(640, 480, std::vector<uint32_t>(640 * 480, kRed)));
    gMainFileSystem = Mount().release();
    VisualInfo& v = gVisualInfo[3];
    std::strcpy(v.base, "sky.bmp");
    std::strcpy(v.overlays[0].name, "red.bmp");
    v.overlays[0].x = 100;
    v.overlays[0].y = 50;
    std::strcpy(v.overlays[1].name, "missing.bmp");
    std::strcpy(gVisualInfo[4].base, "redbase.bmp");
  }
  uint16_t Colour(uint32_t rgb) { return Rgb5(rgb >> 19, (rgb >> 11) & 31, (rgb >> 3) & 31); }
};

}  // namespace tvo_test
