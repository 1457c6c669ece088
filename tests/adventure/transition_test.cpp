// The background layer and the screen transitions: fade kinds, their ends
// and fill colours, skips, the dimmer's hold and cache, the quake's offsets
// and end, the cross-fade's swap of visual and stand images, and the clamps
// on steps, amplitudes, decays and visual numbers from the script.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/scene/background_layer.h"
#include "adventure/scene/cross_fade_effect.h"
#include "adventure/scene/dimmer_effect.h"
#include "adventure/scene/fade_effect.h"
#include "adventure/scene/quake_effect.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/transition_fixture.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"

namespace {

using tvo_test::BattleCalls;
using tvo_test::kRed;
using tvo_test::kSky;
using tvo_test::TransitionTest;
// An alias for the recorder that SetUp empties by assignment. The reference stays bound, so a test
// can reset the record midway by assigning a fresh BattleCalls through it.
tvo_test::BattleCalls& g_calls = tvo_test::gBattleCalls;

// Words 6 and 8 carry the step and the kind. Starting the fade holds the battle by sending 0 to
// both recorded calls. The fade ends in two stages: state turns 1 when the counter is full, and
// the next update kills it.
TEST_F(TransitionTest, FadeOutReachesFullOnTheEighthUpdateAndLeavesBlackFill) {
  PaintBackBuffer(Rgb5(20, 20, 20));
  auto* fade = Start<FadeEffect>({{6, 32}, {8, FADE_SCANLINE_OUT}});
  EXPECT_EQ(gCurrentScreens.effect, fade);
  EXPECT_EQ(g_calls.active, std::vector<int32_t>{0});
  EXPECT_EQ(g_calls.scene, std::vector<int32_t>{0});
  // Eight steps of 32 make 256. State is checked before each update, so reaching the end one
  // update early fails as well.
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(fade->state, 0) << "before update " << i;
    Frame(fade);
  }
  EXPECT_EQ(fade->state, 1);
  EXPECT_EQ(fade->counter, 256);
  EXPECT_EQ(Screen(320, 240), 0) << "the last frame of a fade out is black";
  // The ninth update ends the effect. The full level was already drawn on the eighth frame, so the
  // context's black fill takes over from a black picture without a visible jump.
  fade->Update();
  EXPECT_TRUE(fade->dead);
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  EXPECT_EQ(gGameContext->fill_mode, 1);
  EXPECT_EQ(gGameContext->fill_colour, 0);
  EXPECT_EQ(g_calls.active, std::vector<int32_t>{0}) << "a filled screen keeps the battle held";
}

// The fade looks at skip mode and presses in Draw, so each case calls Draw with no Update before
// it. The counter therefore stays 0 unless the draw itself jumps it to 256. A press counts only
// while gClickConsumed is 0; skip mode ends the fade either way.
TEST_F(TransitionTest, FadeEndsOnItsFirstDrawOnlyForAnUnusedPressOrSkipMode) {
  struct Case {
    const char* name;
    int32_t skip_active;
    uint32_t mouse;
    uint16_t pad;
    int32_t consumed;
    bool ends;
  };
  const Case cases[] = {
      {"skip mode", 1, 0, 0, 0, true},
      {"skip mode after a used click", 1, MOUSE_LEFT_PRESSED, 0, 1, true},
      {"left press", 0, MOUSE_LEFT_PRESSED, 0, 0, true},
      {"button 1", 0, 0, PAD_BUTTON1, 0, true},
      {"left press that advanced text", 0, MOUSE_LEFT_PRESSED, 0, 1, false},
      {"button 1 that advanced text", 0, 0, PAD_BUTTON1, 1, false},
      {"left button only held", 0, MOUSE_LEFT, 0, 0, false},
      {"right press", 0, MOUSE_RIGHT_PRESSED, 0, 0, false},
      {"nothing", 0, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    // A step of 8 is far from the end, so a state of 1 can come only from the inputs set below.
    auto* fade = Start<FadeEffect>({{6, 8}, {8, FADE_SCANLINE_OUT}});
    gSkipActive = c.skip_active;
    MouseButtonState = c.mouse;
    GamePad.pressed = c.pad;
    gClickConsumed = c.consumed;
    fade->Draw();
    EXPECT_EQ(fade->state == 1, c.ends) << c.name;
    EXPECT_EQ(fade->counter, c.ends ? 256 : 0) << c.name;
    fade->Kill();
    // Kill alone leaves a fade named in gCurrentScreens.effect; reaping clears the slot before the
    // next case starts its own.
    gScreenObjects->ReapDead();
  }
}

// What lies under a finished fade in decides its ending: a visual is left showing, a loaded map
// gets the battle switched back on, and with neither the screen turns to black fill.
TEST_F(TransitionTest, FadeInEndsOnBlackFillOrResumesTheBattleMapOrLeavesAVisual) {
  struct Case {
    const char* name;
    int32_t map_loaded;
    bool visual;
    int32_t fill_mode;
    bool resumed;
  };
  const Case cases[] = {
      {"nothing underneath", 0, false, 1, false},
      {"a battle map", 1, false, 0, true},
      {"a visual", 0, true, 0, false},
  };
  for (const Case& c : cases) {
    g_calls = BattleCalls{};
    g_calls.map_loaded = c.map_loaded;
    // The first case leaves fill_mode at 1, so it must be cleared for the later cases to show that
    // they do not set it.
    gGameContext->fill_mode = 0;
    if (c.visual) Start<BackgroundLayer>({{1, -1}});
    // A step of 256 fills the counter in one update. Frame draws that full level and the second
    // update runs the ending.
    auto* fade = Start<FadeEffect>({{6, 256}, {8, FADE_SCANLINE_IN}});
    Frame(fade);
    fade->Update();
    EXPECT_TRUE(fade->dead) << c.name;
    EXPECT_EQ(gGameContext->fill_mode, c.fill_mode) << c.name;
    EXPECT_EQ(gGameContext->fill_colour, 0) << c.name;
    // The 0 comes from starting the fade; the 1 follows only where the battle resumes.
    const std::vector<int32_t> expected =
        c.resumed ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0};
    EXPECT_EQ(g_calls.active, expected) << c.name;
    EXPECT_EQ(g_calls.scene, expected) << c.name;
    gScreenObjects->KillAll();
    ClearSceneTables();
  }
}

// For each kind the test works out the expected frame with a direct Blit of the same picture,
// compares the whole screen, then runs the fade out to see which fill colour it leaves.
TEST_F(TransitionTest, FadeKindsSetTheirFillColourAndDrawTheirBlendAndLevel) {
  struct Case {
    int32_t kind;
    int32_t blend;
    int32_t level_at_96;  // the blend level at fade level 96
    int32_t fill;         // 0 unchanged, 1 black, 2 white
  };
  // Fade level 96 is used directly or as 256 - 96 = 160, depending on kind. Scanlines take 96
  // going in and 160 going out, and white is the reverse. The noise levels are five quarters of
  // those values: 160 gives 200 and 96 gives 120.
  const Case cases[] = {
      {FADE_SCANLINE_IN, BLEND_SCANLINE, 96, 0}, {FADE_SCANLINE_OUT, BLEND_SCANLINE, 160, 1},
      {FADE_WHITE_IN, BLEND_FADE_WHITE, 160, 0}, {FADE_WHITE_OUT, BLEND_FADE_WHITE, 96, 2},
      {FADE_NOISE_IN, BLEND_NOISE, 200, 0},      {FADE_NOISE_OUT, BLEND_NOISE, 120, 2},
  };
  std::vector<uint16_t> picture(640 * 480);
  // The multiplier is odd, so its low 16 bits run through all 65536 pixel values before repeating.
  // The 307200 pixels thus put each possible colour through the blend.
  for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint16_t>(i * 2654435761u);
  for (const Case& c : cases) {
    // A visual keeps the end of the fade from filling the screen by itself.
    Start<BackgroundLayer>({{1, -1}});
    gGameContext->fill_mode = 0;
    // 0x1234 is a marker that differs from both black and white, so a kind that should leave the
    // colour alone can be told from one that writes it.
    gGameContext->fill_colour = 0x1234;
    // The picture has to be on the back buffer before the fade starts, because the fade captures
    // the screen at its start.
    gBackBuffer->WritePixels(picture.data(), 640, 480);
    auto* fade = Start<FadeEffect>({{6, 32}, {8, c.kind}});
    auto expected = Make(640, 480, 0);
    auto capture = Make(640, 480, 0, picture);
    GameSrand(77);
    capture->Blit(expected.get(), 0, 0, c.blend, c.level_at_96);
    // Three updates of 32 bring the fade to level 96.
    for (int i = 0; i < 3; ++i) fade->Update();
    // Seeding again puts the fade's draw at the same random state as the expected Blit. Without it
    // the noise kinds would not match pixel for pixel.
    GameSrand(77);
    fade->Draw();
    EXPECT_EQ(Pixels(gBackBuffer), Pixels(expected.get())) << "kind " << c.kind;
    while (!fade->dead) Frame(fade);
    // Rgb5 leaves the lowest green bit clear on a 565 surface, so 0x20 is added to get full white.
    const uint16_t white = Rgb5(31, 31, 31) | (is565_ ? 0x20 : 0);
    const uint16_t colour = c.fill == 0 ? 0x1234 : c.fill == 1 ? 0 : white;
    EXPECT_EQ(gGameContext->fill_mode, c.fill != 0) << "kind " << c.kind;
    EXPECT_EQ(gGameContext->fill_colour, colour) << "kind " << c.kind;
    gScreenObjects->KillAll();
    ClearSceneTables();
  }
}

// A step of 0 or less would leave the counter short of 256 for good, so both effects raise it to 1
// and take 256 updates. A step of 100 goes 100, 200, then past 256, which makes 3.
TEST_F(TransitionTest, StepsFromTheScriptAreAtLeastOne) {
  // Effect speed 1 halves a step of 1 to 0: the fade still ends by itself.
  struct Case {
    int32_t step;
    int32_t updates;
  };
  for (const Case c : {Case{0, 256}, Case{-40, 256}, Case{1, 256}, Case{100, 3}}) {
    auto* fade = Start<FadeEffect>({{6, c.step}, {8, FADE_SCANLINE_IN}});
    int32_t updates = 0;
    // The limit of 1000 turns an effect that does not end into a failed count instead of a hung
    // test.
    while (fade->state == 0 && updates < 1000) {
      fade->Update();
      ++updates;
      fade->Draw();
    }
    EXPECT_EQ(updates, c.updates) << "fade step " << c.step;
    auto* cross = Start<CrossFadeEffect>({{1, -1}, {6, c.step}});
    updates = 0;
    // The loop waits for dead rather than state, yet expects the same count: a cross-fade dies in
    // the update that fills its counter, while a fade needs one more.
    while (!cross->dead && updates < 1000) {
      cross->Update();
      ++updates;
    }
    EXPECT_EQ(updates, c.updates) << "cross-fade step " << c.step;
    gScreenObjects->KillAll();
  }
}

TEST_F(TransitionTest, AnUnknownFadeKindFadesInFromBlack) {
  PaintBackBuffer(Rgb5(31, 0, 0));
  auto* fade = Start<FadeEffect>({{6, 32}, {8, 99}});
  EXPECT_EQ(fade->kind, FADE_SCANLINE_IN);
  // Drawn before any update, a fade in is at level 0. The red screen turning black shows that the
  // fallback kind really drives the drawing.
  fade->Draw();
  EXPECT_EQ(Screen(0, 0), 0);
}

TEST_F(TransitionTest, FadeDrawsItsCaptureAtTheShakeOffset) {
  PaintBackBuffer(Rgb5(31, 31, 31));
  auto* fade = Start<FadeEffect>({{6, 256}, {8, FADE_SCANLINE_OUT}});
  // Repainting after the start separates the two pictures: white can come only from the capture,
  // and blue only from what was already on the back buffer.
  PaintBackBuffer(Rgb5(0, 0, 31));
  gShakeX = 5;
  gShakeY = 3;
  fade->Draw();  // level 0 of a fade out: the capture unchanged but for scanlines
  EXPECT_EQ(Screen(4, 100), Rgb5(0, 0, 31)) << "left of the shifted capture";
  // The capture now starts at x = 5, y = 3. This pixel is only required not to be blue, since the
  // scanline blend may alter the white.
  EXPECT_NE(Screen(5, 100), Rgb5(0, 0, 31));
  EXPECT_EQ(Screen(100, 2), Rgb5(0, 0, 31)) << "above the shifted capture";
}

// The dimmer runs through darkening, holding and brightening, 32 levels an update. The hold lasts
// until EndScreenDim is called; skip mode acts on the brightening.
TEST_F(TransitionTest, DimmerHoldsAtAQuarterUntilEndedAndIgnoresSkipWhileHeld) {
  PaintBackBuffer(Rgb5(31, 31, 31));
  auto* dim = Start<DimmerEffect>({});
  EXPECT_EQ(dim->counter, 256);
  EXPECT_EQ(g_calls.active, std::vector<int32_t>{0});
  for (int32_t level : {224, 192, 160, 128, 96}) {
    Frame(dim);
    EXPECT_EQ(dim->state, DIMMER_DARKENING);
    EXPECT_EQ(dim->counter, level);
  }
  // The sixth update brings 256 down to 256 - 6 * 32 = 64, a quarter, and enters the hold.
  Frame(dim);
  EXPECT_EQ(dim->state, DIMMER_HOLDING);
  EXPECT_EQ(dim->counter, 64);
  gSkipActive = 1;
  for (int i = 0; i < 20; ++i) Frame(dim);
  EXPECT_EQ(dim->state, DIMMER_HOLDING) << "skip mode does not end the hold";
  EXPECT_EQ(dim->counter, 64);
  gSkipActive = 0;
  EXPECT_EQ(EndScreenDim(), dim);
  // EndScreenDim has turned the dimmer round, so this frame climbs from 64 to 96.
  Frame(dim);
  EXPECT_EQ(dim->counter, 96);
  gSkipActive = 1;
  // Unlike the fade, the dimmer reads skip mode in Update: the counter jumps from 96 to 256 and
  // the effect dies in the same call, giving the battle back.
  dim->Update();
  EXPECT_TRUE(dim->dead) << "skip mode ends the brightening at once";
  EXPECT_EQ(dim->counter, 256);
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  EXPECT_EQ(g_calls.active, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(g_calls.scene, (std::vector<int32_t>{0, 1}));
}

TEST_F(TransitionTest, DimmerBlendsTheHeldPictureOnceAndShowsItsCopyAfterwards) {
  PaintBackBuffer(Rgb5(31, 31, 31));
  auto* dim = Start<DimmerEffect>({});
  // Starting from 96 leaves one step of 32 to the hold level of 64, so a single update gets there.
  dim->counter = 96;
  dim->Update();  // reaches the hold and draws it at once
  ASSERT_EQ(dim->state, DIMMER_HOLDING);
  ASSERT_NE(dim->cache, nullptr);
  const std::vector<uint16_t> held = Pixels(gBackBuffer);
  EXPECT_NE(held[0], Rgb5(31, 31, 31));
  // A later draw copies the cache: a changed capture no longer shows.
  dim->surface->FillRect(0, 0, 640, 480, Rgb5(0, 31, 0), 0, 256);
  PaintBackBuffer(Rgb5(3, 3, 3));
  // Both the capture and the screen have been changed by now, so only a copy of the cache can
  // bring back the held pixels.
  dim->Draw();
  EXPECT_EQ(Pixels(gBackBuffer), held);
}

TEST_F(TransitionTest, QuakeEndsWhenItsAmplitudeIsSpentAndClampsScriptValues) {
  struct Case {
    int32_t amplitude, decay;
    int32_t updates;  // the update that ends it
  };
  const Case cases[] = {
      {100, 30, 4},                            // 100, 70, 40, 10, then -20
      {30, 30, 1},  {0, 5, 1},   {-16, 5, 1},  // the offset's modulus would be 0
      {-400, 1, 1}, {40, 0, 40},               // a decay of 0 would never end
      {40, -7, 40},
  };
  // An update takes the decay off the amplitude and ends the quake once the result is 0 or less.
  // With 30/30 that is the first update. A decay below 1 counts as 1, so 40 lasts 40 updates.
  for (const Case& c : cases) {
    auto* quake = Start<QuakeEffect>({{8, c.amplitude}, {9, c.decay}});
    EXPECT_EQ(gCurrentScreens.effect, quake);
    int32_t updates = 0;
    while (!quake->dead && updates < 1000) {
      quake->Update();
      ++updates;
    }
    EXPECT_EQ(updates, c.updates) << c.amplitude << "/" << c.decay;
    EXPECT_EQ(gCurrentScreens.effect, nullptr);
    gScreenObjects->ReapDead();
  }
  // No call is recorded at the start or the end, in contrast to the fades and the dimmer.
  EXPECT_TRUE(g_calls.active.empty()) << "the battle runs on under a quake";
  EXPECT_TRUE(g_calls.scene.empty());
}

// The test repeats the game's random generator and predicts each offset. It fixes the order of the
// draws, x before y, and that starting a quake uses up no random number, since the seed is set
// before Start.
TEST_F(TransitionTest, QuakeOffsetsStayWithinTheirAmplitudeAndFollowTheGameRandom) {
  GameSrand(12345);
  auto* quake = Start<QuakeEffect>({{8, 320}, {9, 8}});
  uint32_t state = 12345;
  auto draw = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  };
  bool moved = false;
  // The offset uses the amplitude from before the decay. At 320 it is a draw modulo 21 less 10, so
  // -10 to 10; at 24 it is 0 or 1; at 8 the modulus is 1 and the offset 0. The fortieth update
  // spends the amplitude and ends the quake.
  for (int32_t a = 320; a > 0; a -= 8) {
    quake->Update();
    const int32_t ex = draw() % (a / 16 + 1) - a / 32;
    const int32_t ey = draw() % (a / 16 + 1) - a / 32;
    ASSERT_EQ(quake->x, ex) << a;
    ASSERT_EQ(quake->y, ey) << a;
    EXPECT_GE(quake->x, -a / 32);
    EXPECT_LE(quake->x, a / 16 - a / 32);
    EXPECT_GE(quake->y, -a / 32);
    EXPECT_LE(quake->y, a / 16 - a / 32);
    moved = moved || quake->x != 0;
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(quake->dead);
}

TEST_F(TransitionTest, QuakeFlashFadesFromWhiteAndStopsAtZero) {
  PaintBackBuffer(Rgb5(8, 8, 8));
  // Words 10 and 11 give the flash level and its step. Amplitude 1000 with decay 1 keeps the quake
  // alive well past the flash.
  auto* quake = Start<QuakeEffect>({{8, 1000}, {9, 1}, {10, 256}, {11, 100}});
  EXPECT_EQ(quake->blend, BLEND_FADE_WHITE);
  quake->Draw();
  EXPECT_GT(Red5(Screen(320, 240)), 8u) << "the flash brightens the scene";
  // From 256 the level falls by 100 to 156 and 56; the next step would give -44 and is held at 0.
  for (int32_t level : {156, 56, 0, 0}) {
    quake->Update();
    EXPECT_EQ(quake->flash_level, level);
  }
  // Without a flash level the quake uses a plain copy instead of the white blend.
  auto* plain = Start<QuakeEffect>({{8, 100}, {9, 1}});
  EXPECT_EQ(plain->blend, BLEND_COPY);
}

// The swap takes place while the cross-fade is being started: it keeps the old scene as its
// surface, removes the visual and stand images, and captures what remains as new_picture. The
// checks before the first Frame rely on this.
TEST_F(TransitionTest, CrossFadeToNoVisualRemovesTheVisualAndTheStandImages) {
  WriteVisuals();
  ShowVisual(3);
  gScreenObjects->FlushPending();
  ASSERT_NE(gCurrentScreens.visual, nullptr);
  for (int32_t slot : {0, 3}) {
    auto* stand = new ScreenObject();
    gScreenObjects->Add(stand, nullptr);
    gStandSlots[slot] = stand;
    gGameContext->stand[slot] = 7;
  }
  // The stand images are still queued after Add; flushing makes them part of the scene that the
  // cross-fade has to clear.
  gScreenObjects->FlushPending();
  ScreenObjectParams p{};
  p.words[1] = -1;
  p.words[6] = 64;
  auto* cross = new CrossFadeEffect();
  gScreenObjects->AddCreated(cross, &p);
  gScreenObjects->FlushPending();

  EXPECT_EQ(gCurrentScreens.visual, nullptr);
  EXPECT_EQ(gCurrentScreens.effect, cross);
  // Slots 1 and 2 were not filled here, but the whole range is checked: the context must read -1
  // in each slot, used or not.
  for (int32_t slot = 0; slot < STAND_SLOT_COUNT; ++slot) {
    EXPECT_EQ(gStandSlots[slot], nullptr);
    EXPECT_EQ(gGameContext->stand[slot], -1);
  }
  EXPECT_EQ(gScreenObjects->CountInLayer(8), 0) << "the stand images were killed and reaped";
  EXPECT_EQ(Px(cross->surface, 320, 240), Colour(kSky)) << "the old scene";
  EXPECT_EQ(Px(cross->surface, 105, 55), Colour(kRed));
  EXPECT_EQ(Px(cross->new_picture, 320, 240), 0) << "the new scene has no visual";
  // Four steps of 64 reach 256, and the cross-fade dies in that fourth update.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(cross->dead);
    Frame(cross);
  }
  EXPECT_TRUE(cross->dead);
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  EXPECT_EQ(gCurrentScreens.visual, nullptr);
  EXPECT_EQ(g_calls.active.back(), 1) << "nothing covers the battle any more";
  EXPECT_EQ(g_calls.scene.back(), 1);
}

TEST_F(TransitionTest, CrossFadeBlendsTheOldSceneIntoTheNewVisual) {
  WriteVisuals();
  ShowVisual(3);
  gScreenObjects->FlushPending();
  ScreenObjectParams p{};
  p.words[1] = 4;
  p.words[6] = 128;
  auto* cross = new CrossFadeEffect();
  gScreenObjects->AddCreated(cross, &p);
  gScreenObjects->FlushPending();
  ASSERT_NE(gCurrentScreens.visual, nullptr);
  EXPECT_EQ(gCurrentScreens.visual->index, 4);
  EXPECT_EQ(gGameContext->visual, 4);
  EXPECT_EQ(Px(cross->new_picture, 320, 240), Colour(kRed));

  // One step of 128 is half of 256. Red then lies between the sky's 8 and the new visual's 30, and
  // the blue that is left can come only from the old scene, as the new colour has none.
  cross->Update();
  cross->Draw();  // half way
  const uint16_t mid = Screen(320, 240);
  EXPECT_GT(Red5(mid), Red5(Colour(kSky)));
  EXPECT_LT(Red5(mid), Red5(Colour(kRed)));
  EXPECT_GT(Blue5(mid), 0u);
  gSkipActive = 1;
  // Skip mode finishes the cross-fade in Update, without waiting for the second step.
  cross->Update();
  EXPECT_TRUE(cross->dead);
  ASSERT_FALSE(g_calls.active.empty());
  EXPECT_EQ(g_calls.active.back(), 0) << "the new visual covers the battle: it stays held";
}

// Composing happens at the start, into the layer's own surface. The missing overlay is passed over
// without losing the base or the overlay before it.
TEST_F(TransitionTest, BackgroundComposesItsVisualSkippingMissingPictures) {
  WriteVisuals();
  auto* layer = Start<BackgroundLayer>({{1, 3}});
  EXPECT_EQ(layer->layer, 0);
  EXPECT_EQ(layer->index, 3);
  EXPECT_EQ(gCurrentScreens.visual, layer);
  EXPECT_EQ(Px(layer->surface, 0, 0), Colour(kSky));
  EXPECT_EQ(Px(layer->surface, 100, 50), Colour(kRed));
  // The 10 x 10 overlay covers x 100 to 109 and y 50 to 59, so this is its last pixel and (110,
  // 60) is sky again.
  EXPECT_EQ(Px(layer->surface, 109, 59), Colour(kRed));
  EXPECT_EQ(Px(layer->surface, 110, 60), Colour(kSky));
  EXPECT_EQ(gPictureCache->Count(), 0) << "pictures are released after composing";

  // The shake moves the overlay's corner from (100, 50) to (98, 54). Point (102, 50), red without
  // the shake, now lies above it.
  gShakeX = -2;
  gShakeY = 4;
  layer->Draw();
  EXPECT_EQ(Screen(102, 50), Colour(kSky));
  EXPECT_EQ(Screen(98, 54), Colour(kRed));

  layer->Kill();
  EXPECT_TRUE(layer->dead);
  EXPECT_EQ(gCurrentScreens.visual, nullptr);
}

TEST_F(TransitionTest, BackgroundDrawsThroughTheMonochromeOrElseTheColourShiftFilter) {
  WriteVisuals();
  struct Case {
    int32_t mono, shift;
  };
  std::vector<uint16_t> seen;
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{0, 1}, Case{1, 1}}) {
    // The filters are set before Start because they are applied while the layer composes its
    // surface; the pixel is read from there, not from the screen.
    gGameContext->mono_filter = c.mono;
    gGameContext->colour_shift = c.shift;
    auto* layer = Start<BackgroundLayer>({{1, 4}});
    seen.push_back(Px(layer->surface, 10, 10));
    layer->Kill();
  }
  EXPECT_EQ(seen[0], Colour(kRed));
  EXPECT_EQ(Red5(seen[1]), Green5(seen[1])) << "monochrome: red and green alike";
  EXPECT_NE(seen[2], seen[0]);
  EXPECT_NE(seen[2], seen[1]);
  EXPECT_EQ(seen[3], seen[1]) << "monochrome wins over the colour shift";
}

TEST_F(TransitionTest, BackgroundOfANegativeVisualCapturesTheScreen) {
  PaintBackBuffer(Rgb5(1, 2, 3));
  auto* layer = Start<BackgroundLayer>({{1, -1}});
  // The bottom right corner shows that the capture reaches the full 640 x 480.
  EXPECT_EQ(Px(layer->surface, 639, 479), Rgb5(1, 2, 3));
  EXPECT_EQ(gCurrentScreens.visual, layer);
}

TEST_F(TransitionTest, BackgroundOfAVisualPastTheTableShowsBlack) {
  WriteVisuals();
  // The values run from the first index past the table to the largest int32_t. The layer still
  // takes the visual slot, so the screen counts as covered by a black picture.
  for (int32_t visual : {VISUAL_INFO_COUNT, 100000, 0x7FFFFFFF}) {
    auto* layer = Start<BackgroundLayer>({{1, visual}});
    EXPECT_EQ(gCurrentScreens.visual, layer);
    EXPECT_EQ(Px(layer->surface, 320, 240), 0) << visual;
    layer->Kill();
  }
}

TEST_F(TransitionTest, ReapedEffectsAndLayersDoNotStayInTheirSlots) {
  // A fade killed by an "out" starter keeps the slot by its own kill; once
  // reaped it must not be named any more.
  auto* fade = Start<FadeEffect>({{6, 8}, {8, 0}});
  auto* layer = Start<BackgroundLayer>({{1, -1}});
  fade->Kill();
  // Setting dead directly bypasses Kill, which would have emptied the visual slot at once. The
  // slot can then be cleared only by the reaping.
  layer->dead = 1;
  EXPECT_EQ(gCurrentScreens.effect, fade);
  gScreenObjects->ReapDead();
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  EXPECT_EQ(gCurrentScreens.visual, nullptr);
  // A newer effect keeps the slot when an older one goes.
  auto* older = Start<QuakeEffect>({{8, 10}, {9, 1}});
  auto* newer = Start<DimmerEffect>({});
  // The dimmer took over the effect slot when it started. Neither killing nor reaping the quake
  // may clear a slot that now names another object.
  older->Kill();
  EXPECT_EQ(gCurrentScreens.effect, newer);
  gScreenObjects->ReapDead();
  EXPECT_EQ(gCurrentScreens.effect, newer);
}

}  // namespace
