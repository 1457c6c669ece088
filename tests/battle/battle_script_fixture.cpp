/*
 * Wraps the shared mecha world with a clean battle script for each test. Setup writes model 1's
 * sprite before loading that type, then installs a hook that records each wait kind the script is
 * parked with in the static parks_, which outlives a test and so is cleared here. Tests then place
 * mecha through the script's own command and read parks_ or the message boxes.
 */
#include "battle/battle_script_fixture.h"

#include "battle/battle_script.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/mscr.h"
#include "battle/secnt.h"
#include "host/headless/headless.h"
#include "stage/battle_view.h"
#include "stage/map.h"
#include "stage/task.h"

namespace battle_test {

std::vector<int32_t> BattleScriptTest::parks_;

void BattleScriptTest::SetUp() {
  MekaWorldTest::SetUp();
  // Model 1 draws: one image, standing and falling animations.
  WriteSprite(1, MekaSprite(1, {0}, {{6, {0}}, {26, {0}}}));
  MEKA_Type_Load(1, 0);
  parks_.clear();
  // The stage finds mecha by slot, as the game's wiring lets it.
  BattleViewHooks.meka_task = [](int32_t id) { return MekaSlots[id]; };
  BattleScriptHooks = BattleScriptHookTable{};
  BattleScriptHooks.set_wait_kind = [](int32_t kind) { parks_.push_back(kind); };
  Battle_Reset();
  Battle_Kind_Set(BKIND_STORY);
  BattleFrameCount = BattleTotalFrames = 0;
  BattleEndCount = 0;
  for (auto& team : BatWndStack) {
    for (uint8_t& place : team) place = 0;
  }
}

// The panels are deleted through the mecha still in MekaSlots, so the base world goes last.
// Emptying the hooks before Battle_Reset keeps the reset out of parks_.
void BattleScriptTest::TearDown() {
  sECNT_Delete();
  for (TaskRecord* m : MekaSlots) {
    if (m) HUD_BatWnd_Delete(m);
  }
  BattleScriptHooks = BattleScriptHookTable{};
  Battle_Reset();
  for (MapSpawnPoint& p : BattleMap.spawn_points) p = MapSpawnPoint{};
  MekaWorldTest::TearDown();
}

TaskRecord* BattleScriptTest::Place(int32_t team, int32_t slot, int32_t kind, int32_t type,
                                    int32_t x, int32_t y, int32_t z) {
  mSCR_Chr_Set(team, slot, type, 0, kind, x, y, z);
  return MekaSlots[slot];
}

// Counts boxes, not occurrences: a box holding the text twice adds one.
int32_t BattleScriptTest::Notices(const std::string& text) {
  int32_t n = 0;
  for (const auto& box : host::headless::MessageBoxes()) {
    if (box.text_sjis.find(text) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace battle_test
