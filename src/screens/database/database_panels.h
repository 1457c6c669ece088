// The pieces around the database terminal that make it look like a live
// machine, and its three script-driven indicators: the decorated frame, the
// noise column at the left edge, the access-level panel, the centre panel,
// the verification box and its stamp. All live in layer 9 and take their
// cells from "Database.ani".
#pragma once

#include <cstdint>
#include <vector>

#include "adventure/gfx/screen_object.h"
#include "platform/shell/util.h"

class LineTrace;
class SoundBuffer;

constexpr const char* DATABASE_ANI = "Database.ani";

// One piece of the frame: animation, frame, position and group of the table
// below. It flickers in through noise after 2 x group frames and, once at
// rest, copies a capture of what it drew (the capture keeps what lay under
// it on that frame).
struct DatabaseDecorationSpec {
  int32_t animation, frame, x, y, group;
};
constexpr int32_t DATABASE_DECORATION_COUNT = 49;
extern const DatabaseDecorationSpec kDatabaseDecorations[DATABASE_DECORATION_COUNT];

// The words of the terminal's parts, by part (each reads only its own).
enum DatabaseParamWord : int32_t {
  DATABASE_PARAM_X = SCREEN_PARAM_X,
  DATABASE_PARAM_Y = SCREEN_PARAM_Y,
  DECORATION_PARAM_ANIMATION = 8,
  DATABASE_PARAM_FRAME = 9,  // decorations and noise strips
  DECORATION_PARAM_GROUP = 10,
  SIDE_PANEL_PARAM_LEVEL = SCREEN_PARAM_ID,
  STAMP_PARAM_KIND = SCREEN_PARAM_ID,
};

class DatabaseDecoration : public ScreenObject {
 public:
  // Words 2, 3 the position, 8 animation, 9 frame, 10 group.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t frame = 0;
  int32_t group = 0;
  int32_t delay = 0;
  int32_t level = 0;
  int32_t rest_flicker = 0;
  int32_t captured = 0;
  Rect rect = {0, 0, 0, 0};  // the cell on the screen
};

class DatabaseNoiseStrip : public ScreenObject {
 public:
  // Words 2, 3 the position, 9 the frame of animation 12.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t frame = 0;
  int32_t level = 0;
};

// The column of strips rising at the left edge while it has budget.
class DatabaseNoiseColumn : public ScreenObject {
 public:
  static constexpr int32_t kBudgetMax = 64;
  static constexpr int32_t kGlitchFrame = 37;

  void Create(const ScreenObjectParams* params) override;
  void Update() override;
  void Close() override;
  void AddBudget(int32_t n) { budget += n; }

  int32_t budget = 0;
  std::vector<DatabaseNoiseStrip*> strips;
  int32_t cell = 0;
  int32_t glitch_countdown = 0;
  int32_t glitch_left = 0;
};

// The access-level panel: the highest page index (0..3) a reader may open.
class DatabaseSidePanel : public ScreenObject {
 public:
  // Word 1 the access level.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  int32_t access_level = 0;
  int32_t level = 0;
};

class DatabaseCenterPanel : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
  // A new cell slides in; one the set does not hold is ignored.
  void SetCell(int32_t n);
  bool Sliding() const { return slide_step > 0; }

  int32_t cell = 0;
  int32_t level = 0;
  int32_t burst_countdown = 0;
  int32_t slide_step = 0, remainder = 0;
  SoundBuffer* sounds[2] = {};  // "Database02.wav", "Database03.wav"
};

// The verification box: its outline is traced, six marks are typed after a
// result command, and a stamp tells the result.
class DatabaseSideWindow : public ScreenObject {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void ShowResultA();
  void ShowResultB();
  // Closes the traces that are still open and kills the box.
  void Dismiss();

  LineTrace* traces[4] = {};
  int32_t marks = 0;
  int32_t cursor_level = 0, cursor_step = 16;
  int32_t result = 0;

 private:
  void CloseTraces();
};

class DatabaseStamp : public ScreenObject {
 public:
  // Word 1 the kind (0, 1 or 2): frame of animation 11.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t kind = 0;
  int32_t progress = 0;
  int32_t level = 0;
  SoundBuffer* sound = nullptr;
};

// The main file system's sound through the sound cache, or null.
SoundBuffer* GetDatabaseSound(const char* name);
void ReleaseDatabaseSound(SoundBuffer** sound);
