// The chapter title (word 1 the chapter); it holds the chapter-screen slot.
// Over a capture of the scene a band of hexagon tiles flickers in, the
// chapter's letters are outlined and burst in one after another, a caption
// slides in above them and two white lines close in on the centre line.
//
// The chapter's "<stem>.ani" (from the chapter archive) holds animation 0:
// tick 0 the caption cell, ticks 1..N the letters in reading order. A
// missing set, or one without letters, shows no letters (and no caption
// without tick 0); a missing "Hex2.ani" shows no tiles; the screen still runs
// its 128 frames, so the script's wait always ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"
#include "platform/shell/util.h"

class LineTrace;
class ChapterTitleLetter;
class ChapterTitleLines;
class ChapterTitleCaption;
class HexTile;

constexpr int32_t CHAPTER_TITLE_LETTERS_MAX = 16;

// Also the word of the chapter end.
enum ChapterScreenParamWord : int32_t {
  CHAPTER_PARAM_CHAPTER = SCREEN_PARAM_ID,
  // The parts of the title.
  CHAPTER_PART_PARAM_X = SCREEN_PARAM_X,
  CHAPTER_PART_PARAM_Y = SCREEN_PARAM_Y,
  CHAPTER_LETTER_PARAM_INDEX = SCREEN_PARAM_ID,
  CHAPTER_CAPTION_PARAM_LAST_LETTER = SCREEN_PARAM_ID,
  CHAPTER_PART_PARAM_SET = SCREEN_PARAM_TEXT,
};

class ChapterTitleScreen : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  // True when the last letter rests (or there is none).
  bool LastLetterRests() const;

  int32_t chapter = -1;
  ChapterTitleLetter* letters[CHAPTER_TITLE_LETTERS_MAX] = {};
  ChapterTitleLines* lines = nullptr;
  ChapterTitleCaption* caption = nullptr;
  std::vector<HexTile*> tiles;
  int32_t letter_count = 0;
  Surface* capture = nullptr;

 private:
  void CloseAll();
};

class ChapterTitleLetter : public ScreenObject {
 public:
  static constexpr int32_t kTotal = 136;
  // Word 1 the letter index i (it shows tick i + 1), 2 and 3 the position,
  // 17 the name of the chapter's set in the chapter archive.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t delay = 0;
  Rect rect = {0, 0, 0, 0};
  LineTrace* trace = nullptr;
  int32_t progress = 0, total = kTotal;
  int32_t level = 0;
};

class HexTile : public ScreenObject {
 public:
  // Words 2 and 3 the position.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override { closing = 1; }

  int32_t delay = 0;
  int32_t closing = 0;
  int32_t closing_delay = 0;
  int32_t level = 0;
  int32_t wait = 0;
};

class ChapterTitleLines : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t progress = 0;
};

class ChapterTitleCaption : public ScreenObject {
 public:
  // Word 1 the index of the last letter (the delay is twice it), 17 the
  // name of the chapter's set.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t home_x = 0;
  int32_t delay = 0;
  int32_t progress = 0;
  int32_t level = 0;
};

// "<stem><suffix>" of the chapter's ChapterFlowInfo record into out; false
// (out empty) for a chapter outside the table.
bool ChapterFileName(int32_t chapter, const char* suffix, char* out, size_t size);

// The tile positions of the hexagon band, in the order they are made; draws
// two random numbers per column.
std::vector<Point> LayoutHexBand();

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
ChapterTitleScreen* NewChapterTitleScreen();
