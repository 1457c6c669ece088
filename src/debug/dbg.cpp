/*
 * Draws a live debug overlay and handles its hot keys. Start-up loads the font sheet; the windows
 * are opened there, or on a later key poll when debug mode comes on afterwards. A key flips a byte
 * in DebugSwitches, which both shows or hides the window's sprite and tells the window's task step
 * whether to redraw. Item names are drawn once when a window is made, and the steps then clear and
 * reprint only the value area beside them, all through DBG_Print. Release drops the font, the
 * windows and the key sound, after which the windows can be opened again.
 */
#include "debug/dbg.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string>

#include "battle/cpu.h"
#include "battle/cpu_ai.h"
#include "battle/meka.h"
#include "battle/meka_control.h"
#include "battle/replay.h"
#include "platform/raster/display.h"
#include "platform/raster/draw_prim.h"
#include "platform/raster/raster.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"
#include "platform/sound/battle_sound.h"
#include "stage/camera.h"
#include "stage/font.h"
#include "stage/map.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "stage/vec.h"

uint8_t DebugSwitches[DBG_SWITCH_COUNT] = {};
int32_t DebugSwitchLevels[DBG_SWITCH_COUNT] = {};
TaskRecord* DebugWindowTasks[DBG_WINDOW_COUNT] = {};
IntervalTimer DebugKeyTimer = {};
int32_t DebugFontSlot = -1;

namespace {

const char kFontPath[] = "Bmp\\DebugEft.grp";
const char kKeySoundPath[] = "Se\\Ganbare.wav";
constexpr uint32_t kKeyRepeatMs = 300;
constexpr int32_t kPrintMax = 255;
// Any side other than 0 or 1 makes MekaTableStep draw nothing, so this value marks the windows
// that are not mecha tables.
constexpr int32_t kNoSide = -999;
// Room for 15 characters at 7 pixels each: the last cell starts at 98 and ends at 106. The
// position row, 13 characters in its usual widths, needs 92.
constexpr int32_t kMekaColumn = 108;
// The column separators sit one pixel left of each column's start.
constexpr int32_t kMekaSeparator = 107;

// Loaded on the first key action and kept until DBG_Release, so holding a
// key never piles up buffers.
SoundBufferHandle* gKeySound = nullptr;

// One row of a window. With enabled 0 the row vanishes without a gap, because the surface size,
// the names and the values all count enabled rows only.
struct DebugItem {
  uint8_t enabled;
  const char* name;
};

// The order must match InfoRow: InfoStep picks the value to print by the index in this table,
// while the name beside it comes from the table itself.
const DebugItem kInfoItems[] = {
    {1, "       FPS"}, {1, "FRAME_SKIP"}, {1, "     MOUSE"}, {1, "  SURF_CNT"},
    {1, "   SPR_CNT"}, {1, "   OBJ_CNT"}, {1, "  MAP_NAME"}, {1, " MAP_POS_L"},
    {1, " MAP_POS_C"}, {1, " MAP_MOUSE"}, {1, "   WAZA_LV"},
};
enum InfoRow {
  INFO_FPS,
  INFO_FRAME_SKIP,
  INFO_MOUSE,
  INFO_SURF_CNT,
  INFO_SPR_CNT,
  INFO_OBJ_CNT,
  INFO_MAP_NAME,
  INFO_MAP_POS_L,
  INFO_MAP_POS_C,
  INFO_MAP_MOUSE,
  INFO_WAZA_LV,
};

// One per task category in category order, then the total.
const DebugItem kTaskItems[TASK_CATEGORY_COUNT + 1] = {
    {1, "            DRAW"}, {1, "     MOUSECURSOR"}, {1, "      DEBUG_MAIN"},
    {1, "             MAP"}, {1, "      MAP_ANIOBJ"}, {1, "            MEKA"},
    {1, "            TAMA"}, {1, "          EFFECT"}, {1, "     EFFECT_LOOP"},
    {1, "     ACT_ALLEXEC"}, {1, "         ENCOUNT"}, {1, "           PARTS"},
    {1, "          BATWND"}, {1, "         BATGAGE"}, {1, "      ROCKCURSOR"},
    {1, "          HITCNT"}, {1, "        PRACTICE"}, {1, "      OPENCOMBAT"},
    {1, "           STAGE"}, {1, "            HELP"}, {1, "      MENU_BRAIN"},
    {1, "     MENU_CURSOR"}, {1, "     MENU_SCRBAR"}, {1, "      MENU_PARTS"},
    {1, "      MENU_LINE1"}, {1, "      MENU_LINE2"}, {1, "  MENU_MEKA_DATA"},
    {1, "          DBGBOX"}, {1, "          ALL"},
};

// The order must match MekaRow and the number of entries must equal kMekaRows, since MekaTableStep
// loops to that constant and not to the array's size.
const DebugItem kMekaItems[] = {
    {1, "     ID"}, {1, "   NAME"}, {1, "    MAP"}, {1, "    POS"}, {1, "     HP"}, {1, "     HG"},
    {1, "  ARMOR"}, {1, " JMPCNT"}, {1, "NOKECNT"}, {1, "MOVE_NO"}, {1, " ATTACK"}, {1, "DEADCNT"},
};
enum MekaRow {
  MEKA_ROW_ID,
  MEKA_ROW_NAME,
  MEKA_ROW_MAP,
  MEKA_ROW_POS,
  MEKA_ROW_HP,
  MEKA_ROW_HG,
  MEKA_ROW_ARMOR,
  MEKA_ROW_JMPCNT,
  MEKA_ROW_NOKECNT,
  MEKA_ROW_MOVE_NO,
  MEKA_ROW_ATTACK,
  MEKA_ROW_DEADCNT,
};
constexpr int32_t kMekaRows = 12;

// Counts characters, not pixels, leading blanks included; the caller multiplies by the 7-pixel
// advance. Disabled rows are left out, so a table with none enabled gives 0.
template <size_t N>
int32_t LongestName(const DebugItem (&items)[N]) {
  size_t longest = 0;
  for (const DebugItem& item : items) {
    if (item.enabled) longest = std::max(longest, std::strlen(item.name));
  }
  return static_cast<int32_t>(longest);
}

template <size_t N>
int32_t EnabledCount(const DebugItem (&items)[N]) {
  int32_t n = 0;
  for (const DebugItem& item : items) n += item.enabled ? 1 : 0;
  return n;
}

// Returns null for a missing or dead task or one of another category, so an outdated pointer is
// not read as a window. The cast relies on debug tasks carrying a DebugWindow, as DBG_Win_Create
// allocates it.
DebugWindow* WindowData(TaskRecord* task) {
  return task && task->live && task->category == TASK_CAT_DEBUG_MAIN
             ? static_cast<DebugWindow*>(task->data)
             : nullptr;
}

// -1 stands for no surface, and DBG_Print draws nothing for it.
int32_t WindowSlot(TaskRecord* task) {
  return task && task->sprite ? task->sprite->surface_slot : -1;
}

uint16_t Grey32() {
  return PackScreenColor(32, 32, 32);
}

// Clears from name_width to the right edge, which leaves the names alone: they are drawn only
// once, in DBG_Win_Create. The bottom row is exclusive, so a fill from y to y + 8 keeps the grey
// line at y + 8.
void FillValues(int32_t slot, const DebugWindow* w, int32_t top, int32_t bottom) {
  const Rect r{w->name_width, top, w->width, bottom};
  FillSurfaceRect(SPR_Surf_Get(slot), &r, 0);
}

bool ValidSwitch(int32_t index) {
  return index >= 0 && index < DBG_SWITCH_COUNT;
}

// The four windows exist only in debug mode; they are made when it is found
// on, at start-up or later (it is switched on by typing, after start-up).
bool gWindowsOpen = false;

// Called on every key poll in debug mode, so the flag makes all but the first call return at once.
// It is set before the windows are made: one that fails to open is not tried again until
// DeleteDebugWindows clears the flag.
void OpenDebugWindows() {
  if (gWindowsOpen) return;
  gWindowsOpen = true;
  DBG_Win_Open(0, 8, 8, kNoSide);
  DBG_Win_Open(1, 480, 8, kNoSide);
  DBG_Win_Open(2, 8, 300, 0);
  DBG_Win_Open(3, 8, 200, 1);
  // Every window starts off, whatever its switch held before, and its sprite is hidden along with
  // it.
  for (int32_t i = 0; i < DBG_WINDOW_COUNT; ++i) DBG_Switch_Set(i, 0);
}

// Takes each array entry by reference so that it can be nulled. The live and category tests keep a
// pointer whose record has died or changed category from deleting an unrelated task.
void DeleteDebugWindows() {
  for (TaskRecord*& task : DebugWindowTasks) {
    if (task && task->live && task->category == TASK_CAT_DEBUG_MAIN) TASK_Delete(task);
    task = nullptr;
  }
  gWindowsOpen = false;
}

// Changes only the sprite's visibility; the task keeps running and its step tests the switch for
// itself. Does nothing when the window, its sprite or the instance is missing.
void ShowDebugWindow(int32_t index, bool shown) {
  TaskRecord* task = DebugWindowTasks[index];
  if (!WindowData(task) || !task->sprite) return;
  if (SpriteInstance* sp = SPR_Get(task->sprite->instance)) sp->visible = shown ? 1 : 0;
}

// A failed load leaves the handle null, so the next key action tries again and this one stays
// silent. The rewind makes a repeated key start the sound from its beginning.
void PlayKeySound() {
  if (!gKeySound) gKeySound = LoadSoundBuffer(kKeySoundPath);
  if (!gKeySound) return;
  SetSoundBufferPosition(gKeySound, 0);
  PlaySoundBuffer(gKeySound, 0);
}

// ---------------------------------------------------------------------------
// The window steps: each draws only while its switch is on.

int32_t InfoStep(TaskRecord* task, int32_t) {
  DebugWindow* w = WindowData(task);
  const int32_t slot = WindowSlot(task);
  if (!w || !DBG_Switch_Get(DBG_SW_INFO_WINDOW)) return task->live_next;
  FillValues(slot, w, 0, w->height);

  static const int32_t kRates[4] = {15, 20, 30, 60};
  const int32_t period = GetFramePeriodIndex();
  // An index outside the four rates prints 0 instead of reading past the table.
  const int32_t rate = period >= 0 && period < 4 ? kRates[period] : 0;
  const CameraState* cam = CAM_State(CAM_Get(0));
  const MekaActor* first = MEKA_Live_Actor(0);
  int32_t row = 0;
  for (int32_t k = 0; k < static_cast<int32_t>(std::size(kInfoItems)); ++k) {
    if (!kInfoItems[k].enabled) continue;
    // The row number advances only for enabled items, in step with the names placed by
    // DBG_Win_Create. The 8-pixel pitch must stay the same in both places.
    const int32_t x = w->name_width, y = 8 * row++;
    switch (k) {
      case INFO_FPS:
        DBG_Print(slot, x, y, "%3d/%3d", static_cast<int32_t>(MeasureFps()), rate);
        break;
      case INFO_FRAME_SKIP:
        DBG_Print(slot, x, y, "%4d", MaxFrameSkip);
        break;
      case INFO_MOUSE:
        DBG_Print(slot, x, y, "%4d:%4d", MouseX, MouseY);
        break;
      case INFO_SURF_CNT:
        DBG_Print(slot, x, y, "%4d/%4d", GetSurfaceCount(), SURFACE_SLOT_COUNT);
        break;
      case INFO_SPR_CNT:
        DBG_Print(slot, x, y, "%4d/%4d", SPR_Count(), SPRITE_INSTANCE_COUNT);
        break;
      case INFO_OBJ_CNT:
        DBG_Print(slot, x, y, "%4d/%4d", SPR_Set_Count(), SPRITE_SET_COUNT);
        break;
      case INFO_MAP_NAME: {
        // The extra zeroed byte ends the string even when the map's name fills its whole field
        // without a terminator.
        char name[MAP_NAME_SIZE + 1] = {};
        if (BattleMap.loaded) std::memcpy(name, BattleMap.name, MAP_NAME_SIZE);
        DBG_Print(slot, x, y, "%s", name);
        break;
      }
      case INFO_MAP_POS_L:
      case INFO_MAP_POS_C:
      case INFO_MAP_MOUSE:
        // All three map rows need camera 0 and show dashes without it. With the view's corner at
        // 100, 50 and the mouse at 10, 20 they print 100/50, 420/290 and 110:70.
        if (!cam) {
          DBG_Print(slot, x, y, "----:----");
        } else if (k == INFO_MAP_POS_L) {
          DBG_Print(slot, x, y, "%4d/%4d", cam->view_left, cam->view_top);
        } else if (k == INFO_MAP_POS_C) {
          DBG_Print(slot, x, y, "%4d/%4d", cam->view_left + 320, cam->view_top + 240);
        } else {
          DBG_Print(slot, x, y, "%4d:%4d", cam->view_left + MouseX, cam->view_top + MouseY);
        }
        break;
      case INFO_WAZA_LV:
        if (!first) {
          // Tells a missing mecha apart from a negative choice, which prints DEFAULT. Choices
          // count from 0 but are shown from 1, so 0 prints LV.1.
          DBG_Print(slot, x, y, "LV.--");
        } else if (first->level_choice < 0) {
          DBG_Print(slot, x, y, "LV.DEFAULT");
        } else {
          DBG_Print(slot, x, y, "LV.%d", first->level_choice + 1);
        }
        break;
      default:
        break;
    }
  }
  return task->live_next;
}

int32_t TaskCountStep(TaskRecord* task, int32_t) {
  DebugWindow* w = WindowData(task);
  const int32_t slot = WindowSlot(task);
  if (!w || !DBG_Switch_Get(DBG_SW_TASK_WINDOW)) return task->live_next;
  int32_t total = 0;
  // Summed over all categories before any row is drawn, so the total does not depend on which rows
  // are enabled.
  for (int32_t c = 0; c < TASK_CATEGORY_COUNT; ++c) total += TaskCounts[c];
  int32_t row = 0;
  for (int32_t k = 0; k <= TASK_CATEGORY_COUNT; ++k) {
    if (!kTaskItems[k].enabled) continue;
    const int32_t y = 9 * row++;
    // Rows are 9 pixels apart but only 8 are cleared; the ninth holds the separator line drawn
    // once at creation, which would be lost if the fill covered it.
    FillValues(slot, w, y, y + 8);
    if (k == TASK_CATEGORY_COUNT) {
      DBG_Print(slot, w->name_width, y, "%4d", total);
    } else if (TaskCounts[k] > 0) {
      DBG_Print(slot, w->name_width, y, "%4d", TaskCounts[k]);
    } else {
      DBG_Print(slot, w->name_width, y, "    ");
    }
  }
  return task->live_next;
}

// A type without a file stem gives an empty string. The cast to unsigned char is needed because
// toupper is undefined for negative values other than EOF, which a signed char can hold.
std::string UpperStem(int32_t type) {
  const char* stem = MEKA_File_Stem(type);
  std::string s = stem ? stem : "";
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Reads the actor and the technique state without checking them, so the caller must have found
// both, as MekaTableStep does. Motion and the CPU record may be missing and are tested here.
void PrintMekaRow(int32_t slot, int32_t x, int32_t y, int32_t k, int32_t id, TaskRecord* mecha) {
  const MekaActor* a = MEKA_Actor(mecha);
  const WazaState* w = mecha->technique;
  const TaskMotion* m = mecha->motion;
  switch (k) {
    case MEKA_ROW_ID:
      DBG_Print(slot, x, y, "%3d", id);
      break;
    case MEKA_ROW_NAME:
      DBG_Print(slot, x, y, "(%2d)%s", w->mecha_type, UpperStem(w->mecha_type).c_str());
      break;
    case MEKA_ROW_MAP:
      DBG_Print(slot, x, y, "%s", w->camera ? "LINK" : "---");
      break;
    case MEKA_ROW_POS:
      if (m) DBG_Print(slot, x, y, "%4d:%4d:%3d", m->x, m->y, m->z);
      break;
    case MEKA_ROW_HP:
      // The maximum counts one bar more than max_bars: with max_bars 2 it is 3 times MEKA_BAR_HP.
      // The current value is the whole bars plus what is left in the bar being drained.
      DBG_Print(slot, x, y, "%5d/%5d", a->bars * MEKA_BAR_HP + a->bar_remainder,
                (a->max_bars + 1) * MEKA_BAR_HP);
      break;
    case MEKA_ROW_HG:
      DBG_Print(slot, x, y, "%5d/%5d", a->heat, a->heat_max);
      break;
    case MEKA_ROW_ARMOR:
      DBG_Print(slot, x, y, "%5d/%5d", w->armor, a->armor_value);
      break;
    case MEKA_ROW_JMPCNT:
      DBG_Print(slot, x, y, "%5d", w->vertical_speed);
      break;
    case MEKA_ROW_NOKECNT:
      DBG_Print(slot, x, y, "%5d:%5d", w->down_value, w->air_stagger);
      break;
    case MEKA_ROW_MOVE_NO:
      if (a->cpu) {
        DBG_Print(slot, x, y, "%3d : %3d", a->cpu->move_index, a->cpu->move_countdown);
      } else {
        DBG_Print(slot, x, y, "---");
      }
      break;
    case MEKA_ROW_ATTACK:
      DBG_Print(slot, x, y, "%s", a->technique_running ? "ATTACK" : "---");
      break;
    case MEKA_ROW_DEADCNT:
      DBG_Print(slot, x, y, "%5d", a->destroy_countdown);
      break;
    default:
      break;
  }
}

int32_t MekaTableStep(TaskRecord* task, int32_t) {
  DebugWindow* w = WindowData(task);
  const int32_t slot = WindowSlot(task);
  if (!w || w->side < 0 || w->side > 1) return task ? task->live_next : -1;
  // The two mecha window switches must stay next to each other in side order, because the side is
  // added to the first one's index.
  if (!DBG_Switch_Get(DBG_SW_MEKA_WINDOW_0 + w->side)) return task->live_next;
  for (int32_t r = 0; r < kMekaRows; ++r) FillValues(slot, w, 9 * r, 9 * r + 8);
  DisplaySurface* surface = SPR_Surf_Get(slot);
  // Counts the mecha of this side only, so the columns close up whatever slots they occupy. With
  // seven-character names the values start at 65 on a 705-pixel surface: the sixth column starts
  // at 605 and is drawn, the seventh would start at 713 and is not.
  int32_t column = 0;
  for (int32_t id = 0; id < MEKA_SLOT_COUNT; ++id) {
    TaskRecord* mecha = MekaSlots[id];
    if (!MEKA_Actor(mecha) || !mecha->technique || mecha->technique->team != w->side) continue;
    const int32_t x = w->name_width + kMekaColumn * column;
    // Columns past the surface's right edge fall away.
    if (x < w->width) {
      int32_t row = 0;
      for (int32_t k = 0; k < kMekaRows; ++k) {
        if (kMekaItems[k].enabled) PrintMekaRow(slot, x, 9 * row++, k, id, mecha);
      }
      DrawVLine(surface, 0, w->height, w->name_width + kMekaSeparator * (column + 1), Grey32());
    }
    ++column;
  }
  return task->live_next;
}

}  // namespace

// ---------------------------------------------------------------------------

void DBG_Init() {
  DebugFontSlot = SPR_Surf_Load(kFontPath, 0);
  // The digit strip starts at x 120 because "0" is character 48 and its cell lies at (48 - 33) x
  // 8. The font is set up even outside debug mode, ahead of the test below.
  if (DebugFontSlot >= 0) {
    // Digit font 0 is the strip of "0" to "9" on the same sheet.
    FONT_Digit_Set(0, &SurfaceTable[DebugFontSlot].surface, 0, 120, 0, DBG_FONT_CELL, DBG_FONT_CELL,
                   6);
  }
  if (!DebugModeFlag) return;
  StartIntervalTimer(&DebugKeyTimer, 1);
  OpenDebugWindows();
}

// Each handle goes back to its empty value, so a second call finds nothing left to release and a
// later key action loads the sound afresh.
int32_t DBG_Release() {
  if (DebugFontSlot >= 0) SPR_Surf_Release(&DebugFontSlot);
  DebugFontSlot = -1;
  DeleteDebugWindows();
  if (gKeySound) {
    ReleaseSoundBuffer(gKeySound);
    gKeySound = nullptr;
  }
  return 1;
}

// Nothing ever loads the second sheet slot, so there is nothing to release.
void DBG_Release_Sheet() {}

void DBG_Print(int32_t surface_slot, int32_t x, int32_t y, const char* format, ...) {
  DisplaySurface* sheet = DebugFontSlot >= 0 ? SPR_Surf_Get(DebugFontSlot) : nullptr;
  DisplaySurface* target = surface_slot >= 0 ? SPR_Surf_Get(surface_slot) : nullptr;
  if (!sheet || !target || !format) return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(kPrintMax, format, args);
  va_end(args);
  for (size_t i = 0; i < text.size(); ++i) {
    // Through unsigned char, bytes from 128 up give a positive cell position that the width test
    // can reject, instead of a negative one. "A" is 65, so its cell starts at (65 - 33) x 8 = 256.
    const int32_t c = static_cast<unsigned char>(text[i]);
    const int32_t left = (c - '!') * DBG_FONT_CELL;
    // Only the characters whose cell lies on the sheet draw: blanks and
    // control bytes have none, and neither have the bytes of a Shift-JIS
    // character beyond the sheet's width.
    if (c >= '!' && left + DBG_FONT_CELL <= sheet->width && DBG_FONT_CELL <= sheet->height) {
      const Rect cell{left, 0, left + DBG_FONT_CELL, DBG_FONT_CELL};
      BltClipped(target, x + DBG_FONT_ADVANCE * static_cast<int32_t>(i), y, sheet, &cell, 1);
    }
  }
}

void DBG_Print_Text(int32_t surface_slot, int32_t x, int32_t y, const char* text) {
  // Passing the text as an argument keeps a percent sign in it from being taken as a format.
  DBG_Print(surface_slot, x, y, "%s", text);
}

// Sizes the surface from the item tables, then obtains surface, sprite instance and image in that
// order, each needing the one before. Returns null with the task deleted if any of them fails. The
// window has no step yet; DBG_Win_Open adds that.
TaskRecord* DBG_Win_Create(int32_t index, int32_t x, int32_t y, int32_t side) {
  if (index < 0 || index >= DBG_WINDOW_COUNT) return nullptr;
  TaskRecord* task = TASK_Create(TASK_CAT_DEBUG_MAIN, TASK_GROUP_SYSTEM, sizeof(DebugWindow));
  if (!task) return nullptr;
  TaskSprite* sprite = TASK_Spr_Create(task);
  DebugWindow* w = static_cast<DebugWindow*>(task->data);
  w->x = x;
  w->y = y;
  w->side = side;
  int32_t rows = 0;
  switch (index) {
    case 0:
      // Ten-character names give 7 x 10 + 16 = 86 pixels, so the info surface is 166 wide; eleven
      // rows of 8 make it 88 high.
      w->name_width = 7 * LongestName(kInfoItems) + 16;
      w->width = w->name_width + 80;
      w->height = 8 * EnabledCount(kInfoItems);
      break;
    case 1:
      w->name_width = 7 * LongestName(kTaskItems);
      w->width = w->name_width + 56;
      w->height = 9 * EnabledCount(kTaskItems);
      break;
    default:
      w->name_width = 7 * LongestName(kMekaItems) + 16;
      w->width = w->name_width + 640;
      w->height = 9 * EnabledCount(kMekaItems);
      break;
  }
  // A missing sprite record gives slot -1, which in turn gives instance -1, so one test below
  // catches a failure at any stage.
  const int32_t slot = sprite ? SPR_Surf_Create(w->width, w->height, 0) : -1;
  const int32_t instance = slot >= 0 ? SPR_Find_Free() : -1;
  if (instance < 0 || !SPR_Create_Image(instance, task->tNo, 1, x, y, slot, nullptr)) {
    // A window without its picture is of no use.
    TASK_Delete(task);
    // The sprite record has not been given the slot yet, so the surface has to be released here or
    // it would stay allocated. The copy is needed because the release takes a pointer and slot is
    // const.
    if (slot >= 0) {
      int32_t s = slot;
      SPR_Surf_Release(&s);
    }
    return nullptr;
  }
  sprite->surface_slot = slot;
  sprite->instance = instance;
  DisplaySurface* surface = SPR_Surf_Get(slot);
  FillSurfaceRect(surface, nullptr, 0);

  // Draws the enabled names from the top down at the given pitch, which must equal the pitch of
  // the window's step: 8 for the info window, 9 for the others. The extra pixel row at 9 holds the
  // line.
  auto names = [&](const DebugItem* items, size_t count, int32_t pitch, bool lines) {
    for (size_t k = 0; k < count; ++k) {
      if (!items[k].enabled) continue;
      const int32_t ry = pitch * rows++;
      DBG_Print(slot, 0, ry, "%s", items[k].name);
      if (lines) DrawHLine(surface, 0, w->width, ry + 8, Grey32());
    }
  };
  if (index == 0) {
    names(kInfoItems, std::size(kInfoItems), 8, false);
  } else if (index == 1) {
    names(kTaskItems, std::size(kTaskItems), 9, true);
  } else {
    names(kMekaItems, std::size(kMekaItems), 9, true);
  }
  return task;
}

TaskRecord* DBG_Win_Open(int32_t index, int32_t x, int32_t y, int32_t side) {
  TaskRecord* task = DBG_Win_Create(index, x, y, side);
  if (!task) return nullptr;
  // The index is within the array here, because DBG_Win_Create has already returned null for one
  // that is not.
  DebugWindowTasks[index] = task;
  TASK_Exec_Create(task, 0);
  TASK_Func_Set(task, 0, 0, InfoStep, nullptr);
  TASK_Func_Set(task, 0, 1, TaskCountStep, nullptr);
  TASK_Func_Set(task, 0, 2, MekaTableStep, nullptr);
  TASK_Func_Set(task, 0, 3, MekaTableStep, nullptr);
  TASK_Func_Set(task, 0, 4, TASK_Func_Nop, nullptr);
  // The window's index doubles as its step number, so the steps must be registered in window
  // order. Windows 2 and 3 share one function, which tells them apart by side.
  TASK_Func_Change(task, 0, index);
  // Hidden until its switch is turned on.
  ShowDebugWindow(index, DebugSwitches[index] != 0);
  return task;
}

int32_t DBG_Keys() {
  return DBG_Keys_Poll(IsKeyDown);
}

int32_t DBG_Keys_Poll(int32_t (*key_down)(int32_t dik)) {
  if (!DebugModeFlag || !key_down) return 0;
  // A recorded or replayed fight takes no input but its pad words.
  if (Replay_Get_Mode() != REPLAY_OFF) return 0;
  // Debug mode comes on after start-up, when DBG_Init has already passed
  // over the timer and the windows; they are made the first time the keys
  // find it on.
  if (!DebugKeyTimer.active) StartIntervalTimer(&DebugKeyTimer, 1);
  // Comes before the timer test, so the windows exist from the first poll in debug mode even when
  // that poll takes no key.
  OpenDebugWindows();
  if (GetTimerProgress(&DebugKeyTimer, 1, 0) == 0) return 0;

  // Runs only on polls that get past the timer, so the pulsing outline colours pause during the
  // wait after a key action.
  DBG_Switch_Cycle();
  struct HotKey {
    int32_t dik;
    int32_t switch_index;  // -1: the key's own action
  };
  static constexpr HotKey kHotKeys[] = {
      {DIK_1, DBG_SW_INFO_WINDOW},
      {DIK_2, DBG_SW_TASK_WINDOW},
      {DIK_3, DBG_SW_MEKA_WINDOW_0},
      {DIK_4, DBG_SW_MEKA_WINDOW_1},
      {DIK_Q, DBG_SW_SPRITE_OUTLINES},
      {DIK_W, DBG_SW_HEIGHT_LINES},
      {DIK_E, DBG_SW_ANCHOR_CIRCLES},
      {DIK_T, DBG_SW_MAP_GRID},
      {DIK_Y, DBG_SW_MAP_OBJ_FRONT},
      {DIK_U, DBG_SW_MAP_OBJ_RECT},
      {DIK_I, DBG_SW_EVENT_RANGES},
      {DIK_O, DBG_SW_TASK_LINKS},
      {DIK_P, DBG_SW_BOXES},
      {DIK_YEN, -1},
      {DIK_F8, -1},
      {DIK_F11, -1},
  };
  bool acted = false;
  // Held state, not edges: every held key acts, several in one frame.
  for (const HotKey& key : kHotKeys) {
    if (!key_down(key.dik)) continue;
    acted = true;
    if (key.switch_index >= 0) {
      // The value 2 is neither 0 nor 1, so it toggles.
      DBG_Switch_Set(key.switch_index, 2);
    } else if (key.dik == DIK_YEN) {
      // The first mecha's technique level choice steps 0, 1, 2, automatic.
      if (MEKA_Actor(MekaSlots[0])) MEKA_Set_Waza_Level(MekaSlots[0], -1);
    } else if (key.dik == DIK_F8) {
      CPU_Debug_Set(2, -999);
    } else {
      CPU_Debug_Set(-999, 2);
    }
  }
  if (!acted) return 0;
  PlayKeySound();
  // Started only after a key has acted, so a new press is not delayed while nothing is held. A key
  // held for one second acts at about 0, 300, 600 and 900 ms, four toggles that leave its switch
  // as it was.
  StartIntervalTimer(&DebugKeyTimer, kKeyRepeatMs);
  return 1;
}

int32_t DBG_Switch_Get(int32_t index) {
  return ValidSwitch(index) ? DebugSwitches[index] : 0;
}

void DBG_Switch_Set(int32_t index, int32_t value) {
  if (!ValidSwitch(index)) return;
  uint8_t& s = DebugSwitches[index];
  if (value == 0 || value == 1) {
    s = static_cast<uint8_t>(value);
  } else {
    s = s ? 0 : 1;
  }
  // The first switches share their indices with the windows, so for these the sprite follows the
  // byte at once.
  if (index < DBG_WINDOW_COUNT) ShowDebugWindow(index, s != 0);
}

// Levels start at 0 and climb once to 240; the next step makes 256 and falls back to 128. From
// then on they repeat the eight values 128 to 240, so an outline pulses without going dark.
void DBG_Switch_Cycle() {
  for (int32_t& level : DebugSwitchLevels) {
    level += 16;
    if (level >= 256) level = 128;
  }
}

// Most colours put the cycling level in one or two channels and so pulse; the map grid is a
// constant red. The window switches and DBG_SW_BOXES have no case and give 0.
int32_t DBG_Switch_Color(int32_t index) {
  if (!ValidSwitch(index)) return 0;
  int32_t a = DebugSwitchLevels[index];
  switch (index) {
    case DBG_SW_SPRITE_OUTLINES:
      return PackScreenColor(a, 0, 0);
    case DBG_SW_HEIGHT_LINES:
      return PackScreenColor(a, a, 0);
    case DBG_SW_ANCHOR_CIRCLES:
      return PackScreenColor(0, a, a);
    case DBG_SW_MAP_GRID:
      return PackScreenColor(255, 0, 0);
    case DBG_SW_MAP_OBJ_FRONT:
      return PackScreenColor(a, 0, a);
    case DBG_SW_MAP_OBJ_RECT:
      return PackScreenColor(128, a, 128);
    case DBG_SW_EVENT_RANGES:
      return PackScreenColor(0, a, 0);
    case DBG_SW_TASK_LINKS:
      return PackScreenColor(0, 0, a);
    default:
      return 0;
  }
}

// Walks the live task list and, for each running row whose present step is a timed follow, joins
// the two sprites' positions. A task with several such rows gets a line for each.
void DBG_Draw_Links(DisplaySurface* target) {
  if (!target || !DBG_Switch_Get(DBG_SW_TASK_LINKS)) return;
  const uint16_t red = PackScreenColor(255, 0, 0);
  // Bounded by the pool size, so a damaged list cannot loop for ever.
  int32_t n = TASK_Live_Head();
  for (int32_t guard = 0; n >= 0 && guard < TASK_MAX; ++guard) {
    TaskRecord* task = TASK_Get(n);
    if (!task) break;
    // Read before the tests below, so skipping a task still moves the walk on.
    n = task->live_next;
    const SpriteInstance* own = task->sprite ? SPR_Get(task->sprite->instance) : nullptr;
    if (!task->live || !own) continue;
    for (const TaskExec* row : task->rows) {
      // The range test on current must precede the use of steps, which it indexes.
      if (!row || row->state != TASK_ROW_RUN || row->current < 0 || row->current >= TASK_STEPS) {
        continue;
      }
      const TaskStep& step = row->steps[row->current];
      if (step.kind != TASK_TIMED_FOLLOW) continue;
      // The step's first parameter is an index into the task's own links, not a task number. The
      // linked task may be gone or have no sprite, and then no line is drawn.
      const int32_t link = step.p[0];
      if (link < 0 || link >= TASK_LINKS) continue;
      const TaskRecord* linked = task->links[link];
      const SpriteInstance* other =
          linked && linked->live && linked->sprite ? SPR_Get(linked->sprite->instance) : nullptr;
      if (other) DrawLine(target, other->x, other->y, own->x, own->y, red);
    }
  }
}
