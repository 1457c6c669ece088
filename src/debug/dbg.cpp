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
    {DIK_1, HOTKEY_SWITCH, 0},      {DIK_2, HOTKEY_SWITCH, 1},
    {DIK_3, HOTKEY_SWITCH, 2},      {DIK_4, HOTKEY_SWITCH, 3},
    {DIK_Q, HOTKEY_SWITCH, 4},      {DIK_W, HOTKEY_SWITCH, 5},
    {DIK_E, HOTKEY_SWITCH, 6},      {DIK_T, HOTKEY_SWITCH, 7},
    {DIK_Y, HOTKEY_SWITCH, 9},      {DIK_U, HOTKEY_SWITCH, 10},
    {DIK_I, HOTKEY_SWITCH, 11},     {DIK_O, HOTKEY_SWITCH, 12},
    {DIK_P, HOTKEY_SWITCH, 8},      {DIK_YEN, HOTKEY_WAZA_LEVEL, -1},
    {DIK_F8, HOTKEY_CPU_THINK, -1}, {DIK_F11, HOTKEY_CPU_COMBO, -1},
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
  for (int32_t i = 0; i < 4; ++i) DebugSwitches[i] = 0;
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
  if (index < 4) ShowDebugWindow(index, s != 0);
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
    case 4:
      return PackScreenColor(a, 0, 0);
    case 5:
      return PackScreenColor(a, a, 0);
    case 6:
      return PackScreenColor(0, a, a);
    case 7:
      return PackScreenColor(255, 0, 0);
    case 9:
      return PackScreenColor(a, 0, a);
    case 10:
      return PackScreenColor(128, a, 128);
    case 11:
      return PackScreenColor(0, a, 0);
    case 12:
      return PackScreenColor(0, 0, a);
    default:
      return 0;
  }
}

void DBG_Draw_Links(DisplaySurface*) {
  PENDING();
}
