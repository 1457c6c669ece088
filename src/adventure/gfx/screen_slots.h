// Scene services shared by the script commands and the screens: the
// current-object slots and object tables, the scene reset, the layer
// drawing, the screen-object wrappers, the transition starters, script
// loading, the backlog, the music, the background visual and the preloaded
// pictures.
#pragma once

#include <cstdint>

#include "adventure/gfx/screen_object.h"

class MessageWindow;
class MusicStream;
class PtrList;
class TextLayout;

// One current-object slot per kind of special screen object: the object
// fills its slot when it is created and clears it when it goes.
struct CurrentScreens {
  ScreenObject* face_icon;  // the speaker face shown by the text layout
  ScreenObject* visual;     // the background layer
  ScreenObject* effect;     // the running transition effect
  ScreenObject* game_menu;
  ScreenObject* save_menu;  // save/load or replay menu
  ScreenObject* choice_menu;
  ScreenObject* backlog_screen;
  ScreenObject* scenario_map;
  ScreenObject* options_screen;
  ScreenObject* chapter_screen;
  ScreenObject* skill_up_screen;
  ScreenObject* ranking_screen;
  ScreenObject* equipment_screen;
  ScreenObject* cg_gallery;
  ScreenObject* scene_gallery;
  ScreenObject* sound_mode;
  ScreenObject* demo_logo;
  ScreenObject* database;
  ScreenObject* confirmation;
  ScreenObject* movie;
  ScreenObject* caption_box;
  ScreenObject* detail_window;
  ScreenObject* push_start;
  ScreenObject* game_over_banner;
  ScreenObject* rest_time;
};
extern CurrentScreens gCurrentScreens;

constexpr int32_t MESSAGE_WINDOW_COUNT = 16;
constexpr int32_t STAND_SLOT_COUNT = 5;
constexpr int32_t SCRIPT_SPRITE_COUNT = 128;
constexpr int32_t STAFF_ROLL_COUNT = 16;

extern MessageWindow* gMessageWindows[MESSAGE_WINDOW_COUNT];
extern TextLayout* gWindowTexts[MESSAGE_WINDOW_COUNT];
extern ScreenObject* gFaceIcons[MESSAGE_WINDOW_COUNT];
extern ScreenObject* gStandSlots[STAND_SLOT_COUNT];
extern ScreenObject* gScriptSprites[SCRIPT_SPRITE_COUNT];
extern ScreenObject* gStaffRollObjects[STAFF_ROLL_COUNT];

// Empties every slot and object table (the start-up's first step).
void ClearSceneTables();
// The backlog cleared, every screen object killed and reaped, the slots and
// tables emptied.
void ResetScene();
// The adventure overlay's layers into the back buffer.
void DrawScreenLayers();

ScreenObject* AddScreenObject(ScreenObject* object, const ScreenObjectParams* params);
// Registers an object made by a factory: false (and nothing registered)
// when the factory gave null or there is no manager to own it.
bool RegisterScreen(ScreenObject* object, const ScreenObjectParams* params);
ScreenObject* AddScreenObjectFront(ScreenObject* object, const ScreenObjectParams* params);
ScreenObject* AddScreenObjectCreated(ScreenObject* object, const ScreenObjectParams* params);
void UpdateScreenObjects();
void FlushScreenObjects();
void ReapScreenObjects();

// A step of a transition scaled by the effect-speed setting: halved at 1,
// doubled at 3.
int32_t ScaleEffectStep(int32_t n);

// Transition starters (commands 46-67).
void FadeIn(int32_t n);
void FadeOut(int32_t n);
// Kinds 2 and 4 fade in, 3 and 5 out (commands 48, 49, 52, 53).
void FadeTransition(int32_t kind, int32_t n);
void StartTileDissolve(int32_t n, int32_t out);
void StartDiamondTiles(int32_t n);
void DiamondTilesOut(int32_t n);
void CrossFadeVisual(int32_t visual, int32_t n);
void StartScreenDim(int32_t ignored, int32_t draw_flag);
ScreenObject* EndScreenDim();
void StartDiveEffect();
void StartLogoutEffect();
void StartAbortEffect();

void LoadScript(const char* name, int32_t label);
void LoadLabel(int32_t label);

void FinishStandFadeIn();
int32_t RemoveStandSlot(int32_t slot);
void CloseMessageWindows();

struct BacklogRecord {
  int32_t kind;  // the speaker or voice kind
  char text[1024];
};
static_assert(sizeof(BacklogRecord) == 1028);
// BacklogRecords, oldest first, owned.
extern PtrList* gBacklog;
void AppendBacklog(int32_t kind, const char* text);
void ClearBacklog();

extern MusicStream* gBgmStream;
// The track playing, -1 for none.
extern int32_t gCurrentBgm;
// Hundredths of a decibel for a 0..128 music volume setting.
int32_t BgmVolumeLevel(int32_t setting);
void PlayBgm(int32_t track, int32_t from_loop);
void PlayBgmFadeIn(int32_t track, int32_t duration_ms, int32_t from_loop);
void StopBgm();
void FadeOutBgm(int32_t duration_ms);
void PauseBgm();
void ResumeBgm();

void ShowVisual(int32_t visual);
int32_t RemoveVisual();
void MarkVisualSeen(int32_t visual);

// Pictures held in the picture cache for the script.
extern PtrList* gPreloadList;
void PreloadPicture(const char* name, int32_t keyed);
void ClearPreloads();

// The decimal digits of value, least significant first, padded with zeros
// to `count`; returns how many were written.
int32_t SplitDigitsPadded(int32_t value, int32_t* digits, int32_t count);
