// The owner of every adventure screen object: 13 layer lists, an append
// queue and a prepend queue. Registration is deferred to the next flush so
// that objects may create and kill others while the layers are walked.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class PtrList;

constexpr int32_t SCREEN_LAYER_COUNT = 13;
// The full-screen layer of transition effects: while it holds an object,
// layers 0-5 are neither updated nor drawn.
constexpr int32_t SCREEN_LAYER_EFFECT = 12;

class ScreenObjectManager {
 public:
  ScreenObjectManager();
  virtual ~ScreenObjectManager();
  ScreenObjectManager(const ScreenObjectManager&) = delete;
  ScreenObjectManager& operator=(const ScreenObjectManager&) = delete;

  // Teardown, then new empty lists. 1.
  int32_t CreateLists();
  // Kills and deletes every object, queued ones included, and frees the
  // lists.
  void Teardown();

  // Queue the object (end of the append or prepend queue), Reset it, then
  // Create it with the block (null allowed). Return the object.
  ScreenObject* Add(ScreenObject* object, const ScreenObjectParams* params);
  ScreenObject* AddFront(ScreenObject* object, const ScreenObjectParams* params);
  // Reset and Create first, queue after, so objects that Create registers
  // come before this one.
  ScreenObject* AddCreated(ScreenObject* object, const ScreenObjectParams* params);

  // Moves the queued objects into the layers their layer field names (read
  // now, so Create may set it): the append queue to the ends, then the
  // prepend queue to the fronts.
  void FlushPending();
  // Destroys and deletes every dead object of the layers. Postponed to the
  // next call when it comes from inside a layer walk.
  void ReapDead();
  // Kills every object of the layers (queued ones survive), then reaps.
  void KillAll();

  // Layer 12 alone when it holds an object, else 0, 5, 4, 3, 2, 1; then 6-11.
  void Update();
  void UpdateLayer(int32_t layer);
  void DrawLayer(int32_t layer);
  // The scene without the message windows into the back buffer, for
  // captures; `flag` set reuses the stage picture captured before.
  void Draw(int32_t flag);
  // The same without the layer-12 case, with layers 9-11: the save
  // thumbnail.
  void DrawAll();

  // 1 when the layer holds an object.
  int32_t LayerHasObjects(int32_t layer);
  // Objects in a layer, or in the queues (-1 append, -2 prepend).
  int32_t CountInLayer(int32_t layer) const;
  // The n-th object of a layer, or null.
  ScreenObject* ObjectAt(int32_t layer, int32_t n);

 private:
  enum { LIST_APPEND = SCREEN_LAYER_COUNT, LIST_PREPEND = SCREEN_LAYER_COUNT + 1, LIST_COUNT };
  PtrList* List(int32_t layer) const;
  PtrList* lists_[LIST_COUNT] = {};
  // Depth of the layer walks in progress (Update and Draw may nest).
  int32_t walking_ = 0;
};

extern ScreenObjectManager* gScreenObjects;

// The back buffer filled with one colour (nothing without a back buffer).
void FillBackBuffer(uint16_t colour);

// The manager's calls, safe without a manager.
ScreenObject* AddScreenObject(ScreenObject* object, const ScreenObjectParams* params);
// Registers an object made by a factory: false (and nothing registered)
// when the factory gave null or there is no manager to own it.
bool RegisterScreen(ScreenObject* object, const ScreenObjectParams* params);
ScreenObject* AddScreenObjectFront(ScreenObject* object, const ScreenObjectParams* params);
ScreenObject* AddScreenObjectCreated(ScreenObject* object, const ScreenObjectParams* params);
void UpdateScreenObjects();
void FlushScreenObjects();
void ReapScreenObjects();
