/*
 * Draws a jagged line afresh each frame from three values that Update changes in turn: first the
 * reveal edge moves right, then the amplitude falls, then the level. Draw chains short segments
 * through Stamp, each starting where the last one ended. The spike heights are random on every
 * call to Draw, so the shape flickers and is stored nowhere.
 */
#include "screens/effects/heartbeat_line.h"

#include <cstdlib>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/surface.h"
#include "platform/shell/random.h"

HeartbeatLine* NewHeartbeatLine() {
  return new HeartbeatLine();
}

void HeartbeatLine::Create(const ScreenObjectParams*) {
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "CardiacBeat.ani", 0) : nullptr;
  reveal_x = 0;
  amplitude = 160;
  level = 256;
}

void HeartbeatLine::Destroy() {
  ReleaseAniSet();
}

void HeartbeatLine::Update() {
  reveal_x += 80;
  // The first four updates only move the edge. Five more bring the amplitude to 0, and four more
  // bring the level to 0. The edge keeps moving meanwhile and reaches 640 on the eighth.
  if (reveal_x <= 320) return;
  if (amplitude > 0) {
    amplitude -= 32;
  } else {
    level -= 64;
    if (level <= 0) Kill();
  }
}

namespace {

// Stamps the glow cell on every point of the segment but its first, walking
// the longer axis (x only when it is strictly longer), left of `reveal`.
void Stamp(const HeartbeatLine& line, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  const int32_t ax = std::abs(x1 - x0), ay = std::abs(y1 - y0);
  const int32_t sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
  const int32_t sy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
  const bool along_x = ax > ay;
  const int32_t major = along_x ? ax : ay, minor = along_x ? ay : ax;
  const int32_t threshold = (major + 1) / 2;
  int32_t x = x0, y = y0, err = 0;
  // The start point is left out because the previous segment already stamped it, and added light
  // would double there. A segment of 8 across and 3 down makes its three side steps at the second,
  // fourth and seventh points.
  for (int32_t i = 0; i < major; ++i) {
    if (along_x) {
      x += sx;
    } else {
      y += sy;
    }
    err += minor;
    if (err >= threshold) {
      if (along_x) {
        y += sy;
      } else {
        x += sx;
      }
      err -= major;
    }
    if (x < line.reveal_x) line.ani->Draw(gBackBuffer, x, y, 0, 0, BLEND_ADD, line.level);
  }
}

}  // namespace

void HeartbeatLine::Draw() {
  if (!ani) return;
  Stamp(*this, 0, 240, 200, 240);
  int32_t px = 200, py = 240;
  for (int32_t i = 0; i < 30; ++i) {
    // The spikes may reach furthest at the centre (i = 15, x = 320).
    const int32_t c = std::abs(8 * i - 120);
    // c runs from 120 down to 0 and up to 112, so the divisor stays between 9 and 121 after an
    // initial 1, which forces the first spike flat.
    const int32_t r = GameRand() % (121 - c);
    const int32_t h = r * amplitude / 256;
    const int32_t ny = i % 2 ? 240 + h : 240 - h;
    Stamp(*this, px, py, px + 8, ny);
    px += 8;
    py = ny;
  }
  Stamp(*this, 440, py, 448, 240);
  Stamp(*this, 448, 240, 640, 240);
}
