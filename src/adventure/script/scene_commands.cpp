// Script commands of the scene: background visuals and transitions, stand
// images, message windows and their texts, script sounds and music.
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/records/game_context.h"
#include "adventure/records/info_tables.h"
#include "adventure/records/record_text.h"
#include "adventure/records/save_slot.h"
#include "adventure/run/adv_archives.h"
#include "adventure/run/adv_flow.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/scene_services.h"
#include "adventure/run/scheduler.h"
#include "adventure/scene/quake_effect.h"
#include "adventure/scene/stand_image.h"
#include "adventure/scene/transition_effect.h"
#include "adventure/script/script_command_groups.h"
#include "adventure/script/script_engine.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"
#include "platform/shell/util.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"
#include "stage/map.h"

namespace {

int32_t A(const ScriptCell* args, int32_t i) {
  return args[i].value;
}
const char* S(const ScriptCell* args, int32_t i) {
  return args[i].text;
}

// Commands 46-49 and 52-59 end alike.
void TransitionEpilogue() {
  WaitKind = WAIT_EFFECT_GONE;
  gGameContext->dim_flag = 0;
}

bool RunVisualCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  switch (command) {
    case 12:
      if (!gCurrentScreens.visual) {
        ShowVisual(912);
        FadeIn(20);
      }
      gFlowState = 17;
      WaitKind = WAIT_MESSAGE;
      return true;
    case 42:
      PreloadPicture(S(args, 0), A(args, 1));
      return true;
    case 43:
      ClearPreloads();
      return true;
    case 44:
      ShowVisual(a0);
      return true;
    case 45:
      RemoveVisual();
      return true;
    case 46:
      FadeIn(a0);
      TransitionEpilogue();
      return true;
    case 47:
      FadeOut(a0);
      TransitionEpilogue();
      return true;
    case 48:
    case 49:
      FadeTransition(command - 46, a0);
      TransitionEpilogue();
      return true;
    case 52:
    case 53:
      FadeTransition(command - 48, a0);
      TransitionEpilogue();
      return true;
    case 54:
    case 55:
      StartTileDissolve(a0, command - 54);
      TransitionEpilogue();
      return true;
    case 56:
      StartDiamondTiles(a0);
      TransitionEpilogue();
      return true;
    case 57:
      DiamondTilesOut(a0);
      TransitionEpilogue();
      return true;
    case 58:
    case 59:
      TransitionEpilogue();
      return true;
    case 50:
      EndScreenDim();
      c.dim_flag = 0;
      WaitKind = WAIT_EFFECT_END;
      return true;
    case 51:
      StartScreenDim(a0, 0);
      c.dim_flag = 1;
      WaitKind = WAIT_EFFECT_READY;
      return true;
    case 60:
      CrossFadeVisual(a0, A(args, 1));
      c.visual = a0;
      c.dim_flag = 0;
      WaitKind = WAIT_EFFECT_GONE;
      return true;
    case 61: {
      ScreenObjectParams p{};
      for (int32_t i = 0; i < 4; ++i) p.words[QUAKE_PARAM_AMPLITUDE + i] = A(args, i);
      RegisterScreen(NewTransitionEffect(EFFECT_QUAKE), &p);
      WaitKind = WAIT_EFFECT_GONE;
      return true;
    }
    case 62:
    case 63:
      c.shake_amplitude = a0;
      c.shake_decay = A(args, 1);
      if (command == 62) WaitKind = WAIT_SHAKE;
      return true;
    case 65:
    case 66:
    case 67:
      if (command == 65) {
        StartDiveEffect();
      } else if (command == 66) {
        StartLogoutEffect();
      } else {
        StartAbortEffect();
      }
      WaitKind = WAIT_EFFECT_GONE;
      return true;
    case 36:
      ShowLoadingNotice();
      return true;
    default:
      return false;
  }
}

StandImage* NewStandIn(int32_t slot, int32_t pose) {
  ScreenObjectParams p{};
  p.words[STAND_PARAM_SLOT] = slot;
  p.words[STAND_PARAM_POSE] = pose;
  StandImage* image = NewStandImage();
  return RegisterScreen(image, &p) ? image : nullptr;
}

bool RunStandCommand(int32_t command, const ScriptCell* args) {
  if (command < 71 || command > 76) return false;
  const int32_t slot = A(args, 0), pose = A(args, 1);
  if (!ScriptIndexOk(command, slot, STAND_SLOT_COUNT)) return true;
  GameContext& c = *gGameContext;
  auto* old = static_cast<StandImage*>(gStandSlots[slot]);
  switch (command) {
    case 71:
    case 72:
      if (old) return true;
      NewStandIn(slot, pose);
      c.stand[slot] = pose;
      if (command == 71 && (gCurrentScreens.visual || Map_Is_Loaded())) {
        gWaitStandSlot = slot;
        WaitKind = WAIT_STAND_SHOWN;
      }
      return true;
    case 73:
    case 74:
      if (!old) return true;
      if (Map_Is_Loaded() && !gCurrentScreens.visual) {
        // Over the battle map the new picture replaces the old one, both
        // fading at once.
        old->swap = 1;
        RemoveStandSlot(slot);
        if (StandImage* image = NewStandIn(slot, pose)) image->swap = 1;
        c.stand[slot] = pose;
        if (command == 73) {
          gWaitStandSlot = slot;
          WaitKind = WAIT_STAND_SHOWN;
        }
        return true;
      }
      old->ChangePose(pose);
      c.stand[slot] = pose;
      if (command == 73 && gCurrentScreens.visual) {
        gWaitStandSlot = slot;
        WaitKind = WAIT_STAND_POSE;
      }
      return true;
    case 75:
      RemoveStandSlot(slot);
      gWaitStandSlot = slot;
      WaitKind = WAIT_STAND_GONE;
      return true;
    default:  // 76
      RemoveStandSlot(slot);
      return true;
  }
}

void CloseWindowText(int32_t id) {
  if (gWindowTexts[id]) gWindowTexts[id]->Close();
  gWindowTexts[id] = nullptr;
}

bool RunWindowCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  switch (command) {
    case 77:
    case 78:
      if (!ScriptIndexOk(command, a0, MESSAGE_WINDOW_COUNT)) return true;
      if (!gMessageWindows[a0]) {
        ScreenObjectParams p{};
        p.words[MESSAGE_WINDOW_PARAM_KIND] = A(args, 1);
        p.words[MESSAGE_WINDOW_PARAM_ID] = a0;
        for (int32_t i = 0; i < 4; ++i) p.words[MESSAGE_WINDOW_PARAM_LEFT + i] = A(args, 2 + i);
        AddScreenObject(new MessageWindow(), &p);
      }
      if (command == 77) {
        gWaitWindow = a0;
        WaitKind = WAIT_WINDOW_OPEN;
      }
      return true;
    case 79:
    case 80:
      if (!ScriptIndexOk(command, a0, MESSAGE_WINDOW_COUNT)) return true;
      if (gCurrentScreens.face_icon) gCurrentScreens.face_icon->Close();
      gCurrentScreens.face_icon = nullptr;
      if (MessageWindow* window = gMessageWindows[a0]) {
        window->Close();
        if (gFaceIcons[a0]) gFaceIcons[a0]->Close();
        gFaceIcons[a0] = nullptr;
        CloseWindowText(a0);
      }
      if (command == 79) {
        gWaitWindow = a0;
        WaitKind = WAIT_WINDOW_GONE;
      }
      return true;
    case 83:
    case 84: {
      if (!ScriptIndexOk(command, a0, MESSAGE_WINDOW_COUNT)) return true;
      MessageWindow* window = gMessageWindows[a0];
      if (!window) {
        // With no window nothing would ever end the message wait.
        // "コマンド%d: メッセージウィンドウ%dがないので待ちません"
        DebugTrace(
            "\x83R\x83}\x83\x93\x83h%d: \x83\x81\x83\x62\x83Z\x81[\x83W\x83\x45\x83\x42\x83\x93"
            "\x83h\x83\x45%d\x82\xaa\x82\xc8\x82\xa2\x82\xcc\x82\xc5\x91\xd2\x82\xbf\x82\xdc"
            "\x82\xb9\x82\xf1",
            command, a0);
        return true;
      }
      window->SetText(A(args, 1), S(args, 2), 0);
      gWaitWindow = a0;
      // A voice pause at the start of the text has set its own wait.
      if (command == 83 && WaitKind != WAIT_VOICE_MARK) WaitKind = WAIT_MESSAGE;
      return true;
    }
    case 85:
      if (ScriptIndexOk(command, a0, MESSAGE_WINDOW_COUNT)) CloseWindowText(a0);
      return true;
    case 86:
      c.chapter_screen_no = a0;
      return true;
    case 87:
      if (ScriptIndexOk(command, a0, CONTEXT_SPEAKERS)) {
        CopyText(c.speaker_names[a0], sizeof c.speaker_names[a0], S(args, 1));
      }
      return true;
    case 89:
      for (auto& choice : c.choices) choice[0] = '\0';
      return true;
    case 90:
      if (ScriptIndexOk(command, a0, CONTEXT_CHOICES)) {
        CopyText(c.choices[a0], sizeof c.choices[a0], S(args, 1));
      }
      return true;
    default:
      return false;
  }
}

// One of the script's sounds: the old one goes back to the cache, the new
// one comes from it and starts.
void ReplaceSound(SoundBuffer** slot, const char* name, bool looped) {
  if (!gSoundCache) return;
  if (*slot) gSoundCache->Release(*slot);
  *slot = gSoundCache->Get(gMainFileSystem, name);
  if (!*slot) return;
  if (looped) {
    (*slot)->PlayLooped();
  } else {
    (*slot)->Play();
  }
}

bool RunSoundCommand(int32_t command, const ScriptCell* args) {
  GameContext& c = *gGameContext;
  const int32_t a0 = A(args, 0);
  switch (command) {
    case 106:
      ReplaceSound(&gScriptSound, S(args, 0), false);
      return true;
    case 107:
      ReplaceSound(&gScriptLoopA, S(args, 0), true);
      CopyText(c.loop_sound_a, sizeof c.loop_sound_a, S(args, 0));
      return true;
    case 108:
      ReplaceSound(&gScriptLoopB, S(args, 0), true);
      CopyText(c.loop_sound_b, sizeof c.loop_sound_b, S(args, 0));
      return true;
    case 109:
      if (gScriptLoopA) gScriptLoopA->Stop();
      c.loop_sound_a[0] = '\0';
      return true;
    case 110:
      if (gScriptLoopB) gScriptLoopB->Stop();
      c.loop_sound_b[0] = '\0';
      return true;
    case 111:
      WaitKind = WAIT_SOUND;
      return true;
    case 112:
    case 113:
    case 115:
    case 116:
    case 118:
    case 119: {
      if (!ScriptIndexOk(command, a0, BGM_INFO_COUNT)) return true;
      const int32_t from_loop = (command == 113 || command == 116 || command == 119) ? 1 : 0;
      if (command <= 113) {
        PlayBgm(a0, from_loop);
      } else {
        PlayBgmFadeIn(a0, command <= 116 ? 1000 : 5000, from_loop);
      }
      c.bgm = a0;
      return true;
    }
    case 114:
      StopBgm();
      c.bgm = -1;
      return true;
    case 117:
    case 120:
      FadeOutBgm(command == 117 ? 1000 : 5000);
      c.bgm = -1;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool RunSceneCommand(int32_t command, const ScriptCell* args, int32_t*) {
  return RunVisualCommand(command, args) || RunStandCommand(command, args) ||
         RunWindowCommand(command, args) || RunSoundCommand(command, args);
}
