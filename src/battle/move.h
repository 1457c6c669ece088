// Movement with collision: every mecha and bullet moved once per frame
// along its combined motion, its box swept in whole map pixels against the
// other mecha, bullets, animated map objects, the walls at the edges of the
// current scroll area and the blocked cells of the map.
#pragma once

#include <cstdint>

#include "platform/shell/util.h"

struct TaskRecord;

// Contact kinds; also the collision switches of a move and the contact bits
// of a technique state, by the same numbers.
enum MoveContactKind : int32_t {
  CONTACT_MEKA_ALLY = 0,
  CONTACT_MEKA_ENEMY = 1,
  CONTACT_TAMA_ALLY = 2,
  CONTACT_TAMA_ENEMY = 3,
  CONTACT_OBJECT = 4,
  CONTACT_CELL = 5,
  CONTACT_EDGE = 6,
  CONTACT_KINDS = 7,
};

// Collision switch values.
enum : uint8_t { MOVE_IGNORE = 0, MOVE_SOLID = 1, MOVE_SLIDE = 2 };
// Contact states.
enum : uint8_t { MOVE_TOUCHED = 0, MOVE_MISSED = 1, MOVE_EMBEDDED = 2 };
// Correction types: the mover met a top or bottom face, or a side face.
enum : uint8_t { MOVE_VERTICAL = 1, MOVE_HORIZONTAL = 2 };

// A move collects at most this many contacts and corrections and looks at
// this many candidates; whatever comes after is left out.
constexpr int32_t MOVE_CONTACTS_MAX = 255;
constexpr int32_t MOVE_CORRECTIONS_MAX = 255;
constexpr int32_t MOVE_CANDIDATES_MAX = 2048;

// Attribute 1 bits of a map cell.
enum : uint8_t { CELL_BLOCK_MEKA = 1, CELL_BLOCK_TAMA = 2, CELL_BLOCK_TAMA_GROUND = 4 };

struct MoveContact {
  int32_t kind;   // MoveContactKind
  uint8_t box;    // the mover's body box it is tested with: 1 for kinds 0-3, else 0
  uint8_t state;  // MOVE_TOUCHED, MOVE_MISSED, MOVE_EMBEDDED
  int32_t task;   // task number of the other object, -1 for cells and walls
  Rect rect;      // map pixels
};

struct MoveCorrection {
  int32_t x, y;     // pixels added to the moved position
  int32_t contact;  // index of its contact
  uint8_t type;     // MOVE_VERTICAL, MOVE_HORIZONTAL
};

// The work record of one move.
struct MoveContactList {
  MoveContact contacts[MOVE_CONTACTS_MAX];
  int32_t contact_count;
  int16_t candidates[MOVE_CANDIDATES_MAX];
  int32_t candidate_count;
  uint8_t switches[CONTACT_KINDS];
};

// Move direction codes, as on a numeric keypad with y growing downward;
// 5 is no move.
int32_t Move_Direction(int32_t dx, int32_t dy);

// Moves every listed mecha and bullet once; tasks deleted on the way leave
// the list and the count. The pass task's live-next (-1 without one).
int32_t Move_Collide_All(TaskRecord* pass, TaskRecord** list, int32_t* count);
// The movers, each 1 once the object was handled this frame (a bullet
// waiting for its anchor: 0).
int32_t Move_Meka(TaskRecord* mecha);
int32_t Move_Bullet(TaskRecord* bullet);
int32_t Move_Bullet_Attached(TaskRecord* bullet);
// One normal move: 1 moved, 0 not.
int32_t Move_Object(TaskRecord* task);
// The 16.16 position moved along the combined heading and speed, then the
// move resolved.
void Move_Step(TaskRecord* task, MoveContactList* list);
// The swept move from (old x, old y) to the integer part of the 16.16
// position, slide level 0 or 1: 1 when a correction was applied.
int32_t Move_Collide(TaskRecord* task, int32_t old_x, int32_t old_y, int32_t level,
                     MoveContactList* list);
// A bullet put on its anchor's point: 0 while the anchor has not moved yet
// this frame, else 1.
int32_t Move_Attach(TaskRecord* bullet);

// The steps of a move.
void Move_Collision_Mask(TaskRecord* task, MoveContactList* list);
void Move_Candidates(TaskRecord* task, MoveContactList* list);
void Move_Contact_Add(MoveContactList* list, int32_t kind, int32_t task, const Rect& rect);
void Move_Contacts_Actors(TaskRecord* task, MoveContactList* list, int32_t category,
                          const Rect& sweep);
void Move_Contacts_Objects(MoveContactList* list, const Rect& sweep);
void Move_Contacts_Edges(TaskRecord* task, MoveContactList* list, const Rect& sweep);
void Move_Contacts_Cells(MoveContactList* list, const Rect& old_box, const Rect& new_box,
                         int32_t dx, int32_t dy, uint8_t bits);
// The corrections of the gathered contacts (their states set on the way),
// with old and new the mover's two boxes before and after the move; how
// many were written.
int32_t Move_Corrections(MoveContactList* list, const Rect old_box[2], const Rect new_box[2],
                         int32_t direction, MoveCorrection* out);
void Move_Contact_Bits(TaskRecord* task, const MoveContactList* list);
void Move_Push_Apart(TaskRecord* mecha, const MoveContactList* list);
// 0 when the task was deleted.
int32_t Move_Wall_Branch(TaskRecord* task);
void Move_Cell_Touch(TaskRecord* task, const Rect& box, uint8_t bits);
void Move_Dir_Frame(TaskRecord* task, int32_t x0, int32_t y0);
