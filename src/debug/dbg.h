// The debug overlay, switches and hot keys.
#pragma once

#include <cstdint>

#include "platform/fixed_math.h"
#include "stage/debug_view.h"

// Switch state bytes, 0 = off; never saved.
extern uint8_t DebugSwitches[DBG_SWITCH_COUNT];
// The cycling colour intensity of each switch.
extern int32_t DebugSwitchLevels[DBG_SWITCH_COUNT];
// Throttles the hot keys: they act at most once every 300 ms.
extern IntervalTimer DebugKeyTimer;
// Surface slot of the debug font sheet, -1 when not loaded.
extern int32_t DebugFontSlot;

void DBG_Init();
int32_t DBG_Release();
void DBG_Release_Sheet();

// The hot keys, once a frame; acts only in debug mode.
int32_t DBG_Keys();
// The same over a given held-key test (DirectInput key codes); DBG_Keys
// passes the keyboard's.
int32_t DBG_Keys_Poll(int32_t (*key_down)(int32_t dik));

// The state byte of a switch (DebugSwitch); 0 when off or out of range.
int32_t DBG_Switch_Get(int32_t index);
// 0 switches off, 1 on, any other value toggles.
void DBG_Switch_Set(int32_t index, int32_t value);
// Advances every switch's intensity by 16; 256 or more wraps to 128.
void DBG_Switch_Cycle();
// The switch's outline colour in the screen's 16-bit pixel format (switches
// 4-12); 0 for the others.
int32_t DBG_Switch_Color(int32_t index);

struct DisplaySurface;
// While switch 12 is on: a line from each followed task's sprite to its
// follower's (the render root's present row).
void DBG_Draw_Links(DisplaySurface* target);
