/*
 * Builds map files and a chip picture for the map tests and writes them below the Bmp\Map folder.
 * MakeMap only fills a MapFile in memory, which a test can still change before WriteMap stores it.
 * The picture is written separately, under the base name that MakeMap puts in the map.
 */
#include "stage/map_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/files.h"
#include "platform/formats/byte_io.h"
#include "platform/formats/picture_file.h"
#include "platform/shell/random.h"

namespace map_test {

MapName NameField(const std::string& text) {
  MapName field{};
  // Text longer than the field is cut, and shorter text is followed by zeros from the initialiser.
  std::copy_n(text.begin(), std::min(text.size(), field.size()), field.begin());
  return field;
}

MapFile MakeMap(int32_t columns, int32_t rows, const std::vector<uint16_t>& chips,
                const std::vector<uint16_t>& attr1, const std::vector<uint16_t>& attr2,
                bool chip_picture) {
  MapFile file;
  if (chip_picture) file.chip_name = NameField("Bmp\\Map\\Chips.bmp");
  file.width = columns * MAP_CELL;
  file.height = rows * MAP_CELL;
  file.areas[0] = MapArea{0, 0, file.width, file.height};
  const size_t cells = static_cast<size_t>(columns) * static_cast<size_t>(rows);
  auto layer = [cells](const std::vector<uint16_t>& values, bool wide) {
    return MapLayerEncode(values.empty() ? std::vector<uint16_t>(cells, 0) : values, wide);
  };
  file.chips = layer(chips, true);
  file.attr1 = layer(attr1, false);
  file.attr2 = layer(attr2, false);
  return file;
}

void WriteMap(const std::string& name, const MapFile& file) {
  host::CreateDirectory("Bmp");
  host::CreateDirectory("Bmp\\Map");
  ASSERT_TRUE(MapFileWrite("Bmp\\Map\\" + name + ".map", file));
}

uint16_t ChipPictureColour(int32_t x, int32_t y) {
  // The remainder is at most 0xFFFD, so adding 1 gives 1 to 0xFFFE; pixel (1, 1) gets 516 + 1 =
  // 517.
  return static_cast<uint16_t>(((y * 509 + x * 7) % 0xFFFE) + 1);
}

void WriteChipPicture(int32_t width, int32_t height) {
  host::CreateDirectory("Bmp");
  host::CreateDirectory("Bmp\\Map");
  GrpImage image;
  image.bpp = 16;
  image.width = width;
  image.height = height;
  RecordWriter w(&image.data);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) w.U16(ChipPictureColour(x, y));
  }
  ASSERT_EQ(WriteGrp("Bmp\\Map\\Chips.grp", &image, false), 1);
}

std::vector<uint16_t> RandomChips(uint32_t seed, size_t cells, int32_t chips) {
  // Makes the list the same for the same seed, but also restarts the generator for whatever draws
  // from it next.
  GameSrand(seed);
  std::vector<uint16_t> out(cells);
  for (uint16_t& v : out) v = static_cast<uint16_t>(GameRand() % chips);
  return out;
}

}  // namespace map_test
