// The ranking: the ten best wave results in "Save\Ranking.dat", shown as
// ten rows; a new result (parameter word 8, 0 = only look) takes its place
// with the rows moving aside, or drops out of view below the list.
#pragma once

#include <cstddef>
#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "adventure/scene/menu_widget.h"

class LineTrace;
class SoundBuffer;

// One entry of the list and of the file: seven little-endian s32.
struct RankingRecord {
  int32_t score;  // 0 or less: empty
  int32_t year;   // full, e.g. 2004
  int32_t month, day, hour, minute, second;
};
static_assert(sizeof(RankingRecord) == 28);

enum : int32_t { RANKING_ENTRIES = 10 };
enum : size_t { RANKING_FILE_SIZE = RANKING_ENTRIES * sizeof(RankingRecord) };

// The file's layout. Decoding zeroes all ten records, then reads the whole
// records the bytes cover (a short file leaves the rest empty).
void Ranking_Encode(const RankingRecord records[RANKING_ENTRIES], uint8_t out[RANKING_FILE_SIZE]);
void Ranking_Decode(const uint8_t* bytes, size_t size, RankingRecord records[RANKING_ENTRIES]);
// Where a new score goes: before the first record with a lower score (equal
// scores go below), 10 when it does not enter the list.
int32_t Ranking_Place(const RankingRecord records[RANKING_ENTRIES], int32_t score);
// The list with the record entered at the place (the last record drops
// out). False, the list unchanged, for a place of 10 or a score of 0 or
// less, which enter nothing.
bool Ranking_Insert(RankingRecord records[RANKING_ENTRIES], int32_t place,
                    const RankingRecord& record);
// "yy/mm/dd hh:mm:ss", or the empty row's "--/--/--/ --:--:--".
void Ranking_DateLine(const RankingRecord& record, char out[20]);
// False (ten empties) when the file cannot be read.
bool LoadRankingFile(RankingRecord records[RANKING_ENTRIES]);
// Through a temporary file; false (told as saves are, the old file kept)
// when it cannot be written.
bool SaveRankingFile(const RankingRecord records[RANKING_ENTRIES]);

enum RankingParamWord : int32_t {
  RANKING_PARAM_SCORE = 8,  // 0: only look
  RANKING_ROW_PARAM_Y = SCREEN_PARAM_Y,
  RANKING_ROW_PARAM_STATE = 9,  // the state it starts in
  RANKING_ROW_PARAM_RECORD = 22,
};

class RankingTitle : public MenuWidget {
 public:
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;
};

class RankingRow : public MenuWidget {
 public:
  enum : int32_t {
    ROW_APPEAR = 0,
    ROW_REST_FLASH = 1,
    ROW_LEAVE = 2,
    ROW_MOVE_DOWN = 3,
    ROW_REST = 4,
    ROW_ENTER = 5,
    ROW_MOVE_UP = 6,
    ROW_FALL = 7,
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  void Close() override;

  void StartMoveDown();
  void StartMoveUp();
  void StartHop();
  void StartDrop();

  Surface* score_picture = nullptr;  // null for an empty entry
  SoundBuffer* sound = nullptr;
  int32_t base_y = 0;
  int32_t fall_speed = 0;
  int32_t progress = 0;
  LineTrace* trace = nullptr;
  char text[20] = {};

 private:
  void Settle(int32_t from_state);
  void Ease();
};

class RankingScreen : public ScreenObject {
 public:
  // Reads the file and works out the new result's place.
  void Create(const ScreenObjectParams* params) override;
  // Writes the list back when the new result entered it.
  void Destroy() override;
  void Update() override;
  void Close() override;

  RankingTitle* title = nullptr;
  RankingRow* rows[RANKING_ENTRIES + 1] = {};
  int32_t rows_created = 0;
  int32_t place = RANKING_ENTRIES;
  RankingRecord records[RANKING_ENTRIES] = {};
  RankingRecord new_record = {};
};

// A new, unregistered object for AddScreenObject; null when it cannot be
// made, and the caller then neither registers it nor waits for it.
RankingScreen* NewRankingScreen();
