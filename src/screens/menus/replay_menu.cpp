/*
 * Runs the list of kept replays, either to play one back from a chosen wave or to keep the running
 * replay in a slot. Rows are composed from gReplaySummaries, which a successful copy updates.
 * Choosing a row opens a confirmation dialog, and for playback a wave selector beside it;
 * AfterConfirmation then reads gConfirmAnswer and the selector's value. It either copies the file
 * and rebuilds the row, or closes the menu and hands slot and wave to the wave mode. Slots and
 * waves count from 0 inside, while replay file numbers and the shown texts count from 1.
 */
#include "screens/menus/replay_menu.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/script/script_commands.h"
#include "adventure/text/glyph_font.h"
#include "battle/data_file.h"
#include "battle/replay.h"
#include "battle_modes/wave.h"
#include "host/files.h"
#include "host/message_box.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/decimal_digits.h"
#include "platform/shell/input.h"
#include "platform/shell/util.h"
#include "screens/menus/save_menu.h"
#include "screens/widgets/confirmation_dialog.h"
#include "screens/widgets/menu_title_banner.h"

namespace {

constexpr const char* kGameMenuAni = "GameMenu.ani";
// "リプレイをロードしますか？", "リプレイをセーブしますか？"
constexpr const char* kAskLoad =
    "\x83\x8a\x83\x76\x83\x8c\x83\x43\x82\xf0\x83\x8d\x81\x5b\x83\x68\x82\xb5\x82\xdc\x82\xb7\x82"
    "\xa9\x81\x48";
constexpr const char* kAskSave =
    "\x83\x8a\x83\x76\x83\x8c\x83\x43\x82\xf0\x83\x5a\x81\x5b\x83\x75\x82\xb5\x82\xdc\x82\xb7\x82"
    "\xa9\x81\x48";

constexpr int32_t kSoundCursor = 1, kSoundDecide = 2, kSoundRefused = 5, kSoundPage = 9;

void DrawGlyphs(int32_t font, Surface* target, const char* text, int32_t x, int32_t y,
                uint16_t colour) {
  if (GlyphFont* f = GlyphFontByNumber(font)) {
    f->DrawText(target, text, x, y, colour, PackScreenColor(8, 8, 8), 8);
  }
}

AniSet* GameMenuAni() {
  return gAniCache ? gAniCache->Get(gMainFileSystem, kGameMenuAni, 1) : nullptr;
}

// Waves that a playback of the kept replay can start from. The wave comes
// from the file: it is kept within the waves a replay records.
int32_t SelectableWaves(int32_t slot) {
  // The stage counts from 0, so a replay that reached stage 4 offers five waves, 0 to 4. A
  // negative stage still gives one.
  return std::clamp(gReplaySummaries[slot].stage, 0, int32_t{WAVE_LAST}) + 1;
}

}  // namespace

// Returns a reference into gSystemData, so a page set through it outlasts the menu object; the
// focused row works the same way.
int32_t& ReplayMenuPage() {
  return gSystemData.menu_choices[2];
}
int32_t& ReplayMenuFocus() {
  return gSystemData.menu_choices[3];
}

// --- rows -----------------------------------------------------------------

void ReplaySlotItem::Compose(const ScreenObjectParams* params) {
  // The slot indexes gReplaySummaries directly, so it is held within the menu's pages before use.
  slot = std::clamp(params->Word(SLOT_ROW_PARAM_SLOT), 0, REPLAY_MENU_PAGES * REPLAY_MENU_ROWS - 1);
  const ReplaySummary& r = gReplaySummaries[slot];
  // Set even without a surface, because ChooseRow decides by it whether the slot can be loaded.
  has_data = r.stage >= 0 ? 1 : 0;
  if (surface) {
    char text[32];
    const int32_t number = slot + 1;
    std::snprintf(text, sizeof text, number >= 100 ? "%03d" : "%02d", number);
    DrawGlyphs(1, surface, text, number >= 100 ? 44 : 52, 12, PackScreenColor(255, 255, 255));
    const uint16_t yellow = PackScreenColor(255, 255, 0);
    if (has_data) {
      // Stage 4 is shown as 5. The minimum is taken before adding 1, so that a damaged stage of
      // INT32_MAX does not overflow.
      std::snprintf(text, sizeof text, "STAGE %d", std::min(r.stage, INT32_MAX - 1) + 1);
      DrawGlyphs(1, surface, text, 80, 12, PackScreenColor(0, 255, 255));
      std::snprintf(text, sizeof text, "%02d/%02d/%02d", ((r.year % 100) + 100) % 100, r.month,
                    r.day);
      DrawGlyphs(0, surface, text, 466, 15, yellow);
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", r.hour, r.minute, r.second);
      DrawGlyphs(0, surface, text, 526, 15, yellow);
    } else {
      DrawGlyphs(1, surface, "NO DATA", 80, 12, PackScreenColor(255, 128, 128));
      DrawGlyphs(0, surface, "--/--/--", 466, 15, yellow);
      DrawGlyphs(0, surface, "--:--:--", 526, 15, yellow);
    }
  }
  if (params->Word(SLOT_ROW_PARAM_FOCUSED)) FocusOn();
}

// --- selector arrows ------------------------------------------------------

void SelectorArrow::Create(const ScreenObjectParams* params) {
  kind = params ? params->Word(SELECTOR_ARROW_PARAM_KIND) : 0;
  x = params ? params->Word(SELECTOR_ARROW_PARAM_X) : 0;
  y = params ? params->Word(SELECTOR_ARROW_PARAM_Y) : 0;
  // The two kinds start in opposite directions, so a pair of arrows sways as mirror images.
  direction = kind == 0 ? 1 : -1;
  offset = 0;
  pressed = 0;
  level = 256;
  ani = GameMenuAni();
}

void SelectorArrow::Destroy() {
  ReleaseAniSet();
}

void SelectorArrow::Update() {
  offset += direction;
  // The offset runs between 8 and -8, a full swing of 32 updates, and Draw halves it to 4 pixels
  // either way.
  if (offset >= 8 || offset <= -8) direction = -direction;
  if (pressed && level > 128) level -= 16;
}

void SelectorArrow::Draw() {
  if (!ani || !gBackBuffer) return;
  ani->Draw(gBackBuffer, x, y + offset / 2, 8, kind + 1, pressed ? BLEND_NOISE : BLEND_COPY,
            pressed ? level : 256);
}

bool SelectorArrow::Contains(int32_t px, int32_t py) const {
  // A box of 32 by 16 pixels around the position: an arrow at 320, 286 covers x 304 to 335 and y
  // 278 to 293.
  return px >= x - 16 && px <= x + 15 && py >= y - 8 && py <= y + 7;
}

void SelectorArrow::SetPressed(bool on) {
  pressed = on ? 1 : 0;
  level = 256;
}

// --- stage selector -------------------------------------------------------

void StageSelector::Create(const ScreenObjectParams* params) {
  value = 0;
  // At least one wave, since StepValue wraps to limit - 1 and that must not be negative.
  limit = std::max(1, params ? params->Word(STAGE_SELECTOR_PARAM_WAVES) : 1);
  counter = 0;
  // 6+5+4+3+2+1 = 21, so the opening reaches its total on the update where step becomes 0.
  step = 6;
  total = 21;
  state = SEL_OPENING;
  ani = GameMenuAni();
  panel = new Surface(RIGHT - LEFT, BOTTOM - TOP, 0);
  panel->FillRect(0, 0, panel->Width(), panel->Height(), PackScreenColor(0, 64, 0), BLEND_COPY,
                  256);
  const uint16_t grid = PackScreenColor(0, 128, 0);
  for (int32_t gx = 0; gx < panel->Width(); gx += 16) {
    panel->FillRect(gx, 0, gx + 1, panel->Height(), grid, BLEND_COPY, 256);
  }
  for (int32_t gy = 0; gy < panel->Height(); gy += 16) {
    panel->HLine(0, panel->Width() - 1, gy, grid, BLEND_COPY, 256);
  }
}

void StageSelector::KillArrows() {
  for (SelectorArrow*& a : arrows) {
    if (a) a->Kill();
    a = nullptr;
  }
}

void StageSelector::Destroy() {
  KillArrows();
  ReleaseAniSet();
  delete panel;
  panel = nullptr;
}

// Steps by 1, or by 10 once input_hold has reached 24. Passing an end lands on the opposite end
// and does not carry the rest over: with 15 waves, 12 + 10 gives 0 and 3 - 10 gives 14.
void StageSelector::StepValue(int32_t direction) {
  const int32_t amount = input_hold >= 24 ? 10 : 1;
  value += direction * amount;
  if (value > limit - 1) value = 0;
  if (value < 0) value = limit - 1;
  PlaySystemSound(kSoundCursor);
}

void StageSelector::Input() {
  const uint32_t mouse = MouseButtonState;
  const bool button = (mouse & (MOUSE_LEFT | MOUSE_RIGHT | MOUSE_MIDDLE)) != 0;
  SelectorArrow* over = hovered >= 0 ? arrows[hovered] : nullptr;
  // Counts updates with a button down over the chosen arrow; leaving the arrow restarts the count,
  // so coming back steps at once.
  mouse_hold = button && over && over->Contains(MouseX, MouseY) ? mouse_hold + 1 : 0;
  const uint16_t repeat = GamePad.repeat, held = GamePad.held;
  const bool input = button || (held & (PAD_UP | PAD_DOWN)) || (repeat & (PAD_UP | PAD_DOWN));
  if (repeat & PAD_UP) {
    StepValue(1);
  } else if (repeat & PAD_DOWN) {
    StepValue(-1);
  } else if (button) {
    // The first frame of a hold, then every odd frame after the sixth.
    if (mouse_hold == 1 || (mouse_hold > 6 && (mouse_hold & 1))) StepValue(hovered == 0 ? 1 : -1);
  } else if (!(held & (PAD_UP | PAD_DOWN))) {
    // The choice changes only while no button or direction is held, so a drag cannot switch
    // arrows. Moving off an arrow leaves it chosen, but clicks outside it do not step.
    if (gMouseMoved) {
      for (int32_t i = 0; i < 2; ++i) {
        if (i == hovered || !arrows[i] || !arrows[i]->Contains(MouseX, MouseY)) continue;
        if (hovered >= 0 && arrows[hovered]) arrows[hovered]->SetPressed(false);
        hovered = i;
        arrows[i]->SetPressed(true);
        PlaySystemSound(kSoundCursor);
        break;
      }
    }
    // Cleared only here, with nothing held, so the pauses between pad repeats do not lose the
    // count and the next hold begins with single steps again.
    input_hold = 0;
  }
  if (input) ++input_hold;
}

void StageSelector::Update() {
  switch (state) {
    case SEL_OPENING:
      counter += step;
      step -= 1;
      if (step <= 0) {
        // From here counter is a blend level, falling by 32 to 0 in eight updates, no longer the
        // outline's size.
        counter = 256;
        state = SEL_DISSOLVE;
      }
      break;
    case SEL_DISSOLVE:
      counter -= 32;
      if (counter <= 0) {
        counter = 0;
        // Index 0 is the upper arrow and index 1 the lower; Input relies on this order, raising
        // the value for 0 and lowering it for 1. Input runs only in SEL_SHOWN, after both have
        // been added.
        const int32_t at[2][2] = {{320, 286}, {320, 331}};
        for (int32_t i = 0; i < 2; ++i) {
          ScreenObjectParams p{};
          p.words[SELECTOR_ARROW_PARAM_KIND] = i;
          p.words[SELECTOR_ARROW_PARAM_X] = at[i][0];
          p.words[SELECTOR_ARROW_PARAM_Y] = at[i][1];
          arrows[i] = static_cast<SelectorArrow*>(AddScreenObject(new SelectorArrow(), &p));
        }
        state = SEL_SHOWN;
      }
      break;
    case SEL_SHOWN:
      Input();
      break;
    case SEL_CLOSING:
      counter -= 32;
      if (counter <= 0) Kill();
      break;
    default:
      break;
  }
}

void StageSelector::DrawShown(int32_t mode, int32_t level) {
  if (panel) panel->Blit(gBackBuffer, LEFT, TOP, mode, level);
  if (!ani) return;
  // Only the panel dissolves; label and digits are drawn solid meanwhile, though they do fade
  // along with it on closing.
  const int32_t label_mode = mode == BLEND_NOISE ? BLEND_COPY : mode;
  const int32_t label_level = mode == BLEND_NOISE ? 256 : level;
  ani->Draw(gBackBuffer, LEFT + 48, TOP + 32, 8, 0, label_mode, label_level);
  int32_t digits[DECIMAL_DIGITS_MAX];
  // Digits come lowest first and are placed from the right: value 11 is shown as 12, with the 2 at
  // RIGHT - 24 and the 1 at RIGHT - 44.
  const int32_t n = SplitDecimalDigits(value + 1, digits);
  for (int32_t i = 0; i < n; ++i) {
    ani->Draw(gBackBuffer, RIGHT - 24 - 20 * i, TOP + 32, 6, digits[i], label_mode, label_level);
  }
}

void StageSelector::Draw() {
  if (!gBackBuffer) return;
  if (state == SEL_OPENING) {
    // The outline grows around the panel's centre: counter 6 gives 6/21 of the width and height,
    // and 21 the full panel.
    const int32_t w = counter * (RIGHT - LEFT) / 21, h = counter * (BOTTOM - TOP) / 21;
    const int32_t l = (LEFT + RIGHT - w) / 2, t = (TOP + BOTTOM - h) / 2;
    gBackBuffer->FrameRect(l, t, l + w, t + h, PackScreenColor(56, 179, 133), BLEND_ADD, 256);
  } else if (state == SEL_DISSOLVE) {
    DrawShown(BLEND_NOISE, counter);
  } else if (state == SEL_SHOWN) {
    DrawShown(BLEND_COPY, 256);
  } else if (state == SEL_CLOSING) {
    DrawShown(BLEND_ALPHA, counter);
  }
}

// The arrows go at once, while the panel fades for eight updates and then kills itself. A caller
// should drop its pointer after this call, as the menu does.
void StageSelector::Close() {
  KillArrows();
  counter = 256;
  state = SEL_CLOSING;
}

// --- copying a replay -----------------------------------------------------

bool CopyRunningReplay(int32_t running, int32_t kept) {
  // Both numbers count from 1; kept - 1 is later the index into gReplaySummaries.
  if (running < 1 || running > 100 || kept < 1 || kept > 100) return false;
  // The copy is the running file byte for byte; it is read as a replay
  // first, so that the summary shows the wave the file itself reached and
  // a damaged file is not kept.
  auto record = std::make_unique<ReplayData>();
  std::vector<uint8_t> bytes;
  const std::string from = ReplayPath(running, 0), to = ReplayPath(kept, 1);
  if (Replay_Running_Stale(running)) {
    // The running file is not this run's recording: keeping it would keep
    // an older run under this run's name.
    // "今回のリプレイは書き込めなかったため、保存できません。"
    host::ShowMessageBox(
        from +
            "\n\x8d\xa1\x89\xf1\x82\xcc\x83\x8a\x83\x76\x83\x8c\x83\x43\x82\xcd\x8f\x91\x82\xab"
            "\x8d\x9e\x82\xdf\x82\xc8\x82\xa9\x82\xc1\x82\xbd\x82\xbd\x82\xdf\x81\x41\x95\xdb\x91"
            "\xb6"
            "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x81\x42",
        "\x83G\x83\x89\x81[" /* エラー */);
    return false;
  }
  if (!ReplayReadFile(from, record.get()) || !host::ReadWholeFile(from, &bytes)) return false;
  if (!SaveDataFile(to, bytes)) return false;
  host::LocalTime t{};
  // The time is taken from the new copy, so the row shows when the replay was kept. The summary is
  // replaced only after the write has succeeded.
  host::FileModifiedTime(to, &t);
  gReplaySummaries[kept - 1] =
      ReplaySummary{record->wave_reached, t.year, t.month, t.day, t.hour, t.minute, t.second};
  return true;
}

// --- the menu -------------------------------------------------------------

void ReplayMenu::Create(const ScreenObjectParams* params) {
  PagedSlotMenu::Create(params);
  selector = nullptr;
}

int32_t& ReplayMenu::Page() {
  return ReplayMenuPage();
}

int32_t& ReplayMenu::FocusRow() {
  return ReplayMenuFocus();
}

// The slot counts from 0 over all pages: row 3 of page 2 is slot 2 * REPLAY_MENU_ROWS + 3, and its
// file number is one higher.
ReplaySlotItem* ReplayMenu::MakeRow(int32_t row, int32_t focused_at_start) {
  ScreenObjectParams p =
      RowParams(row, ReplayMenuPage() * REPLAY_MENU_ROWS + row, focused_at_start);
  return static_cast<ReplaySlotItem*>(AddScreenObject(new ReplaySlotItem(), &p));
}

void ReplayMenu::CloseExtras() {
  if (selector) selector->Close();
  selector = nullptr;
}

// Expects focused to be a slot row. Mode 0 loads and so refuses an empty slot; mode 1 saves and
// accepts any, including one that already holds a replay.
void ReplayMenu::ChooseRow() {
  auto* row = static_cast<ReplaySlotItem*>(focused);
  if (mode == 0 && !row->has_data) {
    PlaySystemSound(kSoundRefused);
    return;
  }
  PlaySystemSound(kSoundDecide);
  if (mode == 0) {
    ScreenObjectParams s{};
    s.words[STAGE_SELECTOR_PARAM_WAVES] = SelectableWaves(row->slot);
    // Stays open beside the question, so the wave can be set until the answer arrives;
    // AfterConfirmation reads it then.
    selector = static_cast<StageSelector*>(AddScreenObject(new StageSelector(), &s));
  }
  ScreenObjectParams p{};
  p.SetPointer(CONFIRMATION_PARAM_QUESTION, mode == 0 ? kAskLoad : kAskSave);
  // Without a box there is no yes: the menu goes back to its input.
  gConfirmAnswer = 1;
  RegisterScreen(NewConfirmationDialog(), &p);
  state = STATE_CONFIRM;
}

// n is the kept file's number, counted from 1, while gChosenSlot counts from 0 and gets its 1
// added here. System data is saved only after a successful copy.
bool ReplayMenu::SaveReplay(int32_t n) {
  if (gChosenSlot < 0 || gChosenSlot >= 100 || !CopyRunningReplay(gChosenSlot + 1, n)) {
    // "リプレイ%dを保存できませんでした"
    DebugTrace(
        "\x83\x8a\x83\x76\x83\x8c\x83\x43%d\x82\xf0\x95\xdb\x91\xb6\x82\xc5\x82\xab\x82\xdc\x82"
        "\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd",
        n);
    return false;
  }
  SaveSystemData();
  return true;
}

void ReplayMenu::AfterConfirmation() {
  // Read before the selector is closed and its pointer dropped. Without a selector, as when
  // saving, it is 0 and goes unused.
  const int32_t start_wave = selector ? selector->value : 0;
  if (selector) selector->Close();
  selector = nullptr;
  // Only an answer of 0 means yes. Any other answer, or a focus that is not on a slot row, returns
  // to input with nothing changed.
  if (gConfirmAnswer != 0 || !focused || focused->index >= REPLAY_MENU_ROWS) {
    state = STATE_INPUT;
    return;
  }
  const int32_t row = focused->index;
  const int32_t n = ReplayMenuPage() * REPLAY_MENU_ROWS + row + 1;
  if (mode == 1) {
    // The row is rebuilt either way; a failed copy has left the kept file
    // and its summary as they were, and has been told.
    RefreshRow(row, SaveReplay(n) ? kSoundPage : kSoundRefused);
    return;
  }
  // The load path leaves the menu: it sets up the flow and the fade, then closes the rows and the
  // menu itself. The slot and wave passed on at the end are locals taken earlier, so they do not
  // depend on the closed objects.
  WaitKind = WAIT_MESSAGE;
  gFlowState = FLOW_RETURN_STORY;
  FadeOut(20);
  RemoveVisual();
  CloseAll();
  Kill();
  gCurrentScreens.save_menu = nullptr;
  Wave_Set_Slot(n);
  Wave_Set_StartWave(start_wave);
}

ReplayMenu* NewReplayMenu() {
  return new ReplayMenu();
}
