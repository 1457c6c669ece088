/*
 * Shows a help text beside an anchor point, with a line leading to it and a green background that
 * opens behind it. The line and the text are separate screen objects, while Update and Draw handle
 * only the background. When help balloons are turned off the object still exists but stays idle,
 * so callers can close it in the same way.
 */
#include "screens/widgets/help_balloon.h"

#include <algorithm>
#include <cstring>

#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/system_data.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/text_layout.h"
#include "platform/raster/display.h"

HelpBalloon* NewHelpBalloon() {
  return new HelpBalloon();
}

void HelpBalloon::Create(const ScreenObjectParams* params) {
  if (!gSystemData.help_balloons || !params) {
    state = STATE_IDLE;
    return;
  }
  const int32_t ax = params->Word(HELP_BALLOON_PARAM_ANCHOR_X),
                ay = params->Word(HELP_BALLOON_PARAM_ANCHOR_Y);
  const char* help = params->Text(HELP_BALLOON_PARAM_TEXT);
  if (!help) help = "";
  const GlyphFont* font = GlyphFontByNumber(0);
  const int32_t half = font ? font->half_width : 6;
  // One line on a 640-pixel screen: longer texts are not measured further.
  width = static_cast<int32_t>(std::min<size_t>(std::strlen(help), 640)) * half;
  height = font ? font->height : 12;

  // The balloon extends towards the screen's centre from either half. An anchor at 100, 100 with a
  // 120-pixel text bends the line at 116, 116 and ends it at x 236; from 500, 300 it runs left
  // from 484 to 364.
  x1 = ax < 320 ? ax + 16 : ax - 16;
  x2 = ax < 320 ? ax + width + 16 : ax - width - 16;
  y1 = ay < 240 ? ay + 16 : ay - 16;
  const int32_t points[] = {ax, ay, x1, y1, x2, y1, -1, -1};
  ScreenObjectParams p{};
  p.words[LINE_TRACE_PARAM_STEPS] = 8;
  p.words[LINE_TRACE_PARAM_TAIL] = 8;
  p.words[LINE_TRACE_PARAM_RED] = 0;
  p.words[LINE_TRACE_PARAM_GREEN] = 240;
  p.words[LINE_TRACE_PARAM_BLUE] = 0;
  p.SetPointer(LINE_TRACE_PARAM_POINTS, points);
  trace = static_cast<LineTrace*>(AddScreenObject(NewLineTrace(), &p));

  TextLayoutParams t;
  t.window = -1;
  t.x = ax < 320 ? x1 : x2;
  // With a 12-pixel font the text's lower edge rests on the line: y1 116 gives y 104.
  t.y = y1 + 12 - 2 * height;
  t.colour = PackScreenColor(0, 240, 0);
  t.kind = TEXT_KIND_COMPACT;
  t.wrap_width = 640;
  t.font = 0;
  t.speed = 3;
  t.text = help;
  p = t.Block();
  text = static_cast<TextLayout*>(AddScreenObject(NewTextLayout(), &p));

  x = t.x;
  y = t.y;
  step = 8;
  total = 36;
  counter = 0;
  state = STATE_OPENING;
}

void HelpBalloon::Update() {
  if (state == STATE_OPENING) {
    counter += step;
    step -= 1;
    if (step <= 0) state = STATE_SHOWN;
  } else if (state == STATE_CLOSING) {
    // Closing takes back the opening steps in reverse order. Closed after three updates, with
    // counter 21 and step 5, it subtracts 6, 7 and 8 and ends at 0.
    step += 1;
    counter -= step;
    if (counter <= 0) Kill();
  }
}

void HelpBalloon::Draw() {
  if (state == STATE_IDLE || !gBackBuffer) return;
  // The background opens from its middle row and is empty until open passes half of height + 2. At
  // height 12, counter 21 gives rows y + 6 to y + 8, and 36 gives all 14.
  const int32_t open = counter * (height + 2) / total;
  const int32_t top = y + height + 2 - open;
  const int32_t bottom = y + open;
  if (top >= bottom) return;
  // Green starts at full brightness and darkens as the balloon opens: 210 at counter 26, 32 at 36.
  const int32_t green = std::min(255, 672 - counter * 640 / total);
  gBackBuffer->FillRect(x, top, x + width, bottom, PackScreenColor(0, green, 0), BLEND_ALPHA, 128);
}

void HelpBalloon::Close() {
  // Update never ends an idle balloon, so it has to go here.
  if (state == STATE_IDLE) {
    Kill();
    return;
  }
  if (trace) trace->Close();
  if (text) text->Close();
  trace = nullptr;
  text = nullptr;
  state = STATE_CLOSING;
}

void HelpBalloon::Kill() {
  // An early kill takes the line and text along; after Close the pointers are null and both finish
  // closing by themselves.
  if (trace) trace->Kill();
  if (text) text->Kill();
  trace = nullptr;
  text = nullptr;
  ScreenObject::Kill();
}
