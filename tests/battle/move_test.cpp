#include "battle/move.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "battle/actor_fixture.h"
#include "battle/battle_script.h"
#include "battle/meka.h"
#include "battle/waza.h"
#include "platform/shell/random.h"
#include "stage/map.h"
#include "stage/map_fixture.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using MoveTest = battle_test::ActorTest;
using battle_test::Cell;
constexpr uint8_t kCellBit = 1u << CONTACT_CELL;

TEST_F(MoveTest, DirectionCodesFollowTheKeypad) {
  struct Case {
    int32_t dx, dy, code;
  } cases[] = {{-1, 1, 1}, {0, 5, 2},   {3, 1, 3},  {-2, 0, 4}, {0, 0, 5},
               {7, 0, 6},  {-1, -1, 7}, {0, -9, 8}, {4, -4, 9}};
  for (const Case& c : cases) EXPECT_EQ(Move_Direction(c.dx, c.dy), c.code) << c.dx << "," << c.dy;
}

// Straight and diagonal moves against blocked cells with solid switches:
// where the box ends, whether a correction was applied, and the cell bit.
TEST_F(MoveTest, MovesAgainstCellsStopWhereTheBoxFirstTouches) {
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    int32_t x, y, to_x, to_y;
    int32_t end_x, end_y, result;
    bool bit;
  } cases[] = {
      // 8 down toward a cell 3 pixels below the box: corrected by -5.
      {"down 8, cell 3 away", {{2, 2, 1}}, 40, 29, 40, 37, 40, 32, 1, true},
      {"up 8, cell 3 away", {{2, 0, 1}}, 40, 35, 40, 27, 40, 32, 1, true},
      {"left 8, cell 3 away", {{1, 1, 1}}, 43, 30, 35, 30, 40, 30, 1, true},
      // Touching the wall already: the 4-pixel move is taken back whole.
      {"right 4 while touching", {{3, 1, 1}}, 40, 30, 44, 30, 40, 30, 1, true},
      // Already inside the cell: embedded, no correction, still a contact.
      {"embedded", {{2, 2, 1}}, 40, 35, 40, 50, 40, 50, 0, true},
      // (+8, +8) toward a row of cells 4 below: (-4, -4).
      {"diagonal", {{2, 2, 1}, {3, 2, 1}}, 40, 28, 48, 36, 44, 32, 1, true},
      {"free", {}, 40, 28, 48, 36, 48, 36, 0, false},
      // A mecha is blocked by bit 0 only.
      {"bullet bits", {{2, 2, 6}}, 40, 29, 40, 37, 40, 37, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeMap(c.cells);
    TaskRecord* t = Meka(0, 0, c.x, c.y);
    t->technique->contact[CONTACT_CELL] = MOVE_SOLID;
    EXPECT_EQ(MoveTo(t, c.to_x, c.to_y), c.result);
    EXPECT_EQ(t->motion->x, c.end_x);
    EXPECT_EQ(t->motion->y, c.end_y);
    EXPECT_EQ((t->technique->hit_flags & kCellBit) != 0, c.bit);
    TASK_Delete(t);
    Map_Free();
  }
}

// Bullets meet cells with bit 1, and on the ground also with bit 2.
TEST_F(MoveTest, BulletsMeetTheCellBitsOfTheirHeight) {
  BulletStep().switches[CONTACT_CELL] = MOVE_SOLID;
  struct Case {
    uint8_t attr;
    int32_t z, end_y;
  } cases[] = {{2, 0, 32}, {4, 0, 32}, {1, 0, 37}, {2, 20, 32}, {4, 20, 37}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attr " << int{c.attr} << " z " << c.z);
    MakeMap({{2, 2, c.attr}});
    TaskRecord* b = Bullet(0, 40, 29, c.z);
    MoveTo(b, 40, 37);
    EXPECT_EQ(b->motion->y, c.end_y);
    TASK_Delete(b);
    Map_Free();
  }
}

TEST_F(MoveTest, ABulletWithoutABoxKeepsItsMoveUnresolved) {
  MakeMap({{2, 2, 2}});
  BulletStep().switches[CONTACT_CELL] = MOVE_SOLID;
  TaskRecord* b = Bullet(0, 40, 29, 0);
  b->sprite->instance = -1;
  EXPECT_EQ(MoveTo(b, 40, 37), 0);
  EXPECT_EQ(b->motion->y, 37);
}

// Left and right walls lie half a box inside the area's sides; the top
// wall a box below its top; the bottom wall on its bottom.
TEST_F(MoveTest, AreaEdgesAreWalls) {
  MakeMap({});
  struct Case {
    int32_t x, y, to_x, to_y, end_x, end_y;
  } cases[] = {{20, 100, 12, 100, 16, 100},
               {140, 100, 150, 100, 144, 100},
               {80, 36, 80, 28, 80, 32},
               {80, 156, 80, 166, 80, 160}};
  for (const Case& c : cases) {
    TaskRecord* t = Meka(0, 0, c.x, c.y);
    t->technique->contact[CONTACT_EDGE] = MOVE_SOLID;
    MoveTo(t, c.to_x, c.to_y);
    EXPECT_EQ(t->motion->x, c.end_x) << c.x << "," << c.y;
    EXPECT_EQ(t->motion->y, c.end_y) << c.x << "," << c.y;
    EXPECT_NE(t->technique->hit_flags & (1u << CONTACT_EDGE), 0);
    TASK_Delete(t);
  }
}

// Two mecha walls met while moving left, corrections +3 and +6: the
// larger wins.
TEST_F(MoveTest, TheLargestCorrectionOfAnAxisWins) {
  MakeMap({});
  TaskRecord* t = Meka(0, 0, 48, 100);
  Meka(1, 1, 27, 100);  // body right at 35
  Meka(1, 2, 30, 100);  // body right at 38
  EXPECT_EQ(MoveTo(t, 40, 100), 1);
  EXPECT_EQ(t->motion->x, 46);
  EXPECT_NE(t->technique->hit_flags & (1u << CONTACT_MEKA_ENEMY), 0);
  EXPECT_EQ(t->technique->hit_flags & (1u << CONTACT_MEKA_ALLY), 0);
}

// Which other objects a move looks at.
TEST_F(MoveTest, CandidatesFollowBothSidesSwitchesAndHeights) {
  MakeMap({});
  TaskRecord* t = Meka(0, 0, 48, 100);
  TaskRecord* ally = Meka(0, 1, 60, 100);
  ally->technique->contact[CONTACT_MEKA_ALLY] = 0;
  TaskRecord* enemy = Meka(1, 2, 70, 100);
  TaskRecord* high = Meka(1, 3, 80, 100);
  high->motion->z = 41;  // above the mover's 40
  TaskRecord* shy = Meka(1, 4, 90, 100);
  shy->technique->contact[CONTACT_MEKA_ENEMY] = 0;
  TaskRecord* shot = Bullet(1, 50, 100, 0);
  BulletStep().switches[CONTACT_TAMA_ENEMY] = 1;
  MoveContactList list;
  Move_Collision_Mask(t, &list);
  Move_Candidates(t, &list);
  std::vector<int16_t> got(list.candidates, list.candidates + list.candidate_count);
  EXPECT_EQ(got, (std::vector<int16_t>{enemy->tNo, shot->tNo}));
  // A mecha running a technique counts whatever its own switches say.
  MEKA_Actor(ally)->technique_running = 1;
  Move_Collision_Mask(t, &list);
  Move_Candidates(t, &list);
  got.assign(list.candidates, list.candidates + list.candidate_count);
  EXPECT_EQ(got, (std::vector<int16_t>{ally->tNo, enemy->tNo, shot->tNo}));
  // A mecha getting up is never a bullet's candidate.
  TaskRecord* b = Bullet(0, 40, 100, 0);
  BulletStep().switches[CONTACT_MEKA_ENEMY] = 1;
  MEKA_Actor(enemy)->motion = 7;
  Move_Collision_Mask(b, &list);
  Move_Candidates(b, &list);
  got.assign(list.candidates, list.candidates + list.candidate_count);
  for (int16_t no : got) EXPECT_NE(no, enemy->tNo);
}

TEST_F(MoveTest, ScriptBattlesLetMechaPassCellsObjectsAndEdges) {
  BattleKind = BKIND_SCRIPT;
  MoveContactList list;
  TaskRecord* t = Meka(0, 0, 40, 29);
  Move_Collision_Mask(t, &list);
  EXPECT_EQ(std::vector<uint8_t>(list.switches, list.switches + 7),
            (std::vector<uint8_t>{0, 0, 0, 1, 0, 0, 0}));
  // Running a technique, the step's switches but those three.
  MEKA_Actor(t)->technique_running = 1;
  t->technique->technique = &bullet_waza_;
  t->technique->current_step = 0;
  Move_Collision_Mask(t, &list);
  EXPECT_EQ(std::vector<uint8_t>(list.switches, list.switches + 7),
            (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 0}));
  BattleKind = BKIND_STORY;
  Move_Collision_Mask(t, &list);
  EXPECT_EQ(std::vector<uint8_t>(list.switches, list.switches + 7),
            (std::vector<uint8_t>{1, 1, 0, 0, 1, 1, 1}));
  t->technique->technique = nullptr;
}

// Slides at a cell corner with the cell switch 2: sideways in the last
// horizontal direction by at most |dy|, and at the second level the
// direction flips.
TEST_F(MoveTest, SlidesAlongCellCorners) {
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    int32_t x, last_x;
    int32_t end_x, end_last_x;
  } cases[] = {
      {"slides |dy|", {{2, 2, 1}}, 48, 1, 52, 1},
      {"clears the corner", {{2, 2, 1}}, 54, 1, 56, 1},
      {"slides left", {{2, 2, 1}}, 40, -1, 36, -1},
      {"stuck both ways flips", {{3, 2, 1}, {4, 1, 1}}, 56, 1, 56, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeMap(c.cells);
    TaskRecord* t = Meka(0, 0, c.x, 32);
    t->technique->last_dir[0] = static_cast<int16_t>(c.last_x);
    EXPECT_EQ(t->technique->contact[CONTACT_CELL], MOVE_SLIDE);
    MoveTo(t, c.x, 36);
    EXPECT_EQ(t->motion->x, c.end_x);
    EXPECT_EQ(t->motion->y, 32);
    EXPECT_EQ(t->technique->last_dir[0], c.end_last_x);
    TASK_Delete(t);
    Map_Free();
  }
}

// A mecha standing inside another pushes it away through motion layer 4:
// 16 - d / 10 with d its distance-table entry, at least 4; a random
// heading for d = 0.
TEST_F(MoveTest, OverlappingMechaArePushedApart) {
  MakeMap({});
  struct Case {
    int32_t d, speed;
  } cases[] = {{30, 13}, {100, 6}, {1000, 4}, {0, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    TaskRecord* t = Meka(0, 0, 100, 100);
    TaskRecord* o = Meka(1, 1, 110, 100);
    o->technique->distances[0] = c.d;
    GameSrand(7);
    const int32_t random_heading = GameRandRange(0, 359);
    GameSrand(7);
    EXPECT_EQ(Move_Meka(t), 1);
    const MoveVector* push = o->motion->layers[4];
    EXPECT_EQ(push->active, 1);
    EXPECT_EQ(push->countdown, 1);
    EXPECT_EQ(push->comp[VEC_SPEED].current, c.speed * 256);
    EXPECT_EQ(o->motion->heading, c.d == 0 ? random_heading : 0);
    TASK_Delete(t);
    TASK_Delete(o);
  }
}

// A wall branch past the technique's steps ends the bullet and takes it out
// of the list; one inside them only sets the pending step.
TEST_F(MoveTest, AWallBranchPastTheStepsDeletesTheBullet) {
  MakeMap({{2, 2, 2}});
  BulletStep().switches[CONTACT_CELL] = MOVE_SOLID;
  BulletStep().branches[6] = 5;
  TaskRecord* gone = Bullet(0, 40, 29, 0);
  TaskRecord* kept = Bullet(0, 100, 29, 0);
  for (TaskRecord* b : {gone, kept}) Drive(b, 90, 8);
  TaskRecord* list[] = {gone, kept};
  int32_t count = 2;
  Move_Collide_All(nullptr, list, &count);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[0], kept);
  EXPECT_FALSE(gone->live);
  EXPECT_EQ(kept->technique->moved, 0);
  EXPECT_EQ(kept->motion->y, 36);  // 8 x 65535 / 65536 per frame
}

// An attached bullet waits until its anchor has moved, whichever comes
// first in the list; an anchor that never moves leaves it in place.
TEST_F(MoveTest, AttachedBulletsFollowTheirAnchorAcrossPasses) {
  MakeMap({});
  WazaStep& s = BulletStep();
  TaskRecord* anchor = Bullet(0, 50, 50, 0);
  Drive(anchor, 0, 5);
  TaskRecord* b = Bullet(0, 10, 10, 0);
  b->technique->fire_type = 1;  // moves attached
  b->links[1] = anchor;
  // The anchor: one link back from the bullet itself, at its point.
  s.paths[0].code[0] = 1;
  s.paths[0].code[1] = 6;
  s.paths[0].repeat[1] = 1;
  s.paths[0].flags = 2;
  TaskRecord* list[] = {b, anchor};
  int32_t count = 2;
  Move_Collide_All(nullptr, list, &count);
  EXPECT_EQ(anchor->motion->x, 54);
  EXPECT_EQ(b->motion->x, 54);
  EXPECT_EQ(b->motion->y, 50);
  // Not listed, the anchor never moves: the bullet stays.
  TaskRecord* alone[] = {b};
  count = 1;
  b->motion->fix_x = 10 * 65536;
  b->motion->x = 10;
  Move_Collide_All(nullptr, alone, &count);
  EXPECT_EQ(b->motion->x, 10);
  EXPECT_EQ(count, 1);
}

// Mecha walking through the frame pass: one walks into the other and
// stops touching it; the contact bit stays for the hit pass to read.
TEST_F(MoveTest, AWalkingMechaStopsAtTheOther) {
  MakeMap({}, 20, 20);
  TaskRecord* a = Meka(0, 0, 100, 100);
  TaskRecord* b = Meka(1, 1, 140, 100);
  Drive(a, 0, 6);
  for (int32_t i = 0; i < 10; ++i) {
    TaskRecord* list[] = {a, b};
    int32_t count = 2;
    Move_Collide_All(nullptr, list, &count);
  }
  EXPECT_EQ(a->motion->x, 124);  // body right on the other's left
  EXPECT_EQ(b->motion->x, 140);
  EXPECT_NE(a->technique->hit_flags & (1u << CONTACT_MEKA_ENEMY), 0);
  EXPECT_EQ(a->motion->copy_x, 124);
}

// The work record never takes more than its 255 contacts.
TEST_F(MoveTest, ContactsStopAtTheLimit) {
  MoveContactList list;
  list.contact_count = 0;
  for (int32_t i = 0; i < 300; ++i) Move_Contact_Add(&list, CONTACT_CELL, -1, Rect{0, 0, 1, 1});
  EXPECT_EQ(list.contact_count, MOVE_CONTACTS_MAX);
}

}  // namespace
