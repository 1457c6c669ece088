// Lays out arbitrary bytes as text with in-text codes: cut double-byte
// characters, unterminated codes and long digit runs must stay inside the
// text and the name fields. The first two bytes choose the kind and the
// wrap width; the text is then clicked through to its end and drawn.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/glyph_font_writer.h"
#include "adventure/text/glyph_task.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"
#include "adventure/text/wait_marker.h"
#include "host/headless/headless.h"
#include "platform/raster/display.h"

namespace {

void Setup() {
  host::headless::Reset();
  int32_t fullscreen = 0;
  if (InitDisplay(640, 480, 16, &fullscreen, 0, 0) != 1) std::abort();
  AdvKernelCreate();
  SetSystemDataDefaults(&gSystemData);
  GlyphFont** slots[4] = {&gGlyphFont0612, &gGlyphFont0816, &gGlyphFont1224, &gGlyphFont1632};
  const int32_t sizes[4][2] = {{6, 12}, {8, 16}, {12, 24}, {16, 32}};
  for (int32_t i = 0; i < 4; ++i) {
    GlyphFontWriter writer(sizes[i][0], sizes[i][1]);
    writer.AddGlyph('A', std::vector<uint8_t>(static_cast<size_t>(sizes[i][0]) * sizes[i][1], 3));
    const std::vector<uint8_t> bytes = writer.Build();
    *slots[i] = new GlyphFont();
    (*slots[i])->ParseBytes(bytes.data(), bytes.size());
  }
}

void Frame() {
  gScreenObjects->FlushPending();
  gScreenObjects->ReapDead();
  gScreenObjects->Update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  if (size < 2) return 0;
  const int32_t kind = data[0] % 5;
  const int32_t wrap = (data[1] & 0x7F) * 8 - 64;
  const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  // A bare-centred window of id 0 for the centring of message texts.
  ScreenObjectParams w{};
  w.words[0] = data[1] & 0x80 ? MSGWIN_BARE_CENTRED : MSGWIN_FRAMED;
  w.words[8] = 20;
  w.words[9] = 300;
  w.words[10] = 620;
  w.words[11] = 460;
  AddScreenObject(NewMessageWindow(), &w);

  ScreenObjectParams p{};
  p.words[0] = data[0] >> 3;
  p.words[2] = 20;
  p.words[3] = 300;
  p.words[8] = 0xFFFF;
  p.words[9] = kind;
  p.words[10] = wrap;
  p.words[11] = 1;
  p.words[12] = data[0] % 4;
  p.SetPointer(17, text.c_str());
  auto* layout = NewTextLayout();
  AddScreenObject(layout, &p);
  for (int32_t click = 0; click < 4096 && !layout->Advance(); ++click) {
    if (strnlen(layout->voice_name, sizeof layout->voice_name) >= sizeof layout->voice_name ||
        strnlen(layout->face_name, sizeof layout->face_name) >= sizeof layout->face_name) {
      std::abort();
    }
    Frame();
  }
  layout->GetHeight();
  layout->FlushPage();
  for (GlyphTask* g : layout->Glyphs()) g->Draw();
  layout->HideText(1);
  layout->ShowAgain();
  layout->Close();
  gScreenObjects->KillAll();
  ClearSceneTables();
  CloseWaitMarker();
  WaitKind = WAIT_IDLE;
  return 0;
}
