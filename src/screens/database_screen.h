// The database terminal; the scheduler waits on its state (1, 3, 9) and its
// slot.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

struct ScriptCell;

class DatabaseScreen : public ScreenObject {
 public:
  // Lays out the entries named by the 16 integer arguments (negative = empty).
  void SetEntries(const ScriptCell* args);
  // n < 0 enters the choice state; otherwise opens entry n's first page.
  void OpenEntry(int32_t n);
  int32_t GetChosenEntry();
  void ShowSidePanel(int32_t cell);
  void ShowCenterPanel();
  void HideCenterPanel();
  void SetCenterPanelCell(int32_t cell);
  void OpenSideWindow();
  void SideWindowResultA();
  void SideWindowResultB();
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
DatabaseScreen* NewDatabaseScreen();
