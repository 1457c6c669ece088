/*
 * Turns .ani bytes into an AniFile and back, and builds from it a set that can be drawn by
 * animation and tick. Load parses the member with ReadAniFile, then ReadTables expands the timed
 * keys into one cell index per tick, so drawing is a plain lookup through CellAt and Cell. The
 * reader checks counts and durations before anything is sized from them, and ReadTables relies on
 * those checks.
 */
#include "adventure/gfx/ani_set.h"

#include <cstring>

#include "adventure/gfx/surface.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/file_stream.h"

namespace {

bool ReadExact(FileStream* s, void* buffer, uint32_t n) {
  return s->Read(buffer, n) == n;
}

// Computed in 64 bits so it compares directly with the 64-bit sizes worked out from file counts.
int64_t Remaining(const FileStream* s) {
  return static_cast<int64_t>(s->Size()) - s->Tell();
}

}  // namespace

// Success leaves the stream just past the header, where the cell records begin. Null outputs are
// skipped, which lets the cache ask for the picture name alone.
bool ReadAniHeader(FileStream* stream, std::string* picture, int32_t* cells, int32_t* animations) {
  uint8_t h[ANI_HEADER_SIZE];
  if (!stream || !ReadExact(stream, h, sizeof(h))) return false;
  // A name without its terminator keeps all 32 bytes.
  const char* name = reinterpret_cast<const char*>(h + 8);
  if (picture) picture->assign(name, strnlen(name, ANI_NAME_SIZE));
  if (cells) *cells = GetLeS32(h + 40);
  if (animations) *animations = GetLeS32(h + 44);
  return true;
}

// After a failure, out may hold the part read so far, so use it only when the result is true.
bool ReadAniFile(FileStream* stream, AniFile* out) {
  *out = AniFile{};
  if (!stream) return false;
  const int64_t start = stream->Tell();
  uint8_t magic[8];
  if (!ReadExact(stream, magic, sizeof(magic))) return false;
  // The magic is compared as a string: "ANI" ended by its zero.
  if (std::memcmp(magic, "ANI", 4) != 0) return false;
  out->reserved = GetLeS32(magic + 4);
  // The magic is part of the 48-byte header, so the stream goes back to let ReadAniHeader read it
  // whole.
  if (!stream->Seek(static_cast<int32_t>(start), SEEK_FROM_START)) return false;
  int32_t cell_count = 0, animation_count = 0;
  if (!ReadAniHeader(stream, &out->picture, &cell_count, &animation_count)) return false;
  if (cell_count < 0 || animation_count < 0) return false;
  // Every cell takes 28 bytes and every animation at least its count.
  const int64_t cell_bytes = int64_t{cell_count} * 28;
  // Checked before the resizes, so a small file cannot ask for huge tables. With 2 cells and 3
  // animations, 56 + 12 = 68 bytes must remain.
  if (cell_bytes + int64_t{animation_count} * 4 > Remaining(stream)) return false;

  out->cells.resize(static_cast<size_t>(cell_count));
  for (AniCellRecord& c : out->cells) {
    uint8_t b[28];
    if (!ReadExact(stream, b, sizeof(b))) return false;
    RecordReader r(b, sizeof(b));
    // A braced list evaluates its items left to right, so the reads match the field order.
    c = {r.S32(), r.S32(), r.S32(), r.S32(), r.S32(), r.S32(), r.S32()};
  }
  int64_t set_ticks = 0;
  out->animations.resize(static_cast<size_t>(animation_count));
  for (std::vector<AniKey>& keys : out->animations) {
    uint8_t b[8];
    if (!ReadExact(stream, b, 4)) return false;
    const int32_t key_count = GetLeS32(b);
    // The animation stays in the list with no keys, so the indices of later ones do not shift.
    if (key_count <= 0) continue;
    if (int64_t{key_count} * 8 > Remaining(stream)) return false;
    keys.resize(static_cast<size_t>(key_count));
    int64_t ticks = 0;
    for (AniKey& k : keys) {
      if (!ReadExact(stream, b, 8)) return false;
      k = {GetLeS32(b), GetLeS32(b + 4)};
      // A negative duration would run the key starts backwards.
      if (k.duration < 0) return false;
      ticks += k.duration;
      // Tested after each key, which also keeps the sums within the int32_t that ReadTables uses
      // for key starts.
      if (ticks > ANI_TICKS_MAX) return false;
    }
    set_ticks += ticks;
    // Four animations of 1 << 20 ticks reach the set's bound exactly and pass; one more tick
    // fails.
    if (set_ticks > ANI_SET_TICKS_MAX) return false;
  }
  return true;
}

std::vector<uint8_t> EncodeAniFile(const AniFile& file) {
  std::vector<uint8_t> out;
  RecordWriter w(&out);
  // Four bytes take in the literal's terminating zero, which the reader compares too.
  w.Bytes("ANI", 4);
  w.S32(file.reserved);
  char name[ANI_NAME_SIZE] = {};
  // Copying at most 31 bytes into the zeroed buffer keeps a terminator.
  std::memcpy(name, file.picture.data(), std::min<size_t>(file.picture.size(), ANI_NAME_SIZE - 1));
  w.Bytes(name, ANI_NAME_SIZE);
  w.S32(static_cast<int32_t>(file.cells.size()));
  w.S32(static_cast<int32_t>(file.animations.size()));
  for (const AniCellRecord& c : file.cells) {
    for (int32_t v : {c.x, c.y, c.width, c.height, c.hot_x, c.hot_y, c.unused}) w.S32(v);
  }
  for (const std::vector<AniKey>& keys : file.animations) {
    w.S32(static_cast<int32_t>(keys.size()));
    for (const AniKey& k : keys) {
      w.S32(k.cell);
      w.S32(k.duration);
    }
  }
  return out;
}

AniSet::~AniSet() {
  Free();
}

// The picture is only forgotten, not released: the set does not own it. AniCache therefore
// releases it separately.
void AniSet::Free() {
  picture_ = nullptr;
  cells_.clear();
  animations_.clear();
  name_.clear();
}

int32_t AniSet::Load(ArchiveFileSystem* fs, std::string_view name, Surface* picture) {
  Free();
  if (!picture) return 0;
  FileStream stream;
  if (!fs || !stream.OpenMember(fs, name)) return 0;
  AniFile file;
  if (!ReadAniFile(&stream, &file)) return 0;
  // Set only once the file has parsed, so a failed Load leaves the set empty. It must precede
  // ReadTables, which hands picture_ to every cell.
  picture_ = picture;
  ReadTables(file);
  name_.assign(name);
  return 1;
}

// Expects the empty tables Free leaves, since cells and ticks are appended. The seventh word of a
// cell record is not carried over.
void AniSet::ReadTables(const AniFile& file) {
  cells_.reserve(file.cells.size());
  for (const AniCellRecord& c : file.cells) {
    cells_.emplace_back(picture_, CellRecord{c.x, c.y, c.width, c.height, c.hot_x, c.hot_y});
  }
  const int32_t cell_count = CellCount();
  animations_.resize(file.animations.size());
  for (size_t a = 0; a < file.animations.size(); ++a) {
    const std::vector<AniKey>& keys = file.animations[a];
    Animation& anim = animations_[a];
    anim.key_count = static_cast<int32_t>(keys.size());
    int32_t start = 0;
    for (const AniKey& k : keys) {
      // In a set of 2 cells, keys {0, 3} and {5, 2} give starts 0, 3 and ticks 0, 0, 0, -1, -1. A
      // key of duration 0 adds a start but no tick, so it shares its start with the next key.
      anim.starts.push_back(start);
      // A key naming no cell of the set keeps its ticks but draws nothing.
      const int32_t cell = k.cell >= 0 && k.cell < cell_count ? k.cell : -1;
      anim.ticks.insert(anim.ticks.end(), static_cast<size_t>(k.duration), cell);
      start += k.duration;
    }
  }
}

// Also turns the -1 of a tick without a cell into null, which CellAt depends on.
const ImageCell* AniSet::Cell(int32_t index) const {
  return index >= 0 && index < CellCount() ? &cells_[static_cast<size_t>(index)] : nullptr;
}

// Ticks are not wrapped: in an animation of 5 ticks, tick 5 gives null, so a looping caller
// reduces the tick itself.
const ImageCell* AniSet::CellAt(int32_t animation, int32_t tick) const {
  if (animation < 0 || animation >= AnimationCount()) return nullptr;
  const std::vector<int32_t>& ticks = animations_[static_cast<size_t>(animation)].ticks;
  if (tick < 0 || tick >= static_cast<int32_t>(ticks.size())) return nullptr;
  return Cell(ticks[static_cast<size_t>(tick)]);
}

int32_t AniSet::TickCount(int32_t animation) const {
  if (animation < 0 || animation >= AnimationCount()) return 0;
  return static_cast<int32_t>(animations_[static_cast<size_t>(animation)].ticks.size());
}

int32_t AniSet::KeyCount(int32_t animation) const {
  if (animation < 0 || animation >= AnimationCount()) return 0;
  return animations_[static_cast<size_t>(animation)].key_count;
}

// The pointer refers to the set's own table and does not outlast the next Load or Free.
const std::vector<int32_t>* AniSet::TickTable(int32_t animation) const {
  if (animation < 0 || animation >= AnimationCount()) return nullptr;
  return &animations_[static_cast<size_t>(animation)].ticks;
}

// Holds one entry per key, and has the same lifetime as the tick table.
const std::vector<int32_t>* AniSet::KeyStarts(int32_t animation) const {
  if (animation < 0 || animation >= AnimationCount()) return nullptr;
  return &animations_[static_cast<size_t>(animation)].starts;
}

void AniSet::Draw(Surface* target, int32_t x, int32_t y, int32_t animation, int32_t tick,
                  int32_t mode, int32_t level) const {
  if (const ImageCell* cell = CellAt(animation, tick)) cell->Draw(target, x, y, mode, level);
}

void AniSet::DrawScaled(Surface* target, int32_t x, int32_t y, int32_t sx, int32_t sy,
                        int32_t animation, int32_t tick, int32_t mode, int32_t level) const {
  if (const ImageCell* cell = CellAt(animation, tick)) {
    cell->DrawScaled(target, x, y, sx, sy, mode, level);
  }
}
