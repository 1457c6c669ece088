// Battle maps: the ".map" file (its one reader and writer), the global map
// block with its grid of 16 x 16 cells, and the point, line, sweep and box
// tests on the grid.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/shell/util.h"

struct TaskRecord;

enum : int32_t {
  MAP_CELL = 16,
  MAP_AREA_COUNT = 8,
  MAP_BACK_WINDOW_COUNT = 8,
  MAP_SPAWN_COUNT = 16,
  MAP_BACK_NAME_COUNT = 8,
  MAP_OBJECT_MAX = 1000,
  MAP_GIMMICK_SEQUENCES = 999,
  MAP_ANIOBJ_COUNT = 16,
  // Grids above this many cells are refused: a 1024 x 1024-cell map is
  // already far beyond any battle stage.
  MAP_CELLS_MAX = 1 << 20,
};

// Area bounds beyond this are refused, so that the cameras' sums over them
// stay in range.
constexpr int32_t MAP_COORD_LIMIT = 1 << 24;

enum : size_t {
  MAP_NAME_SIZE = 260,
  MAP_START_BLOCK_SIZE = 128,
  MAP_HEADER_SIZE = 3149,
  MAP_OBJECT_RECORD_SIZE = 10,
};

struct MapArea {
  int32_t left, top, right, bottom;
  bool operator==(const MapArea&) const = default;
};
struct MapBackWindow {
  int32_t left, top, right, bottom;
  bool operator==(const MapBackWindow&) const = default;
};
struct MapSpawnPoint {
  int32_t x, y;  // x of 0 or less: not in use
  bool operator==(const MapSpawnPoint&) const = default;
};

struct MapCell {
  int32_t chip_x, chip_y;  // the chip in the chip picture; -1 when the cell has none
  uint8_t attr1;           // blocking bits
  uint8_t attr2;           // ground kind
};

// ---------------------------------------------------------------------------
// The file

// One entry of a layer stream: a run (v, v, count) or a single value.
struct MapLayerEntry {
  uint16_t value;
  uint16_t count;  // runs only
  bool run;
  bool operator==(const MapLayerEntry&) const = default;
};

// A layer as stored: its entries up to the end mark, and the bytes from the
// end mark on (also an entry cut short by the layer's end), kept as they are.
struct MapLayer {
  std::vector<MapLayerEntry> entries;
  std::vector<uint8_t> tail;
  bool operator==(const MapLayer&) const = default;
};

struct MapObjectRecord {
  int16_t sequence;  // animation sequence of the map-object sprite set
  int32_t x, y;
  bool operator==(const MapObjectRecord&) const = default;
};

using MapName = std::array<uint8_t, MAP_NAME_SIZE>;

// A ".map" file as its bytes hold it: "MapVer01", the header fields, then
// the chip layer, the object list and the two attribute layers in that
// order, at the offsets the header gives. Bytes between the parts and after
// them are kept so that a file writes back as it was read.
struct MapFile {
  MapName chip_name{};        // the chip picture; its extension becomes ".grp"
  MapName object_set_name{};  // the map-object sprite set (.spr)
  int32_t width = 0, height = 0;
  MapArea areas[MAP_AREA_COUNT]{};
  MapBackWindow back_windows[MAP_BACK_WINDOW_COUNT]{};
  MapSpawnPoint spawn_points[MAP_SPAWN_COUNT]{};
  std::array<uint8_t, MAP_START_BLOCK_SIZE> start_block{};  // starts with the player's x, y
  std::array<MapName, MAP_BACK_NAME_COUNT> back_names{};
  std::vector<uint8_t> header_gap;  // between the header and the chip layer
  MapLayer chips;                   // uint16 values
  std::vector<MapObjectRecord> objects;
  std::vector<uint8_t> object_gap;  // between the object list and attribute layer 1
  MapLayer attr1, attr2;            // byte values with uint16 counts
  std::vector<uint8_t> trailer;     // after attribute layer 2
  bool operator==(const MapFile&) const = default;
};

// The end marks of the layers: the chip value 0xFFFF and the attribute
// byte 0xFF cannot be stored in a cell.
enum : uint16_t { MAP_CHIP_END = 0xFFFF, MAP_ATTR_END = 0xFF };

// Parses a whole file. False with a reason when the version is not
// "MapVer01", a size or offset lies outside the file or out of order, the
// object list holds more than 1000 records, or the grid would exceed
// MAP_CELLS_MAX cells.
bool MapFileDecode(const uint8_t* data, size_t size, MapFile* out, std::string* error);
// False when a spawn point in use or the start point lies off the map (its
// edges count as on it), or a map object beyond MAP_COORD_LIMIT. The game
// refuses such a map; the tools read it as it is.
bool MapPointsOk(const MapFile& file);
std::vector<uint8_t> MapFileEncode(const MapFile& file);
bool MapFileRead(const std::string& game_path, MapFile* out, std::string* error);
// Through a temporary file and a rename; false when the file was not written.
bool MapFileWrite(const std::string& game_path, const MapFile& file);

// A layer holding exactly these cell values, as the map editor writes it:
// two or more equal neighbours as runs, then the end mark. `wide` for the
// chip layer (uint16 values), else byte values.
MapLayer MapLayerEncode(const std::vector<uint16_t>& cells, bool wide);
// The cell values a layer fills from cell 0, at most `limit` of them.
std::vector<uint16_t> MapLayerCells(const MapLayer& layer, size_t limit);
// The layer's end mark alone as its tail.
bool MapLayerEndsPlainly(const MapLayer& layer, bool wide);
// A name field up to its NUL (the whole field when it has none).
std::string MapNameText(const MapName& name);
// The object list in the order the map objects are made: an exchange sort
// by y, ascending (a record swaps with a later one of smaller y).
void Map_Objects_Sort(std::vector<MapObjectRecord>* list);

// ---------------------------------------------------------------------------
// The map block

struct BattleMapState {
  uint8_t loaded;
  char name[MAP_NAME_SIZE];  // as given to Map_Load (the battle snapshot keeps it)
  char chip_name[MAP_NAME_SIZE];
  char object_set_name[MAP_NAME_SIZE];
  int16_t columns, rows;
  int32_t width, height;  // columns and rows times 16
  int32_t chip_picture;   // surface slot, -1 none
  int32_t object_set;     // sprite set, -1 none
  int32_t object_count;
  int32_t object_tasks[MAP_OBJECT_MAX];  // task number of each map object, -1 none
  std::vector<MapCell> grid;             // columns x rows, row by row
  MapArea areas[MAP_AREA_COUNT];
  const MapArea* current_area;  // null until Map_Area_Select
  int32_t area_cell_left, area_cell_top, area_cell_right,
      area_cell_bottom;  // right, bottom exclusive
  int32_t area_index;
  MapBackWindow back_windows[MAP_BACK_WINDOW_COUNT];
  MapSpawnPoint spawn_points[MAP_SPAWN_COUNT];
  uint8_t start_block[MAP_START_BLOCK_SIZE];
  char back_names[MAP_BACK_NAME_COUNT][MAP_NAME_SIZE];
  // The map objects' gimmick state.
  int32_t gimmick_counts[MAP_GIMMICK_SEQUENCES];  // by sequence
  TaskRecord* ani_objects[MAP_ANIOBJ_COUNT];      // the script's special anime objects
};

extern BattleMapState BattleMap;

void Map_Init();
// 1 when the map was loaded. A map that fails to load (missing file, wrong
// version, a field out of range, a name or path leaving the game folder)
// leaves no map loaded.
int32_t Map_Load(const char* name);
void Map_Free();
int32_t Map_File_Read(const char* name);
void Map_Chip_Decode(const MapLayer& layer);
void Map_Attr1_Decode(const MapLayer& layer);
void Map_Attr2_Decode(const MapLayer& layer);

// Attribute 1 and 2 of the cell under the map pixel, -1 outside the map.
int32_t Map_Attr_Get(int32_t x, int32_t y);
int32_t Map_Attr2_Get(int32_t x, int32_t y);
// 1 when the area became current; 0 (nothing changes) for a number outside
// 0-7, an empty area, or one whose bounds lie beyond MAP_COORD_LIMIT.
int32_t Map_Area_Select(int32_t area);
// 1 when the line between the two pixels meets no cell with the bit in
// attribute 1; 0 when blocked or either end lies outside the current area.
int32_t Map_Line_Check(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t bit);
// 1 when the task's body can travel `distance` pixels along the heading of
// the motion layer without meeting a cell with the bit; 0 when blocked or
// the sweep leaves the map. *steps: the body-sized steps found free.
int32_t Map_Sweep_Check(TaskRecord* task, int32_t layer, int32_t distance, int32_t bit,
                        int32_t* steps);
// 1 when the box lies wholly outside the map or covers a cell with the bit.
int32_t Map_Box_Check(const Rect* box, int32_t bit);
// Motion layer 1 of the task becomes the falling term.
void Map_Gravity_Init(TaskRecord* task);

// The map block as the scene pass reads it.
// 1 while a map is loaded.
int32_t Map_Is_Loaded();
// The current scroll area; null before one is selected.
const MapArea* Map_Current_Area();
// Background window 0-7; null outside that range or without a map.
const MapBackWindow* Map_Back_Window(int32_t index);

// The battle script's map and camera commands.
// The camera of the script's map (camera 0), null without one.
extern TaskRecord* ScrCamera;
// Loads the map, selects the area and makes the camera: 1. A map that
// cannot be read shows the player a box naming the file and gives 0; the
// caller must not start the fight.
int32_t Map_Set(const char* name, int32_t area);
int32_t Map_Del();
int32_t Map_Scroll_Set(int32_t x, int32_t y);
int32_t Map_Zoom_Set(int32_t start, int32_t target, int32_t speed, int32_t return_speed);
int32_t Map_Shake(int32_t frames, int32_t strength, int32_t decay);
int32_t Map_Scroll_Speed(int32_t speed, int32_t target, int32_t step);
int32_t Map_Scroll_Margin(int32_t margin);
int32_t Map_Scroll_Search(int32_t meka, int32_t second, int32_t margin);
int32_t Map_Scroll_Point(int32_t x, int32_t y);
int32_t Map_Scroll_Stop();
int32_t Map_AniObj_Play(int32_t object, int32_t entry);
int32_t Map_AniObj_Stop(int32_t object);
