// The parts the picture gallery, the scene gallery and the sound mode share:
// the page buttons (previous, next, exit; replay, stop, exit in the sound
// mode), the thumbnail tiles that reveal themselves strip by strip and cycle
// through their pictures, and the 4 x 4 grid of tiles under three buttons
// that both galleries browse.
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"

enum GalleryParamWord : int32_t {
  GALLERY_PARAM_ID = SCREEN_PARAM_ID,  // a button's id, a tile's entry
  GALLERY_PARAM_X = SCREEN_PARAM_X,
  GALLERY_PARAM_Y = SCREEN_PARAM_Y,
  THUMBNAIL_PARAM_COUNTER = 4,
  THUMBNAIL_PARAM_CYCLE = 5,
  PAGE_BUTTON_PARAM_ANI_NAME = SCREEN_PARAM_TEXT,
};

// Words 1 id (its frame of animation 0), 2 x, 3 y, 17 the .ani set's name.
class GalleryPageButton : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  void FocusOn();
  void FocusOff();

  int32_t focused = 0;
  int32_t visible = 1;
  int32_t highlight = 0;
};

// One tile of a gallery page: words 1 entry, 2 x, 3 y, 4 the counter its
// reveal starts from (negative = later), 5 the cycle timer's start. The
// subclass lists its thumbnails in Create (BuildList).
class ThumbnailTile : public ScreenObject {
 public:
  enum : int32_t { STATE_REVEALING = 0, STATE_SHOWN = 1, STATE_CLOSING = 2 };
  static constexpr int32_t kStrips = 6;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  void FocusOn();
  void FocusOff();

  int32_t entry = 0;
  int32_t empty = 0;  // the entry number is past the last entry
  int32_t viewable = 0;
  int32_t visible = 1;
  int32_t focused = 0;
  int32_t highlight = 0;
  int32_t strips[kStrips] = {};
  std::vector<Surface*> thumbnails;
  int32_t shown = 0;
  int32_t cycle = 0;
  Surface* no_data = nullptr;  // "Thum_Nodata.bmp"

 protected:
  // Entries at or past it are empty tiles.
  virtual int32_t EntryCount() const = 0;
  // Fills `thumbnails` (and what the subclass keeps beside them) for an
  // entry that exists.
  virtual void BuildList() = 0;
  // Loads "Thum_%03d.bmp" of that picture id; null when it is missing.
  static Surface* LoadThumbnail(int32_t picture);
  int32_t closing_mode = 0;

 private:
  void StepStrips();
  void ShowCurrent();
};

// The grid and buttons of a gallery page and the moves between them. Slots
// 0..15 are the tiles, row by row.
class GalleryScreen : public ScreenObject {
 public:
  static constexpr int32_t kTiles = 16;

  void Destroy() override;

  GalleryPageButton* buttons[3] = {nullptr, nullptr, nullptr};
  ThumbnailTile* tiles[kTiles] = {};
  int32_t focused_button = -1;  // never both focused
  int32_t focused_tile = -1;
  int32_t page = 0;
  int32_t remembered_column = 0;
  int32_t remembered_button = 0;

 protected:
  // The set, the three buttons and the background visual, then FadeIn(20).
  void Open(int32_t background);
  virtual int32_t PageCount() const = 0;
  virtual ThumbnailTile* NewTile() const = 0;
  // After every change of the focus.
  virtual void FocusChanged() {}
  virtual void DecideTile() = 0;
  // The exit button (cancel = false) or a cancel.
  virtual void Leave(bool cancel) = 0;

  // Closes the old page's tiles and registers the new page's.
  void BuildPage();
  bool TilesReady() const;
  // Focus, moves, decide, cancel and hover of the grid state.
  void RunGrid();
  void SetItemsVisible(int32_t visible);
  void DrawPageIndicator() const;
  void Focus(int32_t button, int32_t tile);

 private:
  void Move(uint16_t repeat);
  bool Decide();
  bool Cancel();
  void Hover();
};
