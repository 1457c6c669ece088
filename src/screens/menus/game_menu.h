// The game menu: a strip of command buttons at the right edge of the story
// that peeks out when the mouse rests at the edge and slides in with a
// status panel on the left when opened. Its kind (0-5) picks the commands;
// a command opens a screen, asks a confirmation or hands the story to the
// adventure flow. The one controller lives in the game-menu slot.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object.h"

class HelpBalloon;

constexpr int32_t GAME_MENU_BUTTONS = 16;
constexpr int32_t GAME_MENU_COMMANDS = 20;
constexpr int32_t GAME_MENU_KINDS = 6;
constexpr int32_t STATUS_PANEL_ITEMS = 5;
// Buttons rest at these x: off the screen, peeking, open.
constexpr int32_t GAME_MENU_HIDDEN_X = 640;
constexpr int32_t GAME_MENU_PEEK_X = 612;
constexpr int32_t GAME_MENU_OPEN_X = 400;

// The help text of a command as its button shows it (x for command 8,
// which reads "open" while the strip only peeks).
const char* GameMenuHelp(int32_t command, int32_t x);

class GameMenu;

enum GameMenuParamWord : int32_t {
  GAME_MENU_PARAM_KIND = OPENED_GAME_MENU_KIND,  // the menu: which row of commands
  GAME_BUTTON_PARAM_PLACE = SCREEN_PARAM_ID,
  GAME_BUTTON_PARAM_Y = SCREEN_PARAM_Y,
  GAME_BUTTON_PARAM_COMMAND = 8,
  GAME_BUTTON_PARAM_MENU = 24,
  STATUS_ITEM_PARAM_TYPE = SCREEN_PARAM_ID,
  STATUS_ITEM_PARAM_X = SCREEN_PARAM_X,  // written, the item keeps its own
  STATUS_ITEM_PARAM_Y = SCREEN_PARAM_Y,
  STATUS_ITEM_PARAM_DELAY = 8,
};

// One command: words 1 its place in the menu, 3 its y, 8 the command, 24
// the menu.
class GameMenuButton : public ScreenObject {
 public:
  enum : int32_t { STATE_IDLE = 0, STATE_MOVING = 1, STATE_RESTING = 2, STATE_LEAVING = 3 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  void MoveTo(int32_t tx, int32_t ty, int32_t steps);
  void FocusOn();
  void FocusOff();
  bool HitTest(int32_t px, int32_t py) const;
  // The command's enable rule now.
  bool TestEnabled() const;

  int32_t command = 0;
  GameMenu* menu = nullptr;
  HelpBalloon* balloon = nullptr;
  int32_t from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  int32_t total = 36;
  int32_t level = 0;
  int32_t focused = 0;
  int32_t enabled = 1;

 private:
  void CloseBalloon();
};

// One line of the status panel: words 1 its type (0 chapter, 1 play time,
// 2 difficulty, 3 best combo, 4 best damage), 3 its y, 8 its start delay.
class StatusPanelItem : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  // Draws the type's content into the content surface.
  void DrawContent();

  int32_t type = 0;
  int32_t total = 36;
};

class GameMenu : public ScreenObject {
 public:
  enum : int32_t {
    STATE_CLOSED = 0,
    STATE_PEEKING = 1,
    STATE_OPENING = 2,
    STATE_OPEN = 3,
    STATE_WINDOW_OFF = 4,
    STATE_SAVE_MENU = 5,
    STATE_CONFIRM = 6,
    STATE_BACKLOG = 7,
    STATE_MAP = 8,
    STATE_OPTIONS = 9,
    STATE_EQUIPMENT = 10,
    STATE_RANKING = 11,
    STATE_REPLAYS = 13,
    STATE_HANDED_ON = 100,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;

  // Rebuilds the buttons for menu kind 0-5 and puts the menu back closed.
  void BuildButtons(int32_t kind);
  // Opens the menu fully (adventure flow state 2).
  void Open();
  // Back from a screen the menu opened.
  void Return();
  // Back to the story from the open menu.
  void CloseMenu();
  // The buttons off the screen and the status panel gone.
  void Retract();
  void CreateStatusPanel();
  void CloseStatusPanel();
  // The focused button's command.
  void Execute();

  // Set by BuildButtons; 2 is the menu of a replay script.
  int32_t kind = -1;
  GameMenuButton* buttons[GAME_MENU_BUTTONS] = {};
  int32_t count = 0;
  GameMenuButton* focused = nullptr;
  int32_t opened = 0;
  int32_t last_command = -1;
  StatusPanelItem* status[STATUS_PANEL_ITEMS] = {};
  // The button the opening slide has reached; the equipment sequence's step.
  int32_t position = 0;

 private:
  bool MayAct() const;
  void MoveAll(int32_t x, int32_t steps);
  void Focus(GameMenuButton* to);
  void HideScene(bool dim);
  void ShowScene();
  void ReopenFull();
  void HandOnToFlow(int32_t flow, int32_t variable63);
  void Restart(int32_t slot);
  void RunCommand(int32_t command);
  void UpdatePeeking();
  void UpdateOpen();
  void WindowOff();
  void UpdateWindowOff();
  void UpdateConfirm();
  void UpdateEquipment();
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
GameMenu* NewGameMenu();
