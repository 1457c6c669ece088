// The equipment screen: the items' visual states, the pad's moves over the
// top panel and the lists, loadout swaps written into the first progress
// block, the order of a development, the descriptions file and the
// checkpoint written when the screen closes.
#include "screens/menus/equipment_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/script/script_executor.h"
#include "battle/progress.h"
#include "host/files.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "screens/database/detail_window.h"
#include "screens/database/mini_portrait.h"
#include "screens/menus/equipment_info.h"
#include "screens/menus/game_menu.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/confirmation_dialog.h"

namespace {

using tvo_test::CellSpec;
using tvo_test::FrameInput;

// Tests the equipment screen in two layers. Tables check the free functions for an item's visual
// state, id mapping, pad navigation and the descriptions format; the fixtures then open the real
// screen, drive it with pad input and compare its widgets with the stored progress. Loadouts are
// mostly read back through the encoded progress block, so the saved layout is checked too. Tests
// place their progress, context and data files before Open(), and two derived fixtures add a
// pending development and a checkpoint file.
TEST(EquipVisual, FollowsStatusPlayModePendingAndItemFlag) {
  enum : int32_t { N = EQUIP_VIS_NORMAL, D = EQUIP_VIS_DEVELOPING, A = EQUIP_VIS_DEVELOPABLE };
  constexpr int32_t L = EQUIP_VIS_LOCKED;
  struct Case {
    bool part;
    int32_t play_mode, status;
    bool pending, obtained;
    int32_t want;
  };
  // In the story a pending item shows as developing whatever its status here. Outside it the lock
  // comes first: status 2 with a pending order stays locked, while status 5 with one shows as
  // developing. For parts, the obtained flag lifts status 0 or 1 to developable but leaves an
  // owned part, status 5, normal.
  const Case cases[] = {
      // Weapons in the story.
      {false, 0, 0, false, false, N},
      {false, 0, 1, false, false, L},
      {false, 0, 2, false, false, A},
      {false, 0, 5, false, false, N},
      {false, 0, 1, true, false, D},
      {false, 0, 2, true, false, D},
      {false, 0, 1, false, true, L},  // the item flag counts for parts only
      // Outside the story only owned items are open, even pending ones.
      {false, 1, 2, true, false, L},
      {false, 5, 0, false, false, L},
      {false, 5, 5, false, false, N},
      {false, 5, 5, true, false, D},
      // Parts.
      {true, 0, 0, false, false, N},
      {true, 0, 1, false, false, L},
      {true, 0, 1, false, true, A},
      {true, 0, 0, false, true, A},
      {true, 0, 2, false, false, A},
      {true, 0, 5, false, true, N},
      {true, 0, 1, true, true, D},
      {true, 1, 2, false, true, L},
      {true, 4, 1, true, true, L},
      {true, 1, 5, false, false, N},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EquipVisualOf(c.part, c.play_mode, c.status, c.pending, c.obtained), c.want)
        << "part " << c.part << " mode " << c.play_mode << " status " << c.status << " pending "
        << c.pending << " obtained " << c.obtained;
  }
}

TEST(EquipIds, MapOnlyIdsThatNameAButton) {
  struct Case {
    int32_t id, weapon, part;
  };
  // Three consecutive ids share a weapon button, so 186 and 188 both give 62, and parts count from
  // 192, so 212 gives 20. Ids 189 to 191 belong to neither. Negative ids need a range check before
  // the division, because -1 / 3 is 0 in C++ and would name the first weapon.
  const Case cases[] = {{0, 0, -1},     {2, 0, -1},    {3, 1, -1},    {186, 62, -1},
                        {188, 62, -1},  {189, -1, -1}, {191, -1, -1}, {192, -1, 0},
                        {212, -1, 20},  {213, -1, -1}, {-1, -1, -1},  {-32768, -1, -1},
                        {32767, -1, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(EquipWeaponIndex(c.id), c.weapon) << c.id;
    EXPECT_EQ(EquipPartIndex(c.id), c.part) << c.id;
  }
}

TEST(EquipNavigation, TopPanelMoves) {
  constexpr int32_t S = EQUIP_SET_ROW;
  struct Case {
    int32_t from;
    uint16_t d;
    int32_t to;
  };
  // Vertically the panel is a ring: up from the set row leads to slots 0-2, then 3-5, 6-8, 9-11,
  // the special slot 12 and back to the set row. Entering a row of three from a single row lands
  // on its first column. Left and right wrap inside a row of three and leave the two single rows
  // where they are.
  const Case cases[] = {
      {S, PAD_UP, 0},    {S, PAD_DOWN, 12},   {S, PAD_LEFT, S},   {S, PAD_RIGHT, S},
      {12, PAD_UP, S},   {9, PAD_UP, 12},     {11, PAD_UP, 12},   {0, PAD_UP, 3},
      {5, PAD_UP, 8},    {0, PAD_DOWN, S},    {2, PAD_DOWN, S},   {12, PAD_DOWN, 9},
      {10, PAD_DOWN, 7}, {12, PAD_RIGHT, 12}, {12, PAD_LEFT, 12}, {2, PAD_RIGHT, 0},
      {4, PAD_RIGHT, 5}, {3, PAD_LEFT, 5},    {11, PAD_LEFT, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EquipSlotStep(c.from, c.d), c.to) << c.from << " dir " << c.d;
  }
}

TEST(EquipNavigation, ListMovesWrapByRowAndColumn) {
  struct Case {
    int32_t from, count;
    uint16_t d;
    int32_t to;
  };
  // Up and down move by three modulo the count, which keeps the column: from 61 of 63, down gives
  // 64 - 63 = 1. Left and right stay in the row, so right from 2 gives 0, not 3. This relies on
  // both counts being multiples of three.
  const Case cases[] = {
      {0, 63, PAD_UP, 60},  {2, 63, PAD_UP, 62},   {7, 63, PAD_UP, 4},     {61, 63, PAD_DOWN, 1},
      {4, 63, PAD_DOWN, 7}, {2, 63, PAD_RIGHT, 0}, {60, 63, PAD_LEFT, 62}, {31, 63, PAD_RIGHT, 32},
      {1, 21, PAD_UP, 19},  {20, 21, PAD_DOWN, 2}, {18, 21, PAD_LEFT, 20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EquipListStep(c.from, c.count, c.d), c.to) << c.from << " dir " << c.d;
  }
}

TEST(EquipmentInfoFile, OnlyWholeRecordsUpToEightyFiveRead) {
  struct Case {
    size_t size;
    bool ok;
  };
  const Case cases[] = {{0, true},    {240, true},  {85 * 240, true},
                        {239, false}, {241, false}, {86 * 240, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.size, 'a');
    // The list starts with three records so that a refused file, or an empty one, is seen to clear
    // old contents.
    std::vector<EquipmentInfoRecord> records(3);
    EXPECT_EQ(DecodeEquipmentInfo(bytes.data(), bytes.size(), &records), c.ok) << c.size;
    EXPECT_EQ(records.size(), c.ok ? c.size / 240 : 0u) << c.size;
    if (c.ok) {
      // Encoding the decoded records must give back the same bytes, so nothing in a record is lost
      // or normalised on the way.
      EXPECT_EQ(EncodeEquipmentInfo(records), bytes) << c.size;
    }
  }
}

class EquipmentScreenTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::vector<std::vector<CellSpec>> a(12);
    const CellSpec item{190, 25};
    a[0] = {item, item, item, item, item};
    a[1] = {item, item};
    a[2] = {{56, 25}, {56, 25}};
    a[3] = {{10, 10}, {10, 10}, {10, 10}, {10, 10}};
    a[4] = {{10, 10}, {10, 10}, {10, 10}};
    a[5] = {{8, 8}, {8, 8}, {8, 8}};
    a[6] = {{100, 3}, {100, 3}, {48, 3}};
    a[7] = {{8, 8}};
    a[8] = {{64, 24}};
    a[9] = {{64, 64}};
    a[10] = {{8, 8}, {8, 8}, {8, 8}, {8, 8}};
    a[11] = {{8, 8}};
    AddAni("Equipment.ani", a);

    // These globals outlive a screen, so each test starts from the story mode with no development
    // pending and no battle preparation.
    gExecuteAll = 0;
    gSystemData.special_item = 0;
    gGameContext->pending_development = -1;
    gGameContext->dive_flag = 0;
    PlayerProgress* p = PlayerProgressBlock(0);
    // The reset has to come before the loadouts and statuses are filled in, or it would undo them.
    ResetPlayerProgress(p);
    for (int32_t set = 0; set < WAZA_LOADOUTS; ++set) {
      // Slot s holds the first id of weapon group s, so a set runs 0, 3, 6 up to 33, with part 0
      // (id 192) in the special slot.
      for (int32_t s = 0; s < 12; ++s) p->loadouts[set].slots[s] = static_cast<int16_t>(3 * s);
      p->loadouts[set].slots[12] = 192;
    }
    // Set 3 alone starts with group 15 (id 45), which makes a switch to it visible in slot 0 and
    // in the weapon list.
    p->loadouts[3].slots[0] = 45;
    p->current_loadout = 0;
    // A group's status is written at its first id, 3 * g, while a part has a single id and uses
    // its own entry.
    for (int32_t g = 0; g < EQUIP_WEAPONS; ++g) p->waza[3 * g].status = WAZA_ST_OWNED;
    for (int32_t j = 0; j < EQUIP_PARTS; ++j) p->waza[192 + j].status = WAZA_ST_OWNED;
  }

  EquipmentScreen* Open() {
    // The registered screen is fetched back from its global slot. Input is of use only once it
    // reaches STATE_TOP, and the sounds of opening are dropped so that a test sees just those it
    // causes.
    EXPECT_TRUE(RegisterScreen(NewEquipmentScreen(), nullptr));
    auto* screen = static_cast<EquipmentScreen*>(gCurrentScreens.equipment_screen);
    StepsUntil([&] { return screen->state == EquipmentScreen::STATE_TOP; }, 100);
    EXPECT_EQ(screen->state, EquipmentScreen::STATE_TOP);
    TakeSounds();
    return screen;
  }
  void Move(uint16_t d) { Step(FrameInput{0, 0, d}); }

  // Slot s of loadout `set` as the progress block stores it.
  static int16_t StoredSlot(int32_t set, int32_t s) {
    std::vector<uint8_t> bytes(PLAYER_PROGRESS_SIZE);
    EXPECT_TRUE(EncodePlayerProgress(PlayerProgressBlock(0), bytes.data()));
    // The encoded block has a two-byte field first, then 13 two-byte slots per set: slot 1 of set
    // 3 is at 2 + 78 + 2 = 82. Values are stored low byte first, and the cast to 16 bits brings
    // back negative ids such as -5.
    const size_t at = 2 + 26 * set + 2 * s;
    return static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8);
  }
  static int16_t StoredCurrent() {
    std::vector<uint8_t> bytes(PLAYER_PROGRESS_SIZE);
    EXPECT_TRUE(EncodePlayerProgress(PlayerProgressBlock(0), bytes.data()));
    // The current set follows the ten loadouts: 2 + 26 * 10 = 262.
    return static_cast<int16_t>(bytes[262] | bytes[263] << 8);
  }
};

TEST_F(EquipmentScreenTest, EquippingAWeaponFromAnotherSlotSwapsTheSlots) {
  EquipmentScreen* screen = Open();
  Press(PAD_BUTTON1);  // slot 0: the weapon list
  ASSERT_EQ(screen->state, EquipmentScreen::STATE_WEAPONS);
  EXPECT_EQ(screen->weapon_focus, 0);
  Move(PAD_RIGHT);  // weapon group 1, equipped in slot 1
  ASSERT_EQ(screen->weapon_focus, 1);
  ASSERT_EQ(screen->weapons[1]->equipped_slot, 1);
  TakeSounds();
  Press(PAD_BUTTON1);
  EXPECT_EQ(screen->state, EquipmentScreen::STATE_TOP);
  // The group chosen was already in slot 1, so the two slots trade ids: 3 goes to slot 0 and 0 to
  // slot 1. Overwriting slot 0 alone would leave group 1 in the set twice.
  EXPECT_EQ(StoredSlot(0, 0), 3);
  EXPECT_EQ(StoredSlot(0, 1), 0);
  EXPECT_EQ(screen->slots[0]->id, 3);
  EXPECT_EQ(screen->slots[1]->id, 0);
  EXPECT_EQ(screen->weapons[1]->equipped_slot, 0);
  EXPECT_EQ(screen->weapons[0]->equipped_slot, 1);
  EXPECT_EQ(screen->weapons[0]->visual, EQUIP_VIS_EQUIPPED);
  // Every group appears once in the set; the other sets are untouched.
  for (int32_t s = 2; s < 12; ++s) EXPECT_EQ(StoredSlot(0, s), 3 * s);
  EXPECT_EQ(StoredSlot(1, 0), 0);
  const tvo_test::SoundLog sounds = TakeSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "System07.wav play"), sounds.end());

  // A group not in the set takes the slot's place; the former one is free.
  Press(PAD_BUTTON1);
  EXPECT_EQ(screen->weapon_focus, 1);  // the list keeps its focus
  // Five rows down from group 1 is group 16, and one step left is group 15, whose first id is 45.
  for (int32_t i = 0; i < 5; ++i) Move(PAD_DOWN);
  Move(PAD_LEFT);  // group 15 (row 5, column 0)
  ASSERT_EQ(screen->weapon_focus, 15);
  Press(PAD_BUTTON1);
  EXPECT_EQ(StoredSlot(0, 0), 45);
  EXPECT_EQ(screen->weapons[1]->visual, EQUIP_VIS_NORMAL);
  EXPECT_EQ(screen->weapons[1]->equipped_slot, -1);
  EXPECT_EQ(screen->weapons[15]->visual, EQUIP_VIS_EQUIPPED);
}

TEST_F(EquipmentScreenTest, APartGoesIntoTheSpecialSlotOnly) {
  EquipmentScreen* screen = Open();
  Move(PAD_DOWN);  // the set row
  EXPECT_EQ(screen->slot_focus, EQUIP_SET_ROW);
  Move(PAD_DOWN);  // the special slot
  ASSERT_EQ(screen->slot_focus, EQUIP_SPECIAL_SLOT);
  Press(PAD_BUTTON1);
  ASSERT_EQ(screen->state, EquipmentScreen::STATE_PARTS);
  // The list opens on the equipped part 0, so one step right is part 1, id 193. Part 0 is simply
  // freed, as no other slot takes parts.
  Move(PAD_RIGHT);
  Press(PAD_BUTTON1);
  EXPECT_EQ(screen->state, EquipmentScreen::STATE_TOP);
  EXPECT_EQ(StoredSlot(0, 12), 193);
  for (int32_t s = 0; s < 12; ++s) EXPECT_EQ(StoredSlot(0, s), 3 * s);
  EXPECT_EQ(screen->parts[0]->visual, EQUIP_VIS_NORMAL);
  EXPECT_EQ(screen->parts[1]->visual, EQUIP_VIS_EQUIPPED);
  EXPECT_EQ(screen->parts[1]->equipped_slot, 12);
}

TEST_F(EquipmentScreenTest, RightFromTheLastSetMakesTheFirstCurrentAtOnce) {
  PlayerProgressBlock(0)->current_loadout = 9;
  EquipmentScreen* screen = Open();
  EXPECT_TRUE(screen->sets[9]->selected);
  Move(PAD_DOWN);
  ASSERT_EQ(screen->slot_focus, EQUIP_SET_ROW);
  TakeSounds();
  // On the set row, left and right keep the focus in place and change the current set instead,
  // without a confirm. The stored value therefore changes after each move.
  Move(PAD_LEFT);  // to set 9 - 1 = 8
  EXPECT_EQ(StoredCurrent(), 8);
  Move(PAD_RIGHT);
  Move(PAD_RIGHT);
  EXPECT_EQ(StoredCurrent(), 0);
  EXPECT_TRUE(screen->sets[0]->selected);
  EXPECT_FALSE(screen->sets[9]->selected);
  EXPECT_TRUE(screen->sets[0]->focused);
  const tvo_test::SoundLog sounds = TakeSounds();
  // One sound for each of the three moves, the wrap from set 9 to set 0 included.
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "System01.wav play"), 3);

  // The slots show the new current set, and its items are the equipped ones.
  Move(PAD_RIGHT);
  Move(PAD_RIGHT);
  Move(PAD_RIGHT);
  EXPECT_EQ(StoredCurrent(), 3);
  EXPECT_EQ(screen->slots[0]->id, 45);
  EXPECT_EQ(screen->weapons[15]->visual, EQUIP_VIS_EQUIPPED);
  // Group 0 is in no slot of set 3, so it must lose the equipped look it had under set 0.
  EXPECT_EQ(screen->weapons[0]->visual, EQUIP_VIS_NORMAL);
}

TEST_F(EquipmentScreenTest, IdsFromTheSaveThatNameNoItemAreShownEmpty) {
  PlayerProgress* p = PlayerProgressBlock(0);
  // The ids cover a negative one, one far above the range and 250, which lies past the last part
  // id, 212. The pending development names no item either.
  p->loadouts[0].slots[0] = -5;
  p->loadouts[0].slots[4] = 30000;
  p->loadouts[0].slots[12] = 250;
  gGameContext->pending_development = 4000;
  EquipmentScreen* screen = Open();
  // The slot keeps the stored id as it is; opening the screen does not repair the loadout.
  EXPECT_EQ(screen->slots[0]->id, -5);
  EXPECT_EQ(screen->weapons[0]->visual, EQUIP_VIS_NORMAL);
  EXPECT_EQ(screen->parts[0]->visual, EQUIP_VIS_NORMAL);
  // Equipping over a slot that held nothing valid frees nothing.
  Press(PAD_BUTTON1);
  Move(PAD_RIGHT);  // group 1, in slot 1
  Press(PAD_BUTTON1);
  EXPECT_EQ(StoredSlot(0, 0), 3);
  // The swap moves the invalid id along unchanged, so slot 1 now holds -5.
  EXPECT_EQ(StoredSlot(0, 1), -5);
  // Bad ids remain in slots 1, 4 and 12 while the screen runs on for another 40 frames.
  Steps(40);
}

class EquipmentDevelopmentTest : public EquipmentScreenTest {
 protected:
  void SetUp() override {
    EquipmentScreenTest::SetUp();
    PlayerProgress* p = PlayerProgressBlock(0);
    // Groups 30 to 32 fill one row of the list, one step apart, and these lines override the owned
    // status set by the base fixture. Group 30 is developable and already ordered (id 90 = 3 *
    // 30), 31 is developable and free to order, and 32 is only known, which shows as locked.
    p->waza[3 * 30].status = WAZA_ST_DEVELOPABLE;
    p->waza[3 * 31].status = WAZA_ST_DEVELOPABLE;
    p->waza[3 * 32].status = WAZA_ST_KNOWN;
    gGameContext->pending_development = 90;
  }

  // From the top panel: the weapon list at group 31 (row 10, column 1).
  EquipmentScreen* OpenAtGroup31() {
    EquipmentScreen* screen = Open();
    Press(PAD_BUTTON1);
    for (int32_t i = 0; i < 10; ++i) Move(PAD_DOWN);
    Move(PAD_RIGHT);
    EXPECT_EQ(screen->weapon_focus, 31);
    TakeSounds();
    return screen;
  }

  // Opens the question and answers it: the left button (yes) or cancel.
  void Answer(EquipmentScreen* screen, bool yes) {
    Press(PAD_BUTTON1);
    // A fatal assertion leaves only this helper, not the test that called it, so the tests check
    // the outcome themselves.
    ASSERT_EQ(screen->state, EquipmentScreen::STATE_WEAPON_ASK);
    auto* box = static_cast<ConfirmationDialog*>(gCurrentScreens.confirmation);
    ASSERT_NE(box, nullptr);
    // The answer is pressed only once the dialog is choosing, after its opening. The second wait
    // lets the list take control again before the test goes on.
    StepsUntil([&] { return box->state == ConfirmationDialog::STATE_CHOOSING; }, 100);
    Press(yes ? PAD_BUTTON1 : PAD_BUTTON2);
    StepsUntil([&] { return screen->state == EquipmentScreen::STATE_WEAPONS; }, 100);
    ASSERT_EQ(screen->state, EquipmentScreen::STATE_WEAPONS);
  }
};

TEST_F(EquipmentDevelopmentTest, YesReplacesThePendingDevelopment) {
  EquipmentScreen* screen = OpenAtGroup31();
  EXPECT_EQ(screen->weapons[30]->visual, EQUIP_VIS_DEVELOPING);
  EXPECT_EQ(screen->weapons[31]->visual, EQUIP_VIS_DEVELOPABLE);
  Answer(screen, true);
  // Only one development can be pending, so 93 (3 * 31) replaces 90 and group 30 falls back to
  // developable, ready to be ordered again.
  EXPECT_EQ(gGameContext->pending_development, 93);
  EXPECT_EQ(screen->weapons[30]->visual, EQUIP_VIS_DEVELOPABLE);
  EXPECT_EQ(screen->weapons[31]->visual, EQUIP_VIS_DEVELOPING);
  const tvo_test::SoundLog sounds = TakeSounds();
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), "System07.wav play"), sounds.end());

  // The one now developing is refused, so it is never ordered twice.
  Press(PAD_BUTTON1);
  EXPECT_EQ(screen->state, EquipmentScreen::STATE_WEAPONS);
  // The whole log is compared: the refusal sound must be the only one, with no question opened.
  EXPECT_EQ(TakeSounds(), tvo_test::SoundLog{"System05.wav play"});
  EXPECT_EQ(gGameContext->pending_development, 93);
}

TEST_F(EquipmentDevelopmentTest, NoLeavesBothAsTheyWere) {
  EquipmentScreen* screen = OpenAtGroup31();
  Answer(screen, false);
  EXPECT_EQ(gGameContext->pending_development, 90);
  EXPECT_EQ(screen->weapons[30]->visual, EQUIP_VIS_DEVELOPING);
  EXPECT_EQ(screen->weapons[31]->visual, EQUIP_VIS_DEVELOPABLE);
}

TEST_F(EquipmentDevelopmentTest, LockedAndDevelopingItemsAreRefused) {
  EquipmentScreen* screen = OpenAtGroup31();
  for (uint16_t d : {PAD_RIGHT, PAD_LEFT, PAD_LEFT}) {
    Move(d);  // 32 locked, then 31, then 30 developing
    // Group 31 is only passed on the way from 32 to 30. Confirming there would open the question
    // and break the remaining steps.
    if (screen->weapon_focus == 31) continue;
    TakeSounds();
    Press(PAD_BUTTON1);
    EXPECT_EQ(screen->state, EquipmentScreen::STATE_WEAPONS);
    EXPECT_EQ(TakeSounds(), tvo_test::SoundLog{"System05.wav play"}) << screen->weapon_focus;
  }
  // A locked item has no description either.
  Move(PAD_RIGHT);
  Move(PAD_RIGHT);
  ASSERT_EQ(screen->weapon_focus, 32);
  TakeSounds();
  Press(PAD_BUTTON3);
  EXPECT_EQ(screen->state, EquipmentScreen::STATE_WEAPONS);
  EXPECT_EQ(TakeSounds(), tvo_test::SoundLog{"System05.wav play"});
  EXPECT_EQ(gGameContext->pending_development, 90);
  // None of the refused presses may have equipped anything, so slot 0 still holds its first id.
  EXPECT_EQ(StoredSlot(0, 0), 0);
}

TEST_F(EquipmentScreenTest, DescriptionsAreCutToTheirRecordsAndMissingOnesStayEmpty) {
  // 66 records: the weapon groups and the first two parts; the second part's
  // record has no terminator.
  std::vector<uint8_t> bytes(66 * EQUIP_INFO_RECORD_SIZE, 0);
  // Weapon groups use the record of their own number, so record 2 serves ids 6 to 8. Parts start
  // at record 64, which puts id 193 in record 65.
  std::memcpy(bytes.data() + 2 * EQUIP_INFO_RECORD_SIZE, "second", 6);
  std::memset(bytes.data() + 65 * EQUIP_INFO_RECORD_SIZE, 'x', EQUIP_INFO_RECORD_SIZE);
  AddMember("EquipmentInfo.dat", bytes);
  EquipmentScreen* screen = Open();
  EXPECT_STREQ(screen->Description(6), "second");
  EXPECT_STREQ(screen->Description(7), "second");  // any id of the group
  EXPECT_STREQ(screen->Description(0), "");
  // The unterminated record yields 239 characters. Reading on to a zero byte would run past the
  // end of the record.
  EXPECT_EQ(std::strlen(screen->Description(193)), EQUIP_INFO_RECORD_SIZE - 1u);
  // Id 194 would need record 66, one past the 66 in the file, so a short file gives an empty text
  // and not a failure.
  EXPECT_STREQ(screen->Description(194), "");
  EXPECT_STREQ(screen->Description(189), "");
  EXPECT_STREQ(screen->Description(-1), "");
}

TEST_F(EquipmentScreenTest, TheSlotsDescriptionOpensWithoutAPortraitAndAnyConfirmClosesIt) {
  std::vector<uint8_t> bytes(EQUIP_INFO_RECORDS * EQUIP_INFO_RECORD_SIZE, 0);
  std::memcpy(bytes.data(), "first group", 11);
  AddMember("EquipmentInfo.dat", bytes);
  // The base fixture leaves this at 0. A non-zero value here must still bring up no portrait for
  // the slot's description.
  gSystemData.special_item = 3;
  EquipmentScreen* screen = Open();
  Press(PAD_BUTTON3);
  ASSERT_EQ(screen->state, EquipmentScreen::STATE_TOP_INFO);
  auto* detail = static_cast<DetailWindow*>(gCurrentScreens.detail_window);
  ASSERT_NE(detail, nullptr);
  EXPECT_STREQ(detail->initial, "first group");
  // One frame is run first, so that a portrait made along with the window would be found in the
  // object list.
  Step();
  EXPECT_TRUE(Objects<MiniPortrait>().empty());
  // A confirm before the window has opened is not taken.
  Press(PAD_BUTTON1);
  EXPECT_EQ(screen->state, EquipmentScreen::STATE_TOP_INFO);
  StepsUntil([&] { return detail->state == DetailWindow::STATE_SHOWN; }, 100);
  Press(PAD_BUTTON2);
  EXPECT_EQ(screen->state, EquipmentScreen::STATE_TOP);
}

// From the battle preparation's game menu (kind 1): its equipment command
// opens the screen, and the menu comes back when the screen is left, with
// the loadout as the player left it.
TEST_F(EquipmentScreenTest, TheGameMenusEquipmentCommandOpensTheScreenAndComesBack) {
  const std::vector<int32_t> cells = {2, 21, 20, 4, 4, 3, 10, 4};
  std::vector<std::vector<CellSpec>> anims;
  for (int32_t n : cells) anims.push_back(std::vector<CellSpec>(n, CellSpec{200, 28}));
  AddAni("GameMenu.ani", anims);
  CreateGameMenu();
  Step();
  auto* menu = dynamic_cast<GameMenu*>(gCurrentScreens.game_menu);
  ASSERT_NE(menu, nullptr);
  menu->BuildButtons(1);
  // The menu opens on a right click during a message while the request flag is set. The flag is
  // raised for that one frame and cleared before stepping on.
  WaitKind = WAIT_MESSAGE;
  gFlowState = FLOW_MESSAGE;
  gMenuRequest = 1;
  Step(FrameInput{MOUSE_RIGHT_PRESSED, 0, 0});
  gMenuRequest = 0;
  StepsUntil([&] { return menu->state == GameMenu::STATE_OPEN; }, 30);
  ASSERT_EQ(menu->state, GameMenu::STATE_OPEN);
  // The walk ends after one round of the buttons at the latest, so a menu without command 10 fails
  // the assertion and does not loop for ever.
  for (int32_t i = 0; i < menu->count && menu->focused->command != 10; ++i) Move(PAD_DOWN);
  ASSERT_EQ(menu->focused->command, 10);
  Press(PAD_BUTTON1);
  StepsUntil([&] { return gCurrentScreens.equipment_screen != nullptr; }, 100);
  auto* screen = static_cast<EquipmentScreen*>(gCurrentScreens.equipment_screen);
  ASSERT_NE(screen, nullptr);
  StepsUntil([&] { return screen->state == EquipmentScreen::STATE_TOP; }, 100);

  Press(PAD_BUTTON1);
  Move(PAD_DOWN);  // group 3, in slot 3
  Press(PAD_BUTTON1);
  // Group 3 has id 9 and was in slot 3, so this is a swap again: slot 3 receives the 0 from slot
  // 0.
  EXPECT_EQ(StoredSlot(0, 0), 9);
  EXPECT_EQ(StoredSlot(0, 3), 0);
  Press(PAD_BUTTON2);
  StepsUntil([&] { return menu->state != GameMenu::STATE_EQUIPMENT; }, 200);
  EXPECT_NE(menu->state, GameMenu::STATE_EQUIPMENT);
  EXPECT_EQ(gCurrentScreens.equipment_screen, nullptr);
  EXPECT_EQ(CurrentLoadout(PlayerProgressBlock(0))->slots[0], 9);
  gFlowState = FLOW_MESSAGE;
}

class EquipmentCheckpointTest : public EquipmentScreenTest {
 protected:
  void SetUp() override {
    EquipmentScreenTest::SetUp();
    SaveSlotBlocks checkpoint;
    checkpoint.record.label = 7;
    // This marked byte tells the file's second progress block from the live one, so a save that
    // wrote both live blocks would be noticed.
    checkpoint.progress[1][100] = 0x5A;  // not the live second block
    file_ = EncodeSaveSlotFile(checkpoint);
    ASSERT_TRUE(host::WriteFileAtomic(SaveSlotPath(SLOT_CHECKPOINT), file_.data(), file_.size()));
    // The live second block is kept as bytes, to show later that updating the checkpoint did not
    // load it over the running game.
    second_before_.resize(PLAYER_PROGRESS_SIZE);
    ASSERT_TRUE(EncodePlayerProgress(PlayerProgressBlock(1), second_before_.data()));
  }

  // Opens the screen, makes set 2 current and leaves.
  void ChangeSetAndLeave() {
    EquipmentScreen* screen = Open();
    Move(PAD_DOWN);
    Move(PAD_RIGHT);
    Move(PAD_RIGHT);
    Press(PAD_BUTTON2);
    // The press only marks the screen dead, and the pointer is still valid here. The next frame
    // removes it and empties the global slot, so the pointer must not be used after that step.
    EXPECT_TRUE(screen->dead);
    Step();
    EXPECT_EQ(gCurrentScreens.equipment_screen, nullptr);
  }

  std::vector<uint8_t> Checkpoint() {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(host::ReadWholeFile(SaveSlotPath(SLOT_CHECKPOINT), &bytes));
    return bytes;
  }

  std::vector<uint8_t> file_, second_before_;
};

TEST_F(EquipmentCheckpointTest, LeavingWritesTheLoadoutsIntoThisRunsCheckpoint) {
  // Together with the story mode from the base fixture, this flag is the one combination tested
  // here that lets the screen write the checkpoint.
  gGameContext->dive_flag = 1;
  ChangeSetAndLeave();
  const std::vector<uint8_t> bytes = Checkpoint();
  SaveSlotBlocks read;
  ASSERT_TRUE(DecodeSaveSlotFile(bytes.data(), bytes.size(), SLOT_PART_ALL, &read));
  EXPECT_EQ(read.record.label, 7);
  // Byte 262 is the low byte of the current set. The first block was replaced while the label and
  // the second block kept the file's values, so the screen updates part of the file and does not
  // write a new save.
  EXPECT_EQ(read.progress[0][262], 2);
  EXPECT_EQ(read.progress[1][100], 0x5A);
  // Nothing live came from the checkpoint.
  std::vector<uint8_t> second(PLAYER_PROGRESS_SIZE);
  ASSERT_TRUE(EncodePlayerProgress(PlayerProgressBlock(1), second.data()));
  EXPECT_EQ(second, second_before_);
  EXPECT_EQ(PlayerProgressBlock(0)->current_loadout, 2);
}

TEST_F(EquipmentCheckpointTest, AnotherRunsCheckpointIsLeftAlone) {
  // SetUp() runs once for the whole test, so later passes start from the set the earlier ones left
  // current. The check does not depend on it, as the file is compared whole with its first bytes.
  for (int32_t mode : {1, 5}) {
    gExecuteAll = mode;
    gGameContext->dive_flag = 1;
    ChangeSetAndLeave();
    EXPECT_EQ(Checkpoint(), file_) << mode;
  }
  gExecuteAll = 0;
  gGameContext->dive_flag = 0;  // the story outside a battle preparation
  ChangeSetAndLeave();
  EXPECT_EQ(Checkpoint(), file_);
}

}  // namespace
