// The replay recorder: the wave mode's recorded runs, in memory and in the
// replay files.
//
// A run is its start time (the seed base of the game generator), one pad
// word a fight frame with the wave-end mark 0xFFFF after each wave, and the
// player's state at the end of every wave, so that playback can begin at any
// wave. Recorded words are the pad's held word, which holds only the 13
// button bits (0x0001-0x1000, so at most 0x1FFF): 0xFFFF can never be one.
//
// Files, "Replay\_Replay%03d.dat" (the running run) and
// "Replay\Replay%03d.dat" (kept, 1-100), are one LZSS stream whose
// unpacked contents are, little-endian:
//   0        s32 start time
//   4        u32 word count N
//   8        u32 play position
//   12       s32 wave reached
//   16       13 x s16 equipped techniques
//   42       999 x ReplayWave (168 bytes each)
//   167,874  13 x 24 technique block (progress records)
//   168,186  N x u16 words, then 2 zero bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/progress.h"

struct TaskRecord;

constexpr int32_t REPLAY_WAVES = 999;
constexpr uint16_t REPLAY_WAVE_END = 0xFFFF;
// The bits a recorded pad word can hold.
constexpr uint16_t REPLAY_PAD_BITS = 0x1FFF;
constexpr uint32_t REPLAY_GROW_WORDS = 54000;
constexpr size_t REPLAY_WAVE_SIZE = 168;
constexpr size_t REPLAY_WORDS_OFFSET = 168186;
// The unpacked size of a record with no words.
constexpr size_t REPLAY_EMPTY_SIZE = REPLAY_WORDS_OFFSET + 2;

// The player's state at the end of one wave.
struct ReplayWave {
  int32_t bar_remainder;
  int32_t bars;  // below 0: destroyed in this wave
  int32_t force;
  // Per equipped slot: heat cost reduction, level, experience.
  int32_t techniques[WAZA_LOADOUT_SLOTS][3];
};
static_assert(sizeof(ReplayWave) == REPLAY_WAVE_SIZE);

struct ReplayData {
  int32_t start_time;
  uint32_t word_count;
  uint32_t play_position;
  uint32_t capacity;            // words the block holds
  std::vector<uint16_t> words;  // capacity words; empty until the first record
  int32_t wave_reached;
  int16_t techniques[WAZA_LOADOUT_SLOTS];
  ReplayWave waves[REPLAY_WAVES];
  WazaProgress technique_block[WAZA_LOADOUT_SLOTS];
};

// The one record of the program.
extern ReplayData* const Replay;

// Releases the recorded input and empties the record. 1.
int32_t Replay_Clear();
// Stores the wave reached (also for 999 or more), the player's state into
// ReplayWave [wave - 1] (a cleared wave) or [wave] (bars below 0: destroyed
// in it), the current loadout and `technique_block` (the wave mode's 13
// records; null leaves the record's own). 1, or 0 for a wave of 999 or more
// or a cleared wave 0, which has no record to store into.
int32_t Replay_Wave_Store(TaskRecord* player, int32_t wave, const WazaProgress* technique_block);
// The wave the record reached.
int32_t Replay_Wave_Get();
// Writes the record to "Replay\Replay%03d.dat" (kept) or
// "Replay\_Replay%03d.dat" through a temporary file. 1, or 0 (reported, the
// old file kept) when it cannot be written.
int32_t Replay_Save(int32_t slot, int32_t kept);
// 1 when the last write of running slot `slot` in this run failed: its file
// holds an older recording than the record in memory.
int32_t Replay_Running_Stale(int32_t slot);
// Reads "Replay\Replay%03d.dat" (kept) or "Replay\_Replay%03d.dat" into the
// record. 1, or 0 when the file cannot be opened or read; the record is then
// unchanged.
int32_t Replay_Load(int32_t slot, int32_t kept);
// Moves the play position to the first word of wave n. 1, or 0 (the
// position at the end) when the record holds fewer than n marks.
int32_t Replay_Wave_Seek(int32_t n);
// Appends the wave-end mark.
void Replay_Wave_End();
// Appends this frame's held word of GamePad.
void Replay_Rec();
// Feeds the word at the play position to GamePad and moves on; past the end
// (and on a mark) the pad reads the devices. 1.
int32_t Replay_Play();
// Room for one more word. 1, or 0 when the block cannot grow.
int32_t Replay_Grow();

// Whether the wave mode is recording or playing back: the function keys
// and debug keys then do nothing, since no input outside the pad words may
// reach a recorded battle.
enum ReplayMode : int32_t { REPLAY_OFF = 0, REPLAY_RECORDING = 1, REPLAY_PLAYING = 2 };
void Replay_Set_Mode(int32_t mode);
int32_t Replay_Get_Mode();

// The file's name for a slot.
std::string ReplayPath(int32_t slot, int32_t kept);
// The unpacked contents of a record (REPLAY_EMPTY_SIZE + 2N bytes).
std::vector<uint8_t> ReplayEncode(const ReplayData& record);
// A record from unpacked contents; its capacity is its word count. False
// (`out` unchanged) for contents shorter than their word count needs, a
// negative wave reached or an equipped technique outside the progress
// records. Bytes after the words are not read.
bool ReplayDecode(const uint8_t* bytes, size_t size, ReplayData* out);
// A replay file (its stream from the start; bytes after it are not read)
// into a record, through ReplayDecode; `unpacked` (when given) receives the
// contents and `stream_end` where the stream ends. False, `out` unchanged,
// when the file cannot be opened or read or the contents are refused.
bool ReplayReadFile(const std::string& game_path, ReplayData* out,
                    std::vector<uint8_t>* unpacked = nullptr, int64_t* stream_end = nullptr);
