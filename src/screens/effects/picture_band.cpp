/*
 * Scrolls a bitmap behind a fixed window and traces a line along two of the window's edges. Create
 * turns the type into one row of a table that gives the window's place, its source rectangle, the
 * scroll direction, the edge lines and the way of cutting. Update runs the fade and show timers
 * and shifts the source rectangle; Draw cuts the bitmap by that rectangle and leaves the window
 * where it is. The bitmap comes from the picture cache in Create and goes back in Destroy.
 */
#include "screens/effects/picture_band.h"

#include "adventure/base/file_systems.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/text/line_trace.h"

PictureBand* NewPictureBand() {
  return new PictureBand();
}

void PictureBand::Create(const ScreenObjectParams* params) {
  layer = 9;
  type = params ? params->Word(PICTURE_BAND_PARAM_TYPE) : 0;
  const int32_t a = params ? params->Word(PICTURE_BAND_PARAM_PLACE) : 0;
  const int32_t b = params ? params->Word(PICTURE_BAND_PARAM_BAND_A) : 0;
  const int32_t c = params ? params->Word(PICTURE_BAND_PARAM_BAND_B) : 0;
  const char* name = params ? params->Text(PICTURE_BAND_PARAM_PICTURE) : nullptr;
  surface = gPictureCache && name ? gPictureCache->Get(gMainFileSystem, name, 0) : nullptr;
  mode = BLEND_ALPHA;
  level = 0;
  state = STATE_FADING_IN;
  if (type < 0 || type >= kTypes) {
    // No window of that shape: the band ends at once.
    Kill();
    return;
  }
  const int32_t W = surface ? surface->Width() : 0;
  const int32_t H = surface ? surface->Height() : 0;
  struct Row {
    int32_t x, y;
    Rect source;
    int32_t vx, vy;
    int32_t poly1[4], poly2[4];
    int32_t drawing;
  };
  // Built on each call because the numbers depend on the place and the picture size. In rows 0 to
  // 7, 144 is the distance scrolled in the band's life, held back so that the source stays inside
  // the picture: with W = 784, row 0 starts at columns 0 to 640 and ends at 144 to 784. Rows 4 to
  // 7 hold back a further 240, the sideways shift of a slanted edge over 480 rows.
  const Row rows[kTypes] = {
      {a,
       0,
       {0, 0, W - 144, 480},
       1,
       0,
       {a, 0, a, 480},
       {a + W - 144, 480, a + W - 144, 0},
       DRAW_PLAIN},
      {a,
       0,
       {144, 0, W, 480},
       -1,
       0,
       {a, 480, a, 0},
       {a + W - 144, 0, a + W - 144, 480},
       DRAW_PLAIN},
      {0,
       a,
       {0, 0, 640, H - 144},
       0,
       1,
       {0, a, 640, a},
       {640, a + H - 144, 0, a + H - 144},
       DRAW_PLAIN},
      {0,
       a,
       {0, 144, 640, H},
       0,
       -1,
       {640, a, 0, a},
       {0, a + H - 144, 640, a + H - 144},
       DRAW_PLAIN},
      {a,
       0,
       {0, 0, W - 384, 480},
       1,
       0,
       {a, 0, a + 240, 480},
       {a + W - 144, 480, a + W - 384, 0},
       DRAW_SLANT_RIGHT},
      {a,
       0,
       {144, 0, W - 240, 480},
       -1,
       0,
       {a, 0, a + 240, 480},
       {a + W - 144, 480, a + W - 384, 0},
       DRAW_SLANT_RIGHT},
      {a,
       0,
       {240, 0, W - 144, 480},
       1,
       0,
       {a - 240, 480, a, 0},
       {a + W - 384, 0, a + W - 624, 480},
       DRAW_SLANT_LEFT},
      {a,
       0,
       {384, 0, W, 480},
       -1,
       0,
       {a - 240, 480, a, 0},
       {a + W - 384, 0, a + W - 624, 480},
       DRAW_SLANT_LEFT},
      {0,
       a,
       {0, 0, 640, H - 464},
       0,
       1,
       {0, a, 640, a + 320},
       {640, a + H - 144, 0, a + H - 464},
       DRAW_SLANT_DOWN},
      {0,
       a,
       {0, 320, 640, H - 144},
       0,
       1,
       {0, a, 640, a - 320},
       {640, a + H - 784, 0, a + H - 464},
       DRAW_SLANT_DOWN},
      {0,
       a,
       {0, 144, 640, H - 320},
       0,
       -1,
       {0, a, 640, a + 320},
       {640, a + H - 144, 0, a + H - 464},
       DRAW_SLANT_UP},
      {0,
       a,
       {0, b, 640, b + c},
       0,
       -1,
       {320, a, 0, a},
       {0, a + c, 640, a + c - 320},
       DRAW_SLANT_UP},
  };
  const Row& row = rows[type];
  x = row.x;
  y = row.y;
  source = row.source;
  vx = row.vx;
  vy = row.vy;
  drawing = row.drawing;
  const int32_t* polys[2] = {row.poly1, row.poly2};
  for (int32_t i = 0; i < 2; ++i) {
    // The pair -1, -1 follows the line's two end points. The array lives for one pass of the loop
    // only.
    const int32_t points[] = {polys[i][0], polys[i][1], polys[i][2], polys[i][3], -1, -1};
    ScreenObjectParams p{};
    p.words[LINE_TRACE_PARAM_STEPS] = 12;
    p.words[LINE_TRACE_PARAM_TAIL] = 12;
    p.words[LINE_TRACE_PARAM_RED] = p.words[LINE_TRACE_PARAM_GREEN] =
        p.words[LINE_TRACE_PARAM_BLUE] = 128;
    p.SetPointer(LINE_TRACE_PARAM_POINTS, points);
    traces[i] = static_cast<LineTrace*>(AddScreenObject(NewLineTrace(), &p));
  }
}

void PictureBand::Destroy() {
  if (gPictureCache && surface) gPictureCache->Release(surface);
  surface = nullptr;
}

void PictureBand::Update() {
  if (state == STATE_FADING_IN) {
    // Sixteen updates take the level from 0 to 256; a plain copy then replaces the blend.
    level += 16;
    if (level >= 256) {
      level = 256;
      state = STATE_SHOWN;
      mode = BLEND_COPY;
      counter = 0;
    }
  } else if (state == STATE_SHOWN) {
    if (++counter >= 96) {
      state = STATE_FADING_OUT;
      // The lines are closed as the fade-out begins, and their pointers dropped so that later
      // updates cannot reach them.
      for (LineTrace*& t : traces) {
        if (t) t->Close();
        t = nullptr;
      }
      mode = BLEND_FADE_BLACK;
    }
  } else {
    // 256 / 8 gives 32 updates of fade-out.
    level -= 8;
    if (level <= 0) Kill();
  }
  // Runs in all three states, so the picture keeps scrolling through both fades.
  RectOffset(&source, vx, vy);
}

void PictureBand::Draw() {
  // Without a picture the timers and the traced lines still run; only the bitmap is left out.
  if (!surface || !gBackBuffer) return;
  const Rect& s = source;
  switch (drawing) {
    case DRAW_PLAIN:
      surface->BlitRect(gBackBuffer, x, y, &s, mode, level);
      break;
    case DRAW_SLANT_RIGHT:
    case DRAW_SLANT_LEFT: {
      const int32_t sign = drawing == DRAW_SLANT_RIGHT ? 1 : -1;
      // Source and target shift by the same d, so the window slants but the picture is not
      // sheared. At i = 100 a right slant has d = 50: the two rows are read 50 pixels further
      // right and drawn 50 further right.
      for (int32_t i = 0; i < 480; i += 2) {
        const int32_t d = sign * (i / 2);
        const Rect strip = {s.left + d, s.top + i, s.right + d, s.top + i + 2};
        surface->BlitRect(gBackBuffer, x + d, y + i, &strip, mode, level);
      }
      break;
    }
    default: {
      const int32_t sign = drawing == DRAW_SLANT_DOWN ? 1 : -1;
      // The same cut turned on its side: columns two pixels wide, moved one pixel up or down from
      // one to the next.
      for (int32_t j = 0; j < 640; j += 2) {
        const int32_t d = sign * (j / 2);
        const Rect column = {s.left + j, s.top + d, s.left + j + 2, s.bottom + d};
        surface->BlitRect(gBackBuffer, x + j, y + d, &column, mode, level);
      }
      break;
    }
  }
}
