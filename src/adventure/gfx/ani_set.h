// One ".ani" animation layout: a picture, its cells with hot spots, and
// animations of timed keys expanded at load into one cell index per tick.
//
// .ani file, little-endian int32s:
//   0   "ANI" and a zero byte
//   4   not read
//   8   picture name, 32 bytes, zero-terminated (a BMP member of the same
//       file system)
//   40  cell count C
//   44  animation count A
//   48  C cell records of 28 bytes: x, y, width, height, hot-spot x, hot-spot
//       y (relative to the rectangle's top left), one not read
//   then A animation blocks: key count K, then K keys {cell, duration in
//       ticks}; K of 0 or less is an empty animation
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adventure/gfx/image_cell.h"

class ArchiveFileSystem;
class FileStream;
class Surface;

constexpr uint32_t ANI_HEADER_SIZE = 48;
constexpr uint32_t ANI_NAME_SIZE = 32;
// Bounds on what a file may ask for: ticks of one animation and of a whole
// set (the tables are allocated at load).
constexpr int32_t ANI_TICKS_MAX = 1 << 20;
constexpr int64_t ANI_SET_TICKS_MAX = 1 << 22;

struct AniCellRecord {
  int32_t x, y, width, height, hot_x, hot_y, unused;
};
static_assert(sizeof(AniCellRecord) == 28);

struct AniKey {
  int32_t cell;
  int32_t duration;
};
static_assert(sizeof(AniKey) == 8);

// The file's contents, as the reader gives them and the writer takes them.
struct AniFile {
  int32_t reserved = 0;  // the word at offset 4
  std::string picture;
  std::vector<AniCellRecord> cells;
  std::vector<std::vector<AniKey>> animations;
};

// The picture name of the 48-byte header at the stream's position. False on
// a short header.
bool ReadAniHeader(FileStream* stream, std::string* picture, int32_t* cells, int32_t* animations);
// The whole file. False on a wrong magic, a truncated file, negative counts
// or durations, counts the data cannot hold, or more ticks than the bounds.
// Cell indices are kept as stored.
bool ReadAniFile(FileStream* stream, AniFile* out);
// The file bytes; a picture name is cut to 31 bytes.
std::vector<uint8_t> EncodeAniFile(const AniFile& file);

class AniSet {
 public:
  AniSet() = default;
  virtual ~AniSet();
  AniSet(const AniSet&) = delete;
  AniSet& operator=(const AniSet&) = delete;

  // Frees the old content; 0 at once without a picture; reads the member
  // and builds the cells over the picture (not owned) and the tick tables.
  int32_t Load(ArchiveFileSystem* fs, std::string_view name, Surface* picture);
  // Cell tickTable[animation][tick] with its hot spot on (x, y). An
  // animation or tick out of range, or a tick whose key named no cell of the
  // set, draws nothing.
  void Draw(Surface* target, int32_t x, int32_t y, int32_t animation, int32_t tick, int32_t mode,
            int32_t level) const;
  void DrawScaled(Surface* target, int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t animation,
                  int32_t tick, int32_t mode, int32_t level) const;
  void Free();

  // The cell drawn at that tick, or null.
  const ImageCell* CellAt(int32_t animation, int32_t tick) const;
  const ImageCell* Cell(int32_t index) const;
  int32_t CellCount() const { return static_cast<int32_t>(cells_.size()); }
  int32_t AnimationCount() const { return static_cast<int32_t>(animations_.size()); }
  // T of the animation (0 when out of range).
  int32_t TickCount(int32_t animation) const;
  int32_t KeyCount(int32_t animation) const;
  // The cell index of every tick (-1 where the key named no cell).
  const std::vector<int32_t>* TickTable(int32_t animation) const;
  const std::vector<int32_t>* KeyStarts(int32_t animation) const;
  Surface* Picture() const { return picture_; }
  const std::string& Name() const { return name_; }

 private:
  // Builds the cells and the per-tick tables from the file's contents.
  void ReadTables(const AniFile& file);

  struct Animation {
    std::vector<int32_t> ticks;   // one cell index per tick
    std::vector<int32_t> starts;  // first tick of each key
    int32_t key_count = 0;
  };
  Surface* picture_ = nullptr;
  std::vector<ImageCell> cells_;
  std::vector<Animation> animations_;
  std::string name_;
};
