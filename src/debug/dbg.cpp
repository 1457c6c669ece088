#include "debug/dbg.h"

#include "platform/app.h"
#include "platform/battle_sound.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/pending.h"
#include "stage/sprite.h"

uint8_t DebugSwitches[DBG_SWITCH_COUNT] = {};
int32_t DebugSwitchLevels[DBG_SWITCH_COUNT] = {};
IntervalTimer DebugKeyTimer = {};
int32_t DebugFontSlot = -1;

namespace {

const char kKeySoundPath[] = "Se\\Ganbare.wav";
constexpr uint32_t kKeyRepeatMs = 300;

// Loaded on the first key action and kept until DBG_Release, so holding a
// key never piles up buffers.
SoundBufferHandle* gKeySound = nullptr;

// Hot keys in the order they are tested.
enum HotKeyAction { HOTKEY_SWITCH, HOTKEY_WAZA_LEVEL, HOTKEY_CPU_THINK, HOTKEY_CPU_COMBO };
struct HotKey {
  int32_t dik;
  HotKeyAction action;
  int32_t switch_index;
};
constexpr HotKey kHotKeys[] = {
    {DIK_1, HOTKEY_SWITCH, DBG_SW_INFO_WINDOW},
    {DIK_2, HOTKEY_SWITCH, DBG_SW_TASK_WINDOW},
    {DIK_3, HOTKEY_SWITCH, DBG_SW_MEKA_WINDOW_0},
    {DIK_4, HOTKEY_SWITCH, DBG_SW_MEKA_WINDOW_1},
    {DIK_Q, HOTKEY_SWITCH, DBG_SW_SPRITE_OUTLINES},
    {DIK_W, HOTKEY_SWITCH, DBG_SW_HEIGHT_LINES},
    {DIK_E, HOTKEY_SWITCH, DBG_SW_ANCHOR_CIRCLES},
    {DIK_T, HOTKEY_SWITCH, DBG_SW_MAP_GRID},
    {DIK_Y, HOTKEY_SWITCH, DBG_SW_MAP_OBJ_FRONT},
    {DIK_U, HOTKEY_SWITCH, DBG_SW_MAP_OBJ_RECT},
    {DIK_I, HOTKEY_SWITCH, DBG_SW_EVENT_RANGES},
    {DIK_O, HOTKEY_SWITCH, DBG_SW_TASK_LINKS},
    {DIK_P, HOTKEY_SWITCH, DBG_SW_BOXES},
    {DIK_YEN, HOTKEY_WAZA_LEVEL, -1},
    {DIK_F8, HOTKEY_CPU_THINK, -1},
    {DIK_F11, HOTKEY_CPU_COMBO, -1},
};

int32_t LoadDebugFont() {
  // "Bmp\DebugEft.grp" as digit font 0, once the surface table loads pictures.
  PENDING();
  return -1;
}

void ReleaseDebugFont() {
  if (DebugFontSlot < 0) return;
  SPR_Surf_Release(&DebugFontSlot);
  DebugFontSlot = -1;
}

void OpenDebugWindows() {
  PENDING();
}
void ShowDebugWindow(int32_t, bool) {
  PENDING();
}
void DeleteDebugWindows() {
  PENDING();
}

// The first mecha's technique level choice steps 0, 1, 2, automatic.
void StepFirstMekaWazaLevel() {
  PENDING();
}
void ToggleCpuThinking() {
  PENDING();
}
void ToggleCpuCombos() {
  PENDING();
}

void PlayKeySound() {
  if (!gKeySound) gKeySound = LoadSoundBuffer(kKeySoundPath);
  if (!gKeySound) return;
  SetSoundBufferPosition(gKeySound, 0);
  PlaySoundBuffer(gKeySound, 0);
}

bool ValidSwitch(int32_t index) {
  return index >= 0 && index < DBG_SWITCH_COUNT;
}

}  // namespace

void DBG_Init() {
  DebugFontSlot = LoadDebugFont();
  if (!DebugModeFlag) return;
  StartIntervalTimer(&DebugKeyTimer, 1);
  OpenDebugWindows();
  for (int32_t i = 0; i < DBG_WINDOW_COUNT; ++i) DebugSwitches[i] = 0;
}

int32_t DBG_Release() {
  ReleaseDebugFont();
  if (DebugModeFlag) DeleteDebugWindows();
  if (gKeySound) {
    ReleaseSoundBuffer(gKeySound);
    gKeySound = nullptr;
  }
  return 1;
}

// Nothing ever loads the second sheet slot, so there is nothing to release.
void DBG_Release_Sheet() {}

int32_t DBG_Keys() {
  return DBG_Keys_Poll(IsKeyDown);
}

int32_t DBG_Keys_Poll(int32_t (*key_down)(int32_t dik)) {
  if (!DebugModeFlag || !key_down) return 0;
  // Debug mode comes on after start-up, when DBG_Init has already passed
  // over the timer; start it here so that the keys work.
  if (!DebugKeyTimer.active) StartIntervalTimer(&DebugKeyTimer, 1);
  if (GetTimerProgress(&DebugKeyTimer, 1, 0) == 0) return 0;

  DBG_Switch_Cycle();
  bool acted = false;
  // Held state, not edges: every held key acts, several in one frame.
  for (const HotKey& key : kHotKeys) {
    if (!key_down(key.dik)) continue;
    acted = true;
    switch (key.action) {
      case HOTKEY_SWITCH:
        DBG_Switch_Set(key.switch_index, 2);
        break;
      case HOTKEY_WAZA_LEVEL:
        StepFirstMekaWazaLevel();
        break;
      case HOTKEY_CPU_THINK:
        ToggleCpuThinking();
        break;
      case HOTKEY_CPU_COMBO:
        ToggleCpuCombos();
        break;
    }
  }
  if (!acted) return 0;
  PlayKeySound();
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
  if (index < DBG_WINDOW_COUNT) ShowDebugWindow(index, s != 0);
}

void DBG_Switch_Cycle() {
  for (int32_t& level : DebugSwitchLevels) {
    level += 16;
    if (level >= 256) level = 128;
  }
}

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

void DBG_Draw_Links(DisplaySurface*) {
  PENDING();
}
