/*
 * Draws the controls and labels of the scrolling options page and turns mouse positions into
 * slider values. Create reads the common parameters, takes the sprite set and only then calls the
 * derived Build, which reads the class's own words and, for buttons, option labels and item rows,
 * composes a surface once. Draw then blits that surface, or cells of the set, at the current
 * position with a strength taken from the slide or the focus flash. ConfigWidget is the base of
 * the controls that can flash and be hit, PageLabel of the passive labels, which it slides itself.
 * Page drawing goes through DrawOnPage, so nothing spills over the header.
 */
#include "screens/options/options_widgets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/info_tables.h"
#include "adventure/text/glyph_font.h"
#include "platform/raster/display.h"

namespace {

// Gives null when there is no cache. CellOf, DrawCell, DrawFill and InsideCell all pass a null
// along, so a missing set costs the picture and not the screen.
AniSet* GetConfigAni() {
  return gAniCache ? gAniCache->Get(gMainFileSystem, kConfigAni, 1) : nullptr;
}

const ImageCell* CellOf(const AniSet* set, int32_t animation, int32_t tick) {
  return set ? set->CellAt(animation, tick) : nullptr;
}

// Draws with the back buffer cut to the page, then gives the whole screen
// back.
template <typename F>
void DrawOnPage(F draw) {
  // The clip rectangle belongs to the shared back buffer, so it has to be put back after the draw.
  // A return inside the callback leaves only the callback, and the restore still runs.
  if (!gBackBuffer) return;
  gBackBuffer->SetClipRect(0, kPageTop, 640, kPageBottom);
  draw(gBackBuffer);
  gBackBuffer->SetClipRect(0, 0, 640, 480);
}

void DrawCell(const ImageCell* cell, Surface* target, int32_t x, int32_t y, int32_t mode,
              int32_t level) {
  if (cell) cell->Draw(target, x, y, mode, level);
}

// The cell with its right edge moved to left + width x value / maximum.
void DrawFill(const ImageCell* cell, Surface* target, int32_t x, int32_t y, int32_t value,
              int32_t maximum, int32_t level) {
  if (!cell || !cell->GetSurface() || maximum <= 0) return;
  Rect src = cell->Source();
  // The value is clamped first, so a setting outside 0..maximum can't read beyond the cell. A
  // 200-pixel fill at 32 of 128 keeps 200 * 32 / 128 = 50 pixels.
  src.right = src.left + (src.right - src.left) * std::clamp(value, 0, maximum) / maximum;
  if (src.right <= src.left) return;
  cell->GetSurface()->BlitRect(target, x, y, &src, BLEND_ALPHA, level);
}

int32_t InsideCell(const ImageCell* cell, int32_t left, int32_t top, int32_t px, int32_t py) {
  if (!cell) return 0;
  // Right and bottom edges are exclusive, so cells that touch never both claim a pixel.
  return px >= left && px < left + cell->Width() && py >= top && py < top + cell->Height() ? 1 : 0;
}

// The value a click at `offset` pixels into a fill of width w gives, to
// the nearest step; a fill without width (a damaged set) keeps the value.
int32_t ValueFromClick(int32_t offset, int32_t w, int32_t maximum, int32_t current) {
  if (w <= 0 || maximum <= 0) return current;
  // Half a step in pixels is added before the division, which rounds down. With w = 200 and
  // maximum = 10 a step is 20 pixels and the half step 10: offset 9 gives 10 * 19 / 200 = 0,
  // offset 10 gives 1. The product is 64 bits wide, and the clamp catches clicks outside the fill.
  const int64_t v = static_cast<int64_t>(maximum) * (w / (2 * maximum) + offset) / w;
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, maximum));
}

void DrawFontText(int32_t font, Surface* target, const char* text, int32_t x, int32_t y,
                  uint16_t colour, uint16_t shade, int32_t mode) {
  if (GlyphFont* f = GlyphFontByNumber(font)) f->DrawText(target, text, x, y, colour, shade, mode);
}

}  // namespace

uint16_t ItemKindColour(int32_t kind) {
  static const uint8_t kColours[5][3] = {
      {240, 128, 64}, {240, 64, 192}, {64, 240, 64}, {0, 240, 240}, {192, 192, 192}};
  // The kind can come from an item record, so it is held to the table's five rows.
  const uint8_t* c = kColours[std::clamp(kind, 0, 4)];
  return PackScreenColor(c[0], c[1], c[2]);
}

uint16_t ChoiceTextShade() {
  const PixelFormatInfo& f = ScreenPixelFormat;
  uint32_t packed = 0;
  // 256 is one more than an 8-bit channel holds, so each bit lands just above its own field. With
  // 5-6-5 pixels the lowest channel gives 0x0020, the middle one 0x0800, and the top one's bit is
  // cut off by the cast: 0x0820, almost black.
  for (int c = 0; c < 3; ++c) packed += (256u >> f.loss[c]) << f.shift[c];
  return static_cast<uint16_t>(packed);
}

// --- ConfigWidget ---

ConfigWidget::~ConfigWidget() = default;

void ConfigWidget::Create(const ScreenObjectParams* params) {
  ScreenObjectParams none{};
  const ScreenObjectParams& p = params ? *params : none;
  const MenuWidgetParams m = MenuWidgetParams::Read(p);
  index = m.id;
  x = origin_x = m.start_x;
  y = origin_y = m.start_y;
  home_x = target_x = m.target_x;
  home_y = target_y = m.target_y;
  exit_x = m.exit_x;
  exit_y = m.exit_y;
  // The total is the sum of the steps 8 + 7 + ... + 1 = 36. Change one and the other has to
  // follow.
  total = 36;
  counter = 0;
  step = 8;
  state = STATE_SLIDE_IN;
  flash_on = 0;
  ani = GetConfigAni();
  // Build comes last because derived versions already draw with the cells of ani.
  Build(p);
}

void ConfigWidget::Destroy() {
  ReleaseAniSet();
}

void ConfigWidget::SetY(int32_t ny) {
  y = origin_y = target_y = exit_y = ny;
}

const ImageCell* ConfigWidget::Cell(int32_t a, int32_t t) const {
  return CellOf(ani, a, t);
}

int32_t ConfigWidget::FadeLevel() const {
  return flash_on ? PulseLevel() : SlideLevel();
}

int32_t ConfigWidget::PulseLevel() const {
  // The glow starts at 512 and falls as flash_progress grows: at 18 of 36 it is 512 - 64 = 448. A
  // zero total gives the full 512 in place of a division by zero.
  return total ? 512 - flash_progress * 128 / total : 512;
}

// --- ChoiceButton ---

ChoiceButton::~ChoiceButton() {
  FreeSurfaces();
}

// Runs from both Destroy and the destructor; nulling the pointers makes the second run harmless.
void ChoiceButton::FreeSurfaces() {
  delete plate;
  delete bar;
  delete text;
  plate = bar = text = nullptr;
}

void ChoiceButton::Destroy() {
  FreeSurfaces();
  ConfigWidget::Destroy();
}

void ChoiceButton::Build(const ScreenObjectParams& p) {
  selected = p.Word(CHOICE_BUTTON_PARAM_SELECTED);
  width = std::max(p.Word(CHOICE_BUTTON_PARAM_WIDTH), 1);
  const int32_t bar_width = std::max(p.Word(CHOICE_BUTTON_PARAM_BAR_WIDTH) - 12, 1);
  plate = new Surface(width, 29, 1);
  DrawCell(Cell(3, 0), plate, 0, 0, BLEND_COPY, 256);
  DrawCell(Cell(3, 2), plate, width - 3, 0, BLEND_COPY, 256);
  // The middle tiles advance by 16 from the left cap, and one more is set back from the right end,
  // overlapping its neighbour, so widths that are no multiple of 16 leave no gap. At width 100
  // they stand at 11, 27, 43, 59 and 75, then 81, with the right cap at 97.
  for (int32_t px = 11; px < width - 19; px += 16)
    DrawCell(Cell(3, 1), plate, px, 0, BLEND_COPY, 256);
  DrawCell(Cell(3, 1), plate, width - 19, 0, BLEND_COPY, 256);

  bar = new Surface(bar_width, 3, 1);
  const int32_t b = p.Word(CHOICE_BUTTON_PARAM_BAR_WIDTH);
  // Tiled like the plate, with the last piece placed from the end: a parameter of 100 gives 0, 16,
  // 32, 48, 64 and then 69.
  for (int32_t px = 0; px < b - 31; px += 16) DrawCell(Cell(3, 3), bar, px, 0, BLEND_COPY, 256);
  DrawCell(Cell(3, 3), bar, b - 31, 0, BLEND_COPY, 256);

  text = new Surface(width, 29, 1);
  SetText(p.Text(CHOICE_BUTTON_PARAM_TEXT));
}

void ChoiceButton::SetText(const char* s) {
  if (!text) return;
  // Clearing comes before the null test, so a null string blanks the button instead of leaving the
  // old text.
  text->Clear();
  if (!s) return;
  const int32_t length = static_cast<int32_t>(std::strlen(s));
  // Centres by bytes at 9 pixels each, so a double-byte character counts as 18. Eight bytes on a
  // 100-pixel button start at (100 - 72) / 2 = 14.
  DrawFontText(1, text, s, (width - 9 * length) / 2, 0, PackScreenColor(255, 255, 255),
               ChoiceTextShade(), 2);
}

void ChoiceButton::Draw() {
  // The slide levels below divide by total.
  if (total == 0) return;
  DrawOnPage([&](Surface* back) {
    if (!flash_on) {
      const int32_t level = SlideLevel();
      if (plate) plate->Blit(back, x, y, BLEND_ADD, level);
      if (bar) bar->Blit(back, x + 12, y, BLEND_ALPHA, level);
      // The text fades in to full strength when selected and to half otherwise: at counter 18 of
      // 36 that is 128 or 64.
      if (text) text->Blit(back, x, y + 10, BLEND_ALPHA, counter * (selected ? 256 : 128) / total);
      return;
    }
    if (plate) plate->Blit(back, x, y, BLEND_ADD, PulseLevel());
    if (bar) bar->Blit(back, x + 12, y, BLEND_COPY, 256);
    // An unselected button's text stays at half strength under the focus.
    if (text)
      text->Blit(back, x, y + 10, selected ? BLEND_COPY : BLEND_ALPHA, selected ? 256 : 128);
  });
}

int32_t ChoiceButton::HitTestCell(int32_t px, int32_t py) {
  // The top seven rows, where the bar is drawn, don't react to the mouse.
  return px >= x && px < x + width && py >= y + 7 && py < y + 29 ? 1 : 0;
}

// --- VolumeSlider ---

void VolumeSlider::Build(const ScreenObjectParams& p) {
  value = p.Word(VOLUME_SLIDER_PARAM_VALUE);
  maximum = p.Word(VOLUME_SLIDER_PARAM_MAXIMUM);
}

void VolumeSlider::Draw() {
  if (total == 0) return;
  DrawOnPage([&](Surface* back) {
    DrawCell(Cell(1, 1), back, x, y, BLEND_ADD, FadeLevel());
    // The fill lies 3 pixels inside the frame and reaches 192 of 256 once counter equals total.
    DrawFill(Cell(1, 2), back, x + 3, y + 3, value, maximum, counter * 192 / total);
  });
}

int32_t VolumeSlider::HitTestCell(int32_t px, int32_t py) {
  return InsideCell(Cell(1, 1), x, y, px, py);
}

void VolumeSlider::SetFromMouse(int32_t mx) {
  const ImageCell* fill = Cell(1, 2);
  // Takes off the same 3-pixel inset that Draw adds, so the fill ends near the pointer. Without
  // the fill cell the width is 0 and the value stays.
  value = ValueFromClick(mx - x - 3, fill ? fill->Width() : 0, maximum, value);
}

// --- ColourSlider ---

void ColourSlider::Build(const ScreenObjectParams& p) {
  // The channel picks the cells, frames 1..3 and fills 4..6 of animation 4, so it must stay within
  // 0..2.
  channel = std::clamp(p.Word(COLOUR_SLIDER_PARAM_CHANNEL), 0, 2);
  value = p.Word(COLOUR_SLIDER_PARAM_VALUE);
  maximum = 240;
}

void ColourSlider::Draw() {
  if (total == 0) return;
  // The three channels share one x and sit 152 pixels apart: channel 1 has its frame at x + 152 +
  // 142 = x + 294. HitTestCell repeats this sum and must change with it.
  const int32_t dx = 152 * channel;
  DrawOnPage([&](Surface* back) {
    DrawCell(Cell(4, channel + 1), back, x + dx + 142, y + 20, BLEND_ADD, FadeLevel());
    DrawFill(Cell(4, channel + 4), back, x + dx + 145, y + 23, value, maximum,
             counter * 192 / total);
  });
}

int32_t ColourSlider::HitTestCell(int32_t px, int32_t py) {
  return InsideCell(Cell(4, channel + 1), x + 152 * channel + 142, y + 20, px, py);
}

void ColourSlider::SetFromMouse(int32_t mx) {
  const ImageCell* fill = Cell(4, channel + 4);
  value = ValueFromClick(mx - x - 152 * channel - 142, fill ? fill->Width() : 0, maximum, value);
}

// --- ItemToggle ---

void ItemToggle::Build(const ScreenObjectParams& p) {
  on = p.Word(ITEM_TOGGLE_PARAM_ON);
}

void ItemToggle::Draw() {
  if (total == 0) return;
  DrawOnPage([&](Surface* back) {
    if (!flash_on) {
      DrawCell(Cell(7, 0), back, x, y, BLEND_ALPHA, SlideLevel());
      DrawCell(Cell(7, 1), back, x + 5, y + 5, BLEND_ALPHA, counter * (on ? 256 : 128) / total);
      return;
    }
    // Under the focus the box goes from 256 towards 128 as flash_progress grows, 192 at 18 of 36,
    // while the mark keeps showing on or off by its own strength.
    DrawCell(Cell(7, 0), back, x, y, BLEND_FADE_WHITE, 256 - flash_progress * 128 / total);
    if (on) {
      DrawCell(Cell(7, 1), back, x + 5, y + 5, BLEND_COPY, 256);
    } else {
      DrawCell(Cell(7, 1), back, x + 5, y + 5, BLEND_ALPHA, counter * 128 / total);
    }
  });
}

int32_t ItemToggle::HitTestCell(int32_t px, int32_t py) {
  return InsideCell(Cell(7, 0), x, y, px, py);
}

// --- PageLabel ---

void PageLabel::Create(const ScreenObjectParams* params) {
  ScreenObjectParams none{};
  const ScreenObjectParams& p = params ? *params : none;
  const MenuWidgetParams m = MenuWidgetParams::Read(p);
  index = m.id;
  x = start_x = m.start_x;
  y = start_y = m.start_y;
  home_x = m.target_x;
  home_y = m.target_y;
  exit_x = m.exit_x;
  exit_y = m.exit_y;
  total = 36;
  counter = 0;
  step = 8;
  state = 0;
  ani = GetConfigAni();
  Build(p);
}

void PageLabel::Destroy() {
  ReleaseAniSet();
}

// State 0 slides in, 1 rests and 2 slides out. The steps shrink by one each call, so the label
// slows down, and their sum equals total, so the last step lands exactly on the goal. On the way
// out x and y are still written after Kill, so Kill must not free the object at once.
void PageLabel::Update() {
  if (state == 0) {
    counter += step;
    step -= 1;
    if (step <= 0) state = 1;
    x = start_x + (home_x - start_x) * counter / total;
    y = start_y + (home_y - start_y) * counter / total;
  } else if (state == 2) {
    counter -= step;
    step -= 1;
    if (step <= 0) Kill();
    x = start_x + (home_x - start_x) * (total - counter) / total;
    y = start_y + (home_y - start_y) * (total - counter) / total;
  }
}

// Leaves from the current position, so closing during the slide in makes no jump. The total is
// again the sum of the steps, 12 + 11 + ... + 1 = 78, and counter runs down from it to 0.
void PageLabel::Close() {
  start_x = x;
  start_y = y;
  home_x = exit_x;
  home_y = exit_y;
  total = counter = 78;
  step = 12;
  state = 2;
}

void PageLabel::SetY(int32_t ny) {
  // With start, home and exit equal, the interpolation in Update yields ny at every counter value,
  // so scrolling during a slide isn't undone by the next update.
  y = start_y = home_y = exit_y = ny;
}

const ImageCell* PageLabel::Cell(int32_t a, int32_t t) const {
  return CellOf(ani, a, t);
}

// --- PanelLabel ---

void PanelLabel::Build(const ScreenObjectParams& p) {
  title_frame = p.Word(PANEL_LABEL_PARAM_TITLE_FRAME);
}

void PanelLabel::Draw() {
  const int32_t level = FadeLevel();
  DrawOnPage([&](Surface* back) {
    DrawCell(Cell(0, 0), back, x, y, BLEND_ALPHA, level);
    DrawCell(Cell(0, title_frame), back, x + 8, y + 25, BLEND_ALPHA, level);
  });
}

// --- OptionLabel ---

OptionLabel::~OptionLabel() {
  delete surface;
  surface = nullptr;
}

void OptionLabel::Destroy() {
  delete surface;
  surface = nullptr;
  PageLabel::Destroy();
}

void OptionLabel::Build(const ScreenObjectParams& p) {
  kind = std::clamp(p.Word(OPTION_LABEL_PARAM_KIND), 0, 2);
  const uint16_t colour = PackScreenColor(157, 216, 192);
  const uint16_t edge = PackScreenColor(56, 179, 133);
  const char* name = p.Text(OPTION_LABEL_PARAM_TEXT);
  if (kind == KIND_WIDE) {
    const ImageCell* left = Cell(2, 0);
    const int32_t w = std::max(p.Word(OPTION_LABEL_PARAM_WIDTH), 1);
    // The sizes are kept at 1 or more, so a missing cell still gives a valid surface.
    surface = new Surface(w, left ? std::max(left->Height(), 1) : 1, 1);
    DrawCell(left, surface, 0, 0, BLEND_COPY, 256);
    // Same tiling as the button plate, after a 66-pixel left part: at w = 120 the tiles stand at
    // 66, 82 and 98, then 101.
    for (int32_t px = 66; px < w - 19; px += 16)
      DrawCell(Cell(2, 1), surface, px, 0, BLEND_COPY, 256);
    DrawCell(Cell(2, 1), surface, w - 19, 0, BLEND_COPY, 256);
    if (name) DrawFontText(1, surface, name, 19, 5, colour, edge, 8);
  } else if (kind == KIND_PLATE) {
    const ImageCell* plate = Cell(1, 0);
    surface = new Surface(plate ? std::max(plate->Width(), 1) : 1,
                          plate ? std::max(plate->Height(), 1) : 1, 1);
    DrawCell(plate, surface, 0, 0, BLEND_COPY, 256);
    if (name) DrawFontText(1, surface, name, 14, 6, colour, edge, 8);
  } else {
    const ImageCell* frame = Cell(4, 0);
    surface = new Surface(frame ? std::max(frame->Width(), 1) : 1,
                          frame ? std::max(frame->Height(), 1) : 1, 1);
    swatch_frame = p.Word(OPTION_LABEL_PARAM_SWATCH_FRAME);
    SetSwatch(static_cast<uint16_t>(p.Word(OPTION_LABEL_PARAM_COLOUR)));
  }
  // Only the swatch is drawn again later.
  if (kind != KIND_SWATCH) ReleaseAniSet();
}

void OptionLabel::SetSwatch(uint16_t colour) {
  // The other kinds have given up their cells by now and could not be redrawn.
  if (!surface || kind != KIND_SWATCH) return;
  surface->Clear();
  DrawCell(Cell(4, 0), surface, 0, 0, BLEND_COPY, 256);
  // For BLEND_TINT the level argument carries the packed 16-bit colour, not a strength.
  DrawCell(Cell(4, swatch_frame), surface, 37, 24, BLEND_TINT, colour);
}

void OptionLabel::Draw() {
  if (!surface) return;
  const int32_t level = FadeLevel();
  DrawOnPage([&](Surface* back) { surface->Blit(back, x, y, BLEND_ALPHA, level); });
}

// --- ItemEntry ---

ItemEntry::~ItemEntry() {
  delete surface;
  surface = nullptr;
}

void ItemEntry::Destroy() {
  delete surface;
  surface = nullptr;
  PageLabel::Destroy();
}

void ItemEntry::Build(const ScreenObjectParams& p) {
  // Item rows are labels numbered from 40, so index 43 shows item 3. The surface is made before
  // the range check, so an index without a record gives an empty row.
  item = index - 40;
  surface = new Surface(600, 24, 1);
  if (item < 0 || item >= ITEM_INFO_COUNT) return;
  const ItemInfo& info = gItemInfo[item];
  // The record's texts are fixed arrays from a file: cut them to their size.
  char name[sizeof info.name + 1] = {}, text[sizeof info.description + 1] = {};
  char hint[sizeof info.hint + 1] = {};
  std::memcpy(name, info.name, sizeof info.name);
  std::memcpy(text, info.description, sizeof info.description);
  std::memcpy(hint, info.hint, sizeof info.hint);
  const uint16_t kind_colour = ItemKindColour(info.kind);
  const uint16_t edge = PackScreenColor(8, 8, 8);
  // "？？？？？？？？"
  static const char kUnknown[] = "\x81H\x81H\x81H\x81H\x81H\x81H\x81H\x81H";
  // Obtained wins over a known hint. The kind's colour is used in all three cases, so an unknown
  // item still shows its kind.
  if (p.Word(ITEM_ENTRY_PARAM_OBTAINED)) {
    DrawFontText(1, surface, name, 8, 0, kind_colour, edge, 8);
    DrawFontText(0, surface, text, 160, 2, PackScreenColor(255, 255, 0), edge, 8);
  } else if (p.Word(ITEM_ENTRY_PARAM_HINT_KNOWN)) {
    // The prefix takes 8 bytes, so the 16 spare ones hold it and the longest hint uncut.
    char line[sizeof hint + 16];
    std::snprintf(line, sizeof line, "\x83q\x83\x93\x83g\x81\x84%s", hint);  // "ヒント＞%s"
    DrawFontText(1, surface, kUnknown, 8, 0, kind_colour, edge, 8);
    DrawFontText(0, surface, line, 160, 2, PackScreenColor(192, 192, 192), edge, 8);
  } else {
    DrawFontText(1, surface, kUnknown, 8, 0, kind_colour, edge, 8);
    // "未取得"
    DrawFontText(0, surface, "\x96\xa2\x8e\xe6\x93\xbe", 360, 2, PackScreenColor(255, 128, 128),
                 edge, 8);
  }
}

void ItemEntry::Draw() {
  const int32_t level = FadeLevel();
  DrawOnPage([&](Surface* back) {
    if (surface) surface->Blit(back, x, y, BLEND_ALPHA, level);
    // The line under the row is drawn from its cell each time, so this label keeps its sprite set
    // until Destroy.
    DrawCell(Cell(6, 0), back, x, y + 20, BLEND_ADD, level);
  });
}
