// Standing pictures of the characters: one StandImage per stand slot 0-4.
// A pose is composed once from the base cell of its .ani layout and up to
// four part pictures into one keyed surface; it fades in and out, and
// changes pose under a snapshot of the screen that fades away over four
// frames.
#pragma once

#include <cstdint>
#include <memory>

#include "adventure/gfx/screen_object.h"

enum StandState : int32_t {
  STAND_FADING_IN = 0,
  STAND_SHOWN = 1,
  STAND_FADING_OUT = 2,
  STAND_CHANGING = 3,
};

enum StandImageParamWord : int32_t {
  STAND_PARAM_SLOT = SCREEN_PARAM_ID,
  STAND_PARAM_POSE = 8,
};

class StandImage : public ScreenObject {
 public:
  StandImage();
  ~StandImage() override;

  // Words 1 the slot, 8 the pose (a StandInfo.dat record); either out of
  // range makes no image.
  void Create(const ScreenObjectParams* params) override;
  void Destroy() override;
  void Update() override;
  void Draw() override;
  // Fades out from full.
  void Close() override;
  void Kill() override;

  // The pose's picture into the object's surface, and its position.
  // 0 when the layout or its cell could not be had.
  int32_t Compose();
  // Changes to another pose with a short cross-fade; nothing for the
  // current pose.
  void ChangePose(int32_t pose);
  void ChangePoseByName(const char* name);

  // The character whose pose range holds the pose, -1 for none.
  static int32_t CharacterOf(int32_t pose);

  int32_t slot = 0;
  int32_t character = -1;
  // Set on the old and the new image when a slot's picture is replaced: the
  // old fades out while the new one fades in twice as fast.
  int32_t swap = 0;
  std::unique_ptr<Surface> snapshot;

 private:
  std::unique_ptr<Surface> picture_;
};

// A new, unregistered stand image for AddScreenObject.
StandImage* NewStandImage();
