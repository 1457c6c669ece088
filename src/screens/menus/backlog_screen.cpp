/*
 * Shows the read messages as a scrolling stack and runs its input. The screen first waits for the
 * dimmer's picture, then Build copies and tints it, creates one entry per record and slides the
 * stack into view. After that Update hands each frame to HandleInput or to the scroll bar drag.
 * Entries draw their backgrounds from the screen's one picture, so it has to outlive them. Close
 * sends the entries into their collapse and keeps the screen itself alive for a while longer.
 */
#include "screens/menus/backlog_screen.h"

#include <algorithm>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/dimmer_effect.h"
#include "adventure/text/backlog.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/text_layout.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/ptr_list.h"
#include "platform/sound/sound_buffer.h"
#include "screens/widgets/menu_title_banner.h"
#include "screens/widgets/scroll_bar.h"

namespace {

constexpr const char* kBacklogAni = "BackLog.ani";
constexpr int32_t kFaceSize = 48;
constexpr int32_t kFaceMinHeight = 56;
// The bar's track between its two 28-pixel caps.
constexpr int32_t kDragTrack = 376;

uint16_t FrameColour() {
  return PackScreenColor(56, 179, 133);
}

// The bar works in pixels of the stack; asked for a position past the end,
// it keeps the bottom of the stack.
ScrollBar* OpenScrollBar(int32_t total) {
  ScrollBarParams s;
  s.hidden_x = 640;
  s.hidden_y = BACKLOG_VIEW_TOP;
  s.left = 612;
  s.top = BACKLOG_VIEW_TOP;
  s.right = 640;
  s.bottom = BACKLOG_VIEW_BOTTOM;
  s.position = total + BACKLOG_VIEW_HEIGHT;
  s.page = BACKLOG_VIEW_HEIGHT;
  s.entries = total;
  ScreenObjectParams p = s.Block();
  return static_cast<ScrollBar*>(AddScreenObject(NewScrollBar(), &p));
}

}  // namespace

// --- entries ----------------------------------------------------------------

void BacklogEntry::Create(const ScreenObjectParams* params) {
  index = params ? params->Word(BACKLOG_ENTRY_PARAM_PLACE) : 0;
  const int32_t speaker = params ? params->Word(BACKLOG_ENTRY_PARAM_SPEAKER) : 0;
  picture = params ? params->Pointer<Surface>(BACKLOG_ENTRY_PARAM_PICTURE) : nullptr;
  const char* record = params ? params->Text(BACKLOG_ENTRY_PARAM_TEXT) : nullptr;
  TextLayoutParams t;
  t.speaker = speaker;
  t.window = -1;
  t.colour = GetSchemeColour(speaker);
  t.kind = TEXT_KIND_IMMEDIATE;
  t.wrap_width = 560;
  t.font = 1;
  t.speed = 4;
  t.text = record ? record : "";
  ScreenObjectParams p = t.Block();
  // The text object comes first because the height, the face name and the voice flag are all read
  // from it.
  text = static_cast<TextLayout*>(AddScreenObject(NewTextLayout(), &p));
  height = (text ? text->GetHeight() : 0) + 8;
  if (text && text->face_name[0]) {
    face = gPictureCache && gFaceFileSystem
               ? gPictureCache->Get(gFaceFileSystem, text->face_name, 0)
               : nullptr;
    // Without a cached face the entry makes its own surface, which Draw refills with noise every
    // frame. face_missing records who owns it, so that Destroy either deletes it or gives it back
    // to the cache.
    if (!face) {
      face = new Surface(kFaceSize, kFaceSize, 0);
      face_missing = 1;
    }
    // The hot spot is the middle of the face, so drawing it at half the entry's height centres it.
    face_cell = new ImageCell(face, CellRecord{0, 0, face->Width(), face->Height(),
                                               face->Width() / 2, face->Height() / 2});
    height = std::max(height, kFaceMinHeight);
  }
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kBacklogAni, 0) : nullptr;
  has_voice = text ? text->HasVoice() : 0;
  total = 36;
  flash_on = 0;
  state = STATE_AT_REST;
}

void BacklogEntry::Destroy() {
  ReleaseAniSet();
  // The cell was built on the face surface, so it goes first. The picture belongs to the screen
  // and is left alone.
  delete face_cell;
  face_cell = nullptr;
  if (face_missing) {
    delete face;
  } else if (face && gPictureCache) {
    gPictureCache->Release(face);
  }
  face = nullptr;
}

void BacklogEntry::SetPosition(int32_t nx, int32_t ny) {
  x = nx;
  y = ny;
  // The text's first line sits one "g0816" line (16 + 5) below the entry's
  // top.
  if (text) text->SetPosition(text->origin_x, y + 21);
}

void BacklogEntry::MoveTo(int32_t nx, int32_t ny) {
  (void)nx;
  // The move eases out over eight frames: the steps 8, 7, ... 1 add up to the total of 36. Only
  // the vertical target counts.
  move_start_y = y;
  move_target_y = ny;
  counter = 0;
  step = 8;
  total = 36;
  state = STATE_MOVING;
}

int32_t BacklogEntry::HitTestCell(int32_t px, int32_t py) {
  return px >= 32 && px < 592 && py >= y && py < y + height ? 1 : 0;
}

void BacklogEntry::Close() {
  FocusOff();
  state = STATE_COLLAPSING;
  // The collapse runs the same 8 to 1 steps backwards, from 36 down to 0 in eight frames.
  step = 8;
  total = 36;
  counter = 36;
  // The text is a screen object of its own, so it is closed here, and the pointer is cleared so
  // that later calls do not touch it.
  if (text) text->Close();
  text = nullptr;
}

void BacklogEntry::Update() {
  if (state == STATE_MOVING) {
    counter += step;
    step -= 1;
    if (step <= 0) state = STATE_AT_REST;
    // The position follows the step even in the frame that ends the move, so counter is 36 and the
    // entry lands exactly on its target. From -100 to 372, the first frame has counter 8 and gives
    // -100 + 472 * 8 / 36 = 4.
    SetPosition(x, move_start_y + (move_target_y - move_start_y) * counter / total);
  } else if (state == STATE_COLLAPSING) {
    counter -= step;
    step -= 1;
    if (step <= 0) Kill();
  }
  if (flash_on && flash_step > 0) {
    // The two flash values mirror each other: at step 8 flash_progress gains 8 and flash_rise 1,
    // at step 1 they gain 1 and 8.
    flash_progress += flash_step;
    flash_step -= 1;
    flash_rise += 8 - flash_step;
  }
  icon_counter = (icon_counter + 1) % 24;
}

void BacklogEntry::DrawAtRest() {
  // Source and target share the same coordinates, so the strip stays aligned with the screen's
  // picture while the entry scrolls over it.
  const Rect strip = {32, y, 592, y + height};
  const uint16_t frame = FrameColour();
  if (picture) {
    if (flash_on) {
      // k = pulse / 36: the strip lights up at 192 and settles at 64.
      const int32_t level = (256 - 256 * flash_progress / 36) / 2 + 64;
      picture->BlitRect(gBackBuffer, 32, y, &strip, BLEND_FADE_WHITE, level);
    } else {
      picture->BlitRect(gBackBuffer, 32, y, &strip, BLEND_COPY, 256);
    }
  }
  uint16_t outline = frame;
  if (flash_on) {
    const int32_t p = flash_progress;
    // Runs from white at 0 to 56, 179, 133 at 36, which is FrameColour, so the outline does not
    // jump when the flash is over. A change to that colour has to be made here too.
    outline = PackScreenColor(255 - 199 * p / 36, 255 - 76 * p / 36, 255 - 122 * p / 36);
  }
  gBackBuffer->FrameRect(32, y, 592, y + height, outline, BLEND_ALPHA, 128);
  if (face_cell) face_cell->Draw(gBackBuffer, x + 72, y + height / 2, BLEND_COPY, 256);
  if (ani) {
    ani->Draw(gBackBuffer, 32, y, 1, 0, BLEND_ADD, 256);
    ani->Draw(gBackBuffer, 592, y + height, 1, 1, BLEND_ADD, 256);
  }
  gBackBuffer->FillRect(25, y + 40, 30, y + height - 1, frame, BLEND_ADD, 256);
  gBackBuffer->FillRect(594, y + 1, 599, y + height - 40, frame, BLEND_ADD, 256);
  if (has_voice && ani) {
    const int32_t c = icon_counter;
    // The icon shows its three cells twice in the 24-frame cycle while its brightness rises from
    // 256 to 352 at c = 12 and falls back to 264.
    ani->Draw(gBackBuffer, 32, y, 0, (c / 4) % 3, BLEND_ADD, c < 12 ? 256 + 8 * c : (56 - c) * 8);
  }
}

void BacklogEntry::DrawCollapsing() {
  // The entry closes towards its middle line. With height 100 and counter 28, half is 2800 / 36 /
  // 2 = 38 and the level 256 * 28 / 36 = 199.
  const int32_t half = counter * height / 36 / 2;
  const int32_t m = y + height / 2;
  const int32_t level = 256 * counter / 36;
  const uint16_t frame = FrameColour();
  if (picture) {
    const Rect strip = {32, m - half, 592, m + half};
    picture->BlitRect(gBackBuffer, 32, m - half, &strip, BLEND_FADE_WHITE, level);
  }
  if (face_cell) face_cell->DrawScaled(gBackBuffer, x + 72, m, 256, level, BLEND_ADD, level);
  if (ani) {
    ani->Draw(gBackBuffer, 32, m - half, 1, 0, BLEND_ADD, level);
    ani->Draw(gBackBuffer, 592, m + half, 1, 1, BLEND_ADD, level);
  }
  gBackBuffer->FillRect(25, m - half + 40, 30, m + half - 1, frame, BLEND_ADD, level);
  gBackBuffer->FillRect(594, m - half + 1, 599, m + half - 40, frame, BLEND_ADD, level);
  if (has_voice && ani) {
    const int32_t c = icon_counter;
    ani->Draw(gBackBuffer, 32, m - half, 0, (c / 4) % 3, BLEND_ADD, level);
  }
}

void BacklogEntry::Draw() {
  if (!gBackBuffer || y + height < 0 || y > 480) return;
  if (face_missing && face) {
    face->FillRect(0, 0, face->Width(), face->Height(), 0, BLEND_NOISE, 256);
  }
  // The clip keeps scrolled entries out of the banner's rows. It is shared by everything drawn to
  // the back buffer, so the full screen is restored below.
  gBackBuffer->SetClipRect(0, BACKLOG_VIEW_TOP, 640, BACKLOG_VIEW_BOTTOM);
  if (state == STATE_COLLAPSING) {
    DrawCollapsing();
  } else {
    DrawAtRest();
  }
  gBackBuffer->SetClipRect(0, 0, 640, 480);
}

// --- the screen -------------------------------------------------------------

void BacklogScreen::Create(const ScreenObjectParams*) {
  gCurrentScreens.backlog_screen = this;
  std::fill(std::begin(items), std::end(items), nullptr);
  return_button = nullptr;
  current = nullptr;
  scroll_bar = nullptr;
  state = STATE_WAIT_DIMMER;
}

void BacklogScreen::Destroy() {
  if (gCurrentScreens.backlog_screen == this) gCurrentScreens.backlog_screen = nullptr;
  delete picture;
  picture = nullptr;
}

void BacklogScreen::Build() {
  picture = new Surface(640, 480, 0);
  auto* dimmer = dynamic_cast<DimmerEffect*>(gCurrentScreens.effect);
  if (dimmer && dimmer->cache) {
    dimmer->cache->Blit(picture, 0, 0, BLEND_COPY, 256);
  } else if (gBackBuffer) {
    gBackBuffer->Blit(picture, 0, 0, BLEND_COPY, 256);
  }
  // Tints the copy once, so entries drawn from it stand out against the background behind them.
  picture->FillRect(0, 0, 640, 480, PackScreenColor(16, 48, 16), BLEND_ADD, 256);

  total_height = 0;
  entry_count = 0;
  int32_t i = 0;
  // Walks from the newest record backwards, so place 0 is the newest. The limit guards the fixed
  // items array.
  for (void* p = gBacklog ? gBacklog->Last() : nullptr; p && i < BACKLOG_ENTRIES_MAX;
       p = gBacklog->Prev(), ++i) {
    const auto* record = static_cast<const BacklogRecord*>(p);
    ScreenObjectParams e{};
    e.words[BACKLOG_ENTRY_PARAM_PLACE] = i;
    e.words[BACKLOG_ENTRY_PARAM_SPEAKER] = record->kind;
    e.SetPointer(BACKLOG_ENTRY_PARAM_TEXT, record->text);
    e.SetPointer(BACKLOG_ENTRY_PARAM_PICTURE, picture);
    items[i] = static_cast<BacklogEntry*>(AddScreenObject(new BacklogEntry(), &e));
    total_height += items[i]->height;
  }
  entry_count = i;
  int32_t s = 0;
  for (int32_t k = 0; k < entry_count; ++k) {
    // Homes are measured upwards from the stack's bottom at 0. Heights 60 and 40 give home_y -60
    // and -100, and the moves end at 412 and 372, with the newest entry resting on the view's
    // bottom edge.
    s -= items[k]->height;
    items[k]->SetPosition(0, s);
    items[k]->home_y = s;
    items[k]->MoveTo(0, s + BACKLOG_VIEW_BOTTOM);
  }
  banner = OpenMenuTitleBanner(2);
  return_button = OpenMenuBackButton(BACKLOG_RETURN_BUTTON);
  view_position = std::max(0, total_height - BACKLOG_VIEW_HEIGHT);
  if (total_height > BACKLOG_VIEW_HEIGHT) {
    scroll_bar = OpenScrollBar(total_height);
    // The bar's own position is taken over, since it was asked for one past the end.
    if (scroll_bar) view_position = scroll_bar->position;
  }
  // With an empty backlog this is null, and nothing has the focus until the pointer reaches the
  // return button.
  current = items[0];
  if (current) current->FocusOn();
  state = STATE_WAIT_RETURN;
}

void BacklogScreen::Scroll(int32_t old_position, int32_t new_position) {
  if (old_position == new_position) return;
  for (int32_t k = 0; k < entry_count; ++k) {
    // Raising the view position moves the entries up by the same amount; home_y stays as it was.
    if (items[k]) items[k]->SetPosition(0, items[k]->y + old_position - new_position);
  }
}

void BacklogScreen::SetScroll(int32_t position) {
  if (!scroll_bar) return;
  const int32_t old = view_position;
  scroll_bar->SetPosition(position);
  // Reads the position back because the bar may not accept the one requested. The entries then
  // move only as far as the bar did.
  view_position = scroll_bar->position;
  Scroll(old, view_position);
}

void BacklogScreen::FocusTo(MenuWidget* item) {
  if (!item || item == current) return;
  if (current) current->FocusOff();
  current = item;
  current->FocusOn();
  PlaySystemSound(1);
}

void BacklogScreen::HandleInput() {
  // The first input that applies wins: scroll bar, choose, cancel, up and down, then hover. After
  // Close the widget pointers are null, so those branches must return at once.
  const uint32_t mouse = MouseButtonState;
  const uint16_t pressed = GamePad.pressed, repeat = GamePad.repeat;
  if ((mouse & MOUSE_LEFT_PRESSED) && scroll_bar) {
    const int32_t zone = scroll_bar->HitTest(MouseX, MouseY);
    if (zone != ScrollBar::HIT_NONE) {
      if (zone == ScrollBar::HIT_PAGE_UP) {
        SetScroll(view_position - BACKLOG_VIEW_HEIGHT);
      } else if (zone == ScrollBar::HIT_PAGE_DOWN) {
        SetScroll(view_position + BACKLOG_VIEW_HEIGHT);
      } else {
        state = STATE_DRAG;
        drag_position = view_position;
        drag_mouse_y = MouseY;
      }
      return;
    }
  }
  // A click has to hit the focused item; pointing at another one moves the focus first, through
  // the hover code below.
  if (current && (((mouse & MOUSE_LEFT_PRESSED) && current->HitTestCell(MouseX, MouseY)) ||
                  (pressed & PAD_BUTTON1))) {
    if (current == return_button) {
      Close();
      PlaySystemSound(2);
      return;
    }
    // The focus is only ever given to entries and the return button, and the button was handled
    // above, so the cast holds.
    auto* entry = static_cast<BacklogEntry*>(current);
    PlaySystemSound(entry->text && entry->text->ReplayVoice() ? 2 : 5);
    return;
  }
  if ((mouse & MOUSE_RIGHT_PRESSED) || (pressed & PAD_BUTTON2)) {
    Close();
    PlaySystemSound(4);
    return;
  }
  const bool up = (repeat & PAD_UP) != 0, down = (repeat & PAD_DOWN) != 0;
  if ((up || down) && entry_count > 0) {
    const bool on_entry = current && current != return_button;
    const int32_t at = on_entry ? current->index : -1;
    int32_t to;
    if (up) {
      // Up goes to older entries, which have higher indexes, and both directions wrap. With ten
      // entries, up from 9 gives 0 and down from 0 gives 9. From the return button, up starts at
      // the newest and down at the oldest.
      to = !on_entry || at >= entry_count - 1 ? 0 : at + 1;
    } else {
      to = !on_entry || at <= 0 ? entry_count - 1 : at - 1;
    }
    if (current) current->FocusOff();
    current = items[to];
    current->FocusOn();
    if (scroll_bar) {
      const BacklogEntry* e = items[to];
      // Centres the entry in the view. Adding total_height turns home_y into a row from the
      // stack's top: with a total of 1000, home_y -600 and height 100, the middle is row 450 and
      // the view starts at 450 - 216 = 234.
      SetScroll(total_height + e->home_y + e->height / 2 - BACKLOG_VIEW_HEIGHT / 2);
    }
    PlaySystemSound(1);
    return;
  }
  // Only a moving mouse takes the focus, so a resting pointer does not undo a choice made with the
  // pad.
  if (gMouseMoved) {
    for (int32_t k = 0; k < entry_count; ++k) {
      if (items[k] && items[k] != current && items[k]->HitTestCell(MouseX, MouseY)) {
        FocusTo(items[k]);
        return;
      }
    }
    if (return_button && return_button != current &&
        return_button->HitTestSurface(MouseX, MouseY)) {
      FocusTo(return_button);
    }
  }
}

void BacklogScreen::Update() {
  switch (state) {
    case STATE_WAIT_DIMMER: {
      // The dimmer makes its held picture at its first draw while holding;
      // opened without a dimmer, the screen as it is serves as the picture.
      const auto* dimmer = dynamic_cast<const DimmerEffect*>(gCurrentScreens.effect);
      // A holding dimmer without a picture gets a few frames to make one; after that Build falls
      // back to the back buffer.
      if (!dimmer || (dimmer->state == DIMMER_HOLDING && (dimmer->cache || ++counter > 2))) {
        Build();
      }
      break;
    }
    case STATE_WAIT_RETURN:
      if (!return_button || return_button->state != MenuWidget::STATE_SLIDE_IN) state = STATE_INPUT;
      break;
    case STATE_INPUT:
      HandleInput();
      break;
    case STATE_DRAG:
      if (MouseButtonState & MOUSE_LEFT) {
        // Works from the position at the start of the drag, so rounding does not build up. With a
        // stack of 1000 rows, 10 pixels of mouse travel scroll 10 * 1000 / 376 = 26 rows.
        SetScroll(drag_position + (MouseY - drag_mouse_y) * total_height / kDragTrack);
      } else {
        state = STATE_INPUT;
      }
      break;
    case STATE_CLOSED:
      if (--counter <= 0) Kill();
      break;
    default:
      break;
  }
}

void BacklogScreen::Close() {
  if (gVoiceBuffer) gVoiceBuffer->Stop();
  if (banner) banner->Close();
  banner = nullptr;
  // Entries finish their collapse and remove themselves, so the screen drops its pointers here.
  for (int32_t k = 0; k < entry_count; ++k) {
    if (items[k]) items[k]->Close();
    items[k] = nullptr;
  }
  if (return_button) return_button->Close();
  return_button = nullptr;
  if (scroll_bar) scroll_bar->Close();
  scroll_bar = nullptr;
  current = nullptr;
  // Frees the slot now, not when the countdown ends. Destroy repeats the check for a screen that
  // goes without Close.
  if (gCurrentScreens.backlog_screen == this) gCurrentScreens.backlog_screen = nullptr;
  state = STATE_CLOSED;
  // Destroy deletes the picture the collapsing entries still draw from. They need eight frames,
  // and the 256-frame countdown leaves ample room for that.
  counter = 256;
}

BacklogScreen* NewBacklogScreen() {
  return new BacklogScreen();
}
