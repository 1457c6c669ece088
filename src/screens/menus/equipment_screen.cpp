/*
 * Runs the loadout screen as a state machine over buttons that animate themselves. The top panel
 * offers ten sets and thirteen slots; deciding on a slot swaps the panel for a scrolling list,
 * where an entry is equipped, read about or ordered for development. The screen's Update handles
 * the input of the current state and starts slides, while each button advances its own slide and
 * draws from a cached picture. Loadout edits go straight into the player's progress through the
 * WAZA calls. The slots' ids and the list buttons' equipped_slot describe the same loadout from
 * two sides and must change together.
 */
#include "screens/menus/equipment_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/glyph_font.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "battle_modes/preview.h"
#include "platform/formats/file_stream.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "screens/database/detail_window.h"
#include "screens/widgets/confirmation_dialog.h"
#include "screens/widgets/scroll_bar.h"

namespace {

constexpr const char* kAni = "Equipment.ani";
constexpr const char* kInfoFile = "EquipmentInfo.dat";
// "この兵器を開発しますか？"
constexpr const char* kDevelopQuestion =
    "\x82\xb1\x82\xcc\x95\xba\x8a\xed\x82\xf0\x8a\x4a\x94\xad\x82\xb5\x82\xdc\x82\xb7\x82\xa9"
    "\x81\x48";
// "装備%2d"
constexpr const char* kSetLabel = "\x91\x95\x94\xf5%2d";

constexpr int32_t kSteps = 8;  // eased moves: 8 + 7 + ... + 1 = 36
// Must equal the sum of the steps: a slide scales its distance by counter / kTotal, and only an
// exact 36 at the end lands the button on its target.
constexpr int32_t kTotal = 36;
// The lowest buttons of the top panel rest at y 160, so a shift of 187 puts them at -27, one row
// height above the edge.
constexpr int32_t kTopDrop = 187;
// Seven rows of 27 pixels, the height from kListTop to 480: a hidden list has its first row at 291
// + 189 = 480.
constexpr int32_t kListRise = 189;
constexpr int32_t kListTop = 291;
constexpr int32_t kRowHeight = 27;
constexpr int32_t kPage = 7;
constexpr int32_t kMaxExp = 10000;
constexpr int32_t kOffX = -200;

enum : int32_t {
  SND_CURSOR = 1,
  SND_DECIDE = 2,
  SND_CANCEL = 4,
  SND_REFUSED = 5,
  SND_OPENED = 6,
  SND_DONE = 7
};

bool IsPart(int32_t id) {
  return EquipPartIndex(id) >= 0;
}

bool Pressed(uint16_t bits) {
  return (GamePad.pressed & bits) != 0;
}

bool AnyConfirm() {
  return (MouseButtonState & (MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED)) != 0 ||
         Pressed(PAD_BUTTON1 | PAD_BUTTON2 | PAD_BUTTON3);
}

// A null object is never under the pointer, so Decide and Information then answer to the pad alone
// and Cancel takes a mouse press anywhere.
bool Over(ScreenObject* o) {
  return o && o->HitTestCell(MouseX, MouseY) != 0;
}

// Decide, information and cancel as the screen reads them: the mouse counts
// on the focused button only, a press elsewhere is a cancel.
bool Decide(ScreenObject* focused) {
  return Pressed(PAD_BUTTON1) || ((MouseButtonState & MOUSE_LEFT_PRESSED) && Over(focused));
}
bool Information(ScreenObject* focused) {
  return Pressed(PAD_BUTTON3) || ((MouseButtonState & MOUSE_RIGHT_PRESSED) && Over(focused));
}
bool Cancel(ScreenObject* focused) {
  // A left press beside the focused button counts here too, so callers must try whatever else such
  // a press could mean before they ask for a cancel.
  return Pressed(PAD_BUTTON2) ||
         ((MouseButtonState & (MOUSE_LEFT_PRESSED | MOUSE_RIGHT_PRESSED)) && !Over(focused));
}

// Gives a single direction even when several are held, up first and left last, because the step
// functions compare it with one bit at a time.
uint16_t RepeatDirection() {
  for (uint16_t d : {PAD_UP, PAD_DOWN, PAD_RIGHT, PAD_LEFT}) {
    if (GamePad.repeat & d) return d;
  }
  return 0;
}

const ImageCell* Cell(const AniSet* ani, int32_t a, int32_t t) {
  return ani ? ani->CellAt(a, t) : nullptr;
}

// Columns [from, to) of a cell, top-left at (x, y).
void DrawCellColumns(const AniSet* ani, int32_t a, int32_t t, Surface* target, int32_t x, int32_t y,
                     int32_t from, int32_t to) {
  const ImageCell* c = Cell(ani, a, t);
  if (!c || !c->GetSurface()) return;
  // from is bounded first and then to against it, so a reversed or too long range shrinks to
  // nothing or to the cell's edge. x is not moved by from: a caller that draws a later stretch
  // passes x already advanced.
  from = std::clamp(from, 0, c->Width());
  to = std::clamp(to, from, c->Width());
  if (to <= from) return;
  const Rect& s = c->Source();
  const Rect part = {s.left + from, s.top, s.left + to, s.bottom};
  c->GetSurface()->BlitRect(target, x, y, &part, BLEND_COPY, 256);
}

// Packs the arguments into the words that EquipmentButton::Create reads back. Callers check the
// result for null before using it.
EquipmentButton* AddButton(int32_t kind, int32_t number, int32_t x, int32_t y, int32_t id,
                           ScrollBar* scroll) {
  ScreenObjectParams p{};
  p.words[EQUIPMENT_BUTTON_PARAM_NUMBER] = number;
  p.words[EQUIPMENT_BUTTON_PARAM_X] = x;
  p.words[EQUIPMENT_BUTTON_PARAM_Y] = y;
  p.words[EQUIPMENT_BUTTON_PARAM_KIND] = kind;
  p.words[EQUIPMENT_BUTTON_PARAM_ID] = id;
  p.SetPointer(EQUIPMENT_BUTTON_PARAM_SCROLL, scroll);
  return static_cast<EquipmentButton*>(AddScreenObject(new EquipmentButton(), &p));
}

// Null entries are skipped, so a button that could not be made does not stop the rest of its
// group.
template <typename F>
void ForEach(EquipmentButton* const* buttons, int32_t n, F f) {
  for (int32_t i = 0; i < n; ++i) {
    if (buttons[i]) f(buttons[i]);
  }
}

}  // namespace

// The order of the tests is the rule. Outside play mode 0, whatever is not owned is locked, even a
// pending development; otherwise pending outranks the status. A part that was obtained but is not
// owned can be developed even while its status is KNOWN, where a weapon of that status stays
// locked.
int32_t EquipVisualOf(bool part, int32_t play_mode, int32_t status, bool pending, bool obtained) {
  const bool owned = status == WAZA_ST_OWNED;
  if (play_mode != 0 && !owned) return EQUIP_VIS_LOCKED;
  if (pending) return EQUIP_VIS_DEVELOPING;
  if (part) {
    if (status == WAZA_ST_DEVELOPABLE) return EQUIP_VIS_DEVELOPABLE;
    if (!owned && obtained) return EQUIP_VIS_DEVELOPABLE;
    if (status == WAZA_ST_KNOWN) return EQUIP_VIS_LOCKED;
    return EQUIP_VIS_NORMAL;
  }
  if (status == WAZA_ST_KNOWN) return EQUIP_VIS_LOCKED;
  if (status == WAZA_ST_DEVELOPABLE) return EQUIP_VIS_DEVELOPABLE;
  return EQUIP_VIS_NORMAL;
}

// Three consecutive ids share one weapon group: 6, 7 and 8 all give 2. Ids outside the weapon
// range, such as the -1 of an empty slot, give -1.
int32_t EquipWeaponIndex(int32_t id) {
  return id >= 0 && id < EQUIP_WEAPONS * 3 ? id / 3 : -1;
}

int32_t EquipPartIndex(int32_t id) {
  return id >= EQUIP_PART_BASE && id < EQUIP_PART_BASE + EQUIP_PARTS ? id - EQUIP_PART_BASE : -1;
}

// Slots are numbered from the bottom row upward, so up adds three and down takes three away. Above
// slots 9 to 11 comes the special slot, then the set row, and vertical moves wrap: up from the set
// row reaches slot 0, down from slots 0 to 2 reaches the set row. Left and right wrap within a row
// of three.
int32_t EquipSlotStep(int32_t focus, uint16_t direction) {
  if (focus == EQUIP_SET_ROW) {
    if (direction == PAD_UP) return 0;
    if (direction == PAD_DOWN) return EQUIP_SPECIAL_SLOT;
    return EQUIP_SET_ROW;
  }
  const int32_t column = focus % 3;
  switch (direction) {
    case PAD_UP:
      if (focus == EQUIP_SPECIAL_SLOT) return EQUIP_SET_ROW;
      return focus >= 9 ? EQUIP_SPECIAL_SLOT : focus + 3;
    case PAD_DOWN:
      return focus <= 2 ? EQUIP_SET_ROW : focus - 3;
    case PAD_RIGHT:
      if (focus == EQUIP_SPECIAL_SLOT) return focus;
      return column == 2 ? focus - 2 : focus + 1;
    case PAD_LEFT:
      if (focus == EQUIP_SPECIAL_SLOT) return focus;
      return column == 0 ? focus + 2 : focus - 1;
    default:
      return focus;
  }
}

// Rows of three from the top down, each direction wrapping. With 21 entries, up from 1 gives 21 -
// 3 + 1 = 19, and down from 19 gives its column, 1. Left and right stay in the row: right from 5
// gives 3.
int32_t EquipListStep(int32_t index, int32_t count, uint16_t direction) {
  const int32_t column = index % 3;
  switch (direction) {
    case PAD_UP:
      return index < 3 ? count - 3 + column : index - 3;
    case PAD_DOWN:
      return index >= count - 3 ? column : index + 3;
    case PAD_RIGHT:
      return column == 2 ? index - 2 : index + 1;
    case PAD_LEFT:
      return column == 0 ? index + 2 : index - 1;
    default:
      return index;
  }
}

// ---------------------------------------------------------------------------
// EquipmentButton

void EquipmentButton::Create(const ScreenObjectParams* params) {
  // A missing block reads as zeros, so the button still gets defined values.
  const ScreenObjectParams p = params ? *params : ScreenObjectParams{};
  number = p.Word(EQUIPMENT_BUTTON_PARAM_NUMBER);
  index = number;
  home_x = p.Word(EQUIPMENT_BUTTON_PARAM_X);
  home_y = p.Word(EQUIPMENT_BUTTON_PARAM_Y);
  kind = p.Word(EQUIPMENT_BUTTON_PARAM_KIND);
  id = p.Word(EQUIPMENT_BUTTON_PARAM_ID);
  scroll = p.Pointer<ScrollBar>(EQUIPMENT_BUTTON_PARAM_SCROLL);
  layer = 9;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kAni, 1) : nullptr;
  // The first cell of this animation also sets the size of the cached picture made below.
  animation = kind == EQUIP_KIND_SET ? 8 : 0;
  tick = 0;
  // A random start and direction keep the buttons from trembling in step with each other.
  jitter = GameRand() % 4;
  jitter_step = GameRand() % 2 ? 1 : -1;
  x = home_x;
  y = home_y;
  const ImageCell* c = Cell(ani, animation, 0);
  // Headers and labels are drawn straight from their cells and get no picture. Without the
  // animation set there is none either, which is why DrawContent tests only surface before it uses
  // ani.
  if (c && kind != EQUIP_KIND_HEADER && kind != EQUIP_KIND_ROW_LABEL &&
      kind != EQUIP_KIND_COLUMN_LABEL) {
    surface = new Surface(c->Width(), c->Height(), 1);
    if (kind == EQUIP_KIND_SET) number_picture = new Surface(c->Width(), c->Height(), 1);
  }
  if (kind == EQUIP_KIND_FLOAT) {
    // A float waits unseen until the screen gives it a technique and a path. The other kinds slide
    // in at once; the screen overrides that for the two lists.
    state = STATE_HIDDEN;
  } else {
    StartSlide(STATE_APPEARING);
  }
  if (kind == EQUIP_KIND_SET) {
    DrawContent();
  } else {
    SetTechnique(id);
  }
}

// The button owns both pictures. Clearing the pointers keeps a later DrawContent or Draw from
// touching freed memory.
void EquipmentButton::Destroy() {
  delete surface;
  surface = nullptr;
  delete number_picture;
  number_picture = nullptr;
  ReleaseAniSet();
}

int32_t EquipmentButton::ScrollY() const {
  // The bar's position counts rows, so position 2 lifts the list by 54 pixels. Buttons outside the
  // lists do not scroll.
  return IsList() && scroll ? kRowHeight * scroll->position : 0;
}

// Restarts the easing. The vertical slides work from the home position and not from the current y,
// so Hide in the middle of an appearance sets out from the fully shown place.
void EquipmentButton::StartSlide(int32_t next_state) {
  state = next_state;
  counter = 0;
  step = kSteps;
}

void EquipmentButton::Show() {
  if (kind == EQUIP_KIND_FLOAT) {
    state = STATE_SHOWN;
    return;
  }
  StartSlide(STATE_APPEARING);
}

void EquipmentButton::Hide() {
  // Without this test a hidden button would jump into view and slide out again.
  if (state == STATE_HIDDEN) return;
  StartSlide(STATE_HIDING);
}

// Unlike Hide, this ends with the button killing itself in Update, and it runs the whole slide
// even for a hidden button.
void EquipmentButton::Close() {
  StartSlide(STATE_CLOSING);
}

// Moves in a straight line from wherever the button is now, which lets a float turn round midway.
// It stays visible at the target, while MoveAway hides it there.
void EquipmentButton::MoveTo(int32_t tx, int32_t ty) {
  from_x = x;
  from_y = y;
  to_x = tx;
  to_y = ty;
  StartSlide(STATE_MOVING_IN);
}

void EquipmentButton::MoveAway(int32_t tx, int32_t ty) {
  MoveTo(tx, ty);
  // Has to follow MoveTo, which sets the state for moving in.
  state = STATE_MOVING_OUT;
}

void EquipmentButton::Focus() {
  focused = 1;
  // Flashes bright on gaining the focus: Update takes off 16 a frame until 64, eight frames later.
  highlight = 192;
}

void EquipmentButton::Unfocus() {
  focused = 0;
}

// An unchanged visual costs no redraw. A new technique under the same visual is redrawn by
// SetTechnique instead.
void EquipmentButton::SetVisual(int32_t v) {
  if (v == visual) return;
  visual = v;
  DrawContent();
}

void EquipmentButton::SetTechnique(int32_t technique) {
  id = technique;
  // Emptied before the lookup, so nothing of the former technique remains if the new one cannot be
  // read.
  name[0] = '\0';
  level = exp = cost = effective_cost = 0;
  // Nothing is read when the player's techniques are not loaded (no mecha
  // in the preview stage) or the id is not one of them: the button then
  // shows its frame and no values.
  if (kind != EQUIP_KIND_SET && kind != EQUIP_KIND_HEADER && kind != EQUIP_KIND_ROW_LABEL &&
      kind != EQUIP_KIND_COLUMN_LABEL) {
    char text[WAZA_NAME_SIZE] = {};
    if (WAZA_Get_Info(technique, text, &level, &exp, &cost, &effective_cost)) {
      // The two buffers may differ in size: the copy takes the smaller one, and the last byte is
      // forced to NUL in case the name was cut.
      std::memcpy(name, text, std::min(sizeof name, sizeof text));
      name[sizeof name - 1] = '\0';
    }
    // The level picks one of three cells and the experience sets the length of a bar, so both are
    // bounded before they are drawn.
    level = std::clamp(level, 0, 2);
    exp = std::clamp(exp, 0, kMaxExp);
  }
  DrawContent();
}

void EquipmentButton::DrawContent() {
  if (!surface) return;
  surface->Clear();
  if (kind == EQUIP_KIND_SET) {
    ani->Draw(surface, 0, 0, 8, 0, BLEND_COPY, 256);
    // The label has a picture of its own so that Draw can dim it for a set that is not selected
    // without redrawing anything here.
    if (number_picture && gGlyphFont0612) {
      number_picture->Clear();
      char text[16];
      std::snprintf(text, sizeof text, kSetLabel, number + 1);
      const int32_t len = static_cast<int32_t>(std::strlen(text));
      // Centred at 7 pixels a byte: two double-byte characters and a padded number make 6 bytes,
      // so the text counts as 42 pixels wide.
      gGlyphFont0612->DrawText(number_picture, text, (surface->Width() - len * 7) / 2, 8,
                               PackScreenColor(255, 255, 255), PackScreenColor(8, 8, 8), 8);
    }
    return;
  }
  const int32_t w = surface->Width(), h = surface->Height();
  const bool part = IsPart(id) || kind == EQUIP_KIND_PART;
  // Puts a mark 3 pixels in from the right edge at half height. Draw uses the same formula to
  // blink a mark over this one, so the two have to change together.
  auto mark = [&](int32_t t, int32_t mode, int32_t lvl) {
    const ImageCell* c = Cell(ani, 10, t);
    if (c) c->Draw(surface, w - c->Width() / 2 - 3, h / 2, mode, lvl);
  };
  auto text = [&] {
    if (gGlyphFont0612 && name[0]) {
      gGlyphFont0612->DrawText(surface, name, 5, 3, PackScreenColor(255, 255, 255),
                               PackScreenColor(8, 8, 8), 8);
    }
  };
  switch (visual) {
    // A locked button gives away neither name nor values; it returns before the text is drawn.
    case EQUIP_VIS_LOCKED:
      ani->Draw(surface, 0, 0, 1, 1, BLEND_COPY, 256);
      ani->Draw(surface, 0, 0, 0, 2, BLEND_COPY, 256);
      return;
    case EQUIP_VIS_DEVELOPING:
    case EQUIP_VIS_DEVELOPABLE:
      // Not owned yet: the frame is darkened and shows the name and a mark, but no bars.
      ani->Draw(surface, 0, 0, 0, 3, BLEND_COPY, 256);
      ani->Draw(surface, 0, 0, 0, 4, BLEND_FADE_BLACK, 192);
      text();
      mark(visual == EQUIP_VIS_DEVELOPING ? 2 : 3, BLEND_COPY, 256);
      return;
    default:
      break;
  }
  ani->Draw(surface, 0, 0, 0, 3, BLEND_COPY, 256);
  if (part) {
    ani->Draw(surface, 0, 0, 0, 1, BLEND_COPY, 256);
    // One column for each point of cost. The helper cuts the bar off at the width of its cell.
    DrawCellColumns(ani, 6, 0, surface, 16, 19, 0, cost);
  } else {
    ani->Draw(surface, 0, 0, 0, 0, BLEND_COPY, 256);
    // One bar from two cells: with cost 40 and effective cost 25, columns 0 to 24 come from the
    // first and 25 to 39 from the second. The full length thus shows the plain cost and the second
    // stretch what is saved.
    DrawCellColumns(ani, 6, 0, surface, 16, 19, 0, effective_cost);
    DrawCellColumns(ani, 6, 1, surface, 16 + effective_cost, 19, effective_cost, cost);
    ani->Draw(surface, 131, 3, 5, level, BLEND_COPY, 256);
    // Full experience fills 48 columns; 5000 of 10000 gives 24.
    DrawCellColumns(ani, 6, 2, surface, 142, 9, 0, exp * 48 / kMaxExp);
  }
  text();
  if (visual == EQUIP_VIS_EQUIPPED) mark(0, BLEND_COPY, 256);
}

void EquipmentButton::Update() {
  switch (state) {
    case STATE_APPEARING:
    case STATE_HIDING:
    case STATE_CLOSING: {
      // Adds 8, then 7, down to 1, so the button starts fast and slows down; step reaches 0 on the
      // eighth update with counter at 36.
      counter += step--;
      // c is how far the button is in view, 36 being fully shown. Hiding and closing run the same
      // path backwards.
      int32_t c = state == STATE_APPEARING ? counter : kTotal - counter;
      if (IsList()) {
        // Lists rise from below. On the first update of an appearance c is 8, so a row stands 189
        // - 42 = 147 pixels under its place. The scroll offset is included, so the list may scroll
        // while it slides.
        y = home_y - ScrollY() + kListRise - c * kListRise / kTotal;
      } else {
        // The top panel comes down from above: with c at 8 a button is still 187 - 41 = 146 pixels
        // too high.
        y = home_y - kTopDrop + c * kTopDrop / kTotal;
      }
      x = home_x;
      if (step <= 0) {
        // A closing button ends its own life here, so the screen need not wait for the slide.
        if (state == STATE_CLOSING) {
          Kill();
          return;
        }
        state = state == STATE_APPEARING ? STATE_SHOWN : STATE_HIDDEN;
      }
      break;
    }
    case STATE_MOVING_IN:
    case STATE_MOVING_OUT:
      counter += step--;
      // Multiplying before dividing keeps the precision, and at counter 36 the result is exactly
      // the target.
      x = from_x + (to_x - from_x) * counter / kTotal;
      y = from_y + (to_y - from_y) * counter / kTotal;
      if (step <= 0) state = state == STATE_MOVING_IN ? STATE_MOVED : STATE_HIDDEN;
      break;
    case STATE_SHOWN:
      // Worked out again on every update, because a shown row has to follow the scroll bar.
      if (IsList()) {
        x = home_x;
        y = home_y - ScrollY();
      }
      break;
    default:
      break;
  }
  if (highlight > 64) highlight = std::max(64, highlight - 16);
  blink += blink_step;
  // Held within 0 to 128 before turning round, since the blend levels in Draw, such as 256 - blink
  // and blink + 128, are built on that range.
  if (blink >= 128 || blink <= 0) {
    blink = std::clamp(blink, 0, 128);
    blink_step = -blink_step;
  }
  // value2 counts updates, and the trembling moves on every fourth one.
  if ((++value2 & 3) == 0) {
    jitter += jitter_step;
    if (jitter <= 0 || jitter >= 3) jitter_step = -jitter_step;
  }
}

void EquipmentButton::Draw() {
  if (state == STATE_HIDDEN || !ani || !gBackBuffer) return;
  // Rows scrolled above the list area are left out whole. At rest no row is cut in half, since
  // scrolling goes by full rows.
  if (IsList() && y < kListTop) return;
  switch (kind) {
    case EQUIP_KIND_SET:
      if (!surface) return;
      surface->Blit(gBackBuffer, x, y, focused ? BLEND_FADE_WHITE : BLEND_COPY,
                    focused ? highlight : 256);
      // Focus whitens the button under the label, while the label's brightness tells which set is
      // in use; the two can be on different sets.
      if (number_picture) {
        number_picture->Blit(gBackBuffer, x, y, selected ? BLEND_COPY : BLEND_FADE_BLACK,
                             selected ? 256 : 128);
      }
      return;
    case EQUIP_KIND_HEADER:
      ani->Draw(gBackBuffer, x, y, 1, 1, BLEND_COPY, 256);
      ani->Draw(gBackBuffer, x, y, 0, 2, BLEND_COPY, 256);
      return;
    case EQUIP_KIND_ROW_LABEL:
      ani->Draw(gBackBuffer, x, y, 2, 1, BLEND_COPY, 256);
      ani->Draw(gBackBuffer, x, y, 2, 0, BLEND_COPY, 256);
      // Six row labels exist, but only numbers 1 to 4 have a picture; the first and last show the
      // bare frame.
      if (number >= 1 && number <= 4) {
        ani->Draw(gBackBuffer, x + 4, y + 5, 3, number - 1, BLEND_COPY, 256);
      }
      return;
    case EQUIP_KIND_COLUMN_LABEL:
      ani->Draw(gBackBuffer, x, y, 1, 1, BLEND_COPY, 256);
      ani->Draw(gBackBuffer, x, y, 1, 0, BLEND_COPY, 256);
      ani->Draw(gBackBuffer, x + 74, y + 3, 4, number, BLEND_COPY, 256);
      return;
    default:
      break;
  }
  if (!surface) return;
  // A slot is lit only at rest, not while it slides in or out; the other kinds stay lit while they
  // move.
  const bool lit = focused && (kind != EQUIP_KIND_SLOT || state == STATE_SHOWN);
  surface->Blit(gBackBuffer, x, y, lit ? BLEND_FADE_WHITE : BLEND_COPY, lit ? highlight : 256);
  const int32_t w = surface->Width(), h = surface->Height();
  // The extra sign needs the top level, full experience and an effective cost of at most a third:
  // with cost 30, an effective 10 qualifies and 11 does not.
  if (visual != EQUIP_VIS_EQUIPPED && level == 2 && exp >= kMaxExp && effective_cost * 3 <= cost) {
    ani->Draw(gBackBuffer, x + 145 + jitter, y + 8, 7, 0, BLEND_FADE_WHITE, blink);
  }
  const ImageCell* m = nullptr;
  switch (visual) {
    case EQUIP_VIS_DEVELOPING:
      // Lies over the same mark in the cached picture, so only this overlay needs drawing each
      // frame to make it pulse.
      if ((m = Cell(ani, 10, 2))) {
        m->Draw(gBackBuffer, x + w - m->Width() / 2 - 3, y + h / 2, BLEND_FADE_BLACK, 256 - blink);
      }
      break;
    case EQUIP_VIS_DEVELOPABLE:
      if ((m = Cell(ani, 10, 3))) {
        m->Draw(gBackBuffer, x + w - m->Width() / 2 - 3, y + h / 2, BLEND_FADE_WHITE, blink);
      }
      break;
    case EQUIP_VIS_LOCKED:
      // Six pictures 20 pixels apart, from 50 left of the centre to 50 right of it. Even and odd
      // ones tremble in opposite directions and fade in opposite phase, one group strongest when
      // the other is weakest.
      for (int32_t i = 0; i < 6; ++i) {
        const int32_t lx = x + w / 2 + 20 * i - 50;
        if (i % 2 == 0) {
          ani->Draw(gBackBuffer, lx, y + h / 2 - jitter + 2, 11, 0, BLEND_ALPHA, 256 - blink);
        } else {
          ani->Draw(gBackBuffer, lx, y + h / 2 + jitter - 2, 11, 0, BLEND_ALPHA, blink + 128);
        }
      }
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// EquipmentScreen

EquipmentScreen* NewEquipmentScreen() {
  // Only one such screen may live at a time. The slot tested here is claimed in Create, not by
  // this function.
  if (gCurrentScreens.equipment_screen) return nullptr;
  return new EquipmentScreen();
}

void EquipmentScreen::Create(const ScreenObjectParams*) {
  gCurrentScreens.equipment_screen = this;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kAni, 1) : nullptr;
  // Without progress the screen still builds: the slots get id -1 and the first set counts as
  // current.
  PlayerProgress* progress = PlayerProgressBlock(0);
  const int32_t current = progress ? progress->current_loadout : 0;
  const WazaLoadout* loadout = progress ? CurrentLoadout(progress) : nullptr;

  ScrollBarParams bar;
  bar.hidden_x = 640;
  bar.hidden_y = kListTop;
  bar.left = 612;
  bar.top = kListTop;
  bar.right = 640;
  bar.bottom = 480;
  bar.position = 0;
  bar.page = kPage;
  // Entries are rows of three, rounded up: 64 weapons make 22. The bar is made before the lists
  // because each list button is handed its pointer.
  bar.entries = (weapon_count + 2) / 3;
  ScreenObjectParams sp = bar.Block();
  scroll_bar = static_cast<ScrollBar*>(AddScreenObject(NewScrollBar(), &sp));
  if (scroll_bar) scroll_bar->Hide();

  for (int32_t i = 0; i < 10; ++i) sets[i] = AddButton(EQUIP_KIND_SET, i, 64 * i, 0, i, nullptr);
  for (int32_t i = 0; i < 13; ++i) {
    const int32_t sx = i < 12 ? (i % 3) * 194 + 58 : 58;
    // Fills upward from the bottom: slots 0 to 2 at y 133, slots 9 to 11 at 52 and the last one
    // alone at 25. EquipSlotStep depends on this layout.
    const int32_t sy = i < 12 ? 133 - (i / 3) * 27 : 25;
    slots[i] = AddButton(EQUIP_KIND_SLOT, i, sx, sy, loadout ? loadout->slots[i] : -1, nullptr);
    if (slots[i]) slots[i]->visual = EQUIP_VIS_EQUIPPED;
    // Create has already drawn the slot with its earlier visual, so the picture is made again.
    if (slots[i]) slots[i]->DrawContent();
  }
  int32_t d = 0;
  // The two headers fill the columns to the right of the last slot, at the same height.
  decorations[d++] = AddButton(EQUIP_KIND_HEADER, 0, 252, 25, 0, nullptr);
  decorations[d++] = AddButton(EQUIP_KIND_HEADER, 1, 446, 25, 1, nullptr);
  for (int32_t k = 0; k < 6; ++k) {
    decorations[d++] = AddButton(EQUIP_KIND_ROW_LABEL, k, 1, 25 + 27 * k, k, nullptr);
  }
  for (int32_t k = 0; k < 3; ++k) {
    decorations[d++] = AddButton(EQUIP_KIND_COLUMN_LABEL, k, 58 + 194 * k, 160, k, nullptr);
  }

  // -1 matches no id, so without a context nothing shows as being developed.
  const int32_t pending = gGameContext ? gGameContext->pending_development : -1;
  for (int32_t g = 0; g < weapon_count; ++g) {
    // A list entry stands for its whole group and carries the group's first id, 3g. Its y is the
    // unscrolled one; ScrollY is taken off later.
    weapons[g] = AddButton(EQUIP_KIND_WEAPON, g, (g % 3) * 194 + 30, (g / 3) * 27 + kListTop, 3 * g,
                           scroll_bar);
    const WazaProgress* w = WazaProgressAt(progress, 3 * g);
    if (weapons[g]) {
      // Cancels the slide that Create started, so the list stays out of sight until Show.
      weapons[g]->state = EquipmentButton::STATE_HIDDEN;
      weapons[g]->SetVisual(
          EquipVisualOf(false, gExecuteAll, w ? w->status : 0, pending == 3 * g, false));
    }
  }
  for (int32_t j = 0; j < EQUIP_PARTS; ++j) {
    parts[j] = AddButton(EQUIP_KIND_PART, j, (j % 3) * 194 + 30, (j / 3) * 27 + kListTop,
                         EQUIP_PART_BASE + j, scroll_bar);
    const WazaProgress* w = WazaProgressAt(progress, EQUIP_PART_BASE + j);
    if (parts[j]) {
      parts[j]->state = EquipmentButton::STATE_HIDDEN;
      parts[j]->SetVisual(EquipVisualOf(true, gExecuteAll, w ? w->status : 0,
                                        pending == EQUIP_PART_BASE + j,
                                        gSystemData.item_obtained[29 + j] != 0));
    }
  }
  // Two loose copies that fly between the panel and the lists: float_a shows the slot being
  // filled, float_b the entry in focus. Id -1 leaves them empty for now.
  float_a = AddButton(EQUIP_KIND_FLOAT, 0, -194, 0, -1, nullptr);
  float_b = AddButton(EQUIP_KIND_FLOAT, 1, -194, 0, -1, nullptr);
  // Comes after the slots and both lists are built, because it looks up the list button of each
  // slot's id and replaces the visual chosen above.
  MarkSet(true);
  set_focus = std::clamp(current, 0, 9);
  if (sets[set_focus]) sets[set_focus]->Select();
  ReadDescriptions();
  BatMenu_Demo_Select(FocusedSlotId());
  state = STATE_OPENING;
}

void EquipmentScreen::Destroy() {
  auto kill = [](EquipmentButton* b) { b->Kill(); };
  ForEach(slots, 13, kill);
  ForEach(weapons, EQUIP_WEAPONS, kill);
  ForEach(parts, EQUIP_PARTS, kill);
  ForEach(decorations, EQUIP_DECORATIONS, kill);
  ForEach(sets, 10, kill);
  if (float_a) float_a->Kill();
  if (float_b) float_b->Kill();
  if (scroll_bar) scroll_bar->Kill();
  ReleaseAniSet();
  // Cleared only if it still names this screen, so another screen's claim is not lost.
  if (gCurrentScreens.equipment_screen == this) gCurrentScreens.equipment_screen = nullptr;
  // The checkpoint keeps the new loadouts. It is written only while it is
  // the one this story's battle preparation made (outside the story it may
  // be an unrelated run's), and without taking anything live from it.
  if (gExecuteAll == 0 && gGameContext && gGameContext->dive_flag) {
    RewriteSaveSlotKeepingLive(SLOT_CHECKPOINT);
  }
}

void EquipmentScreen::ReadDescriptions() {
  FileStream f;
  if (!gMainFileSystem || !f.OpenMember(gMainFileSystem, kInfoFile)) return;
  // Record by record: a short last record is left out with the rest.
  std::vector<uint8_t> bytes;
  uint8_t record[EQUIP_INFO_RECORD_SIZE];
  for (int32_t i = 0; i < EQUIP_INFO_RECORDS; ++i) {
    // Stopping at the first short read leaves a whole number of records, at most 85, which is what
    // DecodeEquipmentInfo demands. If the file is absent the descriptions stay as they were.
    if (f.Read(record, sizeof record) != sizeof record) break;
    bytes.insert(bytes.end(), record, record + sizeof record);
  }
  std::vector<EquipmentInfoRecord> records;
  if (!DecodeEquipmentInfo(bytes.data(), bytes.size(), &records)) return;
  for (size_t i = 0; i < records.size(); ++i) {
    std::memcpy(descriptions[i], records[i].text, EQUIP_INFO_RECORD_SIZE);
    // The text must end within its record.
    descriptions[i][EQUIP_INFO_RECORD_SIZE - 1] = '\0';
  }
}

// The ids of one weapon group share a text, so 6, 7 and 8 all read record 2. The pointer leads
// into this screen's own table and must not outlive it.
const char* EquipmentScreen::Description(int32_t id) const {
  const int32_t w = EquipWeaponIndex(id), p = EquipPartIndex(id);
  if (w >= 0) return descriptions[w];
  if (p >= 0) return descriptions[EQUIP_INFO_PART_BASE + p];
  return "";
}

// Finds the list entry that stands for an id, whatever its level within the group. Null for an
// empty slot or a weapon beyond the listed count; callers have to test it.
EquipmentButton* EquipmentScreen::ItemButton(int32_t id) const {
  const int32_t w = EquipWeaponIndex(id), p = EquipPartIndex(id);
  if (w >= 0 && w < weapon_count) return weapons[w];
  if (p >= 0) return parts[p];
  return nullptr;
}

int32_t EquipmentScreen::FocusedSlotId() const {
  // The set row has no technique of its own, so slot 0 stands in for it.
  const int32_t s = slot_focus == EQUIP_SET_ROW ? 0 : slot_focus;
  return slots[s] ? slots[s]->id : -1;
}

EquipmentButton* EquipmentScreen::FocusedItem(bool parts_list) const {
  return parts_list ? parts[part_focus] : weapons[weapon_focus];
}

// Ties the list buttons to the slots that hold them, or undoes it. Clearing goes back to NORMAL
// without working the visual out again. If two slots held the same group, the higher slot would be
// the one remembered.
void EquipmentScreen::MarkSet(bool equipped) {
  for (int32_t s = 0; s < 13; ++s) {
    EquipmentButton* b = slots[s] ? ItemButton(slots[s]->id) : nullptr;
    if (!b) continue;
    b->SetVisual(equipped ? EQUIP_VIS_EQUIPPED : EQUIP_VIS_NORMAL);
    b->equipped_slot = equipped ? s : -1;
  }
}

void EquipmentScreen::ChooseSet(int32_t set) {
  // The order matters: the old marks are found through the slots' ids, so they must go before the
  // slots are refilled, and the new ones can be set only afterwards.
  MarkSet(false);
  const int32_t old = std::clamp<int32_t>(PlayerProgressBlock(0)->current_loadout, 0, 9);
  if (sets[old]) sets[old]->Deselect();
  WAZA_Loadout_Select(set);
  if (sets[set]) sets[set]->Select();
  const WazaLoadout* loadout = CurrentLoadout(PlayerProgressBlock(0));
  for (int32_t s = 0; s < 13; ++s) {
    if (slots[s]) slots[s]->SetTechnique(loadout->slots[s]);
  }
  MarkSet(true);
}

void EquipmentScreen::FocusSlot(int32_t s) {
  if (slot_focus == EQUIP_SET_ROW) {
    if (sets[set_focus]) sets[set_focus]->Unfocus();
  } else if (slots[slot_focus]) {
    slots[slot_focus]->Unfocus();
  }
  slot_focus = s;
  if (s == EQUIP_SET_ROW) {
    const int32_t current = PlayerProgressBlock(0)->current_loadout;
    // Entering the set row lands on the set in use, not on the one last focused there. The preview
    // keeps showing the last slot.
    set_focus = std::clamp<int32_t>(current, 0, 9);
    if (sets[set_focus]) sets[set_focus]->Focus();
    return;
  }
  if (slots[s]) slots[s]->Focus();
  BatMenu_Demo_Select(FocusedSlotId());
}

// Moves the focus without loading the set; that takes a Decide. Left and right on the pad, in
// contrast, load each set they reach.
void EquipmentScreen::FocusSet(int32_t s) {
  if (slot_focus != EQUIP_SET_ROW && slots[slot_focus]) slots[slot_focus]->Unfocus();
  if (slot_focus == EQUIP_SET_ROW && sets[set_focus]) sets[set_focus]->Unfocus();
  slot_focus = EQUIP_SET_ROW;
  set_focus = s;
  if (sets[s]) sets[s]->Focus();
}

void EquipmentScreen::ShowTopPanel() {
  auto show = [](EquipmentButton* b) { b->Show(); };
  ForEach(sets, 10, show);
  ForEach(slots, 13, show);
  ForEach(decorations, EQUIP_DECORATIONS, show);
  PlaySystemSound(SND_OPENED);
}

void EquipmentScreen::HideTopPanel() {
  auto hide = [](EquipmentButton* b) { b->Hide(); };
  ForEach(sets, 10, hide);
  ForEach(slots, 13, hide);
  ForEach(decorations, EQUIP_DECORATIONS, hide);
}

void EquipmentScreen::CloseTopPanel() {
  auto close = [](EquipmentButton* b) { b->Close(); };
  ForEach(sets, 10, close);
  ForEach(slots, 13, close);
  ForEach(decorations, EQUIP_DECORATIONS, close);
}

void EquipmentScreen::ShowWeaponList() {
  ForEach(weapons, weapon_count, [](EquipmentButton* b) { b->Show(); });
  if (scroll_bar) {
    // The bar is shared by both lists, so its row count is set again at each showing, with at
    // least one row for an empty list.
    scroll_bar->entries = std::max((weapon_count + 2) / 3, 1);
    // Puts the focused row fourth of the seven in view: entry 15 is in row 5, so the position is
    // 2. Rows 0 to 2 give a negative value, which is not bounded here.
    scroll_bar->SetPosition(weapon_focus / 3 - 3);
    scroll_bar->Show();
  }
  PlaySystemSound(SND_OPENED);
}

void EquipmentScreen::HideWeaponList() {
  ForEach(weapons, weapon_count, [](EquipmentButton* b) { b->Hide(); });
  if (scroll_bar) scroll_bar->Hide();
}

void EquipmentScreen::ShowPartList() {
  ForEach(parts, EQUIP_PARTS, [](EquipmentButton* b) { b->Show(); });
  if (scroll_bar) {
    scroll_bar->entries = EQUIP_PARTS / 3;
    scroll_bar->SetPosition(part_focus / 3 - 3);
    scroll_bar->Show();
  }
  PlaySystemSound(SND_OPENED);
}

void EquipmentScreen::HidePartList() {
  ForEach(parts, EQUIP_PARTS, [](EquipmentButton* b) { b->Hide(); });
  if (scroll_bar) scroll_bar->Hide();
}

void EquipmentScreen::ShowList(bool parts_list) {
  parts_list ? ShowPartList() : ShowWeaponList();
}

void EquipmentScreen::HideList(bool parts_list) {
  parts_list ? HidePartList() : HideWeaponList();
}

void EquipmentScreen::OpenDetail(int32_t id) {
  ScreenObjectParams p{};
  p.words[DETAIL_PARAM_NO_PORTRAIT] = 1;  // no portrait
  p.SetPointer(DETAIL_PARAM_TEXT, Description(id));
  detail = static_cast<DetailWindow*>(AddScreenObject(NewDetailWindow(), &p));
}

void EquipmentScreen::CloseDetail() {
  // The window may already be gone, so the pointer is compared with the live one before it is
  // used.
  if (detail && gCurrentScreens.detail_window == detail) detail->Close();
  detail = nullptr;
}

// Swings between 0 and 256 for the picture in Draw. Whoever enters a list state restarts it at 0
// with step 16, so a rise takes 16 updates.
void EquipmentScreen::StepBlink() {
  blink += blink_step;
  if (blink >= 256 || blink <= 0) {
    blink = std::clamp(blink, 0, 256);
    blink_step = -blink_step;
  }
}

void EquipmentScreen::Update() {
  BatMenu_Demo_Step();
  switch (state) {
    case STATE_OPENING:
      // The top panel's buttons slide in with the same timing, so one of them speaks for all.
      // Input is ignored until then.
      if (decorations[0] && decorations[0]->state == EquipmentButton::STATE_SHOWN) {
        slot_focus = 0;
        if (slots[0]) slots[0]->Focus();
        weapon_focus = 0;
        part_focus = 0;
        // Both lists keep a focused entry from here on, even while hidden, so it is lit as soon as
        // its list is shown.
        if (weapons[0]) weapons[0]->Focus();
        if (parts[0]) parts[0]->Focus();
        state = STATE_TOP;
      }
      break;
    case STATE_TOP:
      UpdateTop();
      break;
    case STATE_WEAPONS:
    case STATE_PARTS:
      UpdateList(state == STATE_PARTS);
      break;
    case STATE_WEAPON_DRAG:
    case STATE_PART_DRAG:
      UpdateDrag(state == STATE_PART_DRAG);
      break;
    case STATE_TOP_INFO:
      UpdateInfo(false, false);
      break;
    case STATE_WEAPON_INFO:
    case STATE_PART_INFO:
      UpdateInfo(true, state == STATE_PART_INFO);
      break;
    case STATE_WEAPON_ASK:
    case STATE_PART_ASK:
      UpdateAsk(state == STATE_PART_ASK);
      break;
    default:
      break;
  }
}

void EquipmentScreen::UpdateTop() {
  // At most one of slot and set is non-null, and the branches below use that to tell which row has
  // the focus.
  EquipmentButton* slot = slot_focus == EQUIP_SET_ROW ? nullptr : slots[slot_focus];
  EquipmentButton* set = slot_focus == EQUIP_SET_ROW ? sets[set_focus] : nullptr;
  ScreenObject* focused = slot ? static_cast<ScreenObject*>(slot) : set;
  if (slot && Decide(slot)) {
    // The special slot takes parts; the other twelve take weapons.
    const bool parts_list = slot_focus == EQUIP_SPECIAL_SLOT;
    HideTopPanel();
    ShowList(parts_list);
    if (float_a) {
      float_a->SetVisual(EQUIP_VIS_EQUIPPED);
      float_a->SetTechnique(slot->id);
      // The hiding slide has not moved the slot yet, so the float starts exactly on top of it and
      // travels to the top left corner.
      float_a->SetPosition(slot->x, slot->y);
      float_a->MoveTo(0, 0);
    }
    EquipmentButton* item = FocusedItem(parts_list);
    if (float_b && item) {
      // The second float shows, below the first, what would take the slot's place.
      float_b->SetVisual(item->visual);
      float_b->SetTechnique(item->id);
      float_b->SetPosition(kOffX, 40);
      float_b->MoveTo(0, 40);
    }
    BatMenu_Demo_Compact();
    blink = 0;
    blink_step = 16;
    PlaySystemSound(SND_DECIDE);
    state = parts_list ? STATE_PARTS : STATE_WEAPONS;
    return;
  }
  if (set && Decide(set)) {
    ChooseSet(set_focus);
    PlaySystemSound(SND_DECIDE);
    return;
  }
  // Sets have no description, so this request does nothing in the set row.
  if (slot && Information(slot)) {
    if (float_a) {
      float_a->SetVisual(EQUIP_VIS_EQUIPPED);
      float_a->SetTechnique(slot->id);
      float_a->SetPosition(slot->x, slot->y);
      float_a->MoveTo(0, 0);
    }
    HideTopPanel();
    OpenDetail(slot->id);
    BatMenu_Demo_Compact();
    PlaySystemSound(SND_DECIDE);
    state = STATE_TOP_INFO;
    return;
  }
  // Comes after Decide and Information, since it also takes presses that miss the focused button.
  if (Cancel(focused)) {
    if (slot) slot->Unfocus();
    if (set) set->Unfocus();
    // Nothing is undone on leaving: each change went into the loadout when it was made.
    CloseTopPanel();
    Kill();
    PlaySystemSound(SND_CANCEL);
    return;
  }
  if (const uint16_t d = RepeatDirection()) {
    if (slot_focus == EQUIP_SET_ROW && (d == PAD_LEFT || d == PAD_RIGHT)) {
      // Adding 9 is one step back modulo 10, so left from set 0 gives 9 without a negative
      // remainder.
      const int32_t next = (set_focus + (d == PAD_RIGHT ? 1 : 9)) % 10;
      if (sets[set_focus]) sets[set_focus]->Unfocus();
      ChooseSet(next);
      set_focus = next;
      if (sets[next]) sets[next]->Focus();
    } else {
      FocusSlot(EquipSlotStep(slot_focus, d));
    }
    PlaySystemSound(SND_CURSOR);
    return;
  }
  // Only a moving pointer takes the focus; one lying still would otherwise pull it back after
  // every pad step.
  if (gMouseMoved) {
    for (int32_t s = 0; s < 13; ++s) {
      if (s != slot_focus && Over(slots[s])) {
        FocusSlot(s);
        PlaySystemSound(SND_CURSOR);
        return;
      }
    }
    for (int32_t s = 0; s < 10; ++s) {
      // set_focus keeps its value while a slot has the focus, so the set it names must remain
      // selectable then.
      if ((slot_focus != EQUIP_SET_ROW || s != set_focus) && Over(sets[s])) {
        FocusSet(s);
        PlaySystemSound(SND_CURSOR);
        return;
      }
    }
  }
}

void EquipmentScreen::FocusItem(bool parts_list, int32_t index) {
  EquipmentButton** list = parts_list ? parts : weapons;
  // A reference, so the assignment below updates the focus of the right list.
  int32_t& focus = parts_list ? part_focus : weapon_focus;
  if (list[focus]) list[focus]->Unfocus();
  focus = index;
  EquipmentButton* item = list[focus];
  if (item) {
    item->Focus();
    // On a locked entry the float and the preview keep showing the last unlocked one, so nothing
    // about the locked one is revealed.
    if (item->visual != EQUIP_VIS_LOCKED) {
      if (float_b) {
        float_b->SetVisual(item->visual);
        float_b->SetTechnique(item->id);
      }
      BatMenu_Demo_Select(item->id);
    }
  }
  PlaySystemSound(SND_CURSOR);
}

void EquipmentScreen::Equip(bool parts_list) {
  EquipmentButton* item = FocusedItem(parts_list);
  const int32_t s = parts_list ? EQUIP_SPECIAL_SLOT : slot_focus;
  EquipmentButton* slot = slots[s];
  if (!item || !slot) return;
  // Read before the slot is overwritten, as the trade and the clearing of the old mark need it.
  const int32_t former = slot->id;
  if (float_a) float_a->MoveAway(kOffX, 0);
  // Aims at the home position because the slot itself is hidden above the screen at this moment.
  if (float_b) float_b->MoveAway(slot->home_x, slot->home_y);
  WAZA_Loadout_Put(s, item->id);
  slot->SetTechnique(item->id);
  EquipmentButton* former_item = ItemButton(former);
  // Where the chosen entry was until now, or -1; it is overwritten further down.
  const int32_t k = item->equipped_slot;
  if (former_item != item) {
    // For example, slot 2 holds A and the chosen B sits in slot 5: slot 2 gets B, slot 5 gets A,
    // and A's button now points to 5. If slot 2 was empty, slot 5 receives its -1. Parts have a
    // single slot, so they never trade.
    if (!parts_list && k >= 0 && k != s && slots[k]) {
      // Equipped elsewhere: the two slots trade, so no group is held twice.
      WAZA_Loadout_Put(k, former);
      slots[k]->SetTechnique(former);
      if (former_item) former_item->equipped_slot = k;
    } else if (former_item) {
      // The former entry is in no slot any more and goes back to the plain look. Choosing the
      // entry already in the slot skips both branches.
      former_item->SetVisual(EQUIP_VIS_NORMAL);
      former_item->equipped_slot = -1;
    }
  }
  item->SetVisual(EQUIP_VIS_EQUIPPED);
  item->equipped_slot = s;
  slot->DrawContent();
  ShowTopPanel();
  HideList(parts_list);
  BatMenu_Demo_Normal();
  PlaySystemSound(SND_DONE);
  state = STATE_TOP;
}

void EquipmentScreen::UpdateList(bool parts_list) {
  EquipmentButton* item = FocusedItem(parts_list);
  const int32_t count = parts_list ? EQUIP_PARTS : weapon_count;
  if (item && Decide(item)) {
    // The visual decides what a confirm means: order a development, equip, or refuse, the last for
    // locked entries and for one already in development.
    switch (item->visual) {
      case EQUIP_VIS_DEVELOPABLE: {
        if (float_a) float_a->MoveAway(kOffX, 0);
        if (float_b) float_b->MoveTo(0, 0);
        HideList(parts_list);
        OpenDetail(item->id);
        ScreenObjectParams p{};
        p.SetPointer(CONFIRMATION_PARAM_QUESTION, kDevelopQuestion);
        // No second box can open while another lives; the question then
        // counts as answered no.
        asked = RegisterScreen(NewConfirmationDialog(), &p);
        PlaySystemSound(SND_DECIDE);
        state = parts_list ? STATE_PART_ASK : STATE_WEAPON_ASK;
        return;
      }
      case EQUIP_VIS_NORMAL:
      case EQUIP_VIS_EQUIPPED:
        Equip(parts_list);
        return;
      default:
        PlaySystemSound(SND_REFUSED);
        return;
    }
  }
  // Must stand before the cancel test, because a press on the bar is a press outside the focused
  // entry.
  if ((MouseButtonState & MOUSE_LEFT_PRESSED) && scroll_bar) {
    const int32_t hit = scroll_bar->HitTest(MouseX, MouseY);
    if (hit == ScrollBar::HIT_PAGE_UP) {
      scroll_bar->SetPosition(scroll_bar->position - scroll_bar->page);
      return;
    }
    if (hit == ScrollBar::HIT_PAGE_DOWN) {
      scroll_bar->SetPosition(scroll_bar->position + scroll_bar->page);
      return;
    }
    if (hit == ScrollBar::HIT_THUMB) {
      // The drag is measured from this start each time, so rounding does not add up over the
      // frames.
      drag_position = scroll_bar->position;
      drag_y = MouseY;
      state = parts_list ? STATE_PART_DRAG : STATE_WEAPON_DRAG;
      return;
    }
  }
  if (item && Information(item)) {
    // A description can be read for an entry still to be developed, but not for a locked one.
    if (item->visual == EQUIP_VIS_LOCKED) {
      PlaySystemSound(SND_REFUSED);
      return;
    }
    if (float_a) float_a->MoveAway(kOffX, 0);
    if (float_b) float_b->MoveTo(0, 0);
    HideList(parts_list);
    OpenDetail(item->id);
    PlaySystemSound(SND_DECIDE);
    state = parts_list ? STATE_PART_INFO : STATE_WEAPON_INFO;
    return;
  }
  if (Cancel(item)) {
    EquipmentButton* slot = slots[parts_list ? EQUIP_SPECIAL_SLOT : slot_focus];
    // The copy flies back to where its slot will reappear and hides there.
    if (float_a && slot) float_a->MoveAway(slot->home_x, slot->home_y);
    if (float_b) float_b->MoveAway(kOffX, 40);
    ShowTopPanel();
    HideList(parts_list);
    BatMenu_Demo_Normal();
    PlaySystemSound(SND_CANCEL);
    state = STATE_TOP;
    return;
  }
  const int32_t focus = parts_list ? part_focus : weapon_focus;
  if (const uint16_t d = RepeatDirection()) {
    const int32_t next = EquipListStep(focus, count, d);
    // Left and right stay in the same row, so only vertical steps need to scroll.
    if ((d == PAD_UP || d == PAD_DOWN) && scroll_bar) scroll_bar->SetPosition(next / 3 - 3);
    FocusItem(parts_list, next);
  } else if (gMouseMoved && scroll_bar && MouseY >= scroll_bar->shown_y && MouseY < 480) {
    // The height test above matters here: rows scrolled out of the area are not drawn but still
    // have coordinates the pointer could hit.
    EquipmentButton* const* list = parts_list ? parts : weapons;
    for (int32_t i = 0; i < count; ++i) {
      if (i != focus && Over(list[i])) {
        FocusItem(parts_list, i);
        break;
      }
    }
  }
  StepBlink();
}

void EquipmentScreen::UpdateDrag(bool parts_list) {
  if ((MouseButtonState & MOUSE_LEFT) && scroll_bar) {
    // Moving by 133 pixels scrolls through the full count of entries: with 22 rows, 14 pixels give
    // 308 / 133 = 2 rows.
    scroll_bar->SetPosition(drag_position + (MouseY - drag_y) * scroll_bar->entries / 133);
    return;
  }
  blink = 0;
  blink_step = 16;
  state = parts_list ? STATE_PARTS : STATE_WEAPONS;
}

void EquipmentScreen::UpdateInfo(bool over_list, bool parts_list) {
  const bool open = detail && gCurrentScreens.detail_window == detail &&
                    detail->state == DetailWindow::STATE_SHOWN;
  // Presses count only once the window is fully shown, so the one that opened it cannot close it
  // again.
  if (!open || !AnyConfirm()) return;
  if (!over_list) {
    if (float_a) float_a->MoveAway(kOffX, 0);
    ShowTopPanel();
    CloseDetail();
    BatMenu_Demo_Normal();
    PlaySystemSound(SND_CANCEL);
    state = STATE_TOP;
    return;
  }
  // Restores the places the two floats have over a list, one above the other, after the second had
  // moved to the top for the description.
  if (float_a) float_a->MoveTo(0, 0);
  if (float_b) float_b->MoveTo(0, 40);
  ShowList(parts_list);
  CloseDetail();
  blink = 0;
  blink_step = 16;
  PlaySystemSound(SND_CANCEL);
  state = parts_list ? STATE_PARTS : STATE_WEAPONS;
}

void EquipmentScreen::UpdateAsk(bool parts_list) {
  // The dialog runs by itself and leaves its answer in gConfirmAnswer; this state merely waits for
  // it to be gone. The list then returns whatever the answer was.
  if (gCurrentScreens.confirmation) return;
  if (float_a) float_a->MoveTo(0, 0);
  if (float_b) float_b->MoveTo(0, 40);
  ShowList(parts_list);
  CloseDetail();
  blink = 0;
  blink_step = 16;
  state = parts_list ? STATE_PARTS : STATE_WEAPONS;
  EquipmentButton* item = FocusedItem(parts_list);
  // Remembered because gConfirmAnswer means nothing for this question if the box never opened. An
  // answer of 0 is the yes.
  const bool was_asked = asked;
  asked = false;
  if (!was_asked || gConfirmAnswer != 0 || !item || !gGameContext) return;
  // The development before, if any, can be ordered again later. The
  // context's id comes from saves: one that names no item is just replaced.
  if (EquipmentButton* before = ItemButton(gGameContext->pending_development)) {
    // Only one development is pending at a time, so the earlier one gives up its mark. An entry
    // whose visual has since changed is left alone.
    if (before != item && before->visual == EQUIP_VIS_DEVELOPING) {
      before->SetVisual(EQUIP_VIS_DEVELOPABLE);
    }
  }
  item->SetVisual(EQUIP_VIS_DEVELOPING);
  // Stores the entry's own id, 3g for a weapon, which is the value Create compares with when the
  // screen is next built.
  gGameContext->pending_development = item->id;
  PlaySystemSound(SND_DONE);
}

void EquipmentScreen::Draw() {
  // Pulses only while a list takes input, not during a drag or under a window. The buttons draw
  // themselves.
  if ((state == STATE_WEAPONS || state == STATE_PARTS) && ani && gBackBuffer) {
    ani->Draw(gBackBuffer, 96, 33, 9, 0, BLEND_ADD, blink);
  }
}
