#include "adventure/gfx/screen_slots.h"

#include <cstring>

#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/record_text.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_archives.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/scheduler.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/transition_effect.h"
#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"
#include "host/audio.h"
#include "platform/raster/display.h"
#include "platform/shell/ptr_list.h"
#include "platform/sound/music_stream.h"

CurrentScreens gCurrentScreens = {};
MessageWindow* gMessageWindows[MESSAGE_WINDOW_COUNT];
TextLayout* gWindowTexts[MESSAGE_WINDOW_COUNT];
ScreenObject* gFaceIcons[MESSAGE_WINDOW_COUNT];
ScreenObject* gStandSlots[STAND_SLOT_COUNT];
ScreenObject* gScriptSprites[SCRIPT_SPRITE_COUNT];
ScreenObject* gStaffRollObjects[STAFF_ROLL_COUNT];

PtrList* gBacklog = nullptr;
MusicStream* gBgmStream = nullptr;
int32_t gCurrentBgm = -1;
PtrList* gPreloadList = nullptr;

namespace {

void FillBackBuffer(uint16_t colour) {
  if (BackBuffer) FillSurfaceRect(BackBuffer, nullptr, colour);
}

bool KeepsWindows() {
  return gGameContext && gGameContext->variables[VAR_KEEP_WINDOWS] != 0;
}

// "In" transitions start from the scene as it stands, with the fill mode
// off and the stand pictures fully in.
void BeginInTransition() {
  if (gGameContext) gGameContext->fill_mode = 0;
  FlushScreenObjects();
  ReapScreenObjects();
  FinishStandFadeIn();
  if (gScreenObjects) gScreenObjects->Draw(0);
}

// "Out" transitions replace any effect still running.
void BeginOutTransition() {
  FlushScreenObjects();
  ReapScreenObjects();
  if (gScreenObjects) gScreenObjects->Draw(0);
  if (gCurrentScreens.effect) gCurrentScreens.effect->Kill();
}

void Register(TransitionEffectKind kind, const ScreenObjectParams& params) {
  if (ScreenObject* effect = NewTransitionEffect(kind)) AddScreenObject(effect, &params);
}

ScreenObjectParams Words(std::initializer_list<std::pair<int, int32_t>> words) {
  ScreenObjectParams p{};
  for (auto [i, v] : words) p.words[i] = v;
  return p;
}

void CloseUnlessKept() {
  if (!KeepsWindows()) CloseMessageWindows();
}

}  // namespace

void ClearSceneTables() {
  gCurrentScreens = {};
  for (auto& w : gMessageWindows) w = nullptr;
  for (auto& t : gWindowTexts) t = nullptr;
  for (auto& f : gFaceIcons) f = nullptr;
  for (auto& s : gStandSlots) s = nullptr;
  for (auto& s : gScriptSprites) s = nullptr;
  for (auto& s : gStaffRollObjects) s = nullptr;
}

void ResetScene() {
  ClearBacklog();
  if (gScreenObjects) gScreenObjects->KillAll();
  ClearSceneTables();
}

void DrawScreenLayers() {
  const bool fill = gGameContext && gGameContext->fill_mode;
  if (fill) {
    FillBackBuffer(gGameContext->fill_colour);
  } else if (!gCurrentScreens.visual && !gCurrentScreens.effect && !BattleMapLoaded() &&
             WaitKind != WAIT_TITLE) {
    FillBackBuffer(0);
  }
  if (!gScreenObjects) return;
  if (gCurrentScreens.effect) {
    gScreenObjects->DrawLayer(12);
  } else if (!fill) {
    for (int32_t layer : {0, 5, 4, 1, 2, 3}) gScreenObjects->DrawLayer(layer);
  }
  for (int32_t layer : {9, 10, 6, 7, 8, 11}) gScreenObjects->DrawLayer(layer);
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

int32_t ScaleEffectStep(int32_t n) {
  if (gSystemData.effect_speed == 1) return n / 2;
  if (gSystemData.effect_speed == 3) return n * 2;
  return n;
}

void FadeIn(int32_t n) {
  FadeTransition(0, n);
}
void FadeOut(int32_t n) {
  FadeTransition(1, n);
}

void FadeTransition(int32_t kind, int32_t n) {
  const bool in = kind % 2 == 0;
  if (in) {
    BeginInTransition();
  } else {
    BeginOutTransition();
  }
  Register(EFFECT_FADE, Words({{6, ScaleEffectStep(n)}, {8, kind}}));
  if (in) FillBackBuffer(0);
  CloseUnlessKept();
}

void StartTileDissolve(int32_t n, int32_t out) {
  if (out) {
    BeginOutTransition();
    Register(EFFECT_TILE_DISSOLVE, Words({{6, ScaleEffectStep(n)}, {8, 1}}));
  } else {
    BeginInTransition();
    Register(EFFECT_TILE_DISSOLVE, Words({{1, -1}, {6, ScaleEffectStep(n)}, {8, 0}}));
  }
  CloseUnlessKept();
}

void StartDiamondTiles(int32_t n) {
  BeginInTransition();
  Register(EFFECT_DIAMOND_TILES, Words({{6, n}, {8, 0}}));
  CloseUnlessKept();
}

void DiamondTilesOut(int32_t n) {
  BeginOutTransition();
  Register(EFFECT_DIAMOND_TILES, Words({{6, n}, {8, 1}}));
  CloseUnlessKept();
}

void CrossFadeVisual(int32_t visual, int32_t n) {
  if (gGameContext) gGameContext->fill_mode = 0;
  ScreenObjectParams p = Words({{1, visual}, {6, ScaleEffectStep(n)}});
  if (ScreenObject* effect = NewTransitionEffect(EFFECT_CROSS_FADE)) {
    AddScreenObjectCreated(effect, &p);
  }
  CloseUnlessKept();
  FlushScreenObjects();
  ReapScreenObjects();
}

void StartScreenDim(int32_t, int32_t draw_flag) {
  FlushScreenObjects();
  if (gScreenObjects) gScreenObjects->Draw(draw_flag);
  Register(EFFECT_DIMMER, ScreenObjectParams{});
  FlushScreenObjects();
}

ScreenObject* EndScreenDim() {
  ScreenObject* effect = gCurrentScreens.effect;
  if (effect) effect->state = 2;
  return effect;
}

void StartDiveEffect() {
  BeginInTransition();
  Register(EFFECT_DIVE, ScreenObjectParams{});
  CloseMessageWindows();
}

namespace {

void StartLeavingEffect(TransitionEffectKind kind) {
  BeginOutTransition();
  Register(kind, ScreenObjectParams{});
  CloseMessageWindows();
  RemoveVisual();
  for (int32_t slot = 0; slot < STAND_SLOT_COUNT; ++slot) RemoveStandSlot(slot);
}

}  // namespace

void StartLogoutEffect() {
  StartLeavingEffect(EFFECT_LOGOUT);
}
void StartAbortEffect() {
  StartLeavingEffect(EFFECT_ABORT);
}

void LoadScript(const char* name, int32_t label) {
  if (gScriptEngine) gScriptEngine->LoadFile(gMainFileSystem, name);
  if (gGameContext) {
    CopyText(gGameContext->script_name, sizeof gGameContext->script_name, name);
    for (int32_t i = 0; i < SCRIPT_INFO_COUNT; ++i) {
      if (TextEqualsIgnoreCase(gScriptInfo[i].name, name)) {
        gGameContext->script_index = i;
        break;
      }
    }
  }
  LoadLabel(label);
}

void LoadLabel(int32_t label) {
  if (gScriptEngine) gScriptEngine->JumpToLabel(label);
  if (gGameContext) {
    gGameContext->label = label;
    gGameContext->position = 0;
  }
  gCommandCount = 0;
}

void FinishStandFadeIn() {
  for (ScreenObject* stand : gStandSlots) {
    if (stand && stand->state == 0) {
      stand->state = 1;
      stand->counter = 256;
    }
  }
}

int32_t RemoveStandSlot(int32_t slot) {
  if (slot < 0 || slot >= STAND_SLOT_COUNT || !gStandSlots[slot]) return 0;
  ScreenObject* stand = gStandSlots[slot];
  if (!gCurrentScreens.visual && gGameContext && gGameContext->fill_mode) {
    stand->Kill();
  } else {
    stand->Close();
  }
  if (gGameContext) gGameContext->stand[slot] = -1;
  return 1;
}

void CloseMessageWindows() {
  for (TextLayout*& text : gWindowTexts) {
    if (text) text->Close();
    text = nullptr;
  }
  for (MessageWindow* window : gMessageWindows) {
    if (!window) continue;
    window->RemoveNamePlate();
    window->CloseChildren();
  }
  for (ScreenObject*& face : gFaceIcons) {
    if (face) face->Close();
    face = nullptr;
  }
}

void AppendBacklog(int32_t kind, const char* text) {
  if (!gBacklog) return;
  auto* record = new BacklogRecord{};
  record->kind = kind;
  // Texts may run to 4 KiB; the record keeps what fits, whole characters.
  CopyText(record->text, sizeof record->text, text);
  gBacklog->Append(record);
  while (gBacklog->Count() > gSystemData.backlog_size && gBacklog->Count() > 0) {
    delete static_cast<BacklogRecord*>(gBacklog->First());
    gBacklog->RemoveCurrent();
  }
}

void ClearBacklog() {
  if (!gBacklog) return;
  for (void* p = gBacklog->First(); p; p = gBacklog->Next()) delete static_cast<BacklogRecord*>(p);
  gBacklog->Clear();
}

int32_t BgmVolumeLevel(int32_t setting) {
  if (setting <= 0) return host::kVolumeSilent;
  return (setting * 115 / 128 - 128) * 5000 / 128;
}

namespace {

bool OpenTrack(int32_t track) {
  gCurrentBgm = track;
  return gBgmStream->Open(gMainFileSystem, gBgmInfo[track].file);
}

int32_t TrackStart(int32_t track, int32_t from_loop) {
  return from_loop ? gBgmInfo[track].loop : 0;
}

}  // namespace

void PlayBgm(int32_t track, int32_t from_loop) {
  if (track == gCurrentBgm || track < 0 || track >= BGM_INFO_COUNT || !gBgmStream) return;
  gSystemData.bgm_heard[track] = 1;
  if (!OpenTrack(track)) return;
  if (host::Voice* voice = gBgmStream->Buffer()) {
    host::VoiceSetVolume(voice, BgmVolumeLevel(gSystemData.bgm_volume));
  }
  int32_t start = TrackStart(track, from_loop);
  if (gBgmInfo[track].loop != -1) {
    gBgmStream->PlayLooped(gBgmInfo[track].loop, start);
  } else {
    gBgmStream->Play(start);
  }
}

void PlayBgmFadeIn(int32_t track, int32_t duration_ms, int32_t from_loop) {
  if (track == gCurrentBgm || track < 0 || track >= BGM_INFO_COUNT || !gBgmStream) return;
  if (!OpenTrack(track)) return;
  int32_t level = BgmVolumeLevel(gSystemData.bgm_volume);
  int32_t start = TrackStart(track, from_loop);
  if (gBgmInfo[track].loop != -1) {
    gBgmStream->PlayLoopedFadeIn(duration_ms, level, gBgmInfo[track].loop, start);
  } else {
    gBgmStream->PlayFadeIn(duration_ms, level, start);
  }
}

void StopBgm() {
  gCurrentBgm = -1;
  if (gBgmStream) gBgmStream->Stop();
}

void FadeOutBgm(int32_t duration_ms) {
  gCurrentBgm = -1;
  if (gBgmStream) gBgmStream->FadeOut(duration_ms);
}

void PauseBgm() {
  if (gBgmStream) gBgmStream->Pause();
}

void ResumeBgm() {
  if (gBgmStream) gBgmStream->Resume();
}

void ShowVisual(int32_t visual) {
  RemoveVisual();
  ScreenObjectParams p = Words({{1, visual}});
  if (ScreenObject* layer = NewBackgroundLayer()) AddScreenObject(layer, &p);
  if (gGameContext) gGameContext->visual = visual;
  MarkVisualSeen(visual);
}

int32_t RemoveVisual() {
  if (!gCurrentScreens.visual) return 0;
  gCurrentScreens.visual->Kill();
  gCurrentScreens.visual = nullptr;
  if (gGameContext) gGameContext->visual = -1;
  if ((!gGameContext || !gGameContext->fill_mode) && !gCurrentScreens.visual) ShowBattleScene();
  return 1;
}

void MarkVisualSeen(int32_t visual) {
  if (visual < 0) return;
  for (int32_t entry = 0; entry < SD_CG_ENTRIES; ++entry) {
    for (int32_t k = 0; k < SD_CG_VISUALS; ++k) {
      if (gCgInfo[entry].visuals[k] != visual) continue;
      if (gSystemData.cg_seen[entry][k] == 0) {
        gSystemData.cg_seen[entry][k] = 1;
        SaveSystemData();
      }
      return;
    }
  }
}

void PreloadPicture(const char* name, int32_t keyed) {
  if (!gPreloadList || !gPictureCache) return;
  if (Surface* picture = gPictureCache->Get(gMainFileSystem, name, keyed)) {
    gPreloadList->Append(picture);
  }
}

void ClearPreloads() {
  if (!gPreloadList) return;
  for (void* p = gPreloadList->First(); p; p = gPreloadList->Next()) {
    if (gPictureCache) gPictureCache->Release(static_cast<Surface*>(p));
  }
  gPreloadList->Clear();
}

int32_t SplitDigitsPadded(int32_t value, int32_t* digits, int32_t count) {
  int32_t n = 0;
  for (uint32_t v = value > 0 ? static_cast<uint32_t>(value) : 0; v; v /= 10) {
    digits[n++] = static_cast<int32_t>(v % 10);
  }
  while (n < count) digits[n++] = 0;
  return n;
}
