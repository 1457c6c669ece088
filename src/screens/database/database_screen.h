// The database terminal; the scheduler waits on its state (1, 3, 9) and its
// slot. The script lays out up to 16 entry plates, lets the player choose
// one and reads back the chosen entry; an ordinary entry's pages are typed
// out one by one up to the access level of the side panel. Entries 15 and
// 100 ("終了") are command plates that end the choice without reading. There
// is no cancel: only the script closes the terminal.
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"

struct ScriptCell;
struct DatabaseEntry;
class DatabaseCenterPanel;
class DatabaseDecoration;
class DatabaseFacePanel;
class DatabaseNoiseColumn;
class DatabasePageNotice;
class DatabasePlate;
class DatabaseSidePanel;
class DatabaseSideWindow;
class ScrollBar;
class TextLayout;

constexpr int32_t DATABASE_PLATE_SLOTS = 16;
constexpr int32_t DATABASE_PAGES = 4;
constexpr int32_t DATABASE_EXIT_ENTRY = 100;

class DatabaseScreen : public ScreenObject {
 public:
  enum : int32_t {
    STATE_OPENING = 0,
    STATE_OPEN = 1,
    STATE_PLATES_IN = 2,
    STATE_IDLE = 3,
    STATE_CHOOSING = 4,
    STATE_NOTICE = 5,
    STATE_TYPING = 6,
    STATE_READING = 7,
    STATE_READ_DRAG = 8,
    STATE_DONE = 9,
    STATE_CHOOSE_DRAG = 10,
    STATE_SIDE_OPENING = 11,
    STATE_SIDE_RESULT = 12,
    STATE_CLOSING = 13,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Close() override;

  // Lays out the entries named by the 16 integer arguments (negative, or
  // past the table other than the exit plate: an empty slot).
  void SetEntries(const ScriptCell* args);
  // n < 0 enters the choice state; otherwise opens the first page of the
  // entry on plate slot n.
  void OpenEntry(int32_t n);
  // The chosen plate's entry, -1 when none is chosen.
  int32_t GetChosenEntry();
  void ShowSidePanel(int32_t level);
  void ShowCenterPanel();
  void HideCenterPanel();
  void SetCenterPanelCell(int32_t cell);
  void OpenSideWindow();
  void SideWindowResultA();
  void SideWindowResultB();
  // The side panel's access level, 0 without a panel.
  int32_t AccessLevel() const;

  int32_t noise_timer = 0;
  TextLayout* page_text = nullptr;
  std::vector<DatabaseDecoration*> decorations;
  DatabasePlate* plates[DATABASE_PLATE_SLOTS] = {};
  DatabasePlate* chosen = nullptr;
  DatabaseFacePanel* face = nullptr;
  DatabasePageNotice* notice = nullptr;
  DatabaseSideWindow* side_window = nullptr;
  DatabaseSidePanel* side_panel = nullptr;
  DatabaseNoiseColumn* noise = nullptr;
  DatabaseCenterPanel* center_panel = nullptr;
  ScrollBar* scroll_bar = nullptr;
  int32_t drag_y = 0, drag_position = 0;
  int32_t known_lines = 1;
  int32_t page = 0;

 private:
  void NoiseBurst(int32_t n);
  void Choose(int32_t slot);
  // The first slot whose plate lies under the mouse, other than `except`; -1 for none.
  int32_t PlateUnderMouse(const DatabasePlate* except) const;
  void Confirm();
  void NextPage();
  void StartNotice(int32_t digit, int32_t skip);
  void DiscardNotice();
  void StartPage();
  void SetScroll(int32_t total, int32_t position);
  void Reposition();
  // Scrolls by the bar's part under the mouse; true when the mouse was on
  // the bar.
  bool ScrollAtMouse(int32_t drag_state);
  void Drag(int32_t back_state);
  const DatabaseEntry* ChosenRecord() const;
};

enum DatabaseScreenParamWord : int32_t {
  PLATE_PARAM_ENTRY = SCREEN_PARAM_ID,
  PLATE_PARAM_X = SCREEN_PARAM_X,
  PLATE_PARAM_Y = SCREEN_PARAM_Y,
  PLATE_PARAM_DELAY = 8,
  PLATE_PARAM_SLOT = 9,
  FACE_PANEL_PARAM_FRAME = SCREEN_PARAM_ID,
  PAGE_NOTICE_PARAM_DIGIT = SCREEN_PARAM_ID,
  PAGE_NOTICE_PARAM_SKIP = 8,
};

class DatabasePlate : public ScreenObject {
 public:
  // Words 1 entry id, 2 and 3 the position, 8 start delay, 9 slot.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
  void FocusOn();
  void FocusOff() { focused = 0; }

  int32_t entry = 0;
  int32_t delay = 0;
  int32_t slot = 0;
  int32_t focused = 0;
  int32_t level = 0;
  int32_t progress = 0;
  Surface* highlight = nullptr;
};

class DatabaseFacePanel : public ScreenObject {
 public:
  // Word 1 the frame of "DatabaseFace.ani" animation 0.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t frame = 0;
  int32_t level = 0;
  int32_t progress = 0;
};

// The blinking page-number notice before a page is typed; with the skip
// flag it is done at once and shows nothing.
class DatabasePageNotice : public ScreenObject {
 public:
  // Word 1 the page digit (0..3), 8 the skip flag.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  // Kills its traces and itself.
  void Discard();

  int32_t digit = 0;
  int32_t skip = 0;
  int32_t level = 0;
  int32_t blinks = 0;
  class LineTrace* traces[2] = {};
  class SoundBuffer* sound = nullptr;
};

// The first non-empty page of the entry at or after `from`, or -1.
int32_t DatabaseNextPage(const DatabaseEntry& entry, int32_t from);

// A new, unregistered object for AddScreenObject; null while a terminal is
// open.
DatabaseScreen* NewDatabaseScreen();
