// The save and load menu: the 100 player slots as 10 pages of 10 rows, each
// row summarising its slot; a slot with data shows a detail popup before
// the yes/no box. Word 8 is 1 for saving; loading stores the chosen slot in
// gChosenSlot and hands it to the flow's restart.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object.h"
#include "adventure/scene/menu_widget.h"
#include "screens/widgets/menu_title_banner.h"

class LineTrace;
struct ChapterFlowInfo;
struct SaveSummary;

constexpr int32_t SAVE_MENU_ROWS = 10;
constexpr int32_t SAVE_MENU_PAGES = 10;
constexpr int32_t SAVE_MENU_BUTTONS = 13;  // rows 0-9, previous 10, close 11, next 12
constexpr int32_t SAVE_BUTTON_PREVIOUS = 10;
constexpr int32_t SAVE_BUTTON_CLOSE = 11;
constexpr int32_t SAVE_BUTTON_NEXT = 12;

// The words of a sliding menu item: id; start, target and exit positions;
// animation and frame of the .ani member.
ScreenObjectParams MenuItemWords(int32_t index, int32_t sx, int32_t sy, int32_t tx, int32_t ty,
                                 int32_t ex, int32_t ey, int32_t animation, int32_t frame,
                                 const char* ani);

// Words of the slot menus (save, load and replay) and their rows, after the
// menu widget's own.
enum SlotMenuParamWord : int32_t {
  SLOT_MENU_PARAM_SAVING = OPENED_SAVE_MENU_SAVING,  // the menu: 1 save mode
  SLOT_ROW_PARAM_SLOT = 12,
  SLOT_ROW_PARAM_FOCUSED = 13,  // set when the row starts focused
  SAVE_DETAIL_PARAM_SLOT = SCREEN_PARAM_ID,
};

// The last page and row of the menu, kept in the settings file.
int32_t& SaveMenuLastPage();
int32_t& SaveMenuLastRow();

// One slot's row: words 12 the slot, 13 set when the row starts focused.
class SaveSlotButton : public MenuWidget {
 public:
  void Compose(const ScreenObjectParams* params) override;

  int32_t slot = 0;
  int32_t has_data = 0;

 private:
  void DrawSaveSlotRow(const SaveSummary& r, const ChapterFlowInfo* chapter);
};

// The strip along the bottom edge; it comes and goes as the title banner
// does (the banner's Update and Close).
class SaveMenuFooter : public MenuTitleBanner {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Draw() override;
};

// The slot's thumbnail, chapter and record in a box that opens from its
// centre: word 1 the slot.
class SaveDetailPopup : public MenuWidget {
 public:
  enum : int32_t { BOX_LEFT = 64, BOX_TOP = 272, BOX_RIGHT = 593, BOX_BOTTOM = 433 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  LineTrace* trace = nullptr;
  int32_t slot = 0;
  // Where the three chapter texts went, for the layout's checks.
  int32_t second_x = 0, third_x = 0;

 private:
  void DrawCells(int32_t mode, int32_t level);
};

// What the save menu and the replay menu share: ten slot rows a page that
// slide in one a frame, the page buttons and the back button under them,
// the title banner and footer, paging, focus and the keys. The page and the
// focused row are kept in the settings file. Both take the save-menu slot
// of gCurrentScreens.
class PagedSlotMenu : public ScreenObject {
 public:
  enum : int32_t {
    STATE_BUILD = 0,
    STATE_ROWS = 1,
    STATE_INPUT = 2,
    STATE_CONFIRM = 3,
    STATE_REFRESH = 4,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;

  int32_t mode = 0;  // 0 load, 1 save
  MenuWidget* buttons[SAVE_MENU_BUTTONS] = {};
  MenuWidget* focused = nullptr;
  ScreenObject* banner = nullptr;
  SaveMenuFooter* footer = nullptr;
  int32_t rows = 0;  // rows made on this page so far; in state 4 the row being refreshed

 protected:
  // The kept page and row (brought into range on opening).
  virtual int32_t& Page() = 0;
  virtual int32_t& FocusRow() = 0;
  // A new row widget of the current page, added to the screen.
  virtual MenuWidget* MakeRow(int32_t row, int32_t focused_at_start) = 0;
  // The focused row was chosen; the page and back buttons are handled here.
  virtual void ChooseRow() = 0;
  virtual void AfterConfirmation() = 0;
  // Closes what the menu opened beside its rows and buttons.
  virtual void CloseExtras() {}

  // The words of row `row` showing slot `slot`.
  static ScreenObjectParams RowParams(int32_t row, int32_t slot, int32_t focused_at_start);
  void TurnPage(int32_t delta, int32_t sound);
  void MoveFocus(MenuWidget* to);
  void CloseAll();
  void Leave(int32_t sound);
  // Puts a fresh row in place of row `row` after its slot changed.
  void RefreshRow(int32_t row, int32_t sound);

 private:
  void Choose();
  void HandleInput();
};

class SaveMenu : public PagedSlotMenu {
 public:
  void Create(const ScreenObjectParams* params) override;

  // Slot number of the row on the current page.
  static int32_t SlotOf(int32_t row);

  SaveDetailPopup* popup = nullptr;
  int32_t chosen = -1;  // the slot awaiting its confirmation

 protected:
  int32_t& Page() override;
  int32_t& FocusRow() override;
  SaveSlotButton* MakeRow(int32_t row, int32_t focused_at_start) override;
  void ChooseRow() override;
  void AfterConfirmation() override;
  void CloseExtras() override;
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
SaveMenu* NewSaveMenu();
