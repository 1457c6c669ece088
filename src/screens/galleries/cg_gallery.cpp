/*
 * Runs the picture gallery as a state machine on top of the shared grid: it waits out the opening
 * fade, builds a page of tiles, browses it, and switches to a viewer and back. Deciding on a tile
 * copies its visual ids into the viewer, which then steps through the copy. The states that swap
 * visuals first wait for gCurrentScreens.effect to clear, so a swap comes after the running
 * transition has ended.
 */
#include "screens/galleries/cg_gallery.h"

#include "adventure/base/adv_sounds.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_startup.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"

namespace {

// The gallery's background and the viewer's fades.
constexpr int32_t kBackground = 916;

// At most the entries the info table and the seen flags hold.
int32_t CgEntries() {
  int32_t n = gCgCount;
  if (n > CG_INFO_COUNT) n = CG_INFO_COUNT;
  if (n > SD_CG_ENTRIES) n = SD_CG_ENTRIES;
  return n < 0 ? 0 : n;
}

}  // namespace

int32_t CgThumbnailTile::EntryCount() const {
  return CgEntries();
}

// Lists the seen variations without gaps. An id is stored and n advanced just when its thumbnail
// loaded, so visuals[i] belongs to thumbnails[i] and the first -1 ends the list; the viewer relies
// on that end mark.
void CgThumbnailTile::BuildList() {
  closing_mode = BLEND_FADE_BLACK;
  for (int32_t& v : visuals) v = -1;
  int32_t n = 0;
  for (int32_t j = 0; j < CG_VARIATIONS; ++j) {
    const int32_t visual = gCgInfo[entry].visuals[j];
    if (!gSystemData.cg_seen[entry][j] || visual < 0) continue;
    if (Surface* thumbnail = LoadThumbnail(visual)) {
      thumbnails.push_back(thumbnail);
      visuals[n++] = visual;
    }
  }
}

CgGallery* NewCgGallery() {
  return new CgGallery();
}

void CgGallery::Create(const ScreenObjectParams*) {
  gCurrentScreens.cg_gallery = this;
  page = 0;
  state = STATE_OPENING;
  Open(kBackground);
}

void CgGallery::Destroy() {
  if (gCurrentScreens.cg_gallery == this) gCurrentScreens.cg_gallery = nullptr;
  GalleryScreen::Destroy();
}

int32_t CgGallery::PageCount() const {
  // Rounds up, so 17 entries take 2 pages.
  return (CgEntries() + kTiles - 1) / kTiles;
}

ThumbnailTile* CgGallery::NewTile() const {
  return new CgThumbnailTile();
}

void CgGallery::DecideTile() {
  const auto* tile = static_cast<const CgThumbnailTile*>(tiles[focused_tile]);
  // GalleryScreen::Decide lets just viewable tiles through, so slot 0 holds a real id for the
  // viewer to open with.
  for (int32_t i = 0; i < CG_VARIATIONS; ++i) viewer_visuals[i] = tile->visuals[i];
  FadeOut(40);
  SetItemsVisible(0);
  viewer_position = 0;
  state = STATE_VIEWER_OPENING;
  PlaySystemSound(2);
}

void CgGallery::Leave(bool cancel) {
  FadeOut(20);
  SetItemsVisible(0);
  state = STATE_LEAVING;
  PlaySystemSound(cancel ? 4 : 2);
}

void CgGallery::Update() {
  const bool idle = !gCurrentScreens.effect;
  switch (state) {
    case STATE_OPENING:
      if (idle) state = STATE_BUILDING;
      break;
    case STATE_BUILDING:
      BuildPage();
      state = STATE_BROWSING;
      break;
    case STATE_BROWSING:
      if (TilesReady()) RunGrid();
      break;
    case STATE_VIEWER_OPENING:
      if (!idle) break;
      ShowVisual(viewer_visuals[0]);
      FadeIn(40);
      state = STATE_VIEWER;
      break;
    case STATE_VIEWER:
      if (!idle) break;
      if ((MouseButtonState & MOUSE_LEFT_PRESSED) || (GamePad.pressed & PAD_BUTTON1)) {
        viewer_position += 1;
        // The bound is tested first: a list with all 40 variations has no -1 to stop at.
        if (viewer_position >= CG_VARIATIONS || viewer_visuals[viewer_position] < 0) {
          FadeOut(40);
          state = STATE_VIEWER_CLOSING;
        } else {
          CrossFadeVisual(viewer_visuals[viewer_position], 80);
        }
        PlaySystemSound(2);
      } else if ((MouseButtonState & MOUSE_RIGHT_PRESSED) || (GamePad.pressed & PAD_BUTTON2)) {
        FadeOut(40);
        state = STATE_VIEWER_CLOSING;
        PlaySystemSound(4);
      }
      break;
    case STATE_VIEWER_CLOSING:
      if (!idle) break;
      RemoveVisual();
      // The tiles were hidden, not closed, so the page returns without a rebuild or a new reveal.
      SetItemsVisible(1);
      ShowVisual(kBackground);
      FadeIn(40);
      state = STATE_BROWSING;
      break;
    default:
      if (!idle) break;
      RemoveVisual();
      Kill();
      break;
  }
}

void CgGallery::Draw() {
  if (state <= STATE_BROWSING || state == STATE_VIEWER_CLOSING) DrawPageIndicator();
}
