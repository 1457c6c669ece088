// Script commands of the scene: background visuals and transitions, stand
// images, message windows and their texts, script sounds and music.
#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/picture_preloads.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/record_text.h"
#include "adventure/records/save_slot.h"
#include "adventure/run/music.h"
#include "adventure/scene/fade_effect.h"
#include "adventure/scene/quake_effect.h"
#include "adventure/scene/stand_image.h"
#include "adventure/scene/stand_slots.h"
#include "adventure/scene/transition_effect.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/script/script_command_groups.h"
#include "adventure/script/script_command_table.h"
#include "adventure/script/script_engine.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"
#include "platform/shell/util.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "stage/map.h"

namespace {

// The index must lie within the cells the command was given, and the caller picks A or S to suit
// the cell's kind.
int32_t A(const ScriptCell* args, int32_t i) {
  return args[i].value;
}
const char* S(const ScriptCell* args, int32_t i) {
  return args[i].text;
}

// The fades, tile transitions and the two bare epilogue commands end alike.
void TransitionEpilogue() {
  // Callers start their effect before this. The bare epilogue commands start none, so they wait on
  // whatever effect is already there.
  WaitKind = WAIT_EFFECT_GONE;
  gGameContext->dim_flag = 0;
}

// Returns the image only if RegisterScreen accepted it, so a caller can set further fields without
// touching a refused object.
StandImage* NewStandIn(int32_t slot, int32_t pose) {
  ScreenObjectParams p{};
  p.words[STAND_PARAM_SLOT] = slot;
  p.words[STAND_PARAM_POSE] = pose;
  StandImage* image = NewStandImage();
  return RegisterScreen(image, &p) ? image : nullptr;
}

// The id must already be range checked. Clearing the pointer makes a second call for the same
// window do nothing.
void CloseWindowText(int32_t id) {
  if (gWindowTexts[id]) gWindowTexts[id]->Close();
  gWindowTexts[id] = nullptr;
}

// One of the script's sounds: the old one goes back to the cache, the new
// one comes from it and starts.
void ReplaceSound(SoundBuffer** slot, const char* name, bool looped) {
  if (!gSoundCache) return;
  // The release has to come before the slot is overwritten, since the old pointer is lost after
  // that.
  if (*slot) gSoundCache->Release(*slot);
  *slot = gSoundCache->Get(gMainFileSystem, name);
  // A failed lookup leaves null in the slot, so later stop commands and replacements find nothing
  // to touch.
  if (!*slot) return;
  if (looped) {
    (*slot)->PlayLooped();
  } else {
    (*slot)->Play();
  }
}

}  // namespace

// The game context must exist, and args must hold at least one cell even for commands that take no
// number, because both are read before the switch.
void RunVisualCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  switch (command) {
    case CMD_ENTER_PREPARE:
      // Visual 912 and its fade with step 20 are used only when no visual is up; one already shown
      // stays as it is.
      if (!gCurrentScreens.visual) {
        ShowVisual(912);
        FadeIn(20);
      }
      gFlowState = 17;
      WaitKind = WAIT_MESSAGE;
      return;
    case CMD_PRELOAD_PICTURE:
      PreloadPicture(S(args, 0), A(args, 1));
      return;
    case CMD_CLEAR_PRELOADS:
      ClearPreloads();
      return;
    case CMD_SHOW_VISUAL:
      ShowVisual(a0);
      return;
    case CMD_REMOVE_VISUAL:
      RemoveVisual();
      return;
    case CMD_FADE_IN:
      FadeIn(a0);
      TransitionEpilogue();
      return;
    case CMD_FADE_OUT:
      FadeOut(a0);
      TransitionEpilogue();
      return;
    case CMD_FADE_WHITE_IN:
    case CMD_FADE_WHITE_OUT:
      // FadeTransition takes the direction from the parity of the kind, so the constants for
      // fading in must be even and those for fading out odd.
      FadeTransition(command == CMD_FADE_WHITE_IN ? FADE_WHITE_IN : FADE_WHITE_OUT, a0);
      TransitionEpilogue();
      return;
    case CMD_FADE_NOISE_IN:
    case CMD_FADE_NOISE_OUT:
      FadeTransition(command == CMD_FADE_NOISE_IN ? FADE_NOISE_IN : FADE_NOISE_OUT, a0);
      TransitionEpilogue();
      return;
    case CMD_TILE_DISSOLVE_IN:
    case CMD_TILE_DISSOLVE_OUT:
      StartTileDissolve(a0, command == CMD_TILE_DISSOLVE_OUT ? 1 : 0);
      TransitionEpilogue();
      return;
    case CMD_START_DIAMOND_TILES:
      StartDiamondTiles(a0);
      TransitionEpilogue();
      return;
    case CMD_DIAMOND_TILES_OUT:
      DiamondTilesOut(a0);
      TransitionEpilogue();
      return;
    case CMD_TRANSITION_EPILOGUE_A:
    case CMD_TRANSITION_EPILOGUE_B:
      TransitionEpilogue();
      return;
    case CMD_END_SCREEN_DIM:
      // EndScreenDim only changes the effect's state, so the wait here is for the effect's end and
      // not, as after the transitions, for it to be gone.
      EndScreenDim();
      c.dim_flag = 0;
      WaitKind = WAIT_EFFECT_END;
      return;
    case CMD_START_SCREEN_DIM:
      // The first argument has no influence, as StartScreenDim ignores it. The dim flag set below
      // stays until the dim is ended or a later transition clears it.
      StartScreenDim(a0, 0);
      c.dim_flag = 1;
      WaitKind = WAIT_EFFECT_READY;
      return;
    case CMD_CROSS_FADE_VISUAL:
      CrossFadeVisual(a0, A(args, 1));
      // CrossFadeVisual gives the number only to the effect, so the context is updated here;
      // ShowVisual does this itself.
      c.visual = a0;
      c.dim_flag = 0;
      WaitKind = WAIT_EFFECT_GONE;
      return;
    case CMD_QUAKE_EFFECT: {
      ScreenObjectParams p{};
      // Four consecutive words are filled from QUAKE_PARAM_AMPLITUDE on, so the script's argument
      // order must match the order of the indices: argument 2 lands in QUAKE_PARAM_AMPLITUDE + 2.
      for (int32_t i = 0; i < 4; ++i) p.words[QUAKE_PARAM_AMPLITUDE + i] = A(args, i);
      RegisterScreen(NewTransitionEffect(EFFECT_QUAKE), &p);
      WaitKind = WAIT_EFFECT_GONE;
      return;
    }
    case CMD_SHAKE_WAIT:
    case CMD_SHAKE:
      // The shake has no effect object; it is driven by these two context fields. Both commands
      // set them alike, and only the waiting one holds the script.
      c.shake_amplitude = a0;
      c.shake_decay = A(args, 1);
      if (command == CMD_SHAKE_WAIT) WaitKind = WAIT_SHAKE;
      return;
    case CMD_DIVE_EFFECT:
    case CMD_LOGOUT_EFFECT:
    case CMD_ABORT_EFFECT:
      if (command == CMD_DIVE_EFFECT) {
        StartDiveEffect();
      } else if (command == CMD_LOGOUT_EFFECT) {
        StartLogoutEffect();
      } else {
        StartAbortEffect();
      }
      // Unlike TransitionEpilogue, this sets the wait alone and leaves dim_flag as it was.
      WaitKind = WAIT_EFFECT_GONE;
      return;
    case CMD_SHOW_LOADING_NOTICE:
      ShowLoadingNotice();
      return;
    default:
      break;
  }
}

void RunStandCommand(int32_t command, const ScriptCell* args) {
  const int32_t slot = A(args, 0), pose = A(args, 1);
  // The check comes before the slot indexes any table, and a refused slot ends the command without
  // setting a wait.
  if (!ScriptIndexOk(command, slot, STAND_SLOT_COUNT)) return;
  GameContext& c = *gGameContext;
  auto* old = static_cast<StandImage*>(gStandSlots[slot]);
  switch (command) {
    case CMD_STAND_SHOW_WAIT:
    case CMD_STAND_SHOW:
      // An occupied slot keeps its image and pose, and no wait is set even for
      // CMD_STAND_SHOW_WAIT.
      if (old) return;
      NewStandIn(slot, pose);
      c.stand[slot] = pose;
      // With neither a visual nor a map the image is still created, but the script goes on at
      // once.
      if (command == CMD_STAND_SHOW_WAIT && (gCurrentScreens.visual || Map_Is_Loaded())) {
        gWaitStandSlot = slot;
        WaitKind = WAIT_STAND_SHOWN;
      }
      return;
    case CMD_STAND_POSE_WAIT:
    case CMD_STAND_POSE:
      if (!old) return;
      if (Map_Is_Loaded() && !gCurrentScreens.visual) {
        // Over the battle map the new picture replaces the old one, both
        // fading at once.
        old->swap = 1;
        // The old image is marked before its removal begins, and the slot is given up before
        // NewStandIn registers another image under the same number.
        RemoveStandSlot(slot);
        if (StandImage* image = NewStandIn(slot, pose)) image->swap = 1;
        c.stand[slot] = pose;
        if (command == CMD_STAND_POSE_WAIT) {
          gWaitStandSlot = slot;
          WaitKind = WAIT_STAND_SHOWN;
        }
        return;
      }
      old->ChangePose(pose);
      c.stand[slot] = pose;
      // This point is reached with a visual up, or with neither visual nor map. In the second case
      // the pose changes without holding the script.
      if (command == CMD_STAND_POSE_WAIT && gCurrentScreens.visual) {
        gWaitStandSlot = slot;
        WaitKind = WAIT_STAND_POSE;
      }
      return;
    case CMD_STAND_REMOVE_WAIT:
      // There is no test for an empty slot, unlike in the pose commands; the wait is set either
      // way.
      RemoveStandSlot(slot);
      gWaitStandSlot = slot;
      WaitKind = WAIT_STAND_GONE;
      return;
    default:  // CMD_STAND_REMOVE
      RemoveStandSlot(slot);
      return;
  }
}

void RunWindowCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  switch (command) {
    case CMD_WINDOW_OPEN_WAIT:
    case CMD_WINDOW_OPEN:
      if (!ScriptIndexOk(command, a0, MESSAGE_WINDOW_COUNT)) return;
      // A window already open under this id keeps its kind and position, and the waiting command
      // still sets its wait.
      if (!gMessageWindows[a0]) {
        ScreenObjectParams p{};
        p.words[MESSAGE_WINDOW_PARAM_KIND] = A(args, 1);
        p.words[MESSAGE_WINDOW_PARAM_ID] = a0;
        // Script arguments 2 to 5 go, in order, into the four words starting at
        // MESSAGE_WINDOW_PARAM_LEFT.
        for (int32_t i = 0; i < 4; ++i) p.words[MESSAGE_WINDOW_PARAM_LEFT + i] = A(args, 2 + i);
        AddScreenObject(new MessageWindow(), &p);
      }
      if (command == CMD_WINDOW_OPEN_WAIT) {
        gWaitWindow = a0;
        WaitKind = WAIT_WINDOW_OPEN;
      }
      return;
    case CMD_WINDOW_CLOSE_WAIT:
    case CMD_WINDOW_CLOSE:
      if (!ScriptIndexOk(command, a0, MESSAGE_WINDOW_COUNT)) return;
      // The current face icon is closed even when window a0 is not open; the window's own icon and
      // text are closed only together with the window.
      if (gCurrentScreens.face_icon) gCurrentScreens.face_icon->Close();
      gCurrentScreens.face_icon = nullptr;
      if (MessageWindow* window = gMessageWindows[a0]) {
        window->Close();
        if (gFaceIcons[a0]) gFaceIcons[a0]->Close();
        gFaceIcons[a0] = nullptr;
        CloseWindowText(a0);
      }
      if (command == CMD_WINDOW_CLOSE_WAIT) {
        gWaitWindow = a0;
        WaitKind = WAIT_WINDOW_GONE;
      }
      return;
    case CMD_WINDOW_SET_TEXT_WAIT:
    case CMD_WINDOW_SET_TEXT: {
      if (!ScriptIndexOk(command, a0, MESSAGE_WINDOW_COUNT)) return;
      MessageWindow* window = gMessageWindows[a0];
      if (!window) {
        // With no window nothing would ever end the message wait.
        // "コマンド%d: メッセージウィンドウ%dがないので待ちません"
        DebugTrace(
            "\x83R\x83}\x83\x93\x83h%d: \x83\x81\x83\x62\x83Z\x81[\x83W\x83\x45\x83\x42\x83\x93"
            "\x83h\x83\x45%d\x82\xaa\x82\xc8\x82\xa2\x82\xcc\x82\xc5\x91\xd2\x82\xbf\x82\xdc"
            "\x82\xb9\x82\xf1",
            command, a0);
        return;
      }
      window->SetText(A(args, 1), S(args, 2), 0);
      // Set for both variants, whereas the open and close commands name the window only when they
      // wait.
      gWaitWindow = a0;
      // A voice pause at the start of the text has set its own wait.
      if (command == CMD_WINDOW_SET_TEXT_WAIT && WaitKind != WAIT_VOICE_MARK)
        WaitKind = WAIT_MESSAGE;
      return;
    }
    case CMD_WINDOW_TEXT_CLOSE:
      // Only the text goes; the window and its face icon stay.
      if (ScriptIndexOk(command, a0, MESSAGE_WINDOW_COUNT)) CloseWindowText(a0);
      return;
    case CMD_CHAPTER_SCREEN_NO:
      c.chapter_screen_no = a0;
      return;
    case CMD_SPEAKER_NAME:
      if (ScriptIndexOk(command, a0, CONTEXT_SPEAKERS)) {
        // The size is that of one entry and not of the whole table, so a long name cannot run into
        // the next speaker's.
        CopyText(c.speaker_names[a0], sizeof c.speaker_names[a0], S(args, 1));
      }
      return;
    case CMD_CLEAR_CHOICES:
      // Clearing the first byte is enough to end each string; the bytes behind it stay in the
      // buffer.
      for (auto& choice : c.choices) choice[0] = '\0';
      return;
    case CMD_SET_CHOICE:
      if (ScriptIndexOk(command, a0, CONTEXT_CHOICES)) {
        CopyText(c.choices[a0], sizeof c.choices[a0], S(args, 1));
      }
      return;
    default:
      break;
  }
}

void RunSoundCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  switch (command) {
    case CMD_PLAY_SOUND:
      ReplaceSound(&gScriptSound, S(args, 0), false);
      return;
    case CMD_LOOP_SOUND_A:
      ReplaceSound(&gScriptLoopA, S(args, 0), true);
      // The loop's name is recorded whether or not the sound was found. One-shot sounds are not
      // recorded.
      CopyText(c.loop_sound_a, sizeof c.loop_sound_a, S(args, 0));
      return;
    case CMD_LOOP_SOUND_B:
      ReplaceSound(&gScriptLoopB, S(args, 0), true);
      CopyText(c.loop_sound_b, sizeof c.loop_sound_b, S(args, 0));
      return;
    case CMD_STOP_LOOP_A:
      // Stopping keeps the buffer in its slot; it goes back to the cache when ReplaceSound next
      // fills that slot.
      if (gScriptLoopA) gScriptLoopA->Stop();
      c.loop_sound_a[0] = '\0';
      return;
    case CMD_STOP_LOOP_B:
      if (gScriptLoopB) gScriptLoopB->Stop();
      c.loop_sound_b[0] = '\0';
      return;
    case CMD_WAIT_SOUND:
      WaitKind = WAIT_SOUND;
      return;
    case CMD_PLAY_BGM:
    case CMD_PLAY_BGM_FROM_LOOP:
    case CMD_PLAY_BGM_FADE_IN:
    case CMD_PLAY_BGM_FADE_IN_FROM_LOOP:
    case CMD_PLAY_BGM_SLOW_FADE_IN:
    case CMD_PLAY_BGM_SLOW_FADE_IN_FROM_LOOP: {
      // A refused index leaves both the music and the recorded track unchanged.
      if (!ScriptIndexOk(command, a0, BGM_INFO_COUNT)) return;
      // The six commands combine a way of starting with a starting point. For example,
      // CMD_PLAY_BGM_SLOW_FADE_IN_FROM_LOOP gives from_loop 1 and slow true, so the call is
      // PlayBgmFadeIn(a0, 5000, 1).
      const int32_t from_loop =
          (command == CMD_PLAY_BGM_FROM_LOOP || command == CMD_PLAY_BGM_FADE_IN_FROM_LOOP ||
           command == CMD_PLAY_BGM_SLOW_FADE_IN_FROM_LOOP)
              ? 1
              : 0;
      if (command == CMD_PLAY_BGM || command == CMD_PLAY_BGM_FROM_LOOP) {
        PlayBgm(a0, from_loop);
      } else {
        const bool slow =
            command == CMD_PLAY_BGM_SLOW_FADE_IN || command == CMD_PLAY_BGM_SLOW_FADE_IN_FROM_LOOP;
        PlayBgmFadeIn(a0, slow ? 5000 : 1000, from_loop);
      }
      c.bgm = a0;
      return;
    }
    case CMD_STOP_BGM:
      StopBgm();
      // As -1 lies outside the range the play commands accept, it cannot be confused with a track.
      c.bgm = -1;
      return;
    case CMD_FADE_OUT_BGM:
    case CMD_SLOW_FADE_OUT_BGM:
      FadeOutBgm(command == CMD_FADE_OUT_BGM ? 1000 : 5000);
      // The track is dropped from the context right after the fade-out is requested, with no wait
      // set for its end.
      c.bgm = -1;
      return;
    default:
      break;
  }
}
