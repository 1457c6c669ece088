/*
 * Keeps one character picture per stand slot, composed in advance and blitted with a fade level.
 * Create takes the slot and calls Compose, which builds the picture and sets position and layer;
 * Update then moves state and counter, and Draw turns the two into a blend mode and level.
 * ChangePose composes again and lays a snapshot of the screen over the new picture until the
 * counter runs out. The slot table holds plain pointers, so an image clears its entry only while
 * the entry still names it.
 */
#include "adventure/scene/stand_image.h"

#include <algorithm>
#include <cstring>

#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/image_cell.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"

namespace {

// Indexed by slot. DrawScreenLayers goes through these layers as 5, 4, 1, 2, 3, so from back to
// front the slots are 2, 1, 0, 4, 3.
constexpr int32_t kSlotLayers[STAND_SLOT_COUNT] = {1, 4, 5, 3, 2};
// This slot is blitted by addition when it fades or stands, and its picture gets no edge alpha.
constexpr int32_t kAdditiveSlot = 3;

bool ValidSlot(int32_t slot) {
  return slot >= 0 && slot < STAND_SLOT_COUNT;
}
bool ValidPose(int32_t pose) {
  return pose >= 0 && pose < STAND_POSE_COUNT;
}

// A record's name field as a terminated string.
std::string FieldName(const char* field, size_t size) {
  // The length is bounded by the field, so a name that fills it without a terminator is not read
  // past its end.
  return std::string(field, strnlen(field, size));
}

// Copies the back buffer into `snap` (placed at sx, sy) under every non-zero
// pixel of `picture` (placed at px, py), on screen only. A back-buffer 0 is
// stored as 1 so that it stays opaque.
void CaptureUnder(Surface* picture, int32_t px, int32_t py, Surface* snap, int32_t sx, int32_t sy) {
  // The caller must hold the locks on `snap` and the back buffer; only `picture` is locked here.
  // `snap` has to cover the whole of the picture's rectangle, since y - sy and x - sx are not
  // checked against it.
  if (!picture || !picture->Lock()) return;
  const int32_t sw = gBackBuffer->Width(), sh = gBackBuffer->Height();
  for (int32_t j = 0; j < picture->Height(); ++j) {
    const int32_t y = py + j;
    if (y < 0 || y >= sh) continue;
    const uint16_t* src = picture->pixels() + static_cast<ptrdiff_t>(j) * picture->pitch();
    const uint16_t* back = gBackBuffer->pixels() + static_cast<ptrdiff_t>(y) * gBackBuffer->pitch();
    uint16_t* dst = snap->pixels() + static_cast<ptrdiff_t>(y - sy) * snap->pitch();
    for (int32_t i = 0; i < picture->Width(); ++i) {
      const int32_t x = px + i;
      if (!src[i] || x < 0 || x >= sw) continue;
      dst[x - sx] = back[x] ? back[x] : 1;
    }
  }
  picture->Unlock();
}

}  // namespace

StandImage* NewStandImage() {
  return new StandImage();
}

StandImage::StandImage() = default;

StandImage::~StandImage() {
  if (ValidSlot(slot) && gStandSlots[slot] == this) gStandSlots[slot] = nullptr;
}

int32_t StandImage::CharacterOf(int32_t pose) {
  for (int32_t c = 0; c < STAND_CHARACTERS; ++c) {
    // A negative first pose marks a character without a range. Both ends are inclusive, and the
    // first range that fits wins.
    const StandPoseRange& r = gStandPoseRanges[c];
    if (r.first >= 0 && r.first <= pose && pose <= r.last) return c;
  }
  return -1;
}

void StandImage::Create(const ScreenObjectParams* p) {
  slot = p->Word(STAND_PARAM_SLOT);
  index = p->Word(STAND_PARAM_POSE);
  if (!ValidSlot(slot) || !ValidPose(index)) {
    // Slot and pose come from the script: outside the tables there is no
    // image, and the slot keeps whatever it had.
    slot = -1;
    dead = 1;
    return;
  }
  // A provisional layer: Compose replaces it with the slot's own when it succeeds.
  layer = 1;
  // An earlier image in the slot is only displaced, not killed, and can go on fading out by
  // itself.
  gStandSlots[slot] = this;
  snapshot.reset();
  swap = 0;
  character = CharacterOf(index);
  Compose();
  // On a plain fill with no visual the picture appears at once, as RemoveStandSlot takes it away
  // at once there.
  if (!gCurrentScreens.visual && gGameContext && gGameContext->fill_mode) {
    state = STAND_SHOWN;
    counter = 256;
  } else {
    state = STAND_FADING_IN;
    counter = 0;
  }
}

// Loads the cell and the parts, finds the box that holds them all, and draws them into a new
// surface. Members change only after that surface is made, so a failure leaves picture, position
// and layer as they were.
int32_t StandImage::Compose() {
  if (!ValidPose(index) || !gAniCache) return 0;
  const StandPose& pose = gStandPoses[index];
  AniSet* set = gAniCache->Get(gStandFileSystem, FieldName(pose.ani, sizeof pose.ani), 0);
  const ImageCell* cell = set ? set->CellAt(0, 0) : nullptr;
  if (!cell) {
    if (set) gAniCache->Release(set);
    return 0;
  }
  Rect r0;
  cell->GetRect(&r0, 320, 480 - cell->Height());
  Rect box = r0;
  PictureCache* pictures = gAniCache->Pictures();
  Surface* parts[4] = {};
  for (int32_t i = 0; i < 4; ++i) {
    const InfoPicture& part = pose.parts[i];
    const std::string name = FieldName(part.name, sizeof part.name);
    if (name.empty() || !pictures) continue;
    parts[i] = pictures->Get(gStandFileSystem, name, 0);
    if (!parts[i]) continue;
    box.left = std::min(box.left, part.x);
    box.top = std::min(box.top, part.y);
    box.right = std::max(box.right, part.x + parts[i]->Width());
    box.bottom = std::max(box.bottom, part.y + parts[i]->Height());
  }
  auto composed = std::make_unique<Surface>();
  // The box gains one empty column on each side and one empty row on top. A box from 200, 80 to
  // 440, 480 makes a 242 x 401 surface placed at 199, 79; a part at 200, 80 is drawn at 1, 1 and
  // so still lands on 200, 80.
  const bool made = composed->Create(box.right - box.left + 2, box.bottom - box.top + 1, 1);
  if (made) {
    composed->Clear();
    // One mode serves the cell and its parts so that they match; the mono filter wins over the
    // colour shift.
    int32_t mode = BLEND_COPY;
    if (gGameContext && gGameContext->mono_filter) {
      mode = BLEND_MONO_TINT;
    } else if (gGameContext && gGameContext->colour_shift) {
      mode = BLEND_COLOUR_SHIFT;
    }
    // Across, the cell lands on R0; down, its hot spot (not its top) goes
    // on R0's top row, so a hot spot below the cell's top draws it that
    // much higher than R0.
    cell->Draw(composed.get(), 321 - box.left, r0.top - box.top + 1, mode, 256);
    for (int32_t i = 0; i < 4; ++i) {
      if (!parts[i]) continue;
      parts[i]->Blit(composed.get(), pose.parts[i].x - box.left + 1, pose.parts[i].y - box.top + 1,
                     mode, 256);
    }
    if (slot != kAdditiveSlot) composed->BuildEdgeAlpha();
  }
  for (Surface* part : parts) {
    if (part) pictures->Release(part);
  }
  gAniCache->Release(set);
  if (!made) return 0;
  picture_ = std::move(composed);
  // `surface` only borrows what picture_ owns, so the two must be cleared together.
  surface = picture_.get();
  y = box.top - 1;
  // Slot 1 stands 160 pixels left of the composed position and slot 2 as far right; the others
  // stay in place.
  x = box.left - 1 + (slot == 1 ? -160 : slot == 2 ? 160 : 0);
  if (ValidSlot(slot)) layer = kSlotLayers[slot];
  return 1;
}

void StandImage::Destroy() {
  if (ValidSlot(slot) && gStandSlots[slot] == this) gStandSlots[slot] = nullptr;
  surface = nullptr;
  picture_.reset();
  snapshot.reset();
}

void StandImage::Update() {
  switch (state) {
    case STAND_FADING_IN:
      // From 0 to 256 takes eight updates, or four when the image replaces another.
      counter += swap ? 64 : 32;
      if (counter >= 256 || gSkipActive) {
        swap = 0;
        counter = 256;
        state = STAND_SHOWN;
      }
      break;
    case STAND_FADING_OUT:
      counter -= 32;
      if (counter <= 0 || gSkipActive) {
        counter = 0;
        Kill();
      }
      break;
    case STAND_CHANGING:
      // The counter is the snapshot's strength: 192, 128, 64, and on the fourth update the
      // snapshot is dropped.
      counter -= 64;
      if (counter <= 0 || gSkipActive) {
        counter = 0;
        snapshot.reset();
        state = STAND_SHOWN;
      }
      break;
    default:
      break;
  }
}

void StandImage::Draw() {
  if (!picture_ || !gBackBuffer) return;
  const int32_t px = x + gShakeX, py = y + gShakeY;
  const bool additive = slot == kAdditiveSlot;
  switch (state) {
    case STAND_FADING_IN:
    case STAND_FADING_OUT:
      picture_->Blit(gBackBuffer, px, py, additive ? BLEND_ADD : BLEND_ALPHA, counter);
      break;
    case STAND_SHOWN:
      picture_->Blit(gBackBuffer, px, py, additive ? BLEND_ADD : BLEND_COPY, 256);
      break;
    case STAND_CHANGING:
      // The new pose is already at full strength underneath; only the snapshot on top of it fades.
      picture_->Blit(gBackBuffer, px, py, BLEND_COPY, 256);
      if (snapshot) {
        snapshot->Blit(gBackBuffer, offset_x + gShakeX, offset_y + gShakeY,
                       additive ? BLEND_ADD : BLEND_ALPHA, counter);
      }
      break;
    default:
      break;
  }
}

void StandImage::Close() {
  // The slot stays taken during the fade; Update calls Kill when the counter reaches 0.
  counter = 256;
  state = STAND_FADING_OUT;
}

void StandImage::Kill() {
  // A replaced image leaves the new one in its slot.
  if (ValidSlot(slot) && gStandSlots[slot] == this) gStandSlots[slot] = nullptr;
  dead = 1;
}

void StandImage::ChangePose(int32_t pose) {
  // A closing image stays closing: a pose change must not bring it back.
  if (pose == index || !ValidPose(pose) || state == STAND_FADING_OUT) return;
  // Brings the back buffer up to date with the old pose still in it. This has to come before
  // picture_ is moved out, because Draw shows nothing without it.
  if (gScreenObjects) gScreenObjects->Draw(0);
  std::unique_ptr<Surface> old = std::move(picture_);
  surface = nullptr;
  // Taken before Compose, which overwrites x and y.
  const Rect old_rect = old ? Rect{x, y, x + old->Width(), y + old->Height()} : Rect{0, 0, 0, 0};
  index = pose;
  state = STAND_CHANGING;
  counter = 256;
  snapshot.reset();
  Compose();
  const Rect new_rect =
      picture_ ? Rect{x, y, x + picture_->Width(), y + picture_->Height()} : Rect{0, 0, 0, 0};
  Rect u;
  if (old && picture_) {
    // The snapshot must cover both poses: an old one across 100 to 300 and a new one across 150 to
    // 360 need 100 to 360.
    u = {std::min(old_rect.left, new_rect.left), std::min(old_rect.top, new_rect.top),
         std::max(old_rect.right, new_rect.right), std::max(old_rect.bottom, new_rect.bottom)};
  } else {
    u = old ? old_rect : new_rect;
  }
  // Without a snapshot the change still ends: Draw skips it and Update counts down to the shown
  // state.
  if (!gBackBuffer || u.right <= u.left || u.bottom <= u.top) return;
  auto snap = std::make_unique<Surface>();
  if (!snap->Create(u.right - u.left, u.bottom - u.top, 1)) return;
  snap->Clear();
  offset_x = u.left;
  offset_y = u.top;
  if (snap->Lock()) {
    if (gBackBuffer->Lock()) {
      // Both outlines are copied from the same screen, so the snapshot holds the old pose and also
      // the background where the new pose will appear. Pixels outside both stay 0 from the Clear.
      CaptureUnder(old.get(), old_rect.left, old_rect.top, snap.get(), u.left, u.top);
      old.reset();
      CaptureUnder(picture_.get(), new_rect.left, new_rect.top, snap.get(), u.left, u.top);
      gBackBuffer->Unlock();
    }
    snap->Unlock();
  }
  snapshot = std::move(snap);
}

void StandImage::ChangePoseByName(const char* name) {
  if (character < 0 || character >= STAND_CHARACTERS || !name) return;
  const StandPoseRange& r = gStandPoseRanges[character];
  // Cut to the pose table, so a range that runs past it cannot index outside; an empty range finds
  // nothing.
  const int32_t first = std::max(r.first, 0), last = std::min(r.last, STAND_POSE_COUNT - 1);
  for (int32_t i = first; i <= last; ++i) {
    if (std::strncmp(gStandPoses[i].pose, name, sizeof gStandPoses[i].pose) != 0) continue;
    ChangePose(i);
    if (gGameContext && ValidSlot(slot)) gGameContext->stand[slot] = i;
    return;
  }
}
