// A command registers its screen and sets the wait on which the script
// rests until the screen is done; a screen that cannot be made is not waited
// for, so the story never rests on an object that does not exist.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>

#include "adventure/gfx/dib.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/records/game_context.h"
#include "adventure/records/progress.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "screens/screen_commands.h"

#include "adventure/base/adv_hooks.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/script/script_command_groups.h"
#include "adventure/script/script_command_table.h"
#include "adventure/script/script_commands.h"
#include "adventure/script/script_engine.h"
#include "adventure/script/script_executor.h"
#include "battle/battle_script.h"
#include "battle/replay.h"
#include "battle_modes/bat_menu.h"
#include "battle_modes/preview.h"
#include "battle_modes/wave.h"
#include "host/files.h"
#include "platform/raster/display.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"
#include "screens/database/database_screen.h"
#include "screens/database/detail_window.h"
#include "screens/effects/demo_logo.h"
#include "screens/effects/digit_rain.h"
#include "screens/effects/download_effect.h"
#include "screens/effects/heartbeat_line.h"
#include "screens/effects/hex4_tiles.h"
#include "screens/effects/opening_movie.h"
#include "screens/effects/picture_band.h"
#include "screens/effects/picture_drift.h"
#include "screens/effects/push_start_effect.h"
#include "screens/effects/rest_time_display.h"
#include "screens/effects/tiled_scroll_effect.h"
#include "screens/effects/voice_message_popup.h"
#include "screens/galleries/cg_gallery.h"
#include "screens/galleries/ending_picture.h"
#include "screens/galleries/scene_gallery.h"
#include "screens/galleries/sound_mode_screen.h"
#include "screens/galleries/staff_roll.h"
#include "screens/menus/chapter_end_screen.h"
#include "screens/menus/chapter_title_screen.h"
#include "screens/menus/diagnosis_screen.h"
#include "screens/menus/game_menu.h"
#include "screens/menus/ranking_screen.h"
#include "screens/menus/replay_menu.h"
#include "screens/menus/save_menu.h"
#include "screens/menus/title_screen.h"
#include "screens/widgets/caption_box.h"
#include "screens/widgets/choice_menu.h"
#include "screens/widgets/confirmation_dialog.h"
#include "screens/widgets/script_sprite.h"
#include "stage/cursor.h"
#include "stage/draw.h"

namespace {

// A reads the number of an argument cell and S its text. Neither checks the index, so a caller may
// only ask for arguments its command really has.
int32_t A(const ScriptCell* args, int32_t i) {
  return args[i].value;
}
const char* S(const ScriptCell* args, int32_t i) {
  return args[i].text;
}

// Registers the screen and rests the script on `wait`; without a screen the
// script runs on.
bool OpenScreen(int32_t command, ScreenObject* object, const ScreenObjectParams* params,
                int32_t wait) {
  // The wait is written after registration, so it replaces any wait set while the object was being
  // registered. When registration fails, WaitKind keeps its former value, and the false result
  // lets a caller skip work that belongs to the wait.
  if (RegisterScreen(object, params)) {
    WaitKind = wait;
    return true;
  }
  // "コマンド%d: 作れない画面なので待ちません"
  DebugTrace(
      "\x83R\x83}\x83\x93\x83h%d: \x8d\xec\x82\xea\x82\xc8\x82\xa2\x89\xe6\x96\xca\x82\xc8\x82\xcc"
      "\x82\xc5\x91\xd2\x82\xbf\x82\xdc\x82\xb9\x82\xf1",
      command);
  return false;
}

// CMD_LOAD_FOR_PREPARE and CMD_LOAD_FOR_STAGED_SCENE: the story of the
// slot just chosen in a load menu is brought back for the battle
// preparation's staged scene.
void LoadForBattlePrep(int32_t command) {
  ShowLoadingNotice();
  const int32_t slot = gChosenSlot;
  // The slot indexes both the save files and gSaveSummaries below, so it is checked before either
  // is touched. A refused slot leaves the running story as it was.
  if (!ScriptIndexOk(command, slot, USER_SLOTS)) return;
  GameContextRecord record{};
  // An unreadable slot is not applied: restoring the empty record would
  // throw the running story away.
  if (!ReadSaveSlot(&record, slot, 0)) {
    // "コマンド%d: スロット%dを読めません"
    DebugTrace(
        "\x83R\x83}\x83\x93\x83h%d: \x83X\x83\x8d\x83\x62\x83g%d\x82\xf0\x93\xc7\x82\xdf\x82\xdc"
        "\x82\xb9\x82\xf1",
        command, slot);
    return;
  }
  RewriteSaveSlot(slot);
  // The counter is taken after RewriteSaveSlot, so the record gets the summary's value as it
  // stands then. It has to be in the record before FromRecord copies that into the context.
  if (command == CMD_LOAD_FOR_PREPARE) record.summary_counter = gSaveSummaries[slot].counter;
  GameContext& c = *gGameContext;
  c.FromRecord(record);
  // These resets follow FromRecord so that they hold whatever the record brought: the staged scene
  // starts with no filter, colour shift, shake or fill left over.
  c.mono_filter = c.colour_shift = 0;
  c.shake_amplitude = c.shake_decay = 0;
  c.fill_mode = 0;
  DRAW_Scene_Set(0);
  BatMenu_Stage_Enter();
  if (command == CMD_LOAD_FOR_PREPARE) {
    // The wave's slot number counts from 1 here: save slot 0 is passed as 1.
    Wave_Set_Slot(slot + 1);
    Replay_Clear();
  }
  if (gCurrentScreens.game_menu) {
    // The buttons are built for their kind before the menu opens: 3 for the preparation, 5 for the
    // staged scene. Without a registered game menu nothing opens and the script is given no wait,
    // as nothing could end it.
    BuildGameMenuButtons(command == CMD_LOAD_FOR_PREPARE ? 3 : 5);
    OpenGameMenu();
    WaitKind = WAIT_MESSAGE;
  }
}

// True means that the command belongs to this group, not that its screen opened. A screen that
// could not be made still gives true, so that the caller does not take the command for an unknown
// one.
bool RunTitleCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  switch (command) {
    case CMD_OPENING_MOVIE:
      OpenScreen(command, NewOpeningMovie(), nullptr, WAIT_MOVIE);
      return true;
    case CMD_DEMO_LOGO:
      OpenScreen(command, NewDemoLogo(), nullptr, WAIT_DEMO_LOGO);
      return true;
    case CMD_TITLE_SCREEN:
      BuildGameMenuButtons(0);
      OpenScreen(command, NewTitleScreen(), nullptr, WAIT_TITLE);
      // These lines do not depend on OpenScreen's result: the battle is switched off and the drawn
      // scene hidden even when there is no title to wait for.
      gExecuteAll = 0;
      Battle_Set_Active(0);
      DRAW_Scene_Show(0);
      c.fill_mode = 0;
      return true;
    case CMD_CG_GALLERY:
      OpenScreen(command, NewCgGallery(), nullptr, WAIT_CG_GALLERY);
      return true;
    case CMD_SCENE_GALLERY:
      // The picture effects are cleared before the gallery is registered, so its scenes do not
      // start under a filter, shake or fill of the running story.
      c.mono_filter = c.colour_shift = 0;
      c.shake_amplitude = c.shake_decay = 0;
      c.fill_mode = 0;
      OpenScreen(command, NewSceneGallery(), nullptr, WAIT_SCENE_GALLERY);
      return true;
    case CMD_SOUND_MODE_SCREEN:
      OpenScreen(command, NewSoundModeScreen(), nullptr, WAIT_SOUND_MODE);
      return true;
    case CMD_DIAGNOSIS_SCREEN:
      OpenScreen(command, NewDiagnosisScreen(), nullptr, WAIT_DIAGNOSIS);
      return true;
    case CMD_RANKING_SCREEN: {
      // Adding 1 keeps wave number 0 apart from a call without a score: a zero argument gives 0,
      // while wave 0 gives 1 and wave 7 gives 8.
      ScreenObjectParams p =
          Words({{RANKING_PARAM_SCORE, A(args, 0) != 0 ? Wave_Get_Number() + 1 : 0}});
      OpenScreen(command, NewRankingScreen(), &p, WAIT_RANKING);
      return true;
    }
    case CMD_LOAD_FOR_PREPARE:
    case CMD_LOAD_FOR_STAGED_SCENE:
      LoadForBattlePrep(command);
      return true;
    case CMD_OPEN_GAME_MENU:
      if (gCurrentScreens.game_menu) {
        BuildGameMenuButtons(4);
        OpenGameMenu();
        WaitKind = WAIT_MESSAGE;
      }
      return true;
    case CMD_REPLAY_MENU: {
      ScreenObjectParams p = Words({{SLOT_MENU_PARAM_SAVING, 1}});
      OpenScreen(command, NewReplayMenu(), &p, WAIT_REPLAY_MENU);
      return true;
    }
    default:
      return false;
  }
}

bool RunDatabaseCommand(int32_t command, const ScriptCell* args, int32_t* result) {
  // Opening comes first because it is the one database command that needs no screen yet. For the
  // others a missing database counts as handled, and neither *result nor the wait is changed.
  if (command == CMD_DATABASE_SCREEN) {
    OpenScreen(command, NewDatabaseScreen(), nullptr, WAIT_DATABASE_OPEN);
    return true;
  }
  auto* db = static_cast<DatabaseScreen*>(gCurrentScreens.database);
  if (!db) return true;
  // This reads the first cell for every remaining command, although only CMD_DATABASE_PANEL uses
  // it, so args must hold at least one cell.
  const int32_t a0 = A(args, 0);
  switch (command) {
    case CMD_DATABASE_SET_ENTRIES:
      db->SetEntries(args);
      WaitKind = WAIT_DATABASE_LIST;
      break;
    case CMD_DATABASE_OPEN_ENTRY:
      db->OpenEntry(-1);
      WaitKind = WAIT_DATABASE_ENTRY;
      break;
    case CMD_DATABASE_CLOSE:
      db->Close();
      // The slot in gCurrentScreens is not cleared here, unlike the rest-time display's; the
      // script rests while the screen closes.
      WaitKind = WAIT_DATABASE_GONE;
      break;
    case CMD_DATABASE_GET_CHOSEN_ENTRY:
      *result = db->GetChosenEntry();
      break;
    case CMD_DATABASE_PANEL:
      // One argument selects both the action and its index. 5, 6 and 7 are single actions; from 8
      // on it is a centre cell, so 9 sets cell 1; below 5 it is a side panel counted from 1, so 3
      // shows panel 2. None of these sets a wait.
      if (a0 == 5) {
        db->OpenEntry(5);
      } else if (a0 == 6) {
        db->ShowCenterPanel();
      } else if (a0 == 7) {
        db->HideCenterPanel();
      } else if (a0 >= 8) {
        db->SetCenterPanelCell(a0 - 8);
      } else {
        db->ShowSidePanel(a0 - 1);
      }
      break;
    case CMD_DATABASE_OPEN_SIDE_WINDOW:
      db->OpenSideWindow();
      WaitKind = WAIT_DATABASE_SIDE;
      break;
    case CMD_DATABASE_SIDE_WINDOW_RESULT_A:
      db->SideWindowResultA();
      WaitKind = WAIT_DATABASE_RESULT_A;
      break;
    // Every other command of the group ends up here, so a new database command needs a case of its
    // own above.
    default:  // CMD_DATABASE_SIDE_WINDOW_RESULT_B
      db->SideWindowResultB();
      WaitKind = WAIT_DATABASE_RESULT_B;
      break;
  }
  return true;
}

// The save command marks the current chapter and scene finished, as
// entering the next ones would.
void MarkChapterAndSceneFinished() {
  MarkChapterFinished(gGameContext->map_chapter);
  MarkSceneFinished(gGameContext->map_scene);
}

bool RunBoxCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  auto* detail = static_cast<DetailWindow*>(gCurrentScreens.detail_window);
  // One zeroed block serves all cases, so a word that a case does not set reaches the screen as 0.
  // The block lives on the stack: a screen has to take what it needs from it during registration.
  ScreenObjectParams p{};
  switch (command) {
    case CMD_CONFIRMATION_DIALOG:
      p.SetPointer(CONFIRMATION_PARAM_QUESTION, S(args, 0));
      OpenScreen(command, NewConfirmationDialog(), &p, WAIT_CONFIRM);
      return true;
    case CMD_SAVE_MENU:
      // A nonzero argument only asks the question; nothing is marked and no menu opens here. With
      // 0 the chapter and scene are marked before the menu is registered, so the marks are in
      // place by the time a slot can be chosen, and they remain even if the menu cannot be made.
      if (a0 != 0) {
        // "セーブしますか？"
        p.SetPointer(CONFIRMATION_PARAM_QUESTION,
                     "\x83Z\x81[\x83u\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H");
        OpenScreen(command, NewConfirmationDialog(), &p, WAIT_SAVE_CONFIRM);
      } else {
        p.words[SLOT_MENU_PARAM_SAVING] = 1;
        MarkChapterAndSceneFinished();
        OpenScreen(command, NewSaveMenu(), &p, WAIT_SAVE_MENU);
      }
      return true;
    case CMD_DEVELOPED_WINDOW:
      // A negative value ends the command with no window and no wait; 0 is an ordinary value and
      // does open one.
      if (c.pending_development < 0) return true;
      p.words[DETAIL_PARAM_NO_PORTRAIT] = 1;
      p.SetPointer(DETAIL_PARAM_TEXT, "");
      // The counter is reset only when WAIT_DEVELOPED has really begun. After a failed open the
      // earlier wait state stays whole.
      if (OpenScreen(command, NewDetailWindow(), &p, WAIT_DEVELOPED)) gWaitCounter = 0;
      return true;
    case CMD_DETAIL_WINDOW_OPEN:
      // A window that is already open is kept, and the script runs on without waiting for it.
      if (detail) return true;
      p.SetPointer(DETAIL_PARAM_TEXT, "");
      OpenScreen(command, NewDetailWindow(), &p, WAIT_DETAIL_OPEN);
      return true;
    case CMD_DETAIL_WINDOW_CLOSE:
      if (!detail) return true;
      detail->Close();
      WaitKind = WAIT_DETAIL_GONE;
      return true;
    case CMD_DETAIL_WINDOW_SET_TEXT:
      if (!detail) return true;
      detail->SetText(S(args, 0));
      WaitKind = WAIT_KEY;
      return true;
    case CMD_CHOICE_MENU:
    case CMD_CHOICE_MENU_STORED:
      // The menu writes the chosen value into this context variable.
      if (!ScriptIndexOk(command, a0, CONTEXT_VARIABLES)) return true;
      // The number is passed on rather than the variable's address, which is why it was
      // range-checked above for both commands.
      p.words[CHOICE_MENU_PARAM_VARIABLE] = a0;
      // Command 88 brings its texts along: argument 0 is the variable, so choice 0 is argument 1,
      // choice 1 is argument 2 and so on. The other command takes the texts kept in the context.
      // All CONTEXT_CHOICES entries are passed either way.
      for (int32_t i = 0; i < CONTEXT_CHOICES; ++i) {
        p.SetPointer(CHOICE_MENU_PARAM_FIRST_TEXT + i,
                     command == 88 ? S(args, 1 + i) : c.choices[i]);
      }
      OpenScreen(command, NewChoiceMenu(), &p, WAIT_CHOICE);
      return true;
    case CMD_CAPTION_BOX:
      p.SetPointer(CAPTION_PARAM_TEXT, S(args, 0));
      // Nothing else closes the script's caption.
      p.words[CAPTION_PARAM_CLOSES_ON_PRESS] = 1;
      OpenScreen(command, NewCaptionBox(), &p, WAIT_CAPTION);
      return true;
    case CMD_VOICE_MESSAGE_POPUP:
      // The popup sets the run wait itself when it is done.
      p.words[VOICE_MESSAGE_PARAM_KIND] = a0;
      OpenScreen(command, NewVoiceMessagePopup(), &p, WAIT_IDLE);
      return true;
    default:
      return false;
  }
}

// The number of the next capture. It counts on from this run's last one and
// passes over names already taken, so that a later run does not overwrite
// the captures of an earlier one.
int32_t g_capture_count = 0;
// Names tried before a capture is given up: far more than any folder holds.
constexpr int32_t kCaptureTries = 100000;

// The next free "Thum_%03d.bmp", or false when none is left.
bool NextCaptureName(char* name, size_t size) {
  // The count moves on for taken names too, so no number is tried twice in a run. If 000 and 001
  // exist, the first call returns Thum_002.bmp and leaves the count at 3. The INT32_MAX test stops
  // before the increment could overflow. After a false result the buffer holds no usable name.
  for (int32_t tries = 0; tries < kCaptureTries && g_capture_count < INT32_MAX; ++tries) {
    std::snprintf(name, size, "Thum_%03d.bmp", g_capture_count++);
    if (!host::FileExists(name)) return true;
  }
  return false;
}

// The scene without the message windows, as a 24-bit picture
// "Thum_%03d.bmp" in the game folder.
void CaptureScreen() {
  // The objects are drawn again before the buffer is locked, so the copy below sees this drawing.
  // Without an object manager the buffer is taken with whatever it holds.
  ReapScreenObjects();
  FlushScreenObjects();
  if (gScreenObjects) gScreenObjects->Draw(0);
  SurfaceDesc desc{};
  // A failed lock leaves nothing to unlock and has used up no capture number. Once the lock holds,
  // no path may return before UnlockSurface.
  if (!BackBuffer || LockSurface(BackBuffer, &desc) != SURFACE_OK) return;
  // The picture is cut to 640 x 480, and a smaller buffer gives a smaller picture, so the loops
  // never read past the surface.
  const int32_t width = std::min(desc.width, 640), height = std::min(desc.height, 480);
  Dib dib;
  dib.Create(width, height, 24);
  const PixelFormatInfo& f = ScreenPixelFormat;
  for (int32_t y = 0; y < height; ++y) {
    // The pitch is in bytes while the pixels are 16-bit, hence the halving: a pitch of 1280 steps
    // 640 pixels. Rows must be stepped by pitch, not width, because a surface may pad them.
    const uint16_t* src = desc.pixels + static_cast<ptrdiff_t>(y) * (desc.pitch / 2);
    uint8_t* dst = dib.Row(y);
    for (int32_t x = 0; x < width; ++x) {
      // Blue, green, red, each widened to 8 bits.
      for (int32_t i = 0; i < 3; ++i) {
        // The channel is shifted down, masked and moved to the top of the byte. With max 31 and
        // loss 3, a full channel gives 31 << 3 = 248, not 255, as the low bits stay zero.
        dst[3 * x + i] = static_cast<uint8_t>(((src[x] >> f.shift[i]) & f.max[i]) << f.loss[i]);
      }
    }
  }
  // The lock ends before the search for a name and the file write, so the buffer is not held
  // during disk work.
  UnlockSurface(BackBuffer);
  // The longest name, Thum_2147483646.bmp, takes 19 characters and the terminator, so 32 bytes
  // cannot cut it short.
  char name[32];
  if (!NextCaptureName(name, sizeof name)) {
    // No single file failed here, so the report carries the name pattern instead.
    ReportWriteFailure("Thum_%03d.bmp", 0);
    return;
  }
  if (!dib.SaveBmp(name)) ReportWriteFailure(name, 0);
}

bool RunEffectCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  ScreenObjectParams p{};
  switch (command) {
    case CMD_CHAPTER_TITLE_SCREEN:
    case CMD_CHAPTER_END_SCREEN:
      p.words[CHAPTER_PARAM_CHAPTER] = c.chapter_screen_no;
      // The two screens have different types, and the conditional operator needs a common one:
      // casting the first to ScreenObject* lets the second convert to it.
      OpenScreen(command,
                 command == CMD_CHAPTER_TITLE_SCREEN
                     ? static_cast<ScreenObject*>(NewChapterTitleScreen())
                     : NewChapterEndScreen(),
                 &p, WAIT_CHAPTER_SCREEN);
      return true;
    case CMD_DOWNLOAD_EFFECT:
      OpenScreen(command, NewDownloadEffect(), nullptr, WAIT_DOWNLOAD);
      return true;
    case CMD_HEARTBEAT_LINE:
      // This goes past OpenScreen on purpose of the flow: the line runs beside the script, which
      // is given no wait. The push-start effect below is registered the same way.
      RegisterScreen(NewHeartbeatLine(), nullptr);
      return true;
    case CMD_CURSOR_AND_CAPTURE:
      // Any other argument does nothing but still counts as handled. Argument 3 keeps a running
      // push-start effect instead of adding a second, and argument 2 without one is harmless.
      if (a0 == 0 || a0 == 1) {
        ShowMouseCursor(a0);
      } else if (a0 == 2) {
        if (gCurrentScreens.push_start) gCurrentScreens.push_start->Kill();
      } else if (a0 == 3) {
        if (!gCurrentScreens.push_start) RegisterScreen(NewPushStartEffect(), nullptr);
      } else if (a0 == 999) {
        CaptureScreen();
      }
      return true;
    case CMD_REST_TIME_DISPLAY:
      // A display already up, or -999 from Battle_Rest_Time, ends the command here with the
      // variable unchanged.
      if (gCurrentScreens.rest_time || Battle_Rest_Time(a0) == -999) return true;
      // The variable keeps the selector + 1 (0 = none). Only zero or not
      // matters to the selector, so the largest one is kept as it is.
      if (OpenRestTimeDisplay(a0)) c.variables[VAR_REST_TIME] = a0 == INT32_MAX ? a0 : a0 + 1;
      return true;
    case CMD_REST_TIME_CLOSE:
      if (!gCurrentScreens.rest_time) return true;
      // Close needs the pointer, so the slot is emptied after it. The variable then goes back to
      // 0, in step with the empty slot.
      gCurrentScreens.rest_time->Close();
      gCurrentScreens.rest_time = nullptr;
      c.variables[VAR_REST_TIME] = 0;
      return true;
    default:
      return false;
  }
}

bool RunSpriteCommand(int32_t command, const ScriptCell* args) {
  const int32_t id = A(args, 0);
  // The check comes before the table is indexed. A bad id still returns true: the command is this
  // group's, it is just dropped.
  if (!ScriptIndexOk(command, id, SCRIPT_SPRITE_COUNT)) return true;
  // entry is a reference into the table, so assigning to it changes the slot; sprite is only a
  // typed copy of the pointer.
  ScreenObject*& entry = gScriptSprites[id];
  auto* sprite = static_cast<ScriptSprite*>(entry);
  if (command == CMD_SCRIPT_SPRITE) {
    // An occupied slot keeps its sprite; the script has to kill it before another can take the id.
    if (sprite) return true;
    ScreenObjectParams p = Words({{SCRIPT_SPRITE_PARAM_SLOT, id},
                                  {SCRIPT_SPRITE_PARAM_X, A(args, 3)},
                                  {SCRIPT_SPRITE_PARAM_Y, A(args, 4)},
                                  {SCRIPT_SPRITE_PARAM_TICK, A(args, 2)}});
    p.SetPointer(SCRIPT_SPRITE_PARAM_ANI_NAME, S(args, 1));
    ScriptSprite* made = NewScriptSprite();
    // The slot is filled only after registration succeeds, so later sprite commands never find an
    // object that was not registered.
    if (RegisterScreen(made, &p)) entry = made;
    return true;
  }
  if (!sprite) return true;
  switch (command) {
    case CMD_SPRITE_KILL:
      sprite->Kill();
      entry = nullptr;
      break;
    case CMD_SPRITE_START_FADE:
      sprite->StartFade(A(args, 1), A(args, 2), A(args, 3), A(args, 4));
      break;
    case CMD_SPRITE_START_MOVE:
      sprite->StartMove(A(args, 1), A(args, 2), A(args, 4));
      break;
    case CMD_SPRITE_WAIT_FADE:
      // The wait kind does not say which sprite is meant, so the id goes into gWaitWindow along
      // with it.
      gWaitWindow = id;
      WaitKind = WAIT_SPRITE_FADE;
      break;
    default:  // CMD_SPRITE_SHOW, CMD_SPRITE_HIDE
      sprite->visible = command == CMD_SPRITE_SHOW ? 1 : 0;
      break;
  }
  return true;
}

// A null leaves the entry alone, so a failed effect does not push out the object kept there. The
// former object is not closed here; effects 2 and 3 end theirs beforehand.
void StoreStaffRoll(int32_t entry, ScreenObject* object) {
  if (object) gStaffRollObjects[entry] = object;
}

// Registers the object; the staff-roll entry it is kept under, when it has
// one, is set only when it was made.
ScreenObject* Made(ScreenObject* object, const ScreenObjectParams* params) {
  return RegisterScreen(object, params) ? object : nullptr;
}

// Argument 0 picks the effect and the rest change meaning with it. No effect sets a wait. Those
// that DriveEndingEffect must reach later are kept in the table: rain in 0, burst in 1, rolls of
// kind 3 and 4 in 2 and 3, the tiled scroll in 15, cards where the script says. Effects 1, 4, 5
// and 8 are not kept.
void StartEndingEffect(const ScriptCell* args) {
  ScreenObjectParams p{};
  auto a = [args](int32_t i) { return A(args, i); };
  ScreenObject** e = gStaffRollObjects;
  switch (a(0)) {
    case 0: {
      p = Words({{STAFF_ROLL_PARAM_CELL, a(2)},
                 {STAFF_ROLL_PARAM_X, a(3)},
                 {STAFF_ROLL_PARAM_Y, a(4)},
                 {STAFF_ROLL_PARAM_KIND, a(5)}});
      ScreenObject* roll = Made(NewStaffRoll(), &p);
      if (a(5) == 3) StoreStaffRoll(2, roll);
      if (a(5) == 4) StoreStaffRoll(3, roll);
      break;
    }
    case 1:
      // The band of type 11 stays 0: the command has no arguments for it.
      p = Words({{PICTURE_BAND_PARAM_TYPE, a(2)}, {PICTURE_BAND_PARAM_PLACE, a(3)}});
      p.SetPointer(PICTURE_BAND_PARAM_PICTURE, S(args, 1));
      Made(NewPictureBand(), &p);
      break;
    case 2:
      // A rain or burst already running would otherwise go on for ever out
      // of the script's reach: the rain goes as command 130/1 removes it, the
      // burst is closed.
      if (e[0]) e[0]->Kill();
      // The entry must be cleared here: StoreStaffRoll ignores null, so if no new rain can be made
      // the killed one would otherwise stay in the table.
      e[0] = nullptr;
      StoreStaffRoll(0, Made(NewDigitRain(), nullptr));
      break;
    case 3:
      if (e[1]) e[1]->Close();
      e[1] = nullptr;
      StoreStaffRoll(1, Made(NewBinaryBurst(), nullptr));
      break;
    case 4:
      p = Words({{DRIFT_PARAM_X, a(2)},
                 {DRIFT_PARAM_Y, a(3)},
                 {DRIFT_PARAM_VX, a(4)},
                 {DRIFT_PARAM_VY, a(5)}});
      p.SetPointer(DRIFT_PARAM_PICTURE, S(args, 1));
      Made(NewPictureDrift(), &p);
      break;
    case 5:
      p = Words({{ENDING_PICTURE_PARAM_KIND, a(2)},
                 {ENDING_PICTURE_PARAM_SPARE, a(3)},
                 {ENDING_PICTURE_PARAM_X, a(4)},
                 {ENDING_PICTURE_PARAM_Y, a(5)},
                 {ENDING_PICTURE_PARAM_VX, a(6)},
                 {ENDING_PICTURE_PARAM_VY, a(7)}});
      Made(NewEndingPicture(), &p);
      break;
    case 6:
      // Argument 2 is the table entry here, so the roll words start at argument 3, one later than
      // in effect 0.
      if (!ScriptIndexOk(CMD_START_ENDING_EFFECT, a(2), STAFF_ROLL_COUNT)) break;
      p = Words({{STAFF_ROLL_PARAM_CELL, a(3)},
                 {STAFF_ROLL_PARAM_X, a(4)},
                 {STAFF_ROLL_PARAM_Y, a(5)},
                 {STAFF_ROLL_PARAM_KIND, a(6)}});
      StoreStaffRoll(a(2), Made(NewStaffRollCard(), &p));
      break;
    case 7:
      p.SetPointer(TILED_SCROLL_PARAM_PICTURE, S(args, 1));
      StoreStaffRoll(15, Made(NewTiledScrollEffect(), &p));
      break;
    case 8:
      // The highlights sit on the tiled scroll's grid; without one there is
      // nothing to decorate.
      if (!dynamic_cast<TiledScrollEffect*>(e[15])) break;
      // An empty entry 15 and one that holds a card both fail the cast above, so the scroll
      // pointer passed below is not null.
      p.words[HEX4_PARAM_MODE] = a(2);
      p.SetPointer(HEX4_PARAM_SCROLL, dynamic_cast<TiledScrollEffect*>(e[15]));
      Made(NewHex4Tiles(), &p);
      break;
    default:
      break;
  }
}

// Closes the entry's object, if there is one, and forgets it, so closing twice does nothing more.
// The index is not checked: callers pass a constant or test it first.
void CloseStaffRoll(int32_t entry) {
  if (gStaffRollObjects[entry]) gStaffRollObjects[entry]->Close();
  gStaffRollObjects[entry] = nullptr;
}

void DriveEndingEffect(const ScriptCell* args) {
  ScreenObject** e = gStaffRollObjects;
  switch (A(args, 0)) {
    case 0:
      // Command 129/6 may have put a card into any slot: the slot's object
      // is used only when it is of the kind the command drives.
      if (auto* rain = dynamic_cast<DigitRain*>(e[0])) {
        rain->SetMotion(A(args, 1), A(args, 2), A(args, 3), A(args, 4));
      }
      break;
    case 1:
      if (e[0]) e[0]->Kill();
      e[0] = nullptr;
      CloseStaffRoll(1);
      break;
    case 2:
      CloseStaffRoll(2);
      CloseStaffRoll(3);
      break;
    case 3:
      if (auto* scroll = dynamic_cast<TiledScrollEffect*>(e[15])) {
        // The two distances always add up to 640 when GameRand is not negative. With y = 200, dx
        // is -200 or 200 and dy is -440 or 440; y = 0 moves straight up or down by 640. The three
        // draws follow a fixed order, which decides what later callers of GameRand get.
        const int32_t y = GameRand() % 640;
        const int32_t dx = GameRand() % 2 == 0 ? -y : y;
        const int32_t dy = GameRand() % 2 == 0 ? y - 640 : 640 - y;
        scroll->MoveBy(dx, dy);
      }
      break;
    case 4:
      CloseStaffRoll(15);
      break;
    case 6:
      if (ScriptIndexOk(CMD_DRIVE_ENDING_EFFECT, A(args, 1), STAFF_ROLL_COUNT))
        CloseStaffRoll(A(args, 1));
      break;
    default:
      break;
  }
}

}  // namespace

// The group decides which function sees the command, and false tells the caller that it is not a
// screen command. Only the database group is given result; the others leave it untouched.
bool RunScreenCommand(int32_t command, const ScriptCell* args, int32_t* result) {
  switch (ScriptCommandGroupOf(command)) {
    case SCRIPT_GROUP_TITLE:
      return RunTitleCommand(command, args);
    case SCRIPT_GROUP_DATABASE:
      return RunDatabaseCommand(command, args, result);
    case SCRIPT_GROUP_BOX:
      return RunBoxCommand(command, args);
    case SCRIPT_GROUP_EFFECT:
      return RunEffectCommand(command, args);
    case SCRIPT_GROUP_SPRITE:
      return RunSpriteCommand(command, args);
    case SCRIPT_GROUP_ENDING:
      if (command == CMD_START_ENDING_EFFECT) {
        StartEndingEffect(args);
      } else {
        DriveEndingEffect(args);
      }
      return true;
    default:
      return false;
  }
}

void InstallAdventureScreens() {
  AdvScreenHookTable& t = gAdvScreenHooks;
  t.run_command = RunScreenCommand;
  // The return type is spelled out because a lambda would otherwise return the derived pointer
  // type, and a function returning that does not convert to one returning ScreenObject*.
  t.new_game_menu = []() -> ScreenObject* { return NewGameMenu(); };
  t.new_save_menu = []() -> ScreenObject* { return NewSaveMenu(); };
  t.new_rest_time_display = []() -> ScreenObject* { return NewRestTimeDisplay(); };
  // The adventure holds these objects only as ScreenObject, so each hook casts and ignores null or
  // an object of another class. The two queries then answer 0: no kind, and not fading.
  t.game_menu_build_buttons = [](ScreenObject* menu, int32_t kind) {
    if (auto* m = dynamic_cast<GameMenu*>(menu)) m->BuildButtons(kind);
  };
  t.game_menu_open = [](ScreenObject* menu) {
    if (auto* m = dynamic_cast<GameMenu*>(menu)) m->Open();
  };
  t.game_menu_kind = [](const ScreenObject* menu) {
    const auto* m = dynamic_cast<const GameMenu*>(menu);
    return m ? m->kind : 0;
  };
  t.detail_window_set_text = [](ScreenObject* window, const char* text) {
    if (auto* w = dynamic_cast<DetailWindow*>(window)) w->SetText(text);
  };
  t.script_sprite_fading = [](ScreenObject* sprite) {
    auto* s = dynamic_cast<ScriptSprite*>(sprite);
    return s ? s->IsFading() : 0;
  };
}
