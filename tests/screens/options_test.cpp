// The options page: its widgets' values from clicks and their slide, the
// rows built, the decide actions, the focus moves and scrolling, and the
// live capture of keys and pad buttons.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/glyph_font_writer.h"
#include "host/headless/headless.h"
#include "host/headless/input_control.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/key_names.h"
#include "screens/options/options_nav.h"
#include "screens/options/options_screen.h"
#include "screens/options/options_widgets.h"
#include "screens/screen_fixture.h"
#include "screens/widgets/caption_box.h"
#include "screens/widgets/help_balloon.h"
#include "screens/widgets/scroll_bar.h"

namespace {

namespace hl = host::headless;

// Fill widths the slider arithmetic runs on.
constexpr int32_t kVolumeFill = 256;
// With 120 pixels for 240 levels, one pixel of a colour slider is worth 2.
constexpr int32_t kColourFill = 120;

// The page is driven in two ways: pad presses through the fixture's Press and Repeat, and keys
// written straight into KeyboardState, which capture reads. Widgets are addressed by their fixed
// ids in the page's array, where an id that was not built is null.
class OptionsTest : public tvo_test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    AddConfigAni(kVolumeFill);
    AddAni("MenuTitle.ani", {{{200, 30}}, {{48, 28}}});
    AddAni("ScrollBar.ani", {{{28, 28}, {28, 28, 0, 28}, {16, 40}}});
    AddAni("Caption.ani", {{{8, 8}}});
    // KeyboardState is a global, so a key left down by one test would be held in the next; it is
    // cleared here and again in TearDown.
    std::memset(KeyboardState, 0, sizeof KeyboardState);
    // Equal depths make the page build the full screen button, id 7; a test that wants the row
    // gone sets another depth before it opens the page.
    DesktopBpp = ScreenBpp;
  }
  void TearDown() override {
    std::memset(KeyboardState, 0, sizeof KeyboardState);
    ScreenTest::TearDown();
  }
  // The width of the volume fill is a parameter so that one test can put a set with an empty fill
  // in place of the usual one before the page opens.
  void AddConfigAni(int32_t volume_fill) {
    std::vector<tvo_test::CellSpec> panel(8, {64, 20});
    panel[0] = {600, 56};
    std::vector<tvo_test::CellSpec> colour = {{120, 50},       {140, 12},        {140, 12},
                                              {140, 12},       {kColourFill, 8}, {kColourFill, 8},
                                              {kColourFill, 8}};
    // Seven plain cells bring the row up to 14, behind the sample, the three frames and the three
    // fills.
    for (int32_t i = 0; i < 7; ++i) colour.push_back({40, 20});
    AddAni(kConfigAni, {panel,
                        {{60, 24}, {262, 20}, {volume_fill, 14}},
                        {{80, 30}, {16, 30}},
                        {{11, 29}, {16, 29}, {3, 29}, {16, 3}},
                        colour,
                        {{4, 4}},
                        {{600, 4}},
                        {{30, 24}, {20, 14}}});
  }

  // Steps past the opening slide, then empties the sound log, so a test that compares sounds sees
  // just those of its own actions. The limit of 40 frames keeps a page that never settles from
  // hanging the test.
  OptionsScreen* Open() {
    auto* s = static_cast<OptionsScreen*>(AddScreenObject(NewOptionsScreen(), nullptr));
    StepsUntil([&] { return s->state == OptionsScreen::STATE_NORMAL; }, 40);
    EXPECT_EQ(s->state, OptionsScreen::STATE_NORMAL);
    TakeSounds();
    return s;
  }
  // Puts the focus on any widget without walking there by pad. The old widget is told first, while
  // s->focus still points to it. A failed assert leaves this helper but not the calling test.
  void FocusOn(OptionsScreen* s, int32_t id) {
    ASSERT_NE(s->widgets[id], nullptr) << id;
    s->focus->FocusOff();
    s->focus = s->widgets[id];
    s->focus->FocusOn();
  }
  template <typename T>
  T* Widget(OptionsScreen* s, int32_t id) {
    // Null both for an id that was not built and for a widget of another type.
    return dynamic_cast<T*>(s->widgets[id]);
  }
  // The high bit marks a key as down, as DirectInput reports it. The key stays down over the
  // following steps until it is released here.
  void KeyDown(int32_t code, bool down) { KeyboardState[code] = down ? 0x80 : 0; }
  std::string Text(const char* s) { return s; }
};

TEST_F(OptionsTest, SlidersTakeTheirValueFromTheClickToTheNearestStep) {
  OptionsScreen* s = Open();
  auto* volume = Widget<VolumeSlider>(s, 0);
  ASSERT_NE(volume, nullptr);
  // The fill starts 3 pixels inside the slider's frame, and offset 0 is its first pixel.
  const int32_t left = volume->x + 3;
  struct Case {
    int32_t offset, value;
  };
  // w / (2 x 128) = 1 moves a click half a step: 128 x (1 + offset) / 256.
  const Case volume_cases[] = {{0, 0},     {1, 1},     {2, 1},     {3, 2},  {128, 64},
                               {255, 128}, {256, 128}, {400, 128}, {-20, 0}};
  // Worked through: offset 2 gives 128 x 3 / 256 = 1 and offset 3 gives 128 x 4 / 256 = 2, both
  // cut to whole numbers. Clicks beyond either end are held to 0 and 128.
  for (const Case& c : volume_cases) {
    volume->SetFromMouse(left + c.offset);
    EXPECT_EQ(volume->value, c.value) << "volume offset " << c.offset;
  }
  // Colour: 120 / 480 = 0, 240 x offset / 120 from x + 152 c + 142.
  for (int32_t channel = 0; channel < 3; ++channel) {
    auto* colour = Widget<ColourSlider>(s, 47 + channel);
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->channel, channel);
    // The three channels lie side by side on one row, 152 pixels apart, and each slider measures a
    // click from its own fill. Offset 60 is half the fill: 240 x 60 / 120 = 120.
    const int32_t base = colour->x + 152 * channel + 142;
    const Case colour_cases[] = {{0, 0}, {1, 2}, {60, 120}, {120, 240}, {500, 240}, {-1, 0}};
    for (const Case& c : colour_cases) {
      colour->SetFromMouse(base + c.offset);
      EXPECT_EQ(colour->value, c.value) << "channel " << channel << " offset " << c.offset;
    }
  }
}

TEST_F(OptionsTest, AFillWithoutWidthLeavesTheSliderAlone) {
  // Has to come before Open, so that the page is built with the empty fill.
  AddConfigAni(0);
  OptionsScreen* s = Open();
  auto* volume = Widget<VolumeSlider>(s, 0);
  ASSERT_NE(volume, nullptr);
  volume->value = 77;
  // The value comes from a division by the fill's width, so a width of 0 must end the call before
  // that and keep the old value.
  volume->SetFromMouse(volume->x + 40);
  EXPECT_EQ(volume->value, 77);
}

TEST_F(OptionsTest, HitTestsComeFromTheCells) {
  OptionsScreen* s = Open();
  auto* button = Widget<ChoiceButton>(s, 5);
  ASSERT_NE(button, nullptr);
  const int32_t x = button->x, y = button->y;
  struct Case {
    MenuWidget* w;
    int32_t px, py, hit;
  };
  auto* slider = s->widgets[0];
  // The pairs of points straddle each edge: the button answers on rows 7 to 28 and columns 0 to
  // 99, the slider on the whole 262 x 20 of its frame cell. The pixel just past an edge is a miss.
  const Case cases[] = {
      {button, x, y + 6, 0},
      {button, x, y + 7, 1},
      {button, x + 99, y + 28, 1},
      {button, x + 100, y + 20, 0},
      {button, x, y + 29, 0},
      {slider, slider->x, slider->y, 1},
      {slider, slider->x + 261, slider->y + 19, 1},
      {slider, slider->x + 262, slider->y, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.w->HitTestCell(c.px, c.py), c.hit) << c.w->index << " at " << c.px << "," << c.py;
  }
  EXPECT_EQ(ChoiceTextShade(), 0x0820) << "256 packed per channel on 5-6-5, the top one lost";
  // Kinds outside 0 to 4 take the colour of the nearer end, so a bad record cannot index past the
  // table.
  EXPECT_EQ(ItemKindColour(9), ItemKindColour(4));
  EXPECT_EQ(ItemKindColour(-3), ItemKindColour(0));
}

TEST_F(OptionsTest, WidgetsSlideInOverEightFramesOutOverTwelveAndFollowTheScroll) {
  // Added directly and not through Open, which would step over the very slide this test counts.
  auto* s = static_cast<OptionsScreen*>(AddScreenObject(NewOptionsScreen(), nullptr));
  ASSERT_NE(s->widgets[5], nullptr);
  MenuWidget* w = s->widgets[5];
  ScreenObject* label = s->labels[5];
  std::vector<int32_t> counters;
  for (int32_t i = 0; i < 8; ++i) {
    Step();
    counters.push_back(w->counter);
    // A label has a counter of its own; the two must run in step or the text would drift away from
    // its button during the slide.
    EXPECT_EQ(label->counter, w->counter);
  }
  // The steps are 8, 7, 6 down to 1: fast at first, then settling, with 36 as the end of the
  // slide.
  EXPECT_EQ(counters, (std::vector<int32_t>{8, 15, 21, 26, 30, 33, 35, 36}));
  EXPECT_EQ(w->x, 386);
  const int32_t x = w->x;
  // SetY writes the current, start, target and exit heights together. If one kept the old row, the
  // next update or the closing slide would pull the widget back to it; the step below checks that
  // it stays.
  w->SetY(123);
  EXPECT_EQ(w->x, x);
  EXPECT_EQ(w->y, 123);
  EXPECT_EQ(w->origin_y, 123);
  EXPECT_EQ(w->target_y, 123);
  EXPECT_EQ(w->exit_y, 123);
  Step();
  EXPECT_EQ(w->y, 123);
  s->Close();
  int32_t frames = 0;
  // Counted up to 30, so a widget that never leaves fails the comparison below instead of hanging
  // the test.
  while (Alive(w) && frames < 30) {
    Step();
    ++frames;
  }
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(gCurrentScreens.options_screen, nullptr);
}

TEST_F(OptionsTest, OptionalRowsDecideTheContentHeightButNotTheIds) {
  struct Case {
    bool same_depth, movie;
    int32_t height;
  };
  // The movie is added once and stays: the cases without it go first.
  const Case cases[] = {
      {true, false, 3952}, {false, false, 3896}, {true, true, 4008}, {false, true, 3952}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.same_depth << c.movie);
    // Any depth other than the screen's takes the full screen choice away, which leaves widget 7
    // null.
    DesktopBpp = c.same_depth ? ScreenBpp : 24;
    // The row depends on the file being there, not on it being playable, so three bytes are
    // enough.
    if (c.movie) AddMember("Opening2.mpg", {1, 2, 3});
    auto* s = static_cast<OptionsScreen*>(AddScreenObject(NewOptionsScreen(), nullptr));
    // Each optional row is 56 pixels high: 3896 with neither, 3952 with one of them and 4008 with
    // both.
    EXPECT_EQ(s->content_height, c.height);
    EXPECT_EQ(s->widgets[7] != nullptr, c.same_depth);
    EXPECT_EQ(s->widgets[35] != nullptr, c.movie);
    ASSERT_NE(s->widgets[68], nullptr);
    // Rows below a missing one close up by its 56 pixels, so 68 stands at 2056 with both rows and
    // at 1944 with neither. Its id does not change, which lets settings and navigation use fixed
    // numbers.
    EXPECT_EQ(s->widgets[68]->GetHomeY(), 2056 - (c.same_depth ? 0 : 56) - (c.movie ? 0 : 56));
    // These ids are reserved but built in none of the four cases, so code that walks the ids has
    // to expect null.
    for (int32_t id : {31, 32, 33, 34, 69}) EXPECT_EQ(s->widgets[id], nullptr) << id;
    s->Close();
    // Outlasts the 12 frames of the closing slide, so the next case starts without widgets of this
    // one.
    Steps(14);
    ResetScene();
  }
}

TEST_F(OptionsTest, ItemTogglesOnlyForObtainedItemsOfTheirKinds) {
  for (int32_t n = 0; n < ITEM_INFO_COUNT; ++n) gItemInfo[n].kind = n % 5;
  // Items 0 to 3 cover kinds 0 to 3. Items 28 and 29 are of kinds 3 and 4, which have no toggle
  // otherwise, and show that these two are let in by their number.
  for (int32_t n : {0, 1, 2, 3, 28, 29, 30}) gSystemData.item_obtained[n] = 1;
  gSystemData.item_active[2] = 1;
  OptionsScreen* s = Open();
  for (int32_t n = 0; n < ITEM_INFO_COUNT; ++n) {
    const bool obtained = gSystemData.item_obtained[n] != 0;
    const int32_t kind = n % 5;
    const bool expected = obtained && (kind == 0 || kind == 2 || n == 28 || n == 29);
    // A toggle's id is 86 plus its item number, whether or not the items before it were built.
    EXPECT_EQ(s->widgets[86 + n] != nullptr, expected) << n;
  }
  // Item 2 was made active before the page opened, so its toggle starts on; item 0 was obtained
  // but not active.
  EXPECT_EQ(Widget<ItemToggle>(s, 88)->on, 1);
  EXPECT_EQ(Widget<ItemToggle>(s, 86)->on, 0);
}

// Font 0 again, with "未" and "Ａ" as double-byte boxes besides ASCII.
void InstallSmallFontWithKanji() {
  GlyphFontWriter writer(6, 12);
  // One byte per pixel: 6 x 12 = 72 for a single-byte glyph and 144 for a double-byte one twice as
  // wide. Every pixel is set, so any point inside a letter tests as lit. The space has no glyph.
  for (int32_t c = 0x21; c < 0x7F; ++c)
    writer.AddGlyph(static_cast<uint16_t>(c), std::vector<uint8_t>(72, 3));
  writer.AddGlyph(0x96a2, std::vector<uint8_t>(144, 3));
  const std::vector<uint8_t> bytes = writer.Build();
  auto* font = new GlyphFont();
  // The old font is deleted after the new one has parsed, so a failure here leaves the global
  // pointing at a usable font.
  ASSERT_EQ(font->ParseBytes(bytes.data(), bytes.size()), 1);
  delete gGlyphFont0612;
  gGlyphFont0612 = font;
}

TEST_F(OptionsTest, ItemRowsShowTheNameTheHintOrNotYetObtained) {
  InstallSmallFontWithKanji();
  for (int32_t n = 0; n < 3; ++n) {
    // The kind also keeps these rows without a toggle, since toggles go to kinds 0 and 2 and to
    // items 28 and 29.
    gItemInfo[n].kind = 7;  // out of range: the last colour
    std::strcpy(gItemInfo[n].name, "NAME");
    std::strcpy(gItemInfo[n].description, "DESC");
    std::strcpy(gItemInfo[n].hint, "HINT");
  }
  gSystemData.item_obtained[0] = 1;
  gSystemData.item_hint[1] = 1;
  OptionsScreen* s = Open();
  struct Case {
    int32_t item;
    int32_t lit_x, dark_x;  // a text pixel of font 0 and a place without one
  };
  // Obtained: the description from x 160. Hinted: "ヒント＞" (no glyphs
  // here) then the hint from 160 + 4 x 12. Neither: "未取得" from x 360.
  const Case cases[] = {{0, 161, 360}, {1, 209, 161}, {2, 361, 161}};
  for (const Case& c : cases) {
    // The label of item n is number 40 + n. Its surface is one text row 600 wide, and y 6 is the
    // middle of the 12 pixel font.
    Surface* row = s->labels[40 + c.item]->surface;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Width(), 600);
    // One lit and one dark point tell the three forms apart. The hinted row is dark at 161 because
    // the characters of its prefix have no glyph, and lit at 160 + 48 + 1 = 209, where the hint
    // begins.
    EXPECT_NE(Pixel(c.lit_x, 6, row), 0) << c.item;
    EXPECT_EQ(Pixel(c.dark_x, 6, row), 0) << c.item;
  }
  Surface* obtained = s->labels[40]->surface;
  EXPECT_NE(Pixel(9, 6, obtained), 0) << "the name at x 8";

  // A swatch is the sample cell tinted by the colour.
  auto* swatch = dynamic_cast<OptionLabel*>(s->labels[30]);
  ASSERT_NE(swatch, nullptr);
  // Setting a second colour has to tint the sample cell afresh; the same pixel read after each
  // call shows that the first tint did not stay.
  swatch->SetSwatch(Colour(240, 0, 0));
  const uint16_t red = Pixel(38, 25, swatch->surface);
  swatch->SetSwatch(Colour(0, 0, 240));
  EXPECT_NE(Pixel(38, 25, swatch->surface), red);
}

TEST_F(OptionsTest, DecideActionsWriteTheSettings) {
  struct Case {
    int32_t id;
    int32_t* field;
    int32_t value;
  };
  SystemData& sd = gSystemData;
  // Ids follow neither the order on the page nor the values: 3 writes -1 and 4 writes 0. Fields
  // that appear more than once get different values in turn, so a press that wrote nothing would
  // be caught. Difficulty ends on id 4, which the checks of the other buttons further down rely
  // on.
  const Case cases[] = {
      {3, &sd.difficulty, -1},        {6, &sd.difficulty, 2},
      {4, &sd.difficulty, 0},         {10, &sd.menu_at_right_edge, 0},
      {9, &sd.menu_at_right_edge, 1}, {11, &sd.skip_read_only, 0},
      {12, &sd.skip_read_only, 1},    {14, &sd.backlog_size, 128},
      {15, &sd.backlog_size, 256},    {16, &sd.text_speed, 1},
      {19, &sd.text_speed, 4},        {21, &sd.punctuation_pauses, 0},
      {24, &sd.effect_speed, 3},      {22, &sd.effect_speed, 1},
      {26, &sd.help_balloons, 0},     {28, &sd.battle_voices, 0},
      {30, &sd.battle_display, 0},    {29, &sd.battle_display, 1},
  };
  OptionsScreen* s = Open();
  for (const Case& c : cases) {
    FocusOn(s, c.id);
    Press(PAD_BUTTON1);
    EXPECT_EQ(*c.field, c.value) << c.id;
    EXPECT_EQ(Widget<ChoiceButton>(s, c.id)->selected, 1) << c.id;
    // TakeSounds empties the log as it reads it, so each pass sees exactly the one sound of its
    // own press.
    EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System02.wav play"})) << c.id;
  }
  // Already windowed: choosing the window changes nothing.
  ASSERT_EQ(FullscreenFlag, 0);
  FocusOn(s, 8);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.screen_mode_option, 0);
  EXPECT_EQ(Widget<ChoiceButton>(s, 8)->selected, 1);
  EXPECT_EQ(Widget<ChoiceButton>(s, 7)->selected, 0);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System02.wav play"}));
  // The other buttons of the row were deselected.
  EXPECT_EQ(Widget<ChoiceButton>(s, 3)->selected, 0);
  EXPECT_EQ(Widget<ChoiceButton>(s, 5)->selected, 0);
  EXPECT_EQ(Widget<ChoiceButton>(s, 4)->selected, 1);

  // Voice switches toggle.
  FocusOn(s, 73);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.voice_switches[4], 0);
  EXPECT_EQ(Widget<ChoiceButton>(s, 73)->selected, 0);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.voice_switches[4], 1);

  // A pad decide on a slider changes nothing but still sounds.
  sd.bgm_volume = 100;
  Widget<VolumeSlider>(s, 0)->value = 100;
  FocusOn(s, 0);
  // Dropped here, after the focus was placed, so the log holds the press alone.
  TakeSounds();
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.bgm_volume, 100);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System02.wav play"}));
}

TEST_F(OptionsTest, ExclusiveItemsAndThePartnerPair) {
  for (int32_t n = 0; n < ITEM_INFO_COUNT; ++n) {
    gItemInfo[n].kind = 0;
    gSystemData.item_obtained[n] = 1;
  }
  OptionsScreen* s = Open();
  SystemData& sd = gSystemData;
  // Id 101 is item 15. The exclusive items record their choice in special_item as the item number
  // less 12: 15 gives 3 and, below, 18 gives 6.
  FocusOn(s, 101);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.special_item, 3);
  EXPECT_EQ(sd.item_active[15], 1);
  FocusOn(s, 104);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.special_item, 6);
  // Choosing one exclusive item has to clear three things for the last one: its active flag, its
  // toggle and its place in special_item.
  EXPECT_EQ(sd.item_active[15], 0);
  EXPECT_EQ(Widget<ItemToggle>(s, 101)->on, 0);
  EXPECT_EQ(sd.item_active[18], 1);
  Press(PAD_BUTTON1);  // the active one again stays on
  EXPECT_EQ(sd.item_active[18], 1);
  EXPECT_EQ(sd.special_item, 6);

  // Items 28 and 29 shut each other out but may both be off: a second press on the active one
  // clears it, unlike the exclusive items above.
  FocusOn(s, 114);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.item_active[28], 1);
  FocusOn(s, 115);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.item_active[29], 1);
  EXPECT_EQ(sd.item_active[28], 0);
  EXPECT_EQ(Widget<ItemToggle>(s, 114)->on, 0);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.item_active[29], 0);

  // An ordinary item turns on and off with no effect on others to check.
  FocusOn(s, 87);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.item_active[1], 1);
  Press(PAD_BUTTON1);
  EXPECT_EQ(sd.item_active[1], 0);
}

TEST_F(OptionsTest, VolumesAndTheirSteps) {
  // The scale is not even at its foot: 0 gives -10000 while 1 already gives -5000. From there it
  // rises to -507 at 128, so full volume still stays below 0.
  const int32_t levels[][2] = {{0, -10000}, {1, -5000}, {4, -4882}, {64, -2773}, {128, -507}};
  for (const auto& l : levels) EXPECT_EQ(OptionsVolumeLevel(l[0]), l[1]) << l[0];
  OptionsScreen* s = Open();
  SystemData& sd = gSystemData;
  FocusOn(s, 2);
  // A pad step is 4: 126 + 4 = 130 is held to 128, and the step left then gives 124. Both moves
  // sound, the clamped one too.
  Widget<VolumeSlider>(s, 2)->value = 126;
  Repeat(PAD_RIGHT);
  EXPECT_EQ(sd.se_volume, 128) << "clamped";
  Repeat(PAD_LEFT);
  EXPECT_EQ(sd.se_volume, 124);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System01.wav play", "System01.wav play"}));
  FocusOn(s, 1);
  Repeat(PAD_LEFT);
  EXPECT_EQ(sd.voice_volume, 124);
  // The voice slider plays a second sound besides the move's own, so the new level can be heard.
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System08.wav play", "System01.wav play"}));

  // Colour channels step by 8 and rebuild the packed colour.
  FocusOn(s, 47);
  // A step of 8 from 236 would be 244, which is held to 240.
  Widget<ColourSlider>(s, 47)->value = 236;
  Repeat(PAD_RIGHT);
  EXPECT_EQ(Widget<ColourSlider>(s, 47)->value, 240);
  const ScreenRgb rgb = UnpackScreenColor(sd.colour_scheme[0]);
  // Green and blue are compared with their own sliders: the packed colour is rebuilt from all
  // three, so moving red must not disturb the others.
  EXPECT_EQ(rgb.r, 240u);
  EXPECT_EQ(rgb.g, static_cast<uint32_t>(Widget<ColourSlider>(s, 48)->value));
  EXPECT_EQ(rgb.b, static_cast<uint32_t>(Widget<ColourSlider>(s, 49)->value));
  // Holds because the slider values survive the loss of low bits in packing; a channel that did
  // not would change a little with every rebuild.
  EXPECT_EQ(PackScreenColor(rgb.r, rgb.g, rgb.b), sd.colour_scheme[0]) << "round trip";
}

TEST_F(OptionsTest, FocusMovesThroughTheRows) {
  for (int32_t n = 0; n < ITEM_INFO_COUNT; ++n) {
    gItemInfo[n].kind = 0;
    gSystemData.item_obtained[n] = 1;
  }
  OptionsScreen* s = Open();
  EXPECT_EQ(s->focus, s->widgets[0]);
  FocusOn(s, kOptionsReturnId);
  // The return button closes the ring of rows: up from it is the last fixed row here, down from it
  // the first widget.
  Repeat(PAD_UP);
  EXPECT_EQ(s->focus->index, 68);
  FocusOn(s, kOptionsReturnId);
  Repeat(PAD_DOWN);
  EXPECT_EQ(s->focus->index, 0);
  EXPECT_EQ(s->ScrollPosition(), 0) << "a focus near the top scrolls to 0";

  // Difficulty: EASY, NORMAL, HARD, VERY EASY and round.
  FocusOn(s, 4);
  // The order on the page is 4, 5, 6, 3, so moving right cannot simply add 1 to the id.
  std::vector<int32_t> order;
  for (int32_t i = 0; i < 4; ++i) {
    Repeat(PAD_RIGHT);
    order.push_back(s->focus->index);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{5, 6, 3, 4}));

  // Down into a choice row focuses the selected button.
  gSystemData.text_speed = 3;
  // The page is already open, so changing the setting does not reach the buttons; their flags are
  // set by hand to match it.
  Widget<ChoiceButton>(s, 16)->selected = 0;
  Widget<ChoiceButton>(s, 17)->selected = 0;
  Widget<ChoiceButton>(s, 18)->selected = 1;
  FocusOn(s, 11);
  Repeat(PAD_DOWN);
  EXPECT_EQ(s->focus->index, 18);
  // The scroll puts the focused widget 216 pixels below the top of the content. Near the top that
  // would be negative and is held to 0, as with the first widget above.
  EXPECT_EQ(s->ScrollPosition(), s->focus->GetHomeY() - 216);

  // Voice rows keep the column; entered from above, the first button.
  FocusOn(s, 68);
  Repeat(PAD_DOWN);
  EXPECT_EQ(s->focus->index, 70);
  FocusOn(s, 72);
  // From 72 down to 76 is the same column one row on, as neighbouring voice rows are 4 ids apart.
  Repeat(PAD_DOWN);
  EXPECT_EQ(s->focus->index, 76);

  // Item toggles in the table's order.
  FocusOn(s, 97);
  std::vector<int32_t> items;
  for (int32_t i = 0; i < 9; ++i) {
    Repeat(PAD_DOWN);
    items.push_back(s->focus->index);
  }
  // Id 105 comes between 98 and 99: the page's order of items is a table, not a count through the
  // ids.
  EXPECT_EQ(items, (std::vector<int32_t>{98, 105, 99, 100, 101, 102, 103, 104, 106}));
}

TEST_F(OptionsTest, HelpTextsAndAnchors) {
  // Null means an id has no help at all; an empty string, as for 92, is an entry without words.
  // Callers have to tell the two apart.
  EXPECT_EQ(HelpText(116), nullptr);
  EXPECT_EQ(HelpText(135), nullptr);
  EXPECT_STREQ(HelpText(0),
               "BGM\x82\xcc\x89\xb9\x97\xca\x82\xf0\x95\xcf\x8d\x58\x82\xb5\x82\xdc\x82\xb7");
  EXPECT_STREQ(HelpText(92), "");
  int32_t row = 0, column = 0;
  // The return button has no cell in the grid, so the moves from it are handled apart from the
  // table.
  EXPECT_FALSE(FindNavCell(kOptionsReturnId, &row, &column));
  ASSERT_TRUE(FindNavCell(3, &row, &column));
  // Id 3 stands in column 3, the last of the difficulty row, which matches the order 4, 5, 6, 3 of
  // the moves to the right.
  EXPECT_EQ(row, 3);
  EXPECT_EQ(column, 3);

  // Set before the page opens, because the first balloon is made when the opening ends.
  gSystemData.help_balloons = 1;
  OptionsScreen* s = Open();
  ASSERT_NE(s->balloon, nullptr) << "shown when the opening ends";
  Repeat(PAD_DOWN);
  Repeat(PAD_UP);
  ASSERT_NE(s->balloon, nullptr);
  // The anchor is 40 right of and 12 below the widget's corner. It lies in the upper left quarter
  // of the screen, so the leader's corner is a further 16 to the right and down.
  EXPECT_EQ(s->balloon->x1, s->widgets[0]->x + 40 + 16);
  EXPECT_EQ(s->balloon->y1, s->widgets[0]->y + 12 + 16);
  // A widget far below the window has its anchor off the screen.
  FocusOn(s, 67);
  Repeat(PAD_DOWN);
  ASSERT_EQ(s->focus->index, 68);
  EXPECT_NE(s->balloon, nullptr);
  // Row 900 is below the 480 lines of the screen. The next pad move looks at the anchor again,
  // finds it outside and leaves the page without a balloon.
  s->widgets[68]->SetY(900);
  Repeat(PAD_RIGHT);
  EXPECT_EQ(s->balloon, nullptr);
}

TEST_F(OptionsTest, CloseRemembersScrollAndFocusAndWritesTheSettings) {
  // Both remembered values are out of bounds on purpose: the scroll is held to the last page, and
  // a focus on an id that was not built falls back to the first widget.
  gSystemData.options_scroll = 99999;
  gSystemData.options_focus = 120;  // an item toggle that is not built
  OptionsScreen* s = Open();
  EXPECT_EQ(s->focus, s->widgets[0]);
  EXPECT_EQ(s->ScrollPosition(), s->content_height - kOptionsPage) << "clamped";
  // A widget's place on the screen is its home row less the scroll position.
  EXPECT_EQ(s->widgets[0]->y, s->widgets[0]->GetHomeY() - s->ScrollPosition());
  EXPECT_EQ(s->widgets[kOptionsReturnId]->y, 4) << "the return button does not scroll";

  const int32_t last = s->content_height - kOptionsPage;
  FocusOn(s, 17);
  Press(PAD_BUTTON1);
  FocusOn(s, kOptionsReturnId);
  Press(PAD_BUTTON1);
  EXPECT_EQ(gCurrentScreens.options_screen, nullptr);
  // Leaving through the return button stores -1 and not its id, and the next opening then starts
  // at the first widget.
  EXPECT_EQ(gSystemData.options_focus, -1);
  EXPECT_EQ(gSystemData.options_scroll, last);
  // Wipes the values in memory, so what is read below can come from nowhere but the file the page
  // wrote.
  SetSystemDataDefaults(&gSystemData);
  ASSERT_EQ(LoadSystemData(), 1);
  EXPECT_EQ(gSystemData.text_speed, 2);
  EXPECT_EQ(gSystemData.options_focus, -1);
  // Lets the closed page finish its slide before a second one is opened.
  Steps(14);
  OptionsScreen* again = Open();
  EXPECT_EQ(again->focus, again->widgets[0]);
  // Cancel closes with its sound.
  TakeSounds();
  Press(PAD_BUTTON2);
  EXPECT_EQ(gCurrentScreens.options_screen, nullptr);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System04.wav play"}));
}

TEST_F(OptionsTest, ASettingsFileThatCannotBeWrittenIsReportedAndThePageStillCloses) {
  // A plain file named Save stands where the folder should be, so no file can be made under it.
  // The folder has to go first, as a file cannot be created over it.
  std::filesystem::remove_all(game_dir_ + "/Save");
  std::ofstream(game_dir_ + "/Save") << "not a folder";
  OptionsScreen* s = Open();
  ASSERT_TRUE(hl::MessageBoxes().empty());
  // The page leaves its slot even though the write failed, so the player is not held on the page
  // by a full or locked disk.
  s->Close();
  EXPECT_EQ(gCurrentScreens.options_screen, nullptr);
  ASSERT_EQ(hl::MessageBoxes().size(), 1u);
  // rfind from position 0 tests for a prefix: the message has to begin with the file's name,
  // whatever follows.
  EXPECT_EQ(hl::MessageBoxes()[0].text_sjis.rfind("Save\\Config.dat", 0), 0u);
}

TEST_F(OptionsTest, ScrollBarPagesAndDrags) {
  OptionsScreen* s = Open();
  ASSERT_NE(s->scroll_bar, nullptr);
  Steps(8);  // the bar slides in
  const int32_t y0 = s->widgets[0]->y;
  // The point is on the track below the thumb, so a press there moves on by one whole page.
  PointAt(628, 400, false);
  Step({MOUSE_LEFT_PRESSED, 0, 0});
  EXPECT_EQ(s->ScrollPosition(), kOptionsPage);
  EXPECT_EQ(s->widgets[0]->y, y0 - kOptionsPage);
  // Read after the page move, because the thumb has moved with it.
  const Rect thumb = s->scroll_bar->thumb;
  PointAt(628, (thumb.top + thumb.bottom) / 2, false);
  Step({MOUSE_LEFT_PRESSED | MOUSE_LEFT, 0, 0});
  ASSERT_EQ(s->state, OptionsScreen::STATE_DRAG);
  PointAt(628, (thumb.top + thumb.bottom) / 2 + 10, false);
  Step({MOUSE_LEFT, 0, 0});
  // A thumb move of 10 pixels is scaled by content height over track length. It is added to the
  // position where the drag began, so the thumb does not jump to the pointer.
  EXPECT_EQ(s->ScrollPosition(), kOptionsPage + 10 * s->content_height / kOptionsTrack);
  // No button bits at all: letting go ends the drag.
  Step({0, 0, 0});
  EXPECT_EQ(s->state, OptionsScreen::STATE_NORMAL);
}

TEST_F(OptionsTest, KeyCaptureAssignsSwapsAndRefuses) {
  char name[24];
  EXPECT_EQ(LookupKeyName(DIK_ESCAPE, name), 0);
  ASSERT_EQ(LookupKeyName(DIK_X, name), 1);
  EXPECT_STREQ(name, "\x82w");  // "Ｘ"
  EXPECT_EQ(LookupKeyName(0x10000 + DIK_X, name), 1) << "codes compare as 16 bits";
  // A failed lookup also empties the buffer, or the letter from the call before would still be in
  // it.
  EXPECT_EQ(LookupKeyName(DIK_UP, name), 0);
  EXPECT_STREQ(name, "");

  OptionsScreen* s = Open();
  SystemData& sd = gSystemData;
  // The key that started the capture is held: ignored until pressed again.
  FocusOn(s, 39);
  // The key goes down before the press that starts the capture, just as a real decide key would
  // be, so the capture finds it already held.
  KeyDown(DIK_Z, true);
  Press(PAD_BUTTON1);
  ASSERT_EQ(s->state, OptionsScreen::STATE_KEY_CAPTURE);
  EXPECT_NE(gCurrentScreens.caption_box, nullptr);
  TakeSounds();
  Step();
  EXPECT_EQ(s->state, OptionsScreen::STATE_KEY_CAPTURE);
  KeyDown(DIK_Z, false);
  // An unnamed key is refused and the capture goes on.
  KeyDown(DIK_UP, true);
  // Refused keys have no name to show on the page, as the lookup of the same code above returned
  // 0.
  Step();
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System05.wav play"}));
  Step();
  EXPECT_TRUE(TakeSounds().empty()) << "a refused key held is not refused again";
  KeyDown(DIK_UP, false);
  // X, B's key, goes to A: B takes Z.
  KeyDown(DIK_X, true);
  Step();
  EXPECT_EQ(sd.key_map[8], DIK_X);
  // Assigning a key that another button uses swaps the two, so no button is left without a key and
  // no key serves two buttons.
  EXPECT_EQ(sd.key_map[9], DIK_Z);
  EXPECT_EQ(GamePad.key_map[8], DIK_X) << "the pad takes the new map at once";
  // The capture does not return to normal in the frame that took the key; the page rests until the
  // next step.
  EXPECT_EQ(s->state, OptionsScreen::STATE_CAPTURE_REST);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System02.wav play"}));
  KeyDown(DIK_X, false);
  Step();
  EXPECT_EQ(s->state, OptionsScreen::STATE_NORMAL);

  // The same key again changes nothing but sounds.
  Press(PAD_BUTTON1);
  TakeSounds();
  KeyDown(DIK_X, true);
  Step();
  KeyDown(DIK_X, false);
  EXPECT_EQ(sd.key_map[8], DIK_X);
  EXPECT_EQ(sd.key_map[9], DIK_Z);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System02.wav play"}));
  Step();

  // Escape cancels and is never assigned.
  Press(PAD_BUTTON1);
  TakeSounds();
  KeyDown(DIK_ESCAPE, true);
  Step();
  KeyDown(DIK_ESCAPE, false);
  EXPECT_EQ(s->state, OptionsScreen::STATE_NORMAL);
  EXPECT_EQ(sd.key_map[8], DIK_X);
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System04.wav play"}));

  // Direction keys: arrows without diagonals, then the keypad back.
  FocusOn(s, 37);
  Press(PAD_BUTTON1);
  // The eight direction slots come first in the map, with the straight directions at the even
  // places; 0xFFFF in the odd ones means no key for a diagonal.
  const uint16_t arrows[8] = {0xD0, 0xFFFF, 0xCB, 0xFFFF, 0xC8, 0xFFFF, 0xCD, 0xFFFF};
  // Compares the eight direction slots and leaves out the button slots from 8 on.
  EXPECT_EQ(0, std::memcmp(sd.key_map, arrows, sizeof arrows));
  // The pad keeps its own copy of the map, so a change has to reach both.
  EXPECT_EQ(GamePad.key_map[2], 0xCB);
  FocusOn(s, 38);
  Press(PAD_BUTTON1);
  const uint16_t keypad[8] = {0x50, 0x4F, 0x4B, 0x47, 0x48, 0x49, 0x4D, 0x51};
  EXPECT_EQ(0, std::memcmp(sd.key_map, keypad, sizeof keypad));
}

TEST_F(OptionsTest, PadCaptureTakesTheLowestNewButton) {
  // The result is the lowest set bit counted from 1, so mask 8 gives 4. An empty mask, or one with
  // nothing in its low 16 bits, gives 17, one past the last button.
  EXPECT_EQ(PadButtonNumber(0), 17);
  EXPECT_EQ(PadButtonNumber(0x10000), 17);
  EXPECT_EQ(PadButtonNumber(0x8), 4);
  OptionsScreen* s = Open();
  SystemData& sd = gSystemData;
  FocusOn(s, 43);
  Press(PAD_BUTTON1);
  ASSERT_EQ(s->state, OptionsScreen::STATE_BUTTON_CAPTURE);
  Steps(3);
  EXPECT_EQ(s->state, OptionsScreen::STATE_BUTTON_CAPTURE) << "no joystick: it waits";

  // The joystick has to be there before InitInput, which looks for the devices.
  hl::SetJoystickCount(1);
  ASSERT_EQ(InitInput(), 1);
  hl::SetJoystick(0, 0, 0, 0x1);
  PollJoysticks();
  Step();  // the held button becomes the snapshot's ... it is new to it
  EXPECT_EQ(sd.pad_map[8], 1);
  Step();
  ASSERT_EQ(s->state, OptionsScreen::STATE_NORMAL);
  // Button 2 (mask 2, B's) and 3 pressed together go to A as the lower one.
  Press(PAD_BUTTON1);
  hl::SetJoystick(0, 0, 0, 0x1 | 0x2 | 0x4);
  // The page reads the state of the last poll, so each change of the joystick needs a poll before
  // the step.
  PollJoysticks();
  Step();
  // Button 1 was still held when the second capture began, so it does not count as new. Of the new
  // bits 2 and 4 the lower one wins.
  EXPECT_EQ(sd.pad_map[8], 2);
  EXPECT_EQ(sd.pad_map[9], 1) << "B took A's old button";
  // This test started the input itself and has to release it, as the fixture's TearDown does not.
  ReleaseInput();
}

}  // namespace
