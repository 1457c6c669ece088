/*
 * Lets the player pick one of several texts and writes its index into a context variable. The menu
 * draws nothing itself: it creates one button object per text, waits until they have all slid in,
 * then moves the focus and takes the answer. Each button runs its own slide, highlight and text by
 * a state and a counter, and Draw turns counter / total into positions and strengths. The menu's
 * Close starts the buttons' staggered exit and keeps the screen slot until its own closing count
 * ends.
 */
#include "screens/widgets/choice_menu.h"

#include <algorithm>
#include <cstring>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/record_text.h"
#include "adventure/text/text_layout.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"

namespace {

constexpr int32_t kClosingFrames = 16;

// The bytes of a choice text as the button keeps it.
size_t LabelLength(const char* s) {
  // One byte is left for the terminator in the button's label, so the measured length matches what
  // is kept.
  return s ? strnlen(s, CHOICE_TEXT_SIZE - 1) : 0;
}

}  // namespace

ChoiceMenu* NewChoiceMenu() {
  return new ChoiceMenu();
}

void ChoiceMenu::Create(const ScreenObjectParams* params) {
  gCurrentScreens.choice_menu = this;
  current = -1;
  counter = 0;
  state = STATE_OPENING;
  variable = params ? params->Word(CHOICE_MENU_PARAM_VARIABLE) : -1;
  const char* texts[CHOICE_COUNT] = {};
  int32_t n = 0;
  size_t longest = 0;
  for (int32_t i = 0; i < CHOICE_COUNT; ++i) {
    texts[i] = params ? params->Text(CHOICE_MENU_PARAM_FIRST_TEXT + i) : nullptr;
    const size_t len = LabelLength(texts[i]);
    if (len == 0) continue;
    ++n;
    longest = std::max(longest, len);
  }
  if (n == 0) {
    // Nothing to choose from would leave the focus search without an end:
    // the menu answers "none" and goes at once.
    Answer(-1);
    gCurrentScreens.choice_menu = nullptr;
    Kill();
    return;
  }
  // The longest text sets one width for all buttons: 20 bytes give 280 pixels, starting at x 180.
  // Rows are 48 apart, so three buttons start at y 88, 136 and 184.
  const int32_t width = 9 * static_cast<int32_t>(longest) + 100;
  const int32_t bx = 320 - width / 2;
  int32_t by = 160 - 24 * n;
  created = 0;
  for (int32_t i = 0; i < CHOICE_COUNT; ++i) {
    if (LabelLength(texts[i]) == 0) continue;
    ScreenObjectParams p{};
    p.words[CHOICE_ITEM_PARAM_STRING] = i;
    p.words[CHOICE_ITEM_PARAM_X] = bx;
    p.words[CHOICE_ITEM_PARAM_Y] = by;
    p.words[CHOICE_ITEM_PARAM_WIDTH] = width;
    p.words[CHOICE_ITEM_PARAM_DELAY] = 4 * created;
    p.words[CHOICE_ITEM_PARAM_ORDER] = created;
    p.SetPointer(CHOICE_ITEM_PARAM_TEXT, texts[i]);
    // The slot is the string index, so empty texts leave null gaps that every loop over buttons
    // must skip. Position, delay and number follow created instead, which closes the gaps on the
    // screen.
    buttons[i] = static_cast<ChoiceMenuButton*>(AddScreenObject(new ChoiceMenuButton(), &p));
    ++created;
    by += 48;
  }
}

void ChoiceMenu::Destroy() {
  if (gCurrentScreens.choice_menu == this) gCurrentScreens.choice_menu = nullptr;
}

// Without a game context, or with a variable number out of range, the choice is dropped and
// nothing is written.
void ChoiceMenu::Answer(int32_t value) {
  if (!gGameContext || variable < 0 || variable >= CONTEXT_VARIABLES) return;
  gGameContext->variables[variable] = value;
  // The branch points of a scenario, for whoever follows a run in the trace.
  // "選択肢: 変数%dに%dを書きました"
  DebugTrace(
      "\x91I\x91\xf0\x8e\x88: \x95\xcf\x90\x94%d\x82\xc9%d\x82\xf0\x8f\x91\x82\xab\x82\xdc"
      "\x82\xb5\x82\xbd",
      variable, value);
}

void ChoiceMenu::Update() {
  switch (state) {
    case STATE_OPENING: {
      int32_t first = -1;
      for (int32_t i = 0; i < CHOICE_COUNT; ++i) {
        if (!buttons[i]) continue;
        // One button still on its way holds back the whole menu, so no choice can be made before
        // all are shown. This also runs after ShowButtons, and the focus then returns to the first
        // button.
        if (buttons[i]->state != ChoiceMenuButton::STATE_SHOWN) return;
        if (first < 0) first = i;
      }
      current = first;
      if (current >= 0) buttons[current]->FocusOn();
      state = STATE_CHOOSING;
      break;
    }
    case STATE_CHOOSING:
      Choose();
      break;
    case STATE_CLOSING:
      // The slot stays taken for these 16 updates, so whoever watches it sees the menu as open
      // until the exit is nearly done. Buttons with a higher string index may still be sliding out
      // by then.
      if (++counter >= kClosingFrames) {
        if (gCurrentScreens.choice_menu == this) gCurrentScreens.choice_menu = nullptr;
        Kill();
      }
      break;
    default:
      break;
  }
}

void ChoiceMenu::Choose() {
  if (current < 0 || !buttons[current]) return;
  // A click counts only on the button that already has the focus, while the pad button confirms
  // from anywhere.
  if ((GamePad.pressed & PAD_BUTTON1) ||
      ((MouseButtonState & MOUSE_LEFT_PRESSED) && buttons[current]->HitTest(MouseX, MouseY))) {
    Answer(current);
    Close();
    PlaySystemSound(2);
    return;
  }
  if (GamePad.repeat & (PAD_UP | PAD_DOWN)) {
    // The next button up (or down) with wrapping; a lone button finds
    // itself again.
    const int32_t dir = (GamePad.repeat & PAD_UP) ? CHOICE_COUNT - 1 : 1;
    int32_t i = current;
    do {
      // Adding 4 modulo 5 goes back by one without a negative index: up from 0 gives 4. With
      // buttons 0, 2 and 4, down from 0 passes the null at 1 and stops at 2. The loop ends because
      // the current button exists.
      i = (i + dir) % CHOICE_COUNT;
    } while (!buttons[i]);
    Focus(i);
    return;
  }
  // Only a moving pointer takes the focus; one at rest on a button would otherwise undo each pad
  // step.
  if (gMouseMoved) {
    for (int32_t i = 0; i < CHOICE_COUNT; ++i) {
      if (i != current && buttons[i] && buttons[i]->HitTest(MouseX, MouseY)) {
        Focus(i);
        return;
      }
    }
  }
}

void ChoiceMenu::Focus(int32_t index) {
  buttons[current]->FocusOff();
  current = index;
  buttons[current]->FocusOn();
  PlaySystemSound(1);
}

void ChoiceMenu::Close() {
  // The first buttons are gone before the menu: only Close once.
  if (state == STATE_CLOSING) return;
  for (ChoiceMenuButton* b : buttons) {
    if (b) b->Close();
  }
  counter = 0;
  state = STATE_CLOSING;
}

void ChoiceMenu::HideButtons() {
  if (state == STATE_CLOSING) return;
  for (ChoiceMenuButton* b : buttons) {
    if (b) b->Hide();
  }
  // Update does nothing in this state, so the menu takes no input until ShowButtons.
  state = STATE_HIDDEN;
}

void ChoiceMenu::ShowButtons() {
  if (state == STATE_CLOSING) return;
  for (ChoiceMenuButton* b : buttons) {
    if (b) b->Show();
  }
  state = STATE_OPENING;
}

void ChoiceMenuButton::Create(const ScreenObjectParams* params) {
  if (!params) {
    state = STATE_HIDDEN;
    return;
  }
  index = params->Word(CHOICE_ITEM_PARAM_STRING);
  x = params->Word(CHOICE_ITEM_PARAM_X);
  y = params->Word(CHOICE_ITEM_PARAM_Y);
  width = std::max(params->Word(CHOICE_ITEM_PARAM_WIDTH), 1);
  counter = std::max(params->Word(CHOICE_ITEM_PARAM_DELAY), 0);
  number_cell = params->Word(CHOICE_ITEM_PARAM_ORDER) + 8;
  // The button keeps its own copy because ShowText needs the text again each time the button
  // slides back in.
  CopyText(label, sizeof label,
           params->Text(CHOICE_ITEM_PARAM_TEXT) ? params->Text(CHOICE_ITEM_PARAM_TEXT) : "");
  state = STATE_WAITING;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "SelectMenu.ani", 0) : nullptr;
  plate = new Surface(width, kHeight, 1);
  overlay = new Surface(width, kHeight, 1);
  plate->Clear();
  overlay->Clear();
  if (!ani) return;
  auto piece = [this](Surface* s, int32_t frame, int32_t px) {
    ani->Draw(s, px, 0, 0, frame, BLEND_COPY, 256);
  };
  piece(plate, 0, 0);
  piece(plate, 2, 82);
  piece(plate, 6, width - 3);
  piece(overlay, 1, 0);
  piece(overlay, 3, 82);
  piece(overlay, 7, width - 3);
  // Even frames build the plate and odd ones the overlay. The 16-pixel middle piece repeats from x
  // 85, and a last one is set flush against the end piece. At width 280 the repeats end at 245 and
  // the last sits at 261; at width 271 it sits at 252 and overlaps the one at 245.
  for (int32_t px = 85; px < width - 19; px += 16) {
    piece(plate, 4, px);
    piece(overlay, 5, px);
  }
  piece(plate, 4, width - 19);
  piece(overlay, 5, width - 19);
}

void ChoiceMenuButton::Destroy() {
  ReleaseAniSet();
  delete plate;
  plate = nullptr;
  delete overlay;
  overlay = nullptr;
}

void ChoiceMenuButton::Update() {
  switch (state) {
    case STATE_WAITING:
      if (counter > 0) {
        counter -= 1;
      } else {
        state = STATE_SLIDING_IN;
        counter = 0;
        step = 8;
        total = 36;
      }
      break;
    case STATE_SLIDING_IN:
      // Steps 8 down to 1 add up to 36, so the first slide takes eight updates and ends exactly at
      // total. After Show, steps 12 down to 1 reach 78 in twelve.
      counter += step;
      step -= 1;
      if (step <= 0) {
        state = STATE_SHOWN;
        ShowText();
      }
      break;
    case STATE_SHOWN:
      // FocusOn sets 256, and the highlight sinks to half strength in eight updates and stays
      // there.
      if (focused && counter > 128) counter -= 16;
      break;
    case STATE_CLOSING:
      // Each button leaves two frames per string index after the choice.
      if (counter >= 2 * index) {
        counter = 0;
        step = 12;
        total = 78;
        CloseText();
        state = STATE_SLIDING_OUT;
      } else {
        counter += 1;
      }
      break;
    case STATE_SLIDING_OUT:
    case STATE_HIDING:
      counter += step;
      step -= 1;
      if (step <= 0) {
        // Both exits share the same slide; only a closing button is killed, while a hidden one
        // stays for Show.
        if (state == STATE_SLIDING_OUT) {
          Kill();
        } else {
          state = STATE_HIDDEN;
        }
      }
      break;
    default:
      break;
  }
}

void ChoiceMenuButton::ShowText() {
  TextLayoutParams t;
  t.speaker = 0;
  t.window = -1;
  t.x = x + 91;
  t.y = y + 8;
  t.colour = PackScreenColor(240, 240, 0);
  t.kind = TEXT_KIND_COMPACT;
  t.wrap_width = 640;
  t.font = 1;
  t.speed = 2;
  t.text = label;
  ScreenObjectParams p = t.Block();
  text = static_cast<TextLayout*>(AddScreenObjectFront(NewTextLayout(), &p));
}

void ChoiceMenuButton::CloseText() {
  // Dropping the pointer makes a second call harmless, as when a hidden button is closed.
  if (text) text->Close();
  text = nullptr;
}

void ChoiceMenuButton::DrawSlide(int32_t plate_x, int32_t overlay_x, int32_t cell_x, int32_t add,
                                 int32_t alpha) {
  plate->Blit(gBackBuffer, plate_x, y, BLEND_ADD, add);
  overlay->Blit(gBackBuffer, overlay_x, y, BLEND_ALPHA, alpha);
  if (ani) ani->Draw(gBackBuffer, cell_x, y + 16, 0, number_cell, BLEND_ADD, add);
}

void ChoiceMenuButton::Draw() {
  if (!gBackBuffer || !plate || !overlay || total <= 0) return;
  switch (state) {
    case STATE_SLIDING_IN:
      // Plate and overlay come from 128 pixels left and right and meet at x. Halfway, at 18 of 36,
      // they are 64 away, the number cell is at x + 9 and the strengths are 128 and 96.
      DrawSlide(x - 128 + 128 * counter / total, x + 128 - 128 * counter / total,
                x - 23 + 64 * counter / total, 256 * counter / total, 192 * counter / total);
      break;
    case STATE_SHOWN:
    case STATE_CLOSING:
      plate->Blit(gBackBuffer, x, y, BLEND_ADD, 256);
      overlay->Blit(gBackBuffer, x, y, BLEND_ALPHA, 192);
      if (focused) {
        plate->Blit(gBackBuffer, x, y, BLEND_ADD, counter);
        overlay->Blit(gBackBuffer, x, y, BLEND_ADD, counter);
      }
      if (ani) ani->Draw(gBackBuffer, x + 41, y + 16, 0, number_cell, BLEND_ADD, 256);
      break;
    case STATE_SLIDING_OUT:
    case STATE_HIDING:
      // The entry in reverse: the layers part again and both strengths fall to 0.
      DrawSlide(x - 128 * counter / total, x + 128 * counter / total, x + 41 - 64 * counter / total,
                256 - 256 * counter / total, 192 - 192 * counter / total);
      break;
    default:
      break;
  }
}

void ChoiceMenuButton::Close() {
  // The focus must go first: counter now counts the exit delay, and Draw would use it as the
  // highlight strength of a focused button.
  FocusOff();
  counter = 0;
  state = STATE_CLOSING;
}

void ChoiceMenuButton::FocusOn() {
  focused = 1;
  counter = 256;
}

void ChoiceMenuButton::FocusOff() {
  focused = 0;
}

int32_t ChoiceMenuButton::HitTest(int32_t px, int32_t py) const {
  return px >= x && px < x + width && py >= y && py < y + kHeight ? 1 : 0;
}

void ChoiceMenuButton::Hide() {
  FocusOff();
  state = STATE_HIDING;
  counter = 0;
  step = 12;
  total = 78;
  CloseText();
}

void ChoiceMenuButton::Show() {
  // No text is made here; Update adds it once the slide is over.
  state = STATE_SLIDING_IN;
  counter = 0;
  step = 12;
  total = 78;
}
