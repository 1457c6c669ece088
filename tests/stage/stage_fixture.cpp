/*
 * Surrounds each stage test with a fresh engine: SetUp starts the task pool, sprite tables and
 * fonts on top of the host test, and TearDown takes them down before the host test ends. The debug
 * switches live in arrays here that the debug view reads through hooks, so a test can change a
 * switch at any moment after SetUp. The other helpers make surfaces and pictures of one colour and
 * read or write single pixels, locking the surface for each access.
 */
#include "stage/stage_fixture.h"

#include "host/headless/headless.h"
#include "platform/formats/byte_io.h"
#include "platform/shell/app.h"
#include "platform/shell/random.h"
#include "platform/shell/util.h"

namespace stage_test {

void ClearSurfaceTable() {
  for (int32_t i = 0; i < SURFACE_SLOT_COUNT; ++i) {
    // The release call takes the slot number by pointer, so it gets a copy and the loop counter
    // stays out of its reach.
    int32_t index = i;
    while (SurfaceTable[i].refs > 0 && SPR_Surf_Release(&index)) {
    }
    if (SurfaceTable[i].surface || SurfaceTable[i].backup) {
      // A slot left with a surface but no count (released surfaces keep
      // their names): empty it by hand.
      if (SurfaceTable[i].surface) ReleaseSurface(SurfaceTable[i].surface);
      delete SurfaceTable[i].backup;
      SurfaceTable[i] = SurfaceSlot{};
    }
  }
}

namespace {

int32_t g_switches[DBG_SWITCH_COUNT];
uint16_t g_switch_colours[DBG_SWITCH_COUNT];

bool SwitchOk(int32_t index) {
  return index >= 0 && index < DBG_SWITCH_COUNT;
}

}  // namespace

void SetDebugSwitch(int32_t index, int32_t value) {
  if (SwitchOk(index)) g_switches[index] = value;
}

void SetDebugSwitchColor(int32_t index, uint16_t colour) {
  if (SwitchOk(index)) g_switch_colours[index] = colour;
}

void StageTest::SetUp() {
  HostTest::SetUp();
  for (int32_t i = 0; i < DBG_SWITCH_COUNT; ++i) {
    g_switches[i] = 0;
    g_switch_colours[i] = 0;
  }
  // A switch number out of range reads as 0, the same as a switch that is off.
  DebugViewHooks.switch_get = [](int32_t index) { return SwitchOk(index) ? g_switches[index] : 0; };
  DebugViewHooks.switch_color = [](int32_t index) {
    return SwitchOk(index) ? int32_t{g_switch_colours[index]} : 0;
  };
  DebugViewHooks.draw_links = nullptr;
  // As at start-up: game paths are made under this test's game folder.
  RememberWorkingDirectory();
  GameSrand(1);
  ASSERT_EQ(TASK_Init(), 1);
  ASSERT_EQ(SPR_Init(), 1);
  FONT_Init();
  // Cleared last, so trace lines from the start-up calls above do not show up in Traces().
  host::headless::ClearRecords();
}

void StageTest::TearDown() {
  DebugViewHooks = DebugViewHookTable{};
  // Tests narrow this mask to pause groups; a leftover value would pause tasks in the next test.
  TaskRunMask = 0xFF;
  SPR_Release_All();
  TASK_Release();
  FONT_Reset();
  ClearSurfaceTable();
  HostTest::TearDown();
}

std::vector<std::string> Traces() {
  return host::headless::TraceLines();
}

bool TraceContains(const std::string& text) {
  for (const std::string& line : host::headless::TraceLines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

int32_t MakeFilledSlot(int32_t width, int32_t height, uint16_t colour) {
  int32_t slot = SPR_Surf_Create(width, height, 0);
  // A failed creation gives a negative slot, which goes back to the caller unfilled.
  if (slot >= 0) FillSurfaceRect(SPR_Surf_Get(slot), nullptr, colour);
  return slot;
}

GrpImage SolidGrp(int32_t width, int32_t height, uint16_t colour) {
  GrpImage image;
  image.bpp = 16;
  image.width = width;
  image.height = height;
  RecordWriter w(&image.data);
  for (int32_t i = 0; i < width * height; ++i) w.U16(colour);
  return image;
}

uint16_t PixelAt(DisplaySurface* surface, int32_t x, int32_t y) {
  SurfaceDesc desc;
  if (LockSurface(surface, &desc) != SURFACE_OK) return 0xDEAD;
  // The pitch counts bytes and a pixel takes two, so it is halved: with a pitch of 64, pixel (3,
  // 2) is at 2 * 32 + 3 = 67.
  uint16_t v = desc.pixels[static_cast<size_t>(y) * (desc.pitch / 2) + x];
  UnlockSurface(surface);
  return v;
}

void SetPixel(DisplaySurface* surface, int32_t x, int32_t y, uint16_t colour) {
  SurfaceDesc desc;
  if (LockSurface(surface, &desc) != SURFACE_OK) return;
  desc.pixels[static_cast<size_t>(y) * (desc.pitch / 2) + x] = colour;
  UnlockSurface(surface);
}

// Pixel (x, y) ends up at index y * width + x.
std::vector<uint16_t> Pixels(DisplaySurface* surface) {
  std::vector<uint16_t> out;
  for (int32_t y = 0; y < surface->height; ++y) {
    for (int32_t x = 0; x < surface->width; ++x) out.push_back(PixelAt(surface, x, y));
  }
  return out;
}

}  // namespace stage_test
