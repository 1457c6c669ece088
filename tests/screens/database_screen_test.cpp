// The database terminal (commands 15-23) and its panels: a session driven as
// the executor drives it, the page selection per entry, the command plates,
// the auto-scroll and the thumb drag, the guards against scripts that break
// the terminal's rules, and the timing of the decoration, the noise column,
// the indicators and the stamp.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/info_tables.h"
#include "adventure/script/script_engine.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/text_layout.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/sound/sound_cache.h"
#include "screens/database/database_panels.h"
#include "screens/database/database_screen.h"
#include "screens/screen_commands.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/scroll_bar.h"

namespace {

using tvo_test::CellSpec;
using tvo_test::FrameInput;

std::vector<CellSpec> Cells(int32_t n, int32_t w = 8, int32_t h = 8) {
  return std::vector<CellSpec>(static_cast<size_t>(n), CellSpec{w, h, w / 2, h / 2});
}

class DatabaseTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // Animations 0-14 with the frames the terminal uses.
    const int32_t frames[15] = {7, 12, 7, 9, 8, 4, 2, 0, 8, 1, 6, 3, 38, 1, 4};
    std::vector<std::vector<CellSpec>> anims;
    for (int32_t n : frames) anims.push_back(Cells(n));
    AddAni("Database.ani", anims);
    AddAni("DatabaseFace.ani", {Cells(8, 40, 40)});
    for (const char* w : {"Database01.wav", "Database02.wav", "Database03.wav"}) AddWav(w, 50);
    std::memset(gDatabaseEntries, 0, sizeof gDatabaseEntries);
    Entry(0, "Alpha", {"a0", "a1", "a2", "a3"}, -1);
    Entry(1, "Beta", {"", "", "b2", ""}, 1);
    Entry(2, "Blank", {"\x81\x40", "", "", ""}, -1);
    Entry(3, "Empty", {"", "", "", ""}, -1);
    Entry(10, "Face", {"f0", "f1", "f2", "f3"}, 2);
    Entry(15, "Cmd", {"c0", "", "", ""}, -1);
    cells_.assign(64, ScriptCell{});
  }
  void Entry(int32_t id, const char* name, const std::vector<std::string>& pages, int32_t face) {
    DatabaseEntry& e = gDatabaseEntries[id];
    e.face = face;
    std::strncpy(e.name, name, sizeof e.name - 1);
    for (int32_t i = 0; i < 4; ++i) std::strncpy(e.pages[i], pages[i].c_str(), 1023);
  }
  DatabaseScreen* Db() { return static_cast<DatabaseScreen*>(gCurrentScreens.database); }
  int32_t Command(int32_t command, const std::vector<int32_t>& args = {}) {
    for (size_t i = 0; i < cells_.size(); ++i) {
      cells_[i].value = i < args.size() ? args[i] : -1;
    }
    int32_t result = 0;
    EXPECT_TRUE(RunScreenCommand(command, cells_.data(), &result));
    return result;
  }
  // Commands 15 and 16 and the frames until the plates rest.
  DatabaseScreen* OpenWith(std::vector<int32_t> ids) {
    Command(15);
    Steps(16);
    ids.resize(16, -1);
    Command(16, ids);
    StepsUntil([this] { return Db()->state == DatabaseScreen::STATE_IDLE; }, 100);
    return Db();
  }
  // A confirm, then the frames until the page is being read.
  void ReadNext() {
    Step({0, PAD_BUTTON1});
    StepsUntil([this] { return Db()->state != DatabaseScreen::STATE_NOTICE; }, 200);
    // A press shows the rest of the page.
    if (Db()->state == DatabaseScreen::STATE_TYPING) Step({0, PAD_BUTTON1});
    StepsUntil([this] { return Db()->state != DatabaseScreen::STATE_TYPING; }, 400);
  }
  std::vector<ScriptCell> cells_;
};

TEST_F(DatabaseTest, AScriptedSessionRunsFromOpeningToClose) {
  Command(15);
  EXPECT_EQ(WaitKind, WAIT_DATABASE_OPEN);
  DatabaseScreen* db = Db();
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->decorations.size(), 49u);
  Steps(15);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_OPENING);
  Step();
  EXPECT_EQ(db->state, DatabaseScreen::STATE_OPEN);
  EXPECT_NE(db->scroll_bar, nullptr);
  // A second terminal is not made while one is open.
  EXPECT_EQ(NewDatabaseScreen(), nullptr);

  Command(20, {2});  // access level 1
  ASSERT_NE(db->side_panel, nullptr);
  EXPECT_EQ(db->side_panel->access_level, 1);
  Command(16, {0, 1, -1, 15, 100, 150});
  EXPECT_EQ(WaitKind, WAIT_DATABASE_LIST);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_PLATES_IN);
  EXPECT_EQ(db->plates[2], nullptr);
  EXPECT_EQ(db->plates[5], nullptr);  // past the table
  ASSERT_NE(db->plates[4], nullptr);
  EXPECT_EQ(db->plates[4]->delay, 3);
  StepsUntil([db] { return db->state == DatabaseScreen::STATE_IDLE; }, 100);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_IDLE);

  Command(17);
  EXPECT_EQ(WaitKind, WAIT_DATABASE_ENTRY);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_CHOOSING);
  ASSERT_EQ(db->chosen, db->plates[0]);
  EXPECT_EQ(db->chosen->focused, 1);
  // Up and down skip the empty slots and wrap.
  const struct {
    uint16_t key;
    int32_t slot;
  } moves[] = {{PAD_DOWN, 1}, {PAD_DOWN, 3}, {PAD_UP, 1}, {PAD_UP, 0}, {PAD_UP, 4}, {PAD_DOWN, 0}};
  for (const auto& m : moves) {
    TakeSounds();
    Step({0, 0, m.key});
    EXPECT_EQ(db->chosen->slot, m.slot);
    EXPECT_EQ(TakeSounds(), tvo_test::SoundLog{"System01.wav play"});
  }
  TakeSounds();
  Step({0, PAD_BUTTON1});
  EXPECT_EQ(db->state, DatabaseScreen::STATE_NOTICE);
  EXPECT_EQ(TakeSounds(), tvo_test::SoundLog{"System02.wav play"});
  ASSERT_NE(db->notice, nullptr);
  EXPECT_EQ(db->notice->digit, 0);
  // The notice blinks for 80 frames without input.
  const int32_t notice_frames =
      StepsUntil([db] { return db->state != DatabaseScreen::STATE_NOTICE; }, 200);
  EXPECT_EQ(notice_frames, 81);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_TYPING);
  ASSERT_NE(db->page_text, nullptr);
  EXPECT_EQ(db->page_text->text, "a0");
  StepsUntil([db] { return db->state != DatabaseScreen::STATE_TYPING; }, 400);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_READING);
  ReadNext();  // page 1: within the access level
  EXPECT_EQ(db->page, 1);
  EXPECT_EQ(db->page_text->text, "a1");
  Step({0, PAD_BUTTON1});  // page 2 lies past it
  EXPECT_EQ(db->state, DatabaseScreen::STATE_DONE);
  EXPECT_EQ(db->page_text->text, "a1");
  Frame();
  EXPECT_EQ(WaitKind, WAIT_IDLE);
  EXPECT_EQ(Command(19), 0);

  Command(18);
  EXPECT_EQ(WaitKind, WAIT_DATABASE_GONE);
  Steps(31);
  EXPECT_NE(Db(), nullptr);
  Steps(2);
  EXPECT_EQ(Db(), nullptr);
  Steps(60);
  EXPECT_TRUE(Objects<DatabaseDecoration>().empty());
  EXPECT_TRUE(Objects<DatabasePlate>().empty());
  EXPECT_TRUE(Objects<DatabaseNoiseStrip>().empty());
}

TEST_F(DatabaseTest, PagesAreChosenPerEntryWithNoticesFacesAndStamps) {
  DatabaseScreen* db = OpenWith({1, 10, 2, 3, 15, 100});
  Command(20, {4});  // every page
  struct Case {
    int32_t slot;
    int32_t first_page;
    int32_t notice_digit;  // -1: no notice, the choice ends at once
    int32_t face_frame;    // -1: no face
  };
  const Case cases[] = {
      {0, 2, 2, 1},    // pages 0 and 1 empty
      {1, 0, 3, 2},    // entry 10's first notice shows digit 3
      {2, 0, 0, -1},   // the blank page
      {3, 0, -1, -1},  // no page at all: ends like a command plate
      {4, 0, -1, -1},  // command plate 15
      {5, 0, -1, -1},  // the exit plate
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    Command(17);
    while (db->chosen->slot != c.slot) Step({0, 0, PAD_DOWN});
    TakeSounds();
    Step({0, PAD_BUTTON1});
    EXPECT_EQ(TakeSounds(), tvo_test::SoundLog{"System02.wav play"});
    if (c.notice_digit < 0) {
      EXPECT_EQ(db->state, DatabaseScreen::STATE_DONE);
      EXPECT_EQ(db->page_text, nullptr);
      EXPECT_EQ(Command(19), db->chosen->entry);
      continue;
    }
    ASSERT_NE(db->notice, nullptr);
    EXPECT_EQ(db->notice->digit, c.notice_digit);
    StepsUntil([db] { return db->state != DatabaseScreen::STATE_NOTICE; }, 200);
    EXPECT_EQ(db->page, c.first_page);
    if (c.face_frame < 0) {
      EXPECT_EQ(db->face, nullptr);
    } else {
      ASSERT_NE(db->face, nullptr);
      EXPECT_EQ(db->face->frame, c.face_frame);
    }
    if (c.slot == 2) {
      Step();
      ASSERT_EQ(Objects<DatabaseStamp>().size(), 1u);
      EXPECT_EQ(Objects<DatabaseStamp>()[0]->kind, 2);
    }
    if (c.slot == 1) {
      // Entry 10's later pages have no visible notice and faces 6, 5, 7.
      StepsUntil([db] { return db->state == DatabaseScreen::STATE_READING; }, 400);
      for (int32_t frame : {6, 5, 7}) {
        Step({0, PAD_BUTTON1});
        ASSERT_NE(db->notice, nullptr);
        EXPECT_EQ(db->notice->skip, 1);
        Step();
        ASSERT_NE(db->face, nullptr);
        EXPECT_EQ(db->face->frame, frame);
        StepsUntil([db] { return db->state == DatabaseScreen::STATE_READING; }, 400);
      }
    }
    StepsUntil([db] { return db->state == DatabaseScreen::STATE_READING; }, 400);
    Step({0, PAD_BUTTON1});
    EXPECT_EQ(db->state, DatabaseScreen::STATE_DONE);
    Steps(60);
  }
}

// The pointer rests on the second plate from before the list came in, so no
// motion ever chose it: the click alone chooses and opens it.
TEST_F(DatabaseTest, AClickOpensThePlateUnderAPointerThatNeverMoved) {
  DatabaseScreen* db = OpenWith({0, 1});
  ASSERT_NE(db->plates[1], nullptr);
  PointAt(8, 8, false);
  Command(17);
  Step();
  ASSERT_EQ(db->chosen, db->plates[0]);
  // A click beside every plate chooses nothing.
  Step({MOUSE_LEFT_PRESSED | MOUSE_LEFT});
  EXPECT_EQ(db->chosen, db->plates[0]);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_CHOOSING);
  PointAt(db->plates[1]->x + 1, db->plates[1]->y + 1, false);
  Step();
  TakeSounds();
  Step({MOUSE_LEFT_PRESSED | MOUSE_LEFT});
  EXPECT_EQ(db->chosen, db->plates[1]);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_NOTICE);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System01.wav play", "System02.wav play"}));
}

TEST_F(DatabaseTest, ALongPageScrollsItselfAndTheThumbDragsByTheTotal) {
  std::string text;
  for (int32_t i = 0; i < 30; ++i) text += "xxxxxxxxxxxxxxxxxxxx@n";
  Entry(4, "Long", {text, "", "", ""}, -1);
  DatabaseScreen* db = OpenWith({4});
  Command(17);
  Step({0, PAD_BUTTON1});
  StepsUntil([db] { return db->state != DatabaseScreen::STATE_NOTICE; }, 200);
  ASSERT_NE(db->scroll_bar, nullptr);
  StepsUntil([db] { return db->scroll_bar->entries > 24; }, 2000);
  EXPECT_EQ(db->scroll_bar->entries, 25);
  EXPECT_EQ(db->scroll_bar->position, 1);
  // Font 0 is 12 high here.
  EXPECT_EQ(db->page_text->origin_y, 72 - (12 + 3));
  StepsUntil([db] { return db->state == DatabaseScreen::STATE_READING; }, 4000);
  ASSERT_EQ(db->state, DatabaseScreen::STATE_READING);
  EXPECT_EQ(db->scroll_bar->entries, 30);
  // Up and down move by one line.
  Step({0, 0, PAD_UP});
  EXPECT_EQ(db->scroll_bar->position, 5);
  // The thumb: a drag of dy moves by dy x total / 376.
  Step();
  const Rect t = db->scroll_bar->thumb;
  PointAt(t.left + 1, t.top + 1);
  Step({MOUSE_LEFT_PRESSED | MOUSE_LEFT});
  ASSERT_EQ(db->state, DatabaseScreen::STATE_READ_DRAG);
  // -30 x 30 / 376 = -2.39, truncated towards zero.
  PointAt(t.left + 1, t.top + 1 - 30);
  Step({MOUSE_LEFT});
  EXPECT_EQ(db->scroll_bar->position, 3);
  EXPECT_EQ(db->page_text->origin_y, 72 - 15 * db->scroll_bar->position);
  Step();
  EXPECT_EQ(db->state, DatabaseScreen::STATE_READING);
}

TEST_F(DatabaseTest, ScriptsThatBreakTheRulesNeitherCrashNorFreezeTheTerminal) {
  Command(15);
  Steps(16);
  DatabaseScreen* db = Db();
  // Reading, choosing and results before anything was laid out.
  Command(19);
  EXPECT_EQ(Command(19), -1);
  Command(20, {5});
  EXPECT_EQ(db->state, DatabaseScreen::STATE_OPEN);
  Command(17);
  EXPECT_EQ(db->state, DatabaseScreen::STATE_DONE);
  for (int32_t sub : {0, -3, 5}) Command(20, {sub});
  EXPECT_EQ(db->side_panel, nullptr);
  Command(20, {7});
  Command(20, {9});
  Command(22);
  Step();
  EXPECT_EQ(db->state, DatabaseScreen::STATE_IDLE);

  // A second centre panel replaces the first; a cell outside the set is
  // not taken.
  Command(20, {6});
  DatabaseCenterPanel* first = db->center_panel;
  Command(20, {6});
  EXPECT_NE(db->center_panel, first);
  EXPECT_EQ(first->state, 1);
  Command(20, {8 + 3});
  EXPECT_EQ(db->center_panel->cell, 3);
  Command(20, {8 + 4});
  EXPECT_EQ(db->center_panel->cell, 3);

  // Plate slot 0 empty: the choice starts on the first plate laid out, and
  // a page turn without a side panel ends after the first page.
  Command(16, {-1, 0});
  StepsUntil([db] { return db->state == DatabaseScreen::STATE_IDLE; }, 100);
  Command(17);
  ASSERT_NE(db->chosen, nullptr);
  EXPECT_EQ(db->chosen->slot, 1);
  Step({0, PAD_BUTTON1});
  StepsUntil([db] { return db->state == DatabaseScreen::STATE_READING; }, 400);
  Step({0, PAD_BUTTON1});
  EXPECT_EQ(db->state, DatabaseScreen::STATE_DONE);
  EXPECT_EQ(db->page, 1);

  // Closing with an open verification box takes the box too.
  Command(21);
  DatabaseSideWindow* box = db->side_window;
  ASSERT_NE(box, nullptr);
  Step();
  Command(18);
  Step();
  EXPECT_FALSE(Alive(box));
  Steps(80);
  EXPECT_EQ(Db(), nullptr);
  EXPECT_TRUE(Objects<LineTrace>().empty());
}

TEST_F(DatabaseTest, DecorationGroupsFlickerInBy2gAndSettleIn20Frames) {
  Command(15);
  DatabaseScreen* db = Db();
  std::vector<DatabaseDecoration*> pieces = db->decorations;
  for (int32_t frame = 1; frame <= 60; ++frame) {
    Step();
    for (DatabaseDecoration* d : pieces) {
      const int32_t start = 2 * d->group + 1;
      const int32_t expected = frame < start ? 0 : frame < start + 20 ? 1 : 2;
      ASSERT_EQ(d->state, expected) << "frame " << frame << " group " << d->group;
    }
  }
  // Groups 3 to 5 flicker again after 1024 frames at rest.
  for (DatabaseDecoration* d : pieces) EXPECT_EQ(d->rest_flicker, d->group >= 3 && d->group <= 5);
  DatabaseDecoration* g3 = pieces[9];
  ASSERT_EQ(g3->group, 3);
  DatabaseDecoration* g0 = pieces[0];
  const int32_t rested = 60 - (2 * 3 + 1 + 20) + 1;
  Steps(1024 - rested);
  EXPECT_EQ(g3->state, 2);
  Step();
  EXPECT_EQ(g3->state, 1);
  EXPECT_EQ(g0->state, 2);
}

TEST_F(DatabaseTest, TheNoiseColumnEmitsOneStripAFrameWhileItHasBudget) {
  auto* column =
      static_cast<DatabaseNoiseColumn*>(AddScreenObject(new DatabaseNoiseColumn(), nullptr));
  Steps(5);
  EXPECT_TRUE(column->strips.empty());
  column->glitch_countdown = 3;
  column->AddBudget(40);
  std::vector<int32_t> frames;
  for (int32_t i = 0; i < 40; ++i) {
    Step();
    frames.push_back(column->strips.back()->frame);
  }
  EXPECT_EQ(column->budget, 0);
  // 30 moves up by 8 from 458 to 218, removed at the next.
  EXPECT_EQ(column->strips.size(), 31u);
  EXPECT_EQ(column->strips.front()->y, 218);
  // The third strip ran the countdown out: the next two or three are
  // glitches, and the cell counter ran on under them.
  EXPECT_EQ(frames[0], 0);
  EXPECT_EQ(frames[2], 2);
  EXPECT_EQ(frames[3], 37);
  EXPECT_EQ(frames[4], 37);
  EXPECT_TRUE(frames[5] == 5 || frames[5] == 37);
  const size_t still = column->strips.size();
  Steps(5);
  EXPECT_EQ(column->strips.size(), still);
  column->AddBudget(500);
  Step();
  EXPECT_EQ(column->budget, 64);
}

TEST_F(DatabaseTest, IndicatorsShowTheirFramesAndTheBoxStampsItsResult) {
  OpenWith({0});
  DatabaseScreen* db = Db();
  Command(20, {4});
  ASSERT_NE(db->side_panel, nullptr);
  EXPECT_EQ(db->side_panel->access_level, 3);
  Command(20, {1});
  EXPECT_EQ(db->side_panel->access_level, 3);
  Steps(31);
  EXPECT_EQ(db->side_panel->state, 0);
  Step();
  EXPECT_EQ(db->side_panel->state, 1);

  SoundBuffer* s02 = gSoundCache->Get(gMainFileSystem, "Database02.wav");
  SoundBuffer* s03 = gSoundCache->Get(gMainFileSystem, "Database03.wav");
  Command(20, {6});
  DatabaseCenterPanel* panel = db->center_panel;
  Steps(8);
  EXPECT_FALSE(panel->Sliding());
  EXPECT_EQ(panel->sounds[0], s02);
  EXPECT_EQ(panel->sounds[1], s03);

  for (int32_t result : {22, 23}) {
    SCOPED_TRACE(result);
    Command(21);
    EXPECT_EQ(WaitKind, WAIT_DATABASE_SIDE);
    StepsUntil([db] { return db->state == DatabaseScreen::STATE_IDLE; }, 100);
    DatabaseSideWindow* box = db->side_window;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->state, 2);
    Command(result);
    Steps(24 + 15);
    EXPECT_EQ(box->state, 4);
    EXPECT_EQ(box->marks, 6);
    Step();
    EXPECT_EQ(box->state, 6);
    Step();
    auto stamps = Objects<DatabaseStamp>();
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0]->kind, result == 22 ? 0 : 1);
    EXPECT_EQ(stamps[0]->sound, result == 22 ? s02 : s03);
    Steps(22);
    EXPECT_EQ(box->state, 6);
    Step();
    EXPECT_EQ(box->state, 5);
    Step();
    EXPECT_EQ(db->side_window, nullptr);
    EXPECT_EQ(db->state, DatabaseScreen::STATE_IDLE);
    Steps(60);
    EXPECT_TRUE(Objects<DatabaseStamp>().empty());
  }
  gSoundCache->Release(s02);
  gSoundCache->Release(s03);
}

}  // namespace
