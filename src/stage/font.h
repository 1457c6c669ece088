// The battle side's 1-bit bitmap fonts: Shift-JIS text in five styles with
// a vertical colour gradient, written straight into 16-bit surfaces, and
// numbers drawn from digit strips. Also the one reader and writer of the
// battle ".fnt" format (the adventure's glyph fonts are another format).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DisplaySurface;
struct SurfaceDesc;

enum : int32_t {
  FONT_SLOT_COUNT = 16,
  FONT_HALF_GLYPHS = 160,
  FONT_FULL_GLYPHS = 9153,
  FONT_RAMP_SIZE = 32,
  DIGIT_FONT_COUNT = 9,
  // Fonts beyond these are refused: the gradient has one entry per row, and
  // bold and outline glyphs are built in 64-bit rows.
  FONT_MAX_WIDTH = 62,
  FONT_MAX_HEIGHT = 32,
  FONT_TEXT_MAX = 1024,
};

enum FontStyle : int32_t {
  FONT_STYLE_PLAIN = 0,
  FONT_STYLE_BOLD = 1,
  FONT_STYLE_SHADOW = 2,
  FONT_STYLE_BOLD_SHADOW = 3,
  FONT_STYLE_OUTLINE = 4,
};

struct FontSlot {
  uint8_t loaded;
  uint16_t width;   // full-width glyph width
  uint16_t height;  // rows
  int32_t half_glyph_bytes;
  uint16_t half_row_bytes;
  int32_t full_glyph_bytes;
  uint16_t full_row_bytes;
  std::vector<uint8_t> glyphs;  // 160 half-width, then 9153 full-width glyphs
};

struct DigitFont {
  int32_t variants;  // cells 10-19 and 20-29 hold variant digits
  int32_t strip_x, strip_y;
  int32_t cell_width, cell_height;
  int32_t advance;
  DisplaySurface** strip;  // follows the surface through a display re-creation
};

struct FontState {
  int32_t slot;
  int32_t style;
  int32_t size;  // 0 normal, 1 double
  uint16_t top, bottom, shadow;
  uint16_t ramp[FONT_RAMP_SIZE];
};

extern FontSlot FontSlots[FONT_SLOT_COUNT];
extern FontState FontCurrent;

int32_t FONT_Init();
void FONT_Reset();
// Every digit font back to unset.
void FONT_Digit_Clear();
int32_t FONT_Free(int32_t slot);
int32_t FONT_Load(int32_t slot, const char* path);
int32_t FONT_Set(int32_t slot, int32_t style, int32_t size);
int32_t FONT_Select(int32_t slot);
void FONT_Set_Color(int32_t top, int32_t bottom, int32_t shadow);

int32_t FONT_Half_Glyph(uint8_t byte);
int32_t FONT_Sjis_Glyph(uint16_t code);

// The text is Shift-JIS. Formatting follows the printf rules the game's
// texts were written for: %d %u %x %X %c %s with flags, width and
// precision; no floating point.
int32_t FONT_Printf(DisplaySurface* surface, int32_t x, int32_t y, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// Plain style into a surface the caller has locked.
void FONT_Draw_String(const SurfaceDesc* locked, int32_t x, int32_t y, const char* text);

void FONT_Digit_Set(int32_t n, DisplaySurface** strip, int32_t variants, int32_t strip_x,
                    int32_t strip_y, int32_t cell_width, int32_t cell_height, int32_t advance);
int32_t FONT_Digit_Draw(DisplaySurface* surface, int32_t x, int32_t y, int32_t digit_font,
                        int32_t value, int32_t digits, int32_t variant, int32_t zero_mode,
                        int32_t advance_mode, int32_t keyed);

// The battle ".fnt" format: "FNT", uint16 width, uint16 height, then one LZSS
// stream of the glyph data.
size_t FontGlyphDataSize(int32_t width, int32_t height);
bool FontFileWrite(const std::string& game_path, int32_t width, int32_t height,
                   const std::vector<uint8_t>& glyphs);
