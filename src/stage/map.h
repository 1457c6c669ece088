// Battle maps.
#pragma once

#include <cstdint>

void Map_Init();

// The battle script's map and camera commands.
int32_t Map_Set(const char* name, int32_t area);
int32_t Map_Del();
int32_t Map_Scroll_Set(int32_t x, int32_t y);
int32_t Map_Zoom_Set(int32_t start, int32_t target, int32_t speed, int32_t return_speed);
int32_t Map_Shake(int32_t frames, int32_t strength, int32_t decay);
int32_t Map_Scroll_Speed(int32_t speed, int32_t target, int32_t step);
int32_t Map_Scroll_Margin(int32_t margin);
int32_t Map_Scroll_Search(int32_t meka, int32_t second, int32_t margin);
int32_t Map_Scroll_Point(int32_t x, int32_t y);
int32_t Map_Scroll_Stop();
int32_t Map_AniObj_Play(int32_t object, int32_t entry);
int32_t Map_AniObj_Stop(int32_t object);

// The map block as the scene pass reads it.
struct MapArea {
  int32_t left, top, right, bottom;
};
struct MapBackWindow {
  int32_t left, top, right, bottom;
};
// 1 while a map is loaded.
int32_t Map_Is_Loaded();
// The current scroll area; null before one is selected.
const MapArea* Map_Current_Area();
// Background window 0-7; null outside that range or without a map.
const MapBackWindow* Map_Back_Window(int32_t index);
