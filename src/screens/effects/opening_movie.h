// The opening movie: played full screen from its constructor on, holding
// the movie slot while it lives (the script waits for the slot to empty, and
// the display is not switched meanwhile). It ends with the movie, or on a
// click or a press of pad buttons 1-3 through a fade to black.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class MovieSurface;

class OpeningMovie : public ScreenObject {
 public:
  // Takes the movie slot and opens and runs "Opening2.mpg" when the movie
  // quality is high and the main file system has it, else "Opening.mpg".
  OpeningMovie();
  ~OpeningMovie() override;

  // Deletes the movie (its sound stops) and gives the slot back.
  void Destroy() override;
  void Update() override;
  void Draw() override;

  // Whether the constructor's open worked.
  bool Playing() const { return movie_ != nullptr; }

 private:
  MovieSurface* movie_ = nullptr;
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it. A movie
// that cannot be opened (missing, packed, damaged) makes none.
OpeningMovie* NewOpeningMovie();

// 1 when the display may be switched: not while the movie slot is held.
int32_t DisplaySwitchAllowed();
