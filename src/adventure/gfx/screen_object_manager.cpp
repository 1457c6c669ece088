#include "adventure/gfx/screen_object_manager.h"

#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "platform/raster/display.h"
#include "platform/shell/ptr_list.h"
#include "stage/draw.h"
#include "stage/map.h"

namespace {

constexpr int32_t kCaptureSlot = 10;

void DeleteObject(ScreenObject* object) {
  object->Destroy();
  delete object;
}

// The scene case of the capture: a background visual or a transition
// effect is current, a battle map is loaded, or the title waits.
bool SceneIsShown() {
  return gCurrentScreens.visual || gCurrentScreens.effect || Map_Is_Loaded() ||
         WaitKind == WAIT_TITLE;
}

}  // namespace

ScreenObjectManager* gScreenObjects = nullptr;

ScreenObjectManager::ScreenObjectManager() {
  CreateLists();
}

ScreenObjectManager::~ScreenObjectManager() {
  Teardown();
}

PtrList* ScreenObjectManager::List(int32_t layer) const {
  return layer >= 0 && layer < LIST_COUNT ? lists_[layer] : nullptr;
}

int32_t ScreenObjectManager::CreateLists() {
  Teardown();
  for (PtrList*& list : lists_) list = new PtrList;
  return 1;
}

void ScreenObjectManager::Teardown() {
  for (int32_t layer = 0; layer < SCREEN_LAYER_COUNT; ++layer) {
    if (PtrList* list = lists_[layer]) {
      for (void* p = list->First(); p; p = list->Next()) static_cast<ScreenObject*>(p)->Kill();
    }
  }
  for (int32_t layer = 0; layer < SCREEN_LAYER_COUNT; ++layer) {
    if (PtrList* list = lists_[layer]) {
      for (void* p = list->First(); p; p = list->Next())
        DeleteObject(static_cast<ScreenObject*>(p));
    }
  }
  // Objects still queued belong to the manager as well; they are not left
  // behind.
  for (int32_t queue : {LIST_APPEND, LIST_PREPEND}) {
    if (PtrList* list = lists_[queue]) {
      for (void* p = list->First(); p; p = list->Next()) {
        auto* object = static_cast<ScreenObject*>(p);
        object->Kill();
        DeleteObject(object);
      }
    }
  }
  for (PtrList*& list : lists_) {
    delete list;
    list = nullptr;
  }
}

ScreenObject* ScreenObjectManager::Add(ScreenObject* object, const ScreenObjectParams* params) {
  if (!object) return nullptr;
  if (lists_[LIST_APPEND]) lists_[LIST_APPEND]->Append(object);
  object->Reset();
  object->Create(params);
  return object;
}

ScreenObject* ScreenObjectManager::AddFront(ScreenObject* object,
                                            const ScreenObjectParams* params) {
  if (!object) return nullptr;
  if (lists_[LIST_PREPEND]) lists_[LIST_PREPEND]->Append(object);
  object->Reset();
  object->Create(params);
  return object;
}

ScreenObject* ScreenObjectManager::AddCreated(ScreenObject* object,
                                              const ScreenObjectParams* params) {
  if (!object) return nullptr;
  object->Reset();
  object->Create(params);
  if (lists_[LIST_APPEND]) lists_[LIST_APPEND]->Append(object);
  return object;
}

void ScreenObjectManager::FlushPending() {
  for (int32_t queue : {LIST_APPEND, LIST_PREPEND}) {
    PtrList* pending = lists_[queue];
    if (!pending) continue;
    for (void* p = pending->First(); p; p = pending->RemoveCurrent()) {
      auto* object = static_cast<ScreenObject*>(p);
      // A layer outside 0-12 would land in a queue or outside the table:
      // such an object goes to the default layer.
      if (object->layer < 0 || object->layer >= SCREEN_LAYER_COUNT) object->layer = 8;
      PtrList* list = lists_[object->layer];
      if (queue == LIST_APPEND) {
        list->Append(object);
      } else {
        list->Prepend(object);
      }
    }
  }
}

void ScreenObjectManager::ReapDead() {
  // An object's Update or Draw that reaps (through a capture in a Create it
  // calls) must not delete objects under the walk that is running; the dead
  // wait for the next reap.
  if (walking_ > 0) return;
  for (int32_t layer = 0; layer < SCREEN_LAYER_COUNT; ++layer) {
    PtrList* list = lists_[layer];
    if (!list) continue;
    for (void* p = list->First(); p;) {
      auto* object = static_cast<ScreenObject*>(p);
      if (object->dead) {
        DeleteObject(object);
        p = list->RemoveCurrent();
      } else {
        p = list->Next();
      }
    }
  }
}

void ScreenObjectManager::KillAll() {
  for (int32_t layer = 0; layer < SCREEN_LAYER_COUNT; ++layer) {
    if (PtrList* list = lists_[layer]) {
      for (void* p = list->First(); p; p = list->Next()) static_cast<ScreenObject*>(p)->Kill();
    }
  }
  ReapDead();
}

// The walks go by index rather than through the list's one cursor, so an
// object's Update or Draw may look at any list (or flush the queues) without
// disturbing the walk; nothing leaves a list during a walk (see ReapDead).
void ScreenObjectManager::UpdateLayer(int32_t layer) {
  PtrList* list = layer >= 0 && layer < SCREEN_LAYER_COUNT ? lists_[layer] : nullptr;
  if (!list) return;
  ++walking_;
  for (int32_t i = 0; i < list->Count(); ++i) static_cast<ScreenObject*>(list->At(i))->Update();
  --walking_;
}

void ScreenObjectManager::DrawLayer(int32_t layer) {
  PtrList* list = layer >= 0 && layer < SCREEN_LAYER_COUNT ? lists_[layer] : nullptr;
  if (!list) return;
  ++walking_;
  for (int32_t i = 0; i < list->Count(); ++i) static_cast<ScreenObject*>(list->At(i))->Draw();
  --walking_;
}

void ScreenObjectManager::Update() {
  if (LayerHasObjects(SCREEN_LAYER_EFFECT)) {
    UpdateLayer(SCREEN_LAYER_EFFECT);
  } else {
    for (int32_t layer : {0, 5, 4, 3, 2, 1}) UpdateLayer(layer);
  }
  for (int32_t layer = 6; layer <= 11; ++layer) UpdateLayer(layer);
}

void ScreenObjectManager::Draw(int32_t flag) {
  gShakeX = gShakeY = 0;
  DRAW_Scene_Show(1);
  if (gGameContext && gGameContext->fill_mode) {
    FillBackBuffer(gGameContext->fill_colour);
  } else if (SceneIsShown()) {
    if (LayerHasObjects(SCREEN_LAYER_EFFECT)) {
      for (int32_t layer : {12, 9, 10, 11}) DrawLayer(layer);
      return;
    }
    if (!flag) DRAW_Capture(kCaptureSlot);
    DRAW_Capture_Put(BackBuffer);
    DRAW_Image_Free(kCaptureSlot);
    for (int32_t layer : {0, 5, 4, 1, 2, 3}) DrawLayer(layer);
  } else {
    FillBackBuffer(0);
  }
}

void ScreenObjectManager::DrawAll() {
  gShakeX = gShakeY = 0;
  DRAW_Scene_Show(1);
  if (gGameContext && gGameContext->fill_mode) {
    FillBackBuffer(gGameContext->fill_colour);
  } else if (SceneIsShown()) {
    DRAW_Capture(kCaptureSlot);
    if (gCurrentScreens.effect) DRAW_Scene_Show(0);
    DRAW_Capture_Put(BackBuffer);
    DRAW_Image_Free(kCaptureSlot);
    for (int32_t layer : {0, 5, 4, 1, 2, 3, 9, 10, 11}) DrawLayer(layer);
  } else {
    FillBackBuffer(0);
  }
}

int32_t ScreenObjectManager::LayerHasObjects(int32_t layer) {
  return CountInLayer(layer) > 0 ? 1 : 0;
}

int32_t ScreenObjectManager::CountInLayer(int32_t layer) const {
  if (layer == -1) layer = LIST_APPEND;
  if (layer == -2) layer = LIST_PREPEND;
  PtrList* list = List(layer);
  return list ? list->Count() : 0;
}

ScreenObject* ScreenObjectManager::ObjectAt(int32_t layer, int32_t n) {
  PtrList* list = layer >= 0 && layer < SCREEN_LAYER_COUNT ? lists_[layer] : nullptr;
  return list ? static_cast<ScreenObject*>(list->At(n)) : nullptr;
}

void FillBackBuffer(uint16_t colour) {
  if (BackBuffer) FillSurfaceRect(BackBuffer, nullptr, colour);
}

// Without a manager (before the start-up or after the shut-down) nothing
// can own the object, so it goes at once.
ScreenObject* AddScreenObject(ScreenObject* object, const ScreenObjectParams* params) {
  if (gScreenObjects) return gScreenObjects->Add(object, params);
  delete object;
  return nullptr;
}
bool RegisterScreen(ScreenObject* object, const ScreenObjectParams* params) {
  return AddScreenObject(object, params) != nullptr;
}
ScreenObject* AddScreenObjectFront(ScreenObject* object, const ScreenObjectParams* params) {
  if (gScreenObjects) return gScreenObjects->AddFront(object, params);
  delete object;
  return nullptr;
}
ScreenObject* AddScreenObjectCreated(ScreenObject* object, const ScreenObjectParams* params) {
  if (gScreenObjects) return gScreenObjects->AddCreated(object, params);
  delete object;
  return nullptr;
}
void UpdateScreenObjects() {
  if (gScreenObjects) gScreenObjects->Update();
}
void FlushScreenObjects() {
  if (gScreenObjects) gScreenObjects->FlushPending();
}
void ReapScreenObjects() {
  if (gScreenObjects) gScreenObjects->ReapDead();
}
