/*
 * Builds the adventure side in dependency order, drives it frame by frame and takes it apart
 * again. g_started is set only at the end of a complete start-up and gates both the frame update
 * and the overlay, so neither touches half-built objects. Each frame first turns mouse, pad and
 * keys into request globals, then runs the script scheduler, then the screen objects. The overlay
 * draws the scene layers and, over them, three markers whose strengths move one step per draw. The
 * release copes with a start-up that stopped early, since it tests or deletes pointers that may
 * still be null.
 */
#include "adventure/run/adv_startup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/frame_input.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/picture_preloads.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/record_text.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_archives.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/run/music.h"
#include "adventure/run/scheduler.h"
#include "adventure/run/script_loading.h"
#include "adventure/scene/scene_layers.h"
#include "adventure/scene/transition.h"
#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/backlog.h"
#include "adventure/text/cell_font.h"
#include "adventure/text/glyph_font.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"
#include "battle/battle_script.h"
#include "battle/replay.h"
#include "host/audio.h"
#include "host/files.h"
#include "platform/shell/app.h"
#include "platform/shell/input.h"
#include "platform/shell/ptr_list.h"
#include "platform/shell/random.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "stage/se.h"

GameScriptEngine* gScriptEngine = nullptr;
// Borrowed from gAniCache, which keeps the set; the release only nulls this pointer.
AniSet* gCursorAni = nullptr;
int32_t gCgCount = 174;
int32_t gExtraPicture4 = 0;
int32_t gExtraPicture5 = 0;
ReplaySummary gReplaySummaries[100];

namespace {

bool g_started = false;
int32_t g_last_mouse_x = -1;
int32_t g_last_mouse_y = -1;
int32_t g_play_frames = 0;
int32_t g_marker_tick = 0;
// The three marker strengths, each held within 0 and 256 by StepLevel and used as blend levels.
int32_t g_skip_level = 0;
int32_t g_wait_level = 0;
int32_t g_voice_level = 0;
int32_t g_voice_step = 16;

const char* const kPreloadedAni[] = {
    "GameMenu.ani", "Config.ani",    "BackLog.ani", "MenuTitle.ani", "Message.ani",
    "SaveMenu.ani", "ScrollBar.ani", "Flow.ani",    "Cursor.ani",    "SkillUp.ani"};

int32_t Fail() {
  AbandonStartup();
  return 0;
}

// Requests are rebuilt from zero here, so a press lasts one frame. While the right button is down
// the middle button is ignored altogether; the pad and the control keys are read in either case.
void UpdateRequests() {
  gMenuRequest = 0;
  gSkipHeld = 0;
  gBacklogRequest = 0;
  if (MouseButtonState & MOUSE_RIGHT_PRESSED) {
    gMenuRequest = 1;
  } else if (!(MouseButtonState & MOUSE_RIGHT)) {
    const int32_t option = gSystemData.middle_button;
    if (MouseButtonState & MOUSE_MIDDLE_PRESSED) {
      if (option == 0) gSkipHeld = 1;
      if (option == 1) gMenuRequest = 1;
      if (option == 2) gBacklogRequest = 1;
    }
    // Holding the middle button keeps the skip on after the frame of the press, while the menu and
    // backlog options answer to the press alone.
    if ((MouseButtonState & MOUSE_MIDDLE) && option == 0) gSkipHeld = 1;
  }
  if (GamePad.pressed & PAD_BUTTON3) gBacklogRequest = 1;
  if ((GamePad.held & PAD_BUTTON4) || IsKeyDown(DIK_LCONTROL) || IsKeyDown(DIK_RCONTROL)) {
    gSkipHeld = 1;
  }
  // Comes last so that flow state 11 overrules every source of the skip above.
  if (gFlowState == 11) gSkipHeld = 0;
}

// Only a move that ends inside the 640x480 screen counts. After a reset the remembered position is
// -1, so a pointer already on the screen counts as moved in the first frame.
void UpdateMouseMoved() {
  gMouseMoved = (MouseX != g_last_mouse_x || MouseY != g_last_mouse_y) && MouseX >= 0 &&
                MouseX <= 639 && MouseY >= 0 && MouseY <= 479;
  g_last_mouse_x = MouseX;
  g_last_mouse_y = MouseY;
}

bool AnySceneFinished(std::initializer_list<int32_t> scenes) {
  for (int32_t s : scenes) {
    if (gSystemData.scene_records[s][2]) return true;
  }
  return false;
}

// On the title's extra pages a press leaves for the title menu.
void TitleEscape() {
  const GameContext& c = *gGameContext;
  if (!TextEqualsIgnoreCase(c.script_name, "Title.bin")) return;
  const bool extras = (c.label == 5 && AnySceneFinished({136, 137, 181, 182, 183})) ||
                      (c.label == 6 && AnySceneFinished({323, 324, 325}));
  if (!extras || !ConfirmPress()) return;
  ResetScene();
  CreateGameMenu();
  FadeOutBgm(1000);
  LoadLabel(7);
  // Set last, so this 20-frame wait holds whatever the calls above left in WaitKind.
  WaitKind = WAIT_FRAMES;
  gWaitCounter = 20;
}

// Steps of 32 cross the whole range in 8 draws, steps of 16 in 16.
int32_t StepLevel(int32_t level, int32_t delta) {
  return std::clamp(level + delta, 0, 256);
}

bool VoicePlaying() {
  host::Voice* v = gVoiceBuffer ? gVoiceBuffer->Buffer() : nullptr;
  return v && (host::VoiceGetStatus(v) & host::VOICE_PLAYING);
}

// The game menu exists and is idle.
bool GameMenuIdle() {
  return gCurrentScreens.game_menu && gCurrentScreens.game_menu->state == 0;
}

// A loaded battle map of the script kind shows the marker whatever the wait; otherwise the wait
// must be 2-8 or 10-13, which leaves out 9.
bool SkipMarkerShown() {
  if (gFlowState != 0 || !gSkipActive || !GameMenuIdle()) return false;
  if (BattleMapLoaded() && BattleKind == BKIND_SCRIPT) return true;
  return (WaitKind >= 2 && WaitKind <= 8) || (WaitKind >= 10 && WaitKind <= 13);
}

// gWaitWindow can come from a save file (LoadSlot), so it is range-checked before it indexes the
// table. A non-null result also tells ClickMarkerShown that the same index is valid for
// gWindowTexts.
const MessageWindow* WaitedWindow() {
  if (gWaitWindow < 0 || gWaitWindow >= MESSAGE_WINDOW_COUNT) return nullptr;
  return gMessageWindows[gWaitWindow];
}

bool ClickMarkerShown() {
  if (WaitKind != WAIT_MESSAGE || gFlowState != 0 || gSkipToggle || gSkipActive) return false;
  const MessageWindow* w = WaitedWindow();
  if (!w || (w->kind != 0 && w->kind != 1)) return false;
  TextLayout* text = gWindowTexts[gWaitWindow];
  return text && text->IsTypingDone();
}

void DrawMarkers() {
  g_marker_tick = (g_marker_tick + 1) % 20;
  // Twenty draws make one cycle of five animation steps, 0 to 4, four draws each: a count of 7
  // gives step 1.
  const int32_t tick = g_marker_tick / 4;
  if (SkipMarkerShown()) {
    // While skipping, the other two markers only fade.
    g_skip_level = StepLevel(g_skip_level, 32);
    g_voice_level = StepLevel(g_voice_level, -16);
    g_wait_level = StepLevel(g_wait_level, -32);
  } else {
    g_skip_level = StepLevel(g_skip_level, -32);
    g_wait_level = StepLevel(g_wait_level, ClickMarkerShown() ? 32 : -32);
    if (VoicePlaying()) {
      // Pulses between 128 and 256.
      g_voice_level = StepLevel(g_voice_level, g_voice_step);
      if (g_voice_level >= 256) {
        g_voice_step = -16;
      } else if (g_voice_step < 0 && g_voice_level <= 128) {
        g_voice_step = 16;
      }
    } else {
      g_voice_level = StepLevel(g_voice_level, -16);
      // Restored so that the next voice starts by rising, even if this one ended on the way down.
      g_voice_step = 16;
    }
  }
  if (!gCursorAni) return;
  if (g_skip_level > 0) gCursorAni->Draw(gBackBuffer, 2, 2, 2, tick, BLEND_ALPHA, g_skip_level);
  const MessageWindow* w = WaitedWindow();
  if (g_wait_level > 0 && w && w->kind == 0) {
    gCursorAni->Draw(gBackBuffer, w->x2 - 17, w->y2 - 17, 1, tick, BLEND_ALPHA, g_wait_level);
  }
  if (g_voice_level > 0) {
    // The half-strength copy, two pixels further down and right, must be drawn first so that the
    // additive one lies over it.
    gCursorAni->Draw(gBackBuffer, MouseX + 36, MouseY + 36, 0, tick, BLEND_ALPHA,
                     g_voice_level / 2);
    gCursorAni->Draw(gBackBuffer, MouseX + 34, MouseY + 34, 0, tick, BLEND_ADD, g_voice_level);
  }
}

// Takes the pointer by reference so that the global itself becomes null, which the null tests
// elsewhere rely on.
template <typename T>
void DeleteAndClear(T*& p) {
  delete p;
  p = nullptr;
}

// The kept replays 1-100: the wave each reached and its file's date; a
// slot without a readable replay is empty (stage -1).
void LoadReplaySummaries() {
  for (int32_t i = 0; i < 100; ++i) {
    ReplaySummary& r = gReplaySummaries[i];
    r = ReplaySummary{-1, 0, 0, 0, 0, 0, 0};
    char path[32];
    std::snprintf(path, sizeof path, "Replay\\Replay%03d.dat", i + 1);
    host::LocalTime t{};
    if (Replay_Load(i + 1, 1) && host::FileModifiedTime(path, &t)) {
      r = ReplaySummary{Replay_Wave_Get(), t.year, t.month, t.day, t.hour, t.minute, t.second};
    }
    // Runs for failed slots too, and only after the wave has been read, so no replay stays loaded
    // from one slot to the next.
    Replay_Clear();
  }
}

}  // namespace

// The counts come from saves and the shake from scripts and saves, so
// they are stepped without overflowing: the hours stop at the highest
// value, and the shake is worked out in 64 bits and held within 0 and the
// highest amplitude.
void CountPlayTime() {
  if (++g_play_frames < 30) return;
  g_play_frames = 0;
  GameContext& c = *gGameContext;
  // Compared with < rather than ==, so a seconds value of 75 from a save also wraps to 0 and
  // carries a minute. Normally 1:59:59 becomes 2:00:00.
  if (c.play_seconds < 59) {
    ++c.play_seconds;
    return;
  }
  c.play_seconds = 0;
  if (c.play_minutes < 59) {
    ++c.play_minutes;
    return;
  }
  c.play_minutes = 0;
  if (c.play_hours < INT32_MAX) ++c.play_hours;
}

void ShakeScreen() {
  GameContext& c = *gGameContext;
  const int64_t next = static_cast<int64_t>(c.shake_amplitude) - c.shake_decay;
  c.shake_amplitude = static_cast<int32_t>(std::clamp<int64_t>(next, 0, INT32_MAX));
  if (c.shake_amplitude > 0) {
    const int32_t e = c.shake_amplitude;
    // At amplitude 320 the remainder is below 21 and 10 is taken off, so the offset stays within
    // 10 pixels. Below 16 both terms are 0 and the screen rests while the amplitude runs out.
    gShakeX = GameRand() % (e / 16 + 1) - e / 32;
    gShakeY = GameRand() % (e / 16 + 1) - e / 32;
  } else {
    c.shake_amplitude = 0;
    gShakeX = gShakeY = 0;
  }
}

int32_t CreateAdvCaches() {
  AdvKernelCreate();
  if (!gSoundCache) gSoundCache = new SoundCache();
  return 1;
}

int32_t AdvStarted() {
  return g_started ? 1 : 0;
}

int32_t AdvStartup() {
  g_started = false;
  ResetAdvFrameState();
  FreeGlyphFonts();
  ClearSceneTables();
  gFlowState = 0;

  // Must come before the sound volumes below are worked out from gSystemData.
  LoadSystemData();
  gExtraPicture4 = host::FileExists("Bmp\\Meka\\zako_w48_004.grp") ? 1 : 0;
  // Set on each start, so a count of 180 from an earlier start does not outlive the file that
  // allowed it.
  gCgCount = 174;
  gExtraPicture5 = 0;
  if (host::FileExists("Bmp\\Meka\\zako_w48_005.grp")) {
    gExtraPicture5 = 1;
    gCgCount = 180;
  }

  if (!MountArchives()) return Fail();
  gPreloadList = new PtrList();
  // Evaluated left to right and stopped at the first failure, so the fonts and tables load only
  // once the caches exist.
  if (!CreateAdvCaches() || !LoadGlyphFonts() || !LoadInfoTables()) return Fail();

  for (int32_t i = 0; i < 9; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "System%02d.wav", i + 1);
    // i runs from 0 but the files from 1: slot 0 holds System01.wav, slot 8 System09.wav.
    gSystemSounds[i] = gSoundCache->Get(gMainFileSystem, name);
  }
  gBgmStream = new MusicStream();
  gCurrentBgm = -1;
  gVoiceBuffer = new SoundBuffer();
  gGameContext = new GameContext();
  gBacklog = new PtrList();
  gScriptEngine = new GameScriptEngine();

  LoadScript("Title.bin", 0);
  WaitKind = WAIT_IDLE;

  const int32_t se = gSystemData.se_volume;
  gSoundCache->SetVolume(SoundVolumeLevel(se));
  // Multiplied before dividing to keep the precision of whole numbers: a setting of 128 gives 50,
  // 64 gives 25.
  SE_Set_Volume(se * 50 / 128);

  host::CreateDirectory("Replay");
  host::CreateDirectory("Save");
  LoadCellFonts(gMainFileSystem);

  LoadSaveSummaries();
  LoadReplaySummaries();

  for (const char* name : kPreloadedAni) {
    AniSet* set = gAniCache->Get(gMainFileSystem, name, 1);
    if (TextEqualsIgnoreCase(name, "Cursor.ani")) gCursorAni = set;
  }
  CreateGameMenu();
  g_started = true;
  return 1;
}

void AdvShutdown() {
  // Copied first because AdvRelease clears the flag. Without a completed start-up the settings
  // file is left as it is.
  const bool started = g_started;
  AdvRelease();
  if (started) SaveSystemData();
}

void AdvRelease() {
  g_started = false;
  ResetScene();
  // The script loops come from gSoundCache, so they are let go while it still exists.
  ReleaseScriptSounds();
  if (gVoiceBuffer) gVoiceBuffer->Close();
  DeleteAndClear(gVoiceBuffer);
  ClearBacklog();
  DeleteAndClear(gBacklog);
  DeleteAndClear(gScriptEngine);
  DeleteAndClear(gGameContext);
  DeleteAndClear(gBgmStream);
  // With no current track, the next start can play the same track again instead of having PlayBgm
  // turn it away.
  gCurrentBgm = -1;
  // These came from gSoundCache, deleted next, so they are only dropped here and not deleted one
  // by one.
  for (SoundBuffer*& s : gSystemSounds) s = nullptr;
  DeleteAndClear(gSoundCache);
  ClearPreloads();
  DeleteAndClear(gPreloadList);
  gCursorAni = nullptr;
  // The screen objects, the cell fonts, the .ani and picture caches and the
  // back buffer.
  AdvKernelDestroy();
  FreeArchives();
  FreeGlyphFonts();
}

void ResetAdvFrameState() {
  g_last_mouse_x = g_last_mouse_y = -1;
  g_play_frames = 0;
  g_marker_tick = 0;
  g_skip_level = g_wait_level = g_voice_level = 0;
  g_voice_step = 16;
  gMenuRequest = gBacklogRequest = gMouseMoved = 0;
  gShakeX = gShakeY = 0;
}

void AdvFrameUpdate() {
  if (!g_started) return;
  UpdateRequests();
  UpdateMouseMoved();
  if (ConfirmPress()) gSkipToggle = 0;
  // Cleared ahead of the scheduler, so a click marked as used stays so only until the next frame.
  gClickConsumed = 0;
  CountPlayTime();
  ShakeScreen();
  RunScriptScheduler();
  FlushScreenObjects();
  ReapScreenObjects();
  // Runs after the scheduler, so the label and wait it sets take effect from the next frame's
  // scheduler run.
  TitleEscape();
  UpdateScreenObjects();
}

void DrawAdvOverlay() {
  if (!g_started) return;
  DrawScreenLayers();
  DrawMarkers();
}
