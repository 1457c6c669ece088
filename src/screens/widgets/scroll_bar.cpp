#include "screens/widgets/scroll_bar.h"

#include <algorithm>

#include "adventure/base/file_systems.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "platform/raster/display.h"

namespace {

// The caps at both ends of the track.
constexpr int32_t kCap = 28;

bool UnderEquipmentScreen() {
  return gCurrentScreens.equipment_screen != nullptr;
}

}  // namespace

ScrollBar* NewScrollBar() {
  return new ScrollBar();
}

void ScrollBar::Create(const ScreenObjectParams* params) {
  const ScrollBarParams p = params ? ScrollBarParams::Read(*params) : ScrollBarParams{};
  hidden_x = p.hidden_x;
  hidden_y = p.hidden_y;
  shown_x = p.left;
  shown_y = p.top;
  width = p.right - shown_x;
  height = p.bottom - shown_y;
  // The thumb is measured in entries over the total: an empty list counts
  // as one entry rather than dividing by zero.
  entries = std::max(p.entries, 1);
  page = std::min(p.page, entries);
  spare = p.spare;
  SetPosition(p.position);

  x = from_x = hidden_x;
  y = from_y = hidden_y;
  to_x = shown_x;
  to_y = shown_y;
  rect = {shown_x, shown_y, shown_x + width, shown_y + height};
  step = 8;
  total = 36;
  counter = 0;
  state = UnderEquipmentScreen() ? STATE_HIDDEN : STATE_SHOWING;
  ani = gAniCache ? gAniCache->Get(gMainFileSystem, "ScrollBar.ani", 1) : nullptr;
  BuildPicture();
  Update();
}

void ScrollBar::BuildPicture() {
  if (!ani || height <= 0) return;
  surface = new Surface(28, height, 1);
  if (surface->IsEmpty()) {
    delete surface;
    surface = nullptr;
    return;
  }
  surface->Clear();
  ani->Draw(surface, 0, 0, 0, 0, BLEND_COPY, 256);
  // The lower cap's hot spot is its bottom edge.
  ani->Draw(surface, 0, height, 0, 1, BLEND_COPY, 256);
  for (int32_t py = 40; py < height - 80; py += 40)
    ani->Draw(surface, 6, py, 0, 2, BLEND_COPY, 256);
  ani->Draw(surface, 6, height - 80, 0, 2, BLEND_COPY, 256);
}

void ScrollBar::Destroy() {
  ReleaseAniSet();
  delete surface;
  surface = nullptr;
}

void ScrollBar::SetPosition(int32_t n) {
  position = std::max(0, std::min(n, entries - page));
}

void ScrollBar::Update() {
  if (state == STATE_SHOWING || state == STATE_CLOSING || state == STATE_HIDING) {
    counter += step;
    step -= 1;
    x = from_x + (to_x - from_x) * counter / total;
    y = from_y + (to_y - from_y) * counter / total;
    rect = {x, y, x + width, y + height};
    if (step <= 0) {
      if (state == STATE_SHOWING) {
        state = STATE_SHOWN;
      } else if (state == STATE_HIDING) {
        state = STATE_HIDDEN;
      } else {
        Kill();
      }
    }
  }
  const int32_t track = height - 2 * kCap;
  thumb.left = rect.left + 10;
  thumb.right = rect.left + 24;
  thumb.top = position * track / entries + rect.top + kCap;
  thumb.bottom = track * (position + page) / entries + rect.top + kCap;
}

int32_t ScrollBar::Level() const {
  if (state == STATE_SHOWN) return 256;
  if (state == STATE_SHOWING) return counter * 256 / total;
  return 256 - counter * 256 / total;
}

void ScrollBar::Draw() {
  if (state == STATE_HIDDEN || !gBackBuffer) return;
  const bool equipment = UnderEquipmentScreen();
  const int32_t level = Level();
  if (surface) {
    surface->Blit(gBackBuffer, rect.left, rect.top, equipment ? BLEND_COPY : BLEND_ADD, level);
  }
  gBackBuffer->Fill(&thumb, PackScreenColor(56, 179, 133), BLEND_ADD, equipment ? 256 : level);
}

void ScrollBar::Close() {
  StartMove(hidden_x, hidden_y, 12, STATE_CLOSING);
}

void ScrollBar::Show() {
  StartMove(shown_x, shown_y, 8, STATE_SHOWING);
}

void ScrollBar::Hide() {
  StartMove(hidden_x, hidden_y, 8, STATE_HIDING);
}

void ScrollBar::StartMove(int32_t tx, int32_t ty, int32_t steps, int32_t next_state) {
  from_x = rect.left;
  from_y = rect.top;
  to_x = tx;
  to_y = ty;
  step = steps;
  total = steps * (steps + 1) / 2;
  counter = 0;
  state = next_state;
}

int32_t ScrollBar::HitTest(int32_t px, int32_t py) const {
  if (px < rect.left + 10 || px >= rect.left + 24 || py < rect.top + kCap ||
      py >= rect.bottom - kCap) {
    return HIT_NONE;
  }
  if (py < thumb.top) return HIT_PAGE_UP;
  if (py > thumb.bottom) return HIT_PAGE_DOWN;
  return HIT_THUMB;
}
