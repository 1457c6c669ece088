// Battle maps: the .map reader and writer, loading into the map block with
// every field checked, and the point, line, sweep and box tests on the grid.
#include "stage/map.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/files.h"
#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/app.h"
#include "stage/camera.h"
#include "stage/map_fixture.h"
#include "stage/map_obj.h"
#include "stage/stage_fixture.h"
#include "stage/task.h"
#include "stage/vec.h"

namespace {

using map_test::MakeMap;
using map_test::NameField;
using map_test::WriteMap;

// Builds small battle maps, passes them through the file encoder and decoder, loads them from
// disk, and compares the shared BattleMap block and the query answers with worked values. Most of
// the loading tests follow one path: write a map, call Map_Load, then read BattleMap. Line checks
// also need Map_Area_Select after the load, since loading alone makes no area current. Many tests
// loop over a table of cases inside one fixture, so a map left by one case is still there when the
// next begins.
class MapTest : public stage_test::StageTest {
 protected:
  void SetUp() override {
    StageTest::SetUp();
    // Folders are made one level at a time, parent first, because maps are read from Bmp\Map.
    // Map_Init comes last, once the base class has set up the stage.
    host::CreateDirectory("Bmp");
    host::CreateDirectory("Bmp\\Map");
    Map_Init();
  }
  void TearDown() override {
    // The map goes before the stage it was loaded into, the reverse of SetUp. Some tests have
    // already called Map_Free or Map_Del by now, so this call must also work when no map is
    // loaded.
    Map_Free();
    StageTest::TearDown();
  }
  const MapCell& Cell(int32_t cx, int32_t cy) {
    // Cells are stored row by row, so on a map 10 columns wide cell (4, 2) is entry 2 * 10 + 4 =
    // 24. Nothing checks the bounds here: the caller must pass a cell on the loaded map.
    return BattleMap.grid[static_cast<size_t>(cy) * BattleMap.columns + cx];
  }
  // A 10 x 8 map whose attribute 1 blocks (bit 0) the cells listed.
  void LoadBlocked(const std::vector<std::pair<int32_t, int32_t>>& blocked) {
    // One entry for each of the 10 * 8 cells, in the same row order as the grid. Cells not listed
    // keep 0 and so have no bit that could block.
    std::vector<uint16_t> attr(80, 0);
    for (auto [cx, cy] : blocked) attr[cy * 10 + cx] = 1;
    WriteMap("Grid", MakeMap(10, 8, {}, attr, {}, false));
    ASSERT_EQ(Map_Load("Grid"), 1);
    // Area 0 is made current because Map_Line_Check finds no line clear without one. A failed
    // ASSERT returns from this helper alone, and the calling test runs on.
    ASSERT_EQ(Map_Area_Select(0), 1);
  }
};

// A layer of exactly these bytes: the reader keeps what it cannot read as
// entries in the tail, and the writer puts the tail back as it was.
MapLayer RawLayer(std::vector<uint8_t> bytes) {
  MapLayer layer;
  // With no entries set, the encoder has nothing to write but the tail, so a test can put any byte
  // sequence into a layer, even a malformed one.
  layer.tail = std::move(bytes);
  return layer;
}

// ---------------------------------------------------------------------------
// The file

TEST_F(MapTest, EveryFileTheReaderTakesWritesBackToTheSameBytes) {
  MapFile file = MakeMap(3, 2, {1, 1, 1, 2, 7, 7});
  file.object_set_name = NameField("Bmp\\Map\\00_00_ob.spr");
  // The name is about 20 characters long, so byte 200 lies well past its end. It survives only if
  // the whole fixed-size field is copied, not just the text.
  file.object_set_name[200] = 0x55;  // a byte after the name's NUL
  file.spawn_points[3] = MapSpawnPoint{-5, 77};
  file.start_block[127] = 9;
  file.back_names[7] = NameField("Bmp\\Back\\sky.bmp");
  file.objects = {{4, 100, 300}, {-1, -20, 5}};
  file.header_gap = {1, 2, 3};
  file.object_gap = {9};
  file.trailer = {0xAB, 0xCD};
  const std::vector<uint8_t> bytes = MapFileEncode(file);
  MapFile back;
  std::string why;
  ASSERT_TRUE(MapFileDecode(bytes.data(), bytes.size(), &back, &why)) << why;
  // Comparing the whole structure also covers the two gaps and the trailer, bytes that a reader
  // following the offsets alone would lose.
  EXPECT_EQ(back, file);

  // Streams a map editor would never write still come back byte for byte.
  struct Case {
    const char* name;
    std::vector<uint8_t> chips, attr;
  };
  // Chips are two-byte little-endian values and attributes single bytes. A value written twice
  // opens a run and is followed by a two-byte count, so 5, 0, 5, 0, 1, 0 is a run of one chip 5.
  // The mark that ends a layer is FF FF for chips and FF for attributes.
  const Case cases[] = {
      {"runs of one and of none", {5, 0, 5, 0, 1, 0, 5, 0, 5, 0, 0, 0, 0xFF, 0xFF}, {3, 3, 0, 0}},
      {"bytes after the end mark", {1, 0, 0xFF, 0xFF, 7, 7, 7}, {0xFF, 1, 2}},
      {"a run cut short", {2, 0, 2, 0, 9}, {4, 4, 1}},
      {"no end mark, an odd byte left", {3, 0, 4, 0, 5}, {6}},
      {"empty layers", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFile odd = MakeMap(2, 2, {});
    odd.chips = RawLayer(c.chips);
    odd.attr1 = RawLayer(c.attr);
    odd.attr2 = RawLayer(c.attr);
    const std::vector<uint8_t> raw = MapFileEncode(odd);
    MapFile read;
    ASSERT_TRUE(MapFileDecode(raw.data(), raw.size(), &read, &why)) << why;
    // Bytes are compared here, not structures: the odd map holds everything in its tails, while
    // the decoded one may hold the same bytes as entries.
    EXPECT_EQ(MapFileEncode(read), raw);
  }
}

TEST_F(MapTest, TheEditorsLayerFormRunsEqualNeighboursAndEndsWithTheMark) {
  // The flag selects the cell width: true gives two-byte chips with the end mark FF FF, false
  // gives one-byte attributes with the end mark FF.
  const MapLayer chips = MapLayerEncode({5, 5, 5, 7, 8, 8}, true);
  // An entry holds value, count and whether it is a run. The lone 7 has count 0 because a single
  // stores no count, yet it still fills one cell.
  const std::vector<MapLayerEntry> expected = {{5, 3, true}, {7, 0, false}, {8, 2, true}};
  EXPECT_EQ(chips.entries, expected);
  EXPECT_EQ(chips.tail, (std::vector<uint8_t>{0xFF, 0xFF}));
  EXPECT_TRUE(MapLayerEndsPlainly(chips, true));
  EXPECT_EQ(MapLayerCells(chips, 100), (std::vector<uint16_t>{5, 5, 5, 7, 8, 8}));
  // The second argument caps the number of cells: of the six encoded, a limit of 4 keeps 5, 5, 5,
  // 7, while a limit of 100 adds no padding.
  EXPECT_EQ(MapLayerCells(chips, 4), (std::vector<uint16_t>{5, 5, 5, 7}));
  // A run longer than a count holds goes on in a second entry.
  const MapLayer long_run = MapLayerEncode(std::vector<uint16_t>(70000, 3), false);
  // The count is 16 bits wide, so 70000 equal cells split into 65535 and 4465.
  ASSERT_EQ(long_run.entries.size(), 2u);
  EXPECT_EQ(long_run.entries[0].count, 0xFFFF);
  EXPECT_EQ(long_run.entries[1].count, 70000 - 0xFFFF);
  EXPECT_EQ(long_run.tail, (std::vector<uint8_t>{0xFF}));
}

// Offset i of the header's five.
void SetOffset(std::vector<uint8_t>* b, int i, int32_t v) {
  // The offsets sit at 3129, 3133, 3137, 3141 and 3145, so the first byte after them is 3149. In
  // order they locate the chip layer, the object list, the two attribute layers and the end.
  PutLe32(b->data() + 3129 + 4 * i, static_cast<uint32_t>(v));
}

TEST_F(MapTest, FilesOutOfShapeAreRefusedWithAReason) {
  struct Case {
    const char* name;
    // A case damages either the map before encoding or the bytes after it, and leaves the other
    // pointer null. Bytes are needed for faults that a MapFile has no field for, such as a wrong
    // offset.
    void (*spoil)(MapFile*);
    void (*spoil_bytes)(std::vector<uint8_t>*);
  };
  const Case cases[] = {
      {"wrong version", nullptr, [](std::vector<uint8_t>* b) { (*b)[7] = '2'; }},
      {"no NUL after the version", nullptr, [](std::vector<uint8_t>* b) { (*b)[8] = 'x'; }},
      {"cut in the header", nullptr, [](std::vector<uint8_t>* b) { b->resize(3000); }},
      {"negative width", [](MapFile* f) { f->width = -16; }, nullptr},
      {"grid too large", [](MapFile* f) { f->width = f->height = 1025 * 16; }, nullptr},
      {"more columns than a row holds",
       [](MapFile* f) {
         // A single row keeps the total at 32768 cells, far below the case above, so it is the
         // column count that is put to the test. 32768 is one more than an int16_t can hold.
         f->width = 32768 * 16;
         f->height = 16;
       },
       nullptr},
      {"1001 objects", [](MapFile* f) { f->objects.resize(1001); }, nullptr},
      {"chip layer inside the header", nullptr,
       [](std::vector<uint8_t>* b) { SetOffset(b, 0, 3000); }},
      {"object list before the chip layer", nullptr,
       [](std::vector<uint8_t>* b) { SetOffset(b, 1, 3149 - 1); }},
      {"negative object count", nullptr,
       [](std::vector<uint8_t>* b) { PutLe32(b->data() + GetLe32(b->data() + 3133), 0xFFFFFFFF); }},
      {"attribute layers out of order", nullptr,
       [](std::vector<uint8_t>* b) {
         // 3137 holds the offset of the first attribute layer, so the second is made to start one
         // byte before it.
         SetOffset(b, 3, static_cast<int32_t>(GetLe32(b->data() + 3137)) - 1);
       }},
      {"end beyond the file", nullptr,
       [](std::vector<uint8_t>* b) { SetOffset(b, 4, static_cast<int32_t>(b->size()) + 1); }},
      {"negative offset", nullptr, [](std::vector<uint8_t>* b) { SetOffset(b, 2, -1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFile file = MakeMap(4, 4, {});
    // One object gives the list some content, so the damaged offsets and count apply to a file
    // that really has an object list.
    file.objects = {{1, 2, 3}};
    if (c.spoil) c.spoil(&file);
    std::vector<uint8_t> bytes = MapFileEncode(file);
    if (c.spoil_bytes) c.spoil_bytes(&bytes);
    MapFile out;
    std::string why;
    EXPECT_FALSE(MapFileDecode(bytes.data(), bytes.size(), &out, &why));
    EXPECT_FALSE(why.empty());
    // The game refuses it the same way and keeps no map.
    ASSERT_TRUE(host::WriteFileAtomic("Bmp\\Map\\Bad.map", bytes.data(), bytes.size()));
    EXPECT_EQ(Map_Load("Bad"), 0);
    EXPECT_EQ(Map_Is_Loaded(), 0);
  }
}

// ---------------------------------------------------------------------------
// Loading

TEST_F(MapTest, SizesAreRoundedDownToWholeCells) {
  MapFile file = MakeMap(40, 30, {});
  // With 16-pixel cells, 650 / 16 gives 40 columns and 481 / 16 gives 30 rows. The loaded size is
  // then counted back from whole cells, as 640 x 480, and the grid has 40 * 30 = 1200 cells.
  file.width = 650;
  file.height = 481;
  WriteMap("Odd", file);
  ASSERT_EQ(Map_Load("Odd"), 1);
  EXPECT_EQ(BattleMap.columns, 40);
  EXPECT_EQ(BattleMap.rows, 30);
  EXPECT_EQ(BattleMap.width, 640);
  EXPECT_EQ(BattleMap.height, 480);
  EXPECT_EQ(BattleMap.grid.size(), 1200u);
  EXPECT_STREQ(BattleMap.name, "Odd");
  EXPECT_STREQ(BattleMap.chip_name, "Bmp\\Map\\Chips.grp");
}

TEST_F(MapTest, LayersFillCellsFromTheFirstAndStopAtTheGrid) {
  // A picture 320 pixels wide holds 20 chips of 16 pixels in a row. Chip 5 is therefore at x 80,
  // and chip 21 is the second chip of the second row, at (16, 16).
  map_test::WriteChipPicture(320, 64);
  struct Case {
    const char* name;
    std::vector<uint8_t> chips, attr1;
    std::vector<std::pair<int32_t, int32_t>> chip_xy;  // cells 0.. in order
    std::vector<uint8_t> attr;                         // attribute 1 of cells 0..
  };
  // A run of none uses up its bytes but no cell: after 4, 4 with count 0, the 6 lands in cell 0.
  // Cells a layer does not reach stay 0, which for a chip means picture position (0, 0). In the
  // last case the count is 65535 and the grid has 6 cells, so filling has to stop at the grid's
  // end.
  const Case cases[] = {
      {"a run and a single",
       {5, 0, 5, 0, 3, 0, 7, 0, 0xFF, 0xFF},
       {},
       {{80, 0}, {80, 0}, {80, 0}, {112, 0}, {0, 0}},
       {}},
      {"a chip past the first row of the picture", {21, 0}, {}, {{16, 16}}, {}},
      {"a run of none fills nothing",
       {5, 0, 5, 0, 0, 0, 9, 0},
       {4, 4, 0, 0, 6},
       {{144, 0}, {0, 0}},
       {6, 0}},
      {"an attribute layer starting with the end mark", {}, {0xFF, 1, 1, 3, 0}, {}, {0, 0, 0}},
      {"attributes by runs and singles", {}, {1, 2, 2, 2, 0, 7}, {}, {1, 2, 2, 7, 0}},
      {"a layer longer than the grid", {}, {3, 3, 0xFF, 0xFF}, {}, {3, 3, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFile file = MakeMap(3, 2, {});
    // An empty list means the case does not touch that layer, and the one made by MakeMap stays.
    if (!c.chips.empty()) file.chips = RawLayer(c.chips);
    if (!c.attr1.empty()) file.attr1 = RawLayer(c.attr1);
    WriteMap("Layers", file);
    ASSERT_EQ(Map_Load("Layers"), 1);
    ASSERT_EQ(BattleMap.grid.size(), 6u);
    for (size_t i = 0; i < c.chip_xy.size(); ++i) {
      EXPECT_EQ(BattleMap.grid[i].chip_x, c.chip_xy[i].first) << "cell " << i;
      EXPECT_EQ(BattleMap.grid[i].chip_y, c.chip_xy[i].second) << "cell " << i;
    }
    for (size_t i = 0; i < c.attr.size(); ++i) EXPECT_EQ(BattleMap.grid[i].attr1, c.attr[i]);
  }
}

TEST_F(MapTest, WithoutAChipPictureOfAWholeChipCellsShowNoChip) {
  struct Case {
    const char* name;
    int32_t picture_width;  // 0: no picture file
  };
  // A picture 8 pixels wide has no whole 16-pixel chip in a row, so a chip number cannot be turned
  // into a column and a row. The result must be the same as with no picture: -1, which differs
  // from the valid position 0.
  for (const Case& c : {Case{"no picture", 0}, Case{"a picture 8 pixels wide", 8}}) {
    SCOPED_TRACE(c.name);
    stage_test::ClearSurfaceTable();
    if (c.picture_width)
      map_test::WriteChipPicture(c.picture_width, 16);
    else
      host::DeleteFile("Bmp\\Map\\Chips.grp");
    WriteMap("NoChips", MakeMap(2, 1, {3, 4}));
    ASSERT_EQ(Map_Load("NoChips"), 1);
    EXPECT_EQ(Cell(0, 0).chip_x, -1);
    EXPECT_EQ(Cell(1, 0).chip_y, -1);
  }
}

TEST_F(MapTest, ObjectsAreSortedByYWithTheExchangeSort) {
  struct Case {
    std::vector<int32_t> y;
    std::vector<int32_t> order;  // positions in the file, in sorted order
  };
  // Each slot is compared with every later one and swapped at once when the later y is smaller.
  // For 300, 200, 200, 100 the file positions go from 0 1 2 3 to 1 0 2 3, 3 0 2 1, 3 2 0 1 and 3 2
  // 1 0. A stable sort would give 3 1 2 0, so it cannot stand in for this one.
  const Case cases[] = {
      {{300, 100, 200}, {1, 2, 0}},
      {{200, 100, 200}, {1, 0, 2}},
      // Equal y values do not keep their file order: the exchanges pass the
      // later one ahead.
      {{300, 200, 200, 100}, {3, 2, 1, 0}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    std::vector<MapObjectRecord> list;
    for (size_t i = 0; i < c.y.size(); ++i) {
      // The sequence field carries the file position through the sort, so the resulting order can
      // be read back from it.
      list.push_back(MapObjectRecord{static_cast<int16_t>(i), 0, c.y[i]});
    }
    Map_Objects_Sort(&list);
    std::vector<int32_t> order;
    for (const MapObjectRecord& r : list) order.push_back(r.sequence);
    EXPECT_EQ(order, c.order);
  }
  MapFile file = MakeMap(2, 2, {});
  // The x values tell the objects apart: sorting by y as 100, 200, 300 puts them in the order x 2,
  // 3, 1.
  file.objects = {{0, 1, 300}, {1, 2, 100}, {2, 3, 200}};
  WriteMap("Objects", file);
  ASSERT_EQ(Map_Load("Objects"), 1);
  EXPECT_EQ(BattleMap.object_count, 3);
  // The objects are made in sorted order, each in its place.
  const int32_t xs[] = {2, 3, 1};
  for (int32_t i = 0; i < 3; ++i) {
    const MapObject* o = Map_Obj_Data(TASK_Get(BattleMap.object_tasks[i]));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->index, i);
    EXPECT_EQ(o->x, xs[i]);
  }
  // The slot after the last object holds -1, not a task index.
  EXPECT_EQ(BattleMap.object_tasks[3], -1);
}

TEST_F(MapTest, NamesAndPathsFromTheFileOrASaveStayInTheGameFolder) {
  struct Case {
    const char* name;
    std::string map_name;
    std::string chip, objects, back;
    int32_t loads;
  };
  // In the cases with map name St01 the file exists and is well formed, so a refusal comes from
  // the one path stored inside it. The last path begins in Bmp, but its first .. returns to the
  // game folder and the second leaves it: checking the start of a path is not enough.
  const Case cases[] = {
      {"plain", "St01", "Bmp\\Map\\Chips.bmp", "Bmp\\Map\\obj.spr", "Bmp\\Back\\sky.bmp", 1},
      {"map name climbing out", "..\\..\\Save\\Save001", "", "", "", 0},
      {"map name with a folder", "Sub\\St01", "", "", "", 0},
      {"map name too long", std::string(260, 'a'), "", "", "", 0},
      {"object set by a drive path", "St01", "", "C:\\Windows\\x.spr", "", 0},
      {"object set climbing out", "St01", "", "..\\..\\x.spr", "", 0},
      {"chip picture from the root", "St01", "\\etc\\chips.bmp", "", "", 0},
      {"background climbing out", "St01", "", "", "Bmp\\..\\..\\sky.bmp", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFile file = MakeMap(2, 2, {});
    file.chip_name = NameField(c.chip);
    file.object_set_name = NameField(c.objects);
    file.back_names[2] = NameField(c.back);
    WriteMap("St01", file);
    EXPECT_EQ(Map_Load(c.map_name.c_str()), c.loads);
    // The first case leaves its map loaded, so the second also shows that a refused name drops the
    // map that was there before.
    EXPECT_EQ(Map_Is_Loaded(), c.loads);
  }
}

TEST_F(MapTest, AMapThatFailsToLoadLeavesNoMapBehind) {
  map_test::WriteChipPicture(64, 16);
  WriteMap("Good", MakeMap(4, 4, {1, 2}));
  ASSERT_EQ(Map_Load("Good"), 1);
  ASSERT_EQ(Map_Area_Select(0), 1);
  // The surface index is kept because the failed load resets chip_picture to -1, and the reference
  // count is looked up afterwards.
  const int32_t chips = BattleMap.chip_picture;
  ASSERT_GE(chips, 0);
  std::vector<uint8_t> wrong = MapFileEncode(MakeMap(4, 4, {}));
  wrong[7] = '0';
  ASSERT_TRUE(host::WriteFileAtomic("Bmp\\Map\\Old.map", wrong.data(), wrong.size()));
  ASSERT_TRUE(host::WriteFileAtomic("Bmp\\Map\\Empty.map", "", 0));
  // The missing file is tried while the good map is loaded, the other two when nothing is loaded
  // any more. All must end in the same empty state.
  for (const char* name : {"Missing", "Old", "Empty"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Map_Load(name), 0);
    EXPECT_EQ(Map_Is_Loaded(), 0);
    EXPECT_EQ(BattleMap.chip_picture, -1);
    EXPECT_EQ(BattleMap.object_set, -1);
    EXPECT_EQ(BattleMap.current_area, nullptr);
    EXPECT_EQ(BattleMap.width, 0);
    EXPECT_EQ(Map_Attr_Get(0, 0), -1);
  }
  // The old chip picture went with the old map.
  EXPECT_EQ(SurfaceTable[chips].refs, 0);
}

void SetStart(MapFile* f, int32_t x, int32_t y) {
  // The start point is the first eight bytes of the block, x and then y, as little-endian 32-bit
  // values. Other bytes of the block stay as they were.
  PutLe32(f->start_block.data(), static_cast<uint32_t>(x));
  PutLe32(f->start_block.data() + 4, static_cast<uint32_t>(y));
}

TEST_F(MapTest, SpawnStartAndObjectPointsMustLieOnTheMap) {
  // A 4 x 3-cell map: 64 x 48 pixels.
  struct Case {
    const char* name;
    void (*change)(MapFile*);
    int32_t loads;
  };
  const Case cases[] = {
      {"points on the edges",
       [](MapFile* f) {
         // The far edges count as on the map: 4 * 16 = 64 and 3 * 16 = 48 are accepted, while 65
         // and 49 are refused further down.
         f->spawn_points[0] = {64, 48};
         f->spawn_points[15] = {1, 0};
         SetStart(f, 64, 48);
         // Objects have a wider range than spawn points. They may stand off the map, as far as
         // MAP_COORD_LIMIT either way.
         f->objects = {{0, -MAP_COORD_LIMIT, MAP_COORD_LIMIT}};
       },
       1},
      {"unused spawn points anywhere",
       [](MapFile* f) {
         // A spawn point whose x is 0 or less counts as unused, and its y is then not looked at.
         // That is why the used point above has x 1 at the left edge.
         f->spawn_points[3] = {0, INT32_MAX};
         f->spawn_points[4] = {INT32_MIN, INT32_MIN};
       },
       1},
      {"spawn point right of the map",
       [](MapFile* f) {
         f->spawn_points[2] = {65, 10};
       },
       0},
      {"spawn point at INT32_MAX",
       [](MapFile* f) {
         f->spawn_points[0] = {INT32_MAX, 10};
       },
       0},
      {"spawn point above the map",
       [](MapFile* f) {
         f->spawn_points[0] = {10, -1};
       },
       0},
      {"spawn point y at INT32_MIN",
       [](MapFile* f) {
         f->spawn_points[7] = {10, INT32_MIN};
       },
       0},
      {"start point at INT32_MAX", [](MapFile* f) { SetStart(f, INT32_MAX, 0); }, 0},
      {"start point at INT32_MIN", [](MapFile* f) { SetStart(f, 0, INT32_MIN); }, 0},
      {"start point below the map", [](MapFile* f) { SetStart(f, 0, 49); }, 0},
      {"object at INT32_MIN",
       [](MapFile* f) {
         f->objects = {{0, INT32_MIN, 0}};
       },
       0},
      {"object at INT32_MAX",
       [](MapFile* f) {
         f->objects = {{0, 0, INT32_MAX}};
       },
       0},
      {"object past the bound",
       [](MapFile* f) {
         f->objects = {{0, MAP_COORD_LIMIT + 1, 0}};
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapFile file = MakeMap(4, 3, {});
    c.change(&file);
    WriteMap("Points", file);
    // The check on the structure and the load from disk must agree, so that a map accepted by one
    // is not refused by the other.
    EXPECT_EQ(MapPointsOk(file), c.loads != 0);
    EXPECT_EQ(Map_Load("Points"), c.loads);
    EXPECT_EQ(Map_Is_Loaded(), c.loads);
    if (Map_Is_Loaded()) Map_Del();
  }
}

TEST_F(MapTest, AFightOnAMapThatCannotBeReadIsToldAndGetsNoCamera) {
  // The count is taken first and compared afterwards, so the test does not depend on the list of
  // boxes being empty at the start.
  const size_t boxes = host::headless::MessageBoxes().size();
  EXPECT_EQ(Map_Set("Missing", 0), 0);
  EXPECT_EQ(ScrCamera, nullptr);
  EXPECT_EQ(Map_Is_Loaded(), 0);
  ASSERT_EQ(host::headless::MessageBoxes().size(), boxes + 1);
  EXPECT_NE(host::headless::MessageBoxes().back().text_sjis.find("Bmp\\Map\\Missing.map"),
            std::string::npos);
  WriteMap("Here", MakeMap(4, 3, {}));
  EXPECT_EQ(Map_Set("Here", 0), 1);
  EXPECT_NE(ScrCamera, nullptr);
  Map_Del();
}

// ---------------------------------------------------------------------------
// Queries

TEST_F(MapTest, AttributesAnswerInsideTheMapOnly) {
  std::vector<uint16_t> attr1(12, 0), attr2(12, 0);
  // Entry 11 of the 4 x 3 grid is the last cell, (3, 2), which covers pixels 48 to 63 across and
  // 32 to 47 down. Both attributes of that cell are set, to different values, so mixing up the
  // layers would show.
  attr1[0] = 5;
  attr1[11] = 2;
  attr2[11] = 4;
  WriteMap("Attr", MakeMap(4, 3, {}, attr1, attr2, false));
  ASSERT_EQ(Map_Load("Attr"), 1);
  struct Case {
    int32_t x, y, attr1, attr2;
  };
  const Case cases[] = {
      {0, 0, 5, 0},    {15, 15, 5, 0},  {16, 0, 0, 0},   {63, 47, 2, 4},
      {-1, 0, -1, -1}, {64, 0, -1, -1}, {0, -1, -1, -1}, {0, 48, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Map_Attr_Get(c.x, c.y), c.attr1) << c.x << "," << c.y;
    EXPECT_EQ(Map_Attr2_Get(c.x, c.y), c.attr2) << c.x << "," << c.y;
  }
  Map_Free();
  // An attribute of 0 is a real answer, so a point off the map or a missing map gives -1. TearDown
  // frees the map once more after this.
  EXPECT_EQ(Map_Attr_Get(0, 0), -1);
}

TEST_F(MapTest, OnlyAnAreaOfSomeSizeBecomesCurrent) {
  MapFile file = MakeMap(4, 4, {});
  // The numbers are left, top, right and bottom in pixels: 32 / 16 gives left cell 2 and 48 / 16
  // gives bottom cell 3. Areas 2 and 3 have no width or no height, and area 4 reaches past the
  // coordinate bound. The file still loads with them, since they are refused when selected.
  file.areas[1] = MapArea{32, 16, 64, 48};
  file.areas[2] = MapArea{10, 0, 10, 64};
  file.areas[3] = MapArea{0, 5, 64, 5};
  file.areas[4] = MapArea{0, 0, MAP_COORD_LIMIT + 1, 64};
  WriteMap("Areas", file);
  ASSERT_EQ(Map_Load("Areas"), 1);
  EXPECT_EQ(Map_Current_Area(), nullptr);
  ASSERT_EQ(Map_Area_Select(1), 1);
  EXPECT_EQ(BattleMap.area_index, 1);
  EXPECT_EQ(BattleMap.area_cell_left, 2);
  EXPECT_EQ(BattleMap.area_cell_bottom, 3);
  for (int32_t refused : {8, -1, 2, 3, 4}) {
    EXPECT_EQ(Map_Area_Select(refused), 0) << refused;
    // A refused selection changes nothing: area 1 stays current, index and pointer alike.
    EXPECT_EQ(Map_Current_Area(), &BattleMap.areas[1]);
    EXPECT_EQ(BattleMap.area_index, 1);
  }
}

TEST_F(MapTest, LineOfSightWalksTheCellsBetweenItsEnds) {
  // Cell (4, 2) blocks; area 0 is the whole 160 x 128 map.
  LoadBlocked({{4, 2}});
  struct Case {
    const char* name;
    int32_t x0, y0, x1, y1, bit;
    int32_t clear;
  };
  // The blocking cell covers x 64 to 79 and y 32 to 47. Both end cells count, so even a line
  // inside that cell is blocked. A bit the cell does not have, or a bit number out of range,
  // blocks nothing, but an end outside the area fails at once; x 160 is already outside.
  const Case cases[] = {
      {"two points of one free cell", 1, 1, 14, 14, 0, 1},
      {"two points of the blocked cell", 65, 33, 78, 46, 0, 0},
      {"the blocking bit not asked for", 65, 33, 78, 46, 1, 1},
      {"along a row through the block", 8, 40, 150, 40, 0, 0},
      {"along a row below it", 8, 56, 150, 56, 0, 1},
      {"down a column through it", 72, 2, 72, 120, 0, 0},
      {"a diagonal through it", 40, 8, 100, 60, 0, 0},
      {"the same diagonal backwards", 100, 60, 40, 8, 0, 0},
      // Cells (0, 1), (1, 1), (2, 2), (3, 2), (4, 3)...: the walk steps its
      // row before it tests, and passes below the block.
      {"a shallow diagonal beside it", 8, 8, 120, 70, 0, 1},
      {"a diagonal far from it", 8, 72, 60, 120, 0, 1},
      {"one end outside the area", -1, 0, 40, 40, 0, 0},
      {"the other end outside", 0, 0, 160, 40, 0, 0},
      {"the bit number out of range", 8, 40, 150, 40, 9, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Map_Line_Check(c.x0, c.y0, c.x1, c.y1, c.bit), c.clear) << c.name;
  }
}

TEST_F(MapTest, WithoutACurrentAreaNoLineIsClear) {
  WriteMap("Grid", MakeMap(10, 8, {}));
  ASSERT_EQ(Map_Load("Grid"), 1);
  EXPECT_EQ(Map_Line_Check(1, 1, 2, 2, 0), 0);
}

TEST_F(MapTest, ABoxIsBlockedWhollyOutsideTheMapOrOverABlockingCell) {
  LoadBlocked({{4, 2}, {9, 7}});
  struct Case {
    const char* name;
    Rect box;
    // The sense is the reverse of Map_Line_Check: here 1 means blocked, there 1 means clear.
    int32_t bit, blocked;
  };
  // Right and bottom are exclusive. A box ending at x 64 does not touch the cell that starts
  // there, one ending at 65 does, and one ending at 0 counts as off the map. A box partly outside
  // is judged by the cells it covers on the map.
  const Case cases[] = {
      {"wholly left of the map", {-40, 0, -1, 20}, 0, 1},
      {"touching the left edge from outside", {-40, 0, 0, 20}, 0, 1},
      {"wholly below", {0, 200, 20, 220}, 0, 1},
      {"over free cells", {0, 0, 60, 30}, 0, 0},
      {"ending just before the block", {20, 20, 64, 40}, 0, 0},
      {"reaching one pixel into it", {20, 20, 65, 40}, 0, 1},
      {"half outside, over free cells", {-30, -30, 20, 20}, 0, 0},
      {"over the last cell", {150, 120, 400, 400}, 0, 1},
      {"over it, another bit", {60, 30, 70, 40}, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Map_Box_Check(&c.box, c.bit), c.blocked) << c.name;
}

TEST_F(MapTest, ASweptBodyCountsItsFreeStepsAndStopsAtABlockOrTheEdge) {
  LoadBlocked({{6, 1}});
  TaskRecord* task = TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, 0);
  TASK_Spr_Create(task)->body[0] = TaskBodyBox{0, 0, 16, 16};
  TASK_Motion_Create(task);
  MoveVector* layer = VEC_Alloc(task, 0);
  ASSERT_NE(layer, nullptr);
  struct Case {
    const char* name;
    int32_t x, y, heading, distance;
    int32_t free, steps;
  };
  // The result is 1 when the whole distance is free, and the step count tells how far the body
  // gets before a block. Leaving the map is different: 24 + 200 lies past the width of 160, and
  // the count is 0 although the first cells on the way are free.
  const Case cases[] = {
      {"right along a free row", 24, 64, 0, 96, 1, 6},
      {"right into the block", 24, 16, 0, 96, 0, 4},
      {"down a free column", 40, 32, 90, 80, 1, 4},
      {"off the right edge", 24, 64, 0, 200, 0, 0},
      {"off the top", 40, 32, 270, 64, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TASK_Pos_Init(task->motion, c.x, c.y, 0);
    // Headings are degrees times 256, so 90 is stored as 23040. 0 points right, 90 down and 270
    // up, as y grows downwards.
    layer->comp[VEC_HEADING].current = c.heading * 256;
    // -1 is no possible count, so it shows whether the check wrote its result, even on the paths
    // that give 0.
    int32_t steps = -1;
    EXPECT_EQ(Map_Sweep_Check(task, 0, c.distance, 0, &steps), c.free);
    EXPECT_EQ(steps, c.steps);
  }
  int32_t steps = -1;
  EXPECT_EQ(Map_Sweep_Check(task, 3, 10, 0, &steps), 0);  // a layer without a vector
  EXPECT_EQ(steps, 0);
}

TEST_F(MapTest, GravityMakesMotionLayerOneTheFallingTerm) {
  TaskRecord* task = TASK_Create(TASK_CAT_MEKA, TASK_GROUP_BATTLE, 0);
  TASK_Motion_Create(task);
  // This takes layer 0, so the next allocation is layer one, the layer that gravity uses.
  VEC_Alloc(task, 0);
  MoveVector* fall = VEC_Alloc(task, 0);
  // Every component is switched on first, so the three expected to be off can only be so because
  // Map_Gravity_Init turned them off.
  for (MoveComponent& c : fall->comp) c.mode = VEC_MODE_LINEAR;
  Map_Gravity_Init(task);
  EXPECT_EQ(fall->active, 1);
  EXPECT_EQ(fall->comp[VEC_VERTICAL].mode, VEC_MODE_LINEAR);
  EXPECT_EQ(fall->comp[VEC_VERTICAL].current, -128);
  EXPECT_EQ(fall->comp[VEC_VERTICAL].target, -128);
  EXPECT_EQ(fall->comp[VEC_HEADING].mode, VEC_MODE_OFF);
  EXPECT_EQ(fall->comp[VEC_SPEED].mode, VEC_MODE_OFF);
  EXPECT_EQ(fall->comp[VEC_FACING].mode, VEC_MODE_OFF);
}

}  // namespace
