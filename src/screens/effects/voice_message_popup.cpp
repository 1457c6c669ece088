/*
 * Plays a network event as a timed sequence shared by a popup and five tile objects. The popup
 * composes one picture from animation cells and two words, and the tiles cut their hexagons from
 * it and then run their own states. The popup watches those states to start the voice, counts
 * frames to release the script through WaitKind, then closes the tiles and lines and folds its
 * band. Destroy releases the script if that has not yet happened.
 */
#include "screens/effects/voice_message_popup.h"

#include <cstring>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/line_trace.h"
#include "host/audio.h"
#include "platform/raster/display.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

namespace {

constexpr const char* kAni = "VoiceMessage.ani";

const VoiceMessageKind kKinds[VOICE_MESSAGE_KINDS] = {
    // "入室" "ログイン"
    {"\x93\xfc\x8e\xba", "\x83\x8d\x83\x4f\x83\x43\x83\x93", "v_Login.wav"},
    // "離脱" "ログアウト"
    {"\x97\xa3\x92\x45", "\x83\x8d\x83\x4f\x83\x41\x83\x45\x83\x67", "v_Logout.wav"},
    // "強制離脱" "アボート"
    {"\x8b\xad\x90\xa7\x97\xa3\x92\x45", "\x83\x41\x83\x7b\x81\x5b\x83\x67", "v_Abort.wav"},
    // "反転" "フリップ・フロップ"
    {"\x94\xbd\x93\x5d", "\x83\x74\x83\x8a\x83\x62\x83\x76\x81\x45\x83\x74\x83\x8d\x83\x62\x83\x76",
     "v_Flipfrop.wav"},
    // "吸収" "ドレイン"
    {"\x8b\x7a\x8e\xfb", "\x83\x68\x83\x8c\x83\x43\x83\x93", "v_Drain.wav"},
    // "移動" "ムーブ"
    {"\x88\xda\x93\xae", "\x83\x80\x81\x5b\x83\x75", "v_Move.wav"},
};

struct TilePlace {
  int32_t delay, x, y;
};
// Centres in the composed picture. The lower row sits 32 pixels across and 48 down from the upper
// one, so the 16-row caps of the hexagons interlock; the lowest edge is 80 + 32 = 112, the
// picture's height.
constexpr TilePlace kTiles[VOICE_MESSAGE_TILES] = {
    {0, 32, 32}, {2, 96, 32}, {0, 160, 32}, {1, 64, 80}, {1, 128, 80},
};

// The point list must end with -1, -1. The caller keeps the result to close the line later.
LineTrace* AddTrace(const int32_t* points, int32_t grey, int32_t steps) {
  ScreenObjectParams p{};
  p.words[LINE_TRACE_PARAM_STEPS] = steps;
  p.words[LINE_TRACE_PARAM_TAIL] = steps;
  p.words[LINE_TRACE_PARAM_RED] = p.words[LINE_TRACE_PARAM_GREEN] = p.words[LINE_TRACE_PARAM_BLUE] =
      grey;
  p.SetPointer(LINE_TRACE_PARAM_POINTS, points);
  return static_cast<LineTrace*>(AddScreenObject(NewLineTrace(), &p));
}

// The word centred on the composed picture by its byte length.
void DrawWord(Surface* target, GlyphFont* font, const char* text, int32_t advance, int32_t y) {
  if (!font) return;
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  // A Shift-JIS kanji takes two bytes, so bytes times the advance give the width: a two-kanji word
  // is 4 bytes, 68 pixels at an advance of 17, and starts at (192 - 68) / 2 = 62.
  font->DrawText(target, text, (VOICE_MESSAGE_WIDTH - advance * length) / 2, y, 1, 0, 0);
}

}  // namespace

const VoiceMessageKind& VoiceMessageKindAt(int32_t kind) {
  // An unknown kind gets the first entry here, whereas Create refuses it.
  return kKinds[kind >= 0 && kind < VOICE_MESSAGE_KINDS ? kind : 0];
}

VoiceMessagePopup* NewVoiceMessagePopup() {
  return new VoiceMessagePopup();
}

void VoiceMessagePopup::Create(const ScreenObjectParams* params) {
  kind = params ? params->Word(VOICE_MESSAGE_PARAM_KIND) : 0;
  if (kind < 0 || kind >= VOICE_MESSAGE_KINDS) {
    // The kind comes from the script; an unknown one shows nothing, and
    // the Destroy lets the script go on.
    Kill();
    return;
  }
  const VoiceMessageKind& k = kKinds[kind];
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, kAni, 1) : nullptr;

  // A local that is gone when Create returns, so the tiles must cut their pieces before then. The
  // words are drawn after the cells to lie on top of them.
  Surface picture(VOICE_MESSAGE_WIDTH, VOICE_MESSAGE_HEIGHT, 0);
  picture.Clear();
  if (ani) {
    for (const TilePlace& t : kTiles) ani->Draw(&picture, t.x, t.y, kind, 0, BLEND_COPY, 256);
  }
  DrawWord(&picture, gGlyphFont1632, k.large, 17, 48);
  DrawWord(&picture, gGlyphFont0612, k.small, 7, 32);

  voice = gSoundCache ? gSoundCache->Get(gMainFileSystem, k.voice) : nullptr;
  // Only the volume is set here; Update starts the sound once the tiles have met.
  if (host::Voice* v = voice ? voice->Buffer() : nullptr) {
    host::VoiceSetVolume(v, SoundVolumeLevel(gSystemData.voice_volume));
  }

  for (int32_t i = 0; i < VOICE_MESSAGE_TILES; ++i) {
    ScreenObjectParams p{};
    p.words[HEX_TILE_PARAM_DELAY] = kTiles[i].delay;
    p.words[HEX_TILE_PARAM_X] = kTiles[i].x;
    p.words[HEX_TILE_PARAM_Y] = kTiles[i].y;
    p.SetPointer(HEX_TILE_PARAM_PICTURE, &picture);
    tiles[i] = static_cast<HexMessageTile*>(AddScreenObject(new HexMessageTile(), &p));
  }
  // 12 + 11 + ... + 1 = 78, so the opening takes 12 updates, slowing towards its end.
  step = 12;
  total = 78;
  counter = 0;
  flash = 0;
  state = STATE_OPENING;
  static constexpr int32_t kUpper[] = {0, 176, 640, 176, -1, -1};
  static constexpr int32_t kLower[] = {640, 240, 0, 240, -1, -1};
  edges[0] = AddTrace(kUpper, 128, 12);
  edges[1] = AddTrace(kLower, 128, 12);
}

void VoiceMessagePopup::Destroy() {
  if (voice && gSoundCache) gSoundCache->Release(voice);
  voice = nullptr;
  ReleaseAniSet();
  // Gone before it let the script go (a scene reset, an unknown kind): the
  // script would wait for it for ever.
  if (!resumed) {
    resumed = 1;
    WaitKind = WAIT_RUN;
  }
}

void VoiceMessagePopup::Update() {
  switch (state) {
    case STATE_OPENING:
      // The band is open after 12 updates but the latest tile needs 16. Without this test the step
      // would turn negative and close the band again.
      if (step > 0) {
        counter += step;
        step -= 1;
      }
      for (const HexMessageTile* t : tiles) {
        // Relies on the order of the tile states: waiting and gliding come before the flash. The
        // voice waits for the slowest tile.
        if (t && t->state < HexMessageTile::STATE_FLASH) return;
      }
      if (voice) voice->Play();
      state = STATE_SHOWN;
      counter = 0;
      // The subtraction at the end of this same update already applies, so the band is drawn at
      // grey 160, then 80, then black.
      flash = 240;
      break;
    case STATE_SHOWN:
      ++counter;
      if (counter == kResumeFrame) {
        // Marks the release as done so that Destroy does not set WaitKind again, when the script
        // may be waiting for something else.
        resumed = 1;
        WaitKind = WAIT_RUN;
      } else if (counter >= kFoldFrame) {
        for (HexMessageTile*& t : tiles) {
          // A closed tile ends itself after 8 updates, so its pointer must not be kept.
          if (t) t->Close();
          t = nullptr;
        }
        for (LineTrace*& e : edges) {
          if (e) e->Close();
          e = nullptr;
        }
        state = STATE_FOLDING;
        step = 12;
        // The opening's steps taken back from 78 reach 0 on the 12th update, which also ends the
        // popup.
        counter = 78;
      }
      break;
    case STATE_FOLDING:
      counter -= step;
      step -= 1;
      if (step <= 0) Kill();
      break;
    default:
      break;
  }
  if (flash > 0) flash -= 80;
}

void VoiceMessagePopup::Draw() {
  if (!gBackBuffer) return;
  const int32_t f = flash > 0 ? flash : 0;
  const uint16_t grey = PackScreenColor(f, f, f);
  // While shown, counter counts frames and no longer measures the opening, so the fully open
  // values are written out.
  if (state == STATE_SHOWN) {
    gBackBuffer->FillRect(0, 176, 640, 240, grey, BLEND_ALPHA, 96);
    if (ani) {
      ani->Draw(gBackBuffer, 320, 144, kind, 1, BLEND_ADD, 128);
      ani->Draw(gBackBuffer, 320, 272, kind, 2, BLEND_ADD, 128);
    }
    return;
  }
  const int32_t d = counter, t = total;
  // Multiplied before dividing to keep the fraction. At d = 42 of 78, e is 17 and the band covers
  // rows 191 to 225 at level 51.
  const int32_t e = d * 32 / t;
  gBackBuffer->FillRect(0, 208 - e, 640, 208 + e, grey, BLEND_ALPHA, d * 96 / t);
  if (ani) {
    ani->Draw(gBackBuffer, 320, 208 - d * 64 / t, kind, 1, BLEND_ADD, d * 128 / t);
    ani->Draw(gBackBuffer, 320, 208 + d * 64 / t, kind, 2, BLEND_ADD, d * 128 / t);
  }
}

void HexMessageTile::Create(const ScreenObjectParams* params) {
  const int32_t px = params ? params->Word(HEX_TILE_PARAM_X) : 0;
  const int32_t py = params ? params->Word(HEX_TILE_PARAM_Y) : 0;
  Surface* picture = params ? params->Pointer<Surface>(HEX_TILE_PARAM_PICTURE) : nullptr;
  // Places the tile's corner as if the composed picture were centred on the screen but 32 pixels
  // higher, which puts its middle on row 208 with the band's. The tile at (32, 32) gets x = 224, y
  // = 152.
  x = (640 - VOICE_MESSAGE_WIDTH) / 2 + px - 32;
  y = (480 - VOICE_MESSAGE_HEIGHT) / 2 + py - 64;
  counter = 4 * (params ? params->Word(HEX_TILE_PARAM_DELAY) : 0);
  state = STATE_WAITING;
  // Made before the picture is checked, so a tile without one is blank but can still be drawn and
  // destroyed.
  tile = new Surface(64, 64, 1);
  work = new Surface(64, 64, 1);
  tile->Clear();
  work->Clear();
  if (!picture) return;
  // A pointed-top hexagon: the middle 32 rows whole, the caps narrowing by
  // two pixels a side per row.
  const Rect middle = {px - 32, py - 16, px + 32, py + 16};
  picture->BlitRect(tile, 0, 16, &middle, BLEND_COPY, 256);
  // Row g of the upper cap is 4g + 4 pixels wide: 4 at the tip, 64 at g = 15. The lower cap runs
  // the other way.
  for (int32_t g = 0; g < 16; ++g) {
    const Rect top = {px - 2 * g - 2, py - 32 + g, px + 2 * g + 2, py - 31 + g};
    picture->BlitRect(tile, 30 - 2 * g, g, &top, BLEND_COPY, 256);
    const Rect bottom = {px + 2 * g - 32, py + 16 + g, px + 32 - 2 * g, py + 17 + g};
    picture->BlitRect(tile, 2 * g, 48 + g, &bottom, BLEND_COPY, 256);
  }
}

void HexMessageTile::Destroy() {
  // The tile owns both surfaces; deleting null is harmless if Create never made them.
  delete tile;
  delete work;
  tile = work = nullptr;
}

void HexMessageTile::Update() {
  switch (state) {
    case STATE_WAITING: {
      // Delay indexes 0, 1 and 2 start on the 1st, 4th and 8th update.
      if (--counter > 0) return;
      // Two halves of the outline, the right one running from tip to foot and the left one back
      // up.
      const int32_t right[] = {x + 32, y, x + 63, y + 15, x + 63, y + 48, x + 32, y + 63, -1, -1};
      const int32_t left[] = {x + 31, y + 63, x, y + 48, x, y + 15, x + 31, y, -1, -1};
      traces[0] = AddTrace(right, 192, 8);
      traces[1] = AddTrace(left, 192, 8);
      state = STATE_GLIDING;
      // 8 + 7 + ... + 1 = 36, so counter equals total after 8 updates and the three copies
      // coincide.
      step = 8;
      total = 36;
      counter = 0;
      break;
    }
    case STATE_GLIDING:
      counter += step;
      step -= 1;
      if (step <= 0) {
        state = STATE_FLASH;
        level = 256;
      }
      break;
    case STATE_FLASH:
      level -= 16;
      if (level <= 0) state = STATE_REST;
      break;
    case STATE_LEAVING:
      counter -= step;
      step -= 1;
      if (step <= 0) Kill();
      break;
    default:
      break;
  }
}

void HexMessageTile::Draw() {
  if (!gBackBuffer || !tile) return;
  const int32_t d = counter, t = total;
  switch (state) {
    case STATE_GLIDING:
    case STATE_LEAVING: {
      // Three copies gliding in from above, lower left and lower right, or
      // leaving downwards, to the upper left and the upper right.
      const int32_t s = state == STATE_GLIDING ? 1 : -1;
      // Both distances are negative until d reaches t. At d = 8, a = -100 and b = -50: gliding in,
      // the copies sit 100 above, and 100 to either side and 50 below. Their levels end at 64
      // each, adding up to the 192 used afterwards.
      const int32_t a = d * 128 / t - 128, b = d * 64 / t - 64;
      const int32_t lvl = d * 64 / t;
      tile->Blit(gBackBuffer, x, y + s * a, BLEND_ADD, lvl);
      tile->Blit(gBackBuffer, x + a, y - s * b, BLEND_ADD, lvl);
      tile->Blit(gBackBuffer, x - a, y - s * b, BLEND_ADD, lvl);
      break;
    }
    case STATE_FLASH:
      // The whitening goes through the work surface, which leaves the tile itself unchanged for
      // the rest state.
      tile->Blit(work, 0, 0, BLEND_FADE_WHITE, level);
      work->Blit(gBackBuffer, x, y, BLEND_ADD, 192);
      break;
    case STATE_REST:
      tile->Blit(gBackBuffer, x, y, BLEND_ADD, 192);
      break;
    default:
      break;
  }
}

void HexMessageTile::Close() {
  state = STATE_LEAVING;
  step = 8;
  total = 36;
  // Starts from the assembled position whatever the state was, and Update counts it back to 0.
  counter = 36;
  for (LineTrace*& trace : traces) {
    if (trace) trace->Close();
    trace = nullptr;
  }
}
