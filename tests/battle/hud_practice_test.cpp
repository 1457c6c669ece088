// The practice list: its columns, its rows lit and dimmed, and the use,
// damage and bar cells of a row and of the total.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "battle/battle_script_fixture.h"
#include "battle/hud.h"
#include "battle/meka.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "platform/raster/display.h"
#include "platform/surface_fixture.h"
#include "stage/sprite.h"
#include "stage/task.h"

namespace {

using tvo_test::Px;

constexpr uint16_t kLit = 0x1111, kDimmed = 0x2222, kRowBar = 0x3333, kTotalBar = 0x4444;

class HudPracticeTest : public battle_test::BattleScriptTest {
 protected:
  void SetUp() override {
    BattleScriptTest::SetUp();
    // A practice sheet whose icon rows and bar strips have colours of
    // their own.
    HudSheets.practice = SPR_Surf_Create(200, 100, 0);
    DisplaySurface* sheet = SPR_Surf_Get(HudSheets.practice);
    ASSERT_NE(sheet, nullptr);
    Fill(sheet, 0, 28, 36, 40, kLit);
    Fill(sheet, 0, 40, 36, 52, kDimmed);
    Fill(sheet, 0, 12, 100, 17, kRowBar);
    Fill(sheet, 0, 17, 100, 22, kTotalBar);
    // Model 1's techniques: 0 named "AB", 1 named "LONGNAME12"; the
    // loadout's slot 5 names a technique the model does not have.
    std::vector<WazaRecord> waza(2);
    for (WazaRecord& r : waza) WAZA_Record_Init(&r);
    std::strcpy(waza[0].name, "AB");
    std::strcpy(waza[1].name, "LONGNAME12");
    WriteWaza(1, waza);
    ASSERT_EQ(WAZA_Acquire(1), 1);
    player_ = Place(0, 0);
    ASSERT_NE(player_, nullptr);
    PlayerProgress* p = PlayerProgressBlock(0);
    ResetPlayerProgress(p);
    p->current_loadout = 0;
    for (int16_t k = 0; k < WAZA_LOADOUT_SLOTS; ++k) p->loadouts[0].slots[k] = k % 2;
    p->loadouts[0].slots[5] = 99;
    MEKA_Actor(player_)->progress = p;
  }
  void TearDown() override {
    HUD_Practice_Delete();
    WAZA_Release(1);
    SPR_Surf_Release(&HudSheets.practice);
    HudSheets.practice = -1;
    BattleScriptTest::TearDown();
  }
  static void Fill(DisplaySurface* s, int32_t l, int32_t t, int32_t r, int32_t b, uint16_t c) {
    const Rect rect{l, t, r, b};
    FillSurfaceRect(s, &rect, c);
  }
  static PracticeData* Data() {
    TaskRecord* list = HUD_Practice_Get();
    return list ? static_cast<PracticeData*>(list->data) : nullptr;
  }
  static DisplaySurface* List() { return Data() ? SPR_Surf_Get(Data()->surface) : nullptr; }
  TaskRecord* player_ = nullptr;
};

TEST(HudPracticeLayoutTest, ColumnsFollowTheLongestName) {
  const struct {
    int32_t longest;
    int32_t count_x, damage_x, bar_x, width;
  } cases[] = {
      {0, 28, 72, 116, 240},   {4, 44, 88, 132, 256},  // 20 rounded down to 16
      {10, 76, 120, 164, 288},                         // 50 to 48
      {13, 92, 136, 180, 304}, {39, 220, 264, 308, 432},
  };
  for (const auto& c : cases) {
    PracticeData d{};
    HUD_Practice_Layout(c.longest, &d);
    EXPECT_EQ(d.count_x, c.count_x) << c.longest;
    EXPECT_EQ(d.damage_x, c.damage_x) << c.longest;
    EXPECT_EQ(d.bar_x, c.bar_x) << c.longest;
    EXPECT_EQ(d.width, c.width) << c.longest;
    EXPECT_EQ(d.height, 212);
  }
}

TEST_F(HudPracticeTest, OneListAtATimeSizedByTheEquippedNames) {
  // Nothing to light or count before there is a list.
  HUD_Practice_Light(0, 0);
  HUD_Practice_Clear_All();
  HUD_Practice_Row_Stat(0);
  EXPECT_EQ(HUD_Practice_Get(), nullptr);
  EXPECT_EQ(HUD_Practice_Create(nullptr), nullptr);

  TaskRecord* first = HUD_Practice_Create(player_);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Data()->longest, 10);
  EXPECT_EQ(Data()->width, 288);
  ASSERT_NE(List(), nullptr);
  EXPECT_EQ(List()->width, 288);
  EXPECT_EQ(List()->height, 212);
  TaskRecord* second = HUD_Practice_Create(player_);
  EXPECT_EQ(HUD_Practice_Get(), second);
  int32_t lists = 0;
  for (int32_t s = 0; s < TASK_MAX; ++s) {
    const TaskRecord* t = TASK_Get(s);
    if (t && t->live && t->category == TASK_CAT_PRACTICE) ++lists;
  }
  EXPECT_EQ(lists, 1);
  HUD_Practice_Delete();
  EXPECT_EQ(HUD_Practice_Get(), nullptr);
}

// A used slot's row is dimmed; when the heat has cooled every row is lit
// again.
TEST_F(HudPracticeTest, RowsDimWhenUsedAndLightAgain) {
  ASSERT_NE(HUD_Practice_Create(player_), nullptr);
  DisplaySurface* s = List();
  EXPECT_EQ(Px(s, 4, 0), kLit);
  EXPECT_EQ(Px(s, 2, 14 * 12), kLit);  // the super technique's wider icon
  HUD_Practice_Light(0, 0);
  HUD_Practice_Light(12, 0);
  EXPECT_EQ(Px(s, 4, 0), kDimmed);
  EXPECT_EQ(Px(s, 2, 14 * 12), kDimmed);
  EXPECT_EQ(Px(s, 4, 14), kLit);
  HUD_Practice_Light(13, 0);  // no such row
  HUD_Practice_Clear_All();
  EXPECT_EQ(Px(s, 4, 0), kLit);
  EXPECT_EQ(Px(s, 2, 14 * 12), kLit);
}

// One 100-pixel bar per full 2080 of damage, each 2 pixels right of and
// below the one before, then the part of the remainder; the total row
// shows the combo's damage the same way from its own strip.
TEST_F(HudPracticeTest, RowStatsDrawABarPerFullBarOfDamage) {
  ASSERT_NE(HUD_Practice_Create(player_), nullptr);
  DisplaySurface* s = List();
  const int32_t bx = Data()->bar_x;
  MekaActor* a = MEKA_Actor(player_);
  a->slot_damage[1] = 2 * 2080 + 1040;
  a->slot_uses[1] = 3;
  a->chain_damage = 2080;
  HUD_Practice_Row_Stat(1);
  const int32_t y = 14 + 2;
  EXPECT_EQ(Px(s, bx, y), kRowBar);               // first bar
  EXPECT_EQ(Px(s, bx + 101, y + 3), kRowBar);     // only the second reaches here
  EXPECT_EQ(Px(s, bx + 4 + 49, y + 6), kRowBar);  // the remainder: 50 pixels
  EXPECT_EQ(Px(s, bx + 4 + 56, y + 8), 0);
  EXPECT_EQ(Px(s, bx + 50, 186), kTotalBar);
  EXPECT_EQ(Px(s, bx + 50, 190), 0);
  // Redrawn with less damage, the old bars go.
  a->slot_damage[1] = 100;
  HUD_Practice_Row_Stat(1);
  EXPECT_EQ(Px(s, bx + 101, y + 3), 0);
  EXPECT_EQ(Px(s, bx + 3, y), kRowBar);
  EXPECT_EQ(Px(s, bx + 5, y), 0);  // 100 of 2080 is 4 pixels
}

}  // namespace
