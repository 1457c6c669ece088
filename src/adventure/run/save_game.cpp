#include "adventure/run/save_game.h"

#include <vector>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/flow_state.h"
#include "adventure/base/wait_state.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/screen_slots.h"
#include "adventure/records/game_context.h"
#include "adventure/records/record_text.h"
#include "adventure/records/save_slot.h"
#include "adventure/records/system_data.h"
#include "adventure/run/music.h"
#include "adventure/scene/stand_image.h"
#include "adventure/scene/transition.h"
#include "adventure/scene/transition_starters.h"
#include "adventure/scene/visual.h"
#include "adventure/script/script_executor.h"
#include "adventure/text/backlog.h"
#include "adventure/text/message_window.h"
#include "adventure/text/text_layout.h"
#include "battle/battle_script.h"
#include "battle/progress.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

namespace {

// "【ダイブポイント】"
constexpr char kDiveTitle[] = "\x81y\x83_\x83\x43\x83u\x83|\x83\x43\x83\x93\x83g\x81z";

// Releases a looped script sound and starts the saved one in its place; an
// empty name leaves the loop stopped.
void RestoreLoop(SoundBuffer** loop, const char* name) {
  if (*loop) {
    (*loop)->Stop();
    if (gSoundCache) gSoundCache->Release(*loop);
    *loop = nullptr;
  }
  if (name[0] == '\0' || !gSoundCache) return;
  *loop = gSoundCache->Get(gMainFileSystem, name);
  if (*loop) (*loop)->PlayLooped();
}

}  // namespace

void GameContext::ToRecord(GameContextRecord* r) const {
  std::memset(r, 0, sizeof *r);
  std::memcpy(r->chapter_records, chapter_records, sizeof chapter_records);
  std::memcpy(r->scene_records, scene_records, sizeof scene_records);
  std::memcpy(r->speaker_names, speaker_names, sizeof speaker_names);
  std::memcpy(r->script_name, script_name, sizeof script_name);
  std::memcpy(r->loop_sound_a, loop_sound_a, sizeof loop_sound_a);
  std::memcpy(r->loop_sound_b, loop_sound_b, sizeof loop_sound_b);
  std::memcpy(r->choices, choices, sizeof choices);
  r->dim_flag = dim_flag;
  r->dive_flag = dive_flag;
  r->fill_mode = fill_mode;
  r->mono_filter = mono_filter;
  r->colour_shift = colour_shift;
  r->fill_colour = fill_colour;
  r->chapter_screen_no = chapter_screen_no;
  r->visual = visual;
  std::memcpy(r->stand, stand, sizeof stand);
  std::memcpy(r->variables, variables, sizeof variables);
  r->label = label;
  r->position = position;
  r->bgm = bgm;
  r->value8 = value8;
  r->play_time[0] = play_hours;
  r->play_time[1] = play_minutes;
  r->play_time[2] = play_seconds;
  r->script_index = script_index;
  r->map_chapter = map_chapter;
  r->map_scene = map_scene;
  r->shake_amplitude = shake_amplitude;
  r->shake_decay = shake_decay;
  r->summary_counter = summary_counter;
  r->pending_development = pending_development;
  GetBestChain(PlayerProgressBlock(0), &r->best_chain[0], &r->best_chain[1]);
  ReadSaveClock(r->saved_time);
  r->wait_window = gWaitWindow;

  const char* waited_text = nullptr;
  for (int32_t id = 0; id < CONTEXT_WINDOWS; ++id) {
    SavedWindow& w = r->windows[id];
    const MessageWindow* window = gMessageWindows[id];
    if (!window) {
      w.kind = -1;
      w.speaker = SPEAKER_NONE;
      continue;
    }
    w.left = window->x1;
    w.top = window->y1;
    w.right = window->x2;
    w.bottom = window->y2;
    w.kind = window->kind;
    const TextLayout* text = gWindowTexts[id];
    w.speaker = text ? text->speaker : SPEAKER_NONE;
    if (!text) continue;
    // The title is the text as the window shows it, without the codes and
    // ruby readings of its source.
    if (id == gWaitWindow) waited_text = text->plain.c_str();
    // The waited window's text comes back when its command is resumed,
    // unless that command was a choice (88, 91) or 96.
    bool resumed =
        id == gWaitWindow && gLastCommand != 88 && gLastCommand != 91 && gLastCommand != 96;
    if (!resumed) CopyText(w.text, sizeof w.text, text->text.c_str());
  }
  MakeSaveTitle(r->title, sizeof r->title, waited_text, *this, WaitKind);
}

int32_t SaveSlot(int32_t slot, int32_t dive_title) {
  if (!gGameContext) return 0;
  SaveSystemData();
  if (gGameContext->dive_flag) {
    // Saving during a battle preparation: the story as it stood at the
    // preparation's entry, with the current first progress block. Nothing
    // is written unless the checkpoint reads whole.
    SaveSlotBlocks blocks;
    std::vector<uint8_t> checkpoint;
    if (!ReadSaveSlotFile(SLOT_CHECKPOINT, SLOT_PART_ALL, &blocks, &checkpoint)) return 0;
    CaptureLiveFirstProgress(&blocks.progress[0]);
    ReadSaveClock(blocks.record.saved_time);
    blocks.record.play_time[0] = gGameContext->play_hours;
    blocks.record.play_time[1] = gGameContext->play_minutes;
    blocks.record.play_time[2] = gGameContext->play_seconds;
    blocks.record.pending_development = gGameContext->pending_development;
    if (!WriteSaveSlotBlocks(blocks, slot)) return 0;
    CommitLiveBlocks(blocks, true, false, true);
    return WriteSaveFile(CompanionPath(slot), checkpoint) ? 1 : 0;
  }

  GameContextRecord record;
  gGameContext->ToRecord(&record);
  if (dive_title) CopyText(record.title, sizeof record.title, kDiveTitle);
  std::vector<uint16_t> thumbnail(THUMBNAIL_PIXELS);
  if (gScreenObjects) gScreenObjects->DrawAll();
  CaptureThumbnail(thumbnail.data());
  Battle_Save();
  // The load resumes after the command that opened the save menu.
  if (WaitKind == WAIT_SAVE_MENU) {
    record.position += 1;
    if (gGameContext->variables[VAR_CLEARED]) record.position += 1;
  }
  // The slot is written first; only then does its companion change, so a
  // failed save leaves the old slot with its own checkpoint.
  if (!WriteSaveSlot(record, thumbnail.data(), slot)) return 0;
  if (slot >= 0 && slot < USER_SLOTS) {
    gSaveSummaries[slot].counter = 0;
    if (!ReplaceSaveFileWithCopy(SaveSlotPath(SLOT_CHECKPOINT), CompanionPath(slot))) return 0;
  }
  return 1;
}

int32_t LoadSlot(int32_t slot) {
  if (!gGameContext) return 0;
  ShowLoadingNotice();
  SaveSlotBlocks blocks;
  if (!ReadSaveSlotFile(slot, SLOT_PART_GAME, &blocks)) return 0;
  // Only a slot that read whole replaces the running game's checkpoint.
  if (slot >= 0 && slot < USER_SLOTS) {
    ReplaceSaveFileWithCopy(CompanionPath(slot), SaveSlotPath(SLOT_CHECKPOINT));
  }
  const GameContextRecord& r = blocks.record;
  gGameContext->FromRecord(r);
  gGameContext->summary_counter = 0;
  ClearBacklog();
  CommitLiveBlocks(blocks, true, true, true);

  if (r.bgm < 0) {
    StopBgm();
  } else {
    PlayBgm(r.bgm, 0);
  }
  RestoreLoop(&gScriptLoopA, r.loop_sound_a);
  RestoreLoop(&gScriptLoopB, r.loop_sound_b);
  for (int32_t s = 0; s < STAND_SLOT_COUNT; ++s) {
    if (r.stand[s] < 0) continue;
    ScreenObjectParams p{};
    p.words[STAND_PARAM_SLOT] = s;
    p.words[STAND_PARAM_POSE] = r.stand[s];
    AddScreenObject(new StandImage(), &p);
  }
  Battle_Load();
  if (r.visual >= 0) {
    ShowVisual(r.visual);
    FadeIn(20);
  } else if (!r.fill_mode) {
    FadeIn(20);
  }
  FreezeBattleScene();
  gWaitWindow = r.wait_window;
  gFlowState = 8;
  return 1;
}
