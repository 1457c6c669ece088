/*
 * Builds the world a screen test runs in and drives it frame by frame. SetUp brings up the script
 * rig, display, kernel, fonts and screens in that order, and TearDown takes them apart again. Test
 * art is generated in memory and registered as members under the names a screen asks for. Input
 * goes through the global pad and mouse words, which Step resets after the frame so that one pulse
 * lasts one frame. Sound calls collect in sounds_ until TakeSounds empties it.
 */
#include "screens/screen_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/frame_input.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/dib.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/glyph_font_writer.h"
#include "host/headless/display_control.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "screens/screen_commands.h"

namespace tvo_test {

namespace {

// Pixels are stored blue first, so 0x40C080 becomes the bytes 80 C0 40.
std::vector<uint8_t> SolidBmp(int32_t w, int32_t h, uint32_t rgb) {
  Dib dib;
  EXPECT_EQ(dib.Create(w, h, 24), 1);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = dib.Row(y);
    for (int32_t x = 0; x < w; ++x) {
      row[3 * x] = rgb & 0xFF;
      row[3 * x + 1] = (rgb >> 8) & 0xFF;
      row[3 * x + 2] = (rgb >> 16) & 0xFF;
    }
  }
  return dib.EncodeBmp();
}

// Fonts 0-3 at the sizes their names give, each with the printable ASCII
// characters as filled boxes, so texts both measure and show.
void InstallNominalFonts() {
  FreeGlyphFonts();
  const int32_t sizes[4][2] = {{6, 12}, {8, 16}, {12, 24}, {16, 32}};
  GlyphFont** slots[4] = {&gGlyphFont0612, &gGlyphFont0816, &gGlyphFont1224, &gGlyphFont1632};
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t w = sizes[i][0], h = sizes[i][1];
    GlyphFontWriter writer(w, h);
    // The range runs from '!' to '~', so the space gets no glyph here.
    for (int32_t c = 0x21; c < 0x7F; ++c) {
      writer.AddGlyph(static_cast<uint16_t>(c),
                      std::vector<uint8_t>(static_cast<size_t>(w) * h, 3));
    }
    const std::vector<uint8_t> bytes = writer.Build();
    auto* font = new GlyphFont();
    ASSERT_EQ(font->ParseBytes(bytes.data(), bytes.size()), 1);
    *slots[i] = font;
  }
}

}  // namespace

void ScreenTest::SetUp() {
  ScriptTest::SetUp();
  host::headless::SetDisplayPixelLayout(host::PIXEL_LAYOUT_565);
  int32_t fullscreen = 0;
  ASSERT_EQ(InitDisplay(640, 480, 16, &fullscreen, 0, 0), 1);
  ASSERT_EQ(AdvKernelCreate(), 1);
  InstallNominalFonts();
  InstallAdventureScreens();
  for (int32_t i = 0; i < 9; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "System%02d.wav", i + 1);
    // Index 0 holds System01.wav. Each sound keeps a pointer to sounds_, so that member must stay
    // in place while the sounds exist.
    gSystemSounds[i] = new LoggedSound(name, &sounds_);
  }
  MouseX = MouseY = 0;
  gMouseMoved = 0;
  GamePad.repeat = 0;
}

void ScreenTest::TearDown() {
  // Objects go first: their Destroy gives sets and pictures back.
  AdvKernelDestroy();
  for (SoundBuffer*& s : gSystemSounds) {
    delete s;
    // A cleared slot keeps a later test from reaching a deleted sound.
    s = nullptr;
  }
  FreeGlyphFonts();
  ScriptTest::TearDown();
  MouseX = MouseY = 0;
  gMouseMoved = 0;
  GamePad.repeat = 0;
  ReleaseDisplay();
}

void ScreenTest::AddPicture(const std::string& name, int32_t w, int32_t h, uint32_t rgb) {
  AddMember(name, SolidBmp(w, h, rgb));
}

void ScreenTest::AddAni(const std::string& name,
                        const std::vector<std::vector<CellSpec>>& animations, uint32_t rgb) {
  AniFile file;
  file.picture = name.substr(0, name.rfind('.')) + ".bmp";
  // Both picture sides are at least 1, even when no cells are given.
  int32_t x = 0, height = 1;
  for (const std::vector<CellSpec>& cells : animations) {
    std::vector<AniKey> keys;
    for (const CellSpec& c : cells) {
      // The key takes the index before its cell is appended, and the count runs on across
      // animations: with two cells in animation 0, animation 1 starts at cell 2.
      keys.push_back({static_cast<int32_t>(file.cells.size()), 1});
      file.cells.push_back({x, 0, c.width, c.height, c.hot_x, c.hot_y, 0});
      x += c.width;
      height = std::max(height, c.height);
    }
    file.animations.push_back(keys);
  }
  // The picture comes after the loop because its size is known only then: cells of 40x20 and
  // 300x10 sit at x 0 and 40 and need 340x20.
  AddPicture(file.picture, std::max(x, 1), height, rgb);
  AddMember(name, EncodeAniFile(file));
}

void ScreenTest::PointAt(int32_t x, int32_t y, bool moved) {
  MouseX = x;
  MouseY = y;
  // An off-screen position is still stored, but never counts as a move.
  gMouseMoved = moved && x >= 0 && x < 640 && y >= 0 && y < 480 ? 1 : 0;
}

void ScreenTest::Step(const FrameInput& in) {
  GamePad.repeat = in.repeat;
  Frame(in.mouse, in.pressed);
  GamePad.repeat = 0;
  gMouseMoved = 0;
}

void ScreenTest::Steps(int32_t n) {
  for (int32_t i = 0; i < n; ++i) Step();
}

SoundLog ScreenTest::TakeSounds() {
  SoundLog out;
  // The swap empties the log without moving sounds_ itself, so the sounds' pointers stay valid.
  out.swap(sounds_);
  return out;
}

bool ScreenTest::Alive(const ScreenObject* object) {
  for (int32_t layer = 0; layer < SCREEN_LAYER_COUNT; ++layer) {
    for (int32_t i = 0; i < gScreenObjects->CountInLayer(layer); ++i) {
      if (gScreenObjects->ObjectAt(layer, i) == object) return !object->dead;
    }
  }
  return false;
}

uint16_t ScreenTest::Colour(int32_t r, int32_t g, int32_t b) {
  return PackScreenColor(r, g, b);
}

// Outside the surface, or with no surface, the result is 0, the same as a black pixel.
uint16_t ScreenTest::Pixel(int32_t x, int32_t y, Surface* s) {
  if (!s) s = gBackBuffer;
  uint16_t p = 0;
  if (!s || x < 0 || y < 0 || x >= s->Width() || y >= s->Height()) return 0;
  // Rows 0 to y are read from the top: for (48, 16) on a 640-wide surface that is 17 rows, and the
  // pixel is at 16 * 640 + 48 = 10288.
  std::vector<uint16_t> row(static_cast<size_t>(s->Width()) * (y + 1));
  s->ReadPixels(row.data(), s->Width(), y + 1);
  p = row[static_cast<size_t>(y) * s->Width() + x];
  return p;
}

}  // namespace tvo_test
