/*
 * Runs the database terminal as one state machine: script calls such as SetEntries and OpenEntry
 * set a state, and Update carries it on until it rests in STATE_IDLE or STATE_DONE. Reading goes
 * from a chosen plate through a page notice to typed text, then back to a notice for each further
 * page. The screen keeps plain pointers to its parts, which are separate objects added through
 * AddScreenObject; it nulls a pointer as soon as it closes the part, and most steps accept a null
 * one. The plate, face and notice objects follow, each with its own small state machine.
 */
#include "screens/database/database_screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/info_tables.h"
#include "adventure/script/script_engine.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/text_layout.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/sound/sound_buffer.h"
#include "screens/database/database_panels.h"
#include "screens/widgets/scroll_bar.h"

namespace {

// These two entry ids get special treatment: confirming the first ends the choice without opening
// a page, and the second changes its face with the page and shows notices differently.
constexpr int32_t kCommandPlate = 15;
constexpr int32_t kFaceEntry = 10;
// The number of text lines visible at once; the scroll bar uses it as its page size.
constexpr int32_t kPageLines = 24;
// "終了"
constexpr const char* kExitLabel = "\x8f\x49\x97\xb9";
// "　": a page of one full-width space shows the blank stamp.
constexpr const char* kBlankPage = "\x81\x40";

// Gives null for any id outside the table, so callers must expect a plate without a record.
const DatabaseEntry* Record(int32_t id) {
  return id >= 0 && id < DATABASE_ENTRY_COUNT ? &gDatabaseEntries[id] : nullptr;
}

// A page's text, cut to its field: the table is data.
std::string PageText(const DatabaseEntry& e, int32_t page) {
  return std::string(e.pages[page], strnlen(e.pages[page], sizeof e.pages[page] - 1));
}

bool LeftPressed() {
  return (MouseButtonState & MOUSE_LEFT_PRESSED) != 0;
}
bool Button1Pressed() {
  return (GamePad.pressed & PAD_BUTTON1) != 0;
}

DatabaseFacePanel* NewFace(int32_t frame) {
  ScreenObjectParams p{};
  p.words[FACE_PANEL_PARAM_FRAME] = frame;
  return static_cast<DatabaseFacePanel*>(AddScreenObject(new DatabaseFacePanel(), &p));
}

}  // namespace

// Empty pages are skipped: with only pages 0 and 2 filled, from = 1 gives 2 and from = 3 gives -1.
// A negative start counts as 0.
int32_t DatabaseNextPage(const DatabaseEntry& entry, int32_t from) {
  for (int32_t i = std::max(from, 0); i < DATABASE_PAGES; ++i) {
    if (entry.pages[i][0] != 0) return i;
  }
  return -1;
}

// Only one terminal can exist at a time. The global is set in Create, not here, so the object
// counts only once it has been added.
DatabaseScreen* NewDatabaseScreen() {
  if (gCurrentScreens.database) return nullptr;
  return new DatabaseScreen();
}

void DatabaseScreen::Create(const ScreenObjectParams*) {
  gCurrentScreens.database = this;
  layer = 9;
  known_lines = 1;
  noise_timer = 64 + GameRand() % 64;
  for (const DatabaseDecorationSpec& d : kDatabaseDecorations) {
    ScreenObjectParams p{};
    p.words[DATABASE_PARAM_X] = d.x;
    p.words[DATABASE_PARAM_Y] = d.y;
    p.words[DECORATION_PARAM_ANIMATION] = d.animation;
    p.words[DATABASE_PARAM_FRAME] = d.frame;
    p.words[DECORATION_PARAM_GROUP] = d.group;
    // Pieces that could not be added are left out, so the list holds no null and Close can walk it
    // without tests.
    if (auto* o = static_cast<DatabaseDecoration*>(AddScreenObject(new DatabaseDecoration(), &p))) {
      decorations.push_back(o);
    }
  }
  noise = static_cast<DatabaseNoiseColumn*>(AddScreenObject(new DatabaseNoiseColumn(), nullptr));
  counter = 0;
  state = STATE_OPENING;
}

void DatabaseScreen::Destroy() {
  // The global is cleared only if it still names this object.
  if (gCurrentScreens.database == this) gCurrentScreens.database = nullptr;
  decorations.clear();
}

void DatabaseScreen::NoiseBurst(int32_t n) {
  if (noise) noise->AddBudget(n);
}

const DatabaseEntry* DatabaseScreen::ChosenRecord() const {
  return chosen ? Record(chosen->entry) : nullptr;
}

// Without a side panel the level is 0, and NextPage then ends the reading at any later page.
int32_t DatabaseScreen::AccessLevel() const {
  return side_panel ? side_panel->access_level : 0;
}

void DatabaseScreen::SetScroll(int32_t total, int32_t position) {
  if (scroll_bar) {
    // Reposition below reads the bar's position back, so the text always follows what the bar
    // holds, not the argument.
    scroll_bar->entries = std::max(total, 1);
    scroll_bar->SetPosition(position);
  }
  Reposition();
}

void DatabaseScreen::Reposition() {
  if (!page_text) return;
  const int32_t position = scroll_bar ? scroll_bar->position : 0;
  // Each scrolled line moves the text up by its line height plus a gap of 3: at line height 13,
  // position 2 puts the text at 72 - 32 = 40.
  page_text->SetPosition(page_text->origin_x, 72 - (page_text->line_height + 3) * position);
}

void DatabaseScreen::DiscardNotice() {
  if (notice) notice->Discard();
  notice = nullptr;
}

// STATE_NOTICE ends in StartPage once the notice reaches state 1. With skip set it begins there,
// so the page starts without the banner.
void DatabaseScreen::StartNotice(int32_t digit, int32_t skip) {
  DiscardNotice();
  ScreenObjectParams p{};
  p.words[PAGE_NOTICE_PARAM_DIGIT] = digit;
  p.words[PAGE_NOTICE_PARAM_SKIP] = skip;
  notice = static_cast<DatabasePageNotice*>(AddScreenObject(new DatabasePageNotice(), &p));
  counter = 0;
  state = STATE_NOTICE;
}

void DatabaseScreen::SetEntries(const ScriptCell* args) {
  // The chosen plate is one of those closed below, so it is let go first.
  if (chosen) chosen->FocusOff();
  chosen = nullptr;
  int32_t made = 0;
  for (int32_t i = 0; i < DATABASE_PLATE_SLOTS; ++i) {
    if (plates[i]) plates[i]->Close();
    plates[i] = nullptr;
    // Null arguments count as all slots empty, which just clears the plates. Otherwise args must
    // hold DATABASE_PLATE_SLOTS cells.
    const int32_t id = args ? args[i].value : -1;
    // Ids past the table name nothing but the exit plate.
    if (id < 0 || (id >= DATABASE_ENTRY_COUNT && id != DATABASE_EXIT_ENTRY)) continue;
    ScreenObjectParams p{};
    p.words[PLATE_PARAM_ENTRY] = id;
    p.words[PLATE_PARAM_X] = 504;
    // The row follows the slot but the delay follows the number of plates made. Ids in slots 0 and
    // 3 only give rows 72 and 144 with delays 0 and 1, so empty slots leave gaps on the screen but
    // not in time.
    p.words[PLATE_PARAM_Y] = 72 + 24 * i;
    p.words[PLATE_PARAM_DELAY] = made++;
    p.words[PLATE_PARAM_SLOT] = i;
    plates[i] = static_cast<DatabasePlate*>(AddScreenObject(new DatabasePlate(), &p));
  }
  state = STATE_PLATES_IN;
  NoiseBurst(8 + GameRand() % 16);
}

// A negative n hands the choice to the player; any other n is a plate slot, not an entry id, whose
// first filled page opens directly.
void DatabaseScreen::OpenEntry(int32_t n) {
  if (n < 0) {
    // A plate chosen earlier stays chosen, so the player resumes where the last choice ended.
    if (!chosen) {
      // The choice needs a plate to start on: slot 0, or the first one laid
      // out; with none the choice is over at once.
      for (DatabasePlate* p : plates) {
        if (p) {
          chosen = p;
          break;
        }
      }
      if (!chosen) {
        state = STATE_DONE;
        return;
      }
      chosen->FocusOn();
    }
    state = STATE_CHOOSING;
    return;
  }
  // An empty or unknown slot changes nothing, not even the state.
  if (n >= DATABASE_PLATE_SLOTS || !plates[n]) return;
  chosen = plates[n];
  const DatabaseEntry* e = ChosenRecord();
  const int32_t first = e ? DatabaseNextPage(*e, 0) : -1;
  if (first < 0) {
    state = STATE_DONE;
    return;
  }
  page = first;
  StartNotice(page, 1);
}

// Returns the entry id, not the slot. The choice outlasts STATE_DONE, so it can still be read
// afterwards.
int32_t DatabaseScreen::GetChosenEntry() {
  return chosen ? chosen->entry : -1;
}

void DatabaseScreen::ShowSidePanel(int32_t level) {
  // The level comes from the script and picks a frame: one outside the
  // four access levels makes no panel.
  if (side_panel || level < 0 || level >= DATABASE_PAGES) return;
  ScreenObjectParams p{};
  p.words[SIDE_PANEL_PARAM_LEVEL] = level;
  side_panel = static_cast<DatabaseSidePanel*>(AddScreenObject(new DatabaseSidePanel(), &p));
}

void DatabaseScreen::ShowCenterPanel() {
  // A second panel replaces the first, which would otherwise stay on the
  // screen with nothing to close it.
  if (center_panel) center_panel->Close();
  center_panel =
      static_cast<DatabaseCenterPanel*>(AddScreenObject(new DatabaseCenterPanel(), nullptr));
}

void DatabaseScreen::HideCenterPanel() {
  if (center_panel) center_panel->Close();
  center_panel = nullptr;
}

void DatabaseScreen::SetCenterPanelCell(int32_t cell) {
  if (center_panel) center_panel->SetCell(cell);
}

// A box that is already there is kept and not made again; STATE_SIDE_OPENING ends once it reaches
// state 2.
void DatabaseScreen::OpenSideWindow() {
  if (!side_window) {
    side_window =
        static_cast<DatabaseSideWindow*>(AddScreenObject(new DatabaseSideWindow(), nullptr));
  }
  state = STATE_SIDE_OPENING;
  NoiseBurst(8 + GameRand() % 16);
}

// Both result calls work without a box too: the next Update then finds none and goes to
// STATE_IDLE.
void DatabaseScreen::SideWindowResultA() {
  if (side_window) side_window->ShowResultA();
  state = STATE_SIDE_RESULT;
  NoiseBurst(8 + GameRand() % 16);
}

void DatabaseScreen::SideWindowResultB() {
  if (side_window) side_window->ShowResultB();
  state = STATE_SIDE_RESULT;
  NoiseBurst(8 + GameRand() % 16);
}

// Passing the chosen plate as except makes resting on it report -1, so it is not chosen again with
// its sound on every motion.
int32_t DatabaseScreen::PlateUnderMouse(const DatabasePlate* except) const {
  for (int32_t s = 0; s < DATABASE_PLATE_SLOTS; ++s) {
    if (plates[s] && plates[s] != except && plates[s]->HitTestSurface(MouseX, MouseY)) return s;
  }
  return -1;
}

// The slot must hold a plate; callers test this first.
void DatabaseScreen::Choose(int32_t slot) {
  if (chosen) chosen->FocusOff();
  chosen = plates[slot];
  chosen->FocusOn();
  PlaySystemSound(1);
}

// Needs a chosen plate. The previous entry's text and face may still be on the screen, so both are
// closed before the new entry starts.
void DatabaseScreen::Confirm() {
  SetScroll(kPageLines, 0);
  page = 0;
  if (face) face->Close();
  face = nullptr;
  if (page_text) page_text->Close();
  page_text = nullptr;
  const int32_t id = chosen->entry;
  const DatabaseEntry* e = ChosenRecord();
  const int32_t first = e ? DatabaseNextPage(*e, 0) : -1;
  if (id == kCommandPlate || id == DATABASE_EXIT_ENTRY || first < 0) {
    // An entry without any page ends the choice like a command plate.
    state = STATE_DONE;
  } else {
    page = first;
    // The entry kFaceEntry announces itself with digit 3 whatever its first page is.
    StartNotice(id == kFaceEntry ? 3 : page, 0);
  }
  PlaySystemSound(2);
  NoiseBurst(16 + GameRand() % 32);
}

void DatabaseScreen::StartPage() {
  const DatabaseEntry* e = ChosenRecord();
  if (!e) {
    state = STATE_DONE;
    return;
  }
  // This swap applies only when a face is already up, as on the entry's later pages: page 1 shows
  // frame 6, page 2 frame 5. Without one, the record's own face is made further down.
  if (chosen->entry == kFaceEntry && face) {
    static constexpr int32_t kFaceFrames[DATABASE_PAGES] = {3, 6, 5, 7};
    face->Close();
    face = NewFace(kFaceFrames[page]);
  }
  // The string is a named local because t.text points into it and must stay valid during
  // AddScreenObject.
  const std::string text = PageText(*e, page);
  if (!page_text) {
    TextLayoutParams t;
    t.x = 160;
    t.y = 72;
    t.colour = PackScreenColor(125, 211, 179);
    t.kind = TEXT_KIND_NOISE;
    t.wrap_width = 256;
    t.font = 0;
    t.speed = 3;
    t.text = text.c_str();
    ScreenObjectParams p = t.Block();
    page_text = static_cast<TextLayout*>(AddScreenObject(NewTextLayout(), &p));
  }
  if (!face && e->face >= 0) face = NewFace(e->face);
  // The blank page still gets its text object, so typing and page turning work as on any other
  // page; the stamp of kind 2 is an addition.
  if (text == kBlankPage) {
    ScreenObjectParams p{};
    p.words[STAMP_PARAM_KIND] = 2;
    AddScreenObject(new DatabaseStamp(), &p);
  }
  known_lines = 1;
  state = STATE_TYPING;
  NoiseBurst(16 + GameRand() % 32);
}

void DatabaseScreen::NextPage() {
  const DatabaseEntry* e = ChosenRecord();
  const int32_t next = e ? DatabaseNextPage(*e, page + 1) : -1;
  if (next < 0) {
    state = STATE_DONE;
    return;
  }
  page = next;
  // Turning past the access level ends the reading and leaves the current text up. At level 1,
  // going on from page 1 to page 2 ends it.
  if (page > AccessLevel()) {
    state = STATE_DONE;
    return;
  }
  if (page_text) page_text->Close();
  page_text = nullptr;
  // For kFaceEntry the banner is skipped after the first page.
  StartNotice(page, chosen->entry == kFaceEntry ? 1 : 0);
  SetScroll(kPageLines, 0);
}

// Returns true when the bar has used the click, so the caller does not also take it as a
// confirmation or a page turn. The thumb starts a drag; a hit beside it moves by one page.
bool DatabaseScreen::ScrollAtMouse(int32_t drag_state) {
  if (!scroll_bar) return false;
  const int32_t hit = scroll_bar->HitTest(MouseX, MouseY);
  if (hit < 0) return false;
  if (hit == ScrollBar::HIT_THUMB) {
    drag_position = scroll_bar->position;
    drag_y = MouseY;
    state = drag_state;
    return true;
  }
  const int32_t page_size = scroll_bar->page;
  scroll_bar->SetPosition(scroll_bar->position +
                          (hit == ScrollBar::HIT_PAGE_UP ? -page_size : page_size));
  Reposition();
  return true;
}

void DatabaseScreen::Drag(int32_t back_state) {
  if (!(MouseButtonState & MOUSE_LEFT) || !scroll_bar) {
    state = back_state;
    return;
  }
  // The position is worked out from where the drag began, so rounding does not add up over the
  // frames. With 48 entries, 47 pixels move it by 47 * 48 / 376 = 6 lines.
  scroll_bar->SetPosition(drag_position + (MouseY - drag_y) * scroll_bar->entries / 376);
  Reposition();
}

void DatabaseScreen::Update() {
  switch (state) {
    case STATE_OPENING:
      // The bar comes after 16 updates, with as many entries as a page holds, so there is nothing
      // to scroll yet.
      if (++counter >= 16) {
        ScrollBarParams bar;
        bar.hidden_x = 415;
        bar.hidden_y = 68;
        bar.left = 405;
        bar.top = 68;
        bar.right = 433;
        bar.bottom = 456;
        bar.position = 0;
        bar.page = kPageLines;
        bar.entries = kPageLines;
        ScreenObjectParams p = bar.Block();
        scroll_bar = static_cast<ScrollBar*>(AddScreenObject(NewScrollBar(), &p));
        state = STATE_OPEN;
      }
      break;
    case STATE_PLATES_IN: {
      // With no plates laid out this stays true, and the state ends on its first update.
      bool all_in = true;
      for (DatabasePlate* p : plates) {
        if (p && p->state != 2) all_in = false;
      }
      if (all_in) {
        NoiseBurst(32 + GameRand() % 64);
        state = STATE_IDLE;
      }
      break;
    }
    case STATE_CHOOSING: {
      // The bar is asked first, because text from an earlier entry can still be scrolled while
      // choosing.
      if (LeftPressed() && page_text && ScrollAtMouse(STATE_CHOOSE_DRAG)) break;
      if (chosen &&
          ((LeftPressed() && chosen->HitTestSurface(MouseX, MouseY)) || Button1Pressed())) {
        Confirm();
        break;
      }
      // A click picks the plate under the pointer even when the pointer has
      // not moved since the plates came in (no motion chose it yet).
      if (LeftPressed()) {
        const int32_t under = PlateUnderMouse(chosen);
        if (under >= 0) {
          Choose(under);
          Confirm();
          break;
        }
      }
      const int32_t from = chosen ? chosen->slot : 0;
      if (GamePad.repeat & (PAD_UP | PAD_DOWN)) {
        const int32_t dir = (GamePad.repeat & PAD_UP) ? -1 : 1;
        // The search wraps round and skips empty slots. Adding DATABASE_PLATE_SLOTS keeps the sum
        // from going negative: up from slot 0 gives the last slot. k stops short of a full circle,
        // so a lone plate is not chosen anew.
        for (int32_t k = 1; k < DATABASE_PLATE_SLOTS; ++k) {
          const int32_t s = (from + dir * k + DATABASE_PLATE_SLOTS) % DATABASE_PLATE_SLOTS;
          if (plates[s]) {
            Choose(s);
            break;
          }
        }
        break;
      }
      if (gMouseMoved) {
        const int32_t under = PlateUnderMouse(chosen);
        if (under >= 0) Choose(under);
      }
      break;
    }
    case STATE_NOTICE:
      // The page starts as soon as the notice enters state 1, while its white flash is still
      // fading.
      if (!notice || notice->state >= 1) StartPage();
      break;
    case STATE_TYPING: {
      if (!page_text) {
        state = STATE_READING;
        break;
      }
      const int32_t n = page_text->GetShownLines();
      // Once the text outgrows the window, the view follows the last line: 30 shown lines put the
      // position at 6. It moves only when the count changes.
      if (n != known_lines && n > kPageLines) {
        known_lines = n;
        SetScroll(n, n - kPageLines);
      }
      if (page_text->IsTypingDone()) {
        state = STATE_READING;
      } else if (LeftPressed() || Button1Pressed()) {
        page_text->Advance();
      }
      break;
    }
    // The pad scrolls by single lines. A click on the scroll bar falls into the empty branch
    // below, which keeps it from turning the page.
    case STATE_READING:
      if (GamePad.repeat & PAD_UP) {
        if (scroll_bar) scroll_bar->SetPosition(scroll_bar->position - 1);
        Reposition();
      } else if (GamePad.repeat & PAD_DOWN) {
        if (scroll_bar) scroll_bar->SetPosition(scroll_bar->position + 1);
        Reposition();
      } else if (LeftPressed() && ScrollAtMouse(STATE_READ_DRAG)) {
      } else if (LeftPressed() || Button1Pressed()) {
        NextPage();
      }
      break;
    case STATE_READ_DRAG:
      Drag(STATE_READING);
      break;
    case STATE_CHOOSE_DRAG:
      Drag(STATE_CHOOSING);
      break;
    case STATE_SIDE_OPENING:
      if (!side_window || side_window->state == 2) state = STATE_IDLE;
      break;
    case STATE_SIDE_RESULT:
      // The box does not end itself at state 5; it waits to be killed here.
      if (!side_window || side_window->state == 5) {
        if (side_window) side_window->Kill();
        side_window = nullptr;
        state = STATE_IDLE;
      }
      break;
    case STATE_CLOSING:
      if (++counter >= 32) Kill();
      break;
    default:
      break;
  }
  // The timer runs in every state, so the column gets a burst at least every 127 updates besides
  // those tied to actions.
  if (noise_timer > 0) --noise_timer;
  if (noise_timer <= 0) {
    noise_timer = 64 + GameRand() % 64;
    NoiseBurst(16 + GameRand() % 32);
  }
}

void DatabaseScreen::Close() {
  // A second call would reset the counter and put off the end.
  if (state == STATE_CLOSING) return;
  for (DatabaseDecoration* d : decorations) d->Close();
  decorations.clear();
  for (DatabasePlate*& p : plates) {
    if (p) p->Close();
    p = nullptr;
  }
  chosen = nullptr;
  DiscardNotice();
  if (side_panel) side_panel->Close();
  side_panel = nullptr;
  if (scroll_bar) scroll_bar->Close();
  scroll_bar = nullptr;
  if (page_text) page_text->Close();
  page_text = nullptr;
  if (face) face->Close();
  face = nullptr;
  if (center_panel) center_panel->Close();
  center_panel = nullptr;
  if (noise) noise->Close();
  noise = nullptr;
  // An open verification box has no close of its own; left alone it would
  // outlive the terminal.
  if (side_window) side_window->Dismiss();
  side_window = nullptr;
  // The terminal stays for 32 more updates while its parts fade.
  counter = 0;
  state = STATE_CLOSING;
}

// ---- plates

void DatabasePlate::Create(const ScreenObjectParams* params) {
  layer = 9;
  entry = params->Word(PLATE_PARAM_ENTRY);
  x = params->Word(PLATE_PARAM_X);
  y = params->Word(PLATE_PARAM_Y);
  delay = params->Word(PLATE_PARAM_DELAY);
  slot = params->Word(PLATE_PARAM_SLOT);
  surface = new Surface(118, 20, 1);
  highlight = new Surface(118, 20, 1);
  surface->Clear();
  highlight->Clear();
  const uint16_t green = PackScreenColor(56, 179, 133);
  // Three bars with gaps of 2 pixels make up the plate.
  surface->FillRect(0, 0, 4, 20, green, BLEND_COPY, 256);
  surface->FillRect(6, 0, 112, 20, green, BLEND_COPY, 256);
  surface->FillRect(114, 0, 118, 20, green, BLEND_COPY, 256);
  std::string label;
  if (entry == DATABASE_EXIT_ENTRY) {
    label = kExitLabel;
  } else if (const DatabaseEntry* e = Record(entry)) {
    label.assign(e->name, strnlen(e->name, sizeof e->name - 1));
  }
  if (GlyphFont* font = GlyphFontByNumber(0)) {
    // Centres the label at 7 pixels per byte: the exit label has 4 bytes, so it starts at (118 -
    // 28) / 2 = 45. Drawing it twice, one pixel apart, thickens the strokes.
    const int32_t lx = (118 - 7 * static_cast<int32_t>(label.size())) / 2;
    for (int32_t dx : {0, 1}) font->DrawText(surface, label.c_str(), lx + dx, 4, 0, 0, 0);
  }
  progress = 0;
  state = 0;
}

void DatabasePlate::Destroy() {
  delete surface;
  surface = nullptr;
  delete highlight;
  highlight = nullptr;
}

void DatabasePlate::Update() {
  switch (state) {
    case 0:
      if (delay > 0) {
        --delay;
      } else {
        step = 8;
        state = 1;
        PlaySystemSound(6);
      }
      break;
    case 1:
      // Steps 8 to 1 bring progress to 36 in 8 updates; state 2, in place, is what STATE_PLATES_IN
      // waits for.
      progress += step;
      if (--step <= 0) state = 2;
      break;
    case 2:
      // After gaining focus the noise calms from 256 to 128 in 8 updates and stays there, so the
      // focused plate keeps shimmering.
      if (focused && level > 128) level -= 16;
      break;
    case 3:
      level -= 32;
      if (level <= 0) Kill();
      break;
    default:
      break;
  }
}

void DatabasePlate::Draw() {
  if (!surface || !gBackBuffer) return;
  switch (state) {
    case 1:
      // The plate slides in from the right: at progress 8 it is 50 pixels off with strength 56, at
      // 36 in place with 256.
      surface->Blit(gBackBuffer, x + 64 - progress * 64 / 36, y, BLEND_ADD, progress * 256 / 36);
      break;
    case 2:
      if (focused) {
        // The noise goes into a second surface, which leaves the plain plate intact for when the
        // focus moves on.
        surface->Blit(highlight, 0, 0, BLEND_NOISE, level);
        highlight->Blit(gBackBuffer, x, y, BLEND_ADD, 256);
      } else {
        surface->Blit(gBackBuffer, x, y, BLEND_ADD, 256);
      }
      break;
    case 3:
      surface->Blit(gBackBuffer, x, y, BLEND_ADD, level);
      break;
    default:
      break;
  }
}

void DatabasePlate::FocusOn() {
  focused = 1;
  level = 256;
}

void DatabasePlate::Close() {
  level = 256;
  state = 3;
}

// ---- face

void DatabaseFacePanel::Create(const ScreenObjectParams* params) {
  layer = 9;
  frame = params->Word(FACE_PANEL_PARAM_FRAME);
  x = 62;
  y = 111;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "DatabaseFace.ani", 1) : nullptr;
  level = 256;
  state = 0;
}

void DatabaseFacePanel::Destroy() {
  ReleaseAniSet();
}

void DatabaseFacePanel::Update() {
  if (state == 0) {
    // The noise falls from 256 to 32 in 7 updates and holds there, so a resting face is still
    // drawn slightly noisy.
    level -= 32;
    if (level <= 32) {
      level = 32;
      state = 1;
    }
  } else if (state == 2) {
    // Closing takes 8 updates; progress 36 brings the strength in Draw to exactly 0.
    progress += step;
    if (--step <= 0) Kill();
  }
}

void DatabaseFacePanel::Draw() {
  if (!ani || !gBackBuffer) return;
  if (state == 2) {
    ani->Draw(gBackBuffer, x, y, 0, frame, BLEND_ADD, 256 - progress * 256 / 36);
  } else {
    ani->Draw(gBackBuffer, x, y, 0, frame, BLEND_NOISE, level);
  }
}

void DatabaseFacePanel::Close() {
  progress = 0;
  step = 8;
  state = 2;
}

// ---- page notice

void DatabasePageNotice::Create(const ScreenObjectParams* params) {
  layer = 9;
  digit = std::clamp(params->Word(PAGE_NOTICE_PARAM_DIGIT), 0, DATABASE_PAGES - 1);
  skip = params->Word(PAGE_NOTICE_PARAM_SKIP);
  x = 194;
  y = 258;
  level = 0;
  step = 8;
  blinks = 0;
  // A skipped notice has no banner, sound or traces, and its level of 0 takes it to state 2 on its
  // first update.
  if (skip) {
    state = 1;
    return;
  }
  surface = new Surface(180, 20, 0);
  surface->Clear();
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, DATABASE_ANI, 1) : nullptr;
  if (ani) {
    // Pairs of frame and x position, laid side by side into one banner. Digits 0 to 3 select
    // frames 3 to 6.
    const int32_t frames[][2] = {{0, 0}, {2, 16}, {digit + 3, 72}, {7, 90}, {1, 172}};
    for (const auto& f : frames) ani->Draw(surface, f[1], 0, 8, f[0], BLEND_COPY, 256);
  }
  sound = GetDatabaseSound("Database01.wav");
  const int32_t top[] = {168, 254, 400, 254, -1, -1};
  const int32_t bottom[] = {400, 270, 168, 270, -1, -1};
  traces[0] = AddLineTrace(top, 8, 8, 56, 179, 133);
  traces[1] = AddLineTrace(bottom, 8, 8, 56, 179, 133);
  state = 0;
}

void DatabasePageNotice::Destroy() {
  ReleaseDatabaseSound(&sound);
  ReleaseAniSet();
  delete surface;
  surface = nullptr;
}

// The traces are objects of their own and would stay on the screen if only the notice were killed.
void DatabasePageNotice::Discard() {
  for (LineTrace*& t : traces) {
    if (t) t->Kill();
    t = nullptr;
  }
  Kill();
}

void DatabasePageNotice::Update() {
  if (state == 0) {
    level += step;
    const bool input = LeftPressed() || Button1Pressed();
    // The level climbs to 256, then swings between 128 and 256. Four turns take 32 + 16 + 16 + 16
    // = 80 updates; a click or button 1 ends the blinking at once.
    if ((step > 0 && level >= 256) || (step < 0 && level <= 128) || input) {
      step = -step;
      ++blinks;
      if (blinks >= 4 || input) {
        if (sound) sound->Play();
        for (LineTrace*& t : traces) {
          if (t) t->Kill();
          t = nullptr;
        }
        level = 256;
        state = 1;
      }
    }
  } else if (state == 1) {
    // The flash fades in 8 updates. The notice then rests in state 2, drawing nothing, until
    // DiscardNotice removes it.
    level -= 32;
    if (level <= 0) {
      level = 0;
      state = 2;
    }
  }
}

void DatabasePageNotice::Draw() {
  if (skip || !gBackBuffer) return;
  const uint16_t green = PackScreenColor(56, 179, 133);
  if (state == 0) {
    if (surface) surface->Blit(gBackBuffer, x, y, BLEND_ADD, level);
    gBackBuffer->FillRect(168, 256, 401, 269, green, BLEND_ADD, level);
  } else if (state == 1) {
    gBackBuffer->FillRect(168, 254, 401, 270, PackScreenColor(255, 255, 255), BLEND_ADD, level);
  }
}
