/*
 * Runs the options page as one screen object over many labels and widgets that are found by fixed
 * ids. Build lays the rows out from the settings in gSystemData and sums their heights into
 * content_height, which sets the scroll bar's range. Update is a state machine: normally input
 * moves the focus, steps a slider or goes to Decide, which writes the setting and refreshes its
 * widgets, while dragging, the colour reset and the key and button captures have their own states.
 * The ids tie Build, Decide and ShowHelp together, so a renumbering must reach them all.
 */
#include "screens/options/options_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/run/music.h"
#include "adventure/scene/menu_widget.h"
#include "host/audio.h"
#include "platform/formats/file_stream.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/key_names.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "screens/options/options_nav.h"
#include "screens/options/options_widgets.h"
#include "screens/widgets/caption_box.h"
#include "screens/widgets/confirmation_dialog.h"
#include "screens/widgets/help_balloon.h"
#include "screens/widgets/menu_title_banner.h"
#include "screens/widgets/scroll_bar.h"
#include "stage/se.h"

namespace {

// Height of an ordinary row. The volume and item rows use their own heights, so a position cannot
// be computed from a row number alone.
constexpr int32_t kRow = 56;
constexpr uint16_t kArrowDown = 0xD0;

// The key-map directions of the arrow keys (no diagonals) and of the keypad.
constexpr uint16_t kArrowKeys[8] = {0xD0, 0xFFFF, 0xCB, 0xFFFF, 0xC8, 0xFFFF, 0xCD, 0xFFFF};
// Both tables run clockwise from down, one entry for each of the eight directions. Slot 0
// therefore tells the schemes apart: it holds kArrowDown for the arrows and 0x50 for the keypad.
constexpr uint16_t kKeypadKeys[8] = {0x50, 0x4F, 0x4B, 0x47, 0x48, 0x49, 0x4D, 0x51};

// The common case of a horizontal slide: the widget leaves to where it came from and y is the same
// throughout. Create overrides the y values for the return button, which moves vertically.
MenuWidgetParams SlideWords(int32_t id, int32_t start_x, int32_t home_x, int32_t y) {
  MenuWidgetParams m;
  m.id = id;
  m.start_x = start_x;
  m.start_y = y;
  m.target_x = home_x;
  m.target_y = y;
  m.exit_x = start_x;
  m.exit_y = y;
  return m;
}

ScreenObjectParams Slide(int32_t id, int32_t start_x, int32_t home_x, int32_t y) {
  return SlideWords(id, start_x, home_x, y).Block();
}

// Ids 0 to 2 are the volumes, and 47 to 67 are the 21 colour sliders, three channels for each of
// seven colours. For these, left and right change the value instead of moving the focus.
bool IsSlider(int32_t id) {
  return (id >= 0 && id <= 2) || (id >= 47 && id <= 67);
}

// Has to follow every change to key_map or pad_map made here, because GamePad is set up from the
// two maps.
void ResetPad() {
  InitVirtualPad(&GamePad, gSystemData.key_map, gSystemData.pad_map);
}

void PadButtonText(uint32_t mask, char* out, size_t size) {
  std::snprintf(out, size, "\x83{\x83^\x83\x93%d", PadButtonNumber(mask));  // "ボタン%d"
}

uint32_t JoystickButtons(bool* present) {
  // Starts at 0 so that a read that stores nothing shows no button as held.
  uint32_t buttons = 0;
  *present = GetJoystickState(0, nullptr, nullptr, &buttons) != 0;
  return buttons;
}

int32_t Channel(uint16_t colour, int32_t c) {
  const ScreenRgb rgb = UnpackScreenColor(colour);
  return static_cast<int32_t>(c == 0 ? rgb.r : c == 1 ? rgb.g : rgb.b);
}

}  // namespace

int32_t OptionsVolumeLevel(int32_t v) {
  // The music's formula: the options apply every volume with it.
  return BgmVolumeLevel(v);
}

// Turns a button mask into the number shown to the player, counted from 1: mask 0x0008 gives 4.
// With several bits set the lowest wins, and a mask with none of the 16 bits gives 17.
int32_t PadButtonNumber(uint32_t mask) {
  for (int32_t b = 0; b < 16; ++b) {
    if (mask & (1u << b)) return b + 1;
  }
  return 17;
}

OptionsScreen* NewOptionsScreen() {
  return new OptionsScreen();
}

// Reads 0 while there is no bar, which also covers a Close that comes before Create has made one.
int32_t OptionsScreen::ScrollPosition() const {
  return scroll_bar ? scroll_bar->position : 0;
}

void OptionsScreen::Create(const ScreenObjectParams*) {
  gCurrentScreens.options_screen = this;
  focus = nullptr;
  scroll_bar = nullptr;
  balloon = nullptr;
  std::fill(std::begin(labels), std::end(labels), nullptr);
  std::fill(std::begin(widgets), std::end(widgets), nullptr);
  // The display itself is the authority, not the saved setting, so the row Build makes shows the
  // mode really in use.
  gSystemData.screen_mode_option = FullscreenFlag ? 1 : 0;
  state = STATE_OPENING;

  ScreenObjectParams b = Words({{MENU_TITLE_PARAM_TITLE, 3}});
  banner = static_cast<MenuTitleBanner*>(AddScreenObject(NewMenuTitleBanner(), &b));
  // Build uses this as its running height, so it must be 0 before the call, and the scroll bar can
  // be made only after it, when the sum is complete.
  content_height = 0;
  Build();

  MenuWidgetParams back = SlideWords(kOptionsReturnId, 589, 589, 36);
  // The button drops into view from y 36 to 4 and leaves upwards to -28. It is in widgets like the
  // rest, but MoveChildren passes it over.
  back.target_y = 4;
  back.exit_y = -28;
  back.animation = 1;
  back.tick = 0;
  back.ani_name = "MenuTitle.ani";
  ScreenObjectParams r = back.Block();
  widgets[kOptionsReturnId] = static_cast<MenuWidget*>(AddScreenObject(new MenuWidget(), &r));

  ScrollBarParams bar;
  bar.hidden_x = 640;
  bar.hidden_y = 40;
  bar.left = 612;
  bar.top = 40;
  bar.right = 640;
  bar.bottom = 472;
  bar.position = 0;
  bar.page = kOptionsPage;
  bar.entries = content_height;
  ScreenObjectParams s = bar.Block();
  scroll_bar = static_cast<ScrollBar*>(AddScreenObject(NewScrollBar(), &s));
  // Build placed everything for position 0 and the bar starts there too, so this one call shifts
  // the page by the whole saved distance.
  ScrollTo(gSystemData.options_scroll);

  const int32_t id = gSystemData.options_focus;
  // The saved id may be -1, or belong to a widget that was not built this time, such as the toggle
  // of an item not obtained. The first volume slider then takes the focus.
  focus = id >= 0 && id < kOptionsWidgetCount && widgets[id] ? widgets[id] : widgets[0];
  if (focus) focus->FocusOn();
  PlaySystemSound(6);
}

// Lays the page out from top to bottom, with content_height as the cursor: each helper places its
// parts at row_y and then adds the row's height. Labels and widgets have separate id ranges, so
// label 5 and widget 5 have nothing to do with each other. A row left out leaves null slots, and
// the other methods test for these.
void OptionsScreen::Build() {
  auto row_y = [&] { return 40 + content_height; };
  auto add_label = [&](int32_t id, ScreenObject* o, const ScreenObjectParams& p) {
    labels[id] = AddScreenObject(o, &p);
  };
  auto add_widget = [&](int32_t id, MenuWidget* w, const ScreenObjectParams& p) {
    widgets[id] = static_cast<MenuWidget*>(AddScreenObject(w, &p));
  };
  auto panel = [&](int32_t id, int32_t cell) {
    ScreenObjectParams p = Slide(id, -128, 0, row_y());
    p.words[PANEL_LABEL_PARAM_TITLE_FRAME] = cell;
    add_label(id, new PanelLabel(), p);
    content_height += kRow;
  };
  auto name_label = [&](int32_t id, const char* name, int32_t y) {
    ScreenObjectParams p = Slide(id, -112, 16, y);
    p.words[OPTION_LABEL_PARAM_KIND] = OptionLabel::KIND_WIDE;
    p.words[OPTION_LABEL_PARAM_WIDTH] = 146;
    p.SetPointer(OPTION_LABEL_PARAM_TEXT, name);
    add_label(id, new OptionLabel(), p);
  };
  auto button = [&](int32_t id, int32_t home_x, int32_t start_x, int32_t y, int32_t width,
                    int32_t bar, int32_t selected, const char* text) {
    ScreenObjectParams p = Slide(id, start_x, home_x, y);
    p.words[CHOICE_BUTTON_PARAM_SELECTED] = selected;
    p.words[CHOICE_BUTTON_PARAM_WIDTH] = width;
    p.words[CHOICE_BUTTON_PARAM_BAR_WIDTH] = bar;
    p.SetPointer(CHOICE_BUTTON_PARAM_TEXT, text);
    add_widget(id, new ChoiceButton(), p);
  };
  // A row of 2, 3 or 4 buttons, the one at `chosen` selected.
  auto choice_row = [&](int32_t label, const char* name, int32_t first,
                        std::initializer_list<const char*> texts, int32_t chosen) {
    // The spacing equals the bar width, so the bars of a row join: with four buttons 162 + 112 =
    // 274, with two 162 + 225 = 387.
    static const int32_t kX4[] = {162, 274, 386, 498}, kX3[] = {162, 312, 462}, kX2[] = {162, 387};
    const int32_t n = static_cast<int32_t>(texts.size());
    const int32_t* xs = n == 4 ? kX4 : n == 3 ? kX3 : kX2;
    const int32_t width = n == 4 ? 100 : n == 3 ? 140 : 160;
    const int32_t bar = n == 4 ? 112 : n == 3 ? 150 : 225;
    const int32_t y = row_y();
    name_label(label, name, y);
    int32_t i = 0;
    for (const char* t : texts) {
      // Consecutive ids from first let Select treat the row as a group and Decide turn an id back
      // into a value. A chosen index outside the row selects no button.
      button(first + i, xs[i], xs[i] - 128, y, width, bar, i == chosen ? 1 : 0, t);
      ++i;
    }
    content_height += kRow;
  };
  SystemData& sd = gSystemData;

  panel(0, 2);
  const char* volume_names[3] = {"BGM", "VOICE", "SE"};
  const int32_t volumes[3] = {sd.bgm_volume, sd.voice_volume, sd.se_volume};
  // The third slider takes more height than the other two, which leaves a gap before the next
  // panel.
  const int32_t volume_heights[3] = {48, 48, 72};
  for (int32_t i = 0; i < 3; ++i) {
    const int32_t y = row_y();
    ScreenObjectParams l = Slide(1 + i, -104, 24, y);
    l.words[OPTION_LABEL_PARAM_KIND] = OptionLabel::KIND_PLATE;
    l.SetPointer(OPTION_LABEL_PARAM_TEXT, volume_names[i]);
    add_label(1 + i, new OptionLabel(), l);
    ScreenObjectParams s = Slide(i, -41, 87, y + 18);
    s.words[VOLUME_SLIDER_PARAM_VALUE] = volumes[i];
    s.words[VOLUME_SLIDER_PARAM_MAXIMUM] = 128;
    add_widget(i, new VolumeSlider(), s);
    content_height += volume_heights[i];
  }

  panel(4, 3);
  // The stored difficulty runs from -1 for the first button to 2 for the last, so adding 1 gives
  // the index; Decide reverses it with id - 4.
  choice_row(5, "\x93\xef\x88\xd5\x93x", 3, {"VERY EASY", "EASY", "NORMAL", "HARD"},
             sd.difficulty + 1);  // "難易度"
  // The screen mode can be chosen only when the desktop has the game's colour depth. Otherwise
  // label 6 and widgets 7 and 8 stay null and the next row moves up.
  if (DesktopBpp == ScreenBpp) {
    choice_row(
        6, "\x89\xe6\x96\xca\x83\x82\x81[\x83h", 7,
        {"\x83t\x83\x8b\x83X\x83N\x83\x8a\x81[\x83\x93",
         "\x83\x45\x83\x42\x83\x93\x83h\x83\x45"},  // "画面モード", "フルスクリーン", "ウィンドウ"
        sd.screen_mode_option ? 0 : 1);
  }
  choice_row(7, "\xd2\xc6\xad\xb0\xbc\xae\xb0\xc4\xb6\xaf\xc4", 9,
             {"\x82n\x82m", "\x82n\x82\x65\x82\x65"},
             sd.menu_at_right_edge ? 0 : 1);  // "ﾒﾆｭｰｼｮｰﾄｶｯﾄ", "ＯＮ", "ＯＦＦ"
  choice_row(8, "\xd2\xaf\xbe\xb0\xbc\xde\xbd\xb7\xaf\xcc\xdf", 11,
             {"\x91S\x82\xc4\x82\xcc\xd2\xaf\xbe\xb0\xbc\xde",
              "\x8a\xf9\x93\xc7\xd2\xaf\xbe\xb0\xbc\xde\x82\xcc\x82\xdd"},  // "ﾒｯｾｰｼﾞｽｷｯﾌﾟ",
                                                                            // "全てのﾒｯｾｰｼﾞ",
                                                                            // "既読ﾒｯｾｰｼﾞのみ"
             sd.skip_read_only ? 1 : 0);
  choice_row(10, "\xd2\xaf\xbe\xb0\xbc\xde\x91\xac\x93x", 16,
             {"\x92\xe1\x91\xac", "\x92\xca\x8f\xed", "\x8d\x82\x91\xac", "\x8fu\x8a\xd4"},
             sd.text_speed - 1);  // "ﾒｯｾｰｼﾞ速度", "低速", "通常", "高速", "瞬間"
  choice_row(11, "\x8b\xe5\x93\xc7\x93_\x83\x45\x83\x46\x83\x43\x83g", 20,
             {"\x82n\x82m", "\x82n\x82\x65\x82\x65"},
             sd.punctuation_pauses ? 0 : 1);  // "句読点ウェイト", "ＯＮ", "ＯＦＦ"
  choice_row(12, "\xcc\xaa\xb0\xc4\xde\x91\xac\x93x", 22,
             {"\x92\xe1\x91\xac", "\x92\xca\x8f\xed", "\x8d\x82\x91\xac"},
             sd.effect_speed - 1);  // "ﾌｪｰﾄﾞ速度", "低速", "通常", "高速"
  choice_row(13, "\x83w\x83\x8b\x83v\x83`\x83\x62\x83v", 25,
             {"\x82n\x82m", "\x82n\x82\x65\x82\x65"},
             sd.help_balloons ? 0 : 1);  // "ヘルプチップ", "ＯＮ", "ＯＦＦ"
  choice_row(9, "\x89\xdf\x8b\x8e\xdb\xb8\xde\x8bL\x98^\x90\x94", 13,
             {"\x82U\x82S", "\x82P\x82Q\x82W",
              "\x82Q\x82T\x82U"},  // "過去ﾛｸﾞ記録数", "６４", "１２８", "２５６"
             sd.backlog_size == 64    ? 0
             : sd.backlog_size == 128 ? 1
             : sd.backlog_size == 256 ? 2
                                      : -1);
  choice_row(14, "\x90\xed\x93\xac\x92\x86\x82\xcc\xce\xde\xb2\xbd", 27,
             {"\x82n\x82m", "\x82n\x82\x65\x82\x65"},
             sd.battle_voices ? 0 : 1);  // "戦闘中のﾎﾞｲｽ", "ＯＮ", "ＯＦＦ"
  choice_row(15, "\xcf\xaf\xcc\xdf\x93\xa7\x89\xdf\x8f\x88\x97\x9d", 29,
             {"\x82n\x82m", "\x82n\x82\x65\x82\x65"},
             sd.battle_display ? 0 : 1);  // "ﾏｯﾌﾟ透過処理", "ＯＮ", "ＯＦＦ"
  {
    FileStream movie;
    // The row is built only if the movie can be opened from the main file system; the stream
    // serves as a test and is not read.
    if (gMainFileSystem && movie.OpenMember(gMainFileSystem, "Opening2.mpg")) {
      choice_row(17, "\x83\x80\x81[\x83r\x81[", 35,
                 {"\x8d\x82\x89\xe6\x8e\xbf", "\x92\xe1\x89\xe6\x8e\xbf"},
                 sd.movie_quality ? 0 : 1);  // "ムービー", "高画質", "低画質"
    }
  }

  // Keyboard.
  panel(18, 4);
  choice_row(19, "\x95\xfb\x8c\xfc", 37,
             {"\x95\xfb\x8c\xfc\x83L\x81[", "\x83\x65\x83\x93\x83L\x81["},
             sd.key_map[0] == kArrowDown ? 0 : 1);  // "方向", "方向キー", "テンキー"
  const char* button_names[4] = {"\x82`", "\x82\x61", "\x82\x62", "SHORTDASH"};  // "Ａ", "Ｂ", "Ｃ"
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t y = row_y();
    name_label(20 + i, button_names[i], y);
    char key[24];
    // Slots 0 to 7 of the map are directions and 8 to 11 the buttons. Button id 39 + i shows slot
    // 8 + i, which is why the capture code converts with 31.
    LookupKeyName(sd.key_map[8 + i], key);
    button(39 + i, 162, 34, y, 200, 450, 1, key);
    content_height += kRow;
  }
  panel(24, 5);
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t y = row_y();
    name_label(25 + i, button_names[i], y);
    char text[24];
    // The same layout for the pad, except that the slots hold button masks, and ids 43 to 46
    // convert to slots 8 to 11 with 35.
    PadButtonText(sd.pad_map[8 + i], text, sizeof text);
    button(43 + i, 162, 34, y, 200, 450, 1, text);
    content_height += kRow;
  }

  // Message colours.
  panel(29, 1);
  for (int32_t i = 0; i < 7; ++i) {
    const int32_t y = row_y();
    ScreenObjectParams l = Slide(30 + i, -112, 16, y);
    l.words[OPTION_LABEL_PARAM_KIND] = OptionLabel::KIND_SWATCH;
    l.words[OPTION_LABEL_PARAM_SWATCH_FRAME] = 7 + i;
    l.words[OPTION_LABEL_PARAM_COLOUR] = sd.colour_scheme[i];
    add_label(30 + i, new OptionLabel(), l);
    for (int32_t c = 0; c < 3; ++c) {
      // The three sliders of a colour get the same place; only the channel word tells them apart.
      // The id 47 + 3 * i + c is undone elsewhere by dividing by 3: id 55 is colour 2, channel 2.
      ScreenObjectParams s = Slide(47 + 3 * i + c, -112, 16, y);
      s.words[COLOUR_SLIDER_PARAM_CHANNEL] = c;
      s.words[COLOUR_SLIDER_PARAM_VALUE] = Channel(sd.colour_scheme[i], c);
      add_widget(47 + 3 * i + c, new ColourSlider(), s);
    }
    content_height += kRow;
  }
  button(68, 192, 64, row_y(), 320, 320, 1,
         "\x83\x66\x83t\x83H\x83\x8b\x83g\x82\xc9\x96\xdf\x82\xb7");  // "デフォルトに戻す"
  content_height += kRow;

  // Voices.
  panel(37, 6);
  static const int32_t kVoiceX[4] = {10, 160, 310, 460};
  for (int32_t r = 0; r < 4; ++r) {
    const int32_t y = row_y();
    for (int32_t c = 0; c < 4; ++c) {
      const int32_t n = 4 * r + c;
      const char* name = n < 15 ? SpeakerNames[n] : "\x82\xbb\x82\xcc\x91\xbc";  // "その他"
      // Button n belongs to voice switch n + 1, so switch 0 is not offered on this page. The
      // sixteenth button has a fixed text instead of a speaker's name.
      button(70 + n, kVoiceX[c], kVoiceX[c] - 122, y, 120, 150, sd.voice_switches[1 + n] ? 1 : 0,
             name);
    }
    content_height += kRow;
  }

  // Items.
  panel(39, 7);
  for (int32_t n = 0; n < ITEM_INFO_COUNT; ++n) {
    const int32_t y = row_y();
    ScreenObjectParams e = Slide(40 + n, -128, 0, y);
    e.words[ITEM_ENTRY_PARAM_OBTAINED] = sd.item_obtained[n];
    e.words[ITEM_ENTRY_PARAM_HINT_KNOWN] = sd.item_hint[n];
    add_label(40 + n, new ItemEntry(), e);
    const int32_t kind = gItemInfo[n].kind;
    // An item gets a row whether or not it was obtained, but a toggle only if it was and can be
    // switched. The other slots from 86 up stay null.
    if (sd.item_obtained[n] && (kind == 0 || kind == 2 || n == 28 || n == 29)) {
      ScreenObjectParams t = Slide(86 + n, 432, 560, y - 6);
      t.words[ITEM_TOGGLE_PARAM_ON] = sd.item_active[n];
      add_widget(86 + n, new ItemToggle(), t);
    }
    content_height += 32;
  }
}

void OptionsScreen::Destroy() {
  // Close has normally emptied the slot already. The comparison keeps a late Destroy from clearing
  // it when another options screen has been registered since.
  if (gCurrentScreens.options_screen == this) gCurrentScreens.options_screen = nullptr;
}

void OptionsScreen::Update() {
  switch (state) {
    case STATE_OPENING: {
      MenuWidget* back = widgets[kOptionsReturnId];
      // The page takes no input until the return button has come to rest. A missing button counts
      // as arrived, so the screen cannot stay stuck in its opening.
      if (!back || back->state == MenuWidget::STATE_REST) {
        state = STATE_NORMAL;
        ShowHelp();
      }
      break;
    }
    case STATE_NORMAL:
      UpdateNormal();
      break;
    case STATE_DRAG:
      UpdateDrag();
      break;
    case STATE_RESET_CONFIRM:
      UpdateResetConfirm();
      break;
    case STATE_KEY_CAPTURE:
      UpdateKeyCapture();
      break;
    case STATE_CAPTURE_REST:
      // One frame without input after an assignment, so that the press which chose the key or
      // button is not also handled as a command in that frame.
      state = STATE_NORMAL;
      break;
    case STATE_BUTTON_CAPTURE:
      UpdateButtonCapture();
      break;
    default:
      break;
  }
}

void OptionsScreen::UpdateNormal() {
  const uint32_t mouse = MouseButtonState;
  // The bar is tested before the focused widget, so a click on it never reaches Decide.
  if ((mouse & MOUSE_LEFT_PRESSED) && scroll_bar) {
    const int32_t hit = scroll_bar->HitTest(MouseX, MouseY);
    if (hit == ScrollBar::HIT_PAGE_UP || hit == ScrollBar::HIT_PAGE_DOWN ||
        hit == ScrollBar::HIT_THUMB) {
      const int32_t old = ScrollPosition();
      if (hit == ScrollBar::HIT_PAGE_UP) ScrollTo(old - kOptionsPage);
      if (hit == ScrollBar::HIT_PAGE_DOWN) ScrollTo(old + kOptionsPage);
      if (hit == ScrollBar::HIT_THUMB) {
        state = STATE_DRAG;
        drag_mouse_y = MouseY;
        // The drag keeps its starting mouse and scroll positions, and UpdateDrag works from these
        // two alone.
        drag_position = old;
      }
      // The balloon is anchored to where the widget was, which no longer holds once the page
      // moves.
      HideHelp();
      return;
    }
  }
  if (!focus) return;
  // Only the widget that has the focus can be clicked; pointing at another one gives it the focus
  // first, in the last branch. Decide is told whether the mouse was used, because a slider takes
  // its value from the mouse position.
  const bool click = (mouse & MOUSE_LEFT_PRESSED) && focus->HitTestCell(MouseX, MouseY);
  if (click || (GamePad.pressed & PAD_BUTTON1)) {
    Decide(click);
    return;
  }
  if ((mouse & MOUSE_RIGHT_PRESSED) || (GamePad.pressed & PAD_BUTTON2)) {
    HideHelp();
    Close();
    PlaySystemSound(4);
    // Close has cleared focus and the widget pointers, so the rest of this method must not run.
    return;
  }
  const uint16_t repeat = GamePad.repeat;
  if (repeat & PAD_UP) {
    MoveVertical(-1);
  } else if (repeat & PAD_DOWN) {
    MoveVertical(1);
  } else if (repeat & (PAD_RIGHT | PAD_LEFT)) {
    const int32_t direction = (repeat & PAD_RIGHT) ? 1 : -1;
    if (IsSlider(focus->index)) {
      StepSlider(focus->index, direction);
    } else {
      MoveHorizontal(direction);
    }
  } else if (gMouseMoved) {
    for (MenuWidget* w : widgets) {
      if (!w || w == focus || !w->HitTestCell(MouseX, MouseY)) continue;
      SetFocus(w);
      PlaySystemSound(1);
      ShowHelp();
    }
  }
}

void OptionsScreen::UpdateDrag() {
  if (!(MouseButtonState & MOUSE_LEFT)) {
    state = STATE_NORMAL;
    return;
  }
  // Mouse travel along the track is scaled to the content: a quarter of the track moves a quarter
  // of content_height. Measuring from the start of the drag, not from the last frame, keeps
  // rounding errors from adding up.
  ScrollTo(drag_position + (MouseY - drag_mouse_y) * content_height / kOptionsTrack);
}

void OptionsScreen::UpdateResetConfirm() {
  // The dialog leaves its slot when it has been answered; gConfirmAnswer is read only after that.
  // Answer 0 carries out the reset, any other leaves the colours alone.
  if (gCurrentScreens.confirmation) return;
  if (gConfirmAnswer == 0) {
    ResetColourScheme();
    // Sliders and swatches hold their own copies of the colours, so each has to be set again after
    // the scheme changes.
    for (int32_t i = 0; i < 7; ++i) {
      for (int32_t c = 0; c < 3; ++c) {
        if (MenuWidget* s = widgets[47 + 3 * i + c])
          s->value = Channel(gSystemData.colour_scheme[i], c);
      }
      if (auto* swatch = static_cast<OptionLabel*>(labels[30 + i])) {
        swatch->SetSwatch(gSystemData.colour_scheme[i]);
      }
    }
  }
  state = STATE_NORMAL;
}

// --- Decide actions ---

void OptionsScreen::Select(int32_t first, int32_t count, int32_t chosen) {
  // Makes the ids from first onwards behave as one group with a single selected button. They must
  // all be ChoiceButtons, since the cast is not checked, but ids that were not built are skipped.
  for (int32_t id = first; id < first + count; ++id) {
    if (auto* b = static_cast<ChoiceButton*>(widgets[id])) b->selected = id == chosen ? 1 : 0;
  }
}

// Stores the setting and makes it heard at once. Both Decide and StepSlider come through here, so
// a mouse click and a pad step have the same effect.
void OptionsScreen::ApplyVolume(int32_t id, int32_t v) {
  const int32_t level = OptionsVolumeLevel(v);
  if (id == 0) {
    gSystemData.bgm_volume = v;
    if (gBgmStream && gBgmStream->Buffer()) host::VoiceSetVolume(gBgmStream->Buffer(), level);
  } else if (id == 1) {
    gSystemData.voice_volume = v;
    if (SoundBuffer* sample = gSystemSounds[7]) {
      if (sample->Buffer()) host::VoiceSetVolume(sample->Buffer(), level);
    }
    PlaySystemSound(8);
  } else {
    gSystemData.se_volume = v;
    if (gSoundCache) gSoundCache->SetVolume(level);
    // The battle side's volume has a range of its own: 128 becomes 50 and 64 becomes 25.
    SE_Set_Volume(v * 50 / 128);
  }
}

// Builds the colour from its three sliders, not from the stored one, so the two channels that were
// not touched keep their slider values. A slider that does not exist counts as 0.
void OptionsScreen::RebuildColour(int32_t colour) {
  int32_t rgb[3] = {};
  for (int32_t c = 0; c < 3; ++c) {
    if (MenuWidget* s = widgets[47 + 3 * colour + c]) rgb[c] = s->value;
  }
  const uint16_t packed = PackScreenColor(rgb[0], rgb[1], rgb[2]);
  gSystemData.colour_scheme[colour] = packed;
  if (auto* swatch = static_cast<OptionLabel*>(labels[30 + colour])) swatch->SetSwatch(packed);
}

void OptionsScreen::ToggleItem(int32_t id) {
  SystemData& sd = gSystemData;
  const int32_t n = id - 86;
  // Changes the setting and the visible toggle together; the item may have no toggle, and then
  // only the setting changes.
  auto set = [&](int32_t item, int32_t on) {
    sd.item_active[item] = on;
    if (auto* t = static_cast<ItemToggle*>(widgets[86 + item])) t->on = on;
  };
  // Three groups with different rules. Ids 86 to 91 switch independently of one another. Among 99
  // to 104 choosing one turns the others off, and choosing it again leaves it on. Ids 114 and 115
  // exclude each other, but both may be off.
  if (id >= 86 && id <= 91) {
    set(n, sd.item_active[n] ? 0 : 1);
  } else if (id >= 99 && id <= 104) {
    for (int32_t other = 99; other <= 104; ++other) {
      if (other != id && widgets[other]) set(other - 86, 0);
    }
    set(n, 1);
    // Numbers the choice from 1: id 99 gives 1 and id 104 gives 6.
    sd.special_item = id - 98;
  } else if (id == 114 || id == 115) {
    const int32_t mine = id == 114 ? 28 : 29, theirs = id == 114 ? 29 : 28;
    if (!sd.item_active[mine]) {
      set(mine, 1);
      if (sd.item_active[theirs]) set(theirs, 0);
    } else {
      set(mine, 0);
    }
  }
}

// Carries out the focused widget's action by id range, reversing the index arithmetic in Build, so
// a changed range or offset must be changed in both. Needs a focus; UpdateNormal has checked it.
void OptionsScreen::Decide(bool by_mouse) {
  const int32_t id = focus->index;
  SystemData& sd = gSystemData;
  if (id >= 0 && id <= 2) {
    // With a key or pad button a slider keeps its value, as there is no mouse position to take one
    // from; only the sound is played.
    if (by_mouse) {
      auto* s = static_cast<VolumeSlider*>(focus);
      s->SetFromMouse(MouseX);
      ApplyVolume(id, s->value);
    }
  } else if (id >= 3 && id <= 6) {
    sd.difficulty = id - 4;
    Select(3, 4, id);
  } else if (id == 7 || id == 8) {
    const int32_t full = id == 7 ? 1 : 0;
    // Choosing the mode already set does nothing, so the display is not switched without need.
    if (sd.screen_mode_option != full) {
      sd.screen_mode_option = full;
      Select(7, 2, id);
      // A mode the display refuses keeps the old one and its button.
      if (!SwitchDisplayMode(full)) {
        sd.screen_mode_option = FullscreenFlag ? 1 : 0;
        Select(7, 2, sd.screen_mode_option ? 7 : 8);
      }
    }
  } else if (id == 9 || id == 10) {
    sd.menu_at_right_edge = id == 9 ? 1 : 0;
    Select(9, 2, id);
  } else if (id == 11 || id == 12) {
    sd.skip_read_only = id - 11;
    Select(11, 2, id);
  } else if (id >= 13 && id <= 15) {
    // Doubles the size for each button: 64 for id 13, 128 for 14 and 256 for 15.
    sd.backlog_size = 64 << (id - 13);
    Select(13, 3, id);
  } else if (id >= 16 && id <= 19) {
    sd.text_speed = id - 15;
    Select(16, 4, id);
  } else if (id == 20 || id == 21) {
    sd.punctuation_pauses = id == 20 ? 1 : 0;
    Select(20, 2, id);
  } else if (id >= 22 && id <= 24) {
    sd.effect_speed = id - 21;
    Select(22, 3, id);
  } else if (id == 25 || id == 26) {
    sd.help_balloons = id == 25 ? 1 : 0;
    Select(25, 2, id);
  } else if (id == 27 || id == 28) {
    sd.battle_voices = id == 27 ? 1 : 0;
    Select(27, 2, id);
  } else if (id == 29 || id == 30) {
    sd.battle_display = id == 29 ? 1 : 0;
    Select(29, 2, id);
  } else if (id == 35 || id == 36) {
    sd.movie_quality = id == 35 ? 1 : 0;
    Select(35, 2, id);
  } else if (id == 37 || id == 38) {
    UseArrowKeys(id == 37);
  } else if (id >= 39 && id <= 42) {
    StartKeyCapture(id);
    // Returns early because starting a capture has already played the sound.
    return;
  } else if (id >= 43 && id <= 46) {
    StartButtonCapture(id);
    return;
  } else if (id >= 47 && id <= 67) {
    if (by_mouse) {
      static_cast<ColourSlider*>(focus)->SetFromMouse(MouseX);
      RebuildColour((id - 47) / 3);
    }
  } else if (id == 68) {
    ScreenObjectParams p{};
    p.SetPointer(CONFIRMATION_PARAM_QUESTION,
                 "\x94z\x90\x46\x82\xf0\x83\x66\x83t\x83H\x83\x8b\x83g\x82\xc9\x96\xdf\x82\xb5\x82"
                 "\xdc\x82\xb7\x82\xa9\x81H");  // "配色をデフォルトに戻しますか？"
    // The state changes only if the dialog was really registered; otherwise the page stays in its
    // normal state.
    if (RegisterScreen(NewConfirmationDialog(), &p)) state = STATE_RESET_CONFIRM;
  } else if (id >= 70 && id <= 85) {
    int32_t& flag = sd.voice_switches[id - 69];
    flag = flag ? 0 : 1;
    static_cast<ChoiceButton*>(focus)->selected = flag;
  } else if (id >= 86 && id <= 135) {
    ToggleItem(id);
  } else if (id == kOptionsReturnId) {
    // After this focus is null, and only the sound may follow.
    Close();
  }
  PlaySystemSound(2);
}

void OptionsScreen::StepSlider(int32_t id, int32_t direction) {
  MenuWidget* s = focus;
  if (id <= 2) {
    // Volumes move by 4, so 32 steps cover 0 to 128. Colour channels move by 8 and stop at 240.
    s->value = std::clamp(s->value + 4 * direction, 0, 128);
    ApplyVolume(id, s->value);
  } else {
    s->value = std::clamp(s->value + 8 * direction, 0, 240);
    RebuildColour((id - 47) / 3);
  }
  PlaySystemSound(1);
  ShowHelp();
}

// --- Focus, scrolling and help ---

void OptionsScreen::SetFocus(MenuWidget* to) {
  // The old widget loses the focus before the new one gets it, so passing the current widget again
  // ends with it focused.
  if (focus) focus->FocusOff();
  focus = to;
  if (focus) focus->FocusOn();
}

void OptionsScreen::MoveVertical(int32_t direction) {
  const int32_t id = focus->index;
  MenuWidget* next = nullptr;
  if (id == kOptionsReturnId) {
    // The return button is in no row of the table. Up from it goes to the button that restores the
    // default colours, down to the first volume slider.
    next = widgets[direction < 0 ? 68 : 0];
  } else {
    int32_t row = 0, column = 0;
    // An id in no row (never the case for a built widget) moves nothing.
    if (!FindNavCell(id, &row, &column)) return;
    int32_t r = row;
    for (int32_t tries = 0; tries < kOptionsNavRows; ++tries) {
      // Steps over rows that were not built, judged by their first widget, and wraps at both ends:
      // up from row 0 gives (0 - 1 + 101) % 101 = 100.
      r = (r + direction + kOptionsNavRows) % kOptionsNavRows;
      const int16_t first = OptionsNavTable[r][0];
      if (first >= 0 && widgets[first]) break;
    }
    const int32_t length = NavRowLength(r);
    const int16_t first = OptionsNavTable[r][0];
    if (length == 1) {
      next = widgets[first];
    } else if (first >= 69 && first <= 85) {
      const int16_t old_first = OptionsNavTable[row][0];
      // Moving between voice rows keeps the column, so the focus goes straight up or down the
      // grid. Coming from elsewhere it lands on the row's first button.
      const bool from_voices = old_first >= 69 && old_first <= 84;
      next = widgets[from_voices && column < length ? OptionsNavTable[r][column] : first];
      if (!next) next = widgets[first];
    } else {
      for (int32_t c = 0; c < length && !next; ++c) {
        // In the remaining rows the focus lands on the selected button, so passing through shows
        // the present choice. The cast is checked because a row may hold widgets of another kind.
        auto* b = dynamic_cast<ChoiceButton*>(widgets[OptionsNavTable[r][c]]);
        if (b && b->selected) next = b;
      }
      // A row with nothing selected keeps the focus where it is.
      if (!next) next = focus;
    }
  }
  if (!next) next = focus;
  SetFocus(next);
  // Aims to bring the new row to about 216 below the top of the screen. ShowHelp has to come after
  // it, as it anchors the balloon at the widget's scrolled position.
  ScrollTo(next->GetHomeY() - 216);
  PlaySystemSound(1);
  ShowHelp();
}

void OptionsScreen::MoveHorizontal(int32_t direction) {
  const int32_t id = focus->index;
  MenuWidget* next = focus;
  int32_t row = 0, column = 0;
  if (id != kOptionsReturnId && FindNavCell(id, &row, &column)) {
    const int32_t length = NavRowLength(row);
    int32_t c = column;
    // Goes once round the row at most, passing over widgets that were not built. The last try is
    // the starting column, so a widget alone in its row keeps the focus. On the return button
    // nothing moves, but the sound still plays.
    for (int32_t tries = 0; tries < length; ++tries) {
      c = (c + direction + length) % length;
      if (MenuWidget* w = widgets[OptionsNavTable[row][c]]) {
        next = w;
        break;
      }
    }
  }
  SetFocus(next);
  PlaySystemSound(1);
  ShowHelp();
}

void OptionsScreen::ScrollTo(int32_t position) {
  if (!scroll_bar) return;
  const int32_t old = scroll_bar->position;
  scroll_bar->SetPosition(position);
  // Moves the children by the change the bar actually made, not the one asked for, so they stay in
  // step with it if it limits the position. Going from 100 to 156 moves them by -56.
  MoveChildren(old - scroll_bar->position);
}

void OptionsScreen::MoveChildren(int32_t dy) {
  if (dy == 0) return;
  for (ScreenObject* l : labels) {
    if (l) l->SetY(l->y + dy);
  }
  // Stops before the return button, which keeps its place on the screen while the page scrolls.
  for (int32_t id = 0; id < kOptionsReturnId; ++id) {
    if (widgets[id]) widgets[id]->SetY(widgets[id]->y + dy);
  }
}

void OptionsScreen::HideHelp() {
  if (balloon) balloon->Close();
  balloon = nullptr;
}

// Replaces the balloon with one for the focused widget. The anchor depends on the kind of widget,
// and there is no balloon when the anchor is off the screen or the id has no text.
void OptionsScreen::ShowHelp() {
  HideHelp();
  if (!focus || focus->index == kOptionsReturnId) return;
  const int32_t id = focus->index;
  const MenuWidget* w = focus;
  int32_t ax = 0, ay = 0;
  if (id <= 3) {
    ax = w->x + 40;
    ay = w->y + 12;
  } else if (id <= 46 || (id >= 68 && id <= 85)) {
    const auto* b = dynamic_cast<const ChoiceButton*>(w);
    // Choice buttons are pointed at in their middle, measured from the plate. Without a plate the
    // anchor stays near the top left corner.
    const int32_t width = b && b->plate ? b->plate->Width() : 0;
    const int32_t height = b && b->plate ? b->plate->Height() : 0;
    ax = w->x + width / 2;
    ay = w->y + height / 2 + 4;
  } else if (id <= 67) {
    // The three channels share one x, so the column comes from the id: 49 is channel 2, and 2 *
    // 152 + 200 = 504 is added.
    ax = w->x + ((id - 47) % 3) * 152 + 200;
    ay = w->y + 32;
  } else {
    ax = w->x + 25;
    ay = w->y + 12;
  }
  const char* text = HelpText(id);
  if (ay < 0 || ay > 479 || !text) return;
  ScreenObjectParams p{};
  p.words[HELP_BALLOON_PARAM_ANCHOR_X] = ax;
  p.words[HELP_BALLOON_PARAM_ANCHOR_Y] = ay;
  p.SetPointer(HELP_BALLOON_PARAM_TEXT, text);
  balloon = static_cast<HelpBalloon*>(AddScreenObject(NewHelpBalloon(), &p));
}

// --- Key and pad assignment ---

void OptionsScreen::UseArrowKeys(bool arrows) {
  const bool now = gSystemData.key_map[0] == kArrowDown;
  // The scheme already in use is left alone, which saves setting up the pad again.
  if (arrows == now) return;
  Select(37, 2, arrows ? 37 : 38);
  // Overwrites the eight directions only; the button keys from slot 8 on keep their assignments.
  std::copy(std::begin(arrows ? kArrowKeys : kKeypadKeys),
            std::end(arrows ? kArrowKeys : kKeypadKeys), gSystemData.key_map);
  ResetPad();
}

void OptionsScreen::StartKeyCapture(int32_t id) {
  ScreenObjectParams p{};
  p.SetPointer(
      17,
      "\x8eg\x97p\x82\xb7\x82\xe9\x83L\x81["
      "\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2("
      "\x89\x45\x83N\x83\x8a\x83\x62\x83N or "
      "ESC\x82\xc5\x83L\x83\x83\x83\x93\x83Z\x83\x8b)");  // "使用するキーを押してください(右クリック
                                                          // or ESCでキャンセル)"
  RegisterScreen(NewCaptionBox(), &p);
  state = STATE_KEY_CAPTURE;
  // Ids 39 to 42 become map slots 8 to 11.
  capture_slot = id - 31;
  // Remembers what is held now, such as the key that opened the capture, so that it is not taken
  // as the answer until it has been released and pressed again.
  for (int32_t k = 0; k < 256; ++k) key_snapshot[k] = IsKeyDown(k);
  PlaySystemSound(2);
}

void OptionsScreen::StartButtonCapture(int32_t id) {
  ScreenObjectParams p{};
  p.SetPointer(
      17,
      "\x8eg\x97p\x82\xb7\x82\xe9\x83{\x83^"
      "\x83\x93\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2("
      "\x89\x45\x83N\x83\x8a\x83\x62\x83N or "
      "ESC\x82\xc5\x83L\x83\x83\x83\x93\x83Z\x83\x8b)");  // "使用するボタンを押してください(右クリック
                                                          // or ESCでキャンセル)"
  RegisterScreen(NewCaptionBox(), &p);
  state = STATE_BUTTON_CAPTURE;
  capture_slot = id - 35;
  bool present = false;
  // Serves the same purpose as the key snapshot: a button already held does not count.
  pad_snapshot = JoystickButtons(&present);
  PlaySystemSound(2);
}

bool OptionsScreen::CaptureCancelled() {
  // Both captures test this before looking for input, so Escape always cancels and cannot be
  // assigned to a button.
  if (!(MouseButtonState & MOUSE_RIGHT_PRESSED) && !IsKeyDown(DIK_ESCAPE)) return false;
  PlaySystemSound(4);
  if (gCurrentScreens.caption_box) gCurrentScreens.caption_box->Close();
  state = STATE_NORMAL;
  return true;
}

void OptionsScreen::UpdateKeyCapture() {
  if (CaptureCancelled()) return;
  for (int32_t k = 0; k < 256; ++k) {
    const int32_t down = IsKeyDown(k);
    if (down && !key_snapshot[k]) {
      char name[24];
      // A key without a name could not be shown on its button, so it is refused with a sound and
      // the capture goes on.
      if (LookupKeyName(k, name)) {
        key_snapshot[k] = 1;
        AssignKey(k);
        return;
      }
      PlaySystemSound(5);
    }
    // Refreshed for each key in each frame, so a key held from the start becomes eligible once it
    // has been let go.
    key_snapshot[k] = down;
  }
}

void OptionsScreen::AssignKey(int32_t key) {
  if (gCurrentScreens.caption_box) gCurrentScreens.caption_box->Close();
  PlaySystemSound(2);
  uint16_t* map = gSystemData.key_map;
  const int32_t s = capture_slot;
  // The old key is read before the map changes, because the loop below may have to hand it to
  // another button. If slot 8 holds key 44 and slot 9 key 45, giving 45 to slot 8 leaves 44 in
  // slot 9.
  const uint16_t old = map[s];
  char name[24];
  LookupKeyName(key, name);
  if (auto* b = static_cast<ChoiceButton*>(widgets[31 + s])) b->SetText(name);
  // The button that had the key takes this one's old key: no button is
  // left without one.
  for (int32_t j = 8; j <= 11; ++j) {
    if (map[j] != key) continue;
    char old_name[24];
    LookupKeyName(old, old_name);
    if (auto* b = static_cast<ChoiceButton*>(widgets[31 + j])) b->SetText(old_name);
    map[j] = old;
    break;
  }
  // Written after the loop: done earlier, the search would find the new key in this slot first and
  // stop there, leaving the other button with the same key.
  map[s] = static_cast<uint16_t>(key);
  ResetPad();
  state = STATE_CAPTURE_REST;
}

void OptionsScreen::UpdateButtonCapture() {
  if (CaptureCancelled()) return;
  bool present = false;
  const uint32_t buttons = JoystickButtons(&present);
  // Without a joystick the capture simply keeps waiting; it can still be cancelled, as that was
  // tested first.
  if (!present) return;
  // Keeps only buttons that went down since the last frame: with 0x0001 held and 0x0005 read,
  // 0x0004 remains, which is bit 2 and is shown as button 3.
  const uint32_t fresh = buttons & ~pad_snapshot & 0xFFFF;
  pad_snapshot = buttons;
  // Also guarantees that the search below finds a bit and ends.
  if (!fresh) return;
  int32_t bit = 0;
  while (!(fresh & (1u << bit))) ++bit;
  AssignButton(bit);
}

void OptionsScreen::AssignButton(int32_t bit) {
  if (gCurrentScreens.caption_box) gCurrentScreens.caption_box->Close();
  PlaySystemSound(2);
  uint16_t* map = gSystemData.pad_map;
  const int32_t s = capture_slot;
  const uint16_t old = map[s];
  const uint16_t mask = static_cast<uint16_t>(1u << bit);
  char text[24];
  PadButtonText(mask, text, sizeof text);
  if (auto* b = static_cast<ChoiceButton*>(widgets[35 + s])) b->SetText(text);
  // The same exchange as in AssignKey, but with masks: a button that already used the new one
  // takes over the old one, in the map and in its text.
  for (int32_t j = 8; j <= 11; ++j) {
    if (map[j] != mask) continue;
    PadButtonText(old, text, sizeof text);
    if (auto* b = static_cast<ChoiceButton*>(widgets[35 + j])) b->SetText(text);
    map[j] = old;
    break;
  }
  map[s] = mask;
  ResetPad();
  state = STATE_CAPTURE_REST;
}

// --- Close ---

void OptionsScreen::Close() {
  // Scroll position and focus are saved first, since the code below clears the pointers they are
  // read from. With the return button focused -1 is stored, and the next Create starts at the
  // first slider.
  gSystemData.options_scroll = ScrollPosition();
  gSystemData.options_focus = focus && focus->index != kOptionsReturnId ? focus->index : -1;
  HideHelp();
  if (banner) banner->Close();
  // The parts get Close, not Kill, so each ends in its own way. The pointers are dropped at once,
  // as the parts are no longer this screen's concern.
  for (ScreenObject*& l : labels) {
    if (l) l->Close();
    l = nullptr;
  }
  for (MenuWidget*& w : widgets) {
    if (w) w->Close();
    w = nullptr;
  }
  if (scroll_bar) scroll_bar->Close();
  scroll_bar = nullptr;
  banner = nullptr;
  focus = nullptr;
  // Emptied now and not only in Destroy, because the title screen takes an empty slot as the sign
  // that the options are over.
  if (gCurrentScreens.options_screen == this) gCurrentScreens.options_screen = nullptr;
  // The settings file is written here, so that a change survives a crash
  // later in the run; SaveSystemData reports a write that fails.
  SaveSystemData();
  Kill();
}
