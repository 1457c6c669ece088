/*
 * Turns battle map files into the one map in play and back into bytes, answers questions about its
 * cells and runs the script's map commands. MapFileDecode splits the bytes into a MapFile that
 * keeps runs, gaps and tails as found, so that MapFileEncode can rebuild them. Map_File_Read
 * checks such a file in full, then loads its pictures and fills the shared BattleMap, which the
 * attribute, line, sweep and box queries read. Map_Load clears the previous map before this, and
 * Map_Line_Check also needs an area chosen by Map_Area_Select. The script commands at the end act
 * on ScrCamera, which Map_Set creates and Map_Del removes.
 */
#include "stage/map.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/files.h"
#include "host/message_box.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/app.h"
#include "platform/shell/fixed_math.h"
#include "platform/shell/path_sjis.h"
#include "stage/battle_view.h"
#include "stage/camera.h"
#include "stage/draw.h"
#include "stage/map_obj.h"
#include "stage/sprite.h"
#include "stage/task.h"
#include "stage/vec.h"

// The single map in play. Its current_area points into its own areas array, so a copy of this
// state would still refer to the original.
BattleMapState BattleMap;

namespace {

// The closing NUL belongs to the tag: reader and writer both use sizeof, nine bytes, so this must
// stay an array and not become a pointer.
const char kVersion[9] = {'M', 'a', 'p', 'V', 'e', 'r', '0', '1', '\0'};

// Returns false in each case so that a check can refuse and leave in one statement; callers that
// want no reason pass a null error.
bool Refuse(std::string* error, const char* why) {
  if (error) *error = why;
  return false;
}

// The value that closes a layer, two bytes in the chip layer and one in the attribute layers. No
// cell can hold it, since DecodeLayer stops there.
uint16_t EndMark(bool wide) {
  return wide ? MAP_CHIP_END : MAP_ATTR_END;
}

// Reads entries until the end mark, an entry cut short or the end of the
// bytes; the rest is the tail. Two equal values always open a run.
void DecodeLayer(const uint8_t* p, size_t n, bool wide, MapLayer* out) {
  const size_t unit = wide ? 2 : 1;
  auto value_at = [&](size_t at) -> uint16_t { return wide ? GetLe16(p + at) : p[at]; };
  size_t pos = 0;
  // Example with byte cells: 5, 7, 7, 3, 0 and then the end mark gives a single 5 and a run of
  // three 7s, the count being the 16-bit value 3. The tail then starts at the end mark.
  while (pos + unit <= n) {
    const uint16_t v = value_at(pos);
    if (v == EndMark(wide)) break;
    if (pos + 2 * unit <= n && value_at(pos + unit) == v) {
      // A run whose count is cut off is not half read: pos stays put, so both values and what
      // follows go to the tail.
      if (pos + 2 * unit + 2 > n) break;
      out->entries.push_back(MapLayerEntry{v, GetLe16(p + pos + 2 * unit), true});
      pos += 2 * unit + 2;
    } else {
      out->entries.push_back(MapLayerEntry{v, 0, false});
      pos += unit;
    }
  }
  // The end mark itself is the first thing in the tail, and EncodeLayer relies on that to give
  // back the same bytes.
  out->tail.assign(p + pos, p + n);
}

// Adds no end mark of its own; it has to be in layer.tail. Two neighbouring single entries must
// not share a value, or DecodeLayer would read them back as the start of a run.
void EncodeLayer(RecordWriter* out, const MapLayer& layer, bool wide) {
  auto put = [&](uint16_t v) {
    if (wide) {
      out->U16(v);
    } else {
      out->U8(static_cast<uint8_t>(v));
    }
  };
  for (const MapLayerEntry& e : layer.entries) {
    put(e.value);
    if (e.run) {
      put(e.value);
      out->U16(e.count);
    }
  }
  out->Bytes(layer.tail.data(), layer.tail.size());
}

// Fields points at the first of count neighbouring int32_t members, so the structs passed here
// must keep those members together and in file order.
void ReadRects(RecordReader* in, int32_t* fields, size_t count) {
  in->S32s(fields, count);
}

// A name field as a C string: cut at its NUL, or at 259 bytes without one.
void NameCopy(char (&out)[MAP_NAME_SIZE], const MapName& field) {
  const std::string text = MapNameText(field);
  const size_t n = std::min(text.size(), MAP_NAME_SIZE - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// The name cut at its last '.' with ".grp" appended; false when that does
// not fit a name field.
bool GrpName(const char* name, char (&out)[MAP_NAME_SIZE]) {
  std::string s(name);
  const size_t dot = s.rfind('.');
  if (dot != std::string::npos) s.resize(dot);
  s += ".grp";
  // The limit leaves room for the NUL that is copied along. For example "town.bmp" becomes
  // "town.grp", and a name without a dot just gains the ending.
  if (s.size() >= MAP_NAME_SIZE) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

// The grid is stored row by row, so cell (3, 2) of a map 40 columns wide is entry 83. The last
// test holds the index to the grid's real size even if columns and rows do not match it. The
// pointer is good only until the grid is assigned anew.
const MapCell* CellAt(int32_t cx, int32_t cy) {
  const BattleMapState& m = BattleMap;
  if (cx < 0 || cy < 0 || cx >= m.columns || cy >= m.rows) return nullptr;
  const size_t i = static_cast<size_t>(cy) * static_cast<size_t>(m.columns) + cx;
  return i < m.grid.size() ? &m.grid[i] : nullptr;
}

// A bit outside 0 to 7 gives an empty mask, with which Blocked is false for every cell, even one
// outside the grid.
uint32_t BitMask(int32_t bit) {
  return bit >= 0 && bit < 8 ? 1u << bit : 0u;
}

// A cell outside the grid reads as every bit set, as Map_Attr_Get's -1.
bool Blocked(int32_t cx, int32_t cy, uint32_t mask) {
  const MapCell* c = CellAt(cx, cy);
  return ((c ? c->attr1 : 0xFFu) & mask) != 0;
}

// Spreads a layer over the grid row by row and returns how many cells it reached. The grid must
// have its final size beforehand, and cells beyond the end of a short layer keep what they held.
template <typename Fill>
int32_t DecodeInto(const MapLayer& layer, Fill fill) {
  const size_t cells = BattleMap.grid.size();
  size_t i = 0;
  for (const MapLayerEntry& e : layer.entries) {
    // The count is the whole length of the run, not the cells after the first two, and a count of
    // 0 fills nothing.
    const size_t count = e.run ? e.count : 1;
    // Cells past the grid are dropped: the grid holds exactly columns x rows.
    for (size_t k = 0; k < count && i < cells; ++k) fill(&BattleMap.grid[i++], e.value);
    if (i >= cells) break;
  }
  return static_cast<int32_t>(i);
}

// Only forgets the handles and releases nothing, so a loaded map's picture and sprite set must be
// freed first, as Map_Free does. The value -1 stands for no picture, no set and no task.
void ClearBlock() {
  BattleMap = BattleMapState{};
  BattleMap.chip_picture = -1;
  BattleMap.object_set = -1;
  for (int32_t& t : BattleMap.object_tasks) t = -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The file

bool MapFileDecode(const uint8_t* data, size_t size, MapFile* out, std::string* error) {
  if (!data || !out) return Refuse(error, "no data");
  *out = MapFile{};
  // From here on a refusal can leave out partly filled, so callers must not use it after false.
  if (size < MAP_HEADER_SIZE) return Refuse(error, "shorter than a map header");
  RecordReader in(data, size);
  if (!in.Tag(kVersion, sizeof kVersion)) return Refuse(error, "not a MapVer01 map");
  in.Bytes(out->chip_name.data(), MAP_NAME_SIZE);
  in.Bytes(out->object_set_name.data(), MAP_NAME_SIZE);
  out->width = in.S32();
  out->height = in.S32();
  for (MapArea& a : out->areas) ReadRects(&in, &a.left, 4);
  for (MapBackWindow& w : out->back_windows) ReadRects(&in, &w.left, 4);
  for (MapSpawnPoint& s : out->spawn_points) ReadRects(&in, &s.x, 2);
  in.Bytes(out->start_block.data(), MAP_START_BLOCK_SIZE);
  for (MapName& name : out->back_names) in.Bytes(name.data(), MAP_NAME_SIZE);
  // Positions counted from the start of the file: chip layer, object list, first and second
  // attribute layer, and the end of the second.
  int32_t offsets[5];
  in.S32s(offsets, 5);
  if (!in.ok()) return Refuse(error, "shorter than a map header");

  if (out->width < 0 || out->height < 0) return Refuse(error, "negative map size");
  // Sizes are in pixels and cells are 16 wide, so a width of 1000 gives 62 columns. The file's own
  // width is kept unrounded for writing back.
  const int64_t columns = out->width >> 4, rows = out->height >> 4;
  // Map_File_Read narrows columns and rows to int16_t, hence the first two limits; the product is
  // taken in 64 bits so that it cannot overflow before it is compared.
  if (columns > INT16_MAX || rows > INT16_MAX || columns * rows > MAP_CELLS_MAX) {
    return Refuse(error, "map too large");
  }
  const int64_t chip = offsets[0], objects = offsets[1], attr1 = offsets[2], attr2 = offsets[3],
                end = offsets[4];
  const int64_t n = static_cast<int64_t>(size);
  // Makes sure the four bytes of the object count lie in the file before they are read. The sums
  // are 64-bit, so a large offset cannot wrap round and pass.
  if (chip < static_cast<int64_t>(MAP_HEADER_SIZE) || objects < chip || objects + 4 > n) {
    return Refuse(error, "chip layer or object list outside the file");
  }
  const int32_t count = GetLeS32(data + objects);
  if (count < 0 || count > MAP_OBJECT_MAX) return Refuse(error, "more than 1000 map objects");
  // The record size has to match what the loop below takes for each object: two bytes of sequence
  // and four each for x and y.
  const int64_t objects_end = objects + 4 + int64_t{count} * MAP_OBJECT_RECORD_SIZE;
  if (objects_end > attr1 || attr1 > attr2 || attr2 > end || end > n) {
    return Refuse(error, "object list or attribute layers outside the file or out of order");
  }
  // The checks above put the parts in ascending order within the file, so from is never beyond to
  // in the calls below.
  auto bytes = [&](int64_t from, int64_t to) {
    return std::vector<uint8_t>(data + from, data + to);
  };
  // Bytes between the parts carry no meaning here but are kept, as are object_gap and trailer, so
  // that a file read and written again loses nothing.
  out->header_gap = bytes(MAP_HEADER_SIZE, chip);
  DecodeLayer(data + chip, static_cast<size_t>(objects - chip), true, &out->chips);
  RecordReader list(data + objects + 4, static_cast<size_t>(objects_end - objects - 4));
  out->objects.resize(static_cast<size_t>(count));
  for (MapObjectRecord& r : out->objects) {
    r.sequence = list.S16();
    r.x = list.S32();
    r.y = list.S32();
  }
  out->object_gap = bytes(objects_end, attr1);
  DecodeLayer(data + attr1, static_cast<size_t>(attr2 - attr1), false, &out->attr1);
  DecodeLayer(data + attr2, static_cast<size_t>(end - attr2), false, &out->attr2);
  out->trailer = bytes(end, n);
  return true;
}

// Both edges count as on the map: a width of 650 is cut to 640, so x = 640 passes and 641 does
// not. A negative cell count cannot come from MapFileDecode, which refuses negative sizes.
bool MapPointsOk(const MapFile& file) {
  // The size as the game keeps it: whole cells.
  const int32_t width = (file.width >> 4) * MAP_CELL, height = (file.height >> 4) * MAP_CELL;
  auto on_map = [&](int32_t x, int32_t y) { return x >= 0 && x <= width && y >= 0 && y <= height; };
  for (const MapSpawnPoint& p : file.spawn_points) {
    // An x of 0 or less exempts a spawn point from the test, whatever its y.
    if (p.x > 0 && !on_map(p.x, p.y)) return false;
  }
  // The first eight bytes of the start block are the start point, x and then y; unlike a spawn
  // point it is tested even at 0 or below.
  if (!on_map(GetLeS32(file.start_block.data()), GetLeS32(file.start_block.data() + 4))) {
    return false;
  }
  for (const MapObjectRecord& r : file.objects) {
    // Objects may stand beyond the edges (scenery hanging over them); they
    // only keep to the bound that areas keep to.
    for (int32_t v : {r.x, r.y}) {
      if (v < -MAP_COORD_LIMIT || v > MAP_COORD_LIMIT) return false;
    }
  }
  return true;
}

// Writes the parts in the order MapFileDecode demands. Sizes and the number of objects are not
// checked here, so a MapFile beyond the limits is written and then refused when read.
std::vector<uint8_t> MapFileEncode(const MapFile& file) {
  std::vector<uint8_t> bytes;
  RecordWriter out(&bytes);
  out.Bytes(kVersion, sizeof kVersion);
  out.Bytes(file.chip_name.data(), MAP_NAME_SIZE);
  out.Bytes(file.object_set_name.data(), MAP_NAME_SIZE);
  out.S32(file.width);
  out.S32(file.height);
  for (const MapArea& a : file.areas) out.S32s(&a.left, 4);
  for (const MapBackWindow& w : file.back_windows) out.S32s(&w.left, 4);
  for (const MapSpawnPoint& s : file.spawn_points) out.S32s(&s.x, 2);
  out.Bytes(file.start_block.data(), MAP_START_BLOCK_SIZE);
  for (const MapName& name : file.back_names) out.Bytes(name.data(), MAP_NAME_SIZE);
  const size_t offsets_at = out.size();
  // Room for the five offsets, which are unknown until the layers before them have been written;
  // the loop at the end patches them in.
  out.Zeros(20);
  out.Bytes(file.header_gap.data(), file.header_gap.size());
  uint32_t offsets[5];
  offsets[0] = static_cast<uint32_t>(out.size());
  EncodeLayer(&out, file.chips, true);
  offsets[1] = static_cast<uint32_t>(out.size());
  out.S32(static_cast<int32_t>(file.objects.size()));
  for (const MapObjectRecord& r : file.objects) {
    out.S16(r.sequence);
    out.S32(r.x);
    out.S32(r.y);
  }
  out.Bytes(file.object_gap.data(), file.object_gap.size());
  offsets[2] = static_cast<uint32_t>(out.size());
  EncodeLayer(&out, file.attr1, false);
  offsets[3] = static_cast<uint32_t>(out.size());
  EncodeLayer(&out, file.attr2, false);
  offsets[4] = static_cast<uint32_t>(out.size());
  out.Bytes(file.trailer.data(), file.trailer.size());
  for (size_t i = 0; i < 5; ++i) out.PatchU32(offsets_at + 4 * i, offsets[i]);
  return bytes;
}

// When the file cannot be read, out keeps its old contents; a file that is read but refused may
// leave it partly filled.
bool MapFileRead(const std::string& game_path, MapFile* out, std::string* error) {
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(game_path, &bytes)) return Refuse(error, "cannot be read");
  return MapFileDecode(bytes.data(), bytes.size(), out, error);
}

bool MapFileWrite(const std::string& game_path, const MapFile& file) {
  const std::vector<uint8_t> bytes = MapFileEncode(file);
  return host::WriteFileAtomic(game_path, bytes.data(), bytes.size());
}

// Cells must not hold the end mark, or reading would stop at them. The values 5, 7, 7, 7 become a
// single 5 and a run of three.
MapLayer MapLayerEncode(const std::vector<uint16_t>& cells, bool wide) {
  MapLayer layer;
  for (size_t i = 0; i < cells.size();) {
    // The count is 16 bits, so a run stops at 65535 cells: 70000 equal cells become runs of 65535
    // and 4465.
    size_t j = i + 1;
    while (j < cells.size() && cells[j] == cells[i] && j - i < 0xFFFF) ++j;
    const size_t len = j - i;
    layer.entries.push_back(
        MapLayerEntry{cells[i], static_cast<uint16_t>(len >= 2 ? len : 0), len >= 2});
    i = j;
  }
  // The mark is stored low byte first, as GetLe16 reads it back.
  const uint16_t end = EndMark(wide);
  layer.tail = wide
                   ? std::vector<uint8_t>{static_cast<uint8_t>(end), static_cast<uint8_t>(end >> 8)}
                   : std::vector<uint8_t>{static_cast<uint8_t>(end)};
  return layer;
}

std::vector<uint16_t> MapLayerCells(const MapLayer& layer, size_t limit) {
  std::vector<uint16_t> cells;
  for (const MapLayerEntry& e : layer.entries) {
    // The subtraction cannot wrap, because the loop ends as soon as the limit is reached; a limit
    // of 0 gives no cells. A layer shorter than the limit gives fewer cells and is not padded.
    const size_t count = std::min<size_t>(e.run ? e.count : 1, limit - cells.size());
    cells.insert(cells.end(), count, e.value);
    if (cells.size() >= limit) break;
  }
  return cells;
}

// An empty layer encodes to nothing but its end mark. A missing mark, a run cut short or extra
// bytes after the mark therefore all give false.
bool MapLayerEndsPlainly(const MapLayer& layer, bool wide) {
  return layer.tail == MapLayerEncode({}, wide).tail;
}

std::string MapNameText(const MapName& name) {
  // The search is bounded by the field, so a name that fills it without a NUL is taken whole.
  const void* nul = std::memchr(name.data(), 0, name.size());
  const size_t n =
      nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - name.data()) : name.size();
  return std::string(reinterpret_cast<const char*>(name.data()), n);
}

// Sorts by ascending y, but equal y values may change places: A and B at 5 followed by C at 3 come
// out as C, B, A. A library sort could order such ties differently, and with them the numbers
// Map_File_Read gives the objects.
void Map_Objects_Sort(std::vector<MapObjectRecord>* list) {
  std::vector<MapObjectRecord>& l = *list;
  for (size_t i = 0; i < l.size(); ++i) {
    for (size_t j = i + 1; j < l.size(); ++j) {
      if (l[i].y > l[j].y) std::swap(l[i], l[j]);
    }
  }
}

// ---------------------------------------------------------------------------
// The map block

void Map_Init() {
  // Drops the state without releasing pictures or sprites, so a loaded map must go through
  // Map_Free instead.
  ClearBlock();
  CAM_Table_Clear();
}

int32_t Map_Load(const char* name) {
  // Cameras and map objects left from a map that was never deleted would
  // outlive it: their destruction later would clear what belongs to the new
  // map.
  CAM_Delete_All();
  if (BattleMap.loaded) Map_Obj_Delete_All();
  Map_Free();
  const int32_t ok = Map_File_Read(name);
  if (ok) {
    // The size is whole cells, so it may be smaller than the file's. Until these lines run, width
    // and height are 0 and Map_Attr_Get answers -1 everywhere, also while Map_File_Read creates
    // the objects.
    BattleMap.width = BattleMap.columns * MAP_CELL;
    BattleMap.height = BattleMap.rows * MAP_CELL;
    BattleMap.loaded = 1;
  }
  CAM_Table_Clear();
  return ok;
}

// Does nothing unless loaded is set. The handles are read from the block, so ClearBlock must
// follow the releases. Map objects are not deleted here; Map_Load and Map_Del do that beforehand.
void Map_Free() {
  if (!BattleMap.loaded) return;
  for (int32_t i = 0; i < MAP_BACK_NAME_COUNT; ++i) DRAW_Image_Free(i);
  SPR_Surf_Release(&BattleMap.chip_picture);
  if (BattleMap.object_set >= 0) SPR_Set_Free(BattleMap.object_set);
  ClearBlock();
  CAM_Table_Clear();
}

// Everything in the file is checked before anything is loaded, so a map
// that is refused leaves the block as Map_Free left it.
int32_t Map_File_Read(const char* name) {
  // The name comes without folder or ending: "town" opens Bmp\Map\town.map. The length limit also
  // lets it fit m.name, where it is copied later without another test.
  if (!name || std::strlen(name) >= MAP_NAME_SIZE || !IsPlainFileName(name)) {
    DebugTrace("Map: refused map name %s", name ? name : "(null)");
    return 0;
  }
  const std::string path = MakePath("Bmp\\Map\\%s.map", name);
  std::vector<uint8_t> bytes;
  if (!host::ReadWholeFile(path, &bytes)) {
    // "Open Error :【%s】\n"
    if (DebugModeFlag) DebugTrace("Open Error :\x81y%s\x81z\n", path.c_str());
    return 0;
  }
  // MapFileDecode tests the tag too, but here a wrong one gets its own notice showing the version
  // found. The buffer is one byte longer than the tag, so the text stays terminated even if all
  // nine bytes are filled.
  if (bytes.size() < sizeof kVersion || std::memcmp(bytes.data(), kVersion, sizeof kVersion)) {
    char version[sizeof kVersion + 1] = {};
    if (!bytes.empty()) std::memcpy(version, bytes.data(), std::min(bytes.size(), sizeof kVersion));
    // "マップバージョンが最新ではありません（%s)(%s）"
    NoticeBox(
        "\x83}\x83\x62\x83v\x83o\x81[\x83W\x83\x87\x83\x93\x82\xaa\x8d\xc5\x90V\x82\xc5\x82\xcd"
        "\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81i%s)(%s\x81j",
        path.c_str(), version);
    return 0;
  }
  MapFile file;
  std::string why;
  if (!MapFileDecode(bytes.data(), bytes.size(), &file, &why)) {
    DebugTrace("Map: %s refused: %s", path.c_str(), why.c_str());
    return 0;
  }
  if (!MapPointsOk(file)) {
    DebugTrace("Map: %s refused: a spawn, start or object point lies outside the map",
               path.c_str());
    return 0;
  }
  BattleMapState& m = BattleMap;
  char chip_name[MAP_NAME_SIZE], object_set_name[MAP_NAME_SIZE];
  char back_names[MAP_BACK_NAME_COUNT][MAP_NAME_SIZE];
  NameCopy(chip_name, file.chip_name);
  NameCopy(object_set_name, file.object_set_name);
  // An empty name means that the map has no such picture or set, and is accepted.
  bool paths_ok = (!chip_name[0] || PathStaysInside(chip_name)) &&
                  (!object_set_name[0] || PathStaysInside(object_set_name));
  for (int32_t i = 0; i < MAP_BACK_NAME_COUNT; ++i) {
    NameCopy(back_names[i], file.back_names[i]);
    // Built only to find out whether the name with .grp still fits; the block keeps the name as
    // the file has it.
    char grp[MAP_NAME_SIZE];
    paths_ok = paths_ok && (!back_names[i][0] ||
                            (PathStaysInside(back_names[i]) && GrpName(back_names[i], grp)));
  }
  // Zeroed because the whole array is copied into the block, where an empty first byte means no
  // chip picture.
  char chip_grp[MAP_NAME_SIZE] = {};
  if (chip_name[0] && !GrpName(chip_name, chip_grp)) paths_ok = false;
  if (!paths_ok) {
    DebugTrace("Map: %s refused: a picture or sprite set path leaves the game folder",
               path.c_str());
    return 0;
  }

  std::memcpy(m.name, name, std::strlen(name) + 1);
  std::memcpy(m.chip_name, chip_grp, sizeof chip_grp);
  m.chip_picture = chip_grp[0] ? SPR_Surf_Load(chip_grp, 0) : -1;
  std::memcpy(m.object_set_name, object_set_name, sizeof object_set_name);
  // With no free set, or when the set fails to load, this stays -1 and the map loads all the same.
  m.object_set = -1;
  if (object_set_name[0]) {
    const int32_t set = SPR_Set_Find_Free();
    if (set >= 0 && SPR_Set_Load(set, object_set_name, 0)) m.object_set = set;
  }
  // The narrowing loses nothing, as MapFileDecode has refused anything above INT16_MAX.
  m.columns = static_cast<int16_t>(file.width >> 4);
  m.rows = static_cast<int16_t>(file.height >> 4);
  std::copy(std::begin(file.areas), std::end(file.areas), m.areas);
  std::copy(std::begin(file.back_windows), std::end(file.back_windows), m.back_windows);
  std::copy(std::begin(file.spawn_points), std::end(file.spawn_points), m.spawn_points);
  std::memcpy(m.start_block, file.start_block.data(), MAP_START_BLOCK_SIZE);
  std::memcpy(m.back_names, back_names, sizeof back_names);
  // Must come before the three layer decodes, which fill only cells that exist. The chip decode
  // also needs the chip picture loaded above, since it works from its width.
  m.grid.assign(static_cast<size_t>(m.columns) * static_cast<size_t>(m.rows), MapCell{});

  Map_Chip_Decode(file.chips);

  std::vector<MapObjectRecord>& list = file.objects;
  Map_Objects_Sort(&list);
  m.object_count = static_cast<int32_t>(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    // The number passed is the object's place in y order, not in the file. The attribute layers
    // are not in the grid yet at this point.
    Map_Obj_Create(static_cast<int32_t>(i), list[i].sequence, list[i].x, list[i].y);
  }

  Map_Attr1_Decode(file.attr1);
  Map_Attr2_Decode(file.attr2);
  return 1;
}

// Turns each chip number into the pixel position of that chip in the picture. With a picture 320
// pixels wide there are 20 chips to a row, so chip 45 lies at x = 80, y = 32.
void Map_Chip_Decode(const MapLayer& layer) {
  int32_t w = 0, h = 0;
  const int32_t p = SPR_Surf_Size(BattleMap.chip_picture, &w, &h) ? w / MAP_CELL : 0;
  const int32_t filled = DecodeInto(layer, [p](MapCell* c, uint16_t v) {
    // Without a chip picture at least 16 pixels wide a cell shows no chip.
    c->chip_x = p > 0 ? MAP_CELL * (v % p) : -1;
    c->chip_y = p > 0 ? MAP_CELL * (v / p) : -1;
  });
  // "   Map = %6d Byte   (   Chip数 : %6d)"
  DebugTrace("   Map = %6d Byte   (   Chip\x90\x94 : %6d)", 12 * filled, filled);
}

void Map_Attr1_Decode(const MapLayer& layer) {
  DecodeInto(layer, [](MapCell* c, uint16_t v) { c->attr1 = static_cast<uint8_t>(v); });
}

// This layer plays no part in the line, sweep and box checks, which test attr1 alone.
void Map_Attr2_Decode(const MapLayer& layer) {
  DecodeInto(layer, [](MapCell* c, uint16_t v) { c->attr2 = static_cast<uint8_t>(v); });
}

// ---------------------------------------------------------------------------
// Queries

int32_t Map_Attr_Get(int32_t x, int32_t y) {
  // Takes pixels: (35, 18) reads cell (2, 1). The -1 for a point off the map has every bit set, so
  // a caller that masks it sees a blocked cell and must test for a negative value to tell the two
  // apart.
  if (x < 0 || y < 0 || x >= BattleMap.width || y >= BattleMap.height) return -1;
  const MapCell* c = CellAt(x >> 4, y >> 4);
  return c ? c->attr1 : -1;
}

int32_t Map_Attr2_Get(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= BattleMap.width || y >= BattleMap.height) return -1;
  const MapCell* c = CellAt(x >> 4, y >> 4);
  return c ? c->attr2 : -1;
}

// A refused area returns 0 and leaves the previous choice standing. An area with equal left and
// right or equal top and bottom counts as empty.
int32_t Map_Area_Select(int32_t area) {
  if (area < 0 || area >= MAP_AREA_COUNT) return 0;
  const MapArea& a = BattleMap.areas[area];
  if (a.left == a.right || a.top == a.bottom) return 0;
  for (int32_t v : {a.left, a.top, a.right, a.bottom}) {
    if (v < -MAP_COORD_LIMIT || v > MAP_COORD_LIMIT) return 0;
  }
  BattleMap.current_area = &a;
  BattleMap.area_cell_left = a.left >> 4;
  BattleMap.area_cell_top = a.top >> 4;
  // The right and bottom cells are exclusive bounds: a right edge of 640 gives 40, so column 39 is
  // the last.
  BattleMap.area_cell_right = a.right >> 4;
  BattleMap.area_cell_bottom = a.bottom >> 4;
  BattleMap.area_index = area;
  return 1;
}

// Returns 1 when the cells between two pixel points are free of the given bit, and 0 when one is
// blocked, an end lies outside the current area or no area is chosen.
int32_t Map_Line_Check(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bit) {
  const MapArea* a = BattleMap.current_area;
  if (!a) return 0;
  auto inside = [a](int32_t x, int32_t y) {
    return a->left <= x && x < a->right && a->top <= y && y < a->bottom;
  };
  if (!inside(x0, y0) || !inside(x1, y1)) return 0;
  const uint32_t mask = BitMask(bit);
  int32_t cx0 = x0 >> 4, cy0 = y0 >> 4, cx1 = x1 >> 4, cy1 = y1 >> 4;
  const int32_t dx = std::abs(cx1 - cx0), dy = std::abs(cy1 - cy0);
  // Walks the long axis from the end with the smaller value on it; the
  // short axis steps by one when the error term falls below 0.
  auto walk = [mask](int32_t from_a, int32_t to_a, int32_t b, int32_t to_b, int32_t da, int32_t db,
                     int32_t b_low, int32_t b_high, bool a_is_x) -> int32_t {
    const int32_t step = to_b > b ? 1 : -1;
    // Example from cell (0, 0) to (4, 1): the term starts at 2 and loses 1 per column, falls below
    // 0 at column 2, and the row moves there. The cells tested are (0, 0), (1, 0), (2, 1), (3, 1)
    // and (4, 1).
    int32_t error = da >> 1;
    for (int32_t i = from_a; i <= to_a; ++i) {
      error -= db;
      if (error < 0) {
        error += da;
        b += step;
        // The short axis can step once beyond its end value, as with spans 4 and 3, where it moves
        // four times. Leaving the area this way counts as blocked.
        if (b < b_low || b >= b_high) return 0;
      }
      if (a_is_x ? Blocked(i, b, mask) : Blocked(b, i, mask)) return 0;
    }
    return 1;
  };
  const BattleMapState& m = BattleMap;
  if (dx > dy) {
    // Ordering the ends makes the walk visit the same cells whichever end the caller names first.
    if (cx0 > cx1) {
      std::swap(cx0, cx1);
      std::swap(cy0, cy1);
    }
    return walk(cx0, cx1, cy0, cy1, dx, dy, m.area_cell_top, m.area_cell_bottom, true);
  }
  if (cy0 > cy1) {
    std::swap(cx0, cx1);
    std::swap(cy0, cy1);
  }
  return walk(cy0, cy1, cx0, cx1, dy, dx, m.area_cell_left, m.area_cell_right, false);
}

// Tests whether the task's body can travel the given distance along its heading in one motion
// layer. Returns 1 for a free path; steps, which may be null, is set to 0 first and then counts
// the free blocks up to the first obstacle.
int32_t Map_Sweep_Check(TaskRecord* task, int32_t layer, int32_t distance, int32_t bit,
                        int32_t* steps) {
  int32_t dummy = 0;
  int32_t& count = steps ? *steps : dummy;
  count = 0;
  if (!task || !task->motion || !task->sprite || layer < 0 || layer >= VEC_LAYER_COUNT) return 0;
  const TaskMotion& mo = *task->motion;
  const MoveVector* v = mo.layers[layer];
  if (!v) return 0;
  const int32_t heading = v->comp[VEC_HEADING].current >> 8;
  const TaskBodyBox& box = task->sprite->body[0];
  const int32_t sx = static_cast<int32_t>((int64_t{mo.x} + box.x) >> 4);
  const int32_t sy = static_cast<int32_t>((int64_t{mo.y} + box.y) >> 4);
  // The shift by 20 drops 16 fraction bits and divides by the 16-pixel cell in one go; 64 bits
  // keep the product from overflowing.
  const int32_t ex =
      static_cast<int32_t>((int64_t{mo.fix_x} + int64_t{CosDeg(heading)} * distance) >> 20);
  const int32_t ey =
      static_cast<int32_t>((int64_t{mo.fix_y} + int64_t{SinDeg(heading)} * distance) >> 20);
  // The body in whole cells, rounded down but at least 1: a box 40 pixels wide counts as 2.
  const int32_t n = std::max(box.width / MAP_CELL, 1), h = std::max(box.height / MAP_CELL, 1);
  const int32_t columns = BattleMap.columns, rows = BattleMap.rows;
  const uint32_t mask = BitMask(bit);
  // Every cell of the n x h block at (x, y) must lie in the grid and be free.
  auto block_free = [&](int32_t x, int32_t y) {
    for (int32_t j = 0; j < h; ++j) {
      for (int32_t i = 0; i < n; ++i) {
        // The grid test stands on its own because an empty mask would let Blocked pass a cell
        // outside the grid.
        if (!CellAt(x + i, y + j) || Blocked(x + i, y + j, mask)) return false;
      }
    }
    return true;
  };
  const int32_t adx = std::abs(ex - sx), ady = std::abs(ey - sy);
  if (adx > ady) {
    const bool start_first = sx <= ex;
    const int32_t fx = start_first ? sx : ex, fy = start_first ? sy : ey;
    const int32_t lx = start_first ? ex : sx, ly = start_first ? ey : sy;
    if (fx < 0 || lx + n >= columns || fy < 0 || ey + h >= rows) return 0;
    const int32_t step = ly > fy ? h : -h;
    int32_t error = adx >> 1, y = fy;
    // Moves by whole block widths and skips the block at the first end: from column 2 to 8 with n
    // = 2 it tests 4, 6 and 8. When the path runs left the ends are exchanged, so counting starts
    // from the far end.
    for (int32_t x = fx + n; x <= lx; x += n) {
      error -= ady;
      if (error < 0) {
        error += adx;
        y += step;
      }
      if (!block_free(x, y)) return 0;
      ++count;
    }
    return 1;
  }
  // The same walk with the axes exchanged, also used when both spans are equal. If start and end
  // are the same cell and the bounds test passes, the loop does not run and the result is 1 with a
  // count of 0.
  const bool start_first = sy <= ey;
  const int32_t fx = start_first ? sx : ex, fy = start_first ? sy : ey;
  const int32_t lx = start_first ? ex : sx, ly = start_first ? ey : sy;
  if (fx < 0 || ex + n >= columns || fy < 0 || ly + h >= rows) return 0;
  const int32_t step = lx > fx ? n : -n;
  int32_t error = ady >> 1, x = fx;
  for (int32_t y = fy + h; y <= ly; y += h) {
    error -= adx;
    if (error < 0) {
      error += ady;
      x += step;
    }
    if (!block_free(x, y)) return 0;
    ++count;
  }
  return 1;
}

// The answer is the reverse of Map_Line_Check: 1 means blocked. A null box or one entirely off the
// map is blocked, while the part of a box that hangs over the edge is cut away and ignored.
int32_t Map_Box_Check(const Rect* box, int32_t bit) {
  if (!box) return 1;
  const Rect map{0, 0, BattleMap.width, BattleMap.height};
  Rect r;
  if (!RectIntersect(&r, box, &map)) return 1;
  const uint32_t mask = BitMask(bit);
  // Right and bottom are exclusive, hence the -1: a box from 16 to 32 covers only cell 1.
  for (int32_t cy = r.top >> 4; cy <= (r.bottom - 1) >> 4; ++cy) {
    for (int32_t cx = r.left >> 4; cx <= (r.right - 1) >> 4; ++cx) {
      if (Blocked(cx, cy, mask)) return 1;
    }
  }
  return 0;
}

// Makes motion layer 1 a purely vertical one by switching its other three components off. A task
// without motion or without that layer is left alone.
void Map_Gravity_Init(TaskRecord* task) {
  if (!task || !task->motion) return;
  MoveVector* v = task->motion->layers[1];
  if (!v) return;
  v->active = 1;
  v->comp[VEC_HEADING].mode = VEC_MODE_OFF;
  v->comp[VEC_SPEED].mode = VEC_MODE_OFF;
  v->comp[VEC_FACING].mode = VEC_MODE_OFF;
  v->comp[VEC_VERTICAL].mode = VEC_MODE_LINEAR;
  VEC_Set(task, 1, VEC_VERTICAL, -128);
}

int32_t Map_Is_Loaded() {
  return BattleMap.loaded;
}

const MapArea* Map_Current_Area() {
  return BattleMap.current_area;
}

// Points into BattleMap itself, so the contents change when the map is freed or replaced; fetch it
// again after a load.
const MapBackWindow* Map_Back_Window(int32_t index) {
  if (!BattleMap.loaded || index < 0 || index >= MAP_BACK_WINDOW_COUNT) return nullptr;
  return &BattleMap.back_windows[index];
}

// ---------------------------------------------------------------------------
// The battle script's commands

TaskRecord* ScrCamera = nullptr;

namespace {

// The task number of a live mecha, or -1 with the notice.
int32_t FollowedMeka(int32_t id) {
  TaskRecord* m = MekaTask(id);
  if (m && m->live) return m->tNo;
  // "Map_Scroll_Searchエラー  ID:%d のメカはセットされてない"
  NoticeBox(
      "Map_Scroll_Search\x83G\x83\x89\x81[  ID:%d \x82\xcc\x83\x81\x83J\x82\xcd\x83Z\x83"
      "b"
      "\x83g\x82\xb3\x82\xea\x82\xc4\x82\xc8\x82\xa2",
      id);
  return -1;
}

// The special anime object n, or null with the notice.
TaskRecord* AniObj(int32_t n) {
  TaskRecord* o = Map_AniObj_Get(n);
  // A task that carries no map object data is treated like one that does not exist.
  if (Map_Obj_Data(o)) return o;
  // "%d番の特殊アニメＯＢＪは登録されていません"
  NoticeBox(
      "%d\x94\xd4\x82\xcc\x93\xc1\x8e\xea\x83"
      "A\x83j\x83\x81\x82n\x82"
      "a\x82i\x82\xcd\x93o\x98^"
      "\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1",
      n);
  return nullptr;
}

}  // namespace

int32_t Map_Set(const char* name, int32_t area) {
  if (!Map_Load(name)) {
    // Without a map the fight would run on a black field; the caller ends it
    // and the player learns which file is at fault.
    // "%s を読めません"
    host::ShowMessageBox(std::string("Bmp\\Map\\") + (name ? name : "") +
                             ".map \x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1",
                         "\x83G\x83\x89\x81[" /* エラー */);
    return 0;
  }
  // The result is not checked: with an unusable area the map stays loaded but has no current area,
  // and Map_Line_Check then returns 0.
  Map_Area_Select(area);
  // Has to follow the load, since Map_Load deletes all cameras.
  ScrCamera = CAM_Create(0, 0, 0, 640, 480, 0);
  CAM_Set_Shake_Decay(ScrCamera, 1024);
  return 1;
}

// Objects and camera go before the block they belong to. Clearing ScrCamera turns the scroll, zoom
// and shake commands into no-ops until the next Map_Set.
int32_t Map_Del() {
  if (!BattleMap.loaded) return 0;
  Map_Obj_Delete_All();
  if (ScrCamera) TASK_Delete(ScrCamera);
  ScrCamera = nullptr;
  Map_Free();
  return 0;
}

int32_t Map_Scroll_Set(int32_t x, int32_t y) {
  if (!ScrCamera) return 0;
  // Two negative coordinates ask for the camera's own target; if only one is negative, both are
  // used as given.
  if (x < 0 && y < 0) CAM_Get_Target(ScrCamera, &x, &y);
  CAM_Warp(ScrCamera, x, y);
  return 0;
}

int32_t Map_Zoom_Set(int32_t start, int32_t target, int32_t speed, int32_t return_speed) {
  if (ScrCamera) CAM_Set_Zoom(ScrCamera, start, target, speed, return_speed);
  return 0;
}

int32_t Map_Shake(int32_t frames, int32_t strength, int32_t decay) {
  if (!ScrCamera) return 0;
  CAM_Hit_Stop(ScrCamera, frames, strength);
  CAM_Set_Shake_Decay(ScrCamera, decay);
  return 0;
}

int32_t Map_Scroll_Speed(int32_t speed, int32_t target, int32_t step) {
  if (ScrCamera) CAM_Set_Speed(ScrCamera, speed, target, step);
  return 0;
}

int32_t Map_Scroll_Margin(int32_t margin) {
  if (ScrCamera) CAM_Set_Margin(ScrCamera, margin, margin);
  return 0;
}

// Both mechas are looked up before the camera is touched, so a missing one leaves the present
// follow mode as it was. A negative second means following one mecha, and a negative margin leaves
// the margin alone.
int32_t Map_Scroll_Search(int32_t meka, int32_t second, int32_t margin) {
  if (!ScrCamera) return 0;
  const int32_t first = FollowedMeka(meka);
  if (first < 0) return 0;
  if (second >= 0) {
    const int32_t other = FollowedMeka(second);
    if (other < 0) return 0;
    CAM_Set_Follow(ScrCamera, CAM_FOLLOW_TWO, first, other, CAM_KEEP);
  } else {
    CAM_Set_Follow(ScrCamera, CAM_FOLLOW_ONE, first, CAM_KEEP, CAM_KEEP);
  }
  if (margin >= 0) CAM_Set_Margin(ScrCamera, margin, margin);
  return 0;
}

int32_t Map_Scroll_Point(int32_t x, int32_t y) {
  if (!ScrCamera) return 0;
  CAM_Set_Follow(ScrCamera, CAM_FOLLOW_POINT, CAM_KEEP, CAM_KEEP, CAM_KEEP);
  CAM_Set_Point(ScrCamera, x, y);
  return 0;
}

int32_t Map_Scroll_Stop() {
  if (ScrCamera) CAM_Set_Follow(ScrCamera, CAM_FOLLOW_FIXED, CAM_KEEP, CAM_KEEP, CAM_KEEP);
  return 0;
}

int32_t Map_AniObj_Play(int32_t object, int32_t entry) {
  TaskRecord* o = AniObj(object);
  if (!o) return 0;
  MapObject* d = Map_Obj_Data(o);
  // An entry number out of range and an entry holding a negative part end in the same notice.
  const int32_t part = entry >= 0 && entry < MAP_OBJ_ENTRIES ? d->entries[entry] : -1;
  if (part < 0) {
    // "アニメＯＢＪ%dの%d番は登録されていません"
    NoticeBox(
        "\x83"
        "A\x83j\x83\x81\x82n\x82"
        "a\x82i%d\x82\xcc%d\x94\xd4\x82\xcd\x93o\x98^\x82\xb3\x82"
        "\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1",
        object, entry);
    return 0;
  }
  // Stored before the start call, which is handed nothing but the task.
  d->current_part = static_cast<int8_t>(part);
  TASK_Func_Change(o, 0, 1);
  Map_AniObj_Start(o);
  return 0;
}

// Leaves current_part as it was; only the task function is switched back to 0, where playing sets
// it to 1.
int32_t Map_AniObj_Stop(int32_t object) {
  if (TaskRecord* o = AniObj(object)) TASK_Func_Change(o, 0, 0);
  return 0;
}
