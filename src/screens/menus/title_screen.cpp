/*
 * Runs the title menu as one screen object that owns two logos and up to nine entries and moves
 * through states in Update. Create resets the game and starts a fade; when that is over
 * CreateParts makes the visible objects, and input waits until the last entry has slid in. A
 * chosen entry either ends the screen, leaving its number in a context variable before Destroy
 * lets the script run on, or opens the load menu or the options over a dimmed title. Update then
 * watches for that screen's slot to empty, undims and takes input again.
 */
#include "screens/menus/title_screen.h"

#include <cstdlib>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/backlog.h"
#include "battle/progress.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "screens/menus/save_menu.h"
#include "screens/options/options_screen.h"

namespace {

constexpr const char* kLogoAni = "TITLE_LOGO.ani";
constexpr const char* kMenuAni = "TITLE_MENU.ani";
constexpr const char* kMakerPicture = "TITLE_VORN2002.bmp";
constexpr int32_t kVisual = 914;
constexpr int32_t kFade = 20;
constexpr int32_t kEntryX = 12;
constexpr int32_t kFirstEntryY = 16;
constexpr int32_t kEntrySpacing = 34;
constexpr int32_t kResultVariable = 63;

// The unlock switches of the bonus items, in their settings-file order.
enum { SWITCH_ITEM24 = 0, SWITCH_ITEM26 = 1, SWITCH_ITEM25 = 2, SWITCH_ITEM27 = 3 };

// Play modes the load entries start.
constexpr int32_t kSurvivalMode = 1;
constexpr int32_t kChallengeMode = 5;

}  // namespace

TitleScreen* NewTitleScreen() {
  return new TitleScreen();
}

// Entries 2 and 3 share one switch, and entries 5 and 6 read slots 2 and 1, because the switches
// are stored in another order than the menu's. The default lets 0, 1, 7 and 8 through and refuses
// numbers outside the menu.
bool TitleScreen::EntryEnabled(int32_t entry) {
  const int32_t* s = gSystemData.item_switches;
  switch (entry) {
    case 2:
    case 3:
      return s[SWITCH_ITEM27] != 0;
    case 4:
      return s[SWITCH_ITEM24] != 0;
    case 5:
      return s[SWITCH_ITEM25] != 0;
    case 6:
      return s[SWITCH_ITEM26] != 0;
    default:
      return entry >= 0 && entry < TITLE_ENTRY_COUNT;
  }
}

// The parts are not made here: STATE_STARTING holds them back until the effect slot is empty.
// Their pointers are nulled now because Close tests them and must find null if it runs before
// CreateParts.
void TitleScreen::Create(const ScreenObjectParams*) {
  gGameContext->Reset();
  ResetPlayerProgress(PlayerProgressBlock(0));
  ResetPlayerProgress(PlayerProgressBlock(1));
  ClearBacklog();
  current = nullptr;
  logo = nullptr;
  maker_logo = nullptr;
  for (TitleMenuButton*& e : entries) e = nullptr;
  state = STATE_STARTING;
  ShowVisual(kVisual);
  FadeIn(kFade);
  BuildGameMenuButtons(0);
}

void TitleScreen::Destroy() {
  WaitKind = WAIT_RUN;
}

// Kills the parts outright instead of calling their own Close, so they play no fade or slide of
// their own. The pointers are cleared with them, since HandleInput and MoveFocus test current
// before using it.
void TitleScreen::Close() {
  if (logo) logo->Kill();
  if (maker_logo) maker_logo->Kill();
  for (TitleMenuButton*& e : entries) {
    if (e) e->Kill();
    e = nullptr;
  }
  logo = nullptr;
  maker_logo = nullptr;
  current = nullptr;
}

void TitleScreen::CreateParts() {
  logo = static_cast<TitleLogo*>(AddScreenObject(new TitleLogo(), nullptr));
  maker_logo = static_cast<MakerLogo*>(AddScreenObject(new MakerLogo(), nullptr));
  int32_t y = kFirstEntryY;
  for (int32_t i = 0; i < TITLE_ENTRY_COUNT; ++i) {
    // A skipped entry does not advance y, so the list closes up: entry 4 stands at 16 + 3 * 34 =
    // 118 without the extra entry and at 152 with it. The skipped slot stays null, so code that
    // walks entries has to test it.
    if (i == TITLE_EXTRA_ENTRY && !gExtraPicture5) continue;
    ScreenObjectParams p{};
    p.words[TITLE_ENTRY_PARAM_NUMBER] = i;
    p.words[TITLE_ENTRY_PARAM_X] = kEntryX;
    p.words[TITLE_ENTRY_PARAM_Y] = y;
    entries[i] = static_cast<TitleMenuButton*>(AddScreenObject(new TitleMenuButton(), &p));
    y += kEntrySpacing;
  }
  // Must agree with TitleMenuButton::Create, which gives the starting focus to index 0.
  current = entries[0];
}

void TitleScreen::Update() {
  switch (state) {
    case STATE_STARTING:
      if (gCurrentScreens.effect) return;
      CreateParts();
      state = STATE_SLIDING_IN;
      break;
    case STATE_SLIDING_IN:
      // Each entry waits as many frames as its number, so entry 8 arrives last and its rest means
      // the others are in place. A null entry 8 must not hold the menu back.
      if (!entries[8] || entries[8]->state == TitleMenuButton::STATE_SHOWN) state = STATE_INPUT;
      break;
    case STATE_INPUT:
      HandleInput();
      break;
    case STATE_CLOSING:
      if (!gCurrentScreens.effect) Kill();
      break;
    case STATE_LOAD_MENU:
      // A load under way restarts the game, which takes the title away.
      if (!gCurrentScreens.save_menu && gFlowState != FLOW_RESTART) {
        EndScreenDim();
        // Takes back the play mode OnEntry set for entries 2 and 3, as the load menu was left
        // without a load. During a restart the test above keeps the mode.
        gExecuteAll = 0;
        state = STATE_RETURNING;
      }
      break;
    case STATE_RETURNING:
      if (!gCurrentScreens.effect) state = STATE_INPUT;
      break;
    case STATE_OPTIONS:
      if (!gCurrentScreens.options_screen) {
        EndScreenDim();
        state = STATE_RETURNING;
      }
      break;
    default:
      break;
  }
}

void TitleScreen::HandleInput() {
  // A click counts only on the entry that already has the focus; moving the mouse over an entry is
  // what gives it the focus, in the last branch.
  const bool click =
      (MouseButtonState & MOUSE_LEFT_PRESSED) && current && current->Contains(MouseX, MouseY);
  if (click || (GamePad.pressed & PAD_BUTTON1)) {
    if (!current) return;
    if (current->enabled) {
      // OnEntry can reach Close, which nulls current, so nothing after this call may use it.
      OnEntry(current->index);
      PlaySystemSound(3);
    } else {
      PlaySystemSound(5);
    }
  } else if (GamePad.repeat & PAD_UP) {
    MoveFocus(Neighbour(current ? current->index : 0, -1));
  } else if (GamePad.repeat & PAD_DOWN) {
    MoveFocus(Neighbour(current ? current->index : 0, +1));
  } else if (gMouseMoved) {
    for (TitleMenuButton* e : entries) {
      if (e && e != current && e->Contains(MouseX, MouseY)) {
        MoveFocus(e);
        break;
      }
    }
  }
}

TitleMenuButton* TitleScreen::Neighbour(int32_t from, int32_t dir) const {
  int32_t i = from;
  for (int32_t tries = 0; tries < TITLE_ENTRY_COUNT; ++tries) {
    // Adding the count keeps the remainder from going negative: up from 0 gives (0 - 1 + 9) % 9 =
    // 8. The ninth try is the start itself, so a lone entry finds itself and an empty menu gives
    // null.
    i = (i + dir + TITLE_ENTRY_COUNT) % TITLE_ENTRY_COUNT;
    if (entries[i]) return entries[i];
  }
  return nullptr;
}

void TitleScreen::MoveFocus(TitleMenuButton* to) {
  if (!to) return;
  if (current) current->FocusOff();
  current = to;
  current->FocusOn();
  PlaySystemSound(1);
}

// Only begins the ending: the screen outlives its parts until the fade-out has left the effect
// slot, and then Update kills it.
void TitleScreen::CloseTitle(int32_t entry) {
  FadeOut(kFade);
  Close();
  state = STATE_CLOSING;
  gGameContext->variables[kResultVariable] = entry;
  RemoveVisual();
}

void TitleScreen::OnEntry(int32_t entry) {
  switch (entry) {
    case 0:
    case 4:
    case 5:
    case 6:
    case 8:
      CloseTitle(entry);
      break;
    case 1:
    case 2:
    case 3: {
      if (entry == 2) gExecuteAll = kSurvivalMode;
      if (entry == 3) gExecuteAll = kChallengeMode;
      StartScreenDim(kFade, 0);
      ScreenObjectParams p{};
      p.words[SLOT_MENU_PARAM_SAVING] = 0;
      RegisterScreen(NewSaveMenu(), &p);
      state = STATE_LOAD_MENU;
      break;
    }
    case 7:
      StartScreenDim(kFade, 0);
      RegisterScreen(NewOptionsScreen(), nullptr);
      state = STATE_OPTIONS;
      break;
    default:
      break;
  }
}

void TitleLogo::Create(const ScreenObjectParams*) {
  layer = 1;
  x = 320;
  y = 384;
  level = 0;
  state = STATE_FADING_IN;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kLogoAni, 1) : nullptr;
  if (ani && ani->Picture()) ani->Picture()->BuildEdgeAlpha();
}

void TitleLogo::Destroy() {
  ReleaseAniSet();
}

void TitleLogo::Update() {
  if (state == STATE_FADING_IN) {
    level += 16;
    if (level >= 256) {
      level = 256;
      state = STATE_SHOWN;
    }
  } else if (state == STATE_FADING_OUT) {
    level -= 16;
    if (level <= 0) Kill();
  }
}

void TitleLogo::Draw() {
  if (!ani || !gBackBuffer) return;
  ani->Draw(gBackBuffer, x, y, 0, 0, BLEND_ADD, level);
  ani->Draw(gBackBuffer, x, y, 0, 1, BLEND_ALPHA, level);
}

void TitleLogo::Close() {
  state = STATE_FADING_OUT;
  // Starts from full even if the logo was still fading in, so the fade-out takes 16 frames.
  level = 256;
}

void MakerLogo::Create(const ScreenObjectParams*) {
  layer = 1;
  x = 320;
  y = 450;
  amplitude = 256;
  state = STATE_SETTLING;
  surface = gPictureCache ? gPictureCache->Get(gMainFileSystem, kMakerPicture, 1) : nullptr;
}

void MakerLogo::Destroy() {
  if (surface && gPictureCache) gPictureCache->Release(surface);
  surface = nullptr;
}

void MakerLogo::Update() {
  if (state == STATE_SETTLING) {
    if (amplitude > 0) amplitude -= 16;
  } else {
    amplitude += 16;
    if (amplitude >= 256) Kill();
  }
}

void MakerLogo::Draw() {
  if (!surface || !gBackBuffer) return;
  const int32_t a = amplitude;
  const int32_t height = surface->Height();
  const int32_t h2 = height / 2;
  for (int32_t r = 0; r < height; ++r) {
    // The test for 0 avoids a remainder by zero once the picture has settled. At a = 128 a
    // non-negative random number gives a jitter of -64 to 63; in a picture 40 rows high, row 10
    // takes half of it.
    const int32_t c = a <= 0 ? 0 : GameRand() % a - a / 2;
    // A picture one row high has no rows to scatter about its middle.
    const int32_t dx = h2 > 0 ? std::abs(r - h2) * c / h2 : 0;
    const Rect src = {0, r, surface->Width(), r + 1};
    // Brightness runs against the jitter: at amplitude 256 the rows are added at level 0, at 0
    // with the full 256.
    surface->BlitRect(gBackBuffer, x + dx, y + r, &src, BLEND_ADD, 256 - a);
  }
}

void MakerLogo::Close() {
  state = STATE_BREAKING;
}

void TitleMenuButton::Create(const ScreenObjectParams* params) {
  layer = 1;
  index = params ? params->Word(TITLE_ENTRY_PARAM_NUMBER) : 0;
  x = params ? params->Word(TITLE_ENTRY_PARAM_X) : kEntryX;
  y = params ? params->Word(TITLE_ENTRY_PARAM_Y) : 0;
  enabled = TitleScreen::EntryEnabled(index) ? 1 : 0;
  focused = index == 0 ? 1 : 0;
  // The counter serves each state in turn: frames left to wait, distance slid, then the
  // highlight's level.
  counter = index;
  step = 0;
  total = 36;
  state = STATE_WAITING;
  animation = 0;
  tick = index;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kMenuAni, 1) : nullptr;
}

void TitleMenuButton::Destroy() {
  ReleaseAniSet();
}

void TitleMenuButton::FocusOn() {
  focused = 1;
  counter = 256;
}

// Tests the entry's resting place, not the offset Draw adds during a slide. The right and bottom
// edges lie outside.
bool TitleMenuButton::Contains(int32_t px, int32_t py) const {
  const ImageCell* cell = ani ? ani->CellAt(0, index) : nullptr;
  if (!cell) return false;
  Rect r;
  cell->GetRect(&r, x, y);
  return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

void TitleMenuButton::Update() {
  switch (state) {
    case STATE_WAITING:
      if (counter > 0) {
        --counter;
        return;
      }
      state = STATE_SLIDING_IN;
      counter = 0;
      step = 8;
      total = 36;
      PlaySystemSound(6);
      break;
    case STATE_SLIDING_IN:
    case STATE_SLIDING_OUT:
      // The steps 8, 7 and so on down to 1 add up to 36, which is total, so the entry slows down
      // and ends its path after eight frames. Another first step needs another total.
      counter += step;
      step -= 1;
      if (step > 0) return;
      if (state == STATE_SLIDING_OUT) {
        Kill();
      } else {
        counter = 256;
        state = STATE_SHOWN;
      }
      break;
    case STATE_SHOWN:
      // The highlight sinks from 256 to 128 in eight frames and stays there; FocusOn sets it back
      // to 256.
      if (focused && counter > 128) counter -= 16;
      break;
    default:
      break;
  }
}

void TitleMenuButton::Draw() {
  if (!ani || !gBackBuffer || state == STATE_WAITING) return;
  int32_t dx = x;
  // The path is 120 long: after the first step counter is 8, 8 * 120 / 36 = 26, and the entry
  // stands 94 left of its place.
  if (state == STATE_SLIDING_IN) dx = x - 120 + counter * 120 / total;
  if (state == STATE_SLIDING_OUT) dx = x - counter * 120 / total;
  if (enabled) {
    ani->Draw(gBackBuffer, dx, y, 0, index, BLEND_ADD, 256);
  } else {
    ani->Draw(gBackBuffer, dx, y, 0, index, BLEND_ALPHA, 128);
  }
  if (state == STATE_SHOWN && focused) ani->Draw(gBackBuffer, dx, y, 1, index, BLEND_ADD, counter);
}

void TitleMenuButton::Close() {
  state = STATE_SLIDING_OUT;
  counter = 0;
  step = 8;
  total = 36;
}
