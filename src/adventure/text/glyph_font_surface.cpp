// GlyphFont painting into a locked adventure Surface.
#include "adventure/gfx/surface.h"
#include "adventure/text/glyph_font.h"

// Paints text into a Surface by locking it, wrapping its pixels, size and clip rectangle in a
// GlyphTarget for the raw-buffer overload, and unlocking; a null target or failed lock paints
// nothing.
void GlyphFont::DrawText(Surface* target, const char* text, int32_t x, int32_t y, uint16_t colour1,
                         uint16_t colour2, int32_t mode) {
  if (!target || !target->Lock()) return;
  GlyphTarget t{target->pixels(),  target->pitch(),  target->Width(),    target->Height(),
                target->clip_left, target->clip_top, target->clip_right, target->clip_bottom};
  DrawText(t, text, x, y, colour1, colour2, mode);
  target->Unlock();
}
