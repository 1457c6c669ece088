/*
 * Packs a game state into a slot file and brings it back. A slot holds five Huffman-packed blocks:
 * the context record, the battle snapshot, two player progress blocks and a thumbnail. Reading
 * goes through ReadSlotFile into a temporary SaveSlotBlocks, and the live state is changed only
 * once decoding has succeeded; writing goes through WriteBlocks, which also refreshes
 * gSaveSummaries. Beside the user slots there is a checkpoint slot, and each user slot can have a
 * companion file holding a copy of the checkpoint that belongs to it. Saving and loading must move
 * slot and companion together, or a story would resume with another story's checkpoint.
 */
#include "adventure/records/save_slot.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "adventure/gfx/picture_cache.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/gfx/surface.h"
#include "adventure/records/packed_block.h"
#include "adventure/records/record_text.h"
#include "adventure/records/system_data.h"
#include "adventure/run/adv_archives.h"
#include "adventure/run/adv_flow.h"
#include "adventure/run/adv_kernel.h"
#include "adventure/run/adv_startup.h"
#include "adventure/run/scene_services.h"
#include "adventure/run/scheduler.h"
#include "adventure/scene/stand_image.h"
#include "adventure/scene/transition.h"
#include "adventure/script/script_executor.h"
#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/raster/display.h"
#include "platform/shell/util.h"
#include "platform/sound/sound_buffer.h"
#include "platform/sound/sound_cache.h"

SaveSummary gSaveSummaries[USER_SLOTS];

namespace {

// "【ダイブポイント】"
constexpr char kDiveTitle[] = "\x81y\x83_\x83\x43\x83u\x83|\x83\x43\x83\x93\x83g\x81z";
// Unpacked sizes in file order. The order must match the raw array in EncodeSaveSlotFile and the
// block indices in DecodeSaveSlotFile. A thumbnail pixel takes two bytes.
constexpr int32_t kBlockSizes[5] = {CONTEXT_RECORD_SIZE, BATTLE_SNAPSHOT_SIZE, PLAYER_PROGRESS_SIZE,
                                    PLAYER_PROGRESS_SIZE, THUMBNAIL_PIXELS * 2};

bool Is565() {
  // Bit 10 belongs to green in a 5-6-5 pixel (mask 0x7E0) but to red in a 5-5-5 one (green mask
  // 0x3E0). A mask of zero is treated as 5-6-5.
  return (ScreenPixelFormat.green_mask & 0x400) != 0 || ScreenPixelFormat.green_mask == 0;
}

uint16_t To565(uint16_t p) {
  if (Is565()) return p;
  uint16_t g = (p >> 5) & 31;
  // Green grows from five bits to six by repeating its top bit at the bottom, so full green stays
  // full: 31 becomes 63, 16 becomes 33 and 15 becomes 30.
  return static_cast<uint16_t>(((p >> 10) & 31) << 11 | ((g << 1) | (g >> 4)) << 5 | (p & 31));
}

uint16_t From565(uint16_t p) {
  if (Is565()) return p;
  // Drops the lowest green bit, which undoes To565 exactly: 33 goes back to 16.
  return static_cast<uint16_t>(((p >> 11) & 31) << 10 | ((p >> 6) & 31) << 5 | (p & 31));
}

// The live battle snapshot and progress blocks as the file carries them; a
// block the battle side cannot give is saved as zeros.
void CaptureLiveProgress(int32_t index, std::vector<uint8_t>* progress) {
  if (!EncodePlayerProgress(PlayerProgressBlock(index), progress->data())) {
    std::fill(progress->begin(), progress->end(), 0);
  }
}
void CaptureLiveBlocks(SaveSlotBlocks* blocks) {
  if (!Battle_Snapshot_Encode(blocks->snapshot.data())) {
    std::fill(blocks->snapshot.begin(), blocks->snapshot.end(), 0);
  }
  CaptureLiveProgress(0, &blocks->progress[0]);
  CaptureLiveProgress(1, &blocks->progress[1]);
}
void CaptureLiveFirstProgress(std::vector<uint8_t>* progress) {
  CaptureLiveProgress(0, progress);
}
// Puts the blocks into the live state.
void CommitLiveBlocks(const SaveSlotBlocks& blocks, bool snapshot, bool first, bool second) {
  // The flags let a caller leave out a block that it has just captured from the live state, or
  // that must not change.
  if (snapshot) Battle_Snapshot_Decode(blocks.snapshot.data(), blocks.snapshot.size());
  if (first) {
    DecodePlayerProgress(blocks.progress[0].data(), blocks.progress[0].size(),
                         PlayerProgressBlock(0));
  }
  if (second) {
    DecodePlayerProgress(blocks.progress[1].data(), blocks.progress[1].size(),
                         PlayerProgressBlock(1));
  }
}

bool ReadSlotFile(int32_t slot, SaveSlotPart part, SaveSlotBlocks* out,
                  std::vector<uint8_t>* raw = nullptr) {
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(SaveSlotPath(slot), &bytes)) return false;
  // A failed decode may leave `out` partly filled, so callers pass a local and drop it on false.
  // `raw` receives the file's bytes only after the decode has succeeded.
  if (!DecodeSaveSlotFile(bytes.data(), bytes.size(), part, out)) return false;
  if (raw) *raw = std::move(bytes);
  return true;
}

void RefreshSummary(int32_t slot, const GameContextRecord& r) {
  // WriteBlocks calls this for whichever slot it wrote, and a slot outside the user range has no
  // summary row. The counter is not touched here; callers that need it set it themselves.
  if (slot < 0 || slot >= USER_SLOTS) return;
  SaveSummary& s = gSaveSummaries[slot];
  CopyText(s.text, sizeof s.text, r.title);
  s.chapter = r.chapter_screen_no;
  s.year = r.saved_time[0];
  s.month = r.saved_time[1];
  s.day = r.saved_time[2];
  s.hour = r.saved_time[3];
  s.minute = r.saved_time[4];
  s.second = r.saved_time[5];
}

// Writes one file of the Save folder whole; a failure is reported.
bool WriteSaveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  int error = 0;
  if (host::WriteFileAtomic(path, bytes.data(), bytes.size(), &error)) return true;
  ReportWriteFailure(path, error);
  return false;
}

bool WriteBlocks(const SaveSlotBlocks& blocks, int32_t slot) {
  // A folder that cannot be made is the first cause; the write would only
  // add "no such file or directory".
  int error = 0;
  if (!host::CreateDirectory("Save", &error)) {
    ReportWriteFailure(SaveSlotPath(slot), error);
    return false;
  }
  std::vector<uint8_t> bytes = EncodeSaveSlotFile(blocks);
  if (bytes.empty()) {
    // Packing failed before the system was asked to write anything, so there is no error code to
    // pass and 0 is given.
    ReportWriteFailure(SaveSlotPath(slot), 0);
    return false;
  }
  if (!WriteSaveFile(SaveSlotPath(slot), bytes)) return false;
  RefreshSummary(slot, blocks.record);
  return true;
}

// Makes `to` a byte copy of `from`, or removes `to` when `from` is missing.
bool ReplaceWithCopy(const std::string& from, const std::string& to) {
  std::vector<uint8_t> bytes;
  // A missing source is a valid state, not an error: the target must then be missing too. The
  // result is true when the target is already absent or could be deleted.
  if (!host::FileExists(from)) return !host::FileExists(to) || host::DeleteFile(to);
  if (!host::ReadWholeFile(from, &bytes)) return false;
  return WriteSaveFile(to, bytes);
}

// Releases a looped script sound and starts the saved one in its place; an
// empty name leaves the loop stopped.
void RestoreLoop(SoundBuffer** loop, const char* name) {
  // The old loop is stopped and released first, even when no new one can be fetched, so the
  // pointer never keeps a sound that was given back.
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

std::string SaveSlotPath(int32_t slot) {
  char path[32];
  // Slots count from 0 but file names from 1: slot 0 is Save001.dat and slot 11 is Save012.dat.
  std::snprintf(path, sizeof path, "Save\\Save%03d.dat", slot + 1);
  return path;
}

std::string CompanionPath(int32_t slot) {
  char path[32];
  std::snprintf(path, sizeof path, "Save\\_Save%03d.dat", slot + 1);
  return path;
}

std::vector<uint8_t> EncodeSaveSlotFile(const SaveSlotBlocks& blocks) {
  std::vector<uint8_t> thumb;
  RecordWriter tw(&thumb);
  tw.U16s(blocks.thumbnail.data(), THUMBNAIL_PIXELS);
  // Serialises all five blocks before any packing. The thumbnail goes through RecordWriter so that
  // its pixels are little-endian in the file.
  std::vector<uint8_t> raw[5] = {EncodeContextRecord(blocks.record), blocks.snapshot,
                                 blocks.progress[0], blocks.progress[1], thumb};
  std::vector<uint8_t> packed[5];
  for (int32_t i = 0; i < 5; ++i) {
    // A block of the wrong length would pack without complaint but fail when read back, because
    // unpacking expects these exact sizes. An empty result tells WriteBlocks to write nothing.
    if (raw[i].size() != static_cast<size_t>(kBlockSizes[i])) return {};
    packed[i] = PackBlock(raw[i].data(), raw[i].size());
    if (packed[i].empty()) return {};
  }
  std::vector<uint8_t> out;
  RecordWriter w(&out);
  // The header is seven 32-bit words, 28 bytes: tag, record size, then the five packed sizes. The
  // packed blocks follow without gaps, so each one's position is the header plus the sizes before
  // it.
  w.S32(SAVE_SLOT_TAG);
  w.S32(CONTEXT_RECORD_SIZE);
  for (const auto& p : packed) w.S32(static_cast<int32_t>(p.size()));
  for (const auto& p : packed) w.Bytes(p.data(), p.size());
  return out;
}

bool DecodeSaveSlotFile(const uint8_t* bytes, size_t size, SaveSlotPart part, SaveSlotBlocks* out) {
  RecordReader r(bytes, size);
  r.S32();  // the tag is not checked
  // The stored record size acts as the layout check: a file made with another context record size
  // is refused before its blocks are looked at.
  if (r.S32() != CONTEXT_RECORD_SIZE) return false;
  int32_t sizes[5];
  r.S32s(sizes, 5);
  if (!r.ok()) return false;
  // Summed in 64 bits, each size non-negative, so no overflow can pass.
  uint64_t total = SAVE_HEADER_SIZE;
  for (int32_t s : sizes) {
    if (s < 0) return false;
    total += static_cast<uint64_t>(s);
  }
  // The sizes must account for the file exactly, so a truncated file or one with extra bytes
  // fails. The block pointers below rely on this to stay inside the buffer.
  if (total != size) return false;
  const uint8_t* block[5];
  const uint8_t* p = bytes + SAVE_HEADER_SIZE;
  for (int32_t i = 0; i < 5; ++i) {
    block[i] = p;
    p += sizes[i];
  }
  // Only the requested blocks are unpacked. The record is read for every part but the thumbnail;
  // the snapshot and progress blocks for a game load or the whole slot.
  const bool game = part == SLOT_PART_GAME || part == SLOT_PART_ALL;
  if (part != SLOT_PART_THUMBNAIL) {
    std::vector<uint8_t> record(CONTEXT_RECORD_SIZE);
    if (!UnpackBlock(block[0], sizes[0], record.data(), record.size()) ||
        !DecodeContextRecord(record.data(), record.size(), &out->record)) {
      return false;
    }
  }
  if (game) {
    if (!UnpackBlock(block[1], sizes[1], out->snapshot.data(), BATTLE_SNAPSHOT_SIZE) ||
        !UnpackBlock(block[2], sizes[2], out->progress[0].data(), PLAYER_PROGRESS_SIZE) ||
        !UnpackBlock(block[3], sizes[3], out->progress[1].data(), PLAYER_PROGRESS_SIZE)) {
      return false;
    }
    // A progress block the battle side would refuse makes the whole slot
    // unreadable, so a load never takes the rest of it alone.
    auto check = std::make_unique<PlayerProgress>();
    for (const std::vector<uint8_t>& progress : out->progress) {
      if (!DecodePlayerProgress(progress.data(), progress.size(), check.get())) return false;
    }
  }
  if (part == SLOT_PART_THUMBNAIL || part == SLOT_PART_ALL) {
    std::vector<uint8_t> thumb(THUMBNAIL_PIXELS * 2);
    if (!UnpackBlock(block[4], sizes[4], thumb.data(), thumb.size())) return false;
    RecordReader tr(thumb.data(), thumb.size());
    tr.U16s(out->thumbnail.data(), THUMBNAIL_PIXELS);
  }
  return true;
}

void LoadSaveSummaries() {
  for (int32_t slot = 0; slot < USER_SLOTS; ++slot) {
    SaveSummary& s = gSaveSummaries[slot];
    // Starts from zeros so that nothing of an earlier summary remains. A slot that is missing or
    // cannot be read is marked by chapter -1.
    s = SaveSummary{};
    SaveSlotBlocks blocks;
    if (ReadSlotFile(slot, SLOT_PART_RECORD, &blocks)) {
      RefreshSummary(slot, blocks.record);
      s.counter = blocks.record.summary_counter;
    } else {
      s.chapter = -1;
    }
  }
}

int32_t ReadSaveSlot(GameContextRecord* record, int32_t slot, int32_t record_only) {
  SaveSlotBlocks blocks;
  if (!ReadSlotFile(slot, record_only ? SLOT_PART_RECORD : SLOT_PART_GAME, &blocks)) return 0;
  *record = blocks.record;
  // A record-only read leaves the live battle state alone. A full read replaces the snapshot and
  // both progress blocks, after the whole file has decoded.
  if (!record_only) CommitLiveBlocks(blocks, true, true, true);
  return 1;
}

int32_t WriteSaveSlot(const GameContextRecord& record, const uint16_t* thumbnail, int32_t slot) {
  SaveSlotBlocks blocks;
  blocks.record = record;
  // The snapshot and progress blocks come from the live state at this moment, not from the caller,
  // so they must be up to date before the call.
  CaptureLiveBlocks(&blocks);
  for (int32_t i = 0; i < THUMBNAIL_PIXELS; ++i) {
    // The file always holds 5-6-5 pixels, whatever the screen uses. Without a thumbnail the
    // picture is saved black.
    blocks.thumbnail[i] = thumbnail ? To565(thumbnail[i]) : 0;
  }
  return WriteBlocks(blocks, slot) ? 1 : 0;
}

int32_t ReadSaveThumbnailPixels(uint16_t* pixels, int32_t slot) {
  SaveSlotBlocks blocks;
  if (!ReadSlotFile(slot, SLOT_PART_THUMBNAIL, &blocks)) return 0;
  for (int32_t i = 0; i < THUMBNAIL_PIXELS; ++i) pixels[i] = From565(blocks.thumbnail[i]);
  return 1;
}

int32_t ReadSaveThumbnail(Surface* target, int32_t slot) {
  std::vector<uint16_t> pixels(THUMBNAIL_PIXELS);
  if (!target || !ReadSaveThumbnailPixels(pixels.data(), slot)) return 0;
  if (!target->Lock()) return 0;
  // Clips to the smaller of the thumbnail and the target. The source rows still advance by the
  // full THUMBNAIL_WIDTH, so a narrow target loses its right edge instead of skewing.
  const int32_t w = std::min(THUMBNAIL_WIDTH, target->Width());
  const int32_t h = std::min(THUMBNAIL_HEIGHT, target->Height());
  for (int32_t y = 0; y < h; ++y) {
    std::memcpy(target->pixels() + static_cast<ptrdiff_t>(y) * target->pitch(),
                pixels.data() + y * THUMBNAIL_WIDTH, static_cast<size_t>(w) * 2);
  }
  target->Unlock();
  return 1;
}

void CaptureThumbnail(uint16_t* pixels) {
  // Cleared first, so a missing or unlockable back buffer gives a black thumbnail instead of
  // leftover pixels.
  std::fill(pixels, pixels + THUMBNAIL_PIXELS, 0);
  SurfaceDesc desc{};
  if (!BackBuffer || LockSurface(BackBuffer, &desc) != SURFACE_OK) return;
  // A quarter-size point sample of the 640 x 480 picture.
  const int32_t pitch = desc.pitch / 2;
  for (int32_t y = 0; y < THUMBNAIL_HEIGHT; ++y) {
    for (int32_t x = 0; x < THUMBNAIL_WIDTH; ++x) {
      // Scales by the real surface size: at a quarter of the width, thumbnail column 10 takes
      // source column 40.
      int32_t sx = x * desc.width / THUMBNAIL_WIDTH, sy = y * desc.height / THUMBNAIL_HEIGHT;
      pixels[y * THUMBNAIL_WIDTH + x] = desc.pixels[static_cast<ptrdiff_t>(sy) * pitch + sx];
    }
  }
  UnlockSurface(BackBuffer);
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
    // Keeps the checkpoint's raw bytes as well as its decoded blocks. The blocks are edited below
    // for the slot, while the companion must receive the checkpoint unchanged.
    if (!ReadSlotFile(SLOT_CHECKPOINT, SLOT_PART_ALL, &blocks, &checkpoint)) return 0;
    CaptureLiveFirstProgress(&blocks.progress[0]);
    ReadSaveClock(blocks.record.saved_time);
    blocks.record.play_time[0] = gGameContext->play_hours;
    blocks.record.play_time[1] = gGameContext->play_minutes;
    blocks.record.play_time[2] = gGameContext->play_seconds;
    blocks.record.pending_development = gGameContext->pending_development;
    if (!WriteBlocks(blocks, slot)) return 0;
    // The checkpoint's snapshot and second progress block become live. The first block is left out
    // because it was just captured from the live state.
    CommitLiveBlocks(blocks, true, false, true);
    return WriteSaveFile(CompanionPath(slot), checkpoint) ? 1 : 0;
  }

  GameContextRecord record;
  gGameContext->ToRecord(&record);
  if (dive_title) CopyText(record.title, sizeof record.title, kDiveTitle);
  std::vector<uint16_t> thumbnail(THUMBNAIL_PIXELS);
  // Redraws the screen objects before the back buffer is sampled for the thumbnail.
  if (gScreenObjects) gScreenObjects->DrawAll();
  CaptureThumbnail(thumbnail.data());
  // Must come before WriteSaveSlot, which captures the live battle blocks.
  Battle_Save();
  // The load resumes after the command that opened the save menu.
  if (WaitKind == WAIT_SAVE_MENU) {
    // Position 120 is saved as 121, or as 122 when the VAR_CLEARED variable is set. Only the
    // record changes; the running script keeps its position.
    record.position += 1;
    if (gGameContext->variables[VAR_CLEARED]) record.position += 1;
  }
  // The slot is written first; only then does its companion change, so a
  // failed save leaves the old slot with its own checkpoint.
  if (!WriteSaveSlot(record, thumbnail.data(), slot)) return 0;
  if (slot >= 0 && slot < USER_SLOTS) {
    gSaveSummaries[slot].counter = 0;
    // The slot takes a copy of the current checkpoint, or loses its old companion when there is
    // none.
    if (!ReplaceWithCopy(SaveSlotPath(SLOT_CHECKPOINT), CompanionPath(slot))) return 0;
  }
  return 1;
}

int32_t LoadSlot(int32_t slot) {
  if (!gGameContext) return 0;
  ShowLoadingNotice();
  SaveSlotBlocks blocks;
  // Everything is decoded before any live state changes, so an unreadable slot returns 0 with the
  // running game intact.
  if (!ReadSlotFile(slot, SLOT_PART_GAME, &blocks)) return 0;
  // Only a slot that read whole replaces the running game's checkpoint.
  if (slot >= 0 && slot < USER_SLOTS) {
    ReplaceWithCopy(CompanionPath(slot), SaveSlotPath(SLOT_CHECKPOINT));
  }
  const GameContextRecord& r = blocks.record;
  // The context and battle blocks are restored first; the sound, stand pictures and visual that
  // follow are rebuilt from the same record.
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
    // A negative pose marks an empty stand slot.
    if (r.stand[s] < 0) continue;
    ScreenObjectParams p{};
    p.words[STAND_PARAM_SLOT] = s;
    p.words[STAND_PARAM_POSE] = r.stand[s];
    AddScreenObject(new StandImage(), &p);
  }
  Battle_Load();
  // With a visual, it is shown and faded in. Without one, the fade runs only when fill_mode is
  // off, so a saved fill is not faded here.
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

int32_t RewriteSaveSlot(int32_t slot) {
  SaveSlotBlocks blocks;
  if (!ReadSlotFile(slot, SLOT_PART_ALL, &blocks)) return 0;
  // Only the first progress block is renewed from the live state; the slot's story, snapshot,
  // second block and thumbnail are written back as they were read.
  CaptureLiveFirstProgress(&blocks.progress[0]);
  if (slot <= USER_SLOTS && gGameContext) {
    blocks.record.summary_counter = gGameContext->summary_counter;
  }
  if (!WriteBlocks(blocks, slot)) return 0;
  // As the game always did: the live snapshot and second block become the
  // slot's.
  CommitLiveBlocks(blocks, true, false, true);
  return 1;
}

int32_t RewriteSaveSlotKeepingLive(int32_t slot) {
  SaveSlotBlocks blocks;
  if (!ReadSlotFile(slot, SLOT_PART_ALL, &blocks)) return 0;
  // Updates the slot's first progress block like RewriteSaveSlot, but leaves the summary counter
  // as stored and commits nothing to the live state.
  CaptureLiveFirstProgress(&blocks.progress[0]);
  return WriteBlocks(blocks, slot) ? 1 : 0;
}

void ShowLoadingNotice() {
  if (!gPictureCache) return;
  Surface* picture = gPictureCache->Get(gMainFileSystem, "Loading.bmp", 0);
  if (!picture) return;
  // Placed in the bottom right corner, two pixels from the edges of a 640 x 480 screen: a 100 x 20
  // picture is drawn at 538, 458.
  picture->Blit(gBackBuffer, 638 - picture->Width(), 478 - picture->Height(), BLEND_ADD, 256);
  // Presented at once, because the caller goes on to read the slot without returning to the frame
  // loop.
  PresentFrame();
  gPictureCache->Release(picture);
}
