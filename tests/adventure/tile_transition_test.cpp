// The tile transitions: the dissolve's tile layout, delays and timing, its
// pixel rule on a small capture, skips and ends, its surfaces kept until the
// reap; the diamond tiles' layout and random delays, the cut diamond, the
// draw modes per state, the sound of a tile that starts at once, skips and
// ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/scene/diamond_tile_effect.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/scene/tile_dissolve_effect.h"
#include "adventure/scene/visual.h"
#include "adventure/transition_fixture.h"
#include "host/audio.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/sound/battle_sound.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

namespace {

using tvo_test::gBattleCalls;

// Tests start a transition, step it with AdvFrame and then read the tiles and surfaces straight
// from the effect, which the manager owns. A pointer from Start is therefore good only until the
// effect is reaped.
class TileTransitionTest : public tvo_test::TransitionTest {
 protected:
  void TearDown() override {
    // The effects give their sounds back when the manager deletes them.
    AdvKernelDestroy();
    // The cache goes only after the kernel, because effects deleted with the kernel still hand
    // sounds back to it, and before the sound device is released. In tests without sound the
    // pointer is null and the delete does nothing.
    delete gSoundCache;
    gSoundCache = nullptr;
    // Tests that never called StartSound opened no device, so there is none to release.
    if (sound_) ::ReleaseSound();
    TransitionTest::TearDown();
  }
  // A sound device, a sound cache and "Fade01.wav" in the main file system.
  void StartSound() {
    InitSound();
    // Set directly after InitSound, so that TearDown releases the device even if a later step here
    // fails.
    sound_ = true;
    gSoundCache = new SoundCache();
    gSoundCache->Init();
    WriteMember("Fade01.wav", tvo_test::ShortWav());
    // The global is a raw pointer, so ownership has to leave the unique_ptr here; otherwise the
    // file system would be destroyed at the end of this statement.
    gMainFileSystem = Mount().release();
  }

  // A picture in which every pixel differs from its neighbours.
  std::vector<uint16_t> Pattern(int32_t w, int32_t h) const {
    std::vector<uint16_t> v(static_cast<size_t>(w) * h);
    // The low bit keeps every pixel nonzero, so a 0 in a result can't be mistaken for a copied
    // pixel. Pixel 0 becomes 1, for example, where the product alone would give black.
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint16_t>((i * 2654435761u) >> 7) | 1;
    return v;
  }
  // Each 5- or 6-bit channel times b / 32, for the display's layout.
  uint16_t Scaled(uint16_t p, int32_t b) const {
    // Green has six bits in 565 and five in 555, which moves red up by one bit; green starts at
    // bit 5 and blue at bit 0 in both.
    const uint32_t g_bits = is565_ ? 6 : 5, r_shift = is565_ ? 11 : 10;
    const uint32_t r = (p >> r_shift) & 31, g = (p >> 5) & ((1u << g_bits) - 1), bl = p & 31;
    const uint32_t ub = static_cast<uint32_t>(b);
    // Each channel is truncated separately: at b = 20 a red of 31 becomes 620 / 32 = 19 and a
    // six-bit green of 63 becomes 1260 / 32 = 39. In 555 the result lacks bit 15, so even b = 32
    // need not return p unchanged.
    return static_cast<uint16_t>(((r * ub / 32) << r_shift) | ((g * ub / 32) << 5) |
                                 (bl * ub / 32));
  }

  // True once StartSound has opened the device; TearDown reads it to decide whether to release it.
  bool sound_ = false;
};

TEST_F(TileTransitionTest, DissolveTilesStandInColumnsOddOnesTenPixelsLower) {
  auto* effect = Start<TileDissolveEffect>({{8, 1}});
  ASSERT_EQ(effect->tiles.size(), size_t{DISSOLVE_TILE_COUNT});
  EXPECT_EQ(gCurrentScreens.effect, effect);
  // The extra object is the effect itself, which shares the layer with its tiles.
  EXPECT_EQ(gScreenObjects->CountInLayer(12), DISSOLVE_TILE_COUNT + 1);
  EXPECT_EQ(gBattleCalls.active, std::vector<int32_t>{0});
  EXPECT_EQ(gBattleCalls.scene, std::vector<int32_t>{0});
  struct Case {
    int32_t column, row;
    int32_t x, y, delay;
  };
  // The positions follow x = 20 * column - 10 and y = 20 * row - 10, plus 10 in odd columns. The
  // delays fit the column number plus 2 in odd rows: column 31, row 23 gives 31 + 2 = 33.
  const Case cases[] = {
      {0, 0, -10, -10, 0}, {0, 1, -10, 10, 2},     {1, 0, 10, 0, 1},       {1, 1, 10, 20, 3},
      {2, 24, 30, 470, 2}, {31, 23, 610, 460, 33}, {32, 23, 630, 450, 34}, {32, 24, 630, 470, 32},
  };
  for (const Case& c : cases) {
    // Tiles are stored column by column, so the row is the fast index.
    const DissolveTile* tile = effect->tiles[c.column * DISSOLVE_ROWS + c.row];
    EXPECT_EQ(tile->x, c.x) << c.column << "," << c.row;
    EXPECT_EQ(tile->y, c.y) << c.column << "," << c.row;
    EXPECT_EQ(tile->counter, c.delay) << c.column << "," << c.row;
    EXPECT_EQ(tile->layer, 12);
    // Tiles point at the effect's two surfaces and have no copies of their own, so the effect must
    // keep both for as long as a tile can draw.
    EXPECT_EQ(tile->capture, effect->surface);
    EXPECT_EQ(tile->work, effect->work);
  }
}

TEST_F(TileTransitionTest, DissolveTilesTogetherCoverTheWholeScreen) {
  // Since no pattern pixel is 0 and the work surface starts black, any gap between the tiles would
  // show. An overlap would not, as both tiles would copy the same pixel.
  const std::vector<uint16_t> picture = Pattern(640, 480);
  gBackBuffer->WritePixels(picture.data(), 640, 480);
  auto* effect = Start<TileDissolveEffect>({{8, 0}});
  ASSERT_EQ(Px(effect->work, 0, 0), 0);
  for (DissolveTile* tile : effect->tiles) {
    // Level 256 in variant 0 copies the capture unchanged, so forcing it on each tile gives the
    // finished picture without running the frames.
    tile->state = DISSOLVE_FADING;
    tile->counter = 256;
    tile->Draw();
  }
  EXPECT_EQ(Pixels(effect->work), picture);
}

TEST_F(TileTransitionTest, DissolveTileFadesFromItsDelayPlusTwoAndTheLastEndOnTheFiftySecond) {
  auto* effect = Start<TileDissolveEffect>({{8, 0}});
  struct Watch {
    int32_t column, row;
    int32_t delay;
  };
  // The delays run from 0 to 34, the largest in the layout; that last tile is full on update 34 +
  // 18 = 52, which sets the length of the loop.
  const Watch watched[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {13, 1, 15}, {32, 1, 34}};
  for (int32_t update = 1; update <= 52; ++update) {
    AdvFrame();
    for (const Watch& w : watched) {
      const DissolveTile* tile = effect->tiles[w.column * DISSOLVE_ROWS + w.row];
      // With delay 15 a tile waits through update 16, fades from update 17 at level 0, gains 16
      // per update and reaches 256 on update 33.
      const int32_t fading = w.delay + 2, full = w.delay + 18;
      if (update < fading) {
        EXPECT_EQ(tile->state, DISSOLVE_WAITING) << "delay " << w.delay << " update " << update;
      } else if (update < full) {
        EXPECT_EQ(tile->state, DISSOLVE_FADING) << "delay " << w.delay << " update " << update;
        EXPECT_EQ(tile->counter, 16 * (update - fading)) << "delay " << w.delay;
      } else {
        // Full on its (d + 18)-th update; its draw of that frame finishes it.
        EXPECT_EQ(tile->counter, 256) << "delay " << w.delay << " update " << update;
        EXPECT_EQ(tile->state, DISSOLVE_DONE) << "delay " << w.delay << " update " << update;
      }
    }
    // The last tile becomes done in the draw of frame 52, after that frame's update, so the effect
    // can't notice before update 53.
    EXPECT_FALSE(effect->dead) << update;
  }
  AdvFrame();
  EXPECT_TRUE(effect->dead) << "every tile is done: the effect ends on the next update";
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
}

TEST_F(TileTransitionTest, DissolveTileScalesItsDiamondOfTheCaptureClippedToTheSurface) {
  struct Case {
    bool is565;
    int32_t variant, level;
    int32_t b;  // the channel scale in 32nds; 32 copies unchanged
    int32_t state_after;
  };
  // Variant 0 brightens with b = level / 8, so level 96 gives 12. Variant 1 darkens with 32 -
  // level / 8, so 96 gives 20, but level 0 gives 31 and not 32: its first fading frame is already
  // slightly darker than the capture.
  const Case cases[] = {
      {true, 1, 0, 31, DISSOLVE_FADING},   {true, 1, 96, 20, DISSOLVE_FADING},
      {true, 1, 256, 0, DISSOLVE_DONE},    {true, 0, 0, 0, DISSOLVE_FADING},
      {true, 0, 96, 12, DISSOLVE_FADING},  {true, 0, 256, 32, DISSOLVE_DONE},
      {false, 1, 96, 20, DISSOLVE_FADING}, {false, 0, 200, 25, DISSOLVE_FADING},
  };
  constexpr int32_t kW = 40, kH = 30;
  // The tile's area overhangs the left edge and the bottom.
  constexpr int32_t kX = -12, kY = 14;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << (c.is565 ? "565" : "555") << " variant " << c.variant << " level " << c.level);
    // The display is switched before the pictures and surfaces of the case are made, because
    // Scaled computes the expected pixels from the current layout.
    if (c.is565 != is565_) {
      ReleaseDisplay();
      StartDisplay(c.is565);
    }
    const std::vector<uint16_t> picture = Pattern(kW, kH);
    auto capture = Make(kW, kH, 0, picture);
    // A uniform ground that isn't black exposes any pixel written outside the diamond, even one
    // scaled down to 0.
    const std::vector<uint16_t> before(static_cast<size_t>(kW) * kH, 0x0842);
    auto work = Make(kW, kH, 0, before);
    ScreenObjectParams p{};
    p.words[2] = kX;
    p.words[3] = kY;
    p.words[8] = c.variant;
    p.SetPointer(22, capture.get());
    p.SetPointer(23, work.get());
    // The tile is driven by hand, without an effect or the manager, so that the surfaces can be
    // small. It is declared after the surfaces it points to and so is destroyed before them.
    DissolveTile tile;
    tile.Reset();
    tile.Create(&p);
    tile.state = DISSOLVE_FADING;
    tile.counter = c.level;
    tile.Draw();
    EXPECT_EQ(tile.state, c.state_after);

    std::vector<uint16_t> expected = before;
    for (int32_t i = 0; i < 20; ++i) {
      const int32_t row = kY + i;
      // The tile starts at row 14 of 30, so rows 0 to 15 of the diamond are compared and its last
      // four fall below the surface.
      if (row >= kH) continue;
      // The diamond is 11 pixels wide in row 0, 29 in rows 9 and 10 and 11 again in row 19. Row i
      // and row i + 10 together measure (11 + 2i) + (29 - 2i) = 40, the distance between columns
      // of equal parity, which is why shifted columns fit together without gaps.
      const int32_t left = i < 10 ? kX + 10 - i : kX + i - 9;
      const int32_t right = i < 10 ? kX + 21 + i : kX + 40 - i;
      // With kX = -12, row 0 would span columns -2 to 8 and is cut to 0 to 8.
      for (int32_t col = std::max(left, 0); col < std::min(right, kW); ++col) {
        // The capture is read at the same position as the work surface is written, not relative to
        // the tile.
        const uint16_t src = picture[static_cast<size_t>(row) * kW + col];
        expected[static_cast<size_t>(row) * kW + col] = c.b == 32 ? src : Scaled(src, c.b);
      }
    }
    EXPECT_EQ(Pixels(work.get()), expected);
    // A tile in any other state writes nothing.
    tile.state = DISSOLVE_WAITING;
    // The first draw has changed the surface, so the ground is restored before checking that a
    // waiting tile leaves it alone.
    work->WritePixels(before.data(), kW, kH);
    tile.Draw();
    EXPECT_EQ(Pixels(work.get()), before);
  }
}

TEST_F(TileTransitionTest, AnUnusedPressFinishesEveryDissolveTileAtOnce) {
  struct Case {
    const char* name;
    uint32_t mouse;
    uint16_t pad;
    int32_t skip_mode;
    bool consumed;
    bool ends;
  };
  const Case cases[] = {
      {"left press", MOUSE_LEFT_PRESSED, 0, 0, false, true},
      {"button 1", 0, PAD_BUTTON1, 0, false, true},
      {"skip mode", 0, 0, 1, false, true},
      {"a press that advanced text", MOUSE_LEFT_PRESSED, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    PaintBackBuffer(Rgb5(20, 10, 5));
    auto* effect = Start<TileDissolveEffect>({{8, 1}});
    // After one update even a tile of delay 0 is still waiting, so the press has to finish tiles
    // that haven't begun to fade.
    AdvFrame();
    gSkipActive = c.skip_mode;
    MouseButtonState = c.mouse;
    GamePad.pressed = c.pad;
    gClickConsumed = c.consumed ? 1 : 0;
    // Update and draw are called separately so that the input lasts for exactly one update; it is
    // cleared again before the next frame.
    UpdateScreenObjects();
    DrawScreenLayers();
    MouseButtonState = 0;
    GamePad.pressed = 0;
    gSkipActive = 0;
    const bool all_done = std::all_of(effect->tiles.begin(), effect->tiles.end(),
                                      [](const DissolveTile* t) { return t->state == 3; });
    EXPECT_EQ(all_done, c.ends) << c.name;
    // The press finishes only the tiles; the effect itself ends on the following update, once it
    // finds them done.
    AdvFrame();
    EXPECT_EQ(effect->dead != 0, c.ends) << c.name;
    if (c.ends) {
      EXPECT_EQ(gGameContext->fill_mode, 1) << c.name;
      EXPECT_EQ(gGameContext->fill_colour, 0) << c.name;
    }
    ResetScene();
    // The next case must set the fill itself, not pass on a value left over from this one.
    gGameContext->fill_mode = 0;
  }
}

TEST_F(TileTransitionTest, DissolveOutEndsOnBlackAndInShowsTheSceneAndResumesTheBattle) {
  struct Case {
    const char* name;
    int32_t variant;
    bool visual;
    int32_t fill_mode;
    bool resumed;
  };
  // Variant 0 gives the battle back at its end, unless a visual is showing; variant 1 leaves it
  // stopped and fills the screen with black.
  const Case cases[] = {
      {"out", 1, false, 1, false},
      {"in over the battle", 0, false, 0, true},
      {"in over a visual", 0, true, 0, false},
  };
  for (const Case& c : cases) {
    gBattleCalls = tvo_test::BattleCalls{};
    gGameContext->fill_mode = 0;
    if (c.visual) ShowVisual(-1);
    PaintBackBuffer(Rgb5(31, 31, 31));
    auto* effect = Start<TileDissolveEffect>({{8, c.variant}});
    if (c.variant == 0) {
      EXPECT_EQ(Px(effect->work, 320, 240), 0) << "the picture comes up from black";
    } else {
      EXPECT_EQ(Px(effect->work, 320, 240), Rgb5(31, 31, 31)) << "the picture darkens";
    }
    int32_t frames = 0;
    // The limit turns an effect that never ends into a failed count instead of a hang. The loop
    // stops on the frame that marks the effect dead, since a further frame could reap it and the
    // checks below still read its work surface.
    while (!effect->dead && frames < 100) {
      AdvFrame();
      ++frames;
    }
    // The longest delay 34, plus 18 updates to full, plus one for the effect to see it.
    EXPECT_EQ(frames, 53) << c.name;
    EXPECT_EQ(gGameContext->fill_mode, c.fill_mode) << c.name;
    const std::vector<int32_t> expected =
        c.resumed ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0};
    EXPECT_EQ(gBattleCalls.active, expected) << c.name;
    EXPECT_EQ(gBattleCalls.scene, expected) << c.name;
    // The last work picture: black all over for out, the capture for in.
    EXPECT_EQ(Px(effect->work, 0, 0), c.variant == 1 ? 0 : Rgb5(31, 31, 31)) << c.name;
    EXPECT_EQ(Px(effect->work, 639, 479), c.variant == 1 ? 0 : Rgb5(31, 31, 31)) << c.name;
    ResetScene();
  }
}

TEST_F(TileTransitionTest, AKilledDissolveKeepsItsSurfacesUntilTheReap) {
  PaintBackBuffer(Rgb5(3, 4, 5));
  // A visual makes a capture of the scene draw layer 12.
  ShowVisual(-1);
  auto* effect = Start<TileDissolveEffect>({{8, 1}});
  for (int i = 0; i < 20; ++i) AdvFrame();
  effect->Kill();
  // Kill empties the slot and marks the tiles dead at once, while the objects themselves stay
  // until the reap.
  EXPECT_EQ(gCurrentScreens.effect, nullptr);
  EXPECT_TRUE(std::all_of(effect->tiles.begin(), effect->tiles.end(),
                          [](const DissolveTile* t) { return t->dead != 0; }));
  ASSERT_NE(effect->surface, nullptr);
  ASSERT_NE(effect->work, nullptr);
  // Until the reap the killed effect and its tiles are still in layer 12,
  // where a capture of the scene draws them: their pictures must be there.
  PaintBackBuffer(Rgb5(31, 0, 0));
  gScreenObjects->Draw(0);
  // This pixel belongs to the tile in column 31, row 0, whose delay of 31 starts its fade on
  // update 33. After 20 frames it still shows the captured colour, whereas red would mean that the
  // work picture wasn't drawn.
  EXPECT_EQ(Screen(630, 10), Rgb5(3, 4, 5)) << "the work picture, not yet dissolved there";
  EXPECT_EQ(gScreenObjects->CountInLayer(12), DISSOLVE_TILE_COUNT + 1);
  gScreenObjects->ReapDead();
  EXPECT_EQ(gScreenObjects->CountInLayer(12), 0);
}

TEST_F(TileTransitionTest, DiamondTilesStandInNineColumnsWithRandomDelays) {
  // The seed is set just before Start, and the lambda repeats the generator's sequence. The match
  // needs exactly one draw per tile, column by column; one extra draw during creation would shift
  // every later delay.
  GameSrand(4321);
  uint32_t state = 4321;
  auto draw = [&state] {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  };
  auto* effect = Start<DiamondTileEffect>({{8, 0}});
  ASSERT_EQ(effect->tiles.size(), size_t{DIAMOND_TILE_COUNT});
  EXPECT_EQ(gCurrentScreens.effect, effect);
  EXPECT_EQ(gBattleCalls.active, std::vector<int32_t>{0});
  for (int32_t k = 0; k < DIAMOND_COLUMNS; ++k) {
    for (int32_t j = 0; j < DIAMOND_ROWS; ++j) {
      const DiamondTile* tile = effect->tiles[k * DIAMOND_ROWS + j];
      // The centre of the 80 x 80 square.
      EXPECT_EQ(tile->x, (j % 2 == 0 ? 80 * k : 80 * k - 40) + 40) << k << "," << j;
      EXPECT_EQ(tile->y, 60 * j - 60 + 40) << k << "," << j;
      // A draw lies between 0 and 32767, so the delay is 0 to 7.
      EXPECT_EQ(tile->counter, draw() % 8) << k << "," << j;
      EXPECT_EQ(tile->state, DIAMOND_WAITING);
    }
  }
}

TEST_F(TileTransitionTest, DiamondTileIsCutFromTheScreenABitBrighterOnATransparentGround) {
  PaintBackBuffer(Rgb5(16, 8, 4));
  auto reference = Make(1, 1, 0, {Rgb5(16, 8, 4)});
  auto brighter = Make(1, 1, 0);
  // The expected colour comes from the same blend on a single pixel, so the test needs no rounding
  // rule of its own. The check below makes sure the blend really changes this colour.
  reference->Blit(brighter.get(), 0, 0, BLEND_FADE_WHITE, 8);
  const uint16_t cut = Px(brighter.get(), 0, 0);
  ASSERT_NE(cut, Rgb5(16, 8, 4));
  auto* effect = Start<DiamondTileEffect>({{8, 1}});
  // Column 1, row 1: the square (40, 0)-(120, 80), whole on the screen;
  // column 1, row 0: the square (80, -60)-(160, 20), its top 60 rows off it.
  const DiamondTile* whole = effect->tiles[1 * DIAMOND_ROWS + 1];
  const DiamondTile* top = effect->tiles[1 * DIAMOND_ROWS + 0];
  ASSERT_NE(whole->surface, nullptr);
  EXPECT_EQ(whole->surface->Keyed(), 1);
  for (int32_t row = 0; row < 80; ++row) {
    // The outline is 1 pixel wide in row 0 and grows by 4 a row to 77, is a full 80 in rows 20 to
    // 59, and shrinks from 79 in row 60 to 3 in row 79. Rows r and 60 + r add up to 80, so tiles
    // 60 rows apart and shifted by half a width interlock.
    int32_t first = 0, end = 80;
    if (row < 20) {
      first = 39 - 2 * row;
      end = 40 + 2 * row;
    } else if (row >= 60) {
      first = 2 * (row - 60);
      end = 79 - 2 * (row - 60);
    }
    for (int32_t col = 0; col < 80; ++col) {
      const bool inside = col >= first && col < end;
      ASSERT_EQ(Px(whole->surface, col, row), inside ? cut : 0) << col << "," << row;
      // Row 60 of this tile lies on screen row 0; the rows above it have no picture to cut and
      // stay transparent.
      ASSERT_EQ(Px(top->surface, col, row), inside && row >= 60 ? cut : 0) << col << "," << row;
    }
  }
}

TEST_F(TileTransitionTest, DiamondTilesCoverEveryPixelOfTheScreenOnce) {
  PaintBackBuffer(Rgb5(16, 8, 4));
  auto* effect = Start<DiamondTileEffect>({{8, 1}});
  std::vector<int32_t> cover(640 * 480, 0);
  for (const DiamondTile* tile : effect->tiles) {
    const std::vector<uint16_t> cut = Pixels(tile->surface);
    for (int32_t row = 0; row < 80; ++row) {
      for (int32_t col = 0; col < 80; ++col) {
        // A tile's position is its centre, so 40 is taken off to reach the corner of its square.
        const int32_t x = tile->x - 40 + col, y = tile->y - 40 + row;
        if (x < 0 || x >= 640 || y < 0 || y >= 480) continue;
        // The painted colour isn't 0, so a nonzero pixel means that the tile covers this point.
        // Counting finds overlaps as well as gaps, which matters because two tiles would blend a
        // shared pixel twice.
        cover[static_cast<size_t>(y) * 640 + x] += cut[static_cast<size_t>(row) * 80 + col] != 0;
      }
    }
  }
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      ASSERT_EQ(cover[static_cast<size_t>(y) * 640 + x], 1) << x << "," << y;
    }
  }
}

TEST_F(TileTransitionTest, DiamondTileDrawsItsStateInItsVariantsMode) {
  struct Case {
    int32_t variant, state, level;
    const char* drawn;  // "nothing", "copy", "changed"
  };
  // The variants mirror each other: in variant 1 the tile starts as a plain copy and ends as
  // nothing, in variant 0 it starts as nothing and ends as a copy.
  const Case cases[] = {
      {1, DIAMOND_WAITING, 0, "copy"},       {1, DIAMOND_CHANGING, 64, "changed"},
      {1, DIAMOND_DONE, 0, "nothing"},       {0, DIAMOND_WAITING, 0, "nothing"},
      {0, DIAMOND_CHANGING, 200, "changed"}, {0, DIAMOND_DONE, 0, "copy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "variant " << c.variant << " state " << c.state);
    PaintBackBuffer(Rgb5(10, 20, 30));
    auto* effect = Start<DiamondTileEffect>({{8, c.variant}});
    DiamondTile* tile = effect->tiles[4 * DIAMOND_ROWS + 4];  // centre (360, 220)
    const uint16_t own = Px(tile->surface, 40, 40);
    // The ground is repainted after the tiles were cut, so the tile's own colour and what lies
    // behind it can be told apart.
    PaintBackBuffer(Rgb5(2, 2, 2));
    tile->state = c.state;
    tile->counter = c.level;
    tile->Draw();
    const uint16_t shown = Screen(tile->x, tile->y);
    if (std::string(c.drawn) == "copy") {
      EXPECT_EQ(shown, own);
    } else if (std::string(c.drawn) == "nothing") {
      EXPECT_EQ(shown, Rgb5(2, 2, 2));
    } else {
      EXPECT_NE(shown, Rgb5(2, 2, 2));
      EXPECT_NE(shown, own);
    }
    ResetScene();
  }
}

TEST_F(TileTransitionTest, DiamondTileWithoutDelayPlaysItsSoundOnItsFirstUpdate) {
  // Sound must be running before the effect starts, because the tiles already hold their sound
  // when Start returns.
  StartSound();
  auto* effect = Start<DiamondTileEffect>({{8, 0}});
  DiamondTile* prompt = nullptr;
  for (DiamondTile* t : effect->tiles) {
    // The test is made before the delay is raised to at least 1, so the last tile that drew 0 is
    // remembered. Only that one gets its 0 back, which leaves a single tile to change, and to
    // start the sound, on the first update.
    if (t->counter == 0) prompt = t;
    t->counter = std::max(t->counter, 1);
  }
  ASSERT_NE(prompt, nullptr);
  prompt->counter = 0;
  ASSERT_NE(prompt->sound, nullptr);
  // The cache holds one shared sound and counts a reference for each tile, so each tile has to
  // give its own back.
  EXPECT_EQ(gSoundCache->Count(prompt->sound), DIAMOND_TILE_COUNT) << "one sound for all";
  host::Voice* voice = prompt->sound->Buffer();
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(host::VoiceGetStatus(voice) & host::VOICE_PLAYING, 0u);
  AdvFrame();
  EXPECT_EQ(prompt->state, DIAMOND_CHANGING);
  EXPECT_EQ(prompt->counter, 256);
  EXPECT_NE(host::VoiceGetStatus(voice) & host::VOICE_PLAYING, 0u);
  for (const DiamondTile* t : effect->tiles) {
    if (t != prompt) {
      EXPECT_EQ(t->state, DIAMOND_WAITING);
    }
  }
}

TEST_F(TileTransitionTest, DiamondTilesEndOnBlackOutOrTheSceneInAndSkipEndsThemInTwoUpdates) {
  struct Case {
    const char* name;
    int32_t variant;
    int32_t skip_mode;
    int32_t fill_mode;
    bool resumed;
  };
  const Case cases[] = {
      {"out", 1, 0, 1, false},
      {"in", 0, 0, 0, true},
      {"out skipped", 1, 1, 1, false},
      {"in skipped", 0, 1, 0, true},
  };
  for (const Case& c : cases) {
    gBattleCalls = tvo_test::BattleCalls{};
    gGameContext->fill_mode = 0;
    GameSrand(99);
    auto* effect = Start<DiamondTileEffect>({{8, c.variant}});
    int32_t longest = 0;
    // The delays are read before the first frame, because the counter serves as the level once a
    // tile is changing.
    for (const DiamondTile* t : effect->tiles) longest = std::max(longest, t->counter);
    gSkipActive = c.skip_mode;
    int32_t frames = 0;
    while (!effect->dead && frames < 100) {
      AdvFrame();
      ++frames;
    }
    gSkipActive = 0;
    // A tile of delay d changes on update d + 1 and is done 8 updates later;
    // skipped, every tile changes on the first update and is done on the
    // second.
    EXPECT_EQ(frames, c.skip_mode ? 3 : longest + 10) << c.name;
    EXPECT_EQ(gGameContext->fill_mode, c.fill_mode) << c.name;
    EXPECT_EQ(gGameContext->fill_colour, 0) << c.name;
    const std::vector<int32_t> expected =
        c.resumed ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0};
    EXPECT_EQ(gBattleCalls.active, expected) << c.name;
    EXPECT_EQ(gCurrentScreens.effect, nullptr) << c.name;
    ResetScene();
  }
}

}  // namespace
