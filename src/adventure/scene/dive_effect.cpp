/*
 * Steps the dive in Update and paints it in Draw, both switching on state. In DIVE_TUNNEL, Update
 * smears new streaks into a 256 x 256 texture, and DrawTunnel looks it up for each screen pixel
 * through the table built in Init. Once the gate reports GATE_OPEN, white_level climbs to 256 and
 * the state flips; DrawWhiteOut then lowers the white over the captured scene. The gate is a
 * screen object of its own, which the dive only watches, closes at the end or kills when cut
 * short.
 */
#include "adventure/scene/dive_effect.h"

#include <algorithm>
#include <cmath>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/dive_gate.h"
#include "adventure/scene/pixel_passes.h"
#include "adventure/scene/transition.h"
#include "platform/raster/display.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/random.h"
#include "platform/sound/sound_buffer.h"

namespace {

constexpr int32_t kTexture = 256;
constexpr int32_t kGateFrame = 128;
constexpr int32_t kLineCost = 64;
constexpr int32_t kWhiteStep = 16;

// t / 32 of the way to white, t from the level and a fresh random number.
int32_t WhiteShare(int32_t level) {
  // Level 16 gives 2 to 9. Level 256 gives the cap of 31 for every pixel, which leaves black just
  // short of full white.
  return std::min(GameRand() % 8 + level / 8, 31);
}

}  // namespace

void BuildTunnelTable(std::vector<TunnelEntry>* table, int32_t width, int32_t height,
                      int32_t offset, int32_t scale) {
  table->assign(static_cast<size_t>(width) * static_cast<size_t>(height), TunnelEntry{0, 0});
  const int32_t cx = width / 2, cy = height / 2;
  // For 640 x 480 with offset 32, c is 400 + 32 = 432. At scale 32 a corner gets 432 / 400 * 32 -
  // 32 = 2.56, cut to depth 2; towards the middle the depth grows ever faster and wraps at 256.
  const double c = std::sqrt(static_cast<double>(cy) * cy + static_cast<double>(cx) * cx) + offset;
  auto at = [&](int32_t x, int32_t y) -> TunnelEntry& {
    return (*table)[static_cast<size_t>(x) * height + y];
  };
  // dx and dy are at least 1 here, so d is never 0. With an odd width or height the middle column
  // or row keeps its {0, 0}.
  for (int32_t x = 0; x < cx; ++x) {
    for (int32_t y = 0; y < cy; ++y) {
      const double dx = cx - x, dy = cy - y;
      const double d = std::sqrt(dx * dx + dy * dy);
      const int32_t depth = static_cast<int32_t>(c / d * scale - scale) & 0xFF;
      // The angle whose cosine is dy / d, taken from dx and dy themselves:
      // on the diagonal it is exactly half of a right angle, where the
      // cosine of a rounded d could land it one step lower.
      const double turn = std::atan2(dx, dy) / std::acos(0.0);
      const int32_t v = static_cast<int32_t>(turn * 64 - 1) & 0x3F;
      // v lies in 0..62, so the mirrored angles stay within 0..255: 31 on the diagonal becomes 97,
      // 159 and 224 in the other quarters.
      at(x, y) = {depth, v};
      at(x, height - 1 - y) = {depth, 128 - v};
      at(width - 1 - x, height - 1 - y) = {depth, 128 + v};
      at(width - 1 - x, y) = {depth, 255 - v};
    }
  }
}

void DiveEffect::Init(const ScreenObjectParams*) {
  layer = SCREEN_LAYER_EFFECT;
  TakeEffectSlot(this);
  state = DIVE_TUNNEL;
  frames = speed = scroll = line_budget = white_level = 0;
  surface = new Surface(kTexture, kTexture, 0);
  // An empty texture becomes null, which the streaks, the lines, the blur and DrawTunnel skip, so
  // the dive still runs to its end.
  if (surface->IsEmpty()) {
    delete surface;
    surface = nullptr;
  } else {
    surface->Clear();
  }
  capture = CaptureBackBuffer();
  emblem = GetEffectPicture("Dive2.bmp", 0);
  ani = GetEffectAni("Dive3.ani", 0);
  gate_mark = GetEffectAni("Dive.ani", 1);
  BuildTunnelTable(&tunnel, TRANSITION_WIDTH, TRANSITION_HEIGHT, 32, 32);
  gate = nullptr;
  FreezeBattleScene();
  tunnel_sound = GetEffectSound("Dive01.wav");
  PlayEffectSound(tunnel_sound);
  white_sound = GetEffectSound("Dive02.wav");
}

void DiveEffect::Destroy() {
  ReleaseEffectSlot(this);
  delete surface;
  surface = nullptr;
  delete capture;
  capture = nullptr;
  ReleaseEffectPicture(&emblem);
  ReleaseEffectAni(&ani);
  ReleaseEffectAni(&gate_mark);
  ReleaseEffectSound(&tunnel_sound);
  ReleaseEffectSound(&white_sound);
}

void DiveEffect::Kill() {
  // Killed before its end (by another transition, or with the whole scene)
  // the dive takes its gate along rather than leave it open for good.
  if (gate) gate->Kill();
  gate = nullptr;
  KillTransition(this);
}

void DiveEffect::Update() {
  if (state == DIVE_WHITE_OUT) {
    white_level -= kWhiteStep;
    if (white_level > 0) return;
    white_level = 0;
    // The gate outlives the dive while it closes.
    if (gate) gate->Close();
    // Cleared before Kill, which would otherwise kill the gate before its closing has run.
    gate = nullptr;
    Kill();
    ResumeBattleScene();
    return;
  }
  // Streaks down the texture, moving across it frame by frame.
  if (ani && surface) {
    const int32_t sx = (16 * frames) % kTexture;
    for (int32_t sy = (4 * frames) % 16 - 8; sy < 264; sy += 16) {
      ani->Draw(surface, sx, sy, 0, 0, BLEND_ADD, frames / 4 + 128);
    }
  }
  const uint16_t line_colour = PackScreenColor(192, 255, 192);
  // The budget sums speeds of 0, 2, 4 and so on. It stands at 72 when the tenth update begins,
  // which draws the first line; later ones draw more.
  while (line_budget > kLineCost) {
    const int32_t row = GameRand() % kTexture;
    if (surface) surface->HLine(0, kTexture, row, line_colour, BLEND_COPY, 256);
    line_budget -= kLineCost;
  }
  // The texture is not cleared between updates, so this blur is what spreads and dims the old
  // streaks.
  BlurInPlace(surface, BLUR_DIVE);
  scroll += speed;
  line_budget += speed;
  speed += 2;
  ++frames;
  if (!gate) {
    // Any press opens the gate, even one that has just advanced text.
    const bool pressed =
        (MouseButtonState & MOUSE_LEFT_PRESSED) || gSkipActive || (GamePad.pressed & PAD_BUTTON1);
    if (frames >= kGateFrame || pressed) {
      gate = new DiveGate();
      if (!AddScreenObject(gate, nullptr)) gate = nullptr;
    }
    return;
  }
  if (gate->state != GATE_OPEN) return;
  // The level is 0 only on the first update that finds the gate open, so the sound starts once.
  if (white_level == 0) PlayEffectSound(white_sound);
  white_level += kWhiteStep;
  if (white_level >= 256) {
    white_level = 256;
    if (tunnel_sound) tunnel_sound->Stop();
    // At level 256 both drawing paths use share 31, so the tunnel gives way to the scene under
    // almost pure white.
    state = DIVE_WHITE_OUT;
  }
}

void DiveEffect::Draw() {
  if (state == DIVE_WHITE_OUT) {
    DrawWhiteOut();
    return;
  }
  DrawTunnel();
  if (emblem && gBackBuffer) emblem->Blit(gBackBuffer, 288, 208, BLEND_SUB, 256);
}

void DiveEffect::DrawTunnel() {
  LockedPixels screen(gBackBuffer);
  LockedPixels texture(surface);
  if (!screen.pixels || !texture.pixels || texture.width < kTexture || texture.height < kTexture) {
    return;
  }
  const int32_t w = std::min(screen.width, TRANSITION_WIDTH);
  const int32_t h = std::min(screen.height, TRANSITION_HEIGHT);
  const int32_t turn = frames, along = scroll / 8;
  for (int32_t x = 0; x < w; ++x) {
    const TunnelEntry* column = &tunnel[static_cast<size_t>(x) * TRANSITION_HEIGHT];
    for (int32_t y = 0; y < h; ++y) {
      const TunnelEntry& e = column[y];
      // Angle picks the row and depth the column, so frames turns the tunnel and scroll / 8 moves
      // along it. The masks reach index 255, hence the size check above.
      uint16_t texel = texture.Row((e.angle + turn) & 0xFF)[(e.depth + along) & 0xFF];
      if (white_level > 0) texel = BrightenToWhite(texel, WhiteShare(white_level));
      screen.Row(y)[x] = texel;
    }
  }
}

void DiveEffect::DrawWhiteOut() {
  LockedPixels screen(gBackBuffer);
  LockedPixels scene(capture);
  if (!screen.pixels || !scene.pixels) return;
  const int32_t w = std::min(screen.width, scene.width), h = std::min(screen.height, scene.height);
  for (int32_t y = 0; y < h; ++y) {
    const uint16_t* src = scene.Row(y);
    uint16_t* dst = screen.Row(y);
    for (int32_t x = 0; x < w; ++x) dst[x] = BrightenToWhite(src[x], WhiteShare(white_level));
  }
}
