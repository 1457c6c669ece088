/*
 * Keeps the ten best results in a small binary file and plays the animated list that shows them.
 * The screen loads the list and fixes the new result's place on creation, then steps through
 * numbered states that add rows, move them aside and bring the new one in. A row turns its record
 * into a text and a picture once, then runs its own motion, which the screen starts by calls and,
 * for the new row, awaits by watching its state. The list in memory stays as loaded until Destroy
 * inserts the result and writes the file.
 */
#include "screens/menus/ranking_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/text/cell_font.h"
#include "adventure/text/line_trace.h"
#include "battle/data_file.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/app.h"
#include "platform/shell/decimal_digits.h"
#include "platform/shell/input.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "screens/menus/ranking_layout.h"

namespace {

const char kRankingPath[] = "Save\\Ranking.dat";
const char kRankingAni[] = "Ranking.ani";
const char kRankingSound[] = "Ranking.wav";

constexpr int32_t kRowX = 270;
constexpr int32_t kRowPitch = 44;
constexpr int32_t kFirstRowY = 42;
constexpr int32_t kBelowListY = 438;
// A step that starts at 8 and shrinks by 1 each update covers 8+7+6+5+4+3+2+1 = 36, so an eased
// motion lands exactly on its total after eight updates. Starting step and total must change
// together.
constexpr int32_t kEaseTotal = 36;

// The row's outline, relative to the row.
constexpr int32_t kRowOutline[] = {
    369, 4, 322, 4, 318, 0, 292, 0,   289, 3,   289, 5,   5,  5,   0,  10,  0,  14, 6,
    20,  3, 23,  3, 35,  9, 41,  286, 41,  290, 37,  320, 37, 324, 41, 369, 41, -1, -1,
};

bool SkipInput() {
  return (MouseButtonState & (MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED | MOUSE_MIDDLE_PRESSED)) ||
         (GamePad.pressed & (PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3));
}

AniSet* GetRankingAni() {
  return gAniCache ? gAniCache->Get(gMainFileSystem, kRankingAni, 1) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// The list and its file

void Ranking_Encode(const RankingRecord records[RANKING_ENTRIES], uint8_t out[RANKING_FILE_SIZE]) {
  std::vector<uint8_t> bytes;
  RecordWriter writer(&bytes);
  FieldWriter io{writer};
  for (int32_t i = 0; i < RANKING_ENTRIES; ++i) WalkRankingRecord(io, records[i]);
  // Ten records of seven 4-byte fields make 280 bytes; the bound keeps the copy inside out if the
  // layout grows.
  std::memcpy(out, bytes.data(), std::min(bytes.size(), size_t{RANKING_FILE_SIZE}));
}

void Ranking_Decode(const uint8_t* bytes, size_t size, RankingRecord records[RANKING_ENTRIES]) {
  std::fill(records, records + RANKING_ENTRIES, RankingRecord{});
  if (!bytes) return;
  // Bytes past the tenth record are ignored, and the loop stops before a partial one: 100 bytes
  // give three records of 28, and the last 16 are dropped.
  RecordReader reader(bytes, std::min(size, size_t{RANKING_FILE_SIZE}));
  FieldReader io{reader};
  for (int32_t i = 0; i < RANKING_ENTRIES && reader.remaining() >= sizeof(RankingRecord); ++i) {
    WalkRankingRecord(io, records[i]);
  }
}

// Relies on the list being sorted from high to low. With 500, 300, 300, 100 a new 300 passes both
// equal scores and gets place 3. A score of 0 is not above an empty entry's 0, so it finds no
// place there.
int32_t Ranking_Place(const RankingRecord records[RANKING_ENTRIES], int32_t score) {
  for (int32_t i = 0; i < RANKING_ENTRIES; ++i) {
    if (records[i].score < score) return i;
  }
  return RANKING_ENTRIES;
}

bool Ranking_Insert(RankingRecord records[RANKING_ENTRIES], int32_t place,
                    const RankingRecord& record) {
  // A damaged file with negative scores gives a score of 0 a place; only a
  // real result enters the list.
  if (place < 0 || place >= RANKING_ENTRIES || record.score <= 0) return false;
  // Copies from the end backwards because source and target overlap; place 9 moves nothing and
  // only overwrites the last entry. The record must not lie inside the list, as the shift could
  // change it first.
  std::copy_backward(records + place, records + RANKING_ENTRIES - 1, records + RANKING_ENTRIES);
  records[place] = record;
  return true;
}

// A result takes 17 characters and an empty entry 18, so 20 bytes hold either with its terminator.
// The year 2004 becomes 04, and a damaged -5 becomes 95.
void Ranking_DateLine(const RankingRecord& r, char out[20]) {
  if (r.score <= 0) {
    std::snprintf(out, 20, "--/--/--/ --:--:--");
    return;
  }
  // Each field is kept to two digits so that a damaged file cannot
  // overrun the row's text.
  auto two = [](int32_t v) { return ((v % 100) + 100) % 100; };
  std::snprintf(out, 20, "%02d/%02d/%02d %02d:%02d:%02d", two(r.year), two(r.month), two(r.day),
                two(r.hour), two(r.minute), two(r.second));
}

bool LoadRankingFile(RankingRecord records[RANKING_ENTRIES]) {
  std::vector<uint8_t> bytes;
  const bool ok = host::ReadWholeFile(kRankingPath, &bytes);
  Ranking_Decode(ok ? bytes.data() : nullptr, bytes.size(), records);
  return ok;
}

bool SaveRankingFile(const RankingRecord records[RANKING_ENTRIES]) {
  uint8_t bytes[RANKING_FILE_SIZE];
  Ranking_Encode(records, bytes);
  return SaveDataFile(kRankingPath, std::vector<uint8_t>(bytes, bytes + sizeof bytes)) != 0;
}

// ---------------------------------------------------------------------------
// RankingTitle

void RankingTitle::Create(const ScreenObjectParams*) {
  ani = GetRankingAni();
  // Draw turns 36 into a picture 32 pixels low at level 0; at counter 0 it stands at the top with
  // level 256.
  counter = 36;
  step = 8;
  total = kEaseTotal;
  state = STATE_SLIDE_IN;
}

void RankingTitle::Destroy() {
  ReleaseAniSet();
}

void RankingTitle::Update() {
  if (state == STATE_SLIDE_IN) {
    counter -= step;
    step -= 1;
    if (step <= 0) state = STATE_REST;
  } else if (state == STATE_SLIDE_OUT) {
    counter += step;
    step -= 1;
    if (step <= 0) Kill();
  }
}

void RankingTitle::Draw() {
  if (!ani || !gBackBuffer) return;
  int32_t top = 0, level = 256;
  if (state == STATE_SLIDE_IN) {
    top = counter * 32 / total;
    level = 256 - counter * 256 / total;
  } else if (state == STATE_SLIDE_OUT) {
    top = -counter * 32 / total;
    level = 256 - counter * 256 / total;
  }
  ani->Draw(gBackBuffer, 0, top, 0, 0, BLEND_ADD, level);
}

void RankingTitle::Close() {
  state = STATE_SLIDE_OUT;
  step = 8;
  total = kEaseTotal;
}

// ---------------------------------------------------------------------------
// RankingRow

void RankingRow::Create(const ScreenObjectParams* params) {
  y = params ? params->Word(RANKING_ROW_PARAM_Y) : 0;
  resource = gCurrentScreens.ranking_screen;
  step = 8;
  total = kEaseTotal;
  x = kRowX;
  state = params ? params->Word(RANKING_ROW_PARAM_STATE) : ROW_APPEAR;
  // An appearing row counts down to 0, while an entering one counts up and so has to start at 0.
  progress = state == ROW_APPEAR ? kEaseTotal : 0;
  trace = nullptr;
  ani = GetRankingAni();
  sound = gSoundCache ? gSoundCache->Get(gMainFileSystem, kRankingSound) : nullptr;
  const RankingRecord* record =
      params ? params->Pointer<const RankingRecord>(RANKING_ROW_PARAM_RECORD) : nullptr;
  // The record goes into the text and picture here and its pointer is not kept, so later changes
  // to the list do not reach the row.
  const RankingRecord shown = record ? *record : RankingRecord{};
  Ranking_DateLine(shown, text);
  if (shown.score <= 0) return;
  score_picture = new Surface();
  score_picture->Create(64, 25, 0);
  int32_t digits[DECIMAL_DIGITS_MAX];
  const int32_t n = SplitDecimalDigits(shown.score, digits);
  // Least significant digit first, 16 px further left each; a fifth digit
  // lies outside the picture.
  for (int32_t i = 0; i < n && ani; ++i) {
    ani->Draw(score_picture, 56 - 16 * i, 13, 1, digits[i], BLEND_COPY, 256);
  }
}

void RankingRow::Destroy() {
  // The trace reads this row's position as long as it draws.
  if (trace) trace->Kill();
  trace = nullptr;
  ReleaseAniSet();
  delete score_picture;
  score_picture = nullptr;
  if (sound && gSoundCache) gSoundCache->Release(sound);
  sound = nullptr;
}

void RankingRow::Ease() {
  progress += step;
  step -= 1;
}

// Ends a slide at the resting place by starting the outline trace, tied to this row, and the
// flash. From here progress is no longer a distance of 0 to 36 but a level that falls from 512 to
// 256.
void RankingRow::Settle(int32_t from_state) {
  ScreenObjectParams p{};
  p.words[LINE_TRACE_PARAM_STEPS] = from_state == ROW_APPEAR ? 16 : 32;
  p.words[LINE_TRACE_PARAM_TAIL] = 8;
  p.words[LINE_TRACE_PARAM_RED] = from_state == ROW_APPEAR ? 16 : 8;
  p.words[LINE_TRACE_PARAM_GREEN] = 128;
  p.words[LINE_TRACE_PARAM_BLUE] = 84;
  p.SetPointer(LINE_TRACE_PARAM_POINTS, kRowOutline);
  p.SetPointer(LINE_TRACE_PARAM_OWNER, this);
  trace = static_cast<LineTrace*>(AddScreenObject(NewLineTrace(), &p));
  state = ROW_REST_FLASH;
  progress = 512;
  if (sound) sound->Play();
}

void RankingRow::Update() {
  switch (state) {
    case ROW_APPEAR:
      progress -= step;
      step -= 1;
      if (step <= 0) Settle(ROW_APPEAR);
      break;
    case ROW_REST_FLASH:
      // Reaches 256 after eight updates and stays there. The state does not move on by itself, so
      // the screen can take it as the sign that the new row has arrived.
      if (progress > 256) progress -= 32;
      break;
    case ROW_LEAVE:
      Ease();
      if (step <= 0) Kill();
      break;
    case ROW_MOVE_DOWN:
    case ROW_MOVE_UP:
      Ease();
      // Worked out from base_y each time, so rounding does not add up: progress 8 gives 8 * 44 /
      // 36 = 9 pixels, and 36 gives exactly 44.
      y = base_y + (state == ROW_MOVE_DOWN ? 1 : -1) * progress * kRowPitch / total;
      if (step <= 0) state = ROW_REST;
      break;
    case ROW_ENTER:
      Ease();
      if (step <= 0) Settle(ROW_ENTER);
      break;
    case ROW_FALL:
      // A hop from speed -4 rises 10 pixels, is back at its start after nine updates and passes 44
      // on the fifteenth; a drop from 4 passes it on the seventh. Either is then set exactly one
      // row below base_y.
      y += fall_speed;
      fall_speed += 1;
      if (y > base_y + kRowPitch) {
        y = base_y + kRowPitch;
        state = ROW_REST;
      }
      break;
    default:
      break;
  }
}

void RankingRow::Draw() {
  if (!gBackBuffer) return;
  const int32_t d = progress, t = total > 0 ? total : kEaseTotal;
  int32_t off = 0, tick1_mode = BLEND_COPY, tick1_level = 256, tick2_level = 256,
          picture_level = 256, text_mode = BLEND_COPY, text_level = 256;
  if (state == ROW_APPEAR || state == ROW_LEAVE) {
    // Appearing runs d from 36 to 0 and leaving from 0 to 36, so one formula serves both: at 36
    // the row is 64 pixels to the left at level 0.
    const int32_t l = 256 - d * 256 / t;
    off = -d * 64 / t;
    tick1_mode = text_mode = BLEND_ALPHA;
    tick1_level = tick2_level = picture_level = text_level = l;
  } else if (state == ROW_REST_FLASH) {
    tick1_mode = BLEND_NOISE;
    tick1_level = d - 256;
    tick2_level = d;
  } else if (state == ROW_ENTER) {
    // At d 0 the row stands at 270 + 370 = 640, just past the right edge; at 36 the offset is 0.
    off = 370 - d * 370 / t;
  }
  // When the list moves up, the first row goes to 42 - 44 = -2, so everything above 40 is cut off.
  // The full area is set again at the end for whatever draws next.
  gBackBuffer->SetClipRect(0, 40, 640, 480);
  const int32_t px = x + off;
  if (ani) {
    ani->Draw(gBackBuffer, px, y, 0, 1, tick1_mode, tick1_level);
    ani->Draw(gBackBuffer, px, y, 0, 2, BLEND_ADD, tick2_level);
  }
  if (score_picture) score_picture->Blit(gBackBuffer, px + 171, y + 11, BLEND_ADD, picture_level);
  if (gCellFont8)
    gCellFont8->DrawString(gBackBuffer, text, px + 250, y + 29, text_mode, text_level);
  gBackBuffer->SetClipRect(0, 0, 640, 480);
}

void RankingRow::Close() {
  state = ROW_LEAVE;
  step = 8;
  total = kEaseTotal;
  // progress may still hold a flash level of 256 or more, which the leaving formula would take for
  // a distance.
  progress = 0;
  if (trace) trace->Kill();
  trace = nullptr;
}

void RankingRow::StartMoveDown() {
  base_y = y;
  step = 8;
  total = kEaseTotal;
  progress = 0;
  state = ROW_MOVE_DOWN;
}

void RankingRow::StartMoveUp() {
  StartMoveDown();
  state = ROW_MOVE_UP;
}

// Meant for a list that has moved up: the jump ends 44 pixels lower, where the rows stood at
// first.
void RankingRow::StartHop() {
  base_y = y;
  fall_speed = -4;
  state = ROW_FALL;
}

void RankingRow::StartDrop() {
  base_y = y;
  fall_speed = 4;
  state = ROW_FALL;
}

// ---------------------------------------------------------------------------
// RankingScreen

namespace {

RankingRow* AddRow(int32_t y, int32_t initial_state, const RankingRecord* record) {
  ScreenObjectParams p{};
  p.words[RANKING_ROW_PARAM_Y] = y;
  p.words[RANKING_ROW_PARAM_STATE] = initial_state;
  p.SetPointer(RANKING_ROW_PARAM_RECORD, record);
  return static_cast<RankingRow*>(AddScreenObject(new RankingRow(), &p));
}

}  // namespace

RankingScreen* NewRankingScreen() {
  return new RankingScreen();
}

void RankingScreen::Create(const ScreenObjectParams* params) {
  gCurrentScreens.ranking_screen = this;
  rows_created = 0;
  std::fill(std::begin(rows), std::end(rows), nullptr);
  title = static_cast<RankingTitle*>(AddScreenObject(new RankingTitle(), nullptr));
  LoadRankingFile(records);
  int32_t now[6];
  ReadSaveClock(now);
  new_record = RankingRecord{params ? params->Word(RANKING_PARAM_SCORE) : 0,
                             now[0],
                             now[1],
                             now[2],
                             now[3],
                             now[4],
                             now[5]};
  // The row movements and Destroy both use this place, so records must stay unchanged until
  // Destroy inserts the result.
  place = Ranking_Place(records, new_record.score);
  state = 0;
  counter = 0;
}

void RankingScreen::Destroy() {
  if (gCurrentScreens.ranking_screen == this) gCurrentScreens.ranking_screen = nullptr;
  // Only a list that changed is written: an unchanged one would replace a
  // file that merely failed to read with ten empty entries.
  if (Ranking_Insert(records, place, new_record)) SaveRankingFile(records);
}

void RankingScreen::Update() {
  ++counter;
  switch (state) {
    case 0:
      if (counter < 2) break;
      counter = 0;
      rows[rows_created] = AddRow(kRowPitch * rows_created + kFirstRowY, RankingRow::ROW_APPEAR,
                                  &records[rows_created]);
      if (++rows_created == RANKING_ENTRIES) state = 1;
      break;
    case 1:
      // The last row needs eight updates to slide in and eight to flash, so the list is at rest by
      // now.
      if (counter < 24) break;
      counter = 0;
      if (new_record.score <= 0) {
        state = 6;
        break;
      }
      // Place 3 moves rows 3 to 9 down and frees y 44 * 3 + 42 = 174; the tenth goes from 438 to
      // 482, below the visible 480. Place 10 moves all rows up and frees 438.
      for (int32_t i = place == RANKING_ENTRIES ? 0 : place; i < RANKING_ENTRIES; ++i) {
        if (!rows[i]) continue;
        if (place == RANKING_ENTRIES) {
          rows[i]->StartMoveUp();
        } else {
          rows[i]->StartMoveDown();
        }
      }
      state = 2;
      break;
    case 2:
      if (counter < 12) break;
      rows[RANKING_ENTRIES] =
          AddRow(place == RANKING_ENTRIES ? kBelowListY : kRowPitch * place + kFirstRowY,
                 RankingRow::ROW_ENTER, &new_record);
      counter = 0;
      state = place == RANKING_ENTRIES ? 3 : 5;
      break;
    case 3:
      if (counter < 32) break;
      for (int32_t i = 0; i < RANKING_ENTRIES; ++i) {
        if (rows[i]) rows[i]->StartHop();
      }
      counter = 0;
      state = 4;
      break;
    case 4:
      // The hop takes 15 updates and the drop 7, so a drop started 8 later lands together with the
      // rows.
      if (counter < 8) break;
      if (rows[RANKING_ENTRIES]) rows[RANKING_ENTRIES]->StartDrop();
      state = 5;
      break;
    case 5: {
      const RankingRow* r = rows[RANKING_ENTRIES];
      // A drop ends in ROW_REST and an entry in ROW_REST_FLASH, so the awaited state depends on
      // the place. A missing row counts as done, or the wait would not end.
      const int32_t wanted =
          place == RANKING_ENTRIES ? RankingRow::ROW_REST : RankingRow::ROW_REST_FLASH;
      if (!r || r->state == wanted) state = 6;
      break;
    }
    case 6:
      if (!SkipInput()) break;
      Close();
      counter = 0;
      state = 7;
      break;
    case 7:
      // The title and rows need eight updates to leave; the screen outlasts them, and its Destroy
      // then saves the list.
      if (counter >= 16) Kill();
      break;
    default:
      break;
  }
}

void RankingScreen::Close() {
  if (title) title->Close();
  for (RankingRow* r : rows) {
    if (r) r->Close();
  }
}
