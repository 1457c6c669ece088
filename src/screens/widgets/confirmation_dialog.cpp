/*
 * Asks a question with two answers and leaves the result in gConfirmAnswer. Create adds the text,
 * both buttons and the two edge lines as separate screen objects, so this object draws only the
 * band and its pictures. Update opens the band, waits for the left button to come to rest and only
 * then reads input through Choose. Close hands the parts over to their own closing, frees the slot
 * and folds the band up.
 */
#include "screens/widgets/confirmation_dialog.h"

#include <algorithm>
#include <cstring>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/menu_widget.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/text_layout.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"

namespace {

constexpr const char* kAni = "Confirmation.ani";

MenuWidget* AddButton(int32_t index, int32_t start_x, int32_t target_x, int32_t exit_x,
                      int32_t frame) {
  MenuWidgetParams m;
  m.id = index;
  m.start_x = start_x;
  m.start_y = 190;
  m.target_x = target_x;
  m.target_y = 190;
  m.exit_x = exit_x;
  m.exit_y = 210;
  m.animation = 0;
  m.tick = frame;
  m.ani_name = kAni;
  ScreenObjectParams p = m.Block();
  return static_cast<MenuWidget*>(AddScreenObject(new MenuWidget(), &p));
}

LineTrace* AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // The pair -1, -1 ends the list of points.
  const int32_t points[] = {x0, y0, x1, y1, -1, -1};
  // The box never moves, so the edges need no owner to follow; without one
  // they outlive the box safely when they close after it.
  return AddLineTrace(points, 8, 8, 56, 179, 133);
}

}  // namespace

ConfirmationDialog* NewConfirmationDialog() {
  return new ConfirmationDialog();
}

void ConfirmationDialog::Create(const ScreenObjectParams* params) {
  step = 8;
  total = 36;
  counter = 0;
  band = 0;
  state = STATE_OPENING;
  gCurrentScreens.confirmation = this;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kAni, 1) : nullptr;

  const char* text = params ? params->Text(CONFIRMATION_PARAM_QUESTION) : nullptr;
  if (!text) text = "";
  const GlyphFont* font = GlyphFontByNumber(1);
  // The width is kept in 64 bits so that a very long question cannot overflow. Twenty bytes at 8
  // pixels make 160, which puts the text at x 165.
  const int64_t width = static_cast<int64_t>(std::strlen(text)) * (font ? font->half_width : 8);
  TextLayoutParams t;
  t.speaker = 0;
  t.window = -1;
  // Centred over 490 pixels; a question too wide for that starts at the
  // left edge instead of off the screen.
  t.x = static_cast<int32_t>(std::max<int64_t>(0, (490 - width) / 2));
  t.y = 140;
  t.colour = PackScreenColor(240, 240, 0);
  t.kind = TEXT_KIND_COMPACT;
  t.wrap_width = 640;
  t.font = 1;
  t.speed = 2;
  t.text = text;
  ScreenObjectParams p = t.Block();
  message = static_cast<TextLayout*>(AddScreenObject(NewTextLayout(), &p));

  // The buttons cross the screen in opposite directions, each 424 pixels to its target, so waiting
  // for the left one is enough. Their ids 0 and 1 become the answer.
  left = AddButton(0, 640, 216, -240, 2);
  right = AddButton(1, -80, 344, 800, 3);
  // The lines lie 64 pixels above and below y 160, where the fully opened band ends.
  upper = AddEdge(0, 96, 639, 96);
  lower = AddEdge(639, 224, 0, 224);
  PlaySystemSound(6);
}

void ConfirmationDialog::Destroy() {
  ReleaseAniSet();
  // Killed by a scene reset before it answered.
  if (gCurrentScreens.confirmation == this) gCurrentScreens.confirmation = nullptr;
}

void ConfirmationDialog::Update() {
  switch (state) {
    case STATE_OPENING:
      // Steps 8 down to 1 add up to 36, so band grows quickly at first, 14 and then 26, and
      // reaches 64 on the eighth update.
      counter += step;
      step -= 1;
      band = counter * 64 / total;
      if (step <= 0) {
        focused = left;
        if (focused) focused->FocusOn();
        state = STATE_SLIDING;
      }
      break;
    case STATE_SLIDING:
      // A missing left button counts as arrived; otherwise the box would never take an answer.
      if (!left || left->state == MenuWidget::STATE_REST) state = STATE_CHOOSING;
      break;
    case STATE_CHOOSING:
      Choose();
      break;
    case STATE_CLOSING:
      counter -= step;
      step -= 1;
      band = counter * 64 / total;
      if (step <= 0) Kill();
      break;
    default:
      break;
  }
}

void ConfirmationDialog::Choose() {
  const uint32_t mouse = MouseButtonState;
  const uint16_t pressed = GamePad.pressed;
  // The branches exclude each other, so one update does one thing, and confirming wins over a
  // cancel in the same frame.
  if (((mouse & MOUSE_LEFT_PRESSED) && focused && focused->HitTestSurface(MouseX, MouseY)) ||
      (pressed & PAD_BUTTON1)) {
    // The answer is read before Close, which sets focused to null, and stored before the slot is
    // cleared, so a caller waiting on the slot finds it ready.
    gConfirmAnswer = focused ? focused->index : 0;
    Close();
    PlaySystemSound(2);
  } else if ((mouse & MOUSE_RIGHT_PRESSED) || (pressed & PAD_BUTTON2)) {
    gConfirmAnswer = 1;
    Close();
    PlaySystemSound(4);
  } else if (GamePad.repeat & (PAD_LEFT | PAD_RIGHT)) {
    // With two buttons, left and right both simply switch to the other one.
    MoveFocus(focused == left ? right : left);
  } else if (gMouseMoved) {
    for (MenuWidget* button : {left, right}) {
      if (button && button != focused && button->HitTestSurface(MouseX, MouseY)) {
        MoveFocus(button);
      }
    }
  }
}

void ConfirmationDialog::MoveFocus(MenuWidget* to) {
  if (focused) focused->FocusOff();
  focused = to;
  if (focused) focused->FocusOn();
  PlaySystemSound(1);
}

void ConfirmationDialog::Draw() {
  if (!gBackBuffer || total <= 0) return;
  const int32_t level = counter * 256 / total;
  uint16_t colour = 0;
  // The open band is black; while closing it turns grey and darkens again as level falls.
  if (state == STATE_CLOSING) colour = PackScreenColor(level, level, level);
  gBackBuffer->FillRect(0, 160 - band, 640, 160 + band, colour, BLEND_ALPHA, 160);
  if (!ani) return;
  ani->Draw(gBackBuffer, 0, 160 - band, 0, 0, BLEND_ADD, level);
  // This picture moves with the opening band, from 217, 181 to 89, 117.
  ani->Draw(gBackBuffer, 217 - 2 * band, 181 - band, 0, 1, BLEND_ADD, level);
}

void ConfirmationDialog::Close() {
  // Repeated calls stop here, so the closing count is not restarted. Close itself writes no
  // answer, so gConfirmAnswer keeps its value when the box is closed from outside.
  if (state == STATE_CLOSING) return;
  for (ScreenObject* part :
       std::initializer_list<ScreenObject*>{message, left, right, upper, lower}) {
    if (part) part->Close();
  }
  message = nullptr;
  left = right = focused = nullptr;
  upper = lower = nullptr;
  state = STATE_CLOSING;
  // Steps 12 down to 1 take exactly 78 away, so band is 0 when the box is killed.
  step = 12;
  total = counter = 78;
  if (gCurrentScreens.confirmation == this) gCurrentScreens.confirmation = nullptr;
}
