/*
 * Runs each glyph as a state machine: Update moves the state and counter, and Draw turns them into
 * a blend mode and level. The counter first holds the typing delay, then the opacity from 0 to
 * 256. Glyphs of the immediate kind skip the delay through ShowNow and are painted with the font
 * on each draw; the others are rendered once, on the first draw that needs them, and blitted
 * afterwards. The layout and line rule are linked by plain pointers, so teardown must tell both.
 */
#include "adventure/text/glyph_task.h"

#include <cstring>

#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/scene/stand_image.h"
#include "adventure/text/face_icon.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/line_rule.h"
#include "adventure/text/line_trace.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"
#include "adventure/text/wait_marker.h"
#include "platform/raster/display.h"

namespace {

uint16_t EdgeColour() {
  return PackScreenColor(8, 8, 8);
}

// Cuts names to 31 bytes so that the terminator always fits.
void CopyName(char (&dst)[32], const char* src) {
  const size_t n = strnlen(src, sizeof dst - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

GlyphTask::GlyphTask() = default;

GlyphTask::~GlyphTask() {
  // Destroy nulls both pointers, so after it these calls are skipped and nobody is told twice.
  if (owner_) owner_->ForgetGlyph(this);
  if (watcher_) watcher_->ForgetGlyph();
}

void GlyphTask::SetWatcher(LineRule* rule) {
  // One rule waits for a glyph; an earlier one stops waiting.
  if (watcher_ && watcher_ != rule && rule) watcher_->ForgetGlyph();
  watcher_ = rule;
}

void GlyphTask::Create(const ScreenObjectParams* p) {
  const GlyphTaskParams g = GlyphTaskParams::Read(*p);
  index = g.window;
  x = g.x;
  y = g.y;
  width = g.width;
  height = g.height;
  kind = g.kind;
  counter = g.delay;
  colour = static_cast<uint16_t>(g.colour);
  font = g.font;
  const bool single = g.single_byte != 0;
  line = g.line;
  fade_step = g.fade_step;
  speaker = g.speaker;
  if (const char* c = g.character) {
    chars[0] = c[0];
    // The second byte is read only after a non-zero first one, so an empty string is not read past
    // its end.
    if (!single && c[0]) chars[1] = c[1];
  }
  char* pending = g.pending_face;
  if (pending && pending[0]) {
    CopyName(face_name, pending);
    if (const char* pose = g.pose_name) CopyName(pose_name, pose);
    // Only the first glyph after the code carries the face.
    pending[0] = '\0';
    face_pending = 1;
  }
  state = GLYPH_WAITING;
  if (kind == TEXT_KIND_NOISE) layer = 9;
  if (kind == TEXT_KIND_IMMEDIATE) ShowNow();
}

void GlyphTask::Destroy() {
  if (owner_) owner_->ForgetGlyph(this);
  owner_ = nullptr;
  if (watcher_) watcher_->ForgetGlyph();
  watcher_ = nullptr;
  // This points at the object picture_ owns, so it is cleared before that object is freed.
  surface = nullptr;
  picture_.reset();
}

int32_t GlyphTask::FadeOutStep() const {
  // A text shown with "@a0" would otherwise never fade out or die.
  return fade_step > 0 ? fade_step : 64;
}

void GlyphTask::Update() {
  switch (state) {
    case GLYPH_WAITING:
      // With a delay of 3, three updates count down, the fourth switches to fading in, and the
      // fifth takes the first fade step.
      if (counter > 0) {
        --counter;
        break;
      }
      state = GLYPH_FADING_IN;
      counter = 0;
      MoveMarker();
      break;
    case GLYPH_FADING_IN:
      if (face_pending) {
        const FaceIcon* icon = index >= 0 && index < MESSAGE_WINDOW_COUNT
                                   ? dynamic_cast<FaceIcon*>(gFaceIcons[index])
                                   : nullptr;
        // An icon that already carries this face name is kept, and the fade takes its first step
        // on the next update.
        if (icon && std::strncmp(icon->face_name, face_name, sizeof face_name) == 0) {
          face_pending = 0;
          break;
        }
        ChangeFace();
      }
      counter += fade_step;
      // A step of 64 gives 64, 128, 192 and 256, so the glyph is fully shown on the fourth step;
      // the clamp keeps larger steps from overshooting.
      if (counter >= 256) {
        counter = 256;
        state = GLYPH_SHOWN;
      }
      break;
    case GLYPH_FADING_OUT:
      counter -= FadeOutStep();
      if (counter <= 0) Kill();
      break;
    case GLYPH_HIDING:
      counter -= FadeOutStep();
      if (counter <= 0) {
        counter = 0;
        state = GLYPH_HIDDEN;
      }
      break;
    default:
      break;
  }
}

void GlyphTask::ChangeFace() {
  if (index >= 0 && index < MESSAGE_WINDOW_COUNT) {
    if (gFaceIcons[index]) gFaceIcons[index]->Close();
    // The slot is emptied before the new icon is made, so it stays null when the window is gone or
    // the icon cannot be added.
    gFaceIcons[index] = nullptr;
    // The window may have gone while its text was still typing.
    if (const MessageWindow* w = gMessageWindows[index]) {
      ScreenObjectParams p{};
      p.words[FACE_ICON_PARAM_SPEAKER] = speaker;
      p.words[FACE_ICON_PARAM_WINDOW] = index;
      p.words[FACE_ICON_PARAM_X] = w->x1 + 32;
      p.words[FACE_ICON_PARAM_Y] = w->y1 + 32;
      p.SetPointer(FACE_ICON_PARAM_FILE, face_name);
      auto* icon = new FaceIcon();
      // Without a manager AddScreenObject has already deleted the icon.
      if (AddScreenObject(icon, &p)) gFaceIcons[index] = icon;
    }
  }
  for (ScreenObject* o : gStandSlots) {
    auto* stand = dynamic_cast<StandImage*>(o);
    if (stand && stand->character == speaker) stand->ChangePoseByName(pose_name);
  }
  face_pending = 0;
}

void GlyphTask::MoveMarker() {
  WaitMarker* m = gWaitMarker;
  if (!m || !marker_flag || kind != TEXT_KIND_MESSAGE || index != gWaitWindow) return;
  const int32_t bottom = y + height;
  // A marker in state 1 only moves forward through the text. For a glyph at x 100, y 400, sized 24
  // by 24, a marker at y 424 stays if its x is 124 or more.
  if (m->state == 1 && (m->y > bottom || (m->y == bottom && m->x >= x + width))) return;
  m->SetPosition(marker_x, marker_y);
}

void GlyphTask::ShowNow() {
  if (face_pending) ChangeFace();
  counter = 256;
  state = GLYPH_SHOWN;
  MoveMarker();
}

// The counter is kept, so a glyph closed halfway through its fade-in fades out from that level
// instead of jumping to full opacity.
void GlyphTask::Close() {
  state = GLYPH_FADING_OUT;
  if (gSkipActive) Kill();
}

void GlyphTask::Hide(int32_t fade) {
  state = fade ? GLYPH_HIDING : GLYPH_HIDDEN;
  MoveMarker();
}

void GlyphTask::Render() {
  if (rendered_) return;
  // Set before anything can fail, so a picture that could not be made is not tried again on every
  // frame.
  rendered_ = true;
  if (width <= 0 || height <= 0) return;
  auto s = std::make_unique<Surface>();
  // The surface table can run out on long pages: the glyph is then drawn
  // straight with its font.
  if (!s->Create(width, height, 1)) return;
  s->Clear();
  if (GlyphFont* f = GlyphFontByNumber(font)) {
    if (kind != TEXT_KIND_NOISE) {
      f->DrawText(s.get(), chars, 0, 0, colour, EdgeColour(), 8);
    } else {
      f->DrawText(s.get(), chars, 0, 0, colour, EdgeColour(), 0);
      // The second pass, one pixel to the right, thickens the strokes.
      f->DrawText(s.get(), chars, 1, 0, colour, EdgeColour(), 0);
    }
  }
  picture_ = std::move(s);
  surface = picture_.get();
}

void GlyphTask::DrawStraight() {
  if (GlyphFont* f = GlyphFontByNumber(font)) {
    f->DrawText(gBackBuffer, chars, kind == TEXT_KIND_IMMEDIATE ? x + 40 : x, y, colour,
                EdgeColour(), 8);
  }
}

void GlyphTask::Draw() {
  if (!gBackBuffer) return;
  if (kind == TEXT_KIND_IMMEDIATE) {
    if (state != GLYPH_FADING_IN && state != GLYPH_SHOWN) return;
    gBackBuffer->SetClipRect(0, 40, 640, 472);
    DrawStraight();
    gBackBuffer->SetClip(nullptr);
    return;
  }
  int32_t mode = BLEND_ALPHA, level = 0;
  if (kind == TEXT_KIND_NOISE) {
    if (state == GLYPH_FADING_IN) {
      mode = BLEND_NOISE;
      // The level falls from 256 to 128 as the counter rises, meeting the fixed level of the shown
      // state without a jump; a counter of 64 gives 224.
      level = 256 - counter / 2;
    } else if (state == GLYPH_SHOWN) {
      mode = BLEND_NOISE;
      level = 128;
    } else {
      // Noise glyphs disappear as soon as they close or hide, although Update still runs their
      // counter down.
      return;
    }
  } else if (state == GLYPH_FADING_IN || state == GLYPH_FADING_OUT || state == GLYPH_HIDING) {
    level = counter;
  } else if (state == GLYPH_SHOWN) {
    mode = BLEND_COPY;
    level = 256;
  } else {
    return;
  }
  Render();
  if (!picture_) {
    // Drawing straight cannot fade, so the glyph pops in or out at half opacity instead.
    if (kind != TEXT_KIND_NOISE && level >= 128) DrawStraight();
    return;
  }
  if (kind == TEXT_KIND_NOISE) gBackBuffer->SetClipRect(0, 68, 640, 456);
  picture_->Blit(gBackBuffer, x, y, mode, level);
  if (kind == TEXT_KIND_NOISE) gBackBuffer->SetClip(nullptr);
}
