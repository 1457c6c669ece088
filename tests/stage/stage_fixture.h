// Shared pieces of the stage-engine tests: a clean task pool, sprite tables
// and surface table around every test, and small surface helpers.
#pragma once

#include <string>
#include <vector>

#include "platform/formats/picture_file.h"
#include "platform/raster/display.h"
#include "stage/debug_view.h"
#include "stage/font.h"
#include "stage/sprite.h"
#include "stage/sprite_draw.h"
#include "stage/task.h"
#include "support/test_support.h"

namespace stage_test {

class StageTest : public tvo_test::HostTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The debug switches as the stage's drawing sees them: StageTest puts a
// table of its own in the debug view, all off, each switch's outline colour
// given here.
void SetDebugSwitch(int32_t index, int32_t value);
void SetDebugSwitchColor(int32_t index, uint16_t colour);

// Empties every surface slot, whatever its reference count.
void ClearSurfaceTable();

// The trace lines written since the test began.
std::vector<std::string> Traces();
bool TraceContains(const std::string& text_sjis);

// A surface slot of the given size filled with one colour.
int32_t MakeFilledSlot(int32_t width, int32_t height, uint16_t colour);

uint16_t PixelAt(DisplaySurface* surface, int32_t x, int32_t y);
// A 16-bit .grp picture of one colour.
GrpImage SolidGrp(int32_t width, int32_t height, uint16_t colour);
void SetPixel(DisplaySurface* surface, int32_t x, int32_t y, uint16_t colour);
// The pixels of a surface, row by row.
std::vector<uint16_t> Pixels(DisplaySurface* surface);

}  // namespace stage_test
