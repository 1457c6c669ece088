// The staged battle scene that the story keeps behind its battle
// preparation screens outside main mode 3: the practice stage, and the
// looping weapon demonstration of the equipment screen.
#pragma once

#include <cstdint>

// The scene entered (result 1) and left (result 2).
int32_t BatMenu_Stage_Enter();
int32_t BatMenu_Stage_Leave();
// The practice fight against the opponent: full-screen camera, the HUD's
// practice list and the practice notice.
int32_t BatMenu_Practice_Open();
int32_t BatMenu_Practice_Close();
// The weapon demonstration. Each returns 0.
int32_t BatMenu_Demo_Open();
// Shows weapon `weapon` at the level the first progress block has for it.
int32_t BatMenu_Demo_Select(int32_t weapon);
// First thing every frame of the equipment screen.
int32_t BatMenu_Demo_Step();
// The compact view (camera at the top of the screen) and back.
int32_t BatMenu_Demo_Compact();
int32_t BatMenu_Demo_Normal();
int32_t BatMenu_Demo_Close();

// Frames of rest between two runs of the demonstrated weapon.
constexpr int32_t BATMENU_DEMO_REST = 20;
// The panels' y in the compact and the normal view.
constexpr int32_t BATMENU_DEMO_PANEL_Y_COMPACT = 244;
constexpr int32_t BATMENU_DEMO_PANEL_Y_NORMAL = 436;

// The stage clearing shared by the practice's end and the demonstration's:
// sounds, zoom, shake, bullets and effects stopped, and the mecha of slots
// 0 and 1 with their panels removed.
void BatMenu_Stage_Reset();
