// The scene gallery (script command 4; the script waits until its slot is
// empty): the same 4 x 4 pages over the story's 41 scenes, a help balloon
// with the focused scene's caption, and the chosen scene (or -1 when the
// player leaves) in script variable 63 for the script to replay. A scene
// opens once any of its scenario-map nodes has been finished in some
// playthrough.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"
#include "screens/galleries/gallery_kit.h"

class HelpBalloon;

// The page the scene gallery was left on, for its next opening in this run.
extern int32_t gSceneGalleryPage;

class SceneThumbnailTile : public ThumbnailTile {
 protected:
  int32_t EntryCount() const override;
  void BuildList() override;
};

// True when one of the entry's scene nodes is marked finished. Node numbers
// come from "SceneInfo.dat"; ones outside the node table count as none.
bool SceneEntryViewable(int32_t entry);

class SceneGallery : public GalleryScreen {
 public:
  enum : int32_t { STATE_OPENING = 0, STATE_BUILDING = 1, STATE_BROWSING = 2, STATE_LEAVING = 3 };
  static constexpr int32_t kPages = 3;

  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;

  HelpBalloon* balloon = nullptr;

 protected:
  int32_t PageCount() const override { return kPages; }
  ThumbnailTile* NewTile() const override;
  void FocusChanged() override;
  void DecideTile() override;
  void Leave(bool cancel) override;

 private:
  void CloseBalloon();
  void Finish(int32_t result, int32_t fade, int32_t sound);
};

// A new, unregistered object for AddScreenObject.
SceneGallery* NewSceneGallery();
