/*
 * NewDatabaseScreen calls PENDING and returns null, so callers get no terminal to register or wait
 * for. The methods call PENDING and change no state of the object; GetChosenEntry then returns 0,
 * whatever entries were passed to SetEntries.
 */
#include "screens/database_screen.h"

#include "platform/pending.h"

DatabaseScreen* NewDatabaseScreen() {
  PENDING();
  return nullptr;
}

void DatabaseScreen::SetEntries(const ScriptCell*) {
  PENDING();
}

void DatabaseScreen::OpenEntry(int32_t) {
  PENDING();
}

int32_t DatabaseScreen::GetChosenEntry() {
  PENDING();
  return 0;
}

void DatabaseScreen::ShowSidePanel(int32_t) {
  PENDING();
}

void DatabaseScreen::ShowCenterPanel() {
  PENDING();
}

void DatabaseScreen::HideCenterPanel() {
  PENDING();
}

void DatabaseScreen::SetCenterPanelCell(int32_t) {
  PENDING();
}

void DatabaseScreen::OpenSideWindow() {
  PENDING();
}

void DatabaseScreen::SideWindowResultA() {
  PENDING();
}

void DatabaseScreen::SideWindowResultB() {
  PENDING();
}
