/*
 * Runs a message window from its eased opening to its removal and ties together the objects that
 * belong to it. Update moves openness through the states and calls the hooks at the turning
 * points; Draw sizes and blends the panel from openness. The window, its text and its face are
 * found through tables indexed by the window id, so the id is checked before a table is used.
 * SetText swaps in a new text with its plate, rules and marker; AdvanceText and
 * CompleteMessageText move that text on and then rule its new lines.
 */
#include "adventure/text/message_window.h"

#include <cstring>

#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/text/backlog.h"
#include "adventure/text/face_icon.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/glyph_task.h"
#include "adventure/text/line_rule.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/text_layout.h"
#include "adventure/text/text_read.h"
#include "adventure/text/wait_marker.h"
#include "platform/raster/display.h"

namespace {

// The step starts at 8 and drops by one per update, so an opening window's openness runs 8, 15,
// 21, 26, 30, 33, 35, 36. The total has to stay the sum of 1 to 8.
constexpr int32_t kOpenSteps = 8;
constexpr int32_t kOpenTotal = 36;
// The same scheme for the frame offset: 6 + 5 + 4 + 3 + 2 + 1 = 21.
constexpr int32_t kPlateSteps = 6;
constexpr int32_t kPlateTotal = 21;
constexpr int32_t kPlateField = 184;

template <typename T>
T* Register(T* object, const ScreenObjectParams* params) {
  // Without a manager AddScreenObject has already deleted the object.
  return static_cast<T*>(AddScreenObject(object, params));
}

bool ValidId(int32_t id) {
  return id >= 0 && id < MESSAGE_WINDOW_COUNT;
}

TextLayout* TextOf(int32_t id) {
  return ValidId(id) ? gWindowTexts[id] : nullptr;
}

FaceIcon* FaceOf(int32_t id) {
  // The cast gives null for an object of another type, so callers need a single test.
  return ValidId(id) ? dynamic_cast<FaceIcon*>(gFaceIcons[id]) : nullptr;
}

}  // namespace

MessageWindow* NewMessageWindow() {
  return new MessageWindow();
}

MessageWindow::~MessageWindow() {
  // Another window may have taken the slot by now, and its entry must stay.
  if (ValidId(index) && gMessageWindows[index] == this) gMessageWindows[index] = nullptr;
}

void MessageWindow::Create(const ScreenObjectParams* p) {
  kind = p->Word(MESSAGE_WINDOW_PARAM_KIND);
  index = p->Word(MESSAGE_WINDOW_PARAM_ID);
  x1 = p->Word(MESSAGE_WINDOW_PARAM_LEFT);
  y1 = p->Word(MESSAGE_WINDOW_PARAM_TOP);
  x2 = p->Word(MESSAGE_WINDOW_PARAM_RIGHT);
  y2 = p->Word(MESSAGE_WINDOW_PARAM_BOTTOM);
  layer = 6;
  if (!ValidId(index)) {
    // Ids index the window tables: another id makes no window.
    dead = 1;
    return;
  }
  width = x2 - x1;
  height = y2 - y1;
  x = (x1 + x2) / 2;
  y = (y1 + y2) / 2;
  openness = 0;
  state = MSGWIN_OPENING;
  open_step = kOpenSteps;
  total = kOpenTotal;
  Init();
}

void MessageWindow::Init() {
  ani = gAniCache && gMainFileSystem ? gAniCache->Get(gMainFileSystem, "Message.ani", 1) : nullptr;
  animation = 0;
  gMessageWindows[index] = this;
  borders[0] = borders[1] = nullptr;
  name_plate = nullptr;
  offset_x = offset_y = 0;
  children.clear();
}

void MessageWindow::Destroy() {
  OnDestroy();
}

void MessageWindow::Update() {
  // Skipping and the bare kinds cut opening and closing to one update; hiding and showing still
  // run through their steps.
  const bool at_once = gSkipActive || kind == MSGWIN_BARE || kind == MSGWIN_BARE_CENTRED;
  // Read before open_step is lowered, so the final step of 1 is still applied and openness ends
  // exactly at the total or at 0.
  const bool last = open_step <= 1;
  switch (state) {
    case MSGWIN_OPENING:
      openness += open_step;
      --open_step;
      if (last || at_once) {
        openness = total;
        open_step = 0;
        OnOpened();
        state = MSGWIN_OPEN;
      }
      break;
    case MSGWIN_CLOSING:
      openness -= open_step;
      --open_step;
      if (last || at_once) {
        openness = 0;
        open_step = 0;
        Kill();
      }
      break;
    case MSGWIN_HIDING:
      openness -= open_step;
      --open_step;
      if (last) state = MSGWIN_HIDDEN;
      break;
    case MSGWIN_SHOWING:
      openness += open_step;
      --open_step;
      if (last) {
        OnShown();
        state = MSGWIN_OPEN;
      }
      break;
    default:
      break;
  }
  EaseStep();
}

void MessageWindow::Draw() {
  if (state == MSGWIN_HIDDEN || !gBackBuffer || total <= 0) return;
  const int32_t o = openness, t = total;
  // Half sizes around the centre: width 200 at openness 18 of 36 gives 18 * 200 / 72 = 50, so the
  // panel is 100 wide.
  const int32_t hw = o * width / (2 * t), hh = o * height / (2 * t);
  const int32_t left = x - hw, top = y - hh, right = x + hw, bottom = y + hh;
  const int32_t level = o * 256 / t;
  const uint16_t even = PackScreenColor(24, 100, 77), odd = PackScreenColor(16, 50, 32);
  if (kind == MSGWIN_FRAMED) {
    if (ani) {
      for (int32_t tick : {4, 5}) ani->Draw(gBackBuffer, left, top, 0, tick, BLEND_ALPHA, level);
      for (int32_t tick : {2, 3}) ani->Draw(gBackBuffer, left, top, 0, tick, BLEND_ADD, level);
      for (int32_t tick : {6, 7}) ani->Draw(gBackBuffer, right, bottom, 0, tick, BLEND_ADD, level);
      for (int32_t tick : {0, 1}) {
        // Ticks 0 and 1 alone follow the eased offset, so the name plate's arrival moves this part
        // of the frame and not the panel.
        ani->Draw(gBackBuffer, left + offset_x, top + offset_y, 0, tick, BLEND_ADD, level);
      }
    }
    gBackBuffer->FillRectStriped(left, top, right, bottom, even, odd, BLEND_ALPHA, o * 192 / t);
  } else if (kind == MSGWIN_PLAIN) {
    gBackBuffer->FillRectStriped(left, top, right, bottom, even, odd, BLEND_ALPHA, o * 128 / t);
  }
  if ((kind == MSGWIN_FRAMED || kind == MSGWIN_PLAIN) && ani && CurrentTextRead()) {
    ani->Draw(gBackBuffer, right - 12, top + 2, 0, 8, BLEND_ADD, level);
  }
  DrawHook();
}

void MessageWindow::Close() {
  if (state == MSGWIN_CLOSING) return;
  state = MSGWIN_CLOSING;
  total = kOpenTotal;
  // Closing starts from full size whatever the openness was, because the steps take off exactly 36
  // and must end at 0.
  openness = kOpenTotal;
  open_step = kOpenSteps;
  OnClosing();
}

void MessageWindow::Show() {
  if (state == MSGWIN_OPEN || state == MSGWIN_SHOWING) return;
  state = MSGWIN_SHOWING;
  openness = 0;
  open_step = kOpenSteps;
  total = kOpenTotal;
}

void MessageWindow::Hide() {
  if (state == MSGWIN_HIDING || state == MSGWIN_HIDDEN) return;
  state = MSGWIN_HIDING;
  total = kOpenTotal;
  openness = kOpenTotal;
  open_step = kOpenSteps;
  OnHide();
}

void MessageWindow::Kill() {
  OnKill();
  dead = 1;
}

void MessageWindow::TraceBorders() {
  // The right and bottom edges are exclusive: x1 = 100 and x2 = 300 give a centre of 200, l = 100
  // and r = 299.
  const int32_t l = x - width / 2, t = y - height / 2;
  const int32_t r = x + width / 2 - 1, b = y + height / 2 - 1;
  // Along the top and down the right; along the bottom and up the left.
  const int32_t first[] = {l, t, r, t, r, b, -1, -1};
  const int32_t second[] = {r, b, l, b, l, t, -1, -1};
  const int32_t* lines[2] = {first, second};
  // The point arrays are local. LineTrace::Create turns them into pixels during Register, so they
  // need not outlive this call.
  for (int32_t i = 0; i < 2; ++i) {
    ScreenObjectParams p{};
    p.words[LINE_TRACE_PARAM_STEPS] = 8;
    p.words[LINE_TRACE_PARAM_TAIL] = 8;
    p.words[LINE_TRACE_PARAM_RED] = 24;
    p.words[LINE_TRACE_PARAM_GREEN] = 100;
    p.words[LINE_TRACE_PARAM_BLUE] = 77;
    p.SetPointer(LINE_TRACE_PARAM_POINTS, lines[i]);
    borders[i] = Register(NewLineTrace(), &p);
  }
}

void MessageWindow::KillBorders() {
  for (LineTrace*& border : borders) {
    if (border) border->Kill();
    border = nullptr;
  }
}

void MessageWindow::OnOpened() {
  // OnShown comes through here as well; the test keeps a second pair from being traced over
  // borders still held.
  if ((kind == MSGWIN_FRAMED || kind == MSGWIN_PLAIN) && !borders[0] && !borders[1]) {
    TraceBorders();
  }
}

void MessageWindow::OnClosing() {
  // The plate finishes closing by itself. Dropping the pointer keeps later calls from touching it
  // once it is gone.
  if (name_plate) name_plate->Close();
  name_plate = nullptr;
  CloseChildren();
  KillBorders();
}

void MessageWindow::OnKill() {
  ReleaseAniSet();
  if (ValidId(index) && gMessageWindows[index] == this) gMessageWindows[index] = nullptr;
  children.clear();
  // Borders have no owner to take them away.
  KillBorders();
}

// The plate and the rules stay held, since OnShown has to bring them back. The borders are killed
// instead and traced afresh by OnOpened.
void MessageWindow::OnHide() {
  if (TextLayout* text = TextOf(index)) text->HideText(1);
  // There is one wait marker for the windows together, so a window touches it just when the wait
  // is its own.
  if (gWaitWindow == index && gWaitMarker) gWaitMarker->SetCloseState();
  if (FaceIcon* face = FaceOf(index)) face->Hide(1);
  if (name_plate) name_plate->HideText(1);
  for (LineRule* rule : children) rule->Hide();
  KillBorders();
}

void MessageWindow::OnShown() {
  if (gWaitWindow == index && gWaitMarker) gWaitMarker->Reshow();
  if (TextLayout* text = TextOf(index)) text->ShowAgain();
  if (FaceIcon* face = FaceOf(index)) face->ShowAgain();
  if (name_plate) name_plate->ShowAgain();
  for (LineRule* rule : children) rule->ShowAgain();
  OnOpened();
}

// The offset runs on counter and step while the size runs on open_step, so both can move in the
// same update.
void MessageWindow::EaseStep() {
  if (step <= 0) return;
  counter += step;
  --step;
  if (ease_total <= 0) return;
  // From 0 to -11 the offset is -11 * 6 / 21 = -3 after one update and -11 once counter reaches
  // 21.
  offset_x = ease_start_x + (ease_target_x - ease_start_x) * counter / ease_total;
  offset_y = ease_start_y + (ease_target_y - ease_start_y) * counter / ease_total;
}

void MessageWindow::StartEase(int32_t tx, int32_t ty) {
  // Starting from the present offset lets a new ease take over from an unfinished one without a
  // jump.
  ease_start_x = offset_x;
  ease_start_y = offset_y;
  ease_target_x = tx;
  ease_target_y = ty;
  counter = 0;
  step = kPlateSteps;
  ease_total = kPlateTotal;
}

void MessageWindow::SetNamePlate(int32_t speaker) {
  if (kind != MSGWIN_FRAMED) return;
  // One byte longer than the copy, so a name that fills its 32 bytes still ends in zero. A speaker
  // out of range leaves it empty, which removes the plate.
  char name[33] = {};
  if (gGameContext && speaker >= 0 && speaker < CONTEXT_SPEAKERS) {
    std::memcpy(name, gGameContext->speaker_names[speaker], 32);
  }
  const int32_t length = static_cast<int32_t>(std::strlen(name));
  if (length == 0) {
    RemoveNamePlate();
    return;
  }
  // When one plate replaces another the frame offset is already at its place or on the way there,
  // so no new ease is started.
  if (name_plate) {
    name_plate->Close();
    name_plate = nullptr;
  } else {
    StartEase(-11, -11);
  }
  const GlyphFont* f1 = GlyphFontByNumber(1);
  const int32_t hw = f1 ? f1->half_width : 0;
  // Signed: a name wider than the field starts left of it.
  TextLayoutParams t;
  t.speaker = 0;
  // This does not disturb window 0: the plate is not entered in gWindowTexts, and
  // TextLayout::Destroy clears a slot just when it holds that very layout.
  t.window = 0;
  // Centres the name by its byte count: 10 bytes at a half width of 12 take 120 of the 184, so the
  // name starts 32 into the field.
  t.x = x1 + 35 + (kPlateField - length * hw) / 2;
  t.y = y1 - 35;
  t.colour = GetSchemeColour(speaker);
  t.kind = TEXT_KIND_PLAIN;
  t.wrap_width = 640;
  t.font = 1;
  t.speed = gSystemData.text_speed;
  t.text = name;
  ScreenObjectParams p = t.Block();
  name_plate = Register(NewTextLayout(), &p);
}

void MessageWindow::RemoveNamePlate() {
  if (!name_plate) return;
  StartEase(0, 0);
  name_plate->Close();
  name_plate = nullptr;
}

void MessageWindow::CloseChildren() {
  // The rules free themselves once faded: the window forgets them now.
  for (LineRule* rule : children) rule->Close();
  children.clear();
}

// rule_line_y is kept between calls, so after a page is added its new lines get rules and the
// earlier ones are not ruled twice.
void MessageWindow::AddLineRules() {
  const TextLayout* text = TextOf(index);
  if (!text) return;
  for (GlyphTask* g : text->Glyphs()) {
    // Ruby glyphs are in font 0 and get no rule.
    if (g->font == 0 || g->y <= rule_line_y) continue;
    rule_line_y = g->y;
    const GlyphFont* f = GlyphFontByNumber(g->font);
    ScreenObjectParams p{};
    p.words[LINE_RULE_PARAM_X] = text->origin_x;
    p.words[LINE_RULE_PARAM_Y] = g->y + (f ? f->height : g->height) + 1;
    p.words[LINE_RULE_PARAM_RIGHT] = x2 - 4;
    p.SetPointer(LINE_RULE_PARAM_GLYPH, g);
    if (LineRule* rule = Register(new LineRule(), &p)) children.push_back(rule);
  }
}

void MessageWindow::SetText(int32_t speaker, const char* text, int32_t restore) {
  if (!ValidId(index)) return;
  if (gWindowTexts[index]) gWindowTexts[index]->Close();
  gWindowTexts[index] = nullptr;
  if (gFaceIcons[index]) gFaceIcons[index]->Close();
  gFaceIcons[index] = nullptr;
  CloseChildren();

  TextLayoutParams t;
  t.speaker = speaker;
  t.window = index;
  t.x = x1 + 2;
  t.y = y1 + 2;
  t.colour = GetSchemeColour(speaker);
  t.kind = TEXT_KIND_MESSAGE;
  t.wrap_width = x2 - x1;
  t.font = 1;
  t.speed = gSystemData.text_speed;
  t.text = text ? text : "";
  ScreenObjectParams p = t.Block();
  TextLayout* layout = Register(NewTextLayout(), &p);
  // Must be set before AddLineRules, which finds the text through this table.
  gWindowTexts[index] = layout;
  AppendBacklog(speaker, text ? text : "");

  const bool ruled = kind == MSGWIN_FRAMED || kind == MSGWIN_PLAIN;
  if (ruled) {
    // The new text starts at the top again; with the old value its upper lines would count as
    // ruled already.
    rule_line_y = 0;
    AddLineRules();
  }
  SetNamePlate(speaker);
  // The old marker is closed before gWaitMarker is overwritten. The bare kinds get no new one.
  CloseWaitMarker();
  if (ruled) gWaitMarker = Register(new WaitMarker(), nullptr);
  if (restore) {
    // Text and face are hidden without a fade, then OnShown brings them back when the showing
    // ends.
    if (layout) layout->HideText(0);
    if (FaceIcon* face = FaceOf(index)) face->Hide(0);
    Show();
  }
}

int32_t MessageWindow::AdvanceText() {
  TextLayout* text = TextOf(index);
  // Without a text there is nothing to wait for.
  if (!text || text->Advance() == 1) return 1;
  // Advance may just have laid out another page, whose lines need rules. If it only finished the
  // typing, nothing is added.
  if (kind == MSGWIN_FRAMED || kind == MSGWIN_PLAIN) AddLineRules();
  return 0;
}

void CompleteMessageText(MessageWindow* window) {
  if (!window) return;
  // FlushPage may place the next page's glyphs, so the rules have to come after it.
  if (TextLayout* text = TextOf(window->index)) text->FlushPage();
  if (window->kind == MSGWIN_FRAMED || window->kind == MSGWIN_PLAIN) window->AddLineRules();
}
