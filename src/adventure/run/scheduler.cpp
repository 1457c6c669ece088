#include "adventure/run/scheduler.h"

#include <cstdio>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_hooks.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_flow.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/music.h"
#include "adventure/script/game_script_engine.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_read.h"
#include "battle/progress.h"
#include "battle/waza.h"
#include "host/audio.h"
#include "platform/shell/util.h"
#include "platform/sound/music_stream.h"
#include "platform/sound/sound_buffer.h"

namespace {

// The slots and tables the waits look at. Ids come from the script (through
// the commands) or from a save, so they are checked here: an id outside its
// table names no object.
ScreenObject* WaitedWindow() {
  if (gWaitWindow < 0 || gWaitWindow >= MESSAGE_WINDOW_COUNT) return nullptr;
  return gMessageWindows[gWaitWindow];
}

ScreenObject* WaitedStand() {
  if (gWaitStandSlot < 0 || gWaitStandSlot >= STAND_SLOT_COUNT) return nullptr;
  return gStandSlots[gWaitStandSlot];
}

ScreenObject* WaitedSprite() {
  if (gWaitWindow < 0 || gWaitWindow >= SCRIPT_SPRITE_COUNT) return nullptr;
  return gScriptSprites[gWaitWindow];
}

// A wait on the state of an object that has gone counts as met: waiting on
// would hold the story for good.
bool InState(const ScreenObject* object, int32_t state) {
  return !object || object->state == state;
}

bool SkipEligible() {
  return !gSystemData.skip_read_only || CurrentTextRead();
}

bool SoundPlaying(SoundBuffer* sound) {
  host::Voice* voice = sound ? sound->Buffer() : nullptr;
  return voice && (host::VoiceGetStatus(voice) & (host::VOICE_PLAYING | host::VOICE_LOOPING));
}

bool ScriptSoundDone() {
  if (!gScriptSound) return true;
  if (ConfirmPress() || gSkipActive) {
    gScriptSound->Stop();
    gClickConsumed = 1;
    return true;
  }
  return !SoundPlaying(gScriptSound);
}

bool FramesDone() {
  // A negative count from the script ends at once rather than after
  // billions of frames.
  if (gWaitCounter <= 0 || ConfirmPress() || gSkipActive) {
    gClickConsumed = 1;
    return true;
  }
  --gWaitCounter;
  return false;
}

bool BgmPositionReached() {
  // A stream that does not play never gets there.
  if (!gBgmStream || gBgmStream->State() == MUSIC_STOPPED) {
    // "BGM位置待ち: BGMが再生されていないので待ちを終えます"
    DebugTrace(
        "BGM\x88\xca\x92u\x91\xd2\x82\xbf: BGM\x82\xaa\x8d\xc4\x90\xb6\x82\xb3\x82\xea\x82\xc4"
        "\x82\xa2\x82\xc8\x82\xa2\x82\xcc\x82\xc5\x91\xd2\x82\xbf\x82\xf0\x8fI\x82\xa6\x82\xdc\x82"
        "\xb7");
    return true;
  }
  return gBgmStream->GetPosition() >= gWaitCounter;
}

bool ShakeDone() {
  if (!gGameContext || gGameContext->shake_amplitude <= 0) return true;
  // Without a decay the amplitude would never come down to 0.
  if (gGameContext->shake_decay <= 0) {
    // "揺れ待ち: 減衰が0以下なので待ちを終えます"
    DebugTrace(
        "\x97h\x82\xea\x91\xd2\x82\xbf: "
        "\x8c\xb8\x90\x8a\x82\xaa\x30\x88\xc8\x89\xba\x82\xc8\x82\xcc"
        "\x82\xc5\x91\xd2\x82\xbf\x82\xf0\x8fI\x82\xa6\x82\xdc\x82\xb7");
    return true;
  }
  return false;
}

bool ConfirmGone() {
  if (gCurrentScreens.confirmation) return false;
  if (gGameContext) gGameContext->variables[VAR_CONFIRM_ANSWER] = gConfirmAnswer == 0 ? 1 : 0;
  return true;
}

// Yes opens the save menu; the script goes on once that menu has gone.
bool SaveConfirmDone() {
  if (gCurrentScreens.confirmation) return false;
  if (gConfirmAnswer != 0) return true;
  OpenSaveMenu(1);
  WaitKind = WAIT_SAVE_MENU;
  return false;
}

void AnnounceDevelopment() {
  GameContext* c = gGameContext;
  const int32_t technique = c ? c->pending_development : -1;
  if (technique >= 0 && technique < WAZA_PROGRESS_RECORDS) {
    WAZA_Acquire(0);
    const char* name = WAZA_Name(0, technique);
    char text[128];
    // "『%s』の開発が完了しました"
    std::snprintf(
        text, sizeof text,
        "\x81w%s\x81x\x82\xcc\x8aJ\x94\xad\x82\xaa\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5"
        "\x82\xbd",
        name ? name : "");
    WAZA_Release(0);
    SetDetailWindowText(text);
    SetWazaStatus(PlayerProgressBlock(0), technique, 5);
  }
  if (c) c->pending_development = -1;
  PlaySystemSound(9);
  gWaitCounter = 1;
}

bool DevelopmentDone() {
  ScreenObject* window = gCurrentScreens.detail_window;
  if (gWaitCounter <= 0) {
    if (InState(window, 2)) AnnounceDevelopment();
    return false;
  }
  if (gWaitCounter == 1) {
    if (ConfirmPress()) {
      if (window) window->Close();
      gWaitCounter = 2;
    }
    return false;
  }
  return !window;
}

// The text is completed and the message wait takes over; the script does
// not run in this frame.
void VoiceMark() {
  host::Voice* voice = gVoiceBuffer ? gVoiceBuffer->Buffer() : nullptr;
  uint32_t position = 0;
  if (voice && (host::VoiceGetStatus(voice) & host::VOICE_PLAYING) &&
      host::VoiceGetPosition(voice, &position) &&
      static_cast<int64_t>(position / 44) <= gWaitCounter && !ConfirmPress() && !gSkipActive) {
    return;
  }
  if (auto* window = static_cast<MessageWindow*>(WaitedWindow())) CompleteMessageText(window);
  WaitKind = WAIT_MESSAGE;
}

// True when the condition of the current kind is met. Kinds that hand the
// frame to someone else (the flow machine, the voice mark, the save
// confirmation) set WaitKind themselves and answer false.
bool WaitMet() {
  const CurrentScreens& s = gCurrentScreens;
  switch (WaitKind) {
    case WAIT_RUN:
      return true;
    case WAIT_MESSAGE:
      RunAdvFlow();
      return false;
    case WAIT_EFFECT_GONE:
    case WAIT_EFFECT_END:
      return !s.effect;
    case WAIT_WINDOW_OPEN:
      return InState(WaitedWindow(), 1);
    case WAIT_WINDOW_GONE:
      return !WaitedWindow();
    case WAIT_STAND_SHOWN:
    case WAIT_STAND_POSE:
      return InState(WaitedStand(), 1);
    case WAIT_STAND_GONE:
      return !WaitedStand();
    case WAIT_CHOICE:
      return !s.choice_menu;
    case WAIT_EFFECT_READY:
      return InState(s.effect, 1);
    case WAIT_SOUND:
      return ScriptSoundDone();
    case WAIT_FRAMES:
      return FramesDone();
    case WAIT_BGM_POSITION:
      return BgmPositionReached();
    case WAIT_CHAPTER_SCREEN:
      return !s.chapter_screen;
    case WAIT_MOVIE:
      return !s.movie;
    case WAIT_DEMO_LOGO:
      return !s.demo_logo;
    case WAIT_CG_GALLERY:
      return !s.cg_gallery;
    case WAIT_SCENE_GALLERY:
      return !s.scene_gallery;
    case WAIT_SOUND_MODE:
      return !s.sound_mode;
    case WAIT_RANKING:
      return !s.ranking_screen;
    case WAIT_SPRITE_FADE: {
      return ScriptSpriteFading(WaitedSprite()) == 0;
    }
    case WAIT_DATABASE_OPEN:
      return InState(s.database, 1);
    case WAIT_DATABASE_GONE:
      return !s.database;
    case WAIT_DATABASE_ENTRY:
      return InState(s.database, 9);
    case WAIT_DATABASE_LIST:
    case WAIT_DATABASE_SIDE:
    case WAIT_DATABASE_RESULT_A:
    case WAIT_DATABASE_RESULT_B:
      return InState(s.database, 3);
    case WAIT_CONFIRM:
      return ConfirmGone();
    case WAIT_SAVE_CONFIRM:
      return SaveConfirmDone();
    case WAIT_SAVE_MENU:
    case WAIT_REPLAY_MENU:
      return !s.save_menu;
    case WAIT_CAPTION:
      return !s.caption_box;
    case WAIT_SHAKE:
      return ShakeDone();
    case WAIT_KEY:
      return ConfirmPress() != 0;
    case WAIT_DETAIL_OPEN:
      return InState(s.detail_window, 2);
    case WAIT_DETAIL_GONE:
      return !s.detail_window;
    case WAIT_DEVELOPED:
      return DevelopmentDone();
    case WAIT_VOICE_MARK:
      VoiceMark();
      return false;
    default:
      // Idle, suspended, and the screens that resume the script themselves
      // (title, diagnosis, download); any other value is never met.
      return false;
  }
}

void RunScript() {
  if (!gScriptEngine) {
    WaitKind = WAIT_IDLE;
    return;
  }
  gScriptEngine->SetJumpBudget(SCRIPT_JUMPS_PER_FRAME);
  for (int32_t n = 0; n < SCRIPT_COMMANDS_PER_FRAME; ++n) {
    const int32_t ran = gScriptEngine->Run();
    if (ran == SCRIPT_RUN_OUT_OF_JUMPS) {
      // "スクリプトが1フレームに%d回を超えてジャンプしたので次のフレームに続けます"
      DebugTrace(
          "\x83X\x83N\x83\x8a\x83v\x83g\x82\xaa\x31\x83t\x83\x8c\x81[\x83\x80\x82\xc9%d\x89"
          "\xf1\x82\xf0\x92\xb4\x82\xa6\x82\xc4\x83W\x83\x83\x83\x93\x83v\x82\xb5\x82\xbd\x82"
          "\xcc\x82\xc5\x8e\x9f\x82\xcc\x83t\x83\x8c\x81[\x83\x80\x82\xc9\x91\xb1\x82\xaf\x82"
          "\xdc\x82\xb7",
          SCRIPT_JUMPS_PER_FRAME);
      return;
    }
    if (ran == SCRIPT_RUN_ENDED) {
      WaitKind = WAIT_IDLE;
      return;
    }
    if (WaitKind != WAIT_RUN) return;
  }
  // "スクリプトが1フレームに%d命令を超えたので次のフレームに続けます"
  DebugTrace(
      "\x83X\x83N\x83\x8a\x83v\x83g\x82\xaa\x31\x83t\x83\x8c\x81[\x83\x80\x82\xc9%d\x96\xbd\x97\xdf"
      "\x82\xf0\x92\xb4\x82\xa6\x82\xbd\x82\xcc\x82\xc5\x8e\x9f\x82\xcc\x83t\x83\x8c\x81[\x83\x80"
      "\x82\xc9\x91\xb1\x82\xaf\x82\xdc\x82\xb7",
      SCRIPT_COMMANDS_PER_FRAME);
}

}  // namespace

void RunScriptScheduler() {
  gSkipActive = 0;
  gSkipAllowed = 0;
  if (WaitKind != WAIT_CHOICE && SkipEligible()) {
    gSkipAllowed = 1;
    if (gSkipToggle || gSkipHeld) gSkipActive = 1;
  }
  if (WaitMet()) WaitKind = WAIT_RUN;
  if (WaitKind == WAIT_RUN) RunScript();
}
