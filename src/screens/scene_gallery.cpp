/*
 * Runs PENDING() and hands back null, so no scene gallery opens.
 */
#include "screens/scene_gallery.h"

#include "platform/pending.h"

SceneGallery* NewSceneGallery() {
  PENDING();
  return nullptr;
}
