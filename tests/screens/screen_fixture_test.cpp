// The screen rig itself: made .ani sets load with their cells where the
// builder put them, system sounds log their calls, and a registered object
// is first updated in the frame after its registration.
#include "screens/screen_fixture.h"

#include <gtest/gtest.h>

#include "adventure/base/adv_sounds.h"
#include "adventure/base/file_systems.h"
#include "adventure/base/frame_input.h"
#include "adventure/gfx/ani_cache.h"
#include "adventure/gfx/ani_set.h"
#include "adventure/gfx/screen_object_manager.h"
#include "adventure/text/glyph_font.h"

namespace {

class ScreenFixtureTest : public tvo_test::ScreenTest {};

class CountingObject : public ScreenObject {
 public:
  void Update() override { ++updates; }
  int32_t updates = 0;
};

TEST_F(ScreenFixtureTest, MadeSetsFontsSoundsAndFramesBehaveAsTheGameExpects) {
  AddAni("Parts.ani", {{{10, 4}, {6, 8, 0, 8}}, {{3, 3}}});
  AniSet* set = gAniCache->Get(gMainFileSystem, "parts.ani", 1);
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->AnimationCount(), 2);
  ASSERT_NE(set->CellAt(0, 1), nullptr);
  EXPECT_EQ(set->CellAt(0, 1)->Width(), 6);
  EXPECT_EQ(set->CellAt(0, 1)->Height(), 8);
  ASSERT_NE(set->CellAt(1, 0), nullptr);
  EXPECT_EQ(set->CellAt(1, 0)->Width(), 3);
  gAniCache->Release(set);

  EXPECT_EQ(GlyphFontByNumber(1)->half_width, 8);
  EXPECT_EQ(GlyphFontByNumber(3)->height, 32);

  PlaySystemSound(2);
  gSystemSounds[4]->Stop();
  EXPECT_EQ(TakeSounds(), (tvo_test::SoundLog{"System02.wav play", "System05.wav stop"}));
  EXPECT_TRUE(TakeSounds().empty());

  auto* object = new CountingObject();
  AddScreenObject(object, nullptr);
  EXPECT_FALSE(Alive(object));
  Step();
  EXPECT_TRUE(Alive(object));
  EXPECT_EQ(object->updates, 1);
  PointAt(700, 10);
  EXPECT_EQ(gMouseMoved, 0) << "off the screen is no move";
  PointAt(10, 10);
  EXPECT_EQ(gMouseMoved, 1);
  Step();
  EXPECT_EQ(gMouseMoved, 0) << "a move lasts one frame";
}

}  // namespace
