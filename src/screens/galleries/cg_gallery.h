// The picture gallery (script command 3; the script waits until its slot
// is empty): pages of 4 x 4 tiles cycling through the variations of each
// picture entry seen so far, and a full-screen viewer stepping through
// them. Pictures not seen stay locked.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "screens/galleries/gallery_kit.h"

constexpr int32_t CG_VARIATIONS = 40;

class CgThumbnailTile : public ThumbnailTile {
 public:
  // The visual id of each listed thumbnail, -1 after the last.
  int32_t visuals[CG_VARIATIONS] = {};

 protected:
  int32_t EntryCount() const override;
  void BuildList() override;
};

class CgGallery : public GalleryScreen {
 public:
  enum : int32_t {
    STATE_OPENING = 0,
    STATE_BUILDING = 1,
    STATE_BROWSING = 2,
    STATE_VIEWER_OPENING = 3,
    STATE_VIEWER = 4,
    STATE_VIEWER_CLOSING = 5,
    STATE_LEAVING = 6
  };

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  int32_t viewer_position = 0;
  int32_t viewer_visuals[CG_VARIATIONS] = {};

 protected:
  int32_t PageCount() const override;
  ThumbnailTile* NewTile() const override;
  void DecideTile() override;
  void Leave(bool cancel) override;
};

// A new, unregistered object for AddScreenObject.
CgGallery* NewCgGallery();
