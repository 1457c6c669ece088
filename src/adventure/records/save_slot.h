// Save slot files "Save\Save%03d.dat" (the slot + 1), their companions, the
// battle checkpoint, thumbnails and the save summaries.
//
// File (little-endian): int32 100 (not checked), int32 21180, five int32
// packed sizes, then the five blocks, each packed on its own: the context
// record (21,180 bytes), the battle snapshot (48,844), the two player
// progress blocks (10,548 each) and the thumbnail (160 x 120 16-bit pixels,
// rows top first). A file is valid when its second int32 is 21180 and 28 +
// the five sizes is its size; every block must also unpack whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "adventure/records/game_context.h"
#include "battle/battle_script.h"
#include "battle/progress.h"

class Surface;

constexpr int32_t SAVE_SLOT_TAG = 100;
constexpr int32_t SAVE_HEADER_SIZE = 28;
constexpr int32_t THUMBNAIL_WIDTH = 160;
constexpr int32_t THUMBNAIL_HEIGHT = 120;
constexpr int32_t THUMBNAIL_PIXELS = THUMBNAIL_WIDTH * THUMBNAIL_HEIGHT;
constexpr int32_t USER_SLOTS = 100;
constexpr int32_t SLOT_CHECKPOINT = 997;    // "Save\Save998.dat", the battle preparation's entry
constexpr int32_t SLOT_BEFORE_FIGHT = 998;  // "Save\Save999.dat", before every story fight

// The five blocks of a slot, unpacked.
struct SaveSlotBlocks {
  GameContextRecord record{};
  std::vector<uint8_t> snapshot = std::vector<uint8_t>(BATTLE_SNAPSHOT_SIZE);
  std::vector<uint8_t> progress[2] = {std::vector<uint8_t>(PLAYER_PROGRESS_SIZE),
                                      std::vector<uint8_t>(PLAYER_PROGRESS_SIZE)};
  // Stored as 565 whatever the display's layout, so thumbnails keep their
  // colours across a change of display.
  std::vector<uint16_t> thumbnail = std::vector<uint16_t>(THUMBNAIL_PIXELS);
};

enum SaveSlotPart {
  SLOT_PART_RECORD,     // the context record only
  SLOT_PART_GAME,       // record, snapshot and progress blocks
  SLOT_PART_THUMBNAIL,  // the thumbnail only
  SLOT_PART_ALL,
};

std::string SaveSlotPath(int32_t slot);
std::string CompanionPath(int32_t slot);

std::vector<uint8_t> EncodeSaveSlotFile(const SaveSlotBlocks& blocks);
// Checks the whole file, then unpacks the parts asked for into `out`. False
// (out partly written) when anything does not hold.
bool DecodeSaveSlotFile(const uint8_t* bytes, size_t size, SaveSlotPart part, SaveSlotBlocks* out);

struct SaveSummary {
  char text[44];    // the save title
  int32_t chapter;  // -1: the slot is empty
  int32_t year, month, day, hour, minute, second;
  int32_t counter;  // the wave reached, 0 none
};
static_assert(sizeof(SaveSummary) == 76);
extern SaveSummary gSaveSummaries[USER_SLOTS];
// The wave run of run slot 1-100 was lost: neither the live context nor the
// slot's summary shows a resumable wave any more.
void ForgetWaveRun(int32_t run_slot);

// Fills every summary from the slot files (record only).
void LoadSaveSummaries();

// Reads slot n's file whole and unpacks the parts asked for (its bytes into
// raw when given); false when it does not read.
bool ReadSaveSlotFile(int32_t slot, SaveSlotPart part, SaveSlotBlocks* out,
                      std::vector<uint8_t>* raw = nullptr);
// Writes the blocks as slot n and refreshes its summary; a failed write is
// reported and leaves the old file.
bool WriteSaveSlotBlocks(const SaveSlotBlocks& blocks, int32_t slot);
// Writes one file of the Save folder whole; a failure is reported.
bool WriteSaveFile(const std::string& path, const std::vector<uint8_t>& bytes);
// Makes `to` a byte copy of `from`, or removes `to` when `from` is missing.
bool ReplaceSaveFileWithCopy(const std::string& from, const std::string& to);
// The live first progress block as the file carries it.
void CaptureLiveFirstProgress(std::vector<uint8_t>* progress);
// Puts the chosen battle blocks into the live state.
void CommitLiveBlocks(const SaveSlotBlocks& blocks, bool snapshot, bool first, bool second);

// Reads slot `slot`: the record, and unless record-only the battle blocks
// into the live state. Nothing live changes unless the whole file is sound.
int32_t ReadSaveSlot(GameContextRecord* record, int32_t slot, int32_t record_only);
// Writes the slot from the record, the live battle blocks and the thumbnail
// (160 x 120 pixels in the display's layout; null for black). 1/0; a failed
// write leaves the old file as it was.
int32_t WriteSaveSlot(const GameContextRecord& record, const uint16_t* thumbnail, int32_t slot);
// The thumbnail in the display's layout into the top-left of the surface.
int32_t ReadSaveThumbnail(Surface* target, int32_t slot);
int32_t ReadSaveThumbnailPixels(uint16_t* pixels, int32_t slot);

// Writes slot n back with the live first progress block. 0 (nothing written,
// nothing live changed) when the slot does not read.
int32_t RewriteSaveSlot(int32_t slot);
// The same write, with nothing live taken from the slot.
int32_t RewriteSaveSlotKeepingLive(int32_t slot);
void ShowLoadingNotice();

// The back buffer shrunk to a thumbnail (display layout).
void CaptureThumbnail(uint16_t* pixels);
