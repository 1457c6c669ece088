/*
 * Draws and runs a paged list of save slots, used to load a game or to save into a slot. A menu
 * object steps through build, row entry, input, confirmation and row refresh in its Update, and
 * the subclass supplies the page, the focused row and what choosing a row does. Rows draw
 * themselves from the slot summaries, while the detail popup reads the full record and thumbnail
 * of one slot. The yes/no answer comes back through a global once the box has left its screen
 * slot. A confirmed load does not restore anything here: it sets the flow state and chosen slot,
 * starts the fades and closes the menu.
 */
#include "screens/menus/save_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/music.h"
#include "adventure/run/save_game.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/cell_font.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/line_trace.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "screens/database/detail_window.h"
#include "screens/widgets/confirmation_dialog.h"
#include "screens/widgets/menu_title_banner.h"

namespace {

constexpr const char* kSaveMenuAni = "SaveMenu.ani";
constexpr const char* kDetailAni = "Detail.ani";

// "【ダイブポイント】", "【セーブポイント】", "【"
constexpr const char* kDiveTitle =
    "\x81\x79\x83\x5f\x83\x43\x83\x75\x83\x7c\x83\x43\x83\x93\x83\x67\x81\x7a";
constexpr const char* kSaveTitle =
    "\x81\x79\x83\x5a\x81\x5b\x83\x75\x83\x7c\x83\x43\x83\x93\x83\x67\x81\x7a";
constexpr const char* kOpenBracket = "\x81\x79";
// "ロードしますか？", "セーブしますか？"
constexpr const char* kAskLoad = "\x83\x8d\x81\x5b\x83\x68\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
constexpr const char* kAskSave = "\x83\x5a\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
// "クリアした回数", "%8d 回"
constexpr const char* kClearCount = "\x83\x4e\x83\x8a\x83\x41\x82\xb5\x82\xbd\x89\xf1\x90\x94";
constexpr const char* kTimesFormat = "%8d \x89\xf1";

// Colours of the chapter titles by the chapter's colour kind.
constexpr uint8_t kChapterColours[8][3] = {{48, 200, 160},  {200, 200, 32},  {240, 204, 0},
                                           {128, 200, 240}, {240, 124, 104}, {40, 240, 128},
                                           {200, 152, 240}, {16, 240, 240}};

// The chapter of a summary or record, null when it names no chapter: the
// number comes from a save file, and a slot without a known chapter counts
// as empty (it shows "NO DATA" and cannot be loaded).
const ChapterFlowInfo* ChapterOf(int32_t chapter) {
  if (chapter < 0 || chapter >= CHAPTER_FLOW_COUNT) return nullptr;
  return &gChapterFlowInfo[chapter];
}

// The texts are fixed 32-byte fields that need not end in a zero.
int32_t FieldLength(const char* field) {
  return static_cast<int32_t>(strnlen(field, 32));
}
// Copies at most 32 bytes into a string, so its c_str() ends in a zero even when the field is
// filled to the last byte.
std::string FieldText(const char* field) {
  return std::string(field, static_cast<size_t>(FieldLength(field)));
}

// Draws nothing when the numbered font is not available, so callers need no check of their own.
void DrawGlyphs(int32_t font, Surface* target, const char* text, int32_t x, int32_t y,
                uint16_t colour) {
  if (GlyphFont* f = GlyphFontByNumber(font)) {
    f->DrawText(target, text, x, y, colour, PackScreenColor(8, 8, 8), 8);
  }
}

}  // namespace

// Packs the three positions a sliding item moves through into a parameter block. The index becomes
// the widget's id, which Choose and MoveFocus later compare with row and button numbers.
ScreenObjectParams MenuItemWords(int32_t index, int32_t sx, int32_t sy, int32_t tx, int32_t ty,
                                 int32_t ex, int32_t ey, int32_t animation, int32_t frame,
                                 const char* ani) {
  MenuWidgetParams m;
  m.id = index;
  m.start_x = sx;
  m.start_y = sy;
  m.target_x = tx;
  m.target_y = ty;
  m.exit_x = ex;
  m.exit_y = ey;
  m.animation = animation;
  m.tick = frame;
  m.ani_name = ani;
  return m.Block();
}

// Returns a reference into the settings, so an assignment through it changes the stored choice
// directly.
int32_t& SaveMenuLastPage() {
  return gSystemData.menu_choices[0];
}
int32_t& SaveMenuLastRow() {
  return gSystemData.menu_choices[1];
}

// --- rows -----------------------------------------------------------------

void SaveSlotButton::Compose(const ScreenObjectParams* params) {
  // The clamp keeps the index inside gSaveSummaries whatever the parameter word holds.
  slot = std::clamp(params->Word(SLOT_ROW_PARAM_SLOT), 0, USER_SLOTS - 1);
  const SaveSummary& r = gSaveSummaries[slot];
  const ChapterFlowInfo* chapter = ChapterOf(r.chapter);
  // Set even when there is no surface to draw on, because ChooseRow relies on it to refuse loading
  // an empty slot.
  has_data = chapter ? 1 : 0;
  if (surface) DrawSaveSlotRow(r, chapter);
  if (params->Word(SLOT_ROW_PARAM_FOCUSED)) FocusOn();
}

void SaveSlotButton::DrawSaveSlotRow(const SaveSummary& r, const ChapterFlowInfo* chapter) {
  char label[8];
  const int32_t number = slot + 1;
  // Numbers are shown from 1: slot 4 reads "05" and slot 99 reads "100". The three-digit label
  // starts 8 pixels further left, at 44 instead of 52.
  std::snprintf(label, sizeof label, number >= 100 ? "%03d" : "%02d", number);
  DrawGlyphs(1, surface, label, number >= 100 ? 44 : 52, 12, PackScreenColor(255, 255, 255));
  const uint16_t yellow = PackScreenColor(255, 255, 0);
  if (!chapter) {
    DrawGlyphs(1, surface, "NO DATA", 76, 12, PackScreenColor(255, 128, 128));
    DrawGlyphs(0, surface, "--/--/--", 476, 15, yellow);
    DrawGlyphs(0, surface, "--:--:--", 536, 15, yellow);
    return;
  }
  // The clamp keeps an unexpected colour kind from reading past the eight table entries.
  const uint8_t* c = kChapterColours[std::clamp(chapter->colour_kind, 0, 7)];
  DrawGlyphs(1, surface, FieldText(chapter->title).c_str(), 76, 12,
             PackScreenColor(c[0], c[1], c[2]));
  // One byte longer than the field and zeroed, so the copy is terminated for strcmp even when the
  // text fills the whole field.
  char title[sizeof r.text + 1] = {};
  std::memcpy(title, r.text, sizeof r.text);
  uint16_t title_colour = PackScreenColor(240, 240, 240);
  // The two full titles must be tested before the bracket alone, since both begin with that
  // bracket and would otherwise take the third colour. The prefix test compares 2 bytes because
  // the bracket is one double-byte character.
  if (std::strcmp(title, kDiveTitle) == 0) {
    title_colour = PackScreenColor(80, 160, 240);
  } else if (std::strcmp(title, kSaveTitle) == 0) {
    title_colour = PackScreenColor(240, 160, 80);
  } else if (std::strncmp(title, kOpenBracket, 2) == 0) {
    title_colour = PackScreenColor(80, 240, 80);
  }
  DrawGlyphs(0, surface, title, 168, 15, title_colour);
  char text[48];
  // The double remainder keeps the year within two digits even when it is negative: 2024 gives 24,
  // and -1 gives 99.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", ((r.year % 100) + 100) % 100, r.month, r.day);
  DrawGlyphs(0, surface, text, 476, 15, yellow);
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.hour, r.minute, r.second);
  DrawGlyphs(0, surface, text, 536, 15, yellow);
  if (r.counter > 0) {
    // The set is needed only while it is drawn into the row's surface, so it is fetched and
    // released here. Each successful Get needs its Release.
    if (AniSet* set = gAniCache ? gAniCache->Get(gMainFileSystem, kSaveMenuAni, 1) : nullptr) {
      set->Draw(surface, 422, 9, 0, 5, BLEND_COPY, 256);
      gAniCache->Release(set);
    }
    if (gCellFont8) {
      std::snprintf(text, sizeof text, "%04d", r.counter);
      gCellFont8->DrawString(surface, text, 433, 23, BLEND_COPY, 256);
    }
  }
}

// --- footer ---------------------------------------------------------------

void SaveMenuFooter::Create(const ScreenObjectParams*) {
  // Sets the fields that Draw reads: a counter of 36 is the fully transparent end of the slide and
  // 0 the resting place.
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kSaveMenuAni, 0) : nullptr;
  counter = 36;
  step = 8;
  total = 36;
  state = STATE_ENTERING;
}

void SaveMenuFooter::Draw() {
  if (!ani || !gBackBuffer) return;
  // It rises into place along the bottom edge and sinks away again.
  if (state == STATE_ENTERING) {
    // While entering, counter 36 draws at y 418 with level 0, 18 at y 434 with level 128, and 0 at
    // y 450 with level 256, which matches the shown state without a jump. On leaving, the offset
    // is added instead, so 18 draws at y 466 with level 128.
    ani->Draw(gBackBuffer, 0, 450 - counter * 32 / 36, 0, 2, BLEND_ADD, 256 - counter * 256 / 36);
  } else if (state == STATE_SHOWN) {
    ani->Draw(gBackBuffer, 0, 450, 0, 2, BLEND_ADD, 256);
  } else {
    ani->Draw(gBackBuffer, 0, 450 + counter * 32 / 36, 0, 2, BLEND_ADD, 256 - counter * 256 / 36);
  }
}

// --- detail popup ---------------------------------------------------------

void SaveDetailPopup::Create(const ScreenObjectParams* params) {
  // Builds the whole picture of the box once, on a private surface; Draw then only blits it. The
  // box itself stays hidden until the outline trace is done.
  slot = params ? std::clamp(params->Word(SAVE_DETAIL_PARAM_SLOT), 0, USER_SLOTS - 1) : 0;
  static const int32_t kLine[] = {BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, -1, 0};
  trace = AddDetailTrace(kLine);
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kDetailAni, 1) : nullptr;

  // Zeroed first, so the figures below print as zeros rather than leftovers when nothing is read
  // into it.
  GameContextRecord record{};
  const bool read = ReadSaveSlot(&record, slot, 1) != 0;
  surface = new Surface(BOX_RIGHT - BOX_LEFT, BOX_BOTTOM - BOX_TOP, 0);
  surface->FillRect(0, 0, surface->Width(), surface->Height(), PackScreenColor(0, 64, 0),
                    BLEND_COPY, 256);
  const uint16_t green = PackScreenColor(0, 240, 0);
  // The chapter number is looked up only after a successful read; a failed read and an unknown
  // chapter both show "NO DATA".
  if (const ChapterFlowInfo* chapter = read ? ChapterOf(record.chapter_screen_no) : nullptr) {
    const int32_t second_length = FieldLength(chapter->title);
    const int32_t third_length = FieldLength(chapter->subtitle);
    // Right-aligns the title at x 432, counting 9 pixels a byte, and centres the subtitle over it
    // at 7 pixels a byte. A 10-byte title starts at 342, and an 8-byte subtitle at 342 + (90 - 56)
    // / 2 = 359.
    second_x = 9 * (48 - second_length);
    third_x = second_x + (9 * second_length - 7 * third_length) / 2;
    DrawGlyphs(1, surface, FieldText(chapter->label).c_str(), 208, 24, green);
    DrawGlyphs(1, surface, FieldText(chapter->title).c_str(), second_x, 24, green);
    DrawGlyphs(0, surface, FieldText(chapter->subtitle).c_str(), third_x, 12, green);
  } else {
    DrawGlyphs(1, surface, "NO DATA", 208, 24, green);
  }
  // Five rules, at y 42, 66, 90, 114 and 138, each 18 pixels below the top of a text line. The
  // text lines must keep the same spacing of 24.
  for (int32_t y = 42; y <= 138; y += 24) {
    surface->HLine(208, 495, y, PackScreenColor(0, 192, 0), BLEND_COPY, 256);
  }
  char text[48];
  DrawGlyphs(1, surface, "PLAY TIME", 208, 48, green);
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", record.play_time[0], record.play_time[1],
                record.play_time[2]);
  DrawGlyphs(1, surface, text, 360, 48, green);
  DrawGlyphs(1, surface, "MAX CONBO", 208, 72, green);
  std::snprintf(text, sizeof text, "%8d HIT", record.best_chain[0]);
  DrawGlyphs(1, surface, text, 360, 72, green);
  // The figure printed is the stored value times 100 divided by 2080, with the fraction dropped:
  // 4160 shows as 200 and 20 shows as 0.
  DrawGlyphs(1, surface, "MAX DAMAGE", 208, 96, green);
  // Wide, so a damage from a file cannot overflow.
  std::snprintf(text, sizeof text, "%8lld DAMAGE",
                static_cast<long long>(record.best_chain[1]) * 100 / 2080);
  DrawGlyphs(1, surface, text, 360, 96, green);
  DrawGlyphs(1, surface, kClearCount, 208, 120, green);
  std::snprintf(text, sizeof text, kTimesFormat, record.variables[VAR_CLEAR_COUNT]);
  DrawGlyphs(1, surface, text, 360, 120, green);
  Surface thumb(THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT, 0);
  // Cleared first, so the picture area has defined contents when no thumbnail is read.
  thumb.FillRect(0, 0, THUMBNAIL_WIDTH, THUMBNAIL_HEIGHT, 0, BLEND_COPY, 256);
  if (read) ReadSaveThumbnail(&thumb, slot);
  thumb.Blit(surface, 16, 20, BLEND_COPY, 256);
  surface->FrameRect(16, 20, 177, 141, PackScreenColor(0, 192, 0), BLEND_COPY, 256);
  state = 0;
  counter = 0;
}

void SaveDetailPopup::Destroy() {
  // The trace goes by itself (Close and the opening kill it; a scene reset
  // kills both together).
  trace = nullptr;
  ReleaseAniSet();
}

// Steps through waiting for the trace (0), opening (1), fading in (2), resting (3) and closing
// (4). State 3 has no case because only Close ends it.
void SaveDetailPopup::Update() {
  switch (state) {
    case 0:
      // A missing trace counts as finished, so the popup still opens when none could be made.
      if (!trace || trace->state == 1) {
        counter = 0;
        // The steps 6, 5, 4, 3, 2 and 1 add up to 21, so the box opens quickly and slows down.
        // Draw divides by a literal 21, so a different first step needs that divisor changed too.
        step = 6;
        total = 21;
        state = 1;
      }
      break;
    case 1:
      counter += step;
      step -= 1;
      // The sixth step ends the opening, so Draw finds counts of 0, 6, 11, 15, 18 and 20 in this
      // state. The counter is then reused as a blend level from 256 downwards.
      if (step <= 0) {
        if (trace) trace->Kill();
        trace = nullptr;
        counter = 256;
        state = 2;
      }
      break;
    case 2:
      // Takes 8 updates to go from 256 to 0.
      counter -= 32;
      if (counter <= 0) {
        counter = 0;
        state = 3;
      }
      break;
    case 4:
      counter -= 32;
      // The popup removes itself only after its fade, so whoever called Close must drop its
      // pointer then and not wait for this.
      if (counter <= 0) Kill();
      break;
    default:
      break;
  }
}

void SaveDetailPopup::DrawCells(int32_t mode, int32_t level) {
  if (ani) {
    ani->Draw(gBackBuffer, 64, 252, 0, 0, mode, level);
    ani->Draw(gBackBuffer, 287, 435, 0, 1, mode, level);
    ani->Draw(gBackBuffer, 548, 262, 0, 2, mode, level);
    ani->Draw(gBackBuffer, 56, 407, 0, 3, mode, level);
  }
  if (surface) surface->Blit(gBackBuffer, BOX_LEFT, BOX_TOP, mode, level);
}

void SaveDetailPopup::Draw() {
  if (!gBackBuffer) return;
  constexpr int32_t L = BOX_LEFT, T = BOX_TOP, R = BOX_RIGHT, B = BOX_BOTTOM;
  if (state == 1) {
    const int32_t k = counter;
    // Scales the outline about the centre of the box. At a count of 6 it is 151 by 46 pixels, from
    // (253, 329) to (404, 375).
    const int32_t w = k * (R - L) / 21, h = k * (B - T) / 21;
    const int32_t l = (L + R - w) / 2, t = (T + B - h) / 2;
    const int32_t r = (L + w + R) / 2, b = (h + T + B) / 2;
    if (ani) {
      const int32_t level = k * 256 / 21;
      ani->Draw(gBackBuffer, l, t - 20, 0, 0, BLEND_ALPHA, level);
      ani->Draw(gBackBuffer, r - 306, b + 2, 0, 1, BLEND_ALPHA, level);
      ani->Draw(gBackBuffer, r - 45, t - 10, 0, 2, BLEND_ALPHA, level);
      ani->Draw(gBackBuffer, l - 8, b - 26, 0, 3, BLEND_ALPHA, level);
    }
    gBackBuffer->FrameRect(l, t, r, b, PackScreenColor(56, 179, 133), BLEND_ADD, 256);
  } else if (state == 2) {
    DrawCells(BLEND_FADE_WHITE, counter);
  } else if (state == 3) {
    DrawCells(BLEND_COPY, 256);
  } else if (state == 4) {
    DrawCells(BLEND_ADD, counter);
  }
}

// Works from any state, also during the opening, when the trace may still be running. A second
// call before the fade ends would start it again from 256.
void SaveDetailPopup::Close() {
  if (trace) trace->Kill();
  trace = nullptr;
  counter = 256;
  state = 4;
}

// --- the menu -------------------------------------------------------------

void PagedSlotMenu::Create(const ScreenObjectParams* params) {
  gCurrentScreens.save_menu = this;
  // Without parameters the menu opens in load mode.
  mode = params && params->Word(SLOT_MENU_PARAM_SAVING) ? 1 : 0;
  focused = nullptr;
  // Both come from the settings file: a page outside 0-9 would name a slot
  // past the summaries.
  int32_t& page = Page();
  // Both variables are references, so a corrected value also replaces the one in the settings. The
  // row can be 10-12 here if a page or back button had the focus last; the menu then opens on row
  // 0.
  if (page < 0 || page >= SAVE_MENU_PAGES) page = 0;
  int32_t& row = FocusRow();
  if (row < 0 || row >= SAVE_MENU_ROWS) row = 0;
  state = STATE_BUILD;
}

void PagedSlotMenu::Destroy() {
  // The check leaves the screen slot alone if another menu has taken it in the meantime.
  if (gCurrentScreens.save_menu == this) gCurrentScreens.save_menu = nullptr;
}

ScreenObjectParams PagedSlotMenu::RowParams(int32_t row, int32_t slot, int32_t focused_at_start) {
  // Even rows enter from the right and leave to the left, odd rows the other way round. Row 3
  // starts at x -640, rests at 0 and leaves towards 640, with y at 164 throughout.
  const bool even = (row & 1) == 0;
  const int32_t y = 44 + 40 * row;
  ScreenObjectParams p = MenuItemWords(row, even ? 640 : -640, y, 0, y, even ? -640 : 640, y, 0,
                                       row & 1, kSaveMenuAni);
  p.words[SLOT_ROW_PARAM_SLOT] = slot;
  p.words[SLOT_ROW_PARAM_FOCUSED] = focused_at_start;
  return p;
}

void PagedSlotMenu::TurnPage(int32_t delta, int32_t sound) {
  // Adding the page count before the remainder keeps it from going negative: from page 0, a step
  // of -1 gives 9.
  Page() = (Page() + delta + SAVE_MENU_PAGES) % SAVE_MENU_PAGES;
  for (int32_t i = 0; i < SAVE_MENU_ROWS; ++i) {
    if (buttons[i]) buttons[i]->Close();
    // Only a focused row loses the focus; a focused page button keeps it, so it can be pressed
    // repeatedly. The closed rows slide out by themselves, so their pointers are dropped at once.
    if (focused == buttons[i]) focused = nullptr;
    buttons[i] = nullptr;
  }
  // Going back to the row-building state also blocks input until the new rows have arrived.
  rows = 0;
  state = STATE_ROWS;
  PlaySystemSound(sound);
}

void PagedSlotMenu::MoveFocus(MenuWidget* to) {
  if (!to || to == focused) return;
  if (focused) focused->FocusOff();
  focused = to;
  focused->FocusOn();
  // This stores button numbers 10-12 as well as rows. After a page turn from a button, no row then
  // matches the kept number, and the focus stays on the button.
  FocusRow() = to->index;
  PlaySystemSound(1);
}

// Clears each pointer as its object is closed, so nothing here can reach an object that is on its
// way out.
void PagedSlotMenu::CloseAll() {
  for (MenuWidget*& b : buttons) {
    if (b) b->Close();
    b = nullptr;
  }
  focused = nullptr;
  if (banner) banner->Close();
  banner = nullptr;
  if (footer) footer->Close();
  footer = nullptr;
  CloseExtras();
}

void PagedSlotMenu::Leave(int32_t sound) {
  CloseAll();
  Kill();
  // The screen slot is freed at once rather than left to Destroy.
  gCurrentScreens.save_menu = nullptr;
  PlaySystemSound(sound);
}

void PagedSlotMenu::RefreshRow(int32_t row, int32_t sound) {
  // Builds the replacement from the current page before closing the old row, and starts it focused
  // so that the selection survives the exchange.
  MenuWidget* fresh = MakeRow(row, 1);
  if (buttons[row]) buttons[row]->Close();
  buttons[row] = fresh;
  focused = fresh;
  // Reuses the row count as the number of the row whose slide-in Update waits for. TurnPage resets
  // it before rows are counted again.
  rows = row;
  state = STATE_REFRESH;
  PlaySystemSound(sound);
}

void PagedSlotMenu::Choose() {
  // Needs a focused widget; HandleInput checks this before calling.
  const int32_t index = focused->index;
  if (index == SAVE_BUTTON_PREVIOUS || index == SAVE_BUTTON_NEXT) {
    TurnPage(index == SAVE_BUTTON_NEXT ? 1 : -1, 2);
    return;
  }
  if (index == SAVE_BUTTON_CLOSE) {
    Leave(2);
    return;
  }
  ChooseRow();
}

void PagedSlotMenu::HandleInput() {
  const uint32_t mouse = MouseButtonState;
  const uint16_t pressed = GamePad.pressed, repeat = GamePad.repeat;
  // A click counts only over the focused widget, so the pointer must first have moved the focus
  // there. Every branch returns, so one frame carries out one action, with choosing ahead of
  // cancelling, then the keys, then the pointer.
  if (focused && (((mouse & MOUSE_LEFT_PRESSED) && focused->HitTestSurface(MouseX, MouseY)) ||
                  (pressed & PAD_BUTTON1))) {
    Choose();
    return;
  }
  if ((mouse & MOUSE_RIGHT_PRESSED) || (pressed & PAD_BUTTON2)) {
    Leave(4);
    return;
  }
  // The keys move between the rows only; from a button they start over at
  // the far end.
  const int32_t at = focused ? focused->index : -1;
  const bool on_row = at >= 0 && at < SAVE_MENU_ROWS;
  if (repeat & PAD_UP) {
    MoveFocus(buttons[!on_row || at == 0 ? SAVE_MENU_ROWS - 1 : at - 1]);
    return;
  }
  if (repeat & PAD_DOWN) {
    MoveFocus(buttons[!on_row || at == SAVE_MENU_ROWS - 1 ? 0 : at + 1]);
    return;
  }
  if (repeat & (PAD_RIGHT | PAD_LEFT)) {
    // Right wins when both directions are reported in the same frame.
    TurnPage(repeat & PAD_RIGHT ? 1 : -1, 1);
    return;
  }
  // Only a moving pointer takes the focus; otherwise a mouse resting on a row would undo each move
  // made with the keys.
  if (gMouseMoved) {
    for (MenuWidget* b : buttons) {
      if (b && b != focused && b->HitTestSurface(MouseX, MouseY)) {
        MoveFocus(b);
        return;
      }
    }
  }
}

void PagedSlotMenu::Update() {
  switch (state) {
    case STATE_BUILD: {
      banner = OpenMenuTitleBanner(mode == 0 ? 1 : 0);
      footer = static_cast<SaveMenuFooter*>(AddScreenObject(new SaveMenuFooter(), nullptr));
      ScreenObjectParams b =
          MenuItemWords(SAVE_BUTTON_PREVIOUS, 11, 424, 11, 456, 11, 488, 0, 3, kSaveMenuAni);
      buttons[SAVE_BUTTON_PREVIOUS] =
          static_cast<MenuWidget*>(AddScreenObject(new MenuWidget(), &b));
      b = MenuItemWords(SAVE_BUTTON_NEXT, 78, 424, 78, 456, 78, 488, 0, 4, kSaveMenuAni);
      buttons[SAVE_BUTTON_NEXT] = static_cast<MenuWidget*>(AddScreenObject(new MenuWidget(), &b));
      buttons[SAVE_BUTTON_CLOSE] = OpenMenuBackButton(SAVE_BUTTON_CLOSE);
      rows = 0;
      state = STATE_ROWS;
      break;
    }
    case STATE_ROWS:
      // One row is made per update, which staggers their entry. The row matching the kept number
      // becomes the focus as it appears.
      if (rows < SAVE_MENU_ROWS) {
        const int32_t r = rows++;
        const bool first = r == FocusRow();
        buttons[r] = MakeRow(r, first ? 1 : 0);
        if (first) focused = buttons[r];
        PlaySystemSound(6);
      } else if (!buttons[SAVE_MENU_ROWS - 1] ||
                 buttons[SAVE_MENU_ROWS - 1]->state != MenuWidget::STATE_SLIDE_IN) {
        // Input opens once the last row has stopped sliding in; a last row that could not be made
        // does not hold it up.
        state = STATE_INPUT;
      }
      break;
    case STATE_INPUT:
      HandleInput();
      break;
    case STATE_CONFIRM:
      // The empty confirmation slot is the sign that the box is gone and its answer can be read.
      if (!gCurrentScreens.confirmation) AfterConfirmation();
      break;
    case STATE_REFRESH:
      if (!buttons[rows] || buttons[rows]->state != MenuWidget::STATE_SLIDE_IN) state = STATE_INPUT;
      break;
    default:
      break;
  }
}

int32_t SaveMenu::SlotOf(int32_t row) {
  // Row 4 on page 3 is slot 34; both count from 0.
  return SaveMenuLastPage() * SAVE_MENU_ROWS + row;
}

void SaveMenu::Create(const ScreenObjectParams* params) {
  PagedSlotMenu::Create(params);
  popup = nullptr;
}

int32_t& SaveMenu::Page() {
  return SaveMenuLastPage();
}

int32_t& SaveMenu::FocusRow() {
  return SaveMenuLastRow();
}

SaveSlotButton* SaveMenu::MakeRow(int32_t row, int32_t focused_at_start) {
  ScreenObjectParams p = RowParams(row, SlotOf(row), focused_at_start);
  return static_cast<SaveSlotButton*>(AddScreenObject(new SaveSlotButton(), &p));
}

void SaveMenu::CloseExtras() {
  if (popup) popup->Close();
  popup = nullptr;
}

void SaveMenu::ChooseRow() {
  // The cast holds because Choose has already dealt with the three buttons, and the rows of this
  // menu come from MakeRow.
  auto* row = static_cast<SaveSlotButton*>(focused);
  // An empty slot is refused for loading only. When saving it goes on to the question, without a
  // detail popup.
  if (mode == 0 && !row->has_data) {
    PlaySystemSound(5);
    return;
  }
  chosen = row->slot;
  if (row->has_data && !popup) {
    ScreenObjectParams p{};
    p.words[SAVE_DETAIL_PARAM_SLOT] = chosen;
    popup = static_cast<SaveDetailPopup*>(AddScreenObject(new SaveDetailPopup(), &p));
  }
  PlaySystemSound(2);
  ScreenObjectParams p{};
  p.SetPointer(CONFIRMATION_PARAM_QUESTION, mode == 0 ? kAskLoad : kAskSave);
  // Without a box there is no yes: the menu goes back to its input.
  gConfirmAnswer = 1;
  RegisterScreen(NewConfirmationDialog(), &p);
  // Input stays off in this state, so neither page nor focus can change before the answer is
  // handled.
  state = STATE_CONFIRM;
}

void SaveMenu::AfterConfirmation() {
  if (popup) popup->Close();
  popup = nullptr;
  // The slot is copied and the field cleared first, so no later answer can act on an old choice.
  const int32_t slot = chosen;
  chosen = -1;
  // Only an answer of 0 goes ahead; any other value returns to the list with nothing changed.
  if (gConfirmAnswer != 0 || slot < 0) {
    state = STATE_INPUT;
    return;
  }
  // Slot 34 is row 4. The page cannot have turned since the choice, so this row is still the one
  // showing the slot.
  const int32_t row = slot % SAVE_MENU_ROWS;
  if (mode == 1) {
    if (!SaveSlot(slot, 0)) {
      // The old file is left whole by the writer; the row keeps showing it.
      // "スロット%dにセーブできませんでした"
      DebugTrace(
          "\x83X\x83\x8d\x83\x62\x83g%d\x82\xc9\x83Z\x81[\x83u\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82"
          "\xf1\x82\xc5\x82\xb5\x82\xbd",
          slot);
      PlaySystemSound(5);
      state = STATE_INPUT;
      return;
    }
    // The new row draws from gSaveSummaries, so the slot's summary must be up to date before this
    // call.
    RefreshRow(row, 9);
    return;
  }
  // A slot that no longer reads is refused rather than handed to the
  // restart, which would throw the running story away for nothing.
  GameContextRecord record{};
  // The record is read only as a test and then dropped; the restart receives just the slot number.
  if (!ReadSaveSlot(&record, slot, 1)) {
    // A chapter of -1 makes the slot count as empty the next time its row is composed, for example
    // after turning away and back.
    gSaveSummaries[slot].chapter = -1;
    PlaySystemSound(5);
    state = STATE_INPUT;
    return;
  }
  WaitKind = WAIT_MESSAGE;
  gFlowState = FLOW_RESTART;
  // Hands over the slot number along with the restart state set above; the menu itself loads
  // nothing into the game.
  gChosenSlot = slot;
  FadeOut(20);
  FadeOutBgm(1000);
  // The loop goes over the addresses of the globals, so each one is set to null itself and cannot
  // be used after its sound is released.
  for (SoundBuffer** s : {&gScriptSound, &gScriptLoopA, &gScriptLoopB}) {
    if (*s && gSoundCache) gSoundCache->Release(*s);
    *s = nullptr;
  }
  // The same clearing up as Leave, but without a sound.
  CloseAll();
  Kill();
  gCurrentScreens.save_menu = nullptr;
}

SaveMenu* NewSaveMenu() {
  return new SaveMenu();
}
