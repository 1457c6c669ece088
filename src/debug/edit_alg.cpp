// The algorithm list "技：アルゴリズムリスト(WAZA_ALG_LIST)" (slots, loops and
// steps of the shown record) and the step window "技：アルゴリズム情報
// (WAZA_ALG_BRAIN)" (the selected step, its entries and its blocks).
#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "debug/edit.h"
#include "debug/edit_form.h"

int32_t EditStepIndex = 0;
int32_t EditLoopIndex = 0;
// An index and not a saved copy: the copy command reads the step as it stands at that moment,
// after checking that the index still exists.
int32_t RememberedStep = -1;

namespace {

// Private to these two windows, so a reset from elsewhere goes through Edit_Entry_Index_Clear.
int32_t EditEntryIndex = 0;

// The slot buttons and the entry buttons share 1040 and 1041. They sit in different dialogs, each
// with its own procedure, so the two pairs never meet in one switch.
enum : int32_t {
  kSlotList = 1102,
  kStepList = 1103,
  kLoopList = 1128,
  kSlotSet = 1040,
  kSlotDelete = 1041,
  kStepInsert = 1046,
  kStepDelete = 1047,
  kStepRemember = 1048,
  kStepCopy = 1049,
  kLoopAdd = 1044,
  kLoopDelete = 1045,
  kLoopEnd = 1200,
  kLoopStart = 1202,
  kLoopCount = 1205,
  kEntryList = 1300,
  kEntryInsert = 1040,
  kEntryDelete = 1041,
};

constexpr uint8_t kLoopFree = WAZA_SLOT_EMPTY;
constexpr int32_t kLastSlot = WAZA_SLOTS - 1;
// Loop bounds reach one past the last slot, where a technique ends.
constexpr int32_t kLoopBoundMax = WAZA_SLOTS;

// Set while the loop edits are filled from a free loop: showing it must not
// turn its free marks into slot numbers.
bool g_showing_free_loop = false;

int32_t StepCount(const WazaRecord* record) {
  return record ? static_cast<int32_t>(record->steps.size()) : 0;
}

// The pointer leads into the record's step vector, so it is good only until steps are inserted or
// deleted. It is null for no record and for an index outside the steps, including -1 when there
// are none.
WazaStep* CurrentStep(WazaRecord* record) {
  if (!record || EditStepIndex < 0 || EditStepIndex >= StepCount(record)) return nullptr;
  return &record->steps[static_cast<size_t>(EditStepIndex)];
}

int32_t EntryCount(const WazaStep* step) {
  return step ? static_cast<int32_t>(step->entries.size()) : 0;
}

// The fields of a step the window edits (offsets in the step).
constexpr EditField kStepFields[] = {
    {1035, 8, 1, true, -128, 127},    {1016, 10, 1, true, -128, 127},
    {1017, 11, 1, true, -128, 127},   {1018, 12, 1, true, -128, 127},
    {1019, 13, 1, true, -128, 127},   {1020, 14, 1, true, -128, 127},
    {1021, 15, 1, true, -128, 127},   {1022, 16, 1, true, -128, 127},
    {1023, 17, 1, true, -128, 127},   {1024, 18, 1, true, -128, 127},
    {1029, 19, 1, true, -128, 127},   {1031, 20, 1, true, -128, 127},
    {1033, 21, 1, true, -128, 127},   {1034, 22, 1, true, -128, 127},
    {1036, 23, 1, true, -128, 127},   {1039, 24, 1, true, -128, 127},
    {1042, 25, 1, true, -128, 127},   {1025, 26, 2, true, -9999, 9999},
    {1026, 28, 2, true, -9999, 9999}, {1027, 30, 2, true, -9999, 9999},
    {1028, 32, 2, true, -9999, 9999}, {1030, 34, 2, true, -9999, 9999},
    {1032, 36, 2, true, -9999, 9999},
};
// Contact rows: 重, 通常, 滑, 無 for each kind of contact.
constexpr EditRadios kContactRadios[] = {
    {6108, 4, 1, 0}, {6100, 4, 2, 0}, {6112, 4, 3, 0}, {6104, 4, 4, 0},
    {6116, 4, 5, 0}, {6120, 4, 6, 0}, {6124, 4, 7, 0},
};
// Box 1404 is bit 0 of the step's first byte and box 1411 is bit 7. The template numbers its boxes
// the same way.
constexpr EditChecks kStepFlags[] = {{1404, 8, 0, 1}};
constexpr EditForm kStepForm{kStepFields, kContactRadios, kStepFlags};

// The blocks of a step and the buttons that open their dialogs. The
// offsets are the step record's own.
struct BlockButton {
  int32_t control;
  int32_t dialog;
  // Counted from the start of WazaStepData but added to a WazaStep pointer, so that data must stay
  // at the very start of the step.
  size_t offset;
};
// Several buttons can share a dialog, which then works on a different block: the three target
// buttons open the same one on paths 0, 1 and 2. Buttons 5704 and 5714 do the reverse and edit the
// same facing bytes through two dialogs.
const BlockButton kBlockButtons[] = {
    {5700, DLG_TARGET, offsetof(WazaStepData, paths) + 0 * sizeof(WazaPath)},
    {5701, DLG_TARGET, offsetof(WazaStepData, paths) + 1 * sizeof(WazaPath)},
    {1789, DLG_TARGET, offsetof(WazaStepData, paths) + 2 * sizeof(WazaPath)},
    {5702, DLG_SPEED, offsetof(WazaStepData, speed)},
    {5703, DLG_MOVE_DIR, offsetof(WazaStepData, move_direction)},
    {5704, DLG_CHIP_DIR, offsetof(WazaStepData, facing)},
    {5714, DLG_LASER_CHIP_DIR, offsetof(WazaStepData, facing)},
    {5705, DLG_JUMP, offsetof(WazaStepData, jump)},
    {5710, DLG_ZOOM, offsetof(WazaStepData, zoom)},
    {5711, DLG_CAMERA, offsetof(WazaStepData, camera)},
    {5706, DLG_HIT, offsetof(WazaStepData, hit)},
    {5707, DLG_NOKE, offsetof(WazaStepData, mecha_knockback)},
    {5708, DLG_NOKE, offsetof(WazaStepData, bullet_knockback)},
    {1052, DLG_EFFECT, offsetof(WazaStepData, effect)},
    {1053, DLG_EFFECT, offsetof(WazaStepData, landing_effect)},
    {5709, DLG_FIRE, offsetof(WazaStepData, emitter)},
    {5712, DLG_VIBRATION, offsetof(WazaStepData, shake)},
    {5713, DLG_AFTERIMAGE, offsetof(WazaStepData, afterimage)},
};
// The buttons follow their members through offsetof, but the field table above uses plain numbers.
// These checks stop the build when one of the checked blocks moves, a sign that the plain numbers
// need another look.
static_assert(offsetof(WazaStepData, paths) == 344 && offsetof(WazaStepData, facing) == 80);
static_assert(offsetof(WazaStepData, zoom) == 128 && offsetof(WazaStepData, shake) == 324);
static_assert(offsetof(WazaStepData, mecha_knockback) == 198);
static_assert(offsetof(WazaStepData, bullet_knockback) == 212);
static_assert(offsetof(WazaStepData, landing_effect) == 232);

// Only the end byte decides. The start and the count of a free loop say nothing about whether it
// is in use.
bool LoopUsed(const uint8_t* loop) {
  return loop[0] != kLoopFree;
}

// A row longer than the buffer is cut off at 511 characters.
std::string Format(const char* format, auto... args) {
  char row[512];
  std::snprintf(row, sizeof row, format, args...);
  return row;
}

// Where the highlight of a list of used-then-free items goes when a free
// one is chosen: the first free item after the last used one before it.
int32_t FirstFreeBefore(int32_t row, auto used) {
  // With items 0, 1 and 2 used and row 7 chosen, the result is 3; with 0, 1 and 4 used it is 5, as
  // the gap at 2 is passed over. With nothing used it is 0. The result never exceeds `row`.
  int32_t target = 0;
  for (int32_t i = 0; i < row; ++i) {
    if (used(i)) target = i + 1;
  }
  return target;
}

}  // namespace

void Edit_Entry_Index_Clear() {
  EditEntryIndex = 0;
}

// Draws one bar for each loop that covers the slot. The bars are worked out from slot 0 for each
// row, so no state passes between rows. A loop from 2 to 4 shows a bar on slots 2, 3 and 4, and
// loses it at 5.
std::string Edit_SlotRow(const WazaRecord& record, int32_t slot) {
  std::string markers;
  for (int32_t s = 0; s <= slot; ++s) {
    // Loops that ended on the slot before are taken off before new ones are added, so a loop that
    // starts right after another shows one bar and not two. The size test covers an end whose
    // start has not been passed, where there is no bar to remove.
    for (const auto& loop : record.loops) {
      if (LoopUsed(loop) && s == loop[0] + 1 && markers.size() >= 3)
        markers.resize(markers.size() - 3);
    }
    for (const auto& loop : record.loops) {
      if (LoopUsed(loop) && s == loop[1]) markers += " | ";
    }
  }
  const int32_t step = record.slots[slot];
  if (step == WAZA_SLOT_EMPTY) return Format("[%02d]%s  -----", slot, markers.c_str());
  return Format("[%02d]%s  %02d", slot, markers.c_str(), step);
}

// A step counts as blank when it has no entries or when its first entry has a negative duration.
// `index` must name an existing step.
std::string Edit_StepRow(const WazaRecord& record, int32_t index) {
  const WazaStep& step = record.steps[static_cast<size_t>(index)];
  if (step.entries.empty() || step.entries[0].duration[0] < 0) {
    return Format("[%02d]  -------", index);
  }
  bool fires = false;
  for (const WazaStepEntry& entry : step.entries) {
    // A negative duration ends the entries in use, so a firing flag on a later one does not mark
    // the step.
    if (entry.duration[0] < 0) break;
    if (entry.flags & 8) fires = true;
  }
  // "[%02d]  ○   %s" "弾"
  return Format("[%02d]  \x81\x9b   %s", index, fires ? "\x92\x65" : "--");
}

std::string Edit_EntryRow(const WazaStepEntry& entry, int32_t index) {
  if (entry.duration[0] < 0) {
    return Format("[%d]  ----------------------------------------------", index);
  }
  // "詰める　" "％増減　" "ループ　" "着地まで"
  static const char* const kTimeModes[] = {
      "\x8b\x6c\x82\xdf\x82\xe9\x81\x40", "\x81\x93\x91\x9d\x8c\xb8\x81\x40",
      "\x83\x8b\x81\x5b\x83\x76\x81\x40", "\x92\x85\x92\x6e\x82\xdc\x82\xc5",
      // "全弾発射"
      "\x91\x53\x92\x65\x94\xad\x8e\xcb"};
  // The table has five texts. A larger kind shows no text instead of reading past the table.
  const char* mode = entry.end_kind < 5 ? kTimeModes[entry.end_kind] : "";
  // "（変更しない）"
  const char* name = entry.animation < 0
                         ? "\x81\x69\x95\xcf\x8d\x58\x82\xb5\x82\xc8\x82\xa2\x81\x6a"
                     : entry.animation < EDIT_ACTION_COUNT ? ActionNames[entry.animation]
                                                           : "";
  // The marks test single bits, so flags of 12 (8 + 4) show both the target and the bullet mark. A
  // sound number of 0 is a real sound, hence the test for 0 and up.
  return Format("[%d]  %s %s %s %s  dir:%d   %8s(wait: %03d-%03d)(armor:%03d)  (%02d)%s", index,
                // "的" "弾"
                (entry.flags & 4) ? "\x93\x49" : "--", (entry.flags & 8) ? "\x92\x65" : "--",
                // "当" "音"
                entry.hit_box_mask != 0 ? "\x93\x96" : "--", entry.se >= 0 ? "\x89\xb9" : "--",
                entry.facing_sector, mode, entry.duration[0], entry.duration[1], entry.armor_rate,
                entry.animation, name);
}

void Edit_FillSlotList(host::DialogHandle dialog, WazaRecord* record, int32_t selection) {
  // A negative selection means "keep the present row". It is read before the reset, which empties
  // the list.
  if (selection < 0) selection = host::DialogListSelection(dialog, kSlotList);
  host::DialogListReset(dialog, kSlotList);
  if (!record) return;
  for (int32_t slot = 0; slot < WAZA_SLOTS; ++slot) {
    host::DialogListAdd(dialog, kSlotList, Edit_SlotRow(*record, slot));
  }
  host::DialogListSelect(dialog, kSlotList, std::min(selection, kLastSlot));
}

// Adds one row more than there are steps. With five steps, rows 0 to 4 are steps and row 5 creates
// a new one, so callers must tell that row from a real step before using it as an index.
void Edit_FillStepList(host::DialogHandle dialog, WazaRecord* record, int32_t selection) {
  if (selection < 0) selection = host::DialogListSelection(dialog, kStepList);
  host::DialogListReset(dialog, kStepList);
  if (!record) return;
  for (int32_t n = 0; n < StepCount(record); ++n) {
    host::DialogListAdd(dialog, kStepList, Edit_StepRow(*record, n));
  }
  // "(新規作成)"
  host::DialogListAdd(dialog, kStepList, "(\x90\x56\x8b\x4b\x8d\xec\x90\xac)");
  host::DialogListSelect(dialog, kStepList, std::min(selection, StepCount(record)));
}

// Takes the loop from EditRecords and ignores a number outside the loop table. The end is stored
// first, then the start, then the repeat count.
void Edit_ShowLoop(host::DialogHandle dialog, int32_t loop) {
  WazaRecord* record = EditRecords;
  if (!record || loop < 0 || loop >= WAZA_LOOPS) return;
  const uint8_t* l = record->loops[loop];
  // Filling an edit can raise a change event, which would store the shown number in the loop. The
  // flag holds that back for a free loop and is dropped as soon as the three edits are filled.
  g_showing_free_loop = !LoopUsed(l);
  host::DialogSetInt(dialog, kLoopEnd, l[0]);
  host::DialogSetInt(dialog, kLoopStart, l[1]);
  host::DialogSetInt(dialog, kLoopCount, l[2]);
  g_showing_free_loop = false;
}

void Edit_FillLoopList(host::DialogHandle dialog, WazaRecord* record, int32_t selection) {
  host::DialogListReset(dialog, kLoopList);
  if (!record) return;
  for (int32_t n = 0; n < WAZA_LOOPS; ++n) {
    const uint8_t* l = record->loops[n];
    // The row shows start before end, the reverse of the stored order: bytes 4, 2, 3 read as 02→04
    // and 003.
    host::DialogListAdd(dialog, kLoopList,
                        // "[%d]  %02d→%02d  %03d"
                        LoopUsed(l) ? Format("[%d]  %02d\x81\xa8%02d  %03d", n, l[1], l[0], l[2])
                                    : Format("[%d]  -----------", n));
  }
  // This call also moves the shared loop selection, so the row highlighted, the loop shown and the
  // loop that later edits change stay the same one.
  EditLoopIndex = std::clamp(selection, 0, WAZA_LOOPS - 1);
  host::DialogListSelect(dialog, kLoopList, EditLoopIndex);
  Edit_ShowLoop(dialog, EditLoopIndex);
}

// Puts the slot and step lists on their first rows. The loop list is filled last, which leaves
// loop 0 selected and shown in the edits.
void Edit_RefreshAlgList(host::DialogHandle dialog, WazaRecord* record) {
  Edit_FillSlotList(dialog, record, 0);
  Edit_FillStepList(dialog, record, 0);
  Edit_ShowLoop(dialog, EditLoopIndex);
  Edit_FillLoopList(dialog, record, 0);
}

// Lists the entries of the step at EditStepIndex, plus a last row for a new one. Here a negative
// selection means the first row and not the present one, unlike in the slot and step lists.
void Edit_FillEntryList(host::DialogHandle dialog, WazaRecord* record, int32_t selection) {
  host::DialogListReset(dialog, kEntryList);
  WazaStep* step = CurrentStep(record);
  if (!step) return;
  for (int32_t n = 0; n < EntryCount(step); ++n) {
    host::DialogListAdd(dialog, kEntryList,
                        Edit_EntryRow(step->entries[static_cast<size_t>(n)], n));
  }
  // "(´-｀).o○（新規作成）"
  host::DialogListAdd(
      dialog, kEntryList,
      "(\x81\x4c-\x81\x4d).o\x81\x9b\x81\x69\x90\x56\x8b\x4b\x8d\xec\x90\xac\x81\x6a");
  host::DialogListSelect(dialog, kEntryList, std::clamp(selection, 0, EntryCount(step)));
}

// Without a current step the entry list is emptied, while the other controls keep what they showed
// before.
void Edit_RefreshStepForm(host::DialogHandle dialog, WazaRecord* record) {
  WazaStep* step = CurrentStep(record);
  if (step) Edit_FormFill(kStepForm, dialog, reinterpret_cast<uint8_t*>(step));
  Edit_FillEntryList(dialog, record, 0);
}

// Handles three kinds of event in turn: typed loop numbers, moves in the lists, and button clicks.
// Whatever changes the step vector first calls Edit_Quiesce, then changes it, then refills the
// list and the step window, so no running object or control works from the old layout.
void Edit_WazaAlgListProc(host::DialogHandle dialog, const host::DialogEvent& event) {
  if (event.message == host::DLG_MSG_INIT) {
    host::DialogMove(dialog, 390, 505);
    // Copying waits until a step has been remembered in this window, even if RememberedStep still
    // holds an index from before.
    host::DialogEnable(dialog, kStepCopy, false);
    Edit_RefreshAlgList(dialog, Edit_Resolve());
    return;
  }
  if (event.message != host::DLG_MSG_COMMAND) return;
  // The record is looked up again for every command, as the table may have changed since the
  // window opened. Without a record the command is dropped.
  WazaRecord* record = Edit_Resolve();
  if (!record) return;
  const int32_t id = event.control;
  const int32_t slot = host::DialogListSelection(dialog, kSlotList);
  const int32_t step = host::DialogListSelection(dialog, kStepList);
  const int32_t steps = StepCount(record);
  // The row for a new step has an index equal to the step count, so it is not a step that the
  // buttons can work on.
  const bool step_exists = step >= 0 && step < steps;
  // The step window may be closed. The handle is then 0, and the refresh does nothing.
  host::DialogHandle step_window = Edit_LevelWindow(3);
  auto refresh_step_window = [&] {
    if (step_window) Edit_RefreshStepForm(step_window, record);
  };
  if (event.notify == host::DLG_CHANGED) {
    // Typed numbers go straight into the selected loop, while the lists keep their old text until
    // the add button refills them.
    if (g_showing_free_loop || EditLoopIndex < 0 || EditLoopIndex >= WAZA_LOOPS) return;
    uint8_t* loop = record->loops[EditLoopIndex];
    if (id == kLoopEnd) Edit_GetClampedInt(dialog, id, false, 0, kLoopBoundMax, &loop[0], 1);
    if (id == kLoopStart) Edit_GetClampedInt(dialog, id, false, 0, kLoopBoundMax, &loop[1], 1);
    if (id == kLoopCount) Edit_GetClampedInt(dialog, id, false, 0, 255, &loop[2], 1);
    return;
  }
  if (id == kSlotList && event.notify == host::DLG_SELCHANGE) {
    // Choosing an empty slot moves the highlight to where the next step belongs. With slots 0 to 2
    // filled, a click on 9 lands on 3.
    if (slot >= 0 && record->slots[slot] == WAZA_SLOT_EMPTY) {
      int32_t target =
          FirstFreeBefore(slot, [&](int32_t s) { return record->slots[s] != WAZA_SLOT_EMPTY; });
      host::DialogListSelect(dialog, kSlotList, std::min(target, kLastSlot));
    }
    return;
  }
  if (id == kStepList) {
    if (event.notify == host::DLG_SELCHANGE) {
      // Choosing the row for a new step shows the last real step instead. A record without steps
      // gives -1, which CurrentStep answers with null.
      EditStepIndex = std::min(step, steps - 1);
      refresh_step_window();
    } else if (event.notify == host::DLG_DBLCLK && step == steps) {
      Edit_Quiesce();
      WAZA_Step_Insert(record, steps);
      Edit_FillStepList(dialog, record, 0);
      refresh_step_window();
    }
    return;
  }
  if (id == kLoopList && event.notify == host::DLG_SELCHANGE) {
    int32_t row = host::DialogListSelection(dialog, kLoopList);
    if (row >= 0 && !LoopUsed(record->loops[row])) {
      row = std::min(FirstFreeBefore(row, [&](int32_t l) { return LoopUsed(record->loops[l]); }),
                     WAZA_LOOPS - 1);
      host::DialogListSelect(dialog, kLoopList, row);
    }
    // A list without a selection reports a negative row, which becomes loop 0.
    EditLoopIndex = std::max(row, 0);
    Edit_ShowLoop(dialog, EditLoopIndex);
    return;
  }
  if (event.notify != host::DLG_CLICKED) return;
  switch (id) {
    case kSlotSet:
      if (slot < 0 || !step_exists) return;
      // No running technique has to end here: the slots are a fixed array in the record, so
      // nothing moves in memory.
      record->slots[slot] = static_cast<uint8_t>(step);
      // Both lists move on by one, so repeated clicks lay out a sequence: after step 5 goes into
      // slot 3, step 6 and slot 4 are ready.
      Edit_FillSlotList(dialog, record, std::min(slot + 1, kLastSlot));
      Edit_FillStepList(dialog, record, step + 1);
      return;
    case kSlotDelete:
      if (slot < 0) return;
      // The later slots move down by one and the last becomes empty: deleting slot 1 of 4, 5, 6
      // leaves 4, 6. Copying forward works on the overlap because the target lies before the
      // source.
      std::copy(record->slots + slot + 1, record->slots + WAZA_SLOTS, record->slots + slot);
      record->slots[kLastSlot] = WAZA_SLOT_EMPTY;
      Edit_FillSlotList(dialog, record, slot);
      return;
    case kStepInsert:
      if (!step_exists) return;
      Edit_Quiesce();
      WAZA_Step_Insert(record, step);
      Edit_FillStepList(dialog, record, step + 1);
      refresh_step_window();
      return;
    case kStepDelete:
      if (!step_exists) return;
      Edit_Quiesce();
      WAZA_Step_Delete(record, step);
      // Deleting the last of three steps moves the index from 2 to 1. When no step is left the
      // index rests at 0, and CurrentStep then gives null by the count.
      EditStepIndex = std::max(0, std::min(EditStepIndex, StepCount(record) - 1));
      Edit_FillStepList(dialog, record, EditStepIndex);
      refresh_step_window();
      return;
    case kStepRemember:
      if (step < 0) return;
      RememberedStep = step;
      Edit_FillStepList(dialog, record, step + 1);
      host::DialogEnable(dialog, kStepCopy, true);
      return;
    case kStepCopy:
      // A remembered index can be stale after deletions or a change of record, so it is checked
      // against the steps as they are now. Copying a step onto itself is refused.
      if (!step_exists || step == RememberedStep || RememberedStep < 0 || RememberedStep >= steps) {
        return;
      }
      Edit_Quiesce();
      WAZA_Step_Copy(record, RememberedStep, step);
      Edit_FillStepList(dialog, record, step + 1);
      refresh_step_window();
      return;
    case kLoopAdd: {
      if (EditLoopIndex < 0 || EditLoopIndex >= WAZA_LOOPS) return;
      uint8_t* loop = record->loops[EditLoopIndex];
      // Reads all three edits even if none was touched, because showing a free loop stores
      // nothing. This is what turns a free loop into a used one.
      Edit_GetClampedInt(dialog, kLoopEnd, false, 0, kLoopBoundMax, &loop[0], 1);
      Edit_GetClampedInt(dialog, kLoopStart, false, 0, kLoopBoundMax, &loop[1], 1);
      Edit_GetClampedInt(dialog, kLoopCount, false, 0, 255, &loop[2], 1);
      Edit_FillLoopList(dialog, record, std::min(EditLoopIndex + 1, WAZA_LOOPS - 1));
      // The bars in the slot rows depend on the loops, so the slot list is rebuilt too, with its
      // selection kept.
      Edit_FillSlotList(dialog, record, -1);
      return;
    }
    case kLoopDelete: {
      if (EditLoopIndex < 0 || EditLoopIndex >= WAZA_LOOPS) return;
      // Each later loop moves down one place as three bytes, so the used loops stay together at
      // the front. The last place is then marked free.
      for (int32_t l = EditLoopIndex; l + 1 < WAZA_LOOPS; ++l) {
        std::copy(record->loops[l + 1], record->loops[l + 1] + 3, record->loops[l]);
      }
      uint8_t* last = record->loops[WAZA_LOOPS - 1];
      last[0] = last[1] = kLoopFree;
      last[2] = 0;
      Edit_FillLoopList(dialog, record, EditLoopIndex);
      Edit_FillSlotList(dialog, record, -1);
      return;
    }
    default:
      return;
  }
}

// Edits the step at EditStepIndex in place. Entry commands and block buttons are handled first,
// and what is left goes to the shared form code, which writes the fields, contact radios and flags
// by offset.
void Edit_WazaAlgBrainProc(host::DialogHandle dialog, const host::DialogEvent& event) {
  if (event.message == host::DLG_MSG_INIT) {
    host::DialogMove(dialog, 646, 0);
    Edit_RefreshStepForm(dialog, Edit_Resolve());
    return;
  }
  if (event.message != host::DLG_MSG_COMMAND) return;
  WazaRecord* record = Edit_Resolve();
  WazaStep* step = CurrentStep(record);
  // With no current step there is no memory to write to, so every command is ignored.
  if (!step) return;
  const int32_t id = event.control;
  const int32_t entries = EntryCount(step);
  const int32_t row = host::DialogListSelection(dialog, kEntryList);
  const bool entry_exists = row >= 0 && row < entries;
  auto rebuild = [&](int32_t selection) {
    Edit_FillEntryList(dialog, record, selection);
    // The list window shows whether a step fires, which comes from its entries, so its step rows
    // are refilled as well. The -1 keeps its selection.
    if (host::DialogHandle list = Edit_LevelWindow(2)) Edit_FillStepList(list, record, -1);
  };
  if (id == kEntryList) {
    if (event.notify == host::DLG_SELCHANGE) {
      // The row for a new entry selects the last real one, or -1 when the step has none.
      EditEntryIndex = std::min(row, entries - 1);
    } else if (event.notify == host::DLG_DBLCLK) {
      if (entry_exists) {
        EditEntryIndex = row;
        // The dialog works on the entry itself and restores it when cancelled, so its result is
        // not needed here.
        Edit_RunSprBrain(&step->entries[static_cast<size_t>(row)]);
      } else if (row == entries) {
        // Adding an entry can move the step's entry storage, and a running technique may point
        // into it. Editing an entry in place does not need this.
        Edit_Quiesce();
        WAZA_Entry_Insert(step, entries);
      }
      rebuild(EditEntryIndex);
    }
    return;
  }
  if (event.notify == host::DLG_CLICKED) {
    if (id == kEntryInsert) {
      if (!entry_exists) return;
      Edit_Quiesce();
      WAZA_Entry_Insert(step, row);
      rebuild(row + 1);
      return;
    }
    if (id == kEntryDelete) {
      if (!entry_exists) return;
      Edit_Quiesce();
      WAZA_Entry_Delete(step, row);
      // Kept within the entries that remain, and at 0 when none does, in which case the list holds
      // only the row for a new one.
      EditEntryIndex = std::max(0, std::min(EditEntryIndex, EntryCount(step) - 1));
      rebuild(EditEntryIndex);
      return;
    }
    for (const BlockButton& button : kBlockButtons) {
      if (button.control != id) continue;
      // The block dialog gets a pointer into the step and changes the record directly.
      Edit_RunBlockDialog(button.dialog, reinterpret_cast<uint8_t*>(step) + button.offset);
      return;
    }
  }
  Edit_FormCommand(kStepForm, dialog, event, reinterpret_cast<uint8_t*>(step));
}

namespace {

// The position repeats the one set on init, and the copy button starts disabled just as init
// leaves it. The bytes spell the Japanese labels given in the comments.
host::DialogTemplate AlgListTemplate() {
  using namespace host;
  return {DLG_ALG_LIST,
          // "技：アルゴリズムリスト(WAZA_ALG_LIST)"
          "\x8b\x5a\x81\x46\x83\x41\x83\x8b\x83\x53\x83\x8a\x83\x59\x83\x80\x83\x8a\x83\x58\x83\x67"
          "(WAZA_ALG_LIST)",
          390,
          505,
          {{kSlotList, DLG_LIST, "", 12},
           // "設定"
           {kSlotSet, DLG_BUTTON, "\x90\xdd\x92\xe8", 0, DLG_NEW_LINE},
           // "削除"
           {kSlotDelete, DLG_BUTTON, "\x8d\xed\x8f\x9c"},
           {kStepList, DLG_LIST, "", 8, DLG_NEW_LINE},
           // "挿入"
           {kStepInsert, DLG_BUTTON, "\x91\x7d\x93\xfc", 0, DLG_NEW_LINE},
           // "削除"
           {kStepDelete, DLG_BUTTON, "\x8d\xed\x8f\x9c"},
           // "記憶"
           {kStepRemember, DLG_BUTTON, "\x8b\x4c\x89\xaf"},
           // "ｺﾋﾟｰ"
           {kStepCopy, DLG_BUTTON, "\xba\xcb\xdf\xb0", 0, DLG_DISABLED},
           // "ﾙｰﾌﾟ情報"
           {0, DLG_GROUP, "\xd9\xb0\xcc\xdf\x8f\xee\x95\xf1"},
           {kLoopList, DLG_LIST, "", 4},
           // "開始"
           {kLoopStart, DLG_EDIT, "\x8a\x4a\x8e\x6e", 0, DLG_NEW_LINE},
           // "終了"
           {kLoopEnd, DLG_EDIT, "\x8f\x49\x97\xb9"},
           // "ﾙｰﾌﾟ数"
           {kLoopCount, DLG_EDIT, "\xd9\xb0\xcc\xdf\x90\x94"},
           // "追加"
           {kLoopAdd, DLG_BUTTON, "\x92\xc7\x89\xc1", 0, DLG_NEW_LINE},
           // "削除"
           {kLoopDelete, DLG_BUTTON, "\x8d\xed\x8f\x9c"}}};
}

// The control ids must match the form tables and the block buttons above, since those ids alone
// tie a control to its bytes. An id found in neither has no effect on the step.
host::DialogTemplate AlgBrainTemplate() {
  using namespace host;
  // "技：アルゴリズム情報(WAZA_ALG_BRAIN)"
  DialogTemplate t{DLG_ALG_BRAIN,
                   "\x8b\x5a\x81\x46\x83\x41\x83\x8b\x83\x53\x83\x8a\x83\x59\x83\x80\x8f\xee\x95"
                   "\xf1(WAZA_ALG_BRAIN)",
                   646,
                   0,
                   {}};
  auto& c = t.controls;
  // "各ﾌﾗｸﾞ"
  c.push_back({0, DLG_GROUP, "\x8a\x65\xcc\xd7\xb8\xde"});
  // "着地時煙出す" "ﾐｻｲﾙ炎＆煙" "装甲弾き→動き停止"
  static const char* const kFlags[] = {
      "\x92\x85\x92\x6e\x8e\x9e\x89\x8c\x8f\x6f\x82\xb7",
      "\xd0\xbb\xb2\xd9\x89\x8a\x81\x95\x89\x8c",
      "\x91\x95\x8d\x62\x92\x65\x82\xab\x81\xa8\x93\xae\x82\xab\x92\xe2\x8e\x7e",
      // "浮遊状態維持" "（未定）" "ｽﾍﾟｼｬﾙ技演出"
      "\x95\x82\x97\x56\x8f\xf3\x91\xd4\x88\xdb\x8e\x9d", "\x81\x69\x96\xa2\x92\xe8\x81\x6a",
      "\xbd\xcd\xdf\xbc\xac\xd9\x8b\x5a\x89\x89\x8f\x6f",
      // "空ｷｬﾝｾﾙ" "ｷｬﾝｾﾙﾌﾗｸﾞ初期化"
      "\x8b\xf3\xb7\xac\xdd\xbe\xd9",
      "\xb7\xac\xdd\xbe\xd9\xcc\xd7\xb8\xde\x8f\x89\x8a\xfa\x89\xbb"};
  for (int32_t bit = 0; bit < 8; ++bit) {
    // The fifth box is labelled as undecided and cannot be clicked, yet it still shows the state
    // of bit 4.
    c.push_back({1404 + bit, DLG_CHECK, kFlags[bit], 0, bit == 4 ? uint32_t{DLG_DISABLED} : 0u});
  }
  // "接触処理　 重　通常  滑   無"
  c.push_back({0, DLG_GROUP,
               "\x90\xda\x90\x47\x8f\x88\x97\x9d\x81\x40 \x8f\x64\x81\x40\x92\xca\x8f\xed  "
               "\x8a\x8a   \x96\xb3"});
  static const struct {
    int32_t first;
    const char* label;
    // "メカ(味方)" "メカ(敵)" "弾(味方)" "弾(敵)"
  } kRows[] = {{6108, "\x83\x81\x83\x4a(\x96\xa1\x95\xfb)"},
               {6100, "\x83\x81\x83\x4a(\x93\x47)"},
               {6112, "\x92\x65(\x96\xa1\x95\xfb)"},
               {6104, "\x92\x65(\x93\x47)"},
               // "ＯＢＪ" "進禁" "画面端"
               {6116, "\x82\x6e\x82\x61\x82\x69"},
               {6120, "\x90\x69\x8b\xd6"},
               {6124, "\x89\xe6\x96\xca\x92\x5b"}};
  // "重" "通常" "滑" "無"
  static const char* const kContacts[] = {"\x8f\x64", "\x92\xca\x8f\xed", "\x8a\x8a", "\x96\xb3"};
  // Each row is one radio group named by its first id. The button's place in the row is the value
  // stored, so 6102 stores 2. The fourth button is disabled but can still show a stored 3.
  for (const auto& row : kRows) {
    c.push_back({0, DLG_STATIC, row.label, 0, DLG_NEW_LINE});
    for (int32_t i = 0; i < 4; ++i) {
      c.push_back({row.first + i, DLG_RADIO, kContacts[i], row.first,
                   i == 3 ? uint32_t{DLG_DISABLED} : 0u});
    }
  }
  // The order matters, as two edits share each line. A blank label marks the second number of a
  // pair: 1019 holds the step to go to and 1025 beside it the two-byte limit. Inserting a single
  // edit before them would split the pairs.
  static const struct {
    int32_t id;
    const char* label;
    // "煙出る速度" "空中時"
  } kEdits[] = {{1035, "\x89\x8c\x8f\x6f\x82\xe9\x91\xac\x93\x78"},
                {1016, "\x8b\xf3\x92\x86\x8e\x9e"},
                // "ｱﾙｺﾞﾘｽﾞﾑ終了時" "ｽﾌﾟﾗｲﾄｱﾆﾒ終了時"
                {1017, "\xb1\xd9\xba\xde\xd8\xbd\xde\xd1\x8f\x49\x97\xb9\x8e\x9e"},
                {1018, "\xbd\xcc\xdf\xd7\xb2\xc4\xb1\xc6\xd2\x8f\x49\x97\xb9\x8e\x9e"},
                // "指定ﾋｯﾄ以下(ｷｬﾗ)"
                {1019, "\x8e\x77\x92\xe8\xcb\xaf\xc4\x88\xc8\x89\xba(\xb7\xac\xd7)"},
                {1025, ""},
                // "指定ﾋｯﾄ以下(兵器)"
                {1020, "\x8e\x77\x92\xe8\xcb\xaf\xc4\x88\xc8\x89\xba(\x95\xba\x8a\xed)"},
                {1026, ""},
                // "地面着地時" "障害物ヒット時"
                {1021, "\x92\x6e\x96\xca\x92\x85\x92\x6e\x8e\x9e"},
                {1022, "\x8f\xe1\x8a\x51\x95\xa8\x83\x71\x83\x62\x83\x67\x8e\x9e"},
                // "ｷｬﾗに指定ヒット時"
                {1023, "\xb7\xac\xd7\x82\xc9\x8e\x77\x92\xe8\x83\x71\x83\x62\x83\x67\x8e\x9e"},
                {1027, ""},
                // "兵器に指定ヒット時"
                {1024, "\x95\xba\x8a\xed\x82\xc9\x8e\x77\x92\xe8\x83\x71\x83\x62\x83\x67\x8e\x9e"},
                {1028, ""},
                // "指定距離内時"
                {1029, "\x8e\x77\x92\xe8\x8b\x97\x97\xa3\x93\xe0\x8e\x9e"},
                {1030, ""},
                // "指定距離外時"
                {1031, "\x8e\x77\x92\xe8\x8b\x97\x97\xa3\x8a\x4f\x8e\x9e"},
                {1032, ""},
                // "原点NULL時" "ﾒｶｽﾌﾟﾗｲﾄNo変化時"
                {1033, "\x8c\xb4\x93\x5fNULL\x8e\x9e"},
                {1034, "\xd2\xb6\xbd\xcc\xdf\xd7\xb2\xc4No\x95\xcf\x89\xbb\x8e\x9e"},
                // "ﾒｶｱﾙｺﾞNo変化時" "ﾒｶ別技使用時"
                {1036, "\xd2\xb6\xb1\xd9\xba\xdeNo\x95\xcf\x89\xbb\x8e\x9e"},
                {1039, "\xd2\xb6\x95\xca\x8b\x5a\x8e\x67\x97\x70\x8e\x9e"},
                // "総合ｶｳﾝﾀ到達時"
                {1042, "\x91\x8d\x8d\x87\xb6\xb3\xdd\xc0\x93\x9e\x92\x42\x8e\x9e"}};
  // "ｱﾙｺﾞﾘｽﾞﾑを変化(１回) / ｱﾙｺﾞﾘｽﾞﾑを変化(随時)"
  c.push_back({0, DLG_GROUP,
               "\xb1\xd9\xba\xde\xd8\xbd\xde\xd1\x82\xf0\x95\xcf\x89\xbb(\x82\x50\x89\xf1) / "
               "\xb1\xd9\xba\xde\xd8\xbd\xde\xd1\x82\xf0\x95\xcf\x89\xbb(\x90\x8f\x8e\x9e)"});
  for (size_t i = 0; i < std::size(kEdits); ++i) {
    // Even positions start a line, so 1035 and 1016 share the first and 1042 stands alone on the
    // last.
    c.push_back(
        {kEdits[i].id, DLG_EDIT, kEdits[i].label, 0, i % 2 == 0 ? uint32_t{DLG_NEW_LINE} : 0u});
  }
  // "詳細設定"
  c.push_back({0, DLG_GROUP, "\x8f\xda\x8d\xd7\x90\xdd\x92\xe8"});
  static const struct {
    int32_t id;
    const char* label;
    // "ﾛｯｸ座標1(原点)"
  } kButtons[] = {{5700,
                   "\xdb\xaf\xb8\x8d\xc0\x95\x57"
                   "1(\x8c\xb4\x93\x5f)"},
                  // "ﾛｯｸ座標2(移動目標)"
                  {5701,
                   "\xdb\xaf\xb8\x8d\xc0\x95\x57"
                   "2(\x88\xda\x93\xae\x96\xda\x95\x57)"},
                  // "ﾛｯｸ座標3(発射目標)"
                  {1789,
                   "\xdb\xaf\xb8\x8d\xc0\x95\x57"
                   "3(\x94\xad\x8e\xcb\x96\xda\x95\x57)"},
                  // "速度"
                  {5702, "\x91\xac\x93\x78"},
                  // "移動方向"
                  {5703, "\x88\xda\x93\xae\x95\xfb\x8c\xfc"},
                  // "チップ向き"
                  {5704, "\x83\x60\x83\x62\x83\x76\x8c\xfc\x82\xab"},
                  // "チップ向き(ﾚｰｻﾞｰ用)"
                  {5714, "\x83\x60\x83\x62\x83\x76\x8c\xfc\x82\xab(\xda\xb0\xbb\xde\xb0\x97\x70)"},
                  // "ジャンプ"
                  {5705, "\x83\x57\x83\x83\x83\x93\x83\x76"},
                  // "画面拡縮"
                  {5710, "\x89\xe6\x96\xca\x8a\x67\x8f\x6b"},
                  // "カメラ"
                  {5711, "\x83\x4a\x83\x81\x83\x89"},
                  // "ヒット"
                  {5706, "\x83\x71\x83\x62\x83\x67"},
                  // "のけぞり(ﾒｶ)"
                  {5707, "\x82\xcc\x82\xaf\x82\xbc\x82\xe8(\xd2\xb6)"},
                  // "のけぞり(弾)"
                  {5708, "\x82\xcc\x82\xaf\x82\xbc\x82\xe8(\x92\x65)"},
                  // "弾発射"
                  {5709, "\x92\x65\x94\xad\x8e\xcb"},
                  // "振動"
                  {5712, "\x90\x55\x93\xae"},
                  // "残像"
                  {5713, "\x8e\x63\x91\x9c"}};
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    // These look like push buttons but form one radio group, four to a line. They store no value:
    // a click opens the block dialog listed for the id in kBlockButtons.
    c.push_back({kButtons[i].id, DLG_RADIO, kButtons[i].label, 5700,
                 DLG_PUSHLIKE | (i % 4 == 0 ? uint32_t{DLG_NEW_LINE} : 0u)});
  }
  // "常時ｴﾌｪｸﾄ"
  c.push_back({1052, DLG_BUTTON, "\x8f\xed\x8e\x9e\xb4\xcc\xaa\xb8\xc4", 0, DLG_NEW_LINE});
  // "着地ｴﾌｪｸﾄ"
  c.push_back({1053, DLG_BUTTON, "\x92\x85\x92\x6e\xb4\xcc\xaa\xb8\xc4"});
  // "ｽﾌﾟﾗｲﾄ情報"
  c.push_back({0, DLG_GROUP, "\xbd\xcc\xdf\xd7\xb2\xc4\x8f\xee\x95\xf1"});
  c.push_back({kEntryList, DLG_LIST, "", 8});
  // "挿入"
  c.push_back({kEntryInsert, DLG_BUTTON, "\x91\x7d\x93\xfc", 0, DLG_NEW_LINE});
  // "削除"
  c.push_back({kEntryDelete, DLG_BUTTON, "\x8d\xed\x8f\x9c"});
  return t;
}

}  // namespace

// The level numbers are fixed by the procedures: the list looks for the step window at 3, and the
// step window looks for the list at 2. Each call replaces the window already at its level, so this
// also serves to reopen both on another record.
void Edit_OpenAlgWindows() {
  Edit_OpenAtLevel(2, AlgListTemplate(), Edit_WazaAlgListProc);
  Edit_OpenAtLevel(3, AlgBrainTemplate(), Edit_WazaAlgBrainProc);
}
