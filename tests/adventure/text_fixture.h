// The rig of the text, window, trace and stand tests: a headless display,
// the adventure kernel (back buffer, caches, screen-object manager), four
// glyph fonts of distinct sizes made with the font writer, default settings,
// a game context, a backlog and a clean scheduler state.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adventure/adv_surface_fixture.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/text/backlog.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/glyph_font_writer.h"
#include "adventure/text/glyph_task.h"
#include "adventure/text/text_layout.h"
#include "host/text.h"
#include "platform/shell/ptr_list.h"

namespace tvo_test {

// Shift-JIS from UTF-8, so the tests can be read.
inline std::string Sjis(const std::string& utf8) {
  return host::Utf8ToSjis(utf8);
}

class TextTest : public AdvDisplayTest {
 protected:
  // Half widths and heights of fonts 0-3 (R = 12; font 1 is 16 wide).
  static constexpr int32_t kFontSizes[4][2] = {{6, 12}, {8, 16}, {12, 24}, {16, 32}};

  void SetUp() override {
    AdvDisplayTest::SetUp();
    AdvKernelCreate();
    SetSystemDataDefaults(&gSystemData);
    ClearSceneTables();
    gGameContext = new GameContext();
    gGameContext->Reset();
    gBacklog = new PtrList();
    WaitKind = WAIT_IDLE;
    gWaitCounter = gWaitWindow = gWaitStandSlot = 0;
    gSkipActive = gSkipToggle = gClickConsumed = 0;
    gHalfWidthToggle = 0;
    InstallFonts(nullptr);
  }

  void TearDown() override {
    AdvKernelDestroy();
    ClearSceneTables();
    FreeGlyphFonts();
    ClearBacklog();
    delete gBacklog;
    gBacklog = nullptr;
    delete gGameContext;
    gGameContext = nullptr;
    WaitKind = WAIT_IDLE;
    gSkipActive = 0;
    AdvDisplayTest::TearDown();
  }

  // Fonts 0-3 at kFontSizes; `glyphs` (may be null) adds glyphs to a
  // writer before it is built.
  void InstallFonts(const std::function<void(int32_t, GlyphFontWriter*)>& glyphs) {
    FreeGlyphFonts();
    GlyphFont** slots[4] = {&gGlyphFont0612, &gGlyphFont0816, &gGlyphFont1224, &gGlyphFont1632};
    for (int32_t i = 0; i < 4; ++i) {
      GlyphFontWriter writer(kFontSizes[i][0], kFontSizes[i][1]);
      if (glyphs) glyphs(i, &writer);
      const std::vector<uint8_t> bytes = writer.Build();
      auto* font = new GlyphFont();
      ASSERT_EQ(font->ParseBytes(bytes.data(), bytes.size()), 1);
      *slots[i] = font;
    }
  }

  // A registered text; kind, wrap width, font and speed as given.
  TextLayout* Layout(const std::string& sjis, int32_t kind = TEXT_KIND_PLAIN, int32_t wrap = 0,
                     int32_t font = 1, int32_t speed = 2, int32_t speaker = 0, int32_t id = 0,
                     int32_t x = 0, int32_t y = 0) {
    ScreenObjectParams p{};
    p.words[0] = speaker;
    p.words[1] = id;
    p.words[2] = x;
    p.words[3] = y;
    p.words[8] = 0xFFFF;
    p.words[9] = kind;
    p.words[10] = wrap;
    p.words[11] = font;
    p.words[12] = speed;
    p.SetPointer(17, sjis.c_str());
    auto* text = NewTextLayout();
    AddScreenObject(text, &p);
    return text;
  }

  // One adventure frame of the screen objects: flush, reap, update.
  void Frame() {
    gScreenObjects->FlushPending();
    gScreenObjects->ReapDead();
    gScreenObjects->Update();
  }
  void Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i) Frame();
  }
  // The layers a frame shows, onto a black back buffer.
  void DrawAll() {
    gBackBuffer->FillRect(0, 0, 640, 480, 0, BLEND_COPY, 256);
    for (int32_t layer = 0; layer < SCREEN_LAYER_COUNT; ++layer) gScreenObjects->DrawLayer(layer);
  }

  // Every live object of a class, in layer order.
  template <typename T>
  std::vector<T*> Objects() {
    std::vector<T*> out;
    gScreenObjects->FlushPending();
    for (int32_t layer = 0; layer < SCREEN_LAYER_COUNT; ++layer) {
      for (int32_t i = 0; i < gScreenObjects->CountInLayer(layer); ++i) {
        auto* o = dynamic_cast<T*>(gScreenObjects->ObjectAt(layer, i));
        if (o && !o->dead) out.push_back(o);
      }
    }
    return out;
  }

  static std::vector<int32_t> Delays(const TextLayout* text) {
    std::vector<int32_t> out;
    for (const GlyphTask* g : text->Glyphs()) out.push_back(g->counter);
    return out;
  }
  static std::vector<int32_t> Lines(const TextLayout* text) {
    std::vector<int32_t> out;
    for (const GlyphTask* g : text->Glyphs()) out.push_back(g->line);
    return out;
  }
};

}  // namespace tvo_test
