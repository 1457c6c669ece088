// The diagnosis screen: a portrait zooms in, ten answer cards appear and
// line up as a list, then a framed table of statistics, a total and a rank
// mark; a second confirm ends it with the logout transition. It sets the run
// wait itself when done.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class SoundBuffer;
class Surface;

constexpr int32_t DIAGNOSIS_ANSWERS = 7;
constexpr int32_t DIAGNOSIS_VALUES = 9;
constexpr int32_t DIAGNOSIS_CARDS = 10;
constexpr int32_t DIAGNOSIS_ROWS = 11;  // ten statistics and the total
constexpr int32_t DIAGNOSIS_NOTE_SIZE = 260;

// What the screen shows; zero until something fills it.
struct DiagnosisStats {
  int32_t answers[DIAGNOSIS_ANSWERS];
  int32_t values[DIAGNOSIS_VALUES];  // 0-7 in rows 1-8, 8 in row 0
  int32_t total;
  char note[DIAGNOSIS_NOTE_SIZE];  // row 9
  int8_t rank;                     // the mark shows cell 5 - rank
};
extern DiagnosisStats gDiagnosisStats;

// The ten answer cells: 0, 1, 2 + answers[0], ..., 52 + answers[6], 68.
void DiagnosisAnswerCells(const DiagnosisStats& stats, int32_t cells[DIAGNOSIS_CARDS]);

// The words of the parts, by part (each reads only its own).
enum DiagnosisParamWord : int32_t {
  DIAGNOSIS_PARAM_INDEX = SCREEN_PARAM_ID,  // answer cards and labels
  DIAGNOSIS_PARAM_HALF = SCREEN_PARAM_ID,   // frame: 0 upper, 1 lower
  DIAGNOSIS_PARAM_ROW = SCREEN_PARAM_ID,    // headings and values
  DIAGNOSIS_PARAM_Y = SCREEN_PARAM_Y,
  DIAGNOSIS_PARAM_CELL = 4,    // cards, labels and the rank mark
  DIAGNOSIS_PARAM_NUMBER = 4,  // values
  DIAGNOSIS_PARAM_NOTE = SCREEN_PARAM_TEXT,
};

// The parts share a progress that eases by a falling step.
class DiagnosisPart : public ScreenObject {
 public:
  int32_t progress = 0;
  int32_t total = 36;
  int32_t level = 256;
  int32_t settled = 0;
  SoundBuffer* sound = nullptr;

 protected:
  void ReleaseSound();
  // progress -= step, step -= 1: true once the step has run out.
  bool EaseDown();
};

class DiagnosisPortrait : public DiagnosisPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override { SetCloseState(); }
  int32_t start_y = 0;
  int32_t travel = 0;
};

// Word 1 the index, word 4 the cell.
class DiagnosisAnswerCard : public DiagnosisPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
};

// Word 1 the index, word 4 the cell.
class DiagnosisAnswerLabel : public DiagnosisPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
};

// Word 1 the half (0 upper, 1 lower).
class DiagnosisFrame : public DiagnosisPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
};

// Word 1 the row, word 3 the y.
class DiagnosisHeading : public DiagnosisPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
};

// Word 1 the row, word 3 the y, word 4 the number; row 9 shows the text of
// word 17.
class DiagnosisValue : public DiagnosisPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  Surface* picture = nullptr;
};

class DiagnosisTotalBar : public DiagnosisPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
};

// Word 4 the cell.
class DiagnosisRankMark : public DiagnosisPart {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
};

class DiagnosisScreen : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Update() override;

  int32_t cells[DIAGNOSIS_CARDS] = {};
  DiagnosisAnswerCard* card = nullptr;
  DiagnosisAnswerLabel* labels[DIAGNOSIS_CARDS] = {};
  DiagnosisHeading* headings[DIAGNOSIS_ROWS] = {};
  DiagnosisValue* values[DIAGNOSIS_ROWS] = {};
  DiagnosisTotalBar* total_bar = nullptr;
  DiagnosisRankMark* rank_mark = nullptr;
  DiagnosisFrame* frames[2] = {};
  DiagnosisPortrait* portrait = nullptr;

 private:
  void AddRow(int32_t row, int32_t y);
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
DiagnosisScreen* NewDiagnosisScreen();
