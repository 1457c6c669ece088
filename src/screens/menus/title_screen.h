// The title script's menu. The script rests until the title screen is
// destroyed; a closing entry leaves its number in context variable 63, the
// load entries and the options run over a dimmed title and come back to it.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

constexpr int32_t TITLE_ENTRY_COUNT = 9;
// The entry that exists only with the extra content.
constexpr int32_t TITLE_EXTRA_ENTRY = 3;

// "TITLE_LOGO.ani" animation 0: its glow added, then the logo blended, both
// at the level, which rises by 16 a frame and falls again after Close.
class TitleLogo : public ScreenObject {
 public:
  enum : int32_t { STATE_FADING_IN = 0, STATE_SHOWN = 1, STATE_FADING_OUT = 4 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t level = 0;
};

// "TITLE_VORN2002.bmp" added row by row, each row shifted sideways by a
// random jitter that grows with its distance from the middle row; the
// amplitude settles from 256 to 0, and grows back after Close.
class MakerLogo : public ScreenObject {
 public:
  enum : int32_t { STATE_SETTLING = 0, STATE_BREAKING = 1 };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t amplitude = 256;
};

enum TitleMenuParamWord : int32_t {
  TITLE_ENTRY_PARAM_NUMBER = SCREEN_PARAM_ID,
  TITLE_ENTRY_PARAM_X = SCREEN_PARAM_X,
  TITLE_ENTRY_PARAM_Y = SCREEN_PARAM_Y,
};

// One entry: words 1 its number (also its frame in "TITLE_MENU.ani"), 3 its
// y. It waits its number of frames, then slides in from the left.
class TitleMenuButton : public ScreenObject {
 public:
  enum : int32_t {
    STATE_WAITING = 0,
    STATE_SLIDING_IN = 1,
    STATE_SHOWN = 2,
    STATE_SLIDING_OUT = 3
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  void FocusOn();
  void FocusOff() { focused = 0; }
  // The label cell at the entry's place holds the point.
  bool Contains(int32_t px, int32_t py) const;

  int32_t enabled = 0;
  int32_t focused = 0;
  int32_t total = 36;
};

class TitleScreen : public ScreenObject {
 public:
  enum : int32_t {
    STATE_STARTING = 0,
    STATE_SLIDING_IN = 1,
    STATE_INPUT = 2,
    STATE_CLOSING = 3,
    STATE_LOAD_MENU = 4,
    STATE_RETURNING = 5,
    STATE_OPTIONS = 6,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Close() override;

  // The entry's action; numbers outside 0-8 do nothing.
  void OnEntry(int32_t entry);
  // Whether the entry may be chosen now (it is shown either way).
  static bool EntryEnabled(int32_t entry);

  TitleLogo* logo = nullptr;
  MakerLogo* maker_logo = nullptr;
  TitleMenuButton* entries[TITLE_ENTRY_COUNT] = {};
  TitleMenuButton* current = nullptr;

 private:
  void CreateParts();
  void HandleInput();
  void MoveFocus(TitleMenuButton* to);
  // The next entry that exists from `from` in direction `dir` (+1 or -1),
  // wrapping between the first and the last.
  TitleMenuButton* Neighbour(int32_t from, int32_t dir) const;
  void CloseTitle(int32_t entry);
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
TitleScreen* NewTitleScreen();
