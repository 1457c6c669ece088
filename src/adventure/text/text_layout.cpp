/*
 * Turns a Shift-JIS text with "@" codes into timed glyph objects, one page at a time. Create
 * copies the text and calls LayOut, which reads on from position, moves the pen x, y, places
 * glyphs and obeys codes until a page stop or the end; Advance and FlushPage call it again for the
 * next page. A glyph's delay comes from steps_, which is counted per page. glyphs_ keeps the
 * glyphs in the order they were placed, so the state of the newest one tells whether a page is
 * fully shown.
 */
#include "adventure/text/text_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/system_data.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/glyph_task.h"
#include "adventure/text/message_window.h"
#include "adventure/text/wait_marker.h"
#include "host/audio.h"
#include "host/text.h"
#include "platform/sound/sound_buffer.h"

// Shared by the layouts and not reset between texts. Its parity makes two single-byte characters
// cost one step: with the toggle at 0 the first adds 0 and the second adds 1.
int32_t gHalfWidthToggle = 0;

namespace {

// Shift-JIS pairs, compared two bytes at a time.
// "：；？！゛゜‐’”）〕］｝〉》」』】、。，．"
constexpr uint16_t kNoLineStart[] = {0x8146, 0x8147, 0x8148, 0x8149, 0x814A, 0x814B, 0x815D, 0x8166,
                                     0x8168, 0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176,
                                     0x8178, 0x817A, 0x8141, 0x8142, 0x8143, 0x8144};
// "‘“（〔［｛〈《「『【"
constexpr uint16_t kNoLineEnd[] = {0x8165, 0x8167, 0x8169, 0x816B, 0x816D, 0x816F,
                                   0x8171, 0x8173, 0x8175, 0x8177, 0x8179};
static_assert(std::size(kNoLineStart) == 22 && std::size(kNoLineEnd) == 11);

constexpr uint16_t kComma = 0x8141;     // "、"
constexpr uint16_t kStop = 0x8142;      // "。"
constexpr uint16_t kEllipsis = 0x8163;  // "…"

// The cast's face-file prefixes by speaker number. The character codes are
// game data; rows past the cast stay empty.
constexpr const char* kFacePrefixes[FACE_PREFIX_COUNT] = {
    "ST_00", "ST_01", "ST_02", "ST_03", "ST_04", "ST_05", "ST_06", "ST_07",
    "ST_08", "ST_09", "ST_10", "ST_11", "ST_12", "ST_13", "ST_14", "ST_15"};

// Digits kept of a voice code: the name with ".wav" must fit its field.
constexpr int32_t kVoiceDigits = TEXT_NAME_SIZE - 5;

bool IsLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}
bool IsFaceChar(uint8_t c) {
  return IsDigit(c) || (c >= 'A' && c <= 'Z');
}

void CopyName(char* dst, const char* src) {
  // Cuts the name to leave room for the closing zero; a null source gives an empty name.
  const size_t n = src ? strnlen(src, TEXT_NAME_SIZE - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

template <typename T>
T* Register(T* object, const ScreenObjectParams* params) {
  // Without a manager AddScreenObject has already deleted the object.
  return static_cast<T*>(AddScreenObject(object, params));
}

int32_t VoiceSwitch(int32_t speaker) {
  // The last switch serves the speakers that have none of their own, negative numbers included.
  const int32_t i =
      speaker >= 0 && speaker < SD_VOICE_SWITCHES - 1 ? speaker : SD_VOICE_SWITCHES - 1;
  return gSystemData.voice_switches[i];
}

void StopVoice() {
  if (gVoiceBuffer) gVoiceBuffer->Stop();
}

}  // namespace

// Returns 1 for a mark that may not start a line, 2 for one that may not end it, 0 for other
// characters and -1 for null. The second byte is not read when the first is zero. The bytes 0x81
// 0x41 form 0x8141, a comma, and give 1.
int32_t KinsokuClass(const char* p) {
  if (!p) return -1;
  const uint16_t pair = static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 |
                                              (p[0] ? static_cast<uint8_t>(p[1]) : 0));
  for (uint16_t c : kNoLineStart) {
    if (c == pair) return 1;
  }
  for (uint16_t c : kNoLineEnd) {
    if (c == pair) return 2;
  }
  return 0;
}

const char* FacePrefix(int32_t speaker) {
  return speaker >= 0 && speaker < FACE_PREFIX_COUNT ? kFacePrefixes[speaker] : "";
}

int32_t VoiceVolumeLevel(int32_t setting) {
  return SoundVolumeLevel(setting);
}

TextLayout* NewTextLayout() {
  return new TextLayout();
}

TextLayout::~TextLayout() {
  // AddGlyph made this layout their owner, so glyphs that live longer are detached before it goes.
  for (GlyphTask* g : glyphs_) g->SetOwner(nullptr);
}

int32_t TextLayout::RubyHeight() {
  const GlyphFont* f = GlyphFontByNumber(0);
  return f ? f->height : 0;
}

// Reads outside the text give zero, so the code parsers can look ahead without checking the
// length.
uint8_t TextLayout::At(int32_t i) const {
  return i >= 0 && static_cast<size_t>(i) < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

int32_t TextLayout::CharBytes(int32_t i) const {
  // A lead byte cut off by the end of the text stands alone.
  return host::IsSjisLeadByte(At(i)) && At(i + 1) ? 2 : 1;
}

void TextLayout::SetFont(int32_t n) {
  font = n;
  const GlyphFont* f = GlyphFontByNumber(n);
  full_width = f ? 2 * f->half_width : 0;
  line_height = f ? f->height : 0;
}

void TextLayout::Create(const ScreenObjectParams* p) {
  const TextLayoutParams t = TextLayoutParams::Read(*p);
  speaker = t.speaker;
  index = t.window;
  colour = static_cast<uint16_t>(t.colour);
  kind = t.kind;
  wrap_width = t.wrap_width;
  const int32_t f = t.font;
  SetFont(f >= 0 && f <= 3 ? f : 0);
  speed = t.speed;
  const char* src = t.text;
  // The text ends at its first zero byte, as the game's strings do.
  text.assign(src ? src : "");
  plain.clear();
  plain.reserve(text.size() + 20);
  layer = 7;
  origin_x = t.x;
  origin_y = t.y;
  // Leaves a row for ruby above the first line. With y 100 and a ruby height of 12 the origin
  // becomes 113, and CodeRuby puts its glyphs at 113 - 12 - 1 = 100.
  if (kind != TEXT_KIND_COMPACT && kind != TEXT_KIND_NOISE) origin_y += RubyHeight() + 1;
  x = origin_x;
  y = origin_y;
  position = 0;
  line = 1;
  line_first = 0;
  text_height = 0;
  fade_step = 64;
  pauses_off = 0;
  voice_name[0] = face_name[0] = pending_face[0] = pose_name[0] = '\0';
  // Has to come last: it works on the fields set above and places the first page right away.
  LayOut();
}

void TextLayout::Destroy() {
  for (GlyphTask* g : glyphs_) {
    // Detached before Kill, so a dying glyph has no owner through which ForgetGlyph could change
    // the list during this walk.
    g->SetOwner(nullptr);
    g->Kill();
  }
  glyphs_.clear();
  if (index >= 0 && index < MESSAGE_WINDOW_COUNT && gWindowTexts[index] == this) {
    gWindowTexts[index] = nullptr;
  }
}

void TextLayout::Close() {
  for (GlyphTask* g : glyphs_) g->Close();
  // Only a message text stops the voice. A name plate is a layout too, and closing it must not cut
  // off the spoken line.
  if (kind == TEXT_KIND_MESSAGE) StopVoice();
  Kill();
}

// The arguments are the new origin, not the position given to Create: the origin lies below the
// ruby row for kinds that have one, and 64 further right after a face code.
void TextLayout::SetPosition(int32_t nx, int32_t ny) {
  const int32_t dx = nx - origin_x, dy = ny - origin_y;
  for (GlyphTask* g : glyphs_) {
    g->x += dx;
    g->y += dy;
    g->marker_x += dx;
    g->marker_y += dy;
  }
  origin_x = nx;
  origin_y = ny;
}

void TextLayout::ForgetGlyph(GlyphTask* glyph) {
  auto it = std::find(glyphs_.begin(), glyphs_.end(), glyph);
  if (it == glyphs_.end()) return;
  // line_first is an index into glyphs_. When it is 10 and glyph 3 leaves, the line's first glyph
  // is now at 9.
  if (it - glyphs_.begin() < line_first) --line_first;
  glyphs_.erase(it);
}

// Six steps wait 24, 12, 6 or 3 in modes 0 to 3. Higher modes, which "@m4" to "@m9" can set, do
// not wait at all.
int32_t TextLayout::DelayFor(int32_t steps, int32_t mode) {
  switch (mode) {
    case 0:
      return steps * 4;
    case 1:
      return steps * 2;
    case 2:
      return steps;
    case 3:
      return steps / 2;
    default:
      return 0;
  }
}

void TextLayout::LayOut() {
  // Delays start from 0 on each page. The pen is not reset, so the text after a page stop goes on
  // where the last page left it.
  steps_ = 0;
  for (;;) {
    const int32_t p = position;
    const uint8_t c = At(p);
    if (c == 0) {
      // The last line has no NewLine after it, so its height is added and its centring done here.
      text_height += RubyHeight() + line_height + 3;
      CentreLine();
      return;
    }
    int32_t taken = 1;
    bool stop = false;
    if (c == '@' && IsLetter(At(p + 1))) {
      const uint8_t d = At(p + 2);
      switch (At(p + 1)) {
        case 'a':
          taken = 2;
          if (IsDigit(d)) {
            fade_step = (d - '0') * 16;
            taken = 3;
          }
          break;
        case 'f':
          taken = CodeFace(p);
          break;
        case 'm':
          taken = 2;
          if (IsDigit(d)) {
            speed = d - '0';
            // A speed set by the text also turns the punctuation pauses off, and they stay off
            // until the next Create.
            pauses_off = 1;
            taken = 3;
          }
          break;
        case 'n':
          NewLine();
          taken = 2;
          break;
        case 'p':
          // The immediate kind runs through page stops and lays the whole text out in one call.
          stop = kind != TEXT_KIND_IMMEDIATE;
          taken = 2;
          break;
        case 'r':
          taken = CodeRuby(p);
          break;
        case 's':
          taken = 2;
          if (IsDigit(d)) {
            // There are four fonts; another digit changes nothing.
            if (d <= '3') SetFont(d - '0');
            taken = 3;
          }
          break;
        case 'v':
          taken = CodeVoice(p);
          break;
        case 'w':
          taken = CodeVoiceMark(p, &stop);
          break;
        default:
          taken = 2;
          break;
      }
    } else if (c == '@') {
      // An "@" before any other byte is skipped with it, never with the end.
      taken = At(p + 1) ? 2 : 1;
    } else {
      const int32_t n = CharBytes(p);
      const GlyphTask* g = PlaceGlyph(p, n, x);
      // Without a glyph the pen still moves by the cell width, so line breaks are worked out all
      // the same.
      x += g ? g->width : (n == 2 ? full_width : full_width / 2);
      CheckLineBreak(p, p + n);
      taken = n;
    }
    MarkNewest();
    // Moved past the code before the stop is honoured; otherwise the next call would meet the same
    // stop again.
    position = p + taken;
    if (stop) return;
  }
}

GlyphTask* TextLayout::PlaceGlyph(int32_t p, int32_t bytes, int32_t gx) {
  plain.append(text, static_cast<size_t>(p), static_cast<size_t>(bytes));
  // Taken before CountStep, so a character's own cost delays the one after it. In mode 2 with
  // pauses on, a full-width letter, a comma and another letter get the delays 0, 1 and 4.
  const int32_t delay = DelayFor(steps_, speed);
  GlyphTask* g = AddGlyph(text.data() + p, bytes, gx, y, bytes == 2 ? full_width : full_width / 2,
                          line_height, delay, colour, font);
  CountStep(p, bytes);
  return g;
}

GlyphTask* TextLayout::AddGlyph(const char* bytes, int32_t count, int32_t gx, int32_t gy,
                                int32_t width, int32_t height, int32_t delay, uint16_t glyph_colour,
                                int32_t glyph_font) {
  GlyphTaskParams glyph;
  glyph.window = index;
  glyph.x = gx;
  glyph.y = gy;
  glyph.width = width;
  glyph.height = height;
  glyph.kind = kind;
  glyph.delay = delay;
  glyph.colour = glyph_colour;
  glyph.font = glyph_font;
  glyph.single_byte = count == 1 ? 1 : 0;
  glyph.line = line;
  glyph.fade_step = fade_step;
  glyph.speaker = speaker;
  glyph.character = bytes;
  glyph.pending_face = pending_face;
  glyph.pose_name = pose_name;
  ScreenObjectParams q = glyph.Block();
  auto* g = Register(new GlyphTask(), &q);
  // Without a manager there is no glyph, and glyphs_ must not hold null since its users don't test
  // for it.
  if (!g) return nullptr;
  g->SetOwner(this);
  glyphs_.push_back(g);
  return g;
}

void TextLayout::CountStep(int32_t p, int32_t bytes) {
  if (bytes == 1) {
    steps_ += gHalfWidthToggle & 1;
    // Only the parity is ever read.
    gHalfWidthToggle ^= 1;
    return;
  }
  ++steps_;
  if (!gSystemData.punctuation_pauses || pauses_off) return;
  const uint16_t pair = static_cast<uint16_t>(At(p) << 8 | At(p + 1));
  // With the step already counted, a comma costs 3 steps, a full stop 5 and an ellipsis 2.
  if (pair == kComma) {
    steps_ += 2;
  } else if (pair == kStop) {
    steps_ += 4;
  } else if (pair == kEllipsis) {
    steps_ += 1;
  }
}

void TextLayout::MarkNewest() {
  GlyphTask* g = Newest();
  if (!g) return;
  // LayOut repeats this after each character or code, so the marker position of the newest glyph
  // follows the pen, even onto a new line.
  g->marker_flag = 1;
  g->marker_x = x;
  g->marker_y = y + line_height;
}

// Needs six digits or capitals after "@f"; with fewer, the code and what was read are skipped. The
// file name uses the first, fifth and sixth: speaker 3 with "@fA12345" gives "ST_03A45.bmp".
int32_t TextLayout::CodeFace(int32_t p) {
  char c[6];
  int32_t n = 0;
  while (n < 6 && IsFaceChar(At(p + 2 + n))) {
    c[n] = static_cast<char>(At(p + 2 + n));
    ++n;
  }
  if (n < 6) return 2 + n;
  // Room is made at the first face code alone, while face_name is still empty. Origin and wrap
  // width change by the same 64, so the right edge stays put.
  if (!face_name[0]) {
    // Room for the face icon.
    x += 64;
    origin_x += 64;
    wrap_width -= 64;
  }
  std::snprintf(face_name, sizeof face_name, "%s%c%c%c.bmp", FacePrefix(speaker), c[0], c[4], c[5]);
  if (kind == TEXT_KIND_MESSAGE) {
    // AddGlyph passes both names on with the glyphs placed after this code.
    CopyName(pending_face, face_name);
    std::memcpy(pose_name, c, 6);
    pose_name[6] = '\0';
  }
  return 8;
}

int32_t TextLayout::CodeRuby(int32_t p) {
  // The next "@" that is a character of its own; -1 at the end of the text.
  auto find_mark = [this](int32_t from) {
    // Steps by whole characters, because the second byte of a Shift-JIS pair can have the value of
    // "@".
    for (int32_t k = from; At(k); k += CharBytes(k)) {
      if (At(k) == '@') return k;
    }
    return -1;
  };
  const int32_t base = p + 2;
  const int32_t mid = find_mark(base);
  const int32_t end = mid < 0 ? -1 : find_mark(mid + 1);
  // Without both marks the code is passed over and its text laid out plain.
  if (end < 0) return 2;
  // Lengths in bytes. The form is "@r", base text, "@", ruby text, "@".
  const int32_t b = mid - base, r = end - (mid + 1);
  const GlyphFont* f0 = GlyphFontByNumber(0);
  const int32_t hw0 = f0 ? f0->half_width : 0;
  const int32_t rh = RubyHeight();
  const int32_t base_width = full_width * b / 2;
  const int32_t ruby_width = r * hw0;
  // The wider of the two sets the block and the other is centred in it. A base of 4 bytes at full
  // width 24 is 48 wide; ruby of 6 bytes at half width 6 is 36 and starts 6 further right.
  const int32_t block = std::max(base_width, ruby_width);
  // A text without wrapping never breaks its lines, for ruby neither.
  if (wrap_width > 0 && x - origin_x + full_width + block >= wrap_width) NewLine();
  const int32_t block_x = x;
  x = block_x + (block - base_width) / 2;
  const int32_t d0 = DelayFor(steps_, speed);
  int32_t last = base;
  for (int32_t k = base; k < mid;) {
    const int32_t n = CharBytes(k);
    const GlyphTask* g = PlaceGlyph(k, n, x);
    x += g ? g->width : (n == 2 ? full_width : full_width / 2);
    MarkNewest();
    last = k;
    k += n;
  }
  const int32_t d1 = DelayFor(steps_, speed);
  uint16_t ruby_colour = colour, bright = 0;
  GlyphFont::MakeShades(colour, &ruby_colour, &bright);
  int32_t rx = block_x + (block - ruby_width) / 2;
  const int32_t ry = y - rh - 1;
  for (int32_t k = mid + 1, before = 0; k < end;) {
    const int32_t n = CharBytes(k);
    const int32_t w = n == 2 ? 2 * hw0 : hw0;
    // Spreads the ruby over the time its base takes to appear. For a base taking 4, ruby of two
    // full-width characters starts at d0 and d0 + 4 * 2 / 4. Empty ruby does not enter the loop,
    // so r is not 0 here.
    const int32_t delay = d0 + (d1 - d0) * before / r;
    AddGlyph(text.data() + k, n, rx, ry, w, rh, delay, ruby_colour, 0);
    rx += w;
    before += n;
    k += n;
  }
  x = block_x + block;
  // Checked with the last base character and the one after the closing mark, since the ruby
  // between them is not on the line.
  CheckLineBreak(last, end + 1);
  return end + 1 - p;
}

// Digits beyond kVoiceDigits are passed over but not kept. The name is stored even when the voice
// is not played now, so ReplayVoice can use it later.
int32_t TextLayout::CodeVoice(int32_t p) {
  int32_t n = 0;
  char digits[kVoiceDigits + 1];
  while (IsDigit(At(p + 2 + n))) {
    if (n < kVoiceDigits) digits[n] = static_cast<char>(At(p + 2 + n));
    ++n;
  }
  digits[std::min(n, kVoiceDigits)] = '\0';
  std::snprintf(voice_name, sizeof voice_name, "%s.wav", digits);
  if (VoiceSwitch(speaker) && kind != TEXT_KIND_IMMEDIATE && !gSkipActive) PlayVoice();
  return 2 + n;
}

int32_t TextLayout::CodeVoiceMark(int32_t p, bool* stop) {
  int32_t n = 0;
  int32_t mark = 0;
  while (IsDigit(At(p + 2 + n))) {
    // Far past any voice's length; keeps the number from overflowing.
    if (mark < 100000000) mark = mark * 10 + (At(p + 2 + n) - '0');
    ++n;
  }
  // Other kinds skip the code and its digits. A message stops its page here, and the wait gets the
  // number as its counter: "@w250" gives 250.
  if (kind == TEXT_KIND_MESSAGE) {
    gWaitWindow = index;
    gWaitCounter = mark;
    WaitKind = WAIT_VOICE_MARK;
    *stop = true;
  }
  return 2 + n;
}

void TextLayout::PlayVoice() {
  if (!gVoiceBuffer || !gVoiceFileSystem) return;
  if (!gVoiceBuffer->Load(gVoiceFileSystem, voice_name)) return;
  if (host::Voice* v = gVoiceBuffer->Buffer()) {
    host::VoiceSetVolume(v, VoiceVolumeLevel(gSystemData.voice_volume));
  }
  gVoiceBuffer->Play();
}

// Ignores the speaker's voice switch and skipping, unlike CodeVoice. Returns 1 when the voice was
// loaded and started, otherwise 0.
int32_t TextLayout::ReplayVoice() {
  if (!voice_name[0] || !gVoiceBuffer || !gVoiceFileSystem) return 0;
  if (!gVoiceBuffer->Load(gVoiceFileSystem, voice_name)) return 0;
  if (host::Voice* v = gVoiceBuffer->Buffer()) {
    host::VoiceSetVolume(v, VoiceVolumeLevel(gSystemData.voice_volume));
  }
  gVoiceBuffer->Play();
  return 1;
}

void TextLayout::CheckLineBreak(int32_t p, int32_t q) {
  const int32_t w = wrap_width;
  if (w <= 0) return;
  // Bytes past the end of the text read as zero: class 0.
  auto cls = [this](int32_t i) {
    const char pair[2] = {static_cast<char>(At(i)), static_cast<char>(At(i + 1))};
    return KinsokuClass(pair);
  };
  const int32_t d = x - origin_x, f = full_width;
  // p is the character just placed and q the next. At full width 24 and wrap width 240, d = 216
  // breaks in any case. d = 192 breaks unless p may not end a line or q may not start one. d = 168
  // breaks early if q is ordinary and two marks that may not start a line follow it; otherwise the
  // second mark would be forced onto the next line alone.
  if (d + f >= w || (d + 2 * f >= w && cls(p) != 2 && cls(q) != 1) ||
      (d + 3 * f >= w && cls(q) == 0 && cls(q + 2) == 1 && cls(q + 4) == 1)) {
    NewLine();
  }
}

void TextLayout::NewLine() {
  const int32_t r = RubyHeight();
  x = origin_x;
  // With a ruby height of 12 and a line height of 24 the next line is 39 lower, or 27 for the
  // kinds without a ruby row.
  y += (kind == TEXT_KIND_COMPACT || kind == TEXT_KIND_NOISE) ? line_height + 3
                                                              : r + line_height + 3;
  text_height += r + line_height + 3;
  ++line;
  CentreLine();
}

void TextLayout::CentreLine() {
  const int32_t first = line_first;
  const int32_t count = static_cast<int32_t>(glyphs_.size());
  // Moved on before the early returns, so the next line starts at the right glyph even when this
  // one is not centred.
  line_first = count;
  if (kind != TEXT_KIND_MESSAGE || index < 0 || index >= MESSAGE_WINDOW_COUNT) return;
  const MessageWindow* w = gMessageWindows[index];
  if (!w || w->kind != MSGWIN_BARE_CENTRED || first >= count) return;
  const int32_t last_x = glyphs_.back()->x, first_x = glyphs_[first]->x;
  // Five glyphs at x 100 to 196 with full width 24 and wrap width 400 give (100 - 196 + 400) / 2 -
  // 12 = 140, which is half of the 280 left over.
  const int32_t dx = (first_x - last_x + wrap_width) / 2 - full_width / 2;
  for (int32_t i = first; i < count; ++i) glyphs_[i]->x += dx;
}

void TextLayout::ShowAll() {
  for (size_t i = glyphs_.size(); i-- > 0;) {
    // The index is checked again because the list may have become shorter during the walk.
    if (i < glyphs_.size()) glyphs_[i]->ShowNow();
  }
}

// The first call during typing shows the page in full, the next one lays out the following page,
// and 1 comes back once the text is used up. A layout without glyphs counts as shown.
int32_t TextLayout::Advance() {
  const GlyphTask* g = Newest();
  if (!g || g->state == GLYPH_SHOWN) {
    if (At(position)) {
      LayOut();
      return 0;
    }
    CloseWaitMarker();
    return 1;
  }
  ShowAll();
  return 0;
}

// Does in one call what takes Advance two: it completes the page and lays out the next.
void TextLayout::FlushPage() {
  const GlyphTask* g = Newest();
  if (g && g->state != GLYPH_SHOWN) ShowAll();
  // At the end there is no next page: laying out again would count the
  // last line a second time.
  if (At(position)) LayOut();
}

void TextLayout::ShowAgain() {
  for (GlyphTask* g : glyphs_) g->state = GLYPH_FADING_IN;
}

void TextLayout::HideText(int32_t fade) {
  if (kind == TEXT_KIND_MESSAGE) StopVoice();
  for (size_t i = glyphs_.size(); i-- > 0;) {
    // Goes back from the newest glyph and stops at the first one fully shown; the unfinished ones
    // after it are rendered before the whole text is hidden.
    if (glyphs_[i]->state == GLYPH_SHOWN) break;
    glyphs_[i]->Render();
  }
  for (GlyphTask* g : glyphs_) g->Hide(fade);
}

int32_t TextLayout::GetHeight() const {
  const int32_t pitch = RubyHeight() + line_height + 3;
  // A pen at the line start means that the last line is empty, so it is taken off. One line and a
  // closing "@n" count 39 + 39 = 78 and give 39.
  return x == origin_x ? text_height - pitch : text_height;
}

int32_t TextLayout::IsTypingDone() const {
  const GlyphTask* g = Newest();
  // Done means that the newest glyph has started to appear; it may still be fading in. A text
  // without glyphs is done.
  return !g || g->state != GLYPH_WAITING ? 1 : 0;
}

// Gives the line of the latest glyph that has begun to appear. Lines count from 1, which is also
// the answer before anything shows.
int32_t TextLayout::GetShownLines() const {
  for (size_t i = glyphs_.size(); i-- > 0;) {
    if (glyphs_[i]->state != GLYPH_WAITING) return glyphs_[i]->line;
  }
  return 1;
}
