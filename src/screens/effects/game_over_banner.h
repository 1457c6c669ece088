// The game-over lettering of the game menu's game-over kind: eight letters
// fly in from both ends as pairs of copies closing along a diagonal and
// settle into noise-dissolved cells, while a band opens above and below
// them. The banner holds the game-over slot from Create to Close; Close
// sends the letters and the band away, and they end by themselves.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class Surface;

constexpr int32_t GAME_OVER_LETTERS = 8;

enum GameOverParamWord : int32_t {
  GAME_OVER_LETTER_PARAM_INDEX = SCREEN_PARAM_ID,
};

class GameOverLetter : public ScreenObject {
 public:
  enum : int32_t { STATE_CLOSING_IN = 0, STATE_SETTLING = 1, STATE_REST = 2, STATE_PARTING = 3 };

  // Word 1 is the letter's index (0..7).
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t progress = 0;
  int32_t total = 36;
  int32_t level = 256;
  Surface* work = nullptr;
};

class GameOverBanner : public ScreenObject {
 public:
  enum : int32_t {
    STATE_LETTERS = 0,
    STATE_OPENING = 1,
    STATE_SETTLING = 2,
    STATE_REST = 3,
    STATE_CLOSING = 4
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  GameOverLetter* letters[GAME_OVER_LETTERS] = {};
  int32_t progress = 0;
  int32_t total = 36;
  int32_t level = 256;
  Surface* work = nullptr;
};

// A new, unregistered object for AddScreenObject.
GameOverBanner* NewGameOverBanner();
