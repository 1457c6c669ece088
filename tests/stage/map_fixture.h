// Battle maps for the tests, made with the game's own .map writer: a grid of
// cells with its chip picture, in which every pixel has a colour of its own,
// so that a chip drawn from the wrong place or to the wrong place shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stage/map.h"

namespace map_test {

// A name field holding the text.
MapName NameField(const std::string& text);

// A map of columns x rows cells, area 0 the whole map; the layers hold the
// given cell values (row by row; an empty list leaves every cell 0). The
// chip picture is "Bmp\Map\Chips.grp" when `chip_picture` is set.
MapFile MakeMap(int32_t columns, int32_t rows, const std::vector<uint16_t>& chips,
                const std::vector<uint16_t>& attr1 = {}, const std::vector<uint16_t>& attr2 = {},
                bool chip_picture = true);
// Writes "Bmp\Map\NAME.map" under the game folder.
void WriteMap(const std::string& name, const MapFile& file);

// "Bmp\Map\Chips.grp", `width` x `height` pixels of 16 bits; pixel (x, y)
// has the colour ChipPictureColour(x, y), never the key 0.
void WriteChipPicture(int32_t width, int32_t height);
uint16_t ChipPictureColour(int32_t x, int32_t y);

// Random chip values for a grid from the game's generator, each below
// `chips` (the chips the picture holds).
std::vector<uint16_t> RandomChips(uint32_t seed, size_t cells, int32_t chips);

}  // namespace map_test
